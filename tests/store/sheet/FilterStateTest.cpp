// Filter state record: serialised form, round trips, equality, hidden rows, damaged bytes
// and loading from the document's attribute slot.
#include <gtest/gtest.h>

#include <cstring>

#include "store/pool/TextKey.h"
#include "store/sheet/FilterState.h"
#include "tests/store/SheetFixture.h"

namespace {

// Each key is stored twice, as the map key and inside its FilterColumn, so the states built here
// match what deserialize produces.
FilterState makeState(Range range, std::vector<std::pair<uint64_t, std::vector<int32_t>>> cols) {
  FilterState s;
  s.mRange = range;
  for (auto& [key, rows] : cols) s.mColumns[key] = FilterColumn{key, RowSet(rows)};
  return s;
}

// memcpy reads a value at any byte offset, aligned or not, in host byte order.
template <class T>
T readAt(const std::string& b, size_t at) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

// The fixed head is 24 bytes: four int32 range values, then a uint64 column count. Reading an
// all-zero head into a populated state clears its columns and resets its range.
TEST(FilterState, NewStateIsTwentyFourZeroBytes) {
  FilterState s;
  EXPECT_EQ(s.serialize(), std::string(24, '\0'));
  FilterState back = makeState({1, 2, 3, 4}, {{5, {1}}});
  EXPECT_TRUE(back.deserialize(std::string(24, '\0')));
  EXPECT_FALSE(back.active());
  EXPECT_EQ(back.mRange, Range{});
}

// Worked size: 24 head + 8 key + 8 row count + 2 rows of 4 bytes = 48. The key keeps cellPos's
// second argument in the high 32 bits.
TEST(FilterState, LayoutOfOneColumn) {
  FilterState s = makeState({2, 1, 9, 3}, {{cellPos(2, 3), {4, 7}}});
  std::string b = s.serialize();
  ASSERT_EQ(b.size(), 48u);
  EXPECT_EQ(readAt<int32_t>(b, 0), 2);
  EXPECT_EQ(readAt<int32_t>(b, 4), 1);
  EXPECT_EQ(readAt<int32_t>(b, 8), 9);
  EXPECT_EQ(readAt<int32_t>(b, 12), 3);
  EXPECT_EQ(readAt<uint64_t>(b, 16), 1u);
  EXPECT_EQ(readAt<uint64_t>(b, 24), (uint64_t(3) << 32) | 2);
  EXPECT_EQ(readAt<uint64_t>(b, 32), 2u);
  // The two rows are compared as a set, so this check holds for either row order.
  std::set<int32_t> rows{readAt<int32_t>(b, 40), readAt<int32_t>(b, 44)};
  EXPECT_EQ(rows, (std::set<int32_t>{4, 7}));
}

TEST(FilterState, RoundTrips) {
  const FilterState states[] = {
      makeState({2, 1, 9, 3}, {{cellPos(2, 3), {4, 7}}}),
      makeState({0, 0, 0, 0}, {{cellPos(1, 1), {}}}),  // a column hiding nothing
      makeState({0, 2, 0, 5}, {{cellPos(1, 2), {3, 5}}, {cellPos(1, 5), {5, 9, 1000000}}}),
  };
  for (const auto& s : states) {
    FilterState back;
    EXPECT_TRUE(back.deserialize(s.serialize()));
    EXPECT_TRUE(back.equals(s));
    EXPECT_TRUE(s.equals(back));
  }
  // A column that hides no rows still takes 16 bytes: its key and a zero row count.
  EXPECT_EQ(states[1].serialize().size(), 24u + 16u);
}

// Changing any one part makes equals fail: the range, a column's rows, a column's key, or whether
// the column exists.
TEST(FilterState, EqualsComparesRangeKeysAndRows) {
  FilterState base = makeState({1, 1, 5, 5}, {{cellPos(1, 2), {3}}});
  EXPECT_FALSE(base.equals(makeState({1, 1, 5, 6}, {{cellPos(1, 2), {3}}})));
  EXPECT_FALSE(base.equals(makeState({1, 1, 5, 5}, {{cellPos(1, 2), {3, 4}}})));
  EXPECT_FALSE(base.equals(makeState({1, 1, 5, 5}, {{cellPos(1, 3), {3}}})));
  EXPECT_FALSE(base.equals(makeState({1, 1, 5, 5}, {})));
  EXPECT_TRUE(base.equals(makeState({1, 1, 5, 5}, {{cellPos(1, 2), {3}}})));
}

// {5, 3} and {9, 5} give {3, 5, 9}: each row appears once, ascending.
TEST(FilterState, HiddenRowsUnionAscending) {
  FilterState s = makeState({}, {{cellPos(1, 1), {5, 3}}, {cellPos(1, 2), {9, 5}}});
  EXPECT_EQ(s.hiddenRows(), (std::vector<int32_t>{3, 5, 9}));
}

// A document saved by an earlier build holds a column's rows in whatever order its set
// walked them; they read back as the same set and are saved again ascending.
TEST(FilterState, RowsStoredInAnyOrderReadBackAsOneSet) {
  std::string bytes = makeState({}, {{cellPos(1, 2), {}}}).serialize();
  // The count is patched to 4 and rows 9, 3, 9, 5 are appended. The duplicate collapses, so 3 rows
  // of 4 bytes are written again, with 3 at offset 40 and 9 at offset 48.
  const uint64_t count = 4;
  std::memcpy(bytes.data() + 32, &count, 8);
  for (int32_t row : {9, 3, 9, 5}) bytes.append(reinterpret_cast<const char*>(&row), 4);
  FilterState s;
  ASSERT_TRUE(s.deserialize(bytes));
  EXPECT_TRUE(s.equals(makeState({}, {{cellPos(1, 2), {3, 5, 9}}})));
  const std::string again = s.serialize();
  ASSERT_EQ(again.size(), 24u + 16u + 12u);
  EXPECT_EQ(readAt<int32_t>(again, 40), 3);
  EXPECT_EQ(readAt<int32_t>(again, 48), 9);
}

TEST(FilterState, AssignCopiesAndSelfAssignKeeps) {
  FilterState a = makeState({1, 2, 3, 4}, {{cellPos(1, 2), {8}}});
  FilterState b;
  b.assign(a);
  EXPECT_TRUE(b.equals(a));
  // Assigning a state to itself must leave its columns as they were.
  b.assign(b);
  EXPECT_TRUE(b.equals(a));
}

TEST(FilterState, DamagedBytesStopAtTheEnd) {
  const std::string good = makeState({2, 1, 9, 3}, {{cellPos(1, 1), {4, 7}}, {cellPos(1, 2), {1}}}).serialize();
  // Every strict prefix of a valid record must be rejected. A cut inside the second column can
  // leave the first column already read, but never more than that.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    FilterState s;
    EXPECT_FALSE(s.deserialize(std::string_view(good).substr(0, cut))) << cut;
    EXPECT_LE(s.mColumns.size(), 1u);
  }
  // Counts far beyond the bytes (a hostile document) are not trusted.
  std::string huge(24, '\0');
  // The column count is all ones and the row count is 0x7f7f... over only 16 bytes. deserialize
  // must fail from the byte length alone and leave nothing active.
  uint64_t n = ~uint64_t(0);
  std::memcpy(huge.data() + 16, &n, 8);
  huge += std::string(8, '\x01');  // a key
  huge += std::string(8, '\x7f');  // an enormous row count
  FilterState s;
  EXPECT_FALSE(s.deserialize(huge));
  EXPECT_FALSE(s.active());
}

