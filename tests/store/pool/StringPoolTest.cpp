// String pool and text keys: counts, collisions, byte accounting, the concurrent bulk
// entry point, and the flat table's deletion and compaction against a plain model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <thread>

#include "store/memory/Alloc.h"
#include "store/pool/ReleaseBatch.h"
#include "store/pool/StringPool.h"
#include "store/pool/TextKey.h"
#include "tests/store/SheetFixture.h"

namespace {

std::string wideBytes(std::u16string_view text) {
  std::string b(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  b.append(2, '\0');
  return b;
}

// `pool` (whose byte counter reads `bytes`) holds the entries of `expected` (whose
// counter reads `expectedBytes`) with their counts, and no others.
void expectSameEntries(const StringPool& pool, int64_t bytes, const StringPool& expected, int64_t expectedBytes) {
  EXPECT_EQ(pool.size(), expected.size());
  EXPECT_EQ(bytes, expectedBytes);
  expected.forEach([&](uint64_t key, const char* b, size_t len, uint64_t count) {
    StringPool::Entry e;
    ASSERT_TRUE(pool.lookup(key, e));
    EXPECT_EQ(e.count, count);
    EXPECT_EQ(std::string(e.bytes, e.len), std::string(b, len));
  });
}

TEST(TextKey, MatchesFnv1aOverUtf16LeWithNul) {
  EXPECT_EQ(textKey(u""), 0u);
  // FNV-1a 64 of the bytes 'a' 00 00 00, computed independently.
  const unsigned char a[] = {'a', 0, 0, 0};
  EXPECT_EQ(textKey(u"a"), fnv1a64(a, 4));
  // Units with and without a high byte, mixed in every order.
  for (std::u16string_view text : {u"北京", u"ab北京x", u"\u00ff\u0100z\u00ff", u"0123456789abcdef"}) {
    const std::string bytes = wideBytes(text);
    EXPECT_EQ(textKey(text), fnv1a64(bytes.data(), bytes.size()));
  }
  EXPECT_EQ(fnv1a64("", 0), FNV_OFFSET_BASIS);
  EXPECT_EQ(fnv1a64("a", 1), 0xaf63dc4c8601ec8cULL);  // published FNV-1a 64 vector
}

TEST(StringPool, InternTwiceCountsAndReleaseRestoresBytes) {
  CDataCore s;
  const int64_t before = s.mPoolBytes;
  uint64_t k1 = s.intern(textKey(u"hello"), u"hello");
  uint64_t k2 = s.intern(textKey(u"hello"), u"hello");
  EXPECT_EQ(k1, textKey(u"hello"));
  EXPECT_EQ(k1, k2);
  StringPool::Entry e;
  ASSERT_TRUE(s.mPool.lookup(k1, e));
  EXPECT_EQ(e.count, 2u);
  EXPECT_EQ(s.mPoolBytes, before + 12 + 16);
  s.release(k1);
  EXPECT_EQ(s.poolText(k1), u"hello");
  s.release(k1);
  EXPECT_EQ(s.poolFind(k1), nullptr);
  EXPECT_EQ(s.mPoolBytes, before);
}

TEST(StringPool, OneCodeUnitEntryAddsTwenty) {
  CDataCore s;
  uint64_t k = s.intern(textKey(u"x"), u"x");
  EXPECT_EQ(s.mPoolBytes, 20);
  EXPECT_EQ(s.poolBytes(k), std::string("x\0\0\0", 4));
}

TEST(StringPool, CollisionProbesToNextKeyAndEntriesStayApart) {
  CDataCore s;
  const uint64_t chosen = 0x1234;
  uint64_t a = s.intern(chosen, u"first");
  uint64_t b = s.intern(chosen, u"second");
  uint64_t c = s.intern(chosen, u"third");
  EXPECT_EQ(a, chosen);
  EXPECT_EQ(b, chosen + 1);
  EXPECT_EQ(c, chosen + 2);
  EXPECT_EQ(s.intern(chosen, u"second"), chosen + 1);  // found again along the probe
  s.release(a);
  EXPECT_EQ(s.poolText(b), u"second");
  EXPECT_EQ(s.poolText(c), u"third");
  EXPECT_EQ(s.poolFind(a), nullptr);
  // The freed key is taken by the next different text interned under it.
  EXPECT_EQ(s.intern(chosen, u"fourth"), chosen);
}

TEST(StringPool, ProbingWrapsAndSkipsKeyZero) {
  CDataCore s;
  const uint64_t last = ~uint64_t(0);
  EXPECT_EQ(s.intern(last, u"p"), last);
  EXPECT_EQ(s.intern(last, u"q"), 1u);  // wraps past 2^64 - 1 and never uses key 0
  EXPECT_EQ(s.poolText(1), u"q");
}

TEST(StringPool, EmptyAndAbsent) {
  CDataCore s;
  EXPECT_EQ(s.intern(textKey(u""), u""), 0u);
  EXPECT_EQ(s.internBytes(5, ""), 0u);
  EXPECT_EQ(s.mPool.size(), 0u);
  s.release(0);
  s.release(99);
  EXPECT_EQ(s.poolText(0), u"");
  EXPECT_EQ(s.poolBytes(0), "");
  EXPECT_EQ(s.poolText(99), u"");
  EXPECT_EQ(s.mPoolBytes, 0);
}

TEST(StringPool, WideTextAndByteStringShareOneEntry) {
  CDataCore s;
  uint64_t k = s.intern(textKey(u"ab"), u"ab");
  EXPECT_EQ(s.internBytes(k, wideBytes(u"ab")), k);
  StringPool::Entry e;
  ASSERT_TRUE(s.mPool.lookup(k, e));
  EXPECT_EQ(e.count, 2u);
  EXPECT_EQ(s.mPool.size(), 1u);
  // A byte entry without a NUL: poolText stops at the end of the bytes.
  uint64_t raw = s.internBytes(77, std::string("h\0i", 3));
  EXPECT_EQ(s.poolBytes(raw), std::string("h\0i", 3));
  EXPECT_EQ(s.poolText(raw), u"h");
  EXPECT_EQ(s.mPoolBytes, (6 + 16) + (3 + 16));
}

TEST(StringPool, PoolTextStopsAtEmbeddedNul) {
  CDataCore s;
  std::u16string text(u"ab\0cd", 5);
  uint64_t k = s.intern(textKey(text), text);
  EXPECT_EQ(s.poolText(k), u"ab");
  EXPECT_EQ(s.poolBytes(k).size(), 12u);
}

TEST(StringPool, LargeEntriesRoundTrip) {
  // Sizes around the dedicated-chunk threshold and beyond the 16 MB length escape.
  for (size_t units : {size_t(1), size_t(32 * 1024 - 20), size_t(32 * 1024), size_t(9 << 20)}) {
    CDataCore s;
    std::u16string text(units, u'z');
    text[units / 2] = u'中';
    uint64_t k = s.intern(textKey(text), text);
    EXPECT_EQ(s.poolText(k), text) << units;
    EXPECT_EQ(s.mPoolBytes, int64_t(units * 2 + 2 + 16));
    s.release(k);
    EXPECT_EQ(s.mPool.size(), 0u);
    EXPECT_EQ(s.mPoolBytes, 0);
  }
}

TEST(StringPool, AddCountedCreatesCountsAndReportsCollisions) {
  int64_t bytes = 0;
  StringPool pool(&bytes);
  bool collided = false;
  EXPECT_EQ(pool.addCounted(10, "abcd", 4, 3, collided), 10u);
  EXPECT_EQ(pool.addCounted(10, "abcd", 4, 2, collided), 10u);
  EXPECT_FALSE(collided);
  StringPool::Entry e;
  ASSERT_TRUE(pool.lookup(10, e));
  EXPECT_EQ(e.count, 5u);
  EXPECT_EQ(bytes, 4 + 16);
  EXPECT_EQ(pool.addCounted(10, "abce", 4, 1, collided), 0u);
  EXPECT_TRUE(collided);
  ASSERT_TRUE(pool.lookup(10, e));
  EXPECT_EQ(e.count, 5u);
  EXPECT_FALSE(pool.lookup(11, e));  // no probing in the bulk path
  EXPECT_EQ(bytes, 4 + 16);
  EXPECT_EQ(pool.addCounted(12, "", 0, 1, collided), 0u);
  EXPECT_EQ(pool.addCounted(12, "x", 1, 0, collided), 0u);
  EXPECT_EQ(pool.size(), 1u);
}

TEST(StringPool, AddCountedFromManyThreadsMatchesSequentialInterning) {
  constexpr int kThreads = 8, kTexts = 5000, kRepeats = 3;
  int64_t bytes = 0;
  StringPool pool(&bytes);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&pool, t] {
      bool collided = false;
      for (int rep = 0; rep < kRepeats; ++rep)
        for (int i = 0; i < kTexts; ++i) {
          std::u16string text = u"t" + utf8ToWide(std::to_string((i * 7 + t) % kTexts));
          std::string b = wideBytes(text);
          pool.addCounted(textKey(text), b.data(), b.size(), 1, collided);
        }
      EXPECT_FALSE(collided);
    });
  }
  for (auto& th : threads) th.join();
  int64_t sequentialBytes = 0;
  StringPool sequential(&sequentialBytes);
  for (int n = 0; n < kThreads * kRepeats; ++n)
    for (int i = 0; i < kTexts; ++i) {
      std::u16string text = u"t" + utf8ToWide(std::to_string(i));
      sequential.internText(textKey(text), text);
    }
  expectSameEntries(pool, bytes, sequential, sequentialBytes);
}

