// The storage of the string pool's shards (StringPool.h describes its layout): the
// arena of entries and its chunks, the slot table's lines, and StringPool::Shard,
// which joins a table and an arena under one lock. Shared by the pool itself
// (StringPool.cpp) and its import hand-over (PoolHandOver.cpp), which include it alone.
#pragma once
#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "store/memory/Alloc.h"
#include "store/memory/LargeBlock.h"
#include "store/memory/RowSlab.h"
#include "store/pool/StringPool.h"

namespace poolshard {

// Arena references: chunk index in the high 14 bits, offset in 4-byte units in the low
// 18 (so a normal chunk holds at most 1 MB). Unit 0 of every chunk is never used, so a
// reference is never 0 and 0 marks an empty table slot.
constexpr int UNIT_BITS = 18;
constexpr uint32_t UNIT_MASK = (1u << UNIT_BITS) - 1;
constexpr size_t MAX_CHUNKS = size_t(1) << (32 - UNIT_BITS);
constexpr size_t UNIT = 4;
constexpr size_t FIRST_CHUNK_BYTES = 4096;
constexpr size_t MAX_CHUNK_BYTES = size_t(1) << (UNIT_BITS + 2);
// The largest normal chunk: a little under MAX_CHUNK_BYTES, so that four fill a row slab.
constexpr size_t LARGEST_CHUNK_BYTES = MAX_CHUNK_BYTES - 64;
constexpr size_t DEDICATED_FROM = 64 * 1024;  // entries this large get a chunk of their own

// Entry head: [key][count << 24 | length code]; a length code of LONG_LEN means that the
// real length follows as a third 64-bit word.
constexpr size_t HEAD = 16;
constexpr uint64_t LONG_LEN = 0xFFFFFF;
constexpr int COUNT_SHIFT = 24;

inline uint64_t mix(uint64_t key) { return StringPool::mixKey(key); }

inline uint64_t load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void store64(char* p, uint64_t v) { std::memcpy(p, &v, 8); }

inline size_t entrySize(size_t len) {
  size_t head = HEAD + (len >= LONG_LEN ? 8 : 0);
  return (head + len + UNIT - 1) / UNIT * UNIT;
}

// Normal chunks come from the row slabs (and so from large pages where the system has
// them), except under AddressSanitizer, which then still sees a read past a chunk;
// dedicated chunks from the C library.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSlabChunks = false;
#else
constexpr bool kSlabChunks = true;
#endif

inline char* chunkMemory(size_t bytes, bool dedicated) {
  if (kSlabChunks && !dedicated && bytes <= rowslab::SLAB_BLOCK_LIMIT)
    return static_cast<char*>(rowslab::allocateBlock(bytes));
  return static_cast<char*>(std::malloc(bytes));
}

inline void freeChunkMemory(char* data) {
  if (rowslab::owns(data)) rowslab::release(data);
  else std::free(data);
}

struct Chunk {
  char* data = nullptr;
  size_t bytes = 0;    // capacity
  size_t used = UNIT;  // next free byte; unit 0 stays unused
  bool dedicated = false;
  bool adopted = false;  // a stage chunk handed over whole, its entries back to back
};

// The chunks of one shard. Entries never move except when a shard is compacted.
struct Arena {
  std::vector<Chunk> chunks;
  std::vector<uint32_t> freeChunks;  // indices of empty chunk records
  int64_t current = -1;              // the normal chunk that takes new entries
  size_t liveBytes = 0;              // bytes of entries in normal chunks
  size_t deadBytes = 0;              // bytes of removed entries in normal chunks

  void freeAll() {
    for (Chunk& c : chunks) freeChunkMemory(c.data);
    *this = Arena{};
  }

  char* at(uint32_t ref) const { return chunks[ref >> UNIT_BITS].data + size_t(ref & UNIT_MASK) * UNIT; }

  uint32_t takeIndex() {
    allocfail::check(allocfail::POOL);
    if (!freeChunks.empty()) {
      uint32_t i = freeChunks.back();
      freeChunks.pop_back();
      return i;
    }
    if (chunks.size() >= MAX_CHUNKS) throw std::bad_alloc();
    chunks.emplace_back();
    return uint32_t(chunks.size() - 1);
  }

