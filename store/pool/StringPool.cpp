// The string pool (StringPool.h): look-ups, interning, counting and releasing, the
// recount and the merge of another pool. Its shards' storage is in PoolShard.h, the
// import hand-over (appendPending, adoptPending, indexPending*) in PoolHandOver.cpp.
#include "store/pool/StringPool.h"

#include "store/memory/Alloc.h"
#include "store/memory/LargeBlock.h"
#include "store/memory/Parallel.h"
#include "store/memory/RowSlab.h"
#include "store/pool/PoolShard.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Every shard points at the one StageSpares object. poolBytes may be null, and then addCounter
// changes nothing.
StringPool::StringPool(int64_t* poolBytes)
    : mPoolBytes(poolBytes), mSpares(new StageSpares), mShards(new Shard[SHARD_COUNT]) {
  assert(!poolBytes || reinterpret_cast<uintptr_t>(poolBytes) % alignof(int64_t) == 0);
  for (int i = 0; i < SHARD_COUNT; ++i) mShards[i].spares = mSpares.get();
}

StringPool::~StringPool() = default;

StringPool::Shard& StringPool::shardOf(uint64_t key) const { return mShards[shardIndex(key)]; }

// The locked paths (addCounted, addCountedBatch, releaseCounted) pass atomic, because they can run
// beside each other on different shards against the same counter. The other paths add plainly.
void StringPool::addCounter(int64_t delta, bool atomic) {
  if (!mPoolBytes) return;
  if (atomic) std::atomic_ref<int64_t>(*mPoolBytes).fetch_add(delta, std::memory_order_relaxed);
  else *mPoolBytes += delta;
}

uint64_t StringPool::intern(uint64_t key, const void* bytes, size_t len) {
  return internTail(key, bytes, len, 0, 1);
}

// Takes `count` references in one call. The assert keeps the count within 1..MAX_COUNT.
uint64_t StringPool::intern(uint64_t key, const void* bytes, size_t len, uint64_t count) {
  assert(count >= 1 && count <= MAX_COUNT);
  return internTail(key, bytes, len, 0, count);
}

// An empty text gives key 0 and leaves the pool untouched. Otherwise the units are stored followed
// by two zero bytes, a char16_t NUL. That is the same layout RecentTexts hands to addCounted as
// length + 1 units, so both paths compare equal.
uint64_t StringPool::internText(uint64_t key, std::u16string_view text) {
  if (text.empty()) return 0;
  return internTail(key, text.data(), text.size() * 2, 2, 1);
}

// intern() of `len` bytes followed by `zeroTail` (0..8) zero bytes, `count` times.
uint64_t StringPool::internTail(uint64_t key, const void* bytes, size_t len, size_t zeroTail, uint64_t count) {
  // The stored tail must match these zeros, so a text and the same text without its NUL are
  // different entries.
  static const char kZeros[8] = {};
  const size_t total = len + zeroTail;
  if (total == 0) return 0;
  // A key whose entry holds other bytes makes the probe move on to the next key, so the key
  // returned can differ from the one passed. For example, if key 7 holds another text and key 8 is
  // free, the text is created under 8. A key that wraps past the top to 0 is skipped.
  for (;; ++key) {
    if (key == 0) continue;  // 0 means "no text"; probing passes over it
    Shard& s = shardOf(key);
    const char* e = s.findEntry(key);
    if (!e) {
      s.create(key, bytes, len, count, zeroTail);
      addCounter(accountedBytes(total), false);
      return key;
    }
    const char* stored = Shard::bytesOf(e);
    // A match needs the stored length to equal len plus the tail, the same leading bytes and a
    // zero tail. Only then is `count` added to the references held.
    if (Shard::lenOf(e) == total && std::memcmp(stored, bytes, len) == 0 &&
        std::memcmp(stored + len, kZeros, zeroTail) == 0) {
      const uint64_t held = Shard::countOf(e);
      assert(held + count <= MAX_COUNT);
      Shard::setCount(const_cast<char*>(e), held + count);
      return key;
    }
  }
}

