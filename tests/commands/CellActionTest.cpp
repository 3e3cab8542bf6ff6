/*
 * These tests cover CCellAction's typed fills, script fills, kind changes and pastes on a
 * CDataCore through a Selection. Each test builds an action and hands it to an iComManag, either
 * directly or through expectRunUndoRedo, then checks texts, cell kinds, sheet size and the text
 * pool. Some tests inspect what an action records before it runs, through mNewRecords and isEmpty,
 * and the byte layout that serialize gives for each side. FakeTable plays the clipboard for paste,
 * and the last test probes internActionText's keying on its own.
 */
#include "commands/CellAction.h"

#include <gtest/gtest.h>

#include "store/pool/TextKey.h"
#include "tests/support/SheetSnapshot.h"
#include "tests/support/TextConvert.h"

namespace {

// This converts UTF-16 texts to std::string so expectations and failure messages can compare them.
constexpr auto& show = testsupport::u8;

// A clipboard table as the paste reads it: lines, width, nextRow().
struct FakeTable {
  // The width is the longest row, so {{a,b},{c}} has width 2. The lines vector gets one zero entry
  // per row.
  explicit FakeTable(std::vector<std::vector<std::u16string>> rows) : rows(std::move(rows)) {
    for (const auto& r : this->rows) width = std::max<uint64_t>(width, r.size());
    lines.resize(this->rows.size());
  }
  // Once the rows run out, this returns an empty row rather than reading past the end.
  std::vector<std::u16string> nextRow() {
    return next < rows.size() ? rows[next++] : std::vector<std::u16string>{};
  }
  std::vector<std::vector<std::u16string>> rows;
  std::vector<int> lines;
  uint64_t width = 0;
  size_t next = 0;
};

struct CellEdits : ::testing::Test {
  void select(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    sel = Selection{top, left, Range{top, left, bottom, right}};
  }
  CCellAction* action() { return new CCellAction(&core, &sel); }
  // The tests below treat flag 1 on the row's column-0 cell as hiding that row.
  void hideRow(int32_t r) { core.cellAt(r, 0)->flag = 1; }
  std::string textAt(int32_t r, int32_t c) { return show(core.getText(r, c)); }
  std::vector<std::string> rowTexts(int32_t r, int32_t from, int32_t to) {
    std::vector<std::string> out;
    for (int32_t c = from; c <= to; ++c) out.push_back(textAt(r, c));
    return out;
  }

