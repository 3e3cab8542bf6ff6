// The string pool's import hand-over: texts appended to a shard's arena without a
// look-up (appendPending), stage chunks adopted whole (adoptPending), and their indexing
// into the shards' tables in the order of their home slots (indexPending*), as
// StringPool.h describes them.
#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "store/memory/Alloc.h"
#include "store/memory/Parallel.h"
#include "store/pool/PoolShard.h"
#include "store/pool/StringPool.h"

namespace {

// A pending entry as indexPending() places it, read from the arena in the order the
// entries were appended, so that placing them in another order reads the arena only for
// an entry whose key is held already.
struct PendingEntry {
  uint64_t key, mixed;
  size_t len;
  uint32_t ref;
};

}  // namespace

void StringPool::Shard::appendEntries([[maybe_unused]] size_t shard, const char* entries, size_t bytes) {
  static_assert(STAGED_HEAD == HEAD && STAGED_COUNT_SHIFT == COUNT_SHIFT && STAGED_TEXT_MAX < LONG_LEN &&
                STAGED_TEXT_MAX + HEAD < DEDICATED_FROM);
  roomForPending(bytes / stagedBytes(1));
  struct Run {
    char* to = nullptr;
    const char* from = nullptr;
    size_t bytes = 0;
    ~Run() { copy(); }
    void copy() {
      if (bytes != 0) std::memcpy(to, from, bytes);
      bytes = 0;
    }
  } run;
  for (size_t offset = 0; offset < bytes;) {
    const char* e = entries + offset;
    assert(shardIndex(keyOf(e)) == shard && lenOf(e) <= STAGED_TEXT_MAX);
    const size_t size = entrySize(lenOf(e));
    const uint32_t ref = arena.allocate(size);
    char* to = at(ref);
    if (run.to + run.bytes != to) {
      run.copy();
      run.to = to;
      run.from = e;
    }
    run.bytes += size;
    pending.push_back(ref);
    offset += size;
  }
}

void StringPool::Shard::roomForPending(size_t more) {
  if (pending.capacity() < pending.size() + more)
    pending.reserve(std::max(pending.capacity() * 2, pending.size() + more));
}

int64_t StringPool::Shard::indexPending() {
  if (pending.empty()) return 0;
  growTable(used + pending.size());
  // Written whole before they are read: left unfilled.
  const size_t n = pending.size();
  const std::unique_ptr<PendingEntry[]> entries(new PendingEntry[n]), grouped(new PendingEntry[n]);
  const std::unique_ptr<uint32_t[]> refs(new uint32_t[n]);
  for (size_t k = 0; k < n; ++k) {
    const char* e = at(pending[k]);
    entries[k] = {keyOf(e), mix(keyOf(e)), lenOf(e), pending[k]};
  }
  groupByHome(entries.get(), n, mask, grouped.get(), [](const PendingEntry& e) { return e.mixed; });
  std::copy(pending.begin(), pending.end(), refs.get());
  pending.clear();  // its room kept for the next batch
  int64_t added = 0;
  size_t dropped = 0;
  // Two stages ahead of the probe, as countInShard: the table line of the entry 2 x
  // AHEAD on, and for the entry AHEAD on, whose line has come in by then, the held
  // entry its probe most likely ends at and its own bytes, which a repeated text
  // compares (both lie at random in the arena).
  constexpr size_t AHEAD = 16;
  auto askForEntries = [&](const PendingEntry& p) {
    const size_t size = entrySize(p.len);
    prefetchEntry(p.mixed, size);
    const char* e = at(p.ref);
    askForLine(e);
    if ((reinterpret_cast<uintptr_t>(e) + size - 1) / 64 != reinterpret_cast<uintptr_t>(e) / 64)
      askForLine(e + size - 1);
  };
  for (size_t k = 0; k < std::min(n, 2 * AHEAD); ++k) prefetch(grouped[k].mixed);
  for (size_t k = 0; k < std::min(n, AHEAD); ++k) askForEntries(grouped[k]);
  for (size_t k = 0; k < n; ++k) {
    if (k + 2 * AHEAD < n) prefetch(grouped[k + 2 * AHEAD].mixed);
    if (k + AHEAD < n) askForEntries(grouped[k + AHEAD]);
    const PendingEntry& p = grouped[k];
    const uint64_t i = probe(p.key, p.mixed);
    const uint32_t held = refAt(i);
    if (held == 0) {
      setSlot(i, p.ref, tagOf(p.mixed));
      ++used;
      added += accountedBytes(p.len);
      continue;
    }
    char* h = at(held);
    char* e = at(p.ref);
    if (lenOf(h) == p.len && std::memcmp(bytesOf(h), bytesOf(e), p.len) == 0) {
      const uint64_t total = countOf(h) + countOf(e);
      assert(total <= MAX_COUNT);
      setCount(h, total);
    } else {
      collided = true;
    }
    setCount(e, 0);  // dropped: freeDroppedChunks tells it so
    arena.discard(p.ref, entrySize(p.len));
    ++dropped;
  }
  if (dropped != 0) freeDroppedChunks(refs.get(), n);
  if (arena.deadBytes > arena.liveBytes && arena.deadBytes >= FIRST_CHUNK_BYTES) compact();
  return added;
}

