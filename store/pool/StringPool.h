// The sheet's string pool: every text-like value of a sheet, stored once under a 64-bit
// text key with a reference count.
//
// Model: a map from key to entry; an entry is the stored bytes (a wide text's UTF-16LE
// code units with their 2-byte NUL, or a raw byte string) followed by a 64-bit count.
// The size the document head records for an entry is (bytes + 8) + 8, and the pool keeps
// the head's mPoolBytes equal to the sum of that over all entries.
//
// Storage: 64 shards chosen by the top bits of the mixed key; each shard is a flat
// open-addressing table of 4-byte arena references (linear probing, load at most 0.7,
// backward-shift deletion), held 12 to a 64-byte line with an 8-bit tag of hash bits
// per slot so that a probe passes other entries without reading them, over a chunked
// arena of entries laid out as
// [key 8][count << 24 | length 8][length 8, only for entries of 16 MB or more][bytes],
// each starting on a 4-byte boundary. Released entries leave dead arena bytes that are
// reclaimed by compacting the shard once they outweigh the live ones.
//
// Threads: only addCounted(), releaseCounted() and reserve() may run concurrently, and
// only with each other (each shard has its own lock); so may appendPending(),
// adoptPending() and indexPendingIdle() while an import hands texts over. Every other
// operation needs the pool to itself.
#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "store/pool/TextKey.h"

class StringPool {
 public:
  // `poolBytes` points at the counter the pool keeps exact (the document head's
  // mPoolBytes, 8-byte aligned); null keeps no counter.
  explicit StringPool(int64_t* poolBytes = nullptr);
  ~StringPool();
  StringPool(const StringPool&) = delete;
  StringPool& operator=(const StringPool&) = delete;

  // One entry as stored: its bytes (valid until the pool changes) and its count.
  struct Entry {
    const char* bytes = nullptr;
    size_t len = 0;
    uint64_t count = 0;
  };

  // Stores the bytes with a count of 1, or counts them once more when `key` holds the
  // same bytes; when another text holds `key`, tries key + 1, key + 2, ... (wrapping,
  // skipping 0). Returns the key under which the bytes are stored; 0 for len 0.
  uint64_t intern(uint64_t key, const void* bytes, size_t len);
  // intern() taking `count` (>= 1) references at once: one look-up for a text that many
  // cells are about to hold. The count then held stays within MAX_COUNT.
  uint64_t intern(uint64_t key, const void* bytes, size_t len, uint64_t count);
  // The same for a wide text: its UTF-16LE code units and a 2-byte NUL are stored, so it
  // shares its entry with a byte string of those bytes. Empty text returns 0.
  uint64_t internText(uint64_t key, std::u16string_view text);

