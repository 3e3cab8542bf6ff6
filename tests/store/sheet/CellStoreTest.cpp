// Cell reads and writes of the sheet: typing by text, reads by kind, positions outside
// the sheet, formula values, pool references of cells, restore and copy of saved cells,
// copy text and clear.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "store/pool/TextKey.h"
#include "tests/store/SheetFixture.h"

namespace {

// Each test gets a fresh sheet resized to four by four, so rows and columns 0 to 3 lie inside and
// an index of 4 already falls outside, which the outside-position test relies on.
class CellStore : public ::testing::Test {
 protected:
  void SetUp() override { sheet.resize(4, 4); }
  CDataCore sheet;
};

// One row of the typing table: the input, the kind setTextTyped must choose, and what getText
// gives back, which can differ from the input (" 42" comes back as "42", "4.50" as "4.5").
struct TypedCase {
  const char* input;
  uint8_t kind;
  const char* text;  // getText afterwards
};

// Every case writes the same cell (1,1), so each write must release whatever pool reference the
// previous case left behind; the pool check after the loop catches a leaked or doubly released
// text. The table shows the typing rules: leading blanks are dropped, a value past the 64-bit
// range stays text, and so do a leading zero and an exponent.
TEST_F(CellStore, SetTextTypedTypesByText) {
  const TypedCase cases[] = {
      {"42", CELL_INT64, "42"},
      {"-7", CELL_INT64, "-7"},
      {" 42", CELL_INT64, "42"},
      {"\t5", CELL_INT64, "5"},
      {"9223372036854775807", CELL_INT64, "9223372036854775807"},
      {"-9223372036854775808", CELL_INT64, "-9223372036854775808"},
      {"9223372036854775808", CELL_TEXT, "9223372036854775808"},  // beyond 64 bits: text
      {"4.50", CELL_DOUBLE, "4.5"},
      {"0.1", CELL_DOUBLE, "0.1"},
      {"-.5", CELL_DOUBLE, "-0.5"},
      {"3.14159265358979", CELL_DOUBLE, "3.14159265358979"},
      {"0.000000001", CELL_DOUBLE, "0.000000001"},
      {"007", CELL_TEXT, "007"},
      {" ", CELL_TEXT, " "},  // no digit: stays text
      {"-", CELL_TEXT, "-"},
      {".", CELL_TEXT, "."},
      {"1e5", CELL_TEXT, "1e5"},
      {"北京", CELL_TEXT, "北京"},
      {"=A1+1", CELL_FORMULA, "=A1+1"},
  };
  for (const auto& c : cases) {
    // w turns the UTF-8 literal into the UTF-16 text the setters take, and u8 turns getText's
    // result back so it compares with the table's text.
    sheet.setTextTyped(1, 1, w(c.input).c_str());
    EXPECT_EQ(sheet.cellAt(1, 1)->kind, c.kind) << c.input;
    EXPECT_EQ(u8(sheet.getText(1, 1)), c.text) << c.input;
  }
  expectPoolConsistent(sheet);
}

TEST_F(CellStore, TypedValuesAreStoredExactly) {
  // A typed double is read back with exact equality, and a null text pointer leaves the cell all
  // zero instead of an empty text cell.
  sheet.setTextTyped(1, 1, u"4.50");
  EXPECT_EQ(sheet.getDouble(1, 1), 4.5);
  sheet.setTextTyped(1, 2, u"42");
  EXPECT_EQ(sheet.cellAt(1, 2)->asInt64(), 42);
  sheet.setTextTyped(1, 3, nullptr);  // nothing
  EXPECT_TRUE(sheet.cellAt(1, 3)->isZero());
}

TEST_F(CellStore, EmptyTextEmptiesTheValueButKeepsTheFlag) {
  // A text cell with value 0 holds no pool reference: emptying it by either setter releases the
  // entry, so the pool size drops to 0, while the flag byte is left as it was.
  sheet.setTextTyped(2, 2, u"abc");
  sheet.cellAt(2, 2)->flag = 1;
  sheet.setTextTyped(2, 2, u"");
  EXPECT_EQ(sheet.cellAt(2, 2)->kind, CELL_TEXT);
  EXPECT_EQ(sheet.cellAt(2, 2)->value, 0u);
  EXPECT_EQ(sheet.cellAt(2, 2)->flag, 1);
  EXPECT_EQ(sheet.mPool.size(), 0u);
  sheet.setText(2, 2, u"x");
  sheet.setText(2, 2, u"");
  EXPECT_EQ(sheet.cellAt(2, 2)->flag, 1);
  EXPECT_EQ(sheet.mPool.size(), 0u);
}

TEST_F(CellStore, SetTextKeepsNumbersAsText) {
  // setText never types a number: the cell stays text, getInt64 and getDouble parse its text to
  // 42, yet getNumber gives 0 for a text cell.
  sheet.setText(1, 1, u"42");
  EXPECT_EQ(sheet.cellAt(1, 1)->kind, CELL_TEXT);
  EXPECT_EQ(sheet.getInt64(1, 1), 42);
  EXPECT_EQ(sheet.getDouble(1, 1), 42.0);
  EXPECT_EQ(sheet.getNumber(1, 1), 0.0);
  sheet.setText(1, 1, u"=B2");
  EXPECT_EQ(sheet.cellAt(1, 1)->kind, CELL_FORMULA);
}

struct DoubleCase {
  double value;
  const char* text;
  int64_t asInt;
};

// getInt64 truncates toward zero (-2.9 gives -2) and saturates at the int64 limits, infinities
// included. The text shows every digit with no exponent: 9223372036854775807.0 rounds to the
// double 2^63 and prints as 9223372036854775808, and the double nearest -1e30 prints its full
// value.
TEST_F(CellStore, DoubleReads) {
  const double inf = std::numeric_limits<double>::infinity();
  const DoubleCase cases[] = {
      {4.5, "4.5", 4},
      {1.5, "1.5", 1},
      {2.0, "2", 2},
      {-0.0, "-0", 0},
      {0.1, "0.1", 0},
      {-2.9, "-2.9", -2},
      {1e20, "100000000000000000000", INT64_MAX},
      {-1e30, "-1000000000000000019884624838656", INT64_MIN},
      {1e-9, "0.000000001", 0},
      {123456.123456789, "123456.123456789", 123456},
      {9223372036854775807.0, "9223372036854775808", INT64_MAX},
      {-9223372036854775808.0, "-9223372036854775808", INT64_MIN},
      {inf, "inf", INT64_MAX},
      {-inf, "-inf", INT64_MIN},
  };
  for (const auto& c : cases) {
    sheet.setDouble(1, 1, c.value);
    EXPECT_EQ(u8(sheet.getText(1, 1)), c.text) << c.value;
    EXPECT_EQ(sheet.getInt64(1, 1), c.asInt) << c.value;
    EXPECT_EQ(sheet.getNumber(1, 1), c.value);
  }
  // NaN converts to 0 as an integer; its text is only checked for "nan", leaving sign and spelling
  // open.
  sheet.setDouble(1, 1, std::nan(""));
  EXPECT_EQ(sheet.getInt64(1, 1), 0);
  EXPECT_NE(u8(sheet.getText(1, 1)).find("nan"), std::string::npos);
}

TEST_F(CellStore, IntegerReads) {
  // The integer's text is exact, even for INT64_MIN, whose magnitude has no positive int64.
  sheet.setInt64(1, 1, -7);
  EXPECT_EQ(u8(sheet.getText(1, 1)), "-7");
  EXPECT_EQ(sheet.getDouble(1, 1), -7.0);
  EXPECT_EQ(sheet.getNumber(1, 1), -7.0);
  sheet.setInt64(1, 1, INT64_MIN);
  EXPECT_EQ(u8(sheet.getText(1, 1)), "-9223372036854775808");
}

// Negative rows or columns, an index equal to the size, and the int32 extremes. Every setter must
// do nothing, every read gives empty or zero, and cellAt hands back the shared mEmptyCell, which
// must stay all zero, because a write that landed there would show in every later outside read.
TEST_F(CellStore, OutsideTheSheetReadsEmptyAndIgnoresWrites) {
  const std::pair<int32_t, int32_t> outside[] = {{-1, 1}, {1, -1}, {1, 4}, {4, 1}, {INT32_MIN, 1}, {1, INT32_MAX}};
  for (auto [r, c] : outside) {
    sheet.setInt64(r, c, 5);
    sheet.setText(r, c, u"x");
    sheet.setTextTyped(r, c, u"7");
    sheet.setDouble(r, c, 1.5);
    sheet.clearCell(r, c);
    EXPECT_EQ(sheet.getText(r, c), u"");
    EXPECT_EQ(sheet.getInt64(r, c), 0);
    EXPECT_EQ(sheet.getDouble(r, c), 0.0);
    EXPECT_EQ(sheet.valueText(r, c), u"");
    EXPECT_EQ(sheet.cellAt(r, c), &sheet.mEmptyCell);
  }
  EXPECT_TRUE(sheet.mEmptyCell.isZero());
  EXPECT_EQ(sheet.mPool.size(), 0u);
}

TEST_F(CellStore, FormulaValues) {
  sheet.setText(2, 3, u"=A1*2");
  // The cell keeps its formula text; the computed value lives separately in mFormulaValues under
  // cellPos, and getText, valueText and formulaText pick between the two.
  sheet.mFormulaValues[cellPos(2, 3)] = 3.5;
  bool computed = false;
  EXPECT_EQ(u8(sheet.getText(2, 3)), "=A1*2");
  EXPECT_EQ(u8(sheet.valueText(2, 3)), "3.5");
  EXPECT_EQ(u8(sheet.formulaText(2, 3, computed)), "3.5");
  EXPECT_TRUE(computed);
  // The computed 3.5 is truncated to 3 as an integer.
  EXPECT_EQ(sheet.getInt64(2, 3), 3);
  EXPECT_EQ(sheet.getNumber(2, 3), 3.5);
  EXPECT_EQ(sheet.formulaValue(2, 3), 3.5);
  // Overwriting drops the computed value.
  sheet.setText(2, 3, u"=B1");
  // After the overwrite, formulaText falls back to the formula itself and reports computed false,
  // and getNumber gives 0.
  EXPECT_EQ(sheet.mFormulaValues.count(cellPos(2, 3)), 0u);
  EXPECT_EQ(u8(sheet.formulaText(2, 3, computed)), "=B1");
  EXPECT_FALSE(computed);
  EXPECT_EQ(sheet.getNumber(2, 3), 0.0);
  sheet.mFormulaValues[cellPos(2, 3)] = 1.0;
  // clearCell also erases the cell's entry in mFormulaValues.
  sheet.clearCell(2, 3);
  EXPECT_TRUE(sheet.mFormulaValues.empty());
  expectPoolConsistent(sheet);
}

TEST_F(CellStore, DateTimeTextInLocalTime) {
  // POSIX TZ "CST-8" puts local time eight hours ahead of UTC, and tzset makes the C time
  // functions pick it up, so second 0 reads 08:00 and 86400 reads 08:00 on the next day.
  setenv("TZ", "CST-8", 1);
  tzset();
  struct Case {
    uint8_t kind;
    int64_t value;
    const char* text;
  } cases[] = {
      {CELL_DATETIME, 0, "1970-01-01 08:00:00"},
      {CELL_DATETIME, 1700000000, "2023-11-15 06:13:20"},
      {CELL_HANDLER, 86400, "1970-01-02 08:00:00"},  // no handler: shown as a date-time
      {CELL_DATETIME, -100000, "-100000"},           // not convertible: the seconds
  };
  for (const auto& c : cases) {
    // Kind and value are written straight into the cell, so getText has to format the raw seconds
    // itself.
    Cell* cell = sheet.cellAt(1, 1);
    cell->kind = c.kind;
    cell->value = uint64_t(c.value);
    EXPECT_EQ(u8(sheet.getText(1, 1)), c.text) << c.value;
  }
  Cell* cell = sheet.cellAt(1, 1);
  cell->kind = CELL_DATETIME;
  cell->value = 1700000000;
  // A date-time reads as its seconds through getInt64 but as 0 through getDouble and getNumber.
  EXPECT_EQ(sheet.getInt64(1, 1), 1700000000);
  EXPECT_EQ(sheet.getDouble(1, 1), 0.0);
  EXPECT_EQ(sheet.getNumber(1, 1), 0.0);
  *cell = Cell{};
  unsetenv("TZ");
  tzset();
}

TEST_F(CellStore, UnknownKindsReadEmpty) {
  // Kind 9 matches no known kind, so every read of it gives empty or zero.
  Cell* cell = sheet.cellAt(1, 1);
  cell->kind = 9;
  cell->value = 77;
  EXPECT_EQ(sheet.getText(1, 1), u"");
  EXPECT_EQ(sheet.getInt64(1, 1), 0);
  sheet.setInt64(1, 1, 3);  // holds no reference: nothing to release
  EXPECT_EQ(sheet.getInt64(1, 1), 3);
}

TEST_F(CellStore, SharedTextsAreCounted) {
  // The same text written by setText and by setTextTyped shares one pool entry under textKey, with
  // a count of 2. Clearing one holder lowers the count to 1, and overwriting the last holder with
  // an integer removes the entry and brings mPoolBytes back to 0.
  sheet.setText(1, 1, u"same");
  sheet.setTextTyped(2, 2, u"same");
  StringPool::Entry e;
  ASSERT_TRUE(sheet.mPool.lookup(textKey(u"same"), e));
  EXPECT_EQ(e.count, 2u);
  EXPECT_EQ(sheet.mPool.size(), 1u);
  sheet.clearCell(1, 1);
  ASSERT_TRUE(sheet.mPool.lookup(textKey(u"same"), e));
  EXPECT_EQ(e.count, 1u);
  sheet.setInt64(2, 2, 1);
  EXPECT_EQ(sheet.mPool.size(), 0u);
  EXPECT_EQ(sheet.mPoolBytes, 0);
}

TEST_F(CellStore, ScriptKindsReleaseTheirTexts) {
  // Each script kind holds its text as a pool reference, just like a text cell: after the kind is
  // relabelled, the cell reads as integer 0, and overwriting it with a double must still release
  // the text.
  for (uint8_t kind : {CELL_EXPRTK, CELL_TCC, CELL_PYTHON, CELL_HANDLER}) {
    sheet.setText(1, 1, u"script");
    sheet.cellAt(1, 1)->kind = kind;
    EXPECT_EQ(sheet.getInt64(1, 1), 0);
    sheet.setDouble(1, 1, 1.0);
    EXPECT_EQ(sheet.mPool.size(), 0u) << int(kind);
  }
}

TEST_F(CellStore, AttributeTexts) {
  // setAttrText interns the text, stores its key in the slot and returns that key. Replacing the
  // text releases the old key, an empty text returns 0 and leaves nothing pooled, and slot numbers
  // 36 and -1 are refused with 0.
  uint64_t k = sheet.setAttrText(ATTR_PYTHON_SCRIPT, u"print(1)");
  EXPECT_EQ(k, textKey(u"print(1)"));
  EXPECT_EQ(sheet.mAttrs[ATTR_PYTHON_SCRIPT].value, k);
  sheet.setAttrText(ATTR_PYTHON_SCRIPT, u"print(2)");
  EXPECT_EQ(sheet.poolFind(k), nullptr);
  expectPoolConsistent(sheet);
  EXPECT_EQ(sheet.setAttrText(ATTR_PYTHON_SCRIPT, u""), 0u);
  EXPECT_EQ(sheet.mPool.size(), 0u);
  EXPECT_EQ(sheet.setAttrText(36, u"x"), 0u);
  EXPECT_EQ(sheet.setAttrText(-1, u"x"), 0u);
}

TEST_F(CellStore, RestoreCellFlagsAndTexts) {
  // A flag on the column 0 cell marks its row. CELL_FLAG_KEEP makes restoreCell keep the current
  // flag and take only kind and value from the saved cell; without it, the saved flag 0
  // overwrites.
  sheet.cellAt(2, 0)->flag = 1;  // row 2 hidden
  TextMap none;
  Cell keep{CELL_INT64, CELL_FLAG_KEEP, 30};
  sheet.restoreCell(2, 0, keep, none);
  EXPECT_EQ(sheet.cellAt(2, 0)->flag, 1);
  EXPECT_EQ(sheet.getInt64(2, 0), 30);
  Cell clearFlag{CELL_INT64, 0, 30};
  sheet.restoreCell(2, 0, clearFlag, none);
  EXPECT_EQ(sheet.cellAt(2, 0)->flag, 0);

  // A text comes back from the map under its key although the pool lost it meanwhile.
  const std::u16string text = u"回来";
  const uint64_t key = textKey(text);
  // The map value holds the text's two UTF-16 code units as four raw bytes, followed by two zero
  // bytes.
  TextMap texts{{key, std::string(reinterpret_cast<const char*>(text.data()), 4) + std::string(2, '\0')}};
  Cell saved{CELL_TEXT, CELL_FLAG_KEEP, key};
  sheet.restoreCell(1, 1, saved, texts);
  EXPECT_EQ(sheet.getText(1, 1), text);
  // The same key now held by another text: the restored cell moves to key + 1.
  sheet.clear();
  sheet.resize(3, 3);
  // intern places a different text under the same key, and cell (2,2) now owns it, so the restored
  // text cannot reuse the key and is stored under key + 1.
  sheet.intern(key, u"other");
  sheet.cellAt(2, 2)->value = key;  // make the other text owned by a cell
  sheet.restoreCell(1, 1, saved, texts);
  EXPECT_EQ(sheet.cellAt(1, 1)->value, key + 1);
  EXPECT_EQ(sheet.getText(1, 1), text);
  expectPoolConsistent(sheet);
  // A text missing from the map cannot own a reference: the cell is left empty.
  Cell lost{CELL_TEXT, 0, 12345};
  // Key 12345 is absent from the map, so the whole cell is zeroed.
  sheet.restoreCell(1, 2, lost, texts);
  EXPECT_TRUE(sheet.cellAt(1, 2)->isZero());
  // Restoring a cell onto itself changes nothing.
  sheet.restoreCell(1, 1, *sheet.cellAt(1, 1), none);
  EXPECT_EQ(sheet.getText(1, 1), text);
  expectPoolConsistent(sheet);
}

TEST_F(CellStore, CopyCellFromAnotherSheet) {
  // The text is read from the source pool and interned here. Because "near" already owns the key
  // and is held by cell (3,3), "far" lands at key + 1, while the source pool's count stays 1.
  CDataCore other;
  other.resize(3, 3);
  other.setText(1, 1, u"far");
  other.setDouble(1, 2, 2.5);
  const uint64_t key = textKey(u"far");
  sheet.intern(key, u"near");  // this sheet's pool holds the key for a different text
  sheet.cellAt(3, 3)->value = key;
  sheet.copyCell(1, 1, *other.cellAt(1, 1), other.mPool);
  sheet.copyCell(1, 2, *other.cellAt(1, 2), other.mPool);
  EXPECT_EQ(sheet.getText(1, 1), u"far");
  EXPECT_EQ(sheet.cellAt(1, 1)->value, key + 1);
  EXPECT_EQ(sheet.getDouble(1, 2), 2.5);
  StringPool::Entry e;
  ASSERT_TRUE(other.mPool.lookup(key, e));
  EXPECT_EQ(e.count, 1u);  // the source pool is unchanged
  expectPoolConsistent(sheet);
}

TEST_F(CellStore, CopyCellWithinOneSheetKeepsCountsExact) {
  // The target's old text is released and the source text gains a reference. Then a copy of
  // (1,1)'s only reference is written back over (1,1), and the count must stay exactly one.
  sheet.setText(1, 1, u"source");
  sheet.setText(1, 2, u"overwritten");
  sheet.copyCell(1, 2, *sheet.cellAt(1, 1), sheet.mPool);
  EXPECT_EQ(sheet.getText(1, 2), u"source");
  EXPECT_EQ(sheet.poolFind(textKey(u"overwritten")), nullptr);
  expectPoolConsistent(sheet);
  // A copy of the cell's own only reference, written back over it.
  Cell copy = *sheet.cellAt(1, 1);
  sheet.clearCell(1, 2);
  sheet.copyCell(1, 1, copy, sheet.mPool);
  EXPECT_EQ(sheet.getText(1, 1), u"source");
  expectPoolConsistent(sheet);
}

struct CopyCase {
  const char* name;
  Range range;
  std::vector<int32_t> hiddenRows, hiddenCols;
  const char* expect;
};

// copyText joins visible cells with tabs and rows with newlines, with no final newline, and skips
// flagged rows and columns. A 0 bound spans the whole row or column, and a range beyond the sheet
// is clipped, so {3,3,90,90} gives "i". With every column hidden, each of the two rows is empty,
// which leaves a single "\n".
TEST(CopyText, VisibleCellsQuotedAndJoined) {
  const CopyCase cases[] = {
      {"block", {1, 1, 3, 3}, {}, {}, "a\tb\tc\nd\te\tf\ng\th\ti"},
      {"hidden second row", {1, 1, 3, 3}, {2}, {}, "a\tb\tc\ng\th\ti"},
      {"hidden first column", {1, 1, 3, 3}, {}, {1}, "b\tc\ne\tf\nh\ti"},
      {"all columns hidden", {1, 1, 2, 3}, {}, {1, 2, 3}, "\n"},
      {"whole rows", {2, 0, 2, 0}, {}, {}, "d\te\tf"},
      {"whole columns", {0, 2, 0, 2}, {}, {}, "b\ne\nh"},
      {"whole sheet", {0, 0, 0, 0}, {}, {}, "a\tb\tc\nd\te\tf\ng\th\ti"},
      {"beyond the sheet", {3, 3, 90, 90}, {}, {}, "i"},
  };
  for (const auto& c : cases) {
    CDataCore sheet;
    // fillSheet places the letters in rows and columns 1 to 3, leaving row 0 and column 0 free for
    // flags.
    fillSheet(sheet, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
    for (int32_t r : c.hiddenRows) sheet.cellAt(r, 0)->flag = 1;
    for (int32_t col : c.hiddenCols) sheet.cellAt(0, col)->flag = 1;
    EXPECT_EQ(u8(sheet.copyText(c.range)), c.expect) << c.name;
  }
}

TEST(CopyText, QuotingValuesAndTrailingEmptiness) {
  CDataCore sheet;
  // A value with a comma or a tab is quoted. A value starting with a quote is quoted with that
  // quote doubled, while inner quotes alone leave a value bare. Text "1.50" comes out as 1.5 and
  // the formula as its value 0.25, and trailing empty cells and the empty third row are dropped.
  fillSheet(sheet, {{"a,b", "x\ty", "say \"hi\""}, {"\"q", "1.50", ""}, {"", "", ""}});
  sheet.setText(2, 3, u"=1");
  sheet.mFormulaValues[cellPos(2, 3)] = 0.25;
  EXPECT_EQ(u8(sheet.copyText({0, 0, 0, 0})), "\"a,b\"\t\"x\ty\"\tsay \"hi\"\n\"\"\"q\"\t1.5\t0.25");
}

TEST(CopyText, WholeSheetOfEmptyCellsIsEmpty) {
  CDataCore sheet;
  sheet.resize(5, 5);
  // Row 0 and column 0 hold settings such as widths, not data, so every range here gives empty
  // text, as does a sheet that was never sized.
  sheet.setInt64(0, 2, 80);  // a width is not data
  EXPECT_EQ(sheet.copyText({0, 0, 0, 0}), u"");
  EXPECT_EQ(sheet.copyText({0, 2, 0, 3}), u"");
  EXPECT_EQ(sheet.copyText({2, 0, 4, 0}), u"");
  CDataCore none;
  EXPECT_EQ(none.copyText({1, 1, 2, 2}), u"");
}

TEST(ClearSheet, EmptiesEverythingButFormulaValuesCallbacksAndEncodings) {
  // clear zeroes the sizes, the pool, the data pointer and every attribute slot, and turns the
  // filter off while keeping its range. Formula values, the save encoding and the progress
  // callback survive, and the sheet works again after resize.
  CDataCore sheet;
  fillSheet(sheet, {{"a", "1"}, {"b", "2"}});
  sheet.setAttrText(ATTR_C_SCRIPT, u"int x;");
  sheet.mAttrs[ATTR_BANDED_ROWS].value = 1;
  sheet.mFilter.mRange = Range{1, 1, 2, 2};
  sheet.mFilter.mColumns[cellPos(1, 1)] = FilterColumn{cellPos(1, 1), {2}};
  sheet.mFormulaValues[cellPos(1, 1)] = 2.0;
  sheet.mSaveEncoding = ENC_UTF8;
  bool called = false;
  sheet.setProgress([&](uint64_t, int64_t) { called = true; });
  sheet.clear();
  EXPECT_EQ(sheet.mRowCount, 0u);
  EXPECT_EQ(sheet.mColCount, 0u);
  EXPECT_EQ(sheet.mPoolBytes, 0);
  EXPECT_EQ(sheet.mDatas, nullptr);
  for (int i = 0; i < ATTR_SLOT_COUNT; ++i) EXPECT_EQ(sheet.mAttrs[i].value, 0u);
  EXPECT_EQ(sheet.mPool.size(), 0u);
  EXPECT_FALSE(sheet.mFilter.active());
  EXPECT_EQ(sheet.mFilter.mRange, (Range{1, 1, 2, 2}));
  EXPECT_EQ(sheet.mFormulaValues.size(), 1u);
  EXPECT_EQ(sheet.mSaveEncoding, ENC_UTF8);
  sheet.reportProgress(1);
  EXPECT_TRUE(called);
  // The sheet is usable again.
  sheet.resize(2, 2);
  sheet.setText(1, 1, u"again");
  expectPoolConsistent(sheet);
}

TEST(SheetChecks, HeaderAndColumnEmptiness) {
  // isHeaderEmpty looks at row 1 only, where a flag byte alone counts as content. isColumnEmpty
  // takes a column and then first and last rows, and a first row past the last is empty.
  CDataCore sheet;
  EXPECT_TRUE(sheet.isHeaderEmpty());
  sheet.resize(4, 3);
  EXPECT_TRUE(sheet.isHeaderEmpty());
  sheet.setInt64(0, 1, 50);  // widths are row 0, not row 1
  EXPECT_TRUE(sheet.isHeaderEmpty());
  sheet.cellAt(1, 2)->flag = 1;  // any non-zero byte counts
  EXPECT_FALSE(sheet.isHeaderEmpty());
  EXPECT_TRUE(sheet.isColumnEmpty(1, 1, 3));
  EXPECT_FALSE(sheet.isColumnEmpty(2, 1, 3));
  EXPECT_TRUE(sheet.isColumnEmpty(2, 2, 3));
  EXPECT_TRUE(sheet.isColumnEmpty(2, 3, 1));  // empty row range
}

}  // namespace