  CDataCore core;
  iComManag manager;
  Selection sel;
};

using Texts = std::vector<std::string>;

// With a series, each cell gets the typed number plus its visible row offset plus its column
// offset, so (3,3) is 5+2+2=9.
TEST_F(CellEdits, IntegerSeriesCountsVisibleRowsAndColumns) {
  buildSheet(core, {{u"", u"", u""}, {u"", u"", u""}, {u"", u"", u""}});
  select(1, 1, 3, 3);
  CCellAction* a = action();
  a->fill(u"5", true);
  expectRunUndoRedo(manager, core, a);
  EXPECT_EQ(rowTexts(1, 1, 3), (Texts{"5", "6", "7"}));
  EXPECT_EQ(rowTexts(2, 1, 3), (Texts{"6", "7", "8"}));
  EXPECT_EQ(rowTexts(3, 1, 3), (Texts{"7", "8", "9"}));
  EXPECT_EQ(core.cellAt(3, 3)->kind, CELL_INT64);

  // Undo restores the empty 3×3 sheet before row 2 is hidden for the second fill.
  manager.undo();
  hideRow(2);
  CCellAction* b = action();
  b->fill(u"5", true);
  expectRunUndoRedo(manager, core, b);
  // The hidden row is skipped and left empty, and row 3 counts as the second visible row, giving
  // 6,7,8.
  EXPECT_EQ(rowTexts(2, 1, 3), (Texts{"", "", ""}));
  EXPECT_EQ(rowTexts(3, 1, 3), (Texts{"6", "7", "8"}));
}

// A text ending in a number counts by row distance from the top, hidden rows included. Row 3 gets
// Item3 while the hidden row 2 keeps "b".
TEST_F(CellEdits, TextSeriesCountsRowsFromTheTopHiddenOnesIncluded) {
  buildSheet(core, {{u"a"}, {u"b"}, {u"c"}});
  hideRow(2);
  select(1, 1, 3, 1);
  CCellAction* a = action();
  a->fill(u"Item1", true);
  expectRunUndoRedo(manager, core, a);
  EXPECT_EQ(textAt(1, 1), "Item1");
  EXPECT_EQ(textAt(2, 1), "b");
  EXPECT_EQ(textAt(3, 1), "Item3");
}

// The row in the formula's reference moves with the target row, so A1 becomes A3 two rows down.
TEST_F(CellEdits, FormulaSeriesCountsReferenceRows) {
  buildSheet(core, {{u""}, {u""}, {u""}});
  select(1, 1, 3, 1);
  CCellAction* a = action();
  a->fill(u"=LOG10(A1)", true);
  manager.add(std::unique_ptr<iCommand>(a));
  EXPECT_EQ(textAt(3, 1), "=LOG10(A3)");
  EXPECT_EQ(core.cellAt(3, 1)->kind, CELL_FORMULA);
}

struct TypedCase {
  const char16_t* typed;
  bool series;
  uint8_t kind;
  std::vector<std::string> texts;  // of the two selected cells
};

// The largest int64 as a series is repeated in both cells rather than counted past the limit. The
// manager keeps every case's command because only the sheet is rebuilt.
TEST_F(CellEdits, TypedTextsGetTheirKinds) {
  const std::vector<TypedCase> cases = {
      {u"1.5", true, CELL_DOUBLE, {"1.5", "2.5"}},
      {u"007", true, CELL_TEXT, {"7", "8"}},  // a text: its series drops the leading zeros
      {u"007", false, CELL_TEXT, {"007", "007"}},
      {u"42", false, CELL_INT64, {"42", "42"}},
      {u"9223372036854775807", true, CELL_INT64, {"9223372036854775807", "9223372036854775807"}},
      {u"=A1", false, CELL_FORMULA, {"=A1", "=A1"}},
      {u"2024-01-05", false, CELL_TEXT, {"2024-01-05", "2024-01-05"}},
  };
  for (const TypedCase& c : cases) {
    buildSheet(core, {{u"x"}, {u"y"}});
    select(1, 1, 2, 1);
    CCellAction* a = action();
    a->fill(c.typed, c.series);
    manager.add(std::unique_ptr<iCommand>(a));
    EXPECT_EQ(core.cellAt(1, 1)->kind, c.kind) << show(c.typed);
    EXPECT_EQ((Texts{textAt(1, 1), textAt(2, 1)}), c.texts) << show(c.typed);
  }
}

// The given script kind wins even for a text starting with "=", which a typed fill would make a
// formula.
TEST_F(CellEdits, ScriptFillKeepsTheScriptKindForFormulaText) {
  buildSheet(core, {{u"1"}});
  select(1, 1, 1, 1);
  CCellAction* a = action();
  a->fillScript(u"=A1", CELL_EXPRTK, false);
  expectRunUndoRedo(manager, core, a);
  EXPECT_EQ(core.cellAt(1, 1)->kind, CELL_EXPRTK);
  EXPECT_EQ(textAt(1, 1), "=A1");
}

// Cell (1,2) is already empty, so only three of the four cells get records. The empty pool
// afterwards shows that each removed text was released.
TEST_F(CellEdits, EmptyTextEmptiesCellsAndUnchangedCellsRecordNothing) {
  buildSheet(core, {{u"a", u""}, {u"5", u"7"}});
  select(1, 1, 2, 2);
  CCellAction* a = action();
  a->fill(u"", false);
  EXPECT_EQ(a->mNewRecords.size(), 3u) << "the empty cell is not recorded";
  expectRunUndoRedo(manager, core, a);
  EXPECT_TRUE(core.mPool.size() == 0);

  // An all-empty action is given to the manager but adds nothing to the undo list.
  CCellAction* again = action();
  again->fill(u"", false);
  EXPECT_TRUE(again->isEmpty());
  const size_t undoable = manager.mUndoList.size();
  manager.add(std::unique_ptr<iCommand>(again));
  EXPECT_EQ(manager.mUndoList.size(), undoable);
}

// The action lives on the stack and is never added, because only its records are checked.
TEST_F(CellEdits, RetypingTheSameValuesRecordsNothing) {
  for (const char16_t* v : {u"abc", u"12", u"0.25", u"=B1+1"}) {
    buildSheet(core, {{v, v}});
    select(1, 1, 1, 2);
    CCellAction a(&core, &sel);
    a.fill(v, false);
    EXPECT_TRUE(a.isEmpty()) << show(v);
  }
}

TEST_F(CellEdits, OverwrittenFormulaGetsItsComputedValueBackOnUndo) {
  buildSheet(core, {{u"=1+1", u"x"}});
  core.mFormulaValues[cellPos(1, 1)] = 2.0;
  select(1, 1, 1, 2);
  CCellAction* a = action();
  a->fill(u"x", false);
  expectRunUndoRedo(manager, core, a);
}

// A computed value that a row move left at a position which no longer holds a formula
// (or lies beyond the sheet) is not lost when an edit writes a formula there and is undone.
TEST_F(CellEdits, UndoKeepsAComputedValueLeftAtTheEditedPosition) {
  struct Case {
    const char* name;
    int32_t row, col;
  };
  // The cases are a text cell in the one-row sheet and row 3, past the sheet's end. manager.clear
  // between cases drops the previous case's commands.
  for (const Case& c : {Case{"a text cell", 1, 2}, Case{"beyond the sheet", 3, 1}}) {
    SCOPED_TRACE(c.name);
    buildSheet(core, {{u"1", u"x"}});
    core.mFormulaValues.clear();
    core.mFormulaValues[cellPos(c.row, c.col)] = 7.0;
    select(c.row, c.col, c.row, c.col);
    FakeTable table({{u"=A1*2"}});
    CCellAction* a = action();
    a->paste(table);
    expectRunUndoRedo(manager, core, a);
    manager.clear();
  }
}

// Changing to the Python kind empties the numeric texts 1 and 2.5 but keeps "text", and all four
// cells take the new kind.
TEST_F(CellEdits, SetKindTable) {
  buildSheet(core, {{u"1", u"2.5", u"text", u""}});
  select(1, 1, 1, 4);
  CCellAction* py = action();
  py->setKind(CELL_PYTHON);
  expectRunUndoRedo(manager, core, py);
  EXPECT_EQ(rowTexts(1, 1, 4), (Texts{"", "", "text", ""}));
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(core.cellAt(1, c)->kind, CELL_PYTHON);

  CCellAction* text = action();
  text->setKind(CELL_TEXT);
  expectRunUndoRedo(manager, core, text);
  EXPECT_EQ(core.cellAt(1, 3)->kind, CELL_TEXT);
  EXPECT_EQ(textAt(1, 3), "text");

  // On a row of numbers and a formula, changing to the text kind records nothing. The selection
  // still spans four columns while the sheet has three.
  buildSheet(core, {{u"1", u"2.5", u"=A1"}});
  CCellAction numbersToText(&core, &sel);
  numbersToText.setKind(CELL_TEXT);
  EXPECT_TRUE(numbersToText.isEmpty());
}

// Nine data rows give mRowCount 10, so the counts include row 0. Pasting 2×3 at (9,1) fills rows
// 9–10 and columns 1–3, which gives 11 rows and 4 columns.
TEST_F(CellEdits, PasteBeyondTheLastRowGrowsTheSheetAndUndoShrinksIt) {
  buildSheet(core, {{u"1"}, {u"2"}, {u"3"}, {u"4"}, {u"5"}, {u"6"}, {u"7"}, {u"8"}, {u"9"}});
  ASSERT_EQ(core.mRowCount, 10u);
  core.cellAt(9, 1)->flag = 7;  // a data flag the paste must keep
  select(9, 1, 9, 1);
  FakeTable table({{u"a", u"b", u"c"}, {u"d", u"=e", u"3.5"}});
  CCellAction* a = action();
  a->paste(table);
  expectRunUndoRedo(manager, core, a);
  EXPECT_EQ(core.mRowCount, 11u);
  EXPECT_EQ(core.mColCount, 4u);
  EXPECT_EQ(rowTexts(9, 1, 3), (Texts{"a", "b", "c"}));
  EXPECT_EQ(rowTexts(10, 1, 3), (Texts{"d", "=e", "3.5"}));
  EXPECT_EQ(core.cellAt(9, 1)->flag, 7);
  EXPECT_EQ(core.cellAt(10, 3)->kind, CELL_DOUBLE);
}

// With no buildSheet, the core starts with zero rows.
TEST_F(CellEdits, PasteIntoAnEmptySheetIsUndoneToAnEmptySheet) {
  select(1, 1, 1, 1);
  FakeTable table({{u"a", u"b"}, {u"c"}});
  CCellAction* a = action();
  a->paste(table);
  expectRunUndoRedo(manager, core, a);
  EXPECT_EQ(textAt(2, 1), "c");
  manager.undo();
  EXPECT_EQ(core.mRowCount, 0u);
  EXPECT_EQ(core.mPool.size(), 0u);
}

// An empty sheet grows to hold what is pasted, a single value as well as a table, and
// undo empties it again.
TEST_F(CellEdits, PasteIntoAnEmptySheetGrowsItForOneValueToo) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::u16string>> table;
    int32_t row, col;
    const char* text;  // what (row, col) shows afterwards
    uint64_t rows, cols;
  };
  // The sizes are one past the farthest pasted cell. For example, 42 at (3,2) gives 4 rows and 3
  // columns.
  const Case cases[] = {{"a text", {{u"x"}}, 1, 1, "x", 2, 2},
                        {"a number below the corner", {{u"42"}}, 3, 2, "42", 4, 3},
                        {"a formula", {{u"=A1"}}, 1, 1, "=A1", 2, 2},
                        {"a table", {{u"a", u"b"}, {u"c"}}, 2, 1, "c", 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDataCore empty;
    iComManag commands;
    Selection at{c.row, c.col, Range{c.row, c.col, c.row, c.col}};
    // Multi-row tables are pasted at (1,1), so the table case reads "c" at (2,1).
    if (c.table.size() > 1) at = Selection{1, 1, Range{1, 1, 1, 1}};
    FakeTable table(c.table);
    auto* a = new CCellAction(&empty, &at);
    a->paste(table);
    expectRunUndoRedo(commands, empty, a);
    EXPECT_EQ(show(empty.getText(c.row, c.col)), c.text);
    EXPECT_EQ(empty.mRowCount, c.rows);
    EXPECT_EQ(empty.mColCount, c.cols);
    commands.undo();
    EXPECT_EQ(empty.mRowCount, 0u);
    EXPECT_EQ(empty.mPool.size(), 0u);
  }
}

