// One import worker's table of texts (LocalTexts), keyed by the fields' raw
// bytes, and the raw-byte helpers that the table and the worker's typing
// share: finding the first NUL or non-ASCII byte, decoding a field as
// the sequential road does, comparing short byte runs.
//
// Invariants of the table: the slot count is a power of two; a slot is free
// when its count is 0, and at least half the slots stay free (add flushes at
// half), so a probe always ends; every used slot is listed in mUsed and its
// raw bytes lie in mArena at its offset (the fields handed over without the
// table: in mOnce and mOnceArena). Every count taken here reaches the pool by
// flush(true).
//
// Included by the parallel import alone, and in an unnamed namespace on
// purpose: find, add and addOnce run once per text field, and with internal
// linkage the compiler inlines them into the worker's loop as it does code
// written in that file (with external linkage it leaves addOnce out of line).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <emmintrin.h>

#include "platform/CodePage.h"
#include "store/pool/StringPool.h"
#include "store/text/RowReader.h"

namespace {

// Decodes n bytes of `codePage` text into `out`, which holds n units; returns the units.
size_t decodeBytes(UINT codePage, const char* p, size_t n, char16_t* out) {
  if (n <= size_t(INT32_MAX)) return size_t(MultiByteToWideChar(codePage, 0, p, int(n), out, int(n)));
  const std::u16string text = codePage == CP_UTF8 ? utf8ToWide({p, n}) : ansiToWide({p, n});
  std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
  return text.size();
}

// The index of the first byte of p[0, n) that is NUL or 0x80 and above; n
// when there is none. Eight bytes at a time: in (w - 0x01..) | w the high bit
// of a byte is set when the byte is 0 (its borrow may mark higher bytes too)
// or 0x80 and above, so the lowest marked byte is the first such byte.
inline __attribute__((always_inline)) size_t nulOrHigh(const char* p, size_t n) {
  constexpr uint64_t ONES = 0x0101010101010101ULL, HIGHS = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    const uint64_t marked = ((w - ONES) | w) & HIGHS;
    if (marked != 0) return i + static_cast<size_t>(__builtin_ctzll(marked)) / 8;
  }
  while (i < n && static_cast<unsigned char>(p[i]) - 1u < 0x7Fu) ++i;
  return i;
}

// Decodes a field's raw bytes as the sequential road does (utf8ToWide or
// ansiToWide, or the UTF-16 units themselves in the machine's order, then
// read as a C string): into `out`, NUL-terminated; returns the number of
// units before the first NUL. `out` holds n + 1 units.
size_t decodeField(int kind, const char* p, size_t n, char16_t* out) {
  size_t m;
  switch (kind) {
    case RowReader::KIND_UTF8:
    case RowReader::KIND_ANSI:
      if (nulOrHigh(p, n) == n) {  // 7-bit ASCII decodes to itself in both
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(p[i]);
        out[n] = 0;
        return n;
      }
      m = decodeBytes(kind == RowReader::KIND_UTF8 ? CP_UTF8 : CP_ACP, p, n, out);
      break;
    default:
      m = n / 2;
      std::memcpy(out, p, m * 2);
      break;
  }
  const size_t nul = std::u16string_view(out, m).find(u'\0');
  if (nul != std::u16string_view::npos) m = nul;
  out[m] = 0;
  return m;
}