// Unlike internTail, this never moves on to another key. A key that holds other bytes sets
// `collided`, returns 0 and changes nothing. The shard's lock is held throughout, and a shard with
// no table (mask 0) gets one before the probe.
uint64_t StringPool::addCounted(uint64_t key, const void* bytes, size_t len, uint64_t count, bool& collided) {
  if (len == 0 || count == 0) return 0;
  Shard& s = shardOf(key);
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.mask == 0) s.growTable(1);
  const uint64_t mixed = mix(key);
  uint64_t i = s.probe(key, mixed);
  if (s.refAt(i) == 0) {
    assert(count <= MAX_COUNT);
    // When the table has room for one more, the entry goes into the empty slot the probe ended at;
    // otherwise create places it.
    if (s.roomForOne()) s.createAt(i, key, mixed, bytes, len, count);
    else s.create(key, bytes, len, count);
    addCounter(accountedBytes(len), true);
    return key;
  }
  char* e = s.at(s.refAt(i));
  if (Shard::lenOf(e) != len || std::memcmp(Shard::bytesOf(e), bytes, len) != 0) {
    collided = true;
    return 0;
  }
  uint64_t total = Shard::countOf(e) + count;
  assert(total <= MAX_COUNT);
  Shard::setCount(e, total);
  return key;
}

// Every text must lie in the shard of texts[0], as asserted, so one lock covers the batch. Empty
// or zero-count texts are skipped, and a colliding text sets `collided` and is skipped while the
// rest go on.
void StringPool::addCountedBatch(const CountedText* texts, size_t n, bool& collided) {
  if (n == 0) return;
  Shard& s = shardOf(texts[0].key);
  int64_t added = 0;
  try {
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.mask == 0) s.growTable(n);
    constexpr size_t AHEAD = 24;  // lines asked for ahead of the probe that reads them
    // Warms the table lines of the first AHEAD keys, so each probe below finds its line already
    // requested AHEAD iterations earlier.
    for (size_t k = 0; k < std::min(n, AHEAD); ++k) s.prefetch(mix(texts[k].key));
    for (size_t k = 0; k < n; ++k) {
      const CountedText& t = texts[k];
      assert(&shardOf(t.key) == &s);
      if (k + AHEAD < n) s.prefetch(mix(texts[k + AHEAD].key));
      if (t.len == 0 || t.count == 0) continue;
      const uint64_t mixed = mix(t.key);
      uint64_t i = s.probe(t.key, mixed);
      if (s.refAt(i) == 0) {
        assert(t.count <= MAX_COUNT);
        if (s.roomForOne()) s.createAt(i, t.key, mixed, t.bytes, t.len, t.count);
        else s.create(t.key, t.bytes, t.len, t.count);
        added += accountedBytes(t.len);
        continue;
      }
      char* e = s.at(s.refAt(i));
      if (Shard::lenOf(e) != t.len || std::memcmp(Shard::bytesOf(e), t.bytes, t.len) != 0) {
        collided = true;
        continue;
      }
      const uint64_t total = Shard::countOf(e) + t.count;
      assert(total <= MAX_COUNT);
      Shard::setCount(e, total);
    }
  } catch (...) {  // out of memory: the entries made so far are counted
    addCounter(added, true);
    throw;
  }
  if (added) addCounter(added, true);
}

// Drops one reference without taking the shard lock. The last reference erases the entry and
// subtracts its accounted bytes. An absent key, or an empty shard, does nothing.
void StringPool::release(uint64_t key) {
  Shard& s = shardOf(key);
  if (s.used == 0) return;
  uint64_t i = s.probe(key);
  if (s.refAt(i) == 0) return;
  char* e = s.at(s.refAt(i));
  uint64_t count = Shard::countOf(e);
  if (count > 1) {
    Shard::setCount(e, count - 1);
    return;
  }
  addCounter(-accountedBytes(Shard::lenOf(e)), false);
  s.erase(i);
}

