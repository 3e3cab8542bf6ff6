/*
 * Reads and writes files through the Windows handle behind a FILE, with stdio buffering turned
 * off. fileSizeOf and readAt work on that handle, and readAt reads at an explicit offset.
 * BlockReader keeps one buffer whose first byte lies at file offset mBase; it refills the buffer
 * with fread and compacts it when a request would run past its end. BlockWriter fills one buffer
 * and hands it to a background thread, started at the first submit, which writes it while the
 * caller fills the second. submit and waitIdle keep at most one buffer pending, so blocks reach
 * the file in the order they were put.
 */
#include "store/file/BlockIo.h"

#include "store/memory/Alloc.h"

#include <algorithm>

#include "platform/FileIo.h"

namespace {

HANDLE handleOf(FILE* f) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))); }

}  // namespace

bool fileSizeOf(FILE* f, uint64_t& size) {
  LARGE_INTEGER n;
  if (!GetFileSizeEx(handleOf(f), &n) || n.QuadPart < 0) return false;
  size = uint64_t(n.QuadPart);
  return true;
}

size_t readAt(FILE* f, void* buf, size_t n, uint64_t offset) {
  OVERLAPPED at;
  at.Offset = DWORD(offset);
  at.OffsetHigh = DWORD(offset >> 32);
  DWORD got = 0;
  // readAt may therefore return fewer than n bytes, and the caller reads the rest; 0 also stands
  // for a failed ReadFile.
  const DWORD want = DWORD(std::min<size_t>(n, size_t(1) << 30));  // larger asks come back short
  return ReadFile(handleOf(f), buf, want, &got, &at) ? got : 0;
}

BlockReader::BlockReader(FILE* f, size_t capacity)
    : mFile(f), mBuf((allocfail::check(allocfail::BUFFERS), new char[capacity])), mCap(capacity) {
  // The reader's own buffer replaces stdio's, so each fread goes straight to the file.
  std::setvbuf(f, nullptr, _IONBF, 0);
}

bool BlockReader::fill(size_t need) {
  if (need > mCap) return false;
  size_t have = mEnd - mPos;
  // Example: mCap 100, mPos 90, mEnd 95, need 20: the 5 valid bytes move to the front, mBase grows
  // by 90, and fread fills from index 5.
  if (mPos + need > mCap) {  // not enough room behind the valid bytes: move them front
    std::memmove(mBuf.get(), mBuf.get() + mPos, have);
    mBase += mPos;
    mPos = 0;
    mEnd = have;
  }
  while (mEnd - mPos < need) {
    size_t got = std::fread(mBuf.get() + mEnd, 1, mCap - mEnd, mFile);
    // End of file or a read error before need bytes arrive fails the call; the bytes already read
    // stay buffered.
    if (got == 0) return false;
    mEnd += got;
  }
  return true;
}

bool BlockReader::copy(void* dst, size_t n) {
  char* out = static_cast<char*>(dst);
  size_t buffered = std::min(n, mEnd - mPos);
  std::memcpy(out, mBuf.get() + mPos, buffered);
  mPos += buffered;
  n -= buffered;
  if (n == 0) return true;
  // The buffer is drained: large remainders go straight from the file.
  mBase += mPos;
  mPos = mEnd = 0;
  // A large remainder skips the buffer copy; mBase grows by what actually came, even on a short
  // read.
  if (n >= mCap / 2) {
    size_t got = std::fread(out + buffered, 1, n, mFile);
    mBase += got;
    return got == n;
  }
  const char* p = take(n);
  if (!p) return false;
  std::memcpy(out + buffered, p, n);
  return true;
}

bool BlockReader::seek(uint64_t offset) {
  if (offset > uint64_t(INT64_MAX) || _fseeki64(mFile, int64_t(offset), SEEK_SET) != 0) return false;
  mBase = offset;
  mPos = mEnd = 0;
  return true;
}

BlockWriter::BlockWriter(FILE* f, size_t capacity) : mFile(f), mCap(capacity) {
  allocfail::check(allocfail::BUFFERS);
  mBufs[0].reset(new char[capacity]);
  mBuf = mBufs[0].get();
  std::setvbuf(f, nullptr, _IONBF, 0);
}

BlockWriter::~BlockWriter() {
  if (!mThread.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(mLock);
    mStop = true;
  }
  mWake.notify_all();
  mThread.join();
}

void BlockWriter::writeNow(const char* p, size_t n) {
  // After one failed write, later ones are skipped, so nothing is written past a gap.
  if (ok() && std::fwrite(p, 1, n, mFile) != n) mOk.store(false, std::memory_order_relaxed);
}

void BlockWriter::run() {
  std::unique_lock<std::mutex> lock(mLock);
  for (;;) {
    mWake.wait(lock, [&] { return mPending || mStop; });
    // A stop request still lets a pending write finish, since the loop only returns when nothing
    // is pending.
    if (!mPending) return;
    const char* p = mPending;
    size_t n = mPendingLen;
    lock.unlock();
    writeNow(p, n);
    lock.lock();
    mPending = nullptr;
    mWake.notify_all();
  }
}

void BlockWriter::waitIdle() {
  std::unique_lock<std::mutex> lock(mLock);
  mWake.wait(lock, [&] { return mPending == nullptr; });
}

void BlockWriter::submit() {
  if (!mThread.joinable()) {
    allocfail::check(allocfail::BUFFERS);
    mBufs[1].reset(new char[mCap]);
    mThread = std::thread([this] { run(); });
  }
  waitIdle();  // the other buffer is free once nothing is pending
  {
    std::lock_guard<std::mutex> guard(mLock);
    mPending = mBuf;
    mPendingLen = mUsed;
  }
  mWake.notify_all();
  // The buffer just handed over is not written into again until the next submit's waitIdle sees it
  // done.
  mCurrent ^= 1;
  mBuf = mBufs[mCurrent].get();
  mUsed = 0;
}

bool BlockWriter::flush() {
  if (mUsed) {
    if (mThread.joinable()) {
      submit();
    } else {
      writeNow(mBuf, mUsed);
      mUsed = 0;
    }
  }
  if (mThread.joinable()) waitIdle();
  return ok();
}

bool BlockWriter::putSlow(const void* p, size_t n) {
  const char* in = static_cast<const char*>(p);
  size_t room = mCap - mUsed;
  std::memcpy(mBuf + mUsed, in, room);
  mUsed = mCap;
  in += room;
  n -= room;
  submit();
  // Waiting first keeps this direct write behind the buffer just submitted, so file order holds.
  if (n >= mCap) {  // a large block: after the pending buffer, straight from the caller
    waitIdle();
    writeNow(in, n);
    return ok();
  }
  std::memcpy(mBuf, in, n);
  mUsed = n;
  return ok();
}
