#include "store/sheet/RowSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Rows = std::vector<int32_t>;

// Rows come in any order, twice, before the last or after it: the set holds each once,
// ascending, whichever way they went in.
TEST(RowSet, HoldsEachRowOnceAscendingHoweverAdded) {
  struct Case {
    const char* name;
    Rows start, inserted, merged, expect;
  } cases[] = {
      {"ascending, as a scan adds them", {}, {2, 5, 9}, {}, {2, 5, 9}},
      {"before the last and repeated", {4, 8}, {1, 8, 6, 4, 10}, {}, {1, 4, 6, 8, 10}},
      {"merged: overlapping, repeated, unordered", {3, 7, 11}, {}, {12, 7, 1, 1, 5, 3}, {1, 3, 5, 7, 11, 12}},
      {"merged into nothing", {}, {}, {6, 2, 6}, {2, 6}},
      {"nothing merged", {2}, {}, {}, {2}},
  };
  for (const auto& c : cases) {
    RowSet s(c.start);
    for (int32_t r : c.inserted) s.insert(r);
    s.insertAll(c.merged);
    EXPECT_EQ(s.rows(), c.expect) << c.name;
    for (int32_t r : c.expect) EXPECT_TRUE(s.contains(r)) << c.name << " " << r;
    EXPECT_FALSE(s.contains(0)) << c.name;
  }
  EXPECT_EQ((RowSet{9, 3, 9, 5}), (RowSet{3, 5, 9}));
}

// Rows that move keep the set's order even when the move reverses them or brings two
// onto one; rows moved out of the sheet or the 32-bit range leave it.
TEST(RowSet, RemapKeepsTheSetOrdered) {
  struct Case {
    const char* name;
    Rows start;
    int64_t (*map)(int32_t);
    Rows expect;
  } cases[] = {
      {"shifted", {2, 4, 6}, [](int32_t a) { return int64_t(a) + 3; }, {5, 7, 9}},
      {"reversed, one dropped", {2, 4, 6}, [](int32_t a) { return a == 4 ? -1 : 10 - int64_t(a); }, {4, 8}},
      {"two made one", {2, 3, 8}, [](int32_t a) { return int64_t(a / 2); }, {1, 4}},
      {"beyond 32 bits", {1, 2}, [](int32_t a) { return a == 2 ? int64_t(INT32_MAX) + 1 : int64_t(a); }, {1}},
  };
  for (const auto& c : cases) {
    RowSet s(c.start);
    s.remap(c.map);
    EXPECT_EQ(s.rows(), c.expect) << c.name;
  }
}

}  // namespace
