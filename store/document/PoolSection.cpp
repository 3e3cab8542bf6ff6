// Loading the pool section of a ".mvt" document into the sheet's pool, a large block at a
// time on several threads (docfile::loadPoolSection, declared in PoolSection.h).
#include "store/document/PoolSection.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <string>
#include <vector>

#include "store/document/DocumentIo.h"
#include "store/memory/Alloc.h"
#include "store/memory/LargeBlock.h"
#include "store/memory/Parallel.h"
#include "store/sheet/DataCore.h"

using namespace docfile;

namespace {

// readFully of a large range in consecutive pieces of at least a megabyte, on up to
// `threads` threads: copying out of the page cache is work that spreads.
bool readSpread(FILE* f, char* dst, size_t n, uint64_t offset, unsigned threads) {
  constexpr size_t MIN_PIECE = size_t(1) << 20;
  const auto parts = unsigned(std::min<size_t>(threads, std::max<size_t>(1, n / MIN_PIECE)));
  std::atomic<bool> ok{true};
  parallelChunks(n, parts, [&](unsigned, size_t from, size_t to) {
    if (!readFully(f, dst + from, to - from, offset + from)) ok = false;
  });
  return ok;
}

// The number of entries a pool section of `section` bytes holds by the head's pool
// bytes (an entry takes 8 bytes more in the file than in that figure), at most as many
// as entries of the smallest size fit; 0 when the head's figure cannot be right.
uint64_t entriesByHead(uint64_t section, int64_t poolBytes) {
  if (poolBytes < 0 || uint64_t(poolBytes) > section) return 0;
  const uint64_t entries = (section - uint64_t(poolBytes)) / COUNT_BYTES;
  return std::min(entries, section / (ENTRY_HEAD_BYTES + COUNT_BYTES + 1));
}

// Once this many pool bytes are read without a usable head figure, the pool makes room
// for the rest of the section.
constexpr uint64_t RESERVE_AFTER_BYTES = uint64_t(16) << 20;

// Makes room in the pool for the entries of a section of `section` bytes, estimated from
// the `entries` read in its first `consumed` bytes (a little over, so that the tables do
// not grow again near the end). The estimate is bounded by the file's own size.
void reserveForSection(StringPool& pool, uint64_t section, uint64_t consumed, uint64_t entries, unsigned threads) {
  if (consumed == 0 || consumed >= section) return;
  const double estimate = double(section) / double(consumed) * double(entries) * 1.05;
  if (estimate > double(entries)) pool.reserve(size_t(estimate) - size_t(entries), threads);
}

// What the entry head at block[at] of a block of the pool section says: a whole entry
// (its key and L read), one that runs past the block's `have` bytes, or one that fails
// its check (block[0] lying at `offset` of a file of `fileSize` bytes).
enum class Head { WHOLE, CUT, BAD };
Head headAt(const char* block, size_t have, uint64_t offset, uint64_t fileSize, size_t at, uint64_t& key,
            uint64_t& len) {
  if (have - at < ENTRY_HEAD_BYTES) return Head::CUT;
  std::memcpy(&key, block + at, 8);
  std::memcpy(&len, block + at + 8, 8);
  if (!checkEntry(key, len, offset + at, fileSize)) return Head::BAD;
  return len > have - at - ENTRY_HEAD_BYTES ? Head::CUT : Head::WHOLE;
}

// The entries of a stretch of a block of the pool section, found by walking their heads
// from a start: their offsets in the block, in order, what they add up to, and where
// and why the walk stopped.
struct HeadWalk {
  enum Stop { LIMIT, CUT, BAD };  // reached its limit; an entry runs past the block; an entry fails its check
  std::vector<uint32_t> starts;
  size_t start = 0, end = 0;  // where it began and stopped
  Stop stop = LIMIT;
  bool sorted = true;                    // the entries' shards never fall
  size_t firstShard = 0, lastShard = 0;  // of its first and last entry
  uint64_t taken = 0, stored = 0;        // the entries' L, and those holding bytes
  int64_t poolBytes = 0;                 // accountedBytes of the stored bytes