// Hands texts to appendPending() a shard at a time, as an importer does.
void appendByShard(StringPool& pool, std::vector<StringPool::CountedText> texts) {
  std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
    return StringPool::shardIndex(a.key) < StringPool::shardIndex(b.key);
  });
  for (size_t from = 0, to; from < texts.size(); from = to) {
    for (to = from + 1;
         to < texts.size() && StringPool::shardIndex(texts[to].key) == StringPool::shardIndex(texts[from].key);)
      ++to;
    pool.appendPending(texts.data() + from, to - from);
  }
}

// Lays one text out at `used` in a stage chunk and moves `used` past it.
void layOut(char* chunk, size_t& used, const StringPool::CountedText& t) {
  StringPool::stageHead(chunk + used, t.key, t.len, t.count);
  std::memcpy(chunk + used + StringPool::STAGED_HEAD, t.bytes, t.len);
  std::memset(chunk + used + StringPool::STAGED_HEAD + t.len, 0,
              StringPool::stagedBytes(t.len) - StringPool::STAGED_HEAD - t.len);
  used += StringPool::stagedBytes(t.len);
}

// The same laid out as the pool stores them, in stage chunks handed over whole (adoptPending), each chunk once full: the
// first try without waiting for the shard, as an importer does.
void chunkByShard(StringPool& pool, const std::vector<StringPool::CountedText>& texts) {
  std::vector<char*> chunks(StringPool::SHARD_COUNT, nullptr);
  std::vector<size_t> used(StringPool::SHARD_COUNT, 0);
  auto handOver = [&](size_t shard) {
    if (!pool.adoptPending(shard, chunks[shard], used[shard], false)) {
      EXPECT_TRUE(pool.adoptPending(shard, chunks[shard], used[shard]));
    }
    EXPECT_EQ(chunks[shard], nullptr);
  };
  for (const StringPool::CountedText& t : texts) {
    const size_t shard = StringPool::shardIndex(t.key);
    if (chunks[shard] != nullptr && used[shard] + StringPool::stagedBytes(t.len) > StringPool::STAGE_CHUNK_BYTES)
      handOver(shard);
    if (chunks[shard] == nullptr) {
      chunks[shard] = StringPool::newStageChunk();
      used[shard] = StringPool::STAGE_CHUNK_FIRST;
    }
    layOut(chunks[shard], used[shard], t);
  }
  for (size_t shard = 0; shard < chunks.size(); ++shard)
    if (chunks[shard] != nullptr) handOver(shard);
}