void StringPool::Shard::freeDroppedChunks(const uint32_t* refs, size_t n) {
  for (size_t k = 0; k < n;) {
    const uint32_t index = refs[k] >> UNIT_BITS;
    size_t end = k;
    size_t dropped = 0, kept = 0;
    for (; end < n && refs[end] >> UNIT_BITS == index; ++end) {
      const char* e = at(refs[end]);
      (countOf(e) == 0 ? dropped : kept) += entrySize(lenOf(e));
    }
    const bool whole = arena.chunks[index].adopted && dropped + kept == arena.chunks[index].used - UNIT;
    arena.chunks[index].adopted = false;
    if (whole && dropped > kept && moveKept(refs + k, end - k)) {
      Chunk& chunk = arena.chunks[index];    // after the moves, which may add chunks
      arena.deadBytes -= chunk.used - UNIT;  // every entry in it dead now
      if (spares != nullptr && chunk.bytes == STAGE_CHUNK_BYTES) spares->give(chunk.data);
      else freeChunkMemory(chunk.data);
      chunk = Chunk{};
      arena.freeChunks.push_back(index);
    }
    k = end;
  }
}

bool StringPool::Shard::moveKept(const uint32_t* refs, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const char* e = at(refs[k]);
    if (countOf(e) == 0) continue;
    const size_t size = entrySize(lenOf(e));
    const uint64_t key = keyOf(e);
    uint32_t moved;
    try {
      moved = arena.allocate(size);
    } catch (const std::bad_alloc&) {
      return false;
    }
    std::memcpy(at(moved), at(refs[k]), size);
    const uint64_t slot = probe(key);
    assert(refAt(slot) == refs[k]);
    lines[slot / SLOTS_PER_LINE].refs[slot % SLOTS_PER_LINE] = moved;
    arena.liveBytes -= size;
    arena.deadBytes += size;
  }
  return true;
}

void StringPool::appendPending(const CountedText* texts, size_t n) {
  if (n == 0) return;
  Shard& s = shardOf(texts[0].key);
  std::lock_guard<std::mutex> guard(s.lock);
  s.roomForPending(n);
  for (size_t k = 0; k < n; ++k) {
    const CountedText& t = texts[k];
    assert(&shardOf(t.key) == &s);
    if (t.len == 0 || t.count == 0) continue;
    assert(t.count <= MAX_COUNT);
    s.pending.push_back(s.appendEntry(t.key, t.bytes, t.len, t.count));
  }
  indexIfMany(s);
}

// Indexes a shard's pending entries once they are many: a batch of a quarter of the
// table's lines or more walks most of its pages in order, and entries that turn out to
// repeat a held text do not pile up in the arena. The shard's lock is held.
void StringPool::indexIfMany(Shard& s) {
  const size_t lines = s.mask ? lineCount(s.mask + 1) : 0;
  if (s.pending.size() >= std::max<size_t>(4096, lines / 4)) addCounter(s.indexPending(), true);
}

char* StringPool::newStageChunk() {
  return allocfail::inject(allocfail::POOL) ? nullptr : chunkMemory(STAGE_CHUNK_BYTES, false);
}

void StringPool::freeStageChunk(char* chunk) {
  if (chunk != nullptr) freeChunkMemory(chunk);
}

char* StringPool::stageChunk() {
  char* spare = mSpares->take();
  return spare != nullptr ? spare : newStageChunk();
}

bool StringPool::adoptPending(size_t shard, char*& chunk, size_t used, bool wait) {
  static_assert(STAGE_CHUNK_FIRST == UNIT && STAGE_CHUNK_BYTES <= MAX_CHUNK_BYTES);
  assert(shard < size_t(SHARD_COUNT) && chunk != nullptr && used >= STAGE_CHUNK_FIRST && used <= STAGE_CHUNK_BYTES);
  Shard& s = mShards[shard];
  std::unique_lock<std::mutex> guard(s.lock, std::defer_lock);
  if (!wait && !guard.try_lock()) return false;
  if (wait) guard.lock();
  const size_t bytes = used - STAGE_CHUNK_FIRST;
  if (s.arena.chunks.size() >= MAX_CHUNKS / 2) {
    // A shard of this many chunks keeps the rest of its references for its own
    // chunks, which grow: the entries are copied there.
    s.appendEntries(shard, chunk + STAGE_CHUNK_FIRST, bytes);
    freeStageChunk(chunk);
  } else {
    s.roomForPending(bytes / stagedBytes(1));
    const uint32_t index = s.arena.adopt(chunk, STAGE_CHUNK_BYTES, used);
    for (size_t at = STAGE_CHUNK_FIRST; at < used;) {
      const char* e = chunk + at;
      assert(shardIndex(Shard::keyOf(e)) == shard && Shard::lenOf(e) <= STAGED_TEXT_MAX);
      s.pending.push_back(index << UNIT_BITS | uint32_t(at / UNIT));
      at += entrySize(Shard::lenOf(e));
    }
  }
  chunk = nullptr;
  indexIfMany(s);
  return true;
}

bool StringPool::indexPending(unsigned threads) {
  std::atomic<int64_t> added{0};
  std::atomic<bool> collided{false};
  parallelChunks(SHARD_COUNT, std::min<unsigned>(threads, SHARD_COUNT), [&](unsigned, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      Shard& s = mShards[i];
      std::lock_guard<std::mutex> guard(s.lock);
      added += s.indexPending();
      std::vector<uint32_t>().swap(s.pending);  // the last batch: its room given back
      if (s.collided) collided = true;
    }
  });
  addCounter(added.load(), false);
  mSpares->drop();
  return !collided.load();
}

void StringPool::indexPendingIdle(size_t first) {
  for (size_t k = 0; k < size_t(SHARD_COUNT); ++k) {
    Shard& s = mShards[(first + k) % SHARD_COUNT];
    const std::unique_lock<std::mutex> guard(s.lock, std::try_to_lock);
    if (guard.owns_lock() && !s.pending.empty()) addCounter(s.indexPending(), true);
  }
}