  // Walks block[at, have) (block[0] lying at `offset` of a file of `fileSize` bytes)
  // while entries begin before `limit`, each whole in the block and passing its check.
  void walk(const char* block, size_t have, uint64_t offset, uint64_t fileSize, size_t at, size_t limit) {
    starts.clear();
    if (limit > at) starts.reserve((limit - at) / (ENTRY_HEAD_BYTES + COUNT_BYTES) + 1);  // the most there can be
    start = at;
    stop = LIMIT;
    sorted = true;
    taken = stored = 0;
    poolBytes = 0;
    while (at < limit) {
      uint64_t key = 0, len = 0;
      const Head head = headAt(block, have, offset, fileSize, at, key, len);
      if (head != Head::WHOLE) {
        stop = head == Head::CUT ? CUT : BAD;
        break;
      }
      const size_t shard = StringPool::shardIndex(key);
      if (starts.empty()) firstShard = shard;
      else sorted = sorted && shard >= lastShard;
      lastShard = shard;
      starts.push_back(uint32_t(at));
      taken += len;
      if (len > COUNT_BYTES) {
        ++stored;
        poolBytes += StringPool::accountedBytes(size_t(len - COUNT_BYTES));
      }
      at += ENTRY_HEAD_BYTES + len;
    }
    end = at;
  }
};

// A guess at the first entry that begins in block[from, limit): the first offset from
// which CHAIN entries in a row pass their checks (or reach the block's end), else
// `limit`. Text and counts read as a head mostly fail at once, a length read from text
// being far beyond the file. Only a guess: the caller checks that the stretch before
// ends where the guess begins.
size_t guessEntryStart(const char* block, size_t have, uint64_t offset, uint64_t fileSize, size_t from,
                       size_t limit) {
  constexpr int CHAIN = 4;
  for (size_t at = from; at < limit; ++at) {
    size_t p = at;
    Head head = Head::WHOLE;
    for (int k = 0; k < CHAIN && head == Head::WHOLE; ++k) {
      uint64_t key = 0, len = 0;
      head = headAt(block, have, offset, fileSize, p, key, len);
      p += ENTRY_HEAD_BYTES + len;
    }
    if (head != Head::BAD) return at;  // the chain held, or ran to the block's end
  }
  return limit;
}

// Reading, first step: every entry of the pool section into the pool as it stands in
// the file (a later entry under the same key replaces an earlier one), each with a
// count of 0 until the references are counted (the pool is in its recount from the
// start: StringPool::putUncounted). poolBytes() then gives what the stored
// entries add up to: a damaged head's figure is not believed.
//
// The pool's tables are made large enough before the first entry goes in: entries come
// in the order of the saving pool's tables, and storing them in that order into tables
// that are still growing piles them into long probe runs.
//
// The section is read a large block at a time (its pieces on several threads); the
// block's entry heads are checked and where each entry begins noted, by several threads
// each over a stretch of the block from a guessed first entry (a stretch whose guess
// proves wrong is walked again from where the stretch before it ended), and then
// several threads sort them by the pool shard that holds them (unless they lie so
// already) and store them, each shard by one thread in the order of the file (so a
// repeated key ends as the last entry gives it).
//
// A saved pool lies in the file shard after shard, so a block holds the entries of
// only a few shards and no more threads than those can store it. A block is therefore
// as large as the cell section allows: up to a quarter of it (at most BIG_BLOCK_BYTES),
// so that the block's room (two blocks) never takes more than half of what the rows
// read next will take anyway.
class PoolLoader {
 public:
  static constexpr size_t LOAD_BLOCK_BYTES = size_t(64) << 20;
  static constexpr size_t BIG_BLOCK_BYTES = size_t(256) << 20;
  static constexpr size_t MAX_BLOCK_BYTES = size_t(1) << 30;  // block offsets fit 32 bits
  static size_t blockBytesFor(const Layout& lay) {
    return size_t(std::clamp<uint64_t>(lay.cellBytes / 4, LOAD_BLOCK_BYTES, BIG_BLOCK_BYTES));
  }

