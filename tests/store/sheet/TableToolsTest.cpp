// The tools across tables: the look-up copy of find-match and the two-table results.
#include <gtest/gtest.h>

#include "tests/store/SheetFixture.h"

namespace {

// One lookup scenario: each table is filled into its own sheet, the four column numbers are
// 1-based, count is how many adjacent columns are copied, and expected is the whole write sheet
// after the call.
struct FindMatchCase {
  const char* name;
  Table write, ret, data, area;
  int32_t writeCol, returnCol, dataCol, areaCol, count;
  Table expected;
};

// Every table is its own sheet; write, return, data and area by column letters' numbers.
TEST(FindMatchTest, CasesCellByCell) {
  // In the first case, data rows x, y, x are looked up in area column 1, where x sits at rows 2
  // and 5 and y at row 3. The first hit wins, so return rows 2, 3, 2 give r2, r3, r2 in write
  // column 2. In the second case, K matches area row 2 and not row 1's k, so matching is
  // case-sensitive. Missing m blanks all three copied columns.
  const FindMatchCase cases[] = {
      {"smallest area row wins",
       {{"", ""}, {"", ""}, {"", ""}},
       {{"r1"}, {"r2"}, {"r3"}, {"r4"}, {"r5"}},
       {{"x"}, {"y"}, {"x"}},
       {{"z"}, {"x"}, {"y"}, {"q"}, {"x"}},
       2,
       1,
       1,
       1,
       1,
       {{"", "r2"}, {"", "r3"}, {"", "r2"}}},
      {"three columns, not found empties them, case counts",
       {{"o", "o", "o", "o"}, {"o", "o", "o", "o"}},
       {{"k", "1", "2", "3"}, {"K", "4", "5", "6"}},
       {{"K"}, {"m"}},
       {{"k"}, {"K"}},
       2,
       2,
       1,
       1,
       3,
       {{"o", "4", "5", "6"}, {"o", "", "", ""}}},
      {"the write table grows; columns beyond it and beyond the return table",
       {{"a", "a"}},
       {{"k", "1"}, {"j", "2"}},
       {{"j"}, {"k"}, {"none"}},
       {{"k"}, {"j"}},
       2,
       2,
       1,
       1,
       3,
       {{"a", "2"}, {"", "1"}, {"", ""}}},
      {"rows below the data table stay; empty texts match",
       {{"a", "a"}, {"b", "b"}, {"c", "c"}},
       {{"e"}, {"f"}},
       {{""}},
       {{"x"}, {""}},
       2,
       1,
       1,
       1,
       1,
       {{"a", "f"}, {"b", "b"}, {"c", "c"}}},
  };
  // Every case starts from fresh sheets, and SCOPED_TRACE tags any failure with the case name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDataCore write, ret, data, area;
    fillSheet(write, c.write);
    fillSheet(ret, c.ret);
    fillSheet(data, c.data);
    fillSheet(area, c.area);
    // Argument order: write column, return sheet and column, data sheet and column, area sheet and
    // column, then the column count.
    write.findMatch(c.writeCol, ret, c.returnCol, data, c.dataCol, area, c.areaCol, c.count);
    EXPECT_EQ(readSheet(write), c.expected);
    // Runs after every write, because findMatch replaces cells in the write sheet.
    expectPoolConsistent(write);
  }
}

// Kinds and flags travel with the cell; the index holds while its own column is written.
TEST(FindMatchTest, OneSheetForEveryRole) {
  // Column A holds b, a, b and column B holds 12, x, y, so row 3's b must still find area row 1.
  // It must find it even though row 1 of column A has already become 12. That only holds if the
  // lookup index is built before column A is overwritten.
  CDataCore sheet;
  fillSheet(sheet, {{"b", "12"}, {"a", "x"}, {"b", "y"}});
  // This flag is on row 1, column B, the cell that row 3 copies. The expectation on mDatas[3][1]
  // shows the flag travels with the value.
  sheet.mDatas[1][2].flag = 1;
  // Data column A is looked up in column A itself, column B returned into column A.
  sheet.findMatch(1, sheet, 2, sheet, 1, sheet, 1, 1);
  EXPECT_EQ(readSheet(sheet), (Table{{"12", "12"}, {"x", "x"}, {"12", "y"}}));
  EXPECT_EQ(sheet.mDatas[1][1].kind, CELL_INT64);
  EXPECT_EQ(sheet.mDatas[3][1].flag, 1);
  expectPoolConsistent(sheet);
}

