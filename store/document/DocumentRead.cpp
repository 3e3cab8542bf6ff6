// Reading a ".mvt" document into an emptied sheet: CDataCore::read. The pool section is
// loaded first (PoolSection.cpp), then the rows, whose references are counted into the
// pool as they are read.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store/document/DocumentFile.h"
#include "store/document/DocumentIo.h"
#include "store/document/PoolSection.h"
#include "store/memory/Alloc.h"
#include "store/memory/LargeBlock.h"
#include "store/memory/Parallel.h"
#include "store/pool/ColumnWatch.h"
#include "store/sheet/DataCore.h"
#include "store/sheet/FailureTexts.h"
#include "store/sheet/RowAlloc.h"

using namespace docfile;

namespace {

// Counts the references that rows hold into the pool while the rows are read. The pool
// holds the file's entries, uncounted (beginRecount, putUncounted).
//
// Each worker first counts its keys in a small table of its own (HotKeys), so that the
// texts a column repeats (a city, a name, a date) reach the pool as one key with its
// number of references instead of one reference at a time. When the table is half
// full it keeps the keys met again since the last time (up to a quarter of it) and
// hands on the others: a key met a few times as that many references, a key met more
// often as a weighted one, counted by finish(). A column whose keys are nearly all new
// skips the table for a while (ColumnWatch).
//
// The references handed on go into a short run per worker and shard, which the worker
// hands to the shard's common run (taking the shard's lock when it is free, waiting for
// it only once its own run is twice full). Whoever fills a common run takes it, leaving
// the shard's other run to be filled, and counts it into the shard (countInShard, which
// takes long runs in the order of the table) outside the lock, while the others go on
// handing over: the lock covers only the copying of runs. One thread at a time counts
// a shard, so no count is ever changed by two threads at once.
class RefCounter {
 public:
  static constexpr size_t SHARDS = StringPool::SHARD_COUNT;

  // `local` keys make a worker's run, `common` a shard's; `hotSlots` (a power of two)
  // is the size of a worker's table of keys.
  RefCounter(StringPool& pool, unsigned workers, size_t local, size_t common, size_t hotSlots)
      : mPool(pool), mLocal(local), mCommon(common), mCommonRoom(common + 2 * local), mHotSlots(hotSlots) {
    assert(std::has_single_bit(hotSlots) && hotSlots >= 4);
    allocfail::check(allocfail::COUNTS);
    mKeys = std::make_unique<largeblock::Array<uint64_t>>(size_t(workers) * SHARDS * 2 * local);
    allocfail::check(allocfail::COUNTS);
    mShared = std::make_unique<largeblock::Array<uint64_t>>(SHARDS * 2 * mCommonRoom);
    allocfail::check(allocfail::COUNTS);
    mScratch = std::make_unique<largeblock::Array<uint64_t>>(size_t(workers) * mCommonRoom);
    allocfail::check(allocfail::COUNTS);
    mHot.resize(workers);
    for (HotKeys& h : mHot) {
      h.slots = std::make_unique<HotSlot[]>(hotSlots);
      h.used.reserve(hotSlots / 2);
    }
    mHeld.assign(size_t(workers) * SHARDS, 0);
    for (size_t sh = 0; sh < SHARDS; ++sh) {
      mShards[sh].filling = mShared->data() + 2 * sh * mCommonRoom;
      mShards[sh].other = mShards[sh].filling + mCommonRoom;
    }
  }