// A paste whose corner is near the largest row and column is cut at the sheet's limits
// (the sanitizer build sees any overflow of the positions). Only prepared: running it
// would need a sheet of 2^31 rows.
TEST_F(CellEdits, PasteAtTheLastRowAndColumnIsCutThere) {
  buildSheet(core, {{u"x"}});
  // Only the corner cell fits, giving one record and a new size of last+1 both ways. The action is
  // deleted because it is never handed to a manager.
  const int32_t last = INT32_MAX - 1;
  select(last, last, last, last);
  FakeTable table({{u"a", u"b", u"c"}, {u"d", u"e", u"f"}, {u"g"}});
  CCellAction* a = action();
  a->paste(table);
  ASSERT_EQ(a->mNewRecords.size(), 1u);
  EXPECT_EQ(a->mNewRecords[0].row, last);
  EXPECT_EQ(a->mNewRecords[0].col, last);
  EXPECT_EQ(a->mNewRows, INT32_MAX);
  EXPECT_EQ(a->mNewCols, INT32_MAX);
  delete a;
}

TEST_F(CellEdits, ShortLinesLeaveTheCellsToTheirRightAlone) {
  buildSheet(core, {{u"x", u"y"}, {u"z", u"w"}});
  select(1, 1, 1, 1);
  FakeTable table({{u"a", u"b"}, {u"c"}});
  CCellAction* a = action();
  a->paste(table);
  manager.add(std::unique_ptr<iCommand>(a));
  EXPECT_EQ(rowTexts(2, 1, 2), (Texts{"c", "w"}));
}