// Up to three key columns, with 0 meaning unused. The dedupe result holds source rows whose key is
// absent from the lookup sheet, and the duplicates result holds those whose key is present.
struct TwoTableCase {
  const char* name;
  Table source, lookup;
  int32_t col1, col2, col3;
  Table dedupe, duplicates;
};

TEST(TwoTableTest, DedupeAndDuplicates) {
  // With key columns 1 and 3, source row 1's key is ("", "1") and matches the lookup, so it is a
  // duplicate even though one part is empty. Likewise a@b plus c must differ from a plus b@c, so
  // joined parts cannot collide.
  const TwoTableCase cases[] = {
      {"repeated source keys stay",
       {{"k1", "1"}, {"k2", "2"}, {"k1", "3"}},
       {{"k2"}},
       1,
       0,
       0,
       {{"k1", "1"}, {"k1", "3"}},
       {{"k2", "2"}}},
      {"an empty key is in neither result", {{"", "1"}, {"a", "2"}}, {{""}, {"b"}}, 1, 0, 0, {{"a", "2"}}, {}},
      {"two columns: one empty text still makes a key",
       {{"", "x", "1"}, {"a", "", "2"}},
       {{"", "", "1"}},
       1,
       3,
       0,
       {{"a", "", "2"}},
       {{"", "x", "1"}}},
      {"keys of several columns are kept apart",
       {{"a@b", "c", "1"}, {"a", "b@c", "2"}},
       {{"a", "b@c"}},
       1,
       2,
       0,
       {{"a@b", "c", "1"}},
       {{"a", "b@c", "2"}}},
      {"three columns",
       {{"a", "b", "c"}, {"a", "b", "d"}},
       {{"a", "b", "d"}},
       1,
       2,
       3,
       {{"a", "b", "c"}},
       {{"a", "b", "d"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDataCore source, lookup;
    fillSheet(source, c.source);
    fillSheet(lookup, c.lookup);
    CDataCore dedupe, duplicates;
    // Four old rows are present beforehand, so the expected table shows twoTableDedupe replaces
    // the whole sheet rather than appending to it.
    fillSheet(dedupe, {{"old", "old"}, {"old", "old"}, {"old", "old"}, {"old", "old"}});
    dedupe.twoTableDedupe(source, lookup, c.col1, c.col2, c.col3);
    duplicates.twoTableDuplicates(source, lookup, c.col1, c.col2, c.col3);
    EXPECT_EQ(readSheet(dedupe), c.dedupe);
    EXPECT_EQ(readSheet(duplicates), c.duplicates);
    EXPECT_EQ(dedupe.mColCount, source.mColCount);
    // The + 1 counts row 0, which the read-back table leaves out.
    EXPECT_EQ(dedupe.mRowCount, c.dedupe.size() + 1);
    expectPoolConsistent(dedupe);
    expectPoolConsistent(duplicates);
  }
}

// Column 0 (row height and hidden flag) goes with its row; row 0 (column widths) does not.
TEST(TwoTableTest, RowHeaderCopiedColumnWidthsNot) {
  CDataCore source, lookup, result;
  fillSheet(source, {{"k1"}, {"k2"}});
  fillSheet(lookup, {{"k1"}});
  source.setDouble(2, 0, 40);
  source.mDatas[2][0].flag = 1;
  source.setDouble(0, 1, 200);
  // Source row 2 (k2) is the only survivor and becomes result row 1, bringing its height of 40 and
  // its flag from column 0.
  result.twoTableDedupe(source, lookup, 1, 0, 0);
  ASSERT_EQ(result.mRowCount, 2u);
  EXPECT_EQ(result.mDatas[1][0].flag, 1);
  EXPECT_EQ(result.getDouble(1, 0), 40);
  EXPECT_NE(result.getDouble(0, 1), 200);
}

}  // namespace