// memcmp(a, b, n) == 0, without a call for the short texts most fields are.
bool sameBytes(const char* a, const char* b, size_t n) {
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8) {
    uint64_t a0, b0, a1, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&a1, a + n - 8, 8);
    std::memcpy(&b1, b + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (n >= 4) {
    uint32_t a0, b0, a1, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  // 0 to 3 bytes: the first, middle and last cover them all.
  return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// One thread's texts and their counts, keyed by the fields' raw bytes (a
// repeated field costs a hash and a compare: no decoding, no text key). When
// the table fills, the fields met only once go to the pool and the others
// stay, so hot texts cost the pool one call in all and the table's memory
// stays bounded. Two raw forms of one text (e.g. two invalid bytes that both
// decode to U+FFFD) are two entries with the same key and bytes; the pool adds
// their counts. The table's size is chosen per import from a sample of the
// file (ImportJob::localSlots).
class LocalTexts {
 public:
  LocalTexts(StringPool& pool, int kind, size_t firstShard, size_t slots)
      : mPool(pool), mKind(kind), mFirstShard(firstShard % StringPool::SHARD_COUNT), mSlotCount(slots),
        mArenaBytes(arenaBytesFor(slots)), mSlots(slots) {
    mArena.reserve(mArenaBytes + 65536);
    mUsed.reserve(slots / 2);
  }
  ~LocalTexts() {
    for (size_t k = 0; k < StringPool::SHARD_COUNT; ++k) {
      StringPool::freeStageChunk(mStage[k]);
      StringPool::freeStageChunk(mReady[k]);
    }
  }
  LocalTexts(const LocalTexts&) = delete;
  LocalTexts& operator=(const LocalTexts&) = delete;

  // Counts the field when it is in the table; its key then goes to `key`.
  bool find(const char* raw, size_t n, uint64_t hash, uint64_t& key) {
    for (size_t i = hash & (mSlotCount - 1);; i = (i + 1) & (mSlotCount - 1)) {
      Slot& s = mSlots[i];
      if (s.count == 0) return false;
      if (s.hash == hash && s.length == n && sameBytes(mArena.data() + s.offset, raw, n)) {
        ++s.count;
        key = s.key;
        return true;
      }
    }
  }

  // Adds a field that find() did not know, with its text key.
  void add(const char* raw, size_t n, uint64_t hash, uint64_t key) {
    size_t i = hash & (mSlotCount - 1);
    while (mSlots[i].count != 0) i = (i + 1) & (mSlotCount - 1);
    mSlots[i] = Slot{hash, key, 1, static_cast<uint32_t>(mArena.size()), static_cast<uint32_t>(n)};
    mArena.append(raw, n);
    mUsed.push_back(i);
    if (mUsed.size() >= mSlotCount / 2 || mArena.size() >= mArenaBytes) full();
  }

  // The table at its limit: doubled when a good share of its texts came again since
  // they came in (up to MOST_SLOTS), else flushed. The sample that sized it sees few
  // repeats of a column of tens of thousands of values, whose texts then all fit in a
  // table a few times larger; flushed, every text would go to the pool once a flush.
  static constexpr size_t MOST_SLOTS = size_t{1} << 17;
  void full() {
    size_t repeated = 0;
    for (size_t i : mUsed) repeated += mSlots[i].count >= 2;
    if (mSlotCount >= MOST_SLOTS || repeated < mUsed.size() / 4) {
      mSpilled = true;
      return flush();
    }
    std::vector<Slot> grown(mSlotCount * 2);
    mSlotCount *= 2;
    mArenaBytes = arenaBytesFor(mSlotCount);
    for (size_t& i : mUsed) {
      const Slot& s = mSlots[i];
      i = s.hash & (mSlotCount - 1);
      while (grown[i].count != 0) i = (i + 1) & (mSlotCount - 1);
      grown[i] = s;
    }
    mSlots.swap(grown);
  }

  // Whether the table has once been full and flushed (not grown): it could not keep
  // every text that repeats.
  bool spilled() const { return mSpilled; }

  // Hands a field over without looking for it in the table: for columns
  // whose texts are nearly all new, where the table could only miss. The
  // pool adds its count to any other hand-over of the same text.
  void addOnce(const char* raw, size_t n, uint64_t key) {
    mOnce.push_back(Slot{0, key, 1, static_cast<uint32_t>(mOnceArena.size()), static_cast<uint32_t>(n)});
    mOnceArena.append(raw, n);
    if (mOnce.size() >= mSlotCount / 2 || mOnceArena.size() >= mArenaBytes) flushOnce();
  }

  // addOnce for a text of 7-bit ASCII bytes (no NUL), or one decoded already
  // (m units, no NUL): laid out in this thread's stage chunk of its key's
  // shard as the pool stores it, the chunk then handed over as it is. False,
  // with nothing done, for a text too long to stage (addOnce takes it).
  bool stageAscii(const char* p, size_t n, uint64_t key) {
    return stage(key, (n + 1) * 2, [p, n](char* at) {
      size_t i = 0;
      for (; i + 8 <= n; i += 8) {  // eight bytes to eight units at a time
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 2 * i), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
      }
      for (; i < n; ++i) {
        at[2 * i] = p[i];
        at[2 * i + 1] = 0;
      }
    });
  }
  bool stageWide(const char16_t* units, size_t m, uint64_t key) {
    return stage(key, (m + 1) * 2, [units, m](char* at) { std::memcpy(at, units, m * 2); });
  }

  // Hands counts to the pool, as pending texts (StringPool::appendPending:
  // the import indexes them once its workers are done). A partial flush (the
  // table is full) keeps the fields seen more than once since they came in,
  // so hot texts stay here and cost the pool one call in all; the final
  // flush hands over everything.
  void flush(bool all = false) {
    if (all) {
      flushOnce();
      flushStages();
    }
    std::vector<Slot> kept, handed;
    size_t keptBytes = 0;
    handed.reserve(mUsed.size());
    for (size_t i : mUsed) {
      Slot& s = mSlots[i];
      if (!all && s.count >= 2 && kept.size() < mSlotCount / 4 && keptBytes + s.length <= mArenaBytes / 2) {
        kept.push_back(s);
        keptBytes += s.length;
      } else {
        handed.push_back(s);
      }
      s = Slot{};
    }
    mUsed.clear();
    handOver(handed, mArena.data());
    mKeptArena.clear();
    for (Slot& k : kept) {
      mKeptArena.append(mArena, k.offset, k.length);
      k.offset = static_cast<uint32_t>(mKeptArena.size() - k.length);
    }
    mArena.swap(mKeptArena);
    for (const Slot& k : kept) {
      size_t i = k.hash & (mSlotCount - 1);
      while (mSlots[i].count != 0) i = (i + 1) & (mSlotCount - 1);
      mSlots[i] = k;
      mUsed.push_back(i);
    }
  }

 private:
  static size_t arenaBytesFor(size_t slots) {
    return std::max<size_t>(slots * 32, std::min<size_t>(slots * 64, size_t{1} << 20));
  }

  struct Slot {
    uint64_t hash = 0;
    uint64_t key = 0;
    uint64_t count = 0;   // 0: the slot is free
    uint32_t offset = 0;  // of the raw bytes in mArena
    uint32_t length = 0;
  };

  // Staged texts (stage: stageAscii, stageWide): per shard of the pool, entries laid
  // out in a stage chunk as the pool stores them, the chunk handed over whole
  // (StringPool::adoptPending) once the next text does not fit. While another thread
  // holds the shard, the full chunk waits as the shard's ready one and a fresh chunk
  // takes the texts; a second full chunk waits for the shard.
  static constexpr size_t STAGED_UNITS_BYTES = 512;  // the longest text staged, its NUL included

  // Lays a text of `bytes` bytes out in its shard's stage chunk, handed over first
  // when full: its head, fill(at) writing all but its last two bytes (its NUL) at
  // `at`, zeros to the end of its room. False, with nothing done, when the text is
  // too long to stage.
  template <class Fill>
  bool stage(uint64_t key, size_t bytes, Fill&& fill) {
    if (bytes > STAGED_UNITS_BYTES) return false;
    const size_t shard = StringPool::shardIndex(key);
    const size_t room = StringPool::stagedBytes(bytes);
    if (mStage[shard] == nullptr || mStageUsed[shard] + room > StringPool::STAGE_CHUNK_BYTES) nextStage(shard);
    char* entry = mStage[shard] + mStageUsed[shard];
    StringPool::stageHead(entry, key, bytes, 1);
    fill(entry + StringPool::STAGED_HEAD);
    std::memset(entry + StringPool::STAGED_HEAD + bytes - 2, 0, room - StringPool::STAGED_HEAD - bytes + 2);
    mStageUsed[shard] += room;
    return true;
  }
  // Hands the shard's full stage chunk over (kept as its ready one while another
  // thread holds the shard) and starts a fresh one. Throws std::bad_alloc.
  __attribute__((noinline)) void nextStage(size_t shard) {
    if (mStage[shard] != nullptr) {
      if (mReady[shard] != nullptr) mPool.adoptPending(shard, mReady[shard], mReadyUsed[shard]);
      if (!mPool.adoptPending(shard, mStage[shard], mStageUsed[shard], false)) {
        mReady[shard] = mStage[shard];
        mReadyUsed[shard] = mStageUsed[shard];
        mStage[shard] = nullptr;
      }
    }
    if (mStage[shard] == nullptr) mStage[shard] = mPool.stageChunk();
    if (mStage[shard] == nullptr) throw std::bad_alloc();
    mStageUsed[shard] = StringPool::STAGE_CHUNK_FIRST;
  }
  // Every stage chunk that holds texts, starting at a shard of this thread's own.
  void flushStages() {
    for (size_t k = 0; k < StringPool::SHARD_COUNT; ++k) {
      const size_t shard = (mFirstShard + k) % StringPool::SHARD_COUNT;
      if (mReady[shard] != nullptr) mPool.adoptPending(shard, mReady[shard], mReadyUsed[shard]);
      if (mStage[shard] != nullptr && mStageUsed[shard] > StringPool::STAGE_CHUNK_FIRST)
        mPool.adoptPending(shard, mStage[shard], mStageUsed[shard]);
    }
  }

  // Adds the entries to the pool one shard at a time (one lock each), in the
  // order of the pool's shards starting at a shard of this thread's own, so
  // that threads handing over at the same time mostly take different shards.
  void flushOnce() {
    handOver(mOnce, mOnceArena.data());
    mOnce.clear();
    mOnceArena.clear();
  }

  // Entries whose raw bytes lie in `arena` at their offsets.
  void handOver(const std::vector<Slot>& entries, const char* arena) {
    const size_t shards = StringPool::SHARD_COUNT;
    std::vector<size_t> start(shards + 1, 0);
    std::vector<size_t> shardOf(entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
      shardOf[k] = (StringPool::shardIndex(entries[k].key) + shards - mFirstShard) % shards;
      ++start[shardOf[k] + 1];
    }
    for (size_t i = 0; i < shards; ++i) start[i + 1] += start[i];
    std::vector<StringPool::CountedText> order(entries.size());
    size_t wideUnits = 0;
    for (const Slot& e : entries) wideUnits += e.length + 1;
    if (mWide.size() < wideUnits) mWide.resize(wideUnits);
    size_t at = 0;
    for (size_t k = 0; k < entries.size(); ++k) {
      const Slot& e = entries[k];
      const size_t m = decodeField(mKind, arena + e.offset, e.length, mWide.data() + at);
      order[start[shardOf[k]]++] = StringPool::CountedText{e.key, mWide.data() + at, (m + 1) * 2, e.count};
      at += m + 1;
    }
    size_t from = 0;
    while (from < order.size()) {
      size_t to = from + 1;
      const size_t shard = StringPool::shardIndex(order[from].key);
      while (to < order.size() && StringPool::shardIndex(order[to].key) == shard) ++to;
      mPool.appendPending(order.data() + from, to - from);
      from = to;
    }
  }

  StringPool& mPool;
  int mKind;
  size_t mFirstShard;
  size_t mSlotCount;   // a power of two
  size_t mArenaBytes;  // raw bytes kept before a flush
  bool mSpilled = false;
  std::vector<Slot> mSlots;
  std::vector<size_t> mUsed;
  std::string mArena;
  std::string mKeptArena;
  std::vector<Slot> mOnce;  // fields handed over without the table (addOnce)
  std::string mOnceArena;   // their raw bytes
  std::vector<char16_t> mWide;
  // Per shard: the stage chunk that takes texts and the full one waiting for the
  // shard (null: none), each used up to its mStageUsed / mReadyUsed.
  char* mStage[StringPool::SHARD_COUNT] = {};
  char* mReady[StringPool::SHARD_COUNT] = {};
  size_t mStageUsed[StringPool::SHARD_COUNT] = {};
  size_t mReadyUsed[StringPool::SHARD_COUNT] = {};
};

}  // namespace