// A single pasted value is repeated, never a series (Ctrl+V holds Ctrl), where the
// same value typed as a series counts on.
TEST_F(CellEdits, SingleValuePasteRepeatsTheValue) {
  buildSheet(core, {{u"", u""}, {u"", u""}});
  select(1, 1, 2, 2);
  FakeTable table({{u"7"}});
  CCellAction* a = action();
  a->paste(table);
  expectRunUndoRedo(manager, core, a);
  EXPECT_EQ(rowTexts(2, 1, 2), (Texts{"7", "7"}));

  // The same 2×2 filled with a typed series counts on from 1, so row 2 gives 2 and 3.
  CCellAction* typed = action();
  typed->fill(u"1", true);
  manager.add(std::unique_ptr<iCommand>(typed));
  EXPECT_EQ(rowTexts(2, 1, 2), (Texts{"2", "3"}));
}

TEST_F(CellEdits, RecordLayoutFollowsTheSideInEffect) {
  buildSheet(core, {{u"old"}});
  select(1, 1, 1, 1);
  CCellAction* a = action();
  a->setFromText(1, 1, u"5");
  manager.add(std::unique_ptr<iCommand>(a));
  const std::string applied = a->serialize();
  // The 40-byte header starts with three int64 fields, and the applied side adds one 18-byte
  // record. The record's byte at offset 8 holds the kind, and the byte at offset 9 holds 0xFF.
  ASSERT_EQ(applied.size(), 40u + 18u);
  int64_t kind, n, m;
  std::memcpy(&kind, applied.data(), 8);
  std::memcpy(&n, applied.data() + 8, 8);
  std::memcpy(&m, applied.data() + 16, 8);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(applied[40 + 8], char(CELL_INT64));
  EXPECT_EQ(uint8_t(applied[40 + 9]), 0xFF);

  manager.undo();
  const std::string undone = a->serialize();
  ASSERT_EQ(undone.size(), 40u + 18u + 16u + 8u) << "the old text travels in the text table";
  uint64_t key, len;
  // Offsets 58 and 66 are the text table entry just after the record (40+18): the key of "old",
  // then a length of 8.
  std::memcpy(&key, undone.data() + 58, 8);
  std::memcpy(&len, undone.data() + 66, 8);
  EXPECT_EQ(key, textKey(u"old"));
  EXPECT_EQ(len, 8u);
}

// A key of 0 with an empty text returns 0 and stores nothing. The same text at the same key
// returns that key again. A different text asking for a held key probes to the next one, 10 to 11.
TEST(InternActionText, ProbesPastAKeyHeldByAnotherText) {
  TextMap map;
  EXPECT_EQ(internActionText(0, u"", map), 0u);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(internActionText(10, u"a", map), 10u);
  EXPECT_EQ(internActionText(10, u"a", map), 10u);
  EXPECT_EQ(internActionText(10, u"b", map), 11u);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.find(11)->second.size(), 4u);
}

}  // namespace