// This is a counting sort by shard. For example, keys in shards 3, 1, 3 leave at[2] = 1 and at[4]
// = 2; the prefix sums make shard 1 start at 0 and shard 3 at 1, so scratch holds the shard-1 key
// and then the two shard-3 keys.
void StringPool::releaseMany(uint64_t* keys, size_t n, uint64_t* scratch) {
  // By shard into `scratch`, then each shard's keys by home slot back into `keys`.
  size_t at[SHARD_COUNT + 1] = {};
  for (size_t k = 0; k < n; ++k) ++at[shardIndex(keys[k]) + 1];
  for (size_t g = 0; g < size_t(SHARD_COUNT); ++g) at[g + 1] += at[g];
  // The starts are copied before the scatter below advances each at[g] to the end of its group.
  const std::array<size_t, SHARD_COUNT + 1> starts = std::to_array(at);
  for (size_t k = 0; k < n; ++k) scratch[at[shardIndex(keys[k])]++] = keys[k];
  for (size_t g = 0; g < size_t(SHARD_COUNT); ++g) {
    Shard& s = mShards[g];
    const size_t first = starts[g], count = starts[g + 1] - first;
    if (count == 0 || s.used == 0) continue;
    uint64_t* ordered = keys + first;
    // Writes the grouped keys back over `keys`, so the caller's array comes back reordered. Each
    // key, duplicates included, then releases one reference.
    groupByHome(scratch + first, count, s.mask, ordered, [](uint64_t key) { return mix(key); });
    // As countInShard: the table line of the key 2 x AHEAD on, the entry of the key AHEAD on.
    constexpr size_t AHEAD = 16;
    for (size_t k = 0; k < count; ++k) {
      if (k + 2 * AHEAD < count) s.prefetch(mix(ordered[k + 2 * AHEAD]));
      if (k + AHEAD < count) s.prefetchEntry(mix(ordered[k + AHEAD]));
      release(ordered[k]);
    }
  }
}

// Drops `count` references at once, under the shard lock. When count reaches or passes what is
// held, the entry is erased: for example, holding 3 and releasing 5 removes it.
void StringPool::releaseCounted(uint64_t key, uint64_t count) {
  if (count == 0) return;
  Shard& s = shardOf(key);
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.used == 0) return;
  uint64_t i = s.probe(key);
  if (s.refAt(i) == 0) return;
  char* e = s.at(s.refAt(i));
  uint64_t have = Shard::countOf(e);
  if (have > count) {
    Shard::setCount(e, have - count);
    return;
  }
  addCounter(-accountedBytes(Shard::lenOf(e)), true);
  s.erase(i);
}

// Returns the stored bytes (including any zero tail) or null; nothing is locked.
const char* StringPool::find(uint64_t key) const {
  const char* e = shardOf(key).findEntry(key);
  return e ? Shard::bytesOf(e) : nullptr;
}

bool StringPool::lookup(uint64_t key, Entry& out) const {
  const char* e = shardOf(key).findEntry(key);
  if (!e) return false;
  out.bytes = Shard::bytesOf(e);
  out.len = Shard::lenOf(e);
  out.count = Shard::countOf(e);
  return true;
}

void StringPool::prefetch(uint64_t key) const {
  const uint64_t mixed = mixKey(key);
  mShards[mixed >> (64 - SHARD_BITS)].prefetch(mixed);
}

// The count is capped at MAX_COUNT. A zero len or zero count stores nothing; it only removes any
// entry the key held.
void StringPool::put(uint64_t key, const void* bytes, size_t len, uint64_t count) {
  if (len != 0 && count != 0) putCounted(key, bytes, len, std::min(count, MAX_COUNT));
  else putCounted(key, bytes, 0, 0);
}

void StringPool::putUncounted(uint64_t key, const void* bytes, size_t len) { putCounted(key, bytes, len, 0); }

// put() that stores `len` bytes with `count` (0 too) unless len is 0.
void StringPool::putCounted(uint64_t key, const void* bytes, size_t len, uint64_t count) {
  Shard& s = shardOf(key);
  const uint64_t mixed = mix(key);
  uint64_t free = 0;
  // Erasing moves slots, so the probe's slot is reused only when the key was absent and the probe
  // ended on an empty slot.
  bool probed = false;  // `free` is where a probe for the absent key ended
  if (s.used != 0) {
    const uint64_t i = s.probe(key, mixed);
    if (s.refAt(i) != 0) {
      s.erase(i);  // which moves slots and may drop the table
    } else {
      free = i;
      probed = true;
    }
  }
  if (len == 0) return;
  if (probed && s.roomForOne()) s.createAt(free, key, mixed, bytes, len, count);
  else s.create(key, bytes, len, count);
}