  PoolLoader(CDataCore& core, const Layout& lay, const ReadProgress& plan, int64_t counter, int64_t headPoolBytes,
             const IoOptions& options)
      : mCore(core), mLay(lay), mPlan(plan), mCounter(counter), mSection(lay.fileSize - lay.poolStart),
        mThreads(readWorkers(options, lay.fileSize, lay.fileSize - lay.poolStart)),
        mMinEach(std::max<uint64_t>(1, options.minParallelBytes / 8)),
        mBlockBytes(std::min(options.blockBytes ? options.blockBytes : blockBytesFor(lay), MAX_BLOCK_BYTES)) {
    if (plan.poolStep) mNextReport = uint64_t(plan.poolStep);
    const uint64_t expected = entriesByHead(mSection, headPoolBytes);
    if (expected) core.mPool.reserve(size_t(expected), mThreads);
    mReserved = expected != 0;
  }

  // False on a damaged or short section.
  bool load(FILE* f) {
    // What a block may hold: the start of an entry of up to a block's size left over
    // from the last block, and a block's bytes.
    const size_t room = size_t(std::min<uint64_t>(mSection, 2 * uint64_t(mBlockBytes) + ENTRY_HEAD_BYTES));
    allocfail::check(allocfail::BUFFERS);
    largeblock::Array<char> bytes(room);  // on large pages: read into once
    char* const block = bytes.data();
    std::string spill;                 // an entry larger than a block
    uint64_t offset = mLay.poolStart;  // of block[0] in the file
    size_t have = 0;                   // bytes of the block read
    bool end = false;
    while (!end || have != 0) {
      if (!end) {  // fill the block behind what the last one left
        const size_t want = std::min<uint64_t>(mBlockBytes, mLay.fileSize - offset - have);
        assert(have + want <= room);
        if (want != 0 && !readSpread(f, block + have, want, offset + have, mThreads)) return false;
        have += want;
        end = offset + have == mLay.fileSize;
      }
      size_t used = 0;
      const HeadWalk::Stop stop = walkBlock(block, have, offset, used);
      if (stop == HeadWalk::BAD) return false;
      if (stop == HeadWalk::CUT && have - used >= ENTRY_HEAD_BYTES) {
        uint64_t key, len;
        std::memcpy(&key, block + used, 8);
        std::memcpy(&len, block + used + 8, 8);
        if (len > mBlockBytes) {
          // Larger than a block: read on its own, after the entries before it.
          storeQueued(block, used);
          spill.assign(block + used + ENTRY_HEAD_BYTES, have - used - ENTRY_HEAD_BYTES);
          const size_t had = spill.size();
          allocfail::check(allocfail::BUFFERS);
          spill.resize(len);
          const uint64_t rest = offset + used + ENTRY_HEAD_BYTES + had;
          if (!readSpread(f, spill.data() + had, len - had, rest, mThreads)) return false;
          account(len);
          reserveIfDue();
          mCore.mPool.putUncounted(key, spill.data(), size_t(len - COUNT_BYTES));
          offset += used + ENTRY_HEAD_BYTES + len;
          used = have = 0;
          end = offset == mLay.fileSize;
        }
      }
      if (have == 0) continue;
      if (used == 0 && end) return false;  // a cut entry at the end of the file
      storeQueued(block, used);
      std::memmove(block, block + used, have - used);
      offset += used;
      have -= used;
    }
    if (mCore.mPool.size() != mStored) {  // keys given more than once: add up what is left
      mPoolBytes = 0;
      mCore.mPool.forEach(
          [&](uint64_t, const char*, size_t len, uint64_t) { mPoolBytes += StringPool::accountedBytes(len); });
    }
    return true;
  }

  int64_t poolBytes() const { return mPoolBytes; }
  // The progress counter after the pool's reports.
  int64_t counter() const { return mCounter + mReported; }

 private:
  // Takes note of an entry of `len` stored bytes (the count included): the figures of
  // the stored entries and the reports of reading one entry after another.
  void account(uint64_t len) {
    if (len > COUNT_BYTES) {
      ++mStored;
      mPoolBytes += StringPool::accountedBytes(size_t(len - COUNT_BYTES));
    }
    taken(len, 1);
  }
  // Takes note of `entries` entries of `len` stored bytes in all (their figures noted
  // by the caller), reporting each step of progress they pass.
  void taken(uint64_t len, uint64_t entries) {
    mTaken += len;
    mEntries += entries;
    if (mTaken < mNextReport || !mPlan.poolStep) return;
    const uint64_t step = uint64_t(mPlan.poolStep);
    for (const int64_t last = int64_t(mTaken / step); mReported < last;)
      mCore.reportProgress(mCounter + ++mReported);
    mNextReport = (uint64_t(mReported) + 1) * step;
  }