  uint32_t newChunk(size_t bytes, bool dedicated) {
    char* data = allocfail::inject(allocfail::POOL) ? nullptr : chunkMemory(bytes, dedicated);
    if (!data) throw std::bad_alloc();
    uint32_t i;
    try {
      i = takeIndex();
    } catch (...) {
      freeChunkMemory(data);
      throw;
    }
    chunks[i] = Chunk{data, bytes, UNIT, dedicated};
    return i;
  }

  // Takes `data` (chunkMemory of `bytes`, not dedicated), whose entries lie back to
  // back in [UNIT, used), as a chunk of its own; returns its index. Throws
  // std::bad_alloc with nothing changed.
  uint32_t adopt(char* data, size_t bytes, size_t used) {
    assert(used >= UNIT && used <= bytes && bytes <= MAX_CHUNK_BYTES);
    const uint32_t i = takeIndex();
    chunks[i] = Chunk{data, bytes, used, false, true};
    liveBytes += used - UNIT;
    return i;
  }

  // Space for an entry of `size` bytes (a multiple of UNIT); returns its reference.
  uint32_t allocate(size_t size) {
    if (size + UNIT > DEDICATED_FROM) {
      uint32_t i = newChunk(size + UNIT, true);
      chunks[i].used = size + UNIT;
      return i << UNIT_BITS | 1u;
    }
    if (current < 0 || chunks[current].used + size > chunks[current].bytes) {
      size_t bytes = current < 0 ? FIRST_CHUNK_BYTES : std::min(chunks[current].bytes * 2, LARGEST_CHUNK_BYTES);
      current = newChunk(std::max(bytes, size + UNIT), false);
    }
    Chunk& c = chunks[current];
    uint32_t ref = uint32_t(current) << UNIT_BITS | uint32_t(c.used / UNIT);
    c.used += size;
    liveBytes += size;
    return ref;
  }

  // Gives back an entry's space: a dedicated chunk at once, normal space as dead bytes.
  void discard(uint32_t ref, size_t size) {
    Chunk& c = chunks[ref >> UNIT_BITS];
    if (c.dedicated) {
      freeChunkMemory(c.data);
      c = Chunk{};
      freeChunks.push_back(ref >> UNIT_BITS);
    } else {
      liveBytes -= size;
      deadBytes += size;
    }
  }

  size_t memory() const {
    size_t m = 0;
    for (const Chunk& c : chunks) m += c.data ? c.used : 0;
    return m;
  }
};

// The slot table of a shard: slot i lies in line i / SLOTS_PER_LINE, which holds the
// arena references of its SLOTS_PER_LINE slots and an 8-bit tag for each (0: the slot
// is empty; else drawn from hash bits that do not choose the slot). A probe reads the
// line and goes to the arena only for a slot whose tag matches (one in 255 of the other
// entries it passes), so passing other entries and finding a text absent cost almost no
// arena access.
constexpr size_t SLOTS_PER_LINE = 12;
struct alignas(64) SlotLine {
  uint32_t refs[SLOTS_PER_LINE];  // 0 exactly where the tag is 0
  uint8_t tags[SLOTS_PER_LINE];   // slot p's tag
};
static_assert(sizeof(SlotLine) == 64, "a line of slots is one cache line");

// The tag of a mixed key, 1 .. 255, from bits 40 .. 55 (a slot index uses the low bits,
// the shard the top ones).
inline unsigned tagOf(uint64_t mixed) { return unsigned(((mixed >> 40) & 0xFFFF) * 255 >> 16) + 1; }

// Asks the processor for the cache line holding p. An address loaded from memory only
// to be asked for is dropped with the prefetch by the compiler's dead-code pass when
// written as __builtin_prefetch, hence the statement it keeps.
inline void askForLine(const void* p) {
#if defined(__x86_64__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

// Slots ahead of a walk of the table in order at which the walk asks for an entry that
// it will read: growing the table and compacting the arena read every entry so.
constexpr uint64_t GROW_AHEAD = 16;

inline size_t lineCount(uint64_t slots) { return size_t((slots + SLOTS_PER_LINE - 1) / SLOTS_PER_LINE); }

// Puts entries[0..n) into `out` grouped by the top bits of their home slots in a table
// of mask + 1 slots (at most 2048 groups, in slot order), each group in the order given.
template <class T, class Mixed>
void groupByHome(const T* entries, size_t n, uint64_t mask, T* out, Mixed&& mixedOf) {
  constexpr int GROUP_BITS = 11;
  int bits = 0;
  while ((uint64_t(1) << bits) <= mask) ++bits;
  const int shift = bits > GROUP_BITS ? bits - GROUP_BITS : 0;
  size_t at[(size_t(1) << GROUP_BITS) + 1] = {};
  const size_t groups = size_t(mask >> shift) + 1;
  for (size_t k = 0; k < n; ++k) ++at[((mixedOf(entries[k]) & mask) >> shift) + 1];
  for (size_t g = 0; g < groups; ++g) at[g + 1] += at[g];
  for (size_t k = 0; k < n; ++k) out[at[(mixedOf(entries[k]) & mask) >> shift]++] = entries[k];
}

}  // namespace poolshard

// The shard's code names its storage unqualified.
using namespace poolshard;

// Stage chunks a pool freed once indexed, for its importers to fill again (stageChunk).
struct StringPool::StageSpares {
  static constexpr size_t MOST = 1024;  // 16 MB
  std::mutex lock;
  std::vector<char*> chunks;

