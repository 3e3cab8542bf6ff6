// Pool references given up many at a time: the keys are gathered as cells give them
// up and released in the pool's own order (StringPool::releaseMany) whenever the batch
// is full and when it ends, so that the texts of a million cells cost a walk of the
// pool's tables instead of a million look-ups at random. A batch whose room cannot be
// had releases each key as it comes; nothing here fails.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "store/pool/StringPool.h"

class ReleaseBatch {
 public:
  static constexpr size_t FEWEST = 4096, MOST = size_t(1) << 20;
  // For about `expected` keys, gathered `most` at a time: a batch of fewer than FEWEST
  // keys releases them as they come.
  ReleaseBatch(StringPool& pool, size_t expected, size_t most = MOST) : mPool(pool) {
    if (expected < FEWEST) return;
    mRoom = std::min(expected, std::max(most, FEWEST));
    mKeys.reset(new (std::nothrow) uint64_t[2 * mRoom]);
    if (!mKeys) mRoom = 0;
  }
  ~ReleaseBatch() { flush(); }
  ReleaseBatch(const ReleaseBatch&) = delete;
  ReleaseBatch& operator=(const ReleaseBatch&) = delete;

  // A key met a moment ago is released at once: its entry is in the cache, where sorting
  // it with the others would cost more than it saves.
  void add(uint64_t key) {
    uint64_t& recent = mRecent[(key * 0x9E3779B97F4A7C15ULL) >> (64 - RECENT_BITS)];
    if (mRoom == 0 || recent == key) {
      mPool.release(key);
      return;
    }
    recent = key;
    mKeys[mUsed++] = key;
    if (mUsed == mRoom) flush();
  }
  // Releases the keys gathered so far.
  void flush() {
    if (mUsed == 0) return;
    mPool.releaseMany(mKeys.get(), mUsed, mKeys.get() + mRoom);
    mUsed = 0;
  }

 private:
  static constexpr int RECENT_BITS = 10;
  StringPool& mPool;
  std::unique_ptr<uint64_t[]> mKeys;                // mRoom keys, then mRoom of scratch
  uint64_t mRecent[size_t(1) << RECENT_BITS] = {};  // keys lately added, by a hash
  size_t mRoom = 0;
  size_t mUsed = 0;
};