void StringPool::clear() {
  for (int i = 0; i < SHARD_COUNT; ++i) mShards[i].reset();
  mSpares->drop();
}

// The entries each shard makes room for when `entries` more are spread over them: an
// eighth more than its share, for the shards that get more.
static size_t perShard(size_t entries) {
  return entries / StringPool::SHARD_COUNT + entries / (StringPool::SHARD_COUNT * 8) + 16;
}

// Allocates nothing: it only raises each shard's `expected` to its current entries plus the share.
void StringPool::reserveLater(size_t entries) {
  const size_t per = perShard(entries);
  for (int i = 0; i < SHARD_COUNT; ++i) {
    Shard& s = mShards[i];
    s.expected = std::max(s.expected, s.used + per);
  }
}

// Grows each shard's table to hold its entries plus the share, under the shard's lock. Threads are
// used only when the share reaches 65536.
void StringPool::reserve(size_t entries, unsigned threads) {
  const size_t per = perShard(entries);
  // Large tables are zeroed, and their pages first touched, on several threads.
  if (per < 65536) threads = 1;
  parallelChunks(SHARD_COUNT, std::min<unsigned>(threads, SHARD_COUNT), [&](unsigned, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      std::lock_guard<std::mutex> guard(mShards[i].lock);
      mShards[i].growTable(mShards[i].used + per);
    }
  });
}

// Returns an empty string when every shard is sound; the text is capped near 2000 characters
// however many faults there are. For each held slot it checks the tag, the shard and the count,
// that the slot's key is reachable from its home, and that the shard's totals match.
std::string StringPool::structureCheck() const {
  std::string faults;
  auto fault = [&](int shard, const std::string& what) {
    if (faults.size() < 2000) faults += "pool shard " + std::to_string(shard) + ": " + what + "\n";
  };
  for (int si = 0; si < SHARD_COUNT; ++si) {
    const Shard& s = mShards[si];
    if (s.mask == 0) {
      if (s.used != 0) fault(si, "entries without a table");
      continue;
    }
    size_t occupied = 0, live = 0;
    for (uint64_t i = 0; i <= s.mask; ++i) {
      const uint32_t ref = s.refAt(i);
      if ((ref == 0) != (s.tagAt(i) == 0)) fault(si, "slot " + std::to_string(i) + " half empty");
      if (ref == 0) continue;
      ++occupied;
      const char* e = s.at(ref);
      const uint64_t key = Shard::keyOf(e), mixed = mix(key);
      if (shardIndex(key) != size_t(si)) fault(si, "key " + std::to_string(key) + " of another shard");
      if (s.tagAt(i) != tagOf(mixed)) fault(si, "slot " + std::to_string(i) + " tagged wrong");
      // Under linear probing every slot from the key's home up to its own must be held. An empty
      // slot in between would end a look-up before reaching the entry.
      for (uint64_t j = mixed & s.mask; j != i; j = (j + 1) & s.mask) {
        if (s.refAt(j) == 0) {
          fault(si, "key " + std::to_string(key) + " cut off from its home slot");
          break;
        }
      }
      const uint64_t count = Shard::countOf(e);
      if (count == 0 || count > MAX_COUNT)
        fault(si, "key " + std::to_string(key) + " counts " + std::to_string(count));
      // Entries in dedicated chunks are left out of the sum, so it is compared against
      // arena.liveBytes only for shared chunks.
      if (!s.arena.chunks[ref >> UNIT_BITS].dedicated) live += entrySize(Shard::lenOf(e));
    }
    if (occupied != s.used)
      fault(si, std::to_string(s.used) + " entries, " + std::to_string(occupied) + " slots held");
    if (live != s.arena.liveBytes)
      fault(si, "live arena bytes " + std::to_string(s.arena.liveBytes) + ", entries hold " + std::to_string(live));
  }
  return faults;
}