  // Keeps a freed stage chunk, or frees it when there are many.
  void give(char* chunk) {
    {
      const std::lock_guard<std::mutex> guard(lock);
      if (chunks.size() < MOST) {
        chunks.push_back(chunk);
        return;
      }
    }
    freeChunkMemory(chunk);
  }
  char* take() {
    const std::lock_guard<std::mutex> guard(lock);
    if (chunks.empty()) return nullptr;
    char* chunk = chunks.back();
    chunks.pop_back();
    return chunk;
  }
  void drop() {
    const std::lock_guard<std::mutex> guard(lock);
    for (char* chunk : chunks) freeChunkMemory(chunk);
    std::vector<char*>().swap(chunks);
  }
  ~StageSpares() { drop(); }
};

struct StringPool::Shard {
  mutable std::mutex lock;
  StageSpares* spares = nullptr;  // the pool's, for the stage chunks it frees
  SlotLine* lines = nullptr;      // the lines of mask + 1 slots (a power of two)
  uint64_t mask = 0;              // 0 while no table is allocated
  size_t used = 0;                // occupied slots == entries
  Arena arena;
  // Entries in the arena and not in the table (appendPending): counted in the arena's
  // live bytes, not in `used` nor in the byte counter.
  std::vector<uint32_t> pending;
  bool collided = false;  // a pending entry's key was held by different bytes
  size_t counted = 0;     // entries whose count rose from 0 since beginRecount()
  size_t expected = 0;    // entries the table makes room for when next made or grown

  ~Shard() { reset(); }

  void reset() {
    arena.freeAll();
    largeblock::release(lines, mask ? lineCount(mask + 1) * sizeof(SlotLine) : 0);
    lines = nullptr;
    mask = 0;
    used = 0;
    std::vector<uint32_t>().swap(pending);
    collided = false;
    counted = 0;
    expected = 0;
  }

  char* at(uint32_t ref) const { return arena.at(ref); }
  static uint64_t keyOf(const char* e) { return load64(e); }
  static uint64_t countOf(const char* e) { return load64(e + 8) >> COUNT_SHIFT; }
  static size_t lenOf(const char* e) {
    uint64_t code = load64(e + 8) & LONG_LEN;
    return code == LONG_LEN ? size_t(load64(e + HEAD)) : size_t(code);
  }
  static const char* bytesOf(const char* e) { return e + HEAD + ((load64(e + 8) & LONG_LEN) == LONG_LEN ? 8 : 0); }
  static void setCount(char* e, uint64_t count) {
    store64(e + 8, (count << COUNT_SHIFT) | (load64(e + 8) & LONG_LEN));
  }

