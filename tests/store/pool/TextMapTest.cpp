#include "store/pool/TextMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Keys that differ only in their high bits, key 0 and an empty text among them: every
// key is found with its own bytes, at the place they were first put, however often the
// table grew meanwhile; a walk meets each key once; a move keeps every view.
TEST(TextMap, HoldsEveryKeyThroughGrowthWithItsBytesInPlace) {
  TextMap map;
  std::map<uint64_t, std::pair<std::string, const char*>> expect;
  for (uint64_t i = 0; i < 5000; ++i) {
    const uint64_t key = i << 40;  // key 0 first
    const std::string bytes = i == 7 ? std::string() : "text " + std::to_string(i) + std::string(i % 300, 'x');
    ASSERT_TRUE(map.emplace(key, bytes));
    expect[key] = {bytes, map.find(key)->second.data()};
  }
  EXPECT_FALSE(map.emplace(3ull << 40, "another"));  // the first bytes stay
  TextMap moved(std::move(map));
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.find(0), map.end());
  ASSERT_EQ(moved.size(), expect.size());
  for (const auto& [key, want] : expect) {
    auto it = moved.find(key);
    ASSERT_NE(it, moved.end()) << key;
    EXPECT_EQ(it->second, want.first) << key;
    EXPECT_EQ(it->second.data(), want.second) << key;
  }
  std::map<uint64_t, int> met;
  for (const auto& [key, bytes] : moved) ++met[key];
  EXPECT_EQ(met.size(), expect.size());
  for (const auto& [key, times] : met) EXPECT_EQ(times, 1) << key;
  EXPECT_EQ(moved.count(1), 0u);  // a key whose home slot is taken, never added
}

TEST(TextMap, AssignReplacesAndAnEmptyTextIsNoMissingOne) {
  TextMap map{{5, "ab"}, {6, ""}};
  EXPECT_EQ(map.size(), 2u);
  ASSERT_NE(map.find(6), map.end());
  EXPECT_TRUE(map.find(6)->second.empty());
  map.assign(5, "abcd");
  map.assign(9, "z");
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.find(5)->second, "abcd");
  EXPECT_EQ(map.find(9)->second, "z");
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.find(5), map.end());
  EXPECT_TRUE(map.emplace(5, "again"));
  EXPECT_EQ(map.find(5)->second, "again");
}

}  // namespace