  // Walks the entry heads of block[0, have) (block[0] lying at `offset`) into mRuns,
  // the stretches on several threads, and takes note of them; returns why the walk
  // stopped, at `end`. Sets mQueuedSorted when their shards never fall.
  HeadWalk::Stop walkBlock(const char* block, size_t have, uint64_t offset, size_t& end) {
    constexpr uint64_t LEAST_STRETCH = 4096;  // a smaller block is walked by one thread
    const auto parts =
        unsigned(std::min<uint64_t>(mThreads, std::max<uint64_t>(1, have / std::max(mMinEach, LEAST_STRETCH))));
    if (mWalks.size() < parts) mWalks.resize(parts);
    parallelChunks(have, parts, [&](unsigned p, size_t from, size_t to) {
      const size_t start = p == 0 ? 0 : guessEntryStart(block, have, offset, mLay.fileSize, from, to);
      mWalks[p].walk(block, have, offset, mLay.fileSize, start, to);
    });
    // The stretches in order: each whose walk began where the last one ended is right
    // (the first begins at an entry); any other is walked again from there.
    mRuns.clear();
    mQueuedSorted = true;
    size_t at = 0, lastShard = 0;
    HeadWalk::Stop stop = HeadWalk::LIMIT;
    for (unsigned p = 0; p < parts && stop == HeadWalk::LIMIT; ++p) {
      HeadWalk& w = mWalks[p];
      const size_t to = p + 1 < parts ? have * (p + 1) / parts : have;
      if (at >= to) continue;  // an entry before covers the stretch
      if (w.start != at) w.walk(block, have, offset, mLay.fileSize, at, to);
      if (!w.starts.empty()) {
        mQueuedSorted = mQueuedSorted && w.sorted && (mRuns.empty() || w.firstShard >= lastShard);
        lastShard = w.lastShard;
        mRuns.push_back(&w);
      }
      mStored += w.stored;
      mPoolBytes += w.poolBytes;
      taken(w.taken, w.starts.size());
      at = w.end;
      stop = w.stop;
    }
    end = at;
    return stop;
  }

  // Stores the queued entries of `block`, which lie in its first `bytes` bytes, on
  // several threads: unless each shard's entries lie together already, each thread
  // takes a share of the entries and counts, then places, them by the shard that holds
  // them (a share's entries after the earlier shares'), and then each shard is stored
  // by one thread in the order of the file. The stored count is not read: every entry
  // goes in with a count of 0 and takes the references the sheet holds later.
  void storeQueued(const char* block, size_t bytes) {
    size_t n = 0;
    for (const HeadWalk* run : mRuns) n += run->starts.size();
    if (n == 0) return;
    reserveIfDue();
    const auto threads = unsigned(std::min<size_t>(n, threadCount(bytes, size_t(mMinEach), mThreads)));
    auto shardOf = [&](uint32_t at) {
      uint64_t key;
      std::memcpy(&key, block + at, 8);
      return StringPool::shardIndex(key);
    };
    auto put = [&](uint32_t at) {
      uint64_t key, len;
      std::memcpy(&key, block + at, 8);
      std::memcpy(&len, block + at + 8, 8);
      mCore.mPool.putUncounted(key, block + at + ENTRY_HEAD_BYTES, size_t(len - COUNT_BYTES));
    };
    std::atomic<size_t> next{0};
    if (mQueuedSorted) {  // each shard's entries lie together already, in the runs in order
      parallelChunks(threads, threads, [&](unsigned, size_t, size_t) {
        for (size_t sh; (sh = next++) < SHARDS;) {
          for (const HeadWalk* run : mRuns) {
            if (sh < run->firstShard || sh > run->lastShard) continue;
            const auto& starts = run->starts;
            const auto first =
                std::partition_point(starts.begin(), starts.end(), [&](uint32_t at) { return shardOf(at) < sh; });
            for (auto it = first; it != starts.end() && shardOf(*it) == sh; ++it) put(*it);
          }
        }
      });
    } else {
      mQueued.clear();
      for (const HeadWalk* run : mRuns) mQueued.insert(mQueued.end(), run->starts.begin(), run->starts.end());
      size_t start[SHARDS + 1];
      sortQueuedByShard(
          threads, [&](size_t k) { return shardOf(mQueued[k]); }, start);
      parallelChunks(threads, threads, [&](unsigned, size_t, size_t) {
        for (size_t sh; (sh = next++) < SHARDS;)
          for (size_t k = start[sh]; k < start[sh + 1]; ++k) put(mOrder[k]);
      });
    }
    mRuns.clear();
  }