  static unsigned tagIn(const SlotLine* lines, uint64_t i) {
    return lines[i / SLOTS_PER_LINE].tags[i % SLOTS_PER_LINE];
  }
  // Fills slot i of a table (tag 0 with ref 0 empties it).
  static void setIn(SlotLine* lines, uint64_t i, uint32_t ref, unsigned tag) {
    assert((ref == 0) == (tag == 0));
    SlotLine& line = lines[i / SLOTS_PER_LINE];
    line.refs[i % SLOTS_PER_LINE] = ref;
    line.tags[i % SLOTS_PER_LINE] = uint8_t(tag);
  }
  uint32_t refAt(uint64_t i) const { return lines[i / SLOTS_PER_LINE].refs[i % SLOTS_PER_LINE]; }
  unsigned tagAt(uint64_t i) const { return tagIn(lines, i); }
  void setSlot(uint64_t i, uint32_t ref, unsigned tag) { setIn(lines, i, ref, tag); }
  // Asks for the line where a probe for a key of this mixed value starts.
  void prefetch(uint64_t mixed) const {
    if (mask) __builtin_prefetch(&lines[(mixed & mask) / SLOTS_PER_LINE]);
  }
  // Asks for the entry that a probe for this mixed value most likely ends at: the first
  // slot from its home in the home line whose tag matches (a guess; it changes
  // nothing). The home line should be in the cache already (prefetch). `reach`: the
  // bytes of the entry asked for, its head at least.
  void prefetchEntry(uint64_t mixed, size_t reach = HEAD) const {
    if (mask == 0) return;
    const uint64_t i = mixed & mask;
    const SlotLine& line = lines[i / SLOTS_PER_LINE];
    const unsigned tag = tagOf(mixed);
    uint32_t ref = 0;
    for (size_t p = i % SLOTS_PER_LINE; p < SLOTS_PER_LINE; ++p) {
      const unsigned t = line.tags[p];
      if (t == 0) break;
      if (t == tag) {
        ref = line.refs[p];
        break;
      }
    }
    if (ref == 0) return;
    const char* e = at(ref);
    askForLine(e);
    for (size_t more = 64 - reinterpret_cast<uintptr_t>(e) % 64; more < reach; more += 64) askForLine(e + more);
  }

  // Slot holding `key` (whose mixed value is `mixed`), or the empty slot where it would
  // go (a table must exist).
  uint64_t probe(uint64_t key, uint64_t mixed) const {
    const unsigned tag = tagOf(mixed);
    for (uint64_t i = mixed & mask;; i = (i + 1) & mask) {
      const SlotLine& line = lines[i / SLOTS_PER_LINE];
      const size_t p = i % SLOTS_PER_LINE;
      const unsigned t = line.tags[p];
      if (t == 0 || (t == tag && keyOf(at(line.refs[p])) == key)) return i;
    }
  }
  uint64_t probe(uint64_t key) const { return probe(key, mix(key)); }
  const char* findEntry(uint64_t key) const {
    if (used == 0) return nullptr;
    uint32_t ref = refAt(probe(key));
    return ref ? at(ref) : nullptr;
  }