size_t StringPool::size() const {
  size_t n = 0;
  for (int i = 0; i < SHARD_COUNT; ++i) n += mShards[i].used;
  return n;
}

size_t StringPool::memoryBytes() const {
  size_t n = 0;
  for (int i = 0; i < SHARD_COUNT; ++i) n += mShards[i].memory();
  return n;
}

// Visits every entry in shard, then slot, order with its key, bytes, length and count; nothing is
// locked.
void StringPool::forEachRaw(void (*fn)(void*, uint64_t, const char*, size_t, uint64_t), void* ctx) const {
  for (int si = 0; si < SHARD_COUNT; ++si) {
    const Shard& s = mShards[si];
    if (s.used == 0) continue;
    for (uint64_t i = 0; i <= s.mask; ++i) {
      if (s.refAt(i) == 0) continue;
      const char* e = s.at(s.refAt(i));
      fn(ctx, Shard::keyOf(e), Shard::bytesOf(e), Shard::lenOf(e), Shard::countOf(e));
    }
  }
}

// Reports whether some key is held by both pools with different bytes. Shards are split over
// threads, and a found clash stops the other threads at their next shard.
bool StringPool::clashesWith(const StringPool& other, unsigned threads) const {
  std::atomic<bool> clash{false};
  parallelChunks(SHARD_COUNT, threads, [&](unsigned, size_t from, size_t to) {
    for (size_t si = from; si < to && !clash; ++si) {
      const Shard& mine = mShards[si];
      const Shard& theirs = other.mShards[si];  // a key lies in the same shard of every pool
      if (mine.used == 0 || theirs.used == 0) continue;
      for (uint64_t i = 0; i <= theirs.mask; ++i) {
        if (theirs.refAt(i) == 0) continue;
        const char* e = theirs.at(theirs.refAt(i));
        const char* held = mine.findEntry(Shard::keyOf(e));
        if (held != nullptr && (Shard::lenOf(held) != Shard::lenOf(e) ||
                                std::memcmp(Shard::bytesOf(held), Shard::bytesOf(e), Shard::lenOf(e)) != 0)) {
          clash = true;
          break;
        }
      }
    }
  });
  return clash;
}

// Copies each of the other pool's shards into a batch and adds it with its counts through
// addCountedBatch. Each thread works on its own shards, and clashesWith must have come back false
// first.
void StringPool::addAll(const StringPool& other, unsigned threads) {
  parallelChunks(SHARD_COUNT, threads, [&](unsigned, size_t from, size_t to) {
    std::vector<CountedText> batch;
    for (size_t si = from; si < to; ++si) {
      const Shard& theirs = other.mShards[si];
      batch.clear();
      for (uint64_t i = 0; theirs.used && i <= theirs.mask; ++i) {
        if (theirs.refAt(i) == 0) continue;
        const char* e = theirs.at(theirs.refAt(i));
        batch.push_back({Shard::keyOf(e), Shard::bytesOf(e), Shard::lenOf(e), Shard::countOf(e)});
      }
      bool collided = false;  // clashesWith() has ruled it out
      addCountedBatch(batch.data(), batch.size(), collided);
      assert(!collided);
    }
  });
}

// Sets every count to 0 and each shard's `counted` to 0. The counts are then rebuilt with
// countInShard or addCountsInShard, and endRecount erases the entries left at 0; that order is
// needed.
void StringPool::beginRecount(unsigned threads) {
  parallelChunks(SHARD_COUNT, threads, [&](unsigned, size_t from, size_t to) {
    for (size_t si = from; si < to; ++si) {
      Shard& s = mShards[si];
      s.counted = 0;
      for (uint64_t i = 0; s.used && i <= s.mask; ++i)
        if (s.refAt(i) != 0) Shard::setCount(s.at(s.refAt(i)), 0);
    }
  });
}

