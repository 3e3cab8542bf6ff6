// Column letters and numbers.
#include <gtest/gtest.h>

#include "store/sheet/ColumnName.h"
#include "tests/store/SheetFixture.h"

namespace {

TEST(ColumnLetters, NamesAndNumbers) {
  // Zero-based indexes: 0 is "A", 25 is "Z" and 26 wraps to "AA"; any negative index gives an
  // empty name.
  const std::pair<int32_t, const char*> names[] = {
      {0, "A"},    {25, "Z"},      {26, "AA"},     {51, "AZ"},
      {701, "ZZ"}, {702, "AAA"},   {16383, "XFD"}, {INT32_MAX, "FXSHRXX"},
      {-1, ""},    {INT32_MIN, ""}};
  for (auto [index, name] : names) {
    // The two name functions must agree for every index, including the empty name for negatives.
    EXPECT_EQ(colNameA(index), name) << index;
    EXPECT_EQ(u8(colName(index)), name) << index;
  }
  // Letters map back to one-based numbers in either case; empty text, text with non-letters, or a
  // value past INT32_MAX gives 0.
  const std::pair<std::string, int32_t> numbers[] = {
      {"A", 1},
      {"z", 26},
      {"AA", 27},
      {"AAA", 703},
      {"xfd", 16384},
      {"", 0},
      {"A1", 0},
      {"1", 0},
      {"A B", 0},
      {"\xe4\xb8\xad", 0},
      {"FXSHRXW", INT32_MAX},
      {"FXSHRXX", 0},   // one beyond the 32-bit range
      {"ZZZZZZZZ", 0},  // beyond the range
      {std::string(100000, 'Z'), 0},
      {std::string(100000, 'A'), 0},
  };
  for (const auto& [letters, number] : numbers) EXPECT_EQ(colNumber(letters), number) << letters.substr(0, 20);
  // Round trip: index i reads back as i + 1, e.g. 701 gives "ZZ", which reads as 702.
  for (int32_t i : {0, 25, 26, 701, 702, 1000000, INT32_MAX - 1}) EXPECT_EQ(colNumber(colNameA(i)), i + 1);
}

}  // namespace