  // Makes the table large enough for `want` entries at a load of at most 0.7.
  void growTable(size_t want) {
    want = std::max(want, expected);
    uint64_t cap = mask ? mask + 1 : 16;
    while (want * 10 > cap * 7) cap *= 2;
    if (mask && cap == mask + 1) return;
    const size_t bytes = lineCount(cap) * sizeof(SlotLine);
    auto* fresh = allocfail::inject(allocfail::POOL) ? nullptr
                                                     : static_cast<SlotLine*>(largeblock::allocate(bytes));
    if (!fresh) throw std::bad_alloc();
    largeblock::touchForWrite(fresh, bytes);  // the probes below read it before they write
    SlotLine* old = lines;
    const uint64_t oldCap = mask ? mask + 1 : 0;
    // The entries lie in the arena in the order they came, not the table's: each one's
    // key is asked for GROW_AHEAD slots before it is read, so that the reads overlap.
    for (uint64_t i = 0; i < oldCap; ++i) {
      if (i + GROW_AHEAD < oldCap) {
        const uint64_t next = i + GROW_AHEAD;
        const uint32_t ahead = old[next / SLOTS_PER_LINE].refs[next % SLOTS_PER_LINE];
        if (ahead != 0) askForLine(at(ahead));
      }
      const uint32_t ref = old[i / SLOTS_PER_LINE].refs[i % SLOTS_PER_LINE];
      if (ref == 0) continue;
      const uint64_t mixed = mix(keyOf(at(ref)));
      uint64_t j = mixed & (cap - 1);
      while (tagIn(fresh, j) != 0) j = (j + 1) & (cap - 1);
      setIn(fresh, j, ref, tagOf(mixed));
    }
    largeblock::release(old, oldCap ? lineCount(oldCap) * sizeof(SlotLine) : 0);
    lines = fresh;
    mask = cap - 1;
    expected = 0;
  }

  // Creates an entry for `key`, which must be absent. Throws std::bad_alloc with the
  // shard unchanged.
  // The entry's bytes are `bytes` (len) followed by `zeroTail` zero bytes.
  void create(uint64_t key, const void* bytes, size_t len, uint64_t count, size_t zeroTail = 0) {
    growTable(used + 1);
    const uint64_t mixed = mix(key);
    createAt(probe(key, mixed), key, mixed, bytes, len, count, zeroTail);
  }

  // Whether the table takes one entry more without growing (create() would
  // keep it as it is).
  bool roomForOne() const { return mask != 0 && (used + 1) * 10 <= (mask + 1) * 7; }

  // create() where a probe for the absent `key` (of mixed value `mixed`) ended,
  // at the empty `slot`, when roomForOne(): the new text's path probes once.
  void createAt(uint64_t slot, uint64_t key, uint64_t mixed, const void* bytes, size_t len, uint64_t count,
                size_t zeroTail = 0) {
    assert(roomForOne() && refAt(slot) == 0);
    setSlot(slot, appendEntry(key, bytes, len, count, zeroTail), tagOf(mixed));
    ++used;
  }

  // Writes an entry into the arena only (the table is left alone): `bytes` (len)
  // followed by `zeroTail` zero bytes. Returns its reference.
  uint32_t appendEntry(uint64_t key, const void* bytes, size_t len, uint64_t count, size_t zeroTail = 0) {
    const size_t total = len + zeroTail;
    const uint32_t ref = arena.allocate(entrySize(total));
    char* e = at(ref);
    store64(e, key);
    const size_t code = total >= LONG_LEN ? LONG_LEN : total;
    store64(e + 8, (count << COUNT_SHIFT) | code);
    if (code == LONG_LEN) store64(e + HEAD, total);
    char* dst = const_cast<char*>(bytesOf(e));
    std::memcpy(dst, bytes, len);
    std::memset(dst + len, 0, zeroTail);
    return ref;
  }

  // Copies entries laid out as the pool stores them (a stage chunk's, which adoptPending
  // copies when the shard has many chunks) into the arena as pending. Entries that land back to back in the arena, as most do, are
  // copied as one run; the run so far is copied before an allocation that fails leaves.
  void appendEntries(size_t shard, const char* entries, size_t bytes);

  // Room in `pending` for `more` references, grown geometrically: an arena that fails
  // afterwards then leaves every reference whole.
  void roomForPending(size_t more);

  // Puts the pending entries into the table in the order of their home slots: an entry
  // whose key the table holds with the same bytes adds its count there and is dropped,
  // one whose key is held by other bytes sets `collided` and is dropped. Returns the
  // accounted bytes of the entries added. Throws std::bad_alloc with the shard as it was.
  int64_t indexPending();

