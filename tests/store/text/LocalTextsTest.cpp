// A worker's table of texts: what it stages reaches the pool whole, also while another
// thread holds the shards it hands over to; a table whose texts repeat grows instead of
// handing them over.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/CodePage.h"
#include "store/pool/StringPool.h"
#include "store/pool/TextKey.h"
#include "store/text/LocalTexts.h"

namespace {

// Keys of shard 0 from `first` on.
std::vector<uint64_t> keysOfShardZero(uint64_t first, size_t n) {
  std::vector<uint64_t> keys;
  for (uint64_t key = first; keys.size() < n; ++key)
    if (StringPool::shardIndex(key) == 0) keys.push_back(key);
  return keys;
}

// Texts staged into one shard while another thread keeps that shard busy (handing it
// batches of new texts that it indexes under its lock): a full stage chunk then waits
// for the shard and the texts go on in a fresh one, and a second full chunk waits for
// the shard itself. Every staged text and every batch's text is held once.
TEST(LocalTexts, StagedTextsReachThePoolWhileAnotherThreadHoldsTheirShard) {
  constexpr size_t kStaged = 40000, kBatch = 4096, kBatches = 32;
  const std::vector<uint64_t> staged = keysOfShardZero(1, kStaged);
  const std::vector<uint64_t> other = keysOfShardZero(staged.back() + 1, kBatch * kBatches);
  std::vector<std::string> stagedText(kStaged), otherBytes(other.size());
  for (size_t i = 0; i < kStaged; ++i) stagedText[i] = "code " + std::to_string(i * 7919);
  for (size_t i = 0; i < other.size(); ++i) otherBytes[i] = "other " + std::to_string(i);

  int64_t bytes = 0;
  StringPool pool(&bytes);
  std::atomic<bool> started{false}, done{false};
  size_t batches = 0;
  std::thread busy([&] {
    std::vector<StringPool::CountedText> batch;
    for (; batches < kBatches && !done; ++batches) {
      started = true;
      batch.clear();
      for (size_t i = batches * kBatch; i < (batches + 1) * kBatch; ++i)
        batch.push_back({other[i], otherBytes[i].data(), otherBytes[i].size(), 1});
      pool.appendPending(batch.data(), batch.size());  // indexed at once, under the shard's lock
    }
  });
  while (!started) std::this_thread::yield();
  {
    LocalTexts texts(pool, RowReader::KIND_UTF8, 0, size_t{1} << 14);
    for (size_t i = 0; i < kStaged; ++i)
      ASSERT_TRUE(texts.stageAscii(stagedText[i].data(), stagedText[i].size(), staged[i]));
    texts.flush(true);
  }
  done = true;
  busy.join();
  EXPECT_TRUE(pool.indexPending(1));
  EXPECT_EQ(pool.structureCheck(), "");
  EXPECT_EQ(pool.size(), kStaged + batches * kBatch);
  StringPool::Entry e;
  for (size_t i = 0; i < kStaged; ++i) {
    ASSERT_TRUE(pool.lookup(staged[i], e)) << i;
    const std::u16string wide = utf8ToWide(stagedText[i]);
    EXPECT_EQ(std::string(e.bytes, e.len),
              std::string(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * 2));
    EXPECT_EQ(e.count, 1u);
  }
}

// Counts `text` in the table as the import does: found, or added with its key.
void meet(LocalTexts& texts, const std::string& text) {
  const uint64_t hash = bytesHash(text.data(), text.size());
  uint64_t key = 0;
  if (!texts.find(text.data(), text.size(), hash, key))
    texts.add(text.data(), text.size(), hash, textKey(utf8ToWide(text)));
}

// A table that fills with texts met again since they came in doubles and keeps them
// all, handing nothing to the pool until its final flush; one that fills with texts
// met once hands them over and says it has spilled. Every count reaches the pool.
TEST(LocalTexts, ATableOfRepeatedTextsGrowsAndOneOfNewTextsSpills) {
  struct Case {
    const char* what;
    size_t distinct, repeats;  // texts met, each this many times in a row
    bool spills;
  };
  const Case cases[] = {
      {"texts met twice", 40, 2, false},
      {"texts met once", 40, 1, true},
  };
  for (const Case& c : cases) {
    int64_t bytes = 0;
    StringPool pool(&bytes);
    std::vector<std::string> words;
    for (size_t i = 0; i < c.distinct; ++i) words.push_back("word " + std::to_string(i));
    {
      LocalTexts texts(pool, RowReader::KIND_UTF8, 0, 64);  // full at 32 texts
      for (const std::string& w : words)
        for (size_t r = 0; r < c.repeats; ++r) meet(texts, w);
      EXPECT_EQ(texts.spilled(), c.spills) << c.what;
      EXPECT_TRUE(pool.indexPending(1));
      EXPECT_EQ(pool.size() != 0, c.spills) << c.what;  // handed over before the end
      texts.flush(true);
    }
    EXPECT_TRUE(pool.indexPending(1));
    EXPECT_EQ(pool.structureCheck(), "");
    EXPECT_EQ(pool.size(), c.distinct) << c.what;
    StringPool::Entry e;
    for (const std::string& w : words) {
      ASSERT_TRUE(pool.lookup(textKey(utf8ToWide(w)), e)) << c.what << ": " << w;
      EXPECT_EQ(e.count, c.repeats) << c.what << ": " << w;
    }
  }
}

}  // namespace