  // Worker w's reference to `key` (not 0), held by a cell of `column`.
  void add(unsigned w, uint64_t key, size_t column) {
    HotKeys& h = mHot[w];
    ColumnWatch* watch = h.watches.of(column);
    if (watch != nullptr && watch->passLeft != 0) {
      --watch->passLeft;
      handOn(w, key);
      return;
    }
    const size_t mask = mHotSlots - 1;
    for (size_t i = StringPool::mixKey(key) & mask;; i = (i + 1) & mask) {
      HotSlot& s = h.slots[i];
      if (s.key == key) {
        s.count = (s.count + 1) | MET_AGAIN;
        if (watch != nullptr) watch->count(false);
        return;
      }
      if (s.key == 0) {
        s = HotSlot{key, 1};
        h.used.push_back(uint32_t(i));
        if (watch != nullptr) watch->count(true);
        if (h.used.size() >= mHotSlots / 2) spill(w, false);
        return;
      }
    }
  }

  // Hands over what worker w still holds; the common runs and the weighted keys are
  // counted by finish().
  void flush(unsigned w) {
    spill(w, true);
    for (size_t sh = 0; sh < SHARDS; ++sh) {
      const size_t at = size_t(w) * SHARDS + sh;
      if (mHeld[at] == 0) continue;
      std::unique_lock<std::mutex> lock(mShards[sh].lock);
      handOver(w, sh, at, lock);
    }
    // The weighted keys in shard order, for finish().
    HotKeys& h = mHot[w];
    std::sort(h.weighted.begin(), h.weighted.end(),
              [](const StringPool::KeyCount& a, const StringPool::KeyCount& b) {
                return StringPool::shardIndex(a.key) < StringPool::shardIndex(b.key);
              });
    size_t k = 0;
    for (size_t sh = 0; sh <= SHARDS; ++sh) {
      while (k < h.weighted.size() && StringPool::shardIndex(h.weighted[k].key) < sh) ++k;
      h.shardFrom[sh] = k;
    }
  }

  // Counts the common runs left and the weighted keys, shard by shard on up to
  // `threads` threads (the workers' scratch), once every worker has flushed.
  void finish(unsigned threads) {
    std::atomic<size_t> next{0};
    parallelChunks(threads, threads, [&](unsigned t, size_t, size_t) {
      for (size_t sh; (sh = next++) < SHARDS;) {
        Shard& s = mShards[sh];
        assert(!s.counting);
        count(t, sh, s.filling, s.held);
        s.held = 0;
        for (const HotKeys& h : mHot) {
          const size_t n = h.shardFrom[sh + 1] - h.shardFrom[sh];
          if (n == 0) continue;
          const size_t missing = mPool.addCountsInShard(sh, h.weighted.data() + h.shardFrom[sh], n);
          if (missing) mAbsent += missing;
        }
      }
    });
  }

  // References counted to keys the pool lacks.
  size_t absent() const { return mAbsent.load(); }

 private:
  // Invariants, under `lock`: held <= mCommonRoom; held < mCommon unless another
  // thread is counting `other` (counting), which it does without the lock.
  struct Shard {
    std::mutex lock;
    std::condition_variable counted;  // counting has ended
    uint64_t* filling = nullptr;      // the common run the workers hand over to
    uint64_t* other = nullptr;        // the run being counted, or free
    size_t held = 0;                  // keys in `filling`
    bool counting = false;
  };

  // A worker's table of keys (open addressing by the mixed key's low bits; a key of 0
  // marks a free slot). Invariants: every used slot is listed in `used`, which stays
  // below half the slots, so a probe always ends; a count is the references met since
  // the key came in, MET_AGAIN set once one was met since the table last spilled.
  struct HotSlot {
    uint64_t key = 0;
    uint64_t count = 0;
  };
  static constexpr uint64_t MET_AGAIN = uint64_t(1) << 63;
  static constexpr uint64_t MOST_SPREAD = 8;  // counts up to this are handed on one by one
  struct HotKeys {
    std::unique_ptr<HotSlot[]> slots;
    std::vector<uint32_t> used;
    std::vector<StringPool::KeyCount> kept;      // spill's scratch
    std::vector<StringPool::KeyCount> weighted;  // keys handed on with their counts
    ColumnWatches watches;                       // columns of keys nearly all new skip the table
    size_t shardFrom[SHARDS + 1] = {};           // after flush: where each shard's weighted keys start
  };