// Adds one reference per key and returns how many keys have no entry; an empty shard returns n.
// Counts stop at MAX_COUNT. Runs of at least 4096 keys are first grouped by home slot into
// scratch.
size_t StringPool::countInShard(size_t shard, const uint64_t* keys, size_t n, uint64_t* scratch) {
  assert(shard < size_t(SHARD_COUNT));
  Shard& s = mShards[shard];
  if (s.used == 0) return n;
  constexpr size_t GROUP_FROM = 4096;  // shorter runs fit the caches as they come
  if (scratch && n >= GROUP_FROM) {
    groupByHome(keys, n, s.mask, scratch, [](uint64_t key) { return mix(key); });
    keys = scratch;
  }
  size_t absent = 0;
  // Two stages ahead of the probe: the table line of the key 2 x AHEAD on, and the
  // entry of the key AHEAD on, whose line has come in by then.
  constexpr size_t AHEAD = 48;
  for (size_t k = 0; k < std::min(n, 2 * AHEAD); ++k) s.prefetch(mix(keys[k]));
  for (size_t k = 0; k < std::min(n, AHEAD); ++k) s.prefetchEntry(mix(keys[k]));
  for (size_t k = 0; k < n; ++k) {
    assert(shardIndex(keys[k]) == shard);
    if (k + 2 * AHEAD < n) s.prefetch(mix(keys[k + 2 * AHEAD]));
    if (k + AHEAD < n) s.prefetchEntry(mix(keys[k + AHEAD]));
    const uint32_t ref = s.refAt(s.probe(keys[k]));
    if (ref == 0) {
      ++absent;
      continue;
    }
    char* e = s.at(ref);
    const uint64_t count = Shard::countOf(e);
    // `counted` rises the first time an entry leaves 0 after beginRecount, so endRecount can skip
    // a shard whose entries were all met.
    s.counted += count == 0;
    if (count < MAX_COUNT) Shard::setCount(e, count + 1);
  }
  return absent;
}

// Adds each item's count, capped so the sum never passes MAX_COUNT. For example, at MAX_COUNT - 2
// an item of 5 adds 2. The return value is the number of absent keys.
size_t StringPool::addCountsInShard(size_t shard, const KeyCount* items, size_t n) {
  assert(shard < size_t(SHARD_COUNT));
  Shard& s = mShards[shard];
  if (s.used == 0) return n;
  size_t absent = 0;
  for (size_t k = 0; k < n; ++k) {
    assert(shardIndex(items[k].key) == shard && items[k].count != 0);
    const uint32_t ref = s.refAt(s.probe(items[k].key));
    if (ref == 0) {
      ++absent;
      continue;
    }
    char* e = s.at(ref);
    const uint64_t count = Shard::countOf(e);
    s.counted += count == 0;
    Shard::setCount(e, count + std::min(items[k].count, MAX_COUNT - count));
  }
  return absent;
}

// Erases every entry whose recount stayed 0 and subtracts their accounted bytes from the counter.
void StringPool::endRecount(unsigned threads) {
  std::atomic<int64_t> dropped{0};  // accounted bytes of the entries removed
  auto walk = [&](unsigned, size_t from, size_t to) {
    std::vector<uint64_t> unused;
    int64_t bytes = 0;
    try {
      for (size_t si = from; si < to; ++si) {
        Shard& s = mShards[si];
        if (s.used == 0 || s.counted == s.used) continue;  // every entry counted
        unused.clear();
        // Keys are gathered before any erase, since erasing moves slots under this scan.
        for (uint64_t i = 0; i <= s.mask; ++i) {
          if (s.refAt(i) == 0) continue;
          const char* e = s.at(s.refAt(i));
          if (Shard::countOf(e) == 0) unused.push_back(Shard::keyOf(e));
        }
        for (uint64_t key : unused) {
          // Each key is probed again because earlier erasures may have moved its slot.
          const uint64_t i = s.probe(key);
          bytes += accountedBytes(Shard::lenOf(s.at(s.refAt(i))));
          s.erase(i);
        }
      }
    } catch (...) {
      dropped += bytes;
      throw;
    }
    dropped += bytes;
  };
  try {
    parallelChunks(SHARD_COUNT, threads, walk);
  } catch (...) {  // the entries removed before the failure stay counted out
    addCounter(-dropped.load(), false);
    throw;
  }
  addCounter(-dropped.load(), false);
}