  // Bulk entry point for parallel importers, safe to call from several threads at once.
  // Adds `count` (>= 1) references to the entry under exactly `key` holding these bytes,
  // creating it when `key` is free, and returns `key`. When `key` is held by different
  // bytes, sets `collided` and returns 0 without changing anything (no probing: the
  // caller then redoes its work sequentially through intern()). `collided` is never
  // cleared here. len 0 or count 0 returns 0 and changes nothing.
  uint64_t addCounted(uint64_t key, const void* bytes, size_t len, uint64_t count, bool& collided);
  // addCounted for a batch of texts that all lie in one shard (shardIndex of every key
  // the same): the shard's lock is taken once and the byte counter changed once. A text
  // whose key is held by different bytes sets `collided` and is skipped.
  struct CountedText {
    uint64_t key;
    const void* bytes;
    size_t len;
    uint64_t count;
  };
  void addCountedBatch(const CountedText* texts, size_t n, bool& collided);
  // The same in two steps, for importers that hand over many texts at random keys: texts
  // appended (all of one shard, thread-safe) are stored in the shard's arena without being
  // looked up, and indexed later, many at a time in the order of their home slots, which
  // walks the shard's table forward instead of at random. A shard indexes its pending
  // texts itself once they are many; indexPending() indexes the rest, every shard on up to
  // `threads` threads, and returns false when some text's key was held by different bytes
  // (that text is dropped; the rest are in). A pending text is not found, counted by
  // size() nor checked by structureCheck() until indexed; between the first append and
  // indexPending() only appendPending() may run.
  void appendPending(const CountedText* texts, size_t n);
  bool indexPending(unsigned threads);
  // Indexes the pending texts of each shard that no other thread holds, from shard
  // `first` on: for a worker that has handed its texts over while others still append
  // theirs (it may run alongside appendPending*() and itself). What it leaves is left to
  // indexPending(). Throws std::bad_alloc when a table cannot grow.
  void indexPendingIdle(size_t first);
  // appendPending() for texts a caller has already laid out as the pool stores them, in
  // a stage chunk of STAGE_CHUNK_BYTES (newStageChunk(); null when memory runs out),
  // back to back from STAGE_CHUNK_FIRST to `used`, all of shard `shard`: each takes
  // stagedBytes(len) for a text of len bytes (1 .. STAGED_TEXT_MAX), its head written by
  // stageHead() at its start and its bytes following the head, the rest of its room
  // zero. The chunk becomes the shard's own, its entries pending where they lie, and
  // `chunk` is set to null. Unless `wait`, returns false, with nothing done, when
  // another thread holds the shard (indexing it, say), so that the caller may hand over
  // later instead of waiting. Throws std::bad_alloc, `chunk` left to the caller when it
  // is not null (none of its texts then pending, except where a shard of many chunks
  // copies them: those copied before the failure). A chunk never handed over goes back
  // with freeStageChunk() (null does nothing).
  static constexpr size_t STAGED_HEAD = 16, STAGED_TEXT_MAX = 4096;
  static size_t stagedBytes(size_t len) { return (STAGED_HEAD + len + 3) / 4 * 4; }
  static constexpr int STAGED_COUNT_SHIFT = 24;  // the count's place in the head's second word
  static void stageHead(char* at, uint64_t key, size_t len, uint64_t count) {
    assert(len != 0 && len <= STAGED_TEXT_MAX && count != 0 && count <= MAX_COUNT);
    const uint64_t code = (count << STAGED_COUNT_SHIFT) | len;
    std::memcpy(at, &key, 8);
    std::memcpy(at + 8, &code, 8);
  }
  static constexpr size_t STAGE_CHUNK_BYTES = 16384, STAGE_CHUNK_FIRST = 4;
  static char* newStageChunk();
  static void freeStageChunk(char* chunk);
  // newStageChunk() for this pool's importers, thread-safe: a chunk that this pool freed
  // once it had indexed its texts (all of them repeats) is handed out again before new
  // memory is taken, since a freed chunk's memory goes back only with the whole slab it
  // lies in. The spares go when the last indexPending() ends, and with clear().
  char* stageChunk();
  bool adoptPending(size_t shard, char*& chunk, size_t used, bool wait = true);
  // Merging another pool (an appended file's texts) shard by shard on up to `threads`
  // threads; both pools must be left to the caller meanwhile. clashesWith() tells
  // whether a key of `other` is held here by different bytes (the merge could not keep
  // both); addAll() then adds every entry of `other` as addCounted would, counts
  // summed and the byte counter following.
  bool clashesWith(const StringPool& other, unsigned threads) const;
  void addAll(const StringPool& other, unsigned threads);
  // The 64-bit finalizer of MurmurHash3 that places keys: the top bits of the mixed key
  // pick the shard, the low bits the slot. Code that walks keys in this order walks the
  // pool's tables in order.
  static constexpr uint64_t mixKey(uint64_t key) { return mixKeyBits(key); }
  // The shard that holds `key` (0 .. SHARD_COUNT - 1).
  static size_t shardIndex(uint64_t key) { return size_t(mixKey(key) >> (64 - SHARD_BITS)); }

  // Drops one reference; removes the entry when none is left. An absent key does nothing.
  void release(uint64_t key);
  // release() of each of keys[0..n) (a key may come more than once), shard by shard in
  // the order of the keys' home slots, so that many keys at random walk each table
  // forward instead of at random. `scratch` has room for n keys; both arrays are left
  // as scratch.
  void releaseMany(uint64_t* keys, size_t n, uint64_t* scratch);
  // Bulk counterpart for parallel commands, safe to call from several threads at once
  // (with each other and with addCounted only): drops `count` references to `key`,
  // removing the entry when that leaves none. An absent key does nothing.
  void releaseCounted(uint64_t key, uint64_t count);

  // Address of the entry's first stored byte, or null. Valid until the pool changes.
  const char* find(uint64_t key) const;
  // Fills `out` and returns true when `key` is stored.
  bool lookup(uint64_t key, Entry& out) const;
  // Asks the processor for the table line where a look-up of `key` starts, so that
  // the look-ups of many keys made next overlap their waits for memory. Changes nothing.
  void prefetch(uint64_t key) const;