  // Empties worker w's table but for the keys met again since the last spill (when not
  // `all`, up to a quarter of the slots), handing on the others' references.
  void spill(unsigned w, bool all) {
    HotKeys& h = mHot[w];
    h.kept.clear();
    for (uint32_t i : h.used) {
      HotSlot& s = h.slots[i];
      const uint64_t count = s.count & ~MET_AGAIN;
      if (!all && (s.count & MET_AGAIN) && h.kept.size() < mHotSlots / 4) {
        h.kept.push_back({s.key, count});
      } else if (count > MOST_SPREAD) {
        h.weighted.push_back({s.key, count});
      } else {
        for (uint64_t k = 0; k < count; ++k) handOn(w, s.key);
      }
      s = HotSlot{};
    }
    h.used.clear();
    const size_t mask = mHotSlots - 1;
    for (const StringPool::KeyCount& k : h.kept) {
      size_t i = StringPool::mixKey(k.key) & mask;
      while (h.slots[i].key != 0) i = (i + 1) & mask;
      h.slots[i] = HotSlot{k.key, k.count};
      h.used.push_back(uint32_t(i));
    }
  }

  // Worker w's reference to `key` into its run for the key's shard.
  void handOn(unsigned w, uint64_t key) {
    const size_t sh = StringPool::shardIndex(key);
    const size_t at = size_t(w) * SHARDS + sh;
    size_t& n = mHeld[at];
    runOf(at)[n++] = key;
    if (n < mLocal) return;
    std::unique_lock<std::mutex> lock(mShards[sh].lock, std::try_to_lock);
    if (!lock.owns_lock()) {
      if (n < 2 * mLocal) return;
      lock.lock();
    }
    handOver(w, sh, at, lock);
  }

  uint64_t* runOf(size_t at) { return mKeys->data() + at * 2 * mLocal; }

  // Moves worker w's run for shard sh into the common run, then counts the common run
  // while it is long enough and no other thread counts the shard. The shard's lock is
  // held on entry and on return, but not while counting.
  void handOver(unsigned w, size_t sh, size_t at, std::unique_lock<std::mutex>& lock) {
    Shard& s = mShards[sh];
    s.counted.wait(lock, [&] { return s.held + mHeld[at] <= mCommonRoom; });
    std::memcpy(s.filling + s.held, runOf(at), mHeld[at] * sizeof(uint64_t));
    s.held += mHeld[at];
    mHeld[at] = 0;
    while (s.held >= mCommon && !s.counting) {
      s.counting = true;
      std::swap(s.filling, s.other);
      const size_t n = s.held;
      s.held = 0;
      lock.unlock();
      count(w, sh, s.other, n);
      lock.lock();
      s.counting = false;
      s.counted.notify_all();
    }
  }
  void count(unsigned w, size_t sh, const uint64_t* keys, size_t n) {
    if (n == 0) return;
    const size_t missing = mPool.countInShard(sh, keys, n, mScratch->data() + size_t(w) * mCommonRoom);
    if (missing) mAbsent += missing;
  }