// Texts handed over pending from several threads, each text by every thread and some
// twice (enough per shard that a shard indexes its own pending texts on the way, and
// repeats meet both indexed and pending copies), come out as addCounted makes them,
// whether handed over as texts or laid out in stage chunks (half the threads each), while some threads index what is pending between their batches; the
// tables' room is reserved up front and made as the shards first index.
TEST(StringPool, PendingTextsFromManyThreadsMatchAddCounted) {
  constexpr int kThreads = 8, kTexts = 40000;
  std::vector<std::string> bytesOf(kTexts);
  std::vector<uint64_t> keyOf(kTexts);
  for (int i = 0; i < kTexts; ++i) {
    const std::u16string text = u"t" + utf8ToWide(std::to_string(i));
    bytesOf[i] = wideBytes(text);
    keyOf[i] = textKey(text);
  }
  int64_t bytes = 0;
  StringPool pool(&bytes);
  pool.reserveLater(kTexts);
  EXPECT_LT(pool.memoryBytes(), size_t{4096});  // no table made yet
  auto handOver = [&pool](int t, const std::vector<StringPool::CountedText>& batch) {
    if (t % 2 == 0) appendByShard(pool, batch);
    else chunkByShard(pool, batch);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<StringPool::CountedText> batch;
      for (int i = 0; i < kTexts; ++i) {
        const int k = (i * 7 + t) % kTexts;
        batch.push_back({keyOf[k], bytesOf[k].data(), bytesOf[k].size(), uint64_t(1 + k % 3)});
        if (k % 5 == 0) batch.push_back({keyOf[k], bytesOf[k].data(), bytesOf[k].size(), 1});
        if (batch.size() >= 3000) {
          handOver(t, batch);
          batch.clear();
          if (t % 4 >= 2) pool.indexPendingIdle(size_t(t) * 8);
        }
      }
      handOver(t, batch);
      pool.indexPendingIdle(size_t(t) * 8);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_TRUE(pool.indexPending(4));
  EXPECT_EQ(pool.structureCheck(), "");

  int64_t expectedBytes = 0;
  StringPool expected(&expectedBytes);
  bool collided = false;
  for (int i = 0; i < kTexts; ++i)
    expected.addCounted(keyOf[i], bytesOf[i].data(), bytesOf[i].size(), kThreads * (1 + i % 3 + (i % 5 == 0)),
                        collided);
  expectSameEntries(pool, bytes, expected, expectedBytes);
}

// A pending text whose key another text holds is dropped and reported; a failed append
// leaves the texts before it whole.
TEST(StringPool, PendingCollisionsAreReportedAndFailedAppendsKeepWhatCameBefore) {
  int64_t bytes = 0;
  StringPool pool(&bytes);
  const StringPool::CountedText texts[] = {{10, "abcd", 4, 3}, {10, "abcd", 4, 2}, {10, "abce", 4, 1}};
  pool.appendPending(texts, 3);
  EXPECT_FALSE(pool.indexPending(2));
  StringPool::Entry e;
  ASSERT_TRUE(pool.lookup(10, e));
  EXPECT_EQ(e.count, 5u);
  EXPECT_EQ(std::string(e.bytes, e.len), "abcd");
  EXPECT_EQ(bytes, 4 + 16);
  EXPECT_EQ(pool.structureCheck(), "");

  StringPool fresh(&bytes);
  bytes = 0;
  allocfail::failNth(1, allocfail::POOL);  // the shard's first arena chunk
  EXPECT_THROW(fresh.appendPending(texts, 1), std::bad_alloc);
  allocfail::failNth(0);
  EXPECT_TRUE(fresh.indexPending(1));
  EXPECT_EQ(fresh.size(), 0u);
  fresh.appendPending(texts, 2);
  EXPECT_TRUE(fresh.indexPending(1));
  ASSERT_TRUE(fresh.lookup(10, e));
  EXPECT_EQ(e.count, 5u);
  EXPECT_EQ(bytes, 4 + 16);
  EXPECT_EQ(fresh.structureCheck(), "");
}

// Stage chunks handed over whole: a hand-over that fails leaves the chunk with the
// caller and none of its texts in the pool, or takes the chunk and every one of its
// texts; a shard that holds half the chunks it can refer to copies a chunk's texts into
// its own chunks instead.
TEST(StringPool, StageChunksAreTakenWholeOrLeftWithTheCaller) {
  constexpr size_t kTexts = 6000;  // some 14 chunks, more than a shard indexes at once
  std::vector<uint64_t> keys;
  for (uint64_t key = 1; keys.size() < kTexts; ++key)
    if (StringPool::shardIndex(key) == 0) keys.push_back(key);
  std::vector<std::string> texts(kTexts);
  for (size_t i = 0; i < kTexts; ++i) texts[i] = "text " + std::to_string(i * 7919);
  bool failed = true;
  for (int64_t nth = 1; failed; ++nth) {
    int64_t bytes = 0, expectedBytes = 0;
    StringPool pool(&bytes);
    std::vector<int> taken(kTexts, 0);
    failed = false;
    allocfail::failNth(nth, allocfail::POOL);
    for (size_t from = 0, to; from < kTexts; from = to) {
      char* chunk = StringPool::newStageChunk();
      size_t used = StringPool::STAGE_CHUNK_FIRST;
      for (to = from;
           to < kTexts && used + StringPool::stagedBytes(texts[to].size()) <= StringPool::STAGE_CHUNK_BYTES; ++to) {
        if (chunk != nullptr) layOut(chunk, used, {keys[to], texts[to].data(), texts[to].size(), 1});
      }
      if (chunk == nullptr) {
        failed = true;
        continue;
      }
      try {
        pool.adoptPending(0, chunk, used);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      const bool took = chunk == nullptr;
      StringPool::freeStageChunk(chunk);
      for (size_t i = from; i < to; ++i) {
        taken[i] = took;
        if (took) expectedBytes += StringPool::accountedBytes(texts[i].size());
      }
    }
    allocfail::failNth(0);
    EXPECT_TRUE(pool.indexPending(1));
    EXPECT_EQ(pool.structureCheck(), "");
    EXPECT_EQ(bytes, expectedBytes) << "failure " << nth;
    StringPool::Entry e;
    for (size_t i = 0; i < kTexts; ++i) {
      ASSERT_EQ(pool.lookup(keys[i], e), bool(taken[i])) << "failure " << nth << ", text " << i;
      if (taken[i]) {
        EXPECT_EQ(std::string(e.bytes, e.len), texts[i]);
      }
    }
  }

  // One text a chunk, more chunks than a shard can refer to: once it has used half its
  // references, a chunk's texts are copied into the shard's own chunks and the chunk
  // freed (a leak or a chunk freed twice shows under the address checker).
  constexpr size_t kChunks = (size_t{1} << 14) + 100;
  while (keys.size() < kChunks)
    for (uint64_t key = keys.back() + 1;; ++key)
      if (StringPool::shardIndex(key) == 0) {
        keys.push_back(key);
        break;
      }
  int64_t bytes = 0, expectedBytes = 0;
  StringPool pool(&bytes);
  for (size_t i = 0; i < kChunks; ++i) {
    char* chunk = StringPool::newStageChunk();
    ASSERT_NE(chunk, nullptr);
    size_t used = StringPool::STAGE_CHUNK_FIRST;
    const std::string text = "text " + std::to_string(i);
    layOut(chunk, used, {keys[i], text.data(), text.size(), 1});
    ASSERT_TRUE(pool.adoptPending(0, chunk, used)) << i;
    EXPECT_EQ(chunk, nullptr);
    expectedBytes += StringPool::accountedBytes(text.size());
  }
  EXPECT_TRUE(pool.indexPending(1));
  EXPECT_EQ(pool.structureCheck(), "");
  EXPECT_EQ(pool.size(), kChunks);
  EXPECT_EQ(bytes, expectedBytes);
  StringPool::Entry e;
  ASSERT_TRUE(pool.lookup(keys[kChunks - 1], e));
  EXPECT_EQ(std::string(e.bytes, e.len), "text " + std::to_string(kChunks - 1));

  // Past that point a chunk of many texts is copied into the shard's own chunks, with
  // the first allocation of each hand-over failing: one that fails once the copy has
  // begun (the shard's chunk full) leaves the texts before it pending and none after
  // it, the chunk with the caller.
  uint64_t nextKey = keys.back() + 1;
  bool partial = false;
  for (int attempt = 0; !partial && attempt < 200; ++attempt) {
    std::vector<uint64_t> some;
    std::vector<std::string> words;
    char* chunk = StringPool::newStageChunk();
    ASSERT_NE(chunk, nullptr);
    size_t used = StringPool::STAGE_CHUNK_FIRST;
    for (;; ++nextKey) {
      if (StringPool::shardIndex(nextKey) != 0) continue;
      const std::string text = "copied " + std::to_string(nextKey * 7919);
      if (used + StringPool::stagedBytes(text.size()) > StringPool::STAGE_CHUNK_BYTES) break;
      layOut(chunk, used, {nextKey, text.data(), text.size(), 1});
      some.push_back(nextKey);
      words.push_back(text);
    }
    bool failed = false;
    allocfail::failNth(1, allocfail::POOL);
    try {
      pool.adoptPending(0, chunk, used);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    allocfail::failNth(0);
    EXPECT_EQ(chunk == nullptr, !failed);
    StringPool::freeStageChunk(chunk);
    EXPECT_TRUE(pool.indexPending(1));
    EXPECT_EQ(pool.structureCheck(), "");
    size_t held = 0;  // the texts held, from the first
    for (size_t i = 0; i < some.size(); ++i) {
      const bool found = pool.lookup(some[i], e);
      EXPECT_TRUE(!found || held == i) << "attempt " << attempt << ", text " << i;
      if (!found) continue;
      ++held;
      expectedBytes += StringPool::accountedBytes(words[i].size());
      EXPECT_EQ(std::string(e.bytes, e.len), words[i]);
    }
    EXPECT_EQ(held == some.size(), !failed);
    EXPECT_EQ(bytes, expectedBytes) << "attempt " << attempt;
    partial = failed && held != 0;
  }
  EXPECT_TRUE(partial);  // the case above was met
}

// Bulk release from several threads: each thread drops its share of every
// text's references; texts whose references all go are removed and the byte
// counter comes back exactly.
TEST(StringPool, ReleaseCountedFromManyThreadsDropsExactlyTheGivenReferences) {
  constexpr int kThreads = 8, kTexts = 4000;
  int64_t bytes = 0;
  StringPool pool(&bytes);
  bool collided = false;
  for (int i = 0; i < kTexts; ++i) {
    std::u16string text = u"r" + utf8ToWide(std::to_string(i));
    std::string b = wideBytes(text);
    pool.addCounted(textKey(text), b.data(), b.size(), kThreads + (i % 2), collided);
  }
  const int64_t before = bytes;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&pool] {
      for (int i = 0; i < kTexts; ++i) pool.releaseCounted(textKey(u"r" + utf8ToWide(std::to_string(i))), 1);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(pool.size(), size_t(kTexts / 2)) << "even texts had exactly kThreads references";
  int64_t left = 0;
  pool.forEach([&](uint64_t, const char*, size_t len, uint64_t count) {
    EXPECT_EQ(count, 1u);
    left += StringPool::accountedBytes(len);
  });
  EXPECT_EQ(bytes, left);
  EXPECT_LT(bytes, before);
  pool.releaseCounted(textKey(u"r1"), 5);  // more than it holds: the entry goes
  pool.releaseCounted(12345, 1);           // absent: nothing
  EXPECT_EQ(pool.size(), size_t(kTexts / 2 - 1));
}

// Many keys released at once, across every shard and past the grouping threshold of a
// shard's table: some twice, some to their last reference (entries go, compaction
// comes), some absent, the pool emptied of one text entirely.
TEST(StringPool, ReleasingManyKeysAtOnceMatchesReleasingThemOneByOne) {
  constexpr int kTexts = 60000;
  auto textOf = [](int i) { return u"many-" + utf8ToWide(std::to_string(i)); };
  int64_t oneBytes = 0, manyBytes = 0;
  StringPool one(&oneBytes), many(&manyBytes);
  for (StringPool* pool : {&one, &many}) {
    for (int i = 0; i < kTexts; ++i) {
      pool->internText(textKey(textOf(i)), textOf(i));
      if (i % 3 == 0) pool->internText(textKey(textOf(i)), textOf(i));  // two references
    }
  }
  std::vector<uint64_t> keys;
  for (int i = kTexts - 1; i >= 0; --i) {
    if (i % 5 == 4) continue;  // kept whole
    keys.push_back(textKey(textOf(i)));
    if (i % 7 == 0) keys.push_back(textKey(textOf(i)));  // released twice
  }
  keys.push_back(12345);  // absent
  for (uint64_t key : keys) one.release(key);
  std::vector<uint64_t> scratch(keys.size());
  many.releaseMany(keys.data(), keys.size(), scratch.data());
  expectSameEntries(many, manyBytes, one, oneBytes);
  EXPECT_EQ(many.structureCheck(), "");
  EXPECT_LT(many.size(), size_t(kTexts / 2));
  StringPool::Entry e;
  EXPECT_FALSE(many.lookup(textKey(textOf(1)), e));
  ASSERT_TRUE(many.lookup(textKey(textOf(3)), e));
  EXPECT_EQ(e.count, 1u);

  uint64_t last = textKey(u"only");
  many.internText(last, u"only");
  many.releaseMany(&last, 1, scratch.data());
  EXPECT_FALSE(many.lookup(textKey(u"only"), e));
  many.releaseMany(nullptr, 0, nullptr);
}

// A batch fuller than its room releases in several rounds and at its end, a key given
// again at once goes at once; a batch of a few keys releases each as it comes.
TEST(ReleaseBatch, EveryKeyAddedIsReleasedOnce) {
  constexpr int kTexts = 10000;
  auto textOf = [](int i) { return u"batch-" + utf8ToWide(std::to_string(i)); };
  int64_t bytes = 0;
  StringPool pool(&bytes);
  for (int i = 0; i < kTexts; ++i) {
    pool.internText(textKey(textOf(i)), textOf(i));
    if (i % 2 == 0) pool.internText(textKey(textOf(i)), textOf(i));
  }
  {
    ReleaseBatch batch(pool, kTexts, ReleaseBatch::FEWEST);
    for (int i = 0; i < kTexts; ++i) {
      batch.add(textKey(textOf(i)));
      if (i % 4 == 0) batch.add(textKey(textOf(i)));  // its second reference
    }
    batch.flush();
    batch.flush();
  }
  EXPECT_EQ(pool.size(), size_t(kTexts / 4));
  EXPECT_EQ(pool.structureCheck(), "");
  StringPool::Entry e;
  EXPECT_FALSE(pool.lookup(textKey(textOf(kTexts - 4)), e));
  ASSERT_TRUE(pool.lookup(textKey(textOf(kTexts - 2)), e));
  EXPECT_EQ(e.count, 1u);
  {
    ReleaseBatch few(pool, 3);
    few.add(textKey(textOf(2)));
    EXPECT_FALSE(pool.lookup(textKey(textOf(2)), e)) << "released as it came";
  }
}

TEST(StringPool, PutReplacesWithoutTouchingTheCounter) {
  int64_t bytes = 123;
  StringPool pool(&bytes);
  pool.put(5, "old", 3, 2);
  pool.put(5, "newer", 5, 7);
  StringPool::Entry e;
  ASSERT_TRUE(pool.lookup(5, e));
  EXPECT_EQ(std::string(e.bytes, e.len), "newer");
  EXPECT_EQ(e.count, 7u);
  EXPECT_EQ(pool.size(), 1u);
  EXPECT_EQ(bytes, 123);
}

// Random interns and releases against a std::map model: exercises growth, backward-shift
// deletion, dedicated chunks and compaction (entries must survive being moved).
TEST(StringPool, RandomOperationsMatchModel) {
  int64_t bytes = 0;
  StringPool pool(&bytes);
  std::map<uint64_t, std::pair<std::string, uint64_t>> model;
  std::mt19937_64 rng(42);
  std::vector<uint64_t> keys;
  for (int step = 0; step < 60000; ++step) {
    if (step % 5000 == 0) {
      ASSERT_EQ(pool.structureCheck(), "") << "step " << step;
    }
    int op = int(rng() % 10);
    if (op < 6 || keys.empty()) {
      // Keys drawn from a small range so that collisions and probe chains are common.
      uint64_t key = rng() % 512;
      size_t len = (rng() % 50 == 0) ? 70000 + rng() % 10 : 1 + rng() % 40;
      std::string b(len, char('a' + rng() % 3));
      uint64_t got = pool.intern(key, b.data(), b.size());
      uint64_t expect = key;
      for (;; ++expect) {
        if (expect == 0) continue;
        auto it = model.find(expect);
        if (it == model.end() || it->second.first == b) break;
      }
      ASSERT_EQ(got, expect);
      auto& m = model[got];
      if (m.second == 0) {
        m.first = b;
        keys.push_back(got);
      }
      ++m.second;
    } else {
      size_t at = rng() % keys.size();
      uint64_t key = keys[at];
      pool.release(key);
      if (--model[key].second == 0) {
        model.erase(key);
        keys[at] = keys.back();
        keys.pop_back();
      }
    }
  }
  int64_t expectBytes = 0;
  for (const auto& [key, m] : model) {
    StringPool::Entry e;
    ASSERT_TRUE(pool.lookup(key, e)) << key;
    EXPECT_EQ(std::string(e.bytes, e.len), m.first);
    EXPECT_EQ(e.count, m.second);
    expectBytes += int64_t(m.first.size()) + 16;
  }
  EXPECT_EQ(pool.size(), model.size());
  EXPECT_EQ(bytes, expectBytes);
  EXPECT_EQ(pool.structureCheck(), "");
  // Release everything: the pool gives back all its memory.
  for (const auto& [key, m] : model)
    for (uint64_t i = 0; i < m.second; ++i) pool.release(key);
  EXPECT_EQ(pool.size(), 0u);
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(pool.memoryBytes(), 0u);
}

// Stage chunks handed over full of texts the shard holds already, as workers hand over
// the texts of a column of many repeated values: once indexed, a chunk of mostly such
// repeats is freed and its few new texts are moved into the shard's own chunks, though
// the shard's dead bytes are far from outweighing its live ones; a chunk of mostly new
// texts is kept, and a chunk freed is handed out again to be filled. Memory running out
// while the new texts move leaves the chunk and the texts whole.
TEST(StringPool, IndexedStageChunksOfRepeatsAreFreedAndTheirNewTextsKept) {
  constexpr size_t kHeld = 12000, kChunks = 16, kNewPerChunk = 3;
  std::vector<uint64_t> keys;
  for (uint64_t key = 1; keys.size() < kHeld + kChunks * kNewPerChunk + 300; ++key)
    if (StringPool::shardIndex(key) == 0) keys.push_back(key);
  std::vector<std::string> texts(keys.size());
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = "held text " + std::to_string(i * 7919);
  bool failed = true;
  for (int64_t nth = 1; failed; ++nth) {
    int64_t bytes = 0;
    StringPool pool(&bytes);
    bool collided = false;  // the table made below has room for the new texts too
    for (size_t i = 0; i < kHeld; ++i) pool.addCounted(keys[i], texts[i].data(), texts[i].size(), 1, collided);
    const size_t before = pool.memoryBytes();
    std::vector<uint64_t> counts(keys.size(), 0);
    for (size_t i = 0; i < kHeld; ++i) counts[i] = 1;
    size_t next = 0, fresh = kHeld;
    std::vector<char*> adopted;
    for (size_t c = 0; c <= kChunks; ++c) {
      char* chunk = StringPool::newStageChunk();
      adopted.push_back(chunk);
      ASSERT_NE(chunk, nullptr);
      size_t used = StringPool::STAGE_CHUNK_FIRST;
      // The last chunk holds new texts only; the others repeats and a few new texts.
      for (size_t k = 0;; ++k) {
        const bool isNew = c == kChunks ? fresh < keys.size() : k % 40 == 7 && k / 40 < kNewPerChunk;
        const size_t i = isNew ? fresh : next % kHeld;
        if (used + StringPool::stagedBytes(texts[i].size()) > StringPool::STAGE_CHUNK_BYTES ||
            (c == kChunks && !isNew))
          break;
        layOut(chunk, used, {keys[i], texts[i].data(), texts[i].size(), 1});
        ++counts[i];
        (isNew ? fresh : next) += 1;
      }
      ASSERT_TRUE(pool.adoptPending(0, chunk, used));
    }
    allocfail::failNth(nth, allocfail::POOL);
    pool.indexPendingIdle(0);
    failed = !allocfail::armed();
    allocfail::failNth(0);
    if (!failed) {
      char* again = pool.stageChunk();
      EXPECT_NE(std::find(adopted.begin(), adopted.end(), again), adopted.end());
      StringPool::freeStageChunk(again);
    }
    EXPECT_TRUE(pool.indexPending(1));
    EXPECT_EQ(pool.structureCheck(), "") << "failure " << nth;
    StringPool::Entry e;
    for (size_t i = 0; i < fresh; ++i) {
      ASSERT_TRUE(pool.lookup(keys[i], e)) << "failure " << nth << ", text " << i;
      EXPECT_EQ(std::string(e.bytes, e.len), texts[i]);
      EXPECT_EQ(e.count, counts[i]);
    }
    // The chunks of repeats gone; the last chunk, of new texts only, kept.
    if (!failed) {
      EXPECT_LT(pool.memoryBytes(), before + 2 * StringPool::STAGE_CHUNK_BYTES);
    }
  }
}

TEST(StringPool, ReleasingMostEntriesCompactsAndKeepsTheRest) {
  int64_t bytes = 0;
  StringPool pool(&bytes);
  constexpr int kTexts = 100000;
  auto textOf = [](int i) { return u"compact-" + utf8ToWide(std::to_string(i)) + u"-padding-padding"; };
  for (int i = 0; i < kTexts; ++i) pool.internText(textKey(textOf(i)), textOf(i));
  const size_t full = pool.memoryBytes();
  for (int i = 0; i < kTexts; ++i)
    if (i % 20 != 0) pool.release(textKey(textOf(i)));
  EXPECT_LT(pool.memoryBytes(), full / 2);  // dead arena bytes were given back
  EXPECT_EQ(pool.structureCheck(), "");
  EXPECT_EQ(pool.size(), size_t(kTexts / 20));
  int64_t expect = 0;
  for (int i = 0; i < kTexts; i += 20) {
    std::u16string t = textOf(i);
    StringPool::Entry e;
    ASSERT_TRUE(pool.lookup(textKey(t), e)) << i;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(e.bytes), t.size()), t);
    EXPECT_EQ(e.count, 1u);
    expect += StringPool::accountedBytes(t.size() * 2 + 2);
  }
  EXPECT_EQ(bytes, expect);
  // The compacted pool keeps working: new texts, counts, releases.
  for (int i = 0; i < kTexts; i += 20) pool.internText(textKey(textOf(i)), textOf(i));
  pool.internText(textKey(u"new"), u"new");
  StringPool::Entry e;
  ASSERT_TRUE(pool.lookup(textKey(textOf(20)), e));
  EXPECT_EQ(e.count, 2u);
}

// Room reserved for later is made by the shard that first needs a table, and only by
// it; a cleared pool keeps none of it.
TEST(StringPool, RoomReservedForLaterIsMadeWhenNeededAndGoesWithClear) {
  StringPool pool;
  constexpr size_t kEntries = 6400000;  // 100,000 a shard
  pool.reserveLater(kEntries);
  EXPECT_LT(pool.memoryBytes(), size_t{4096});
  pool.internText(textKey(u"first"), u"first");
  const size_t oneTable = pool.memoryBytes();
  EXPECT_GT(oneTable, size_t{100000} * 10 / 7 * 5);  // room for the shard's share at a 0.7 load
  EXPECT_LT(oneTable, size_t{4} << 20);              // and no other shard's table
  pool.clear();
  pool.internText(textKey(u"again"), u"again");
  EXPECT_LT(pool.memoryBytes(), size_t{4096});
}

TEST(StringPool, CostPerDistinctTextStaysSmall) {
  StringPool pool;
  constexpr size_t kTexts = 200000;
  size_t textBytes = 0;
  for (size_t i = 0; i < kTexts; ++i) {
    std::u16string text = u"name" + utf8ToWide(std::to_string(i * 2654435761u));
    textBytes += text.size() * 2;
    pool.internText(textKey(text), text);
  }
  double perText = double(pool.memoryBytes() - textBytes) / kTexts;
  EXPECT_LE(perText, 33.0);
}

TEST(StringPool, SetProgressInstallsSlotThree) {
  CDataCore s;
  std::vector<std::pair<uint64_t, int64_t>> calls;
  s.reportProgress(5);  // no callable: skipped
  s.setProgress([&](uint64_t who, int64_t p) { calls.emplace_back(who, p); });
  s.reportProgress(0);
  s.reportProgress(100);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].first, reinterpret_cast<uint64_t>(&s));
  EXPECT_EQ(calls[1].second, 100);
  s.setProgress(ProgressFn());
  s.reportProgress(50);
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