  // After indexPending() has dropped (count set to 0) the repeats among the entries of
  // adopted stage chunks, listed in `refs` in the order they lie: a chunk whose dropped
  // bytes outweigh its entries kept has those moved into the arena's own chunks and is
  // freed. Texts that many threads hand over again and again then leave no chunks of
  // dead bytes behind for a compaction of the whole shard to copy its entries out of.
  // Out of memory leaves the chunk and the entries not yet moved where they are.
  void freeDroppedChunks(const uint32_t* refs, size_t n);

  // Moves the entries kept among refs[0..n) (their counts not 0) into the arena's own
  // chunks, the table following; false when memory runs out (those moved stay moved).
  bool moveKept(const uint32_t* refs, size_t n);

  // Removes the entry in slot `i`, closing the probe gap by backward shifting.
  void erase(uint64_t i) {
    arena.discard(refAt(i), entrySize(lenOf(at(refAt(i)))));
    askForRun(i);
    uint64_t j = i;
    for (;;) {
      j = (j + 1) & mask;
      if (tagAt(j) == 0) break;
      uint64_t home = mix(keyOf(at(refAt(j)))) & mask;
      // slot j may fill the hole at i unless its home lies cyclically in (i, j].
      bool stays = (i <= j) ? (home > i && home <= j) : (home > i || home <= j);
      if (!stays) {
        setSlot(i, refAt(j), tagAt(j));
        i = j;
      }
    }
    setSlot(i, 0, 0);
    --used;
    if (used == 0) {
      reset();
    } else if (arena.deadBytes > arena.liveBytes && arena.deadBytes >= FIRST_CHUNK_BYTES) {
      compact();
    }
  }

  // Asks for the keys of the entries in the slots after slot i, up to an empty one (the
  // first ERASE_AHEAD at most): erase() reads each to find its home, and the reads then
  // wait for memory together instead of one after another.
  static constexpr size_t ERASE_AHEAD = 16;
  void askForRun(uint64_t i) const {
    for (size_t k = 0; k < ERASE_AHEAD; ++k) {
      i = (i + 1) & mask;
      if (tagAt(i) == 0) return;
      askForLine(at(refAt(i)));
    }
  }

  // Copies the live entries of normal chunks into fresh chunks. Out of memory leaves the
  // shard as it was (the dead bytes stay until a later attempt).
  void compact() {
    Arena fresh;
    fresh.chunks.resize(arena.chunks.size());
    for (size_t i = 0; i < arena.chunks.size(); ++i) {
      if (arena.chunks[i].dedicated) fresh.chunks[i] = arena.chunks[i];
      else fresh.freeChunks.push_back(uint32_t(i));
    }
    std::reverse(fresh.freeChunks.begin(), fresh.freeChunks.end());  // low indices first
    std::vector<uint32_t> refs;
    try {
      refs.resize(mask + 1);
      for (uint64_t i = 0; i <= mask; ++i) refs[i] = refAt(i);
      for (size_t k = 0; k < refs.size(); ++k) {
        // Entries in the table's order are at random in the arena: asked for ahead.
        if (k + GROW_AHEAD < refs.size() && refs[k + GROW_AHEAD] != 0) askForLine(at(refs[k + GROW_AHEAD]));
        uint32_t& ref = refs[k];
        if (ref == 0 || arena.chunks[ref >> UNIT_BITS].dedicated) continue;
        const char* src = at(ref);
        size_t size = entrySize(lenOf(src));
        uint32_t moved = fresh.allocate(size);
        std::memcpy(fresh.at(moved), src, size);
        ref = moved;
      }
    } catch (const std::bad_alloc&) {
      for (Chunk& c : fresh.chunks)
        if (c.data && !c.dedicated) freeChunkMemory(c.data);
      return;
    }
    for (Chunk& c : arena.chunks)
      if (c.data && !c.dedicated) freeChunkMemory(c.data);
    arena = std::move(fresh);
    for (uint64_t i = 0; i <= mask; ++i)
      if (refs[i] != 0) lines[i / SLOTS_PER_LINE].refs[i % SLOTS_PER_LINE] = refs[i];
  }

  size_t memory() const { return (mask ? lineCount(mask + 1) * sizeof(SlotLine) : 0) + arena.memory(); }
};