  // Stores an entry exactly as given (document reader): replaces whatever `key` held and
  // leaves the byte counter alone. len 0 or count 0 stores nothing (and removes `key`).
  void put(uint64_t key, const void* bytes, size_t len, uint64_t count);

  // Counting the references a sheet holds into the entries themselves (the document
  // reader makes every count the references held, whatever a file stated).
  // beginRecount() sets every count to 0; countInShard() adds one reference for each of
  // keys[0..n), which all lie in shard `shard` (shardIndex), and returns how many of
  // them are not stored (a count stops at MAX_COUNT); endRecount() removes the entries
  // still at 0, the byte counter following. In between only countInShard() may run,
  // concurrently only for different shards, and, before any counting, putUncounted():
  // put() of an entry with a count of 0, for a pool filled after beginRecount(), whose
  // walk of the entries then has nothing to clear. endRecount() walks only the shards
  // where some entry was left uncounted.
  // `scratch`, when given, has room for n keys: the keys are then taken in the order of
  // their home slots, so that a long run walks the table and the arena forward instead
  // of at random (the counts come out the same).
  // beginRecount() and endRecount() walk the shards on up to `threads` threads.
  // addCountsInShard() is countInShard() for keys that come with a number of
  // references each (at least 1); it returns how many of the keys are not stored.
  void beginRecount(unsigned threads = 1);
  void putUncounted(uint64_t key, const void* bytes, size_t len);
  size_t countInShard(size_t shard, const uint64_t* keys, size_t n, uint64_t* scratch = nullptr);
  struct KeyCount {
    uint64_t key;
    uint64_t count;
  };
  size_t addCountsInShard(size_t shard, const KeyCount* items, size_t n);
  void endRecount(unsigned threads = 1);

  // Drops every entry; the byte counter is left to the caller (the head is zeroed).
  void clear();

  // Makes room for about `entries` more distinct entries spread over the shards, on up
  // to `threads` threads when the tables are large.
  void reserve(size_t entries, unsigned threads = 1);
  // reserve() deferred: each shard makes that room when it next makes or grows its table,
  // on whichever thread adds to it then, so that a parallel import's workers first touch
  // the tables' pages while they type instead of waiting for a pass of its own.
  void reserveLater(size_t entries);

  // The faults of the pool's storage against the invariants stated above (each entry
  // reachable from its home slot and held in its shard, the slot tags its hash bits, a
  // count of 1 .. MAX_COUNT, the arena's live bytes those of its entries), one line
  // each; empty when there are none. Needs the pool to itself; not during a recount.
  std::string structureCheck() const;

  size_t size() const;  // number of entries
  // Bytes in use by the tables and the written part of the arena chunks (a chunk's
  // untouched tail is not counted: large chunks are mapped lazily).
  size_t memoryBytes() const;

  // Calls f(key, bytes, len, count) for every entry, in storage order.
  template <class F>
  void forEach(F&& f) const;

  // The size an entry adds to mPoolBytes: bytes + 8 (the count) + 8.
  static int64_t accountedBytes(size_t len) { return static_cast<int64_t>(len) + 16; }
  static constexpr uint64_t MAX_COUNT = (uint64_t(1) << 40) - 1;  // largest count stored

  struct Shard;
  static constexpr int SHARD_BITS = 6;
  static constexpr int SHARD_COUNT = 1 << SHARD_BITS;

 private:
  Shard& shardOf(uint64_t key) const;
  void indexIfMany(Shard& s);
  void putCounted(uint64_t key, const void* bytes, size_t len, uint64_t count);
  uint64_t internTail(uint64_t key, const void* bytes, size_t len, size_t zeroTail, uint64_t count);
  void forEachRaw(void (*fn)(void*, uint64_t, const char*, size_t, uint64_t), void* ctx) const;
  void addCounter(int64_t delta, bool atomic);

  struct StageSpares;
  int64_t* mPoolBytes;
  std::unique_ptr<StageSpares> mSpares;
  std::unique_ptr<Shard[]> mShards;
};

template <class F>
void StringPool::forEach(F&& f) const {
  using Fn = std::remove_reference_t<F>;
  forEachRaw([](void* ctx, uint64_t key, const char* bytes, size_t len,
                uint64_t count) { (*static_cast<Fn*>(ctx))(key, bytes, len, count); },
             const_cast<void*>(static_cast<const void*>(&f)));
}