  // mQueued into mOrder by the shard of each entry (file order within each), on
  // `threads` threads; start[sh] is where shard sh's entries begin.
  template <class ShardAt>
  void sortQueuedByShard(unsigned threads, ShardAt&& shardAt, size_t* start) {
    const size_t n = mQueued.size();
    mPlace.assign(size_t(threads) * SHARDS, 0);  // [share][shard]: entries, then next place
    parallelChunks(n, threads, [&](unsigned w, size_t from, size_t to) {
      size_t* mine = &mPlace[size_t(w) * SHARDS];
      for (size_t k = from; k < to; ++k) ++mine[shardAt(k)];
    });
    size_t sum = 0;
    for (size_t sh = 0; sh < SHARDS; ++sh) {
      start[sh] = sum;
      for (unsigned w = 0; w < threads; ++w) {
        const size_t c = mPlace[size_t(w) * SHARDS + sh];
        mPlace[size_t(w) * SHARDS + sh] = sum;
        sum += c;
      }
    }
    start[SHARDS] = sum;
    mOrder.resize(n);
    parallelChunks(n, threads, [&](unsigned w, size_t from, size_t to) {
      size_t* mine = &mPlace[size_t(w) * SHARDS];
      for (size_t k = from; k < to; ++k) mOrder[mine[shardAt(k)]++] = mQueued[k];
    });
  }

  // Without a usable head figure, room for the rest of the section once enough of it is
  // read to tell how many entries it holds.
  void reserveIfDue() {
    if (mReserved || mTaken < RESERVE_AFTER_BYTES) return;
    mReserved = true;
    reserveForSection(mCore.mPool, mSection, mTaken + ENTRY_HEAD_BYTES * mEntries, mEntries, mThreads);
  }

  static constexpr size_t SHARDS = StringPool::SHARD_COUNT;

  CDataCore& mCore;
  const Layout& mLay;
  const ReadProgress& mPlan;
  int64_t mCounter;
  uint64_t mSection;
  unsigned mThreads;   // the workers of this read
  uint64_t mMinEach;   // bytes of a block below which it gets no more workers
  size_t mBlockBytes;  // bytes read at a time (entries up to this size go in a block)
  bool mReserved = false;
  uint64_t mTaken = 0, mEntries = 0, mStored = 0;

  int64_t mReported = 0, mPoolBytes = 0;
  uint64_t mNextReport = UINT64_MAX;   // mTaken at which the next report is due
  std::vector<const HeadWalk*> mRuns;  // the walks of the entries not yet stored, in order
  bool mQueuedSorted = true;           // their shards never fall
  std::vector<uint32_t> mQueued;       // their offsets in the block, when they must be sorted
  std::vector<uint32_t> mOrder;        // the same sorted by shard (file order within each)
  std::vector<size_t> mPlace;          // storeQueued's counts and places
  std::vector<HeadWalk> mWalks;        // walkBlock's stretches
};

}  // namespace

namespace docfile {

bool loadPoolSection(CDataCore& core, FILE* f, const Layout& lay, const ReadProgress& plan, int64_t headPoolBytes,
                     const IoOptions& options, int64_t& counter, int64_t& poolBytes) {
  PoolLoader loader(core, lay, plan, counter, headPoolBytes, options);
  if (!loader.load(f)) return false;
  counter = loader.counter();
  poolBytes = loader.poolBytes();
  return true;
}

}  // namespace docfile