TEST(FilterState, LoadFilterFromAttributeSlot) {
  CDataCore sheet;
  sheet.resize(3, 3);
  sheet.mFilter.mRange = Range{1, 1, 2, 2};
  sheet.mFilter.mColumns[7] = FilterColumn{7, {1}};
  sheet.loadFilter();  // slot 6 is 0: no columns, range left
  EXPECT_FALSE(sheet.mFilter.active());
  EXPECT_EQ(sheet.mFilter.mRange, (Range{1, 1, 2, 2}));

  FilterState stored = makeState({0, 2, 0, 2}, {{cellPos(1, 2), {2}}});
  std::string bytes = stored.serialize();
  // The bytes are interned in the pool under their FNV-1a 64 hash and placed in the filter slot.
  // loadFilter then reads them back.
  sheet.mAttrs[ATTR_FILTER].value = sheet.internBytes(fnv1a64(bytes.data(), bytes.size()), bytes);
  sheet.loadFilter();
  EXPECT_TRUE(sheet.mFilter.equals(stored));
  expectPoolConsistent(sheet);
}

TEST(FilterState, ColumnKeysFollowInsertedAndDeletedColumns) {
  FilterState s = makeState({}, {{cellPos(1, 2), {1}}, {cellPos(1, 4), {2}}, {cellPos(1, 6), {3}}});
  // Keys at column 4 and beyond move right by 2: 2 stays, 4 becomes 6 and 6 becomes 8. The key
  // stored inside each column moves with it.
  s.shiftColumns(4, 2);
  EXPECT_EQ(s.mColumns.count(cellPos(1, 2)), 1u);
  EXPECT_EQ(s.mColumns.count(cellPos(1, 6)), 1u);
  EXPECT_EQ(s.mColumns.count(cellPos(1, 8)), 1u);
  EXPECT_EQ(s.mColumns.at(cellPos(1, 6)).rows, (RowSet{2}));
  EXPECT_EQ(s.mColumns.at(cellPos(1, 6)).key, cellPos(1, 6));
  s.dropColumns(5, 6);  // drops the column at 6, moves 8 to 6
  EXPECT_EQ(s.mColumns.size(), 2u);
  EXPECT_EQ(s.mColumns.at(cellPos(1, 6)).rows, (RowSet{3}));
}

}  // namespace