  StringPool& mPool;
  size_t mLocal, mCommon;
  size_t mCommonRoom;  // a common run's room: mCommon and a worker's run
  size_t mHotSlots;
  std::vector<HotKeys> mHot;  // [worker]
  // On large pages (largeblock): they are written all over.
  std::unique_ptr<largeblock::Array<uint64_t>> mKeys;     // [worker][shard]: room for 2 x mLocal keys
  std::unique_ptr<largeblock::Array<uint64_t>> mShared;   // [shard]: two common runs
  std::unique_ptr<largeblock::Array<uint64_t>> mScratch;  // [worker]: room for a common run, for countInShard
  std::vector<size_t> mHeld;                              // [worker][shard]: keys in the worker's run
  Shard mShards[SHARDS];
  std::atomic<size_t> mAbsent{0};
};

[[noreturn]] void throwRowFailure(uint64_t row, uint64_t rowBytes) {
  throw failtext::readRowFailure(row, rowBytes);
}

// How the cell section is read: by `workers` threads, each over its own consecutive
// rows, `blockRows` rows at a time, with the runs of the recount.
struct RowPlan {
  unsigned workers = 1;
  uint64_t blockRows = 1;
  size_t localRun = 1, commonRun = 1;  // RefCounter's runs
  size_t hotSlots = 4;                 // RefCounter's table of keys per worker
};

RowPlan planRows(const IoOptions& options, const Layout& lay) {
  constexpr uint64_t BLOCK_BYTES = uint64_t(1) << 20;
  constexpr size_t LOCAL_KEYS = 1024, COMMON_KEYS = size_t(64) << 10, HOT_SLOTS = size_t(16) << 10;
  RowPlan p;
  p.workers = lay.rows ? readWorkers(options, lay.fileSize, lay.cellBytes) : 1;
  const uint64_t block = options.blockBytes ? options.blockBytes : BLOCK_BYTES;
  p.blockRows = lay.rowBytes ? std::max<uint64_t>(1, block / lay.rowBytes) : 1;
  p.localRun = options.blockBytes ? std::clamp<size_t>(options.blockBytes / 8, 2, LOCAL_KEYS) : LOCAL_KEYS;
  // A common run holds about a sixteenth of a shard's references, but no more than
  // COMMON_KEYS (long runs walk the pool's tables in order).
  const uint64_t perShard = lay.rows * lay.cols / StringPool::SHARD_COUNT;
  p.commonRun = options.blockBytes ? 4 * p.localRun
                                   : size_t(std::clamp<uint64_t>(perShard / 16, LOCAL_KEYS, COMMON_KEYS));
  // Room for the texts a sheet repeats (16 bytes a slot: 256 KB per worker); tiny with
  // tiny buffers, so that small files take every way of handing keys on.
  p.hotSlots = options.blockBytes ? 32 : HOT_SLOTS;
  return p;
}

// Reads rows first..last-1 of the cell section into rows made for them (each row's
// memory first touched by the thread that fills it): straight into the rows where they
// lie back to back, else through `buffer`. Sets `made` past the last row made; false
// when a row cannot be made (its number in `failed`) or the file ends early (`failed`
// left alone).
bool readRowBlock(FILE* f, const Layout& lay, Cell** rows, uint64_t first, uint64_t last, uint64_t& made,
                  uint64_t& failed, std::unique_ptr<char[]>& buffer) {
  for (uint64_t r = first; r < last; ++r) {
    Cell* row = rowalloc::allocRow(lay.cols);
    if (!row) {
      failed = r;
      return false;
    }
    rows[r] = row;
    made = r + 1;
  }
  constexpr size_t MOST_RUNS = 8;  // more pieces than this: one read into the buffer
  size_t runs = 1;
  for (uint64_t r = first + 1; r < last && runs <= MOST_RUNS; ++r)
    runs += reinterpret_cast<char*>(rows[r]) != reinterpret_cast<char*>(rows[r - 1]) + lay.rowBytes;
  const uint64_t at = HEAD_BYTES + first * lay.rowBytes;
  if (runs <= MOST_RUNS) {
    for (uint64_t r = first; r < last;) {
      uint64_t e = r + 1;
      while (e < last && reinterpret_cast<char*>(rows[e]) == reinterpret_cast<char*>(rows[e - 1]) + lay.rowBytes)
        ++e;
      if (!readFully(f, reinterpret_cast<char*>(rows[r]), size_t((e - r) * lay.rowBytes),
                     HEAD_BYTES + r * lay.rowBytes))
        return false;
      r = e;
    }
    return true;
  }
  const size_t bytes = size_t((last - first) * lay.rowBytes);
  if (!buffer) {
    allocfail::check(allocfail::BUFFERS);
    buffer.reset(new char[bytes]);
  }
  if (!readFully(f, buffer.get(), bytes, at)) return false;
  for (uint64_t r = first; r < last; ++r)
    std::memcpy(static_cast<void*>(rows[r]), buffer.get() + (r - first) * lay.rowBytes, size_t(lay.rowBytes));
  return true;
}

// Reads the cell section into a new row array (null for no rows), each reference a
// cell holds counted into the pool on the way. A short read gives false with nothing
// allocated left; an allocation failure frees what was made and throws the reader's
// text, naming the first row that could not be made.
bool readRows(CDataCore& core, FILE* f, const Layout& lay, const ReadProgress& progress, const RowPlan& plan,
              RefCounter& refs, int64_t& counter, Cell**& out) {
  out = nullptr;
  if (lay.rows == 0) return true;
  Cell** rows = rowalloc::allocArray(lay.rows);
  if (!rows) throw failtext::readArrayFailure(lay.rows);
  struct Part {
    uint64_t from = 0, made = 0, failed = UINT64_MAX;
  };
  std::vector<Part> parts(plan.workers);
  std::atomic<bool> stop{false}, shortRead{false};
  std::atomic<uint64_t> done{0};
  const uint64_t step = uint64_t(std::max<int64_t>(0, progress.rowStep));
  uint64_t reported = 0;  // rows whose reports were sent: one per multiple of step
  auto report = [&](uint64_t rowsDone) {
    if (step == 0) return;
    for (; reported < rowsDone; reported += step) core.reportProgress(counter++);
  };
  auto freeMade = [&] {
    for (const Part& p : parts)
      for (uint64_t r = p.from; r < p.made; ++r) rowalloc::freeRow(rows[r]);
    rowalloc::freeArray(rows);
  };
  try {
    parallelChunks(size_t(lay.rows), plan.workers, [&](unsigned w, size_t from, size_t to) {
      Part& part = parts[w];
      part.from = part.made = from;
      std::unique_ptr<char[]> buffer;
      for (uint64_t first = from; first < to && !stop.load(std::memory_order_relaxed); first += plan.blockRows) {
        const uint64_t last = std::min<uint64_t>(to, first + plan.blockRows);
        if (!readRowBlock(f, lay, rows, first, last, part.made, part.failed, buffer)) {
          if (part.failed == UINT64_MAX) shortRead = true;
          stop = true;
          break;
        }
        for (uint64_t r = first; r < last; ++r) {
          const Cell* row = rows[r];
          for (uint64_t c = 0; c < lay.cols; ++c) {
            const uint64_t key = row[c].value;  // a copy: the packed field may be misaligned
            if (isPoolKind(row[c].kind) && key != 0) refs.add(w, key, size_t(c));
          }
        }
        const uint64_t now = done += last - first;
        if (w == 0) report(now);
      }
      refs.flush(w);
    });
  } catch (...) {  // a thread that could not be started, or a buffer
    freeMade();
    throw;
  }
  uint64_t failed = UINT64_MAX;
  for (const Part& p : parts) failed = std::min(failed, p.failed);
  if (failed != UINT64_MAX) {
    freeMade();
    throwRowFailure(failed, lay.rowBytes);
  }
  if (shortRead) {
    freeMade();
    return false;
  }
  report(lay.rows);
  out = rows;
  return true;
}

// The text attribute slots' references, counted after the rows': a slot naming a text
// the file lacks is emptied.
void countSlots(CDataCore& core) {
  for (int32_t slot = 0; slot < ATTR_SLOT_COUNT; ++slot) {
    const uint64_t key = core.mAttrs[slot].value;
    if (!isTextAttr(slot) || key == 0) continue;
    if (core.mPool.countInShard(StringPool::shardIndex(key), &key, 1)) core.mAttrs[slot].value = 0;
  }
}

// Cells referring to a text the pool lacks become the empty text.
void emptyAbsentRefs(CDataCore& core, unsigned threads) {
  const uint64_t rows = core.mColCount ? core.mRowCount : 0;
  const StringPool& pool = core.mPool;
  parallelChunks(rows, threads, [&](unsigned, size_t from, size_t to) {
    const uint64_t cols = core.mColCount;
    for (size_t r = from; r < to; ++r) {
      Cell* row = core.mDatas[r];
      for (uint64_t c = 0; c < cols; ++c) {
        Cell& cell = row[c];
        const uint64_t key = cell.value;
        if (isPoolKind(cell.kind) && key != 0 && pool.find(key) == nullptr) {
          cell.kind = CELL_TEXT;
          cell.value = 0;
        }
      }
    }
  });
}

// Steps 4 to 10 of reading a document into an emptied sheet: the pool section first,
// then the cells, whose references (cells, header cells included, and the text
// attribute slots) become each text's count as they are read, so no stated count can
// plant a wrong one; entries nothing references leave the pool, and a reference to a
// text the file lacks is emptied (a cell becomes the empty text, a slot 0). False
// leaves the sheet holding whatever was read; the caller empties it.
bool readDocument(CDataCore& core, FILE* f, const IoOptions& options) {
  uint64_t fileSize;
  if (!fileSizeOf(f, fileSize)) return false;
  DocHeader head;
  Layout lay;
  if (fileSize < HEAD_BYTES || !readFully(f, reinterpret_cast<char*>(&head), HEAD_BYTES, 0) ||
      !checkHead(head, fileSize, lay))
    return false;
  if (head.mRowCount == 0) head.mColCount = 0;  // no rows: an empty sheet, as clear leaves it
  core.reportProgress(10);
  const ReadProgress progress =
      planReadProgress(lay.rows, lay.cellBytes, head.mPoolBytes, fileSize - lay.poolStart);
  const RowPlan plan = planRows(options, lay);
  core.mPool.beginRecount(plan.workers);  // the pool is empty: the entries go in uncounted
  int64_t counter = 10, poolBytes = 0;
  if (!loadPoolSection(core, f, lay, progress, head.mPoolBytes, options, counter, poolBytes)) return false;
  RefCounter refs(core.mPool, plan.workers, plan.localRun, plan.commonRun, plan.hotSlots);
  Cell** rows;
  if (!readRows(core, f, lay, progress, plan, refs, counter, rows)) return false;
  static_cast<DocHeader&>(core) = head;
  core.mDatas = rows;
  core.mPoolBytes = poolBytes;
  refs.finish(plan.workers);
  countSlots(core);
  core.mPool.endRecount(plan.workers);
  if (refs.absent() != 0) emptyAbsentRefs(core, plan.workers);
  return true;
}

}  // namespace

// Both encodings become ANSI first. A file that cannot be opened gives false without any
// report. Otherwise the sheet is emptied and the document read into it; a damaged or
// short file gives false and leaves the sheet empty (no rows, no pool, counts 0). The
// final report 100 is sent in every case, an allocation failure included, whose text is
// then raised.
bool CDataCore::read(const std::u16string& path) {
  beforeChange();
  const CheckOnExit check{*this, "a read of a document"};
  const RowsChangeScope rowsChange{*this};
  const IoOptions options = ioOptions();
  mOpenEncoding = ENC_ANSI;
  mSaveEncoding = ENC_ANSI;
  FileHandle f(openDocument(path));
  if (!f) return false;
  reportProgress(0);
  clear();
  mFormulaValues.clear();  // a whole new sheet has no computed values yet
  bool ok;
  try {
    ok = readDocument(*this, f.get(), options);
  } catch (...) {
    clear();
    f.close();
    reportProgress(100);
    throw;
  }
  if (ok) loadFilter();
  else clear();
  f.close();
  reportProgress(100);
  return ok;
}
