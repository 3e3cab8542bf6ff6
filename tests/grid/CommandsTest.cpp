// The grid's edit commands and their small dialogs, driven through the window: statistics
// formulas, insert, sort with its scope question, go to, table size, split settings,
// banded rows, the edit lock, and the clipboard.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "grid/GridDialogs.h"
#include "platform/resources/Resources.h"
#include "platform/testdriver/AnswerScript.h"
#include "resources/GridIds.h"
#include "store/memory/Alloc.h"
#include "tests/grid/GridFixture.h"
#include "tests/support/ClipboardText.h"
#include "tests/support/Picture.h"
#include "tests/support/Scratch.h"
#include "tests/support/TextConvert.h"

using testsupport::u8;

// Fixture helpers that reset the sheet, set the edit lock and read back what the scripted dialogs
// and message boxes were asked.
class CommandsTest : public GridTest {
 protected:
  // A fresh sheet of rows x cols with empty undo lists.
  void fresh(int32_t rows, int32_t cols) {
    // The command manager is cleared before the sheet, so every test's undo count starts at zero.
    grid->mComManag.clear();
    core().clear();
    sheet(rows, cols);
  }
  void lock(bool on) { core().mAttrs[ATTR_EDIT_LOCK].value = on ? 1 : 0; }
  size_t undoSteps() const { return grid->mComManag.mUndoList.size(); }
  // The texts of the message boxes shown since `from`.
  static std::vector<std::u16string> messages(const testdriver::AnswerScript& answers, size_t from = 0) {
    std::vector<std::u16string> out;
    for (size_t i = from; i < answers.calls().size(); ++i)
      if (answers.calls()[i].call.kind == u"MessageBoxW") out.push_back(answers.calls()[i].call.args[0]);
    return out;
  }
  // Counts every DialogBoxParamW call whose template argument equals `id`, across all calls
  // recorded so far.
  static size_t dialogsAsked(const testdriver::AnswerScript& answers, const std::u16string& id) {
    size_t n = 0;
    for (const auto& r : answers.calls()) n += r.call.kind == u"DialogBoxParamW" && r.call.args[0] == id;
    return n;
  }
  // Reads the Unicode text on the clipboard: "<not open>" when the clipboard cannot be opened, and
  // empty when it holds no such text.
  std::u16string clipboard() {
    std::u16string text;
    if (!OpenClipboard(main)) return u"<not open>";
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
      text = static_cast<const char16_t*>(GlobalLock(h));
      GlobalUnlock(h);
    }
    CloseClipboard();
    return text;
  }
};

// Rows 1..5 of a 6 x 5 sheet: column 1 holds 1..5, column 2 -3 and -7, column 3 two
// texts and a third at (3, 3), column 4 10 at row 3.
TEST_F(CommandsTest, StatisticsGoBelowOrBesideTheSelectionAndUndoInTwoSteps) {
  struct Case {
    const char* name;
    Range selection;
    UINT id;
    int32_t row, col;  // where the result lands
    double value;
    uint64_t rows, cols;  // the sheet afterwards
  } cases[] = {
      {"sum of one row reaching the last column", {3, 2, 3, 4}, ID_FORMULA_SUM, 3, 5, 10, 6, 6},
      {"maximum of negatives", {1, 2, 2, 2}, ID_FORMULA_SUM + 3, 3, 2, -3, 6, 5},
      {"minimum of texts overwrites the cell below", {1, 3, 2, 3}, ID_FORMULA_MIN, 3, 3, 0, 6, 5},
      {"count of a whole column counts empty cells", {0, 2, 0, 2}, ID_FORMULA_SUM + 2, 6, 2, 5, 7, 5},
      {"average of the whole sheet", {0, 0, 0, 0}, ID_FORMULA_SUM + 1, 6, 1, 3, 7, 5},
      {"whole rows: column by column below them", {1, 0, 2, 0}, ID_FORMULA_SUM, 3, 1, 3, 6, 5},
      {"one whole row: beside it", {2, 0, 2, 0}, ID_FORMULA_SUM, 2, 5, 2 - 7, 6, 6},
  };
  for (const auto& c : cases) {
    fresh(6, 5);
    for (int r = 1; r <= 5; ++r) core().setInt64(r, 1, r);
    core().setInt64(1, 2, -3);
    core().setInt64(2, 2, -7);
    core().setText(1, 3, u"a");
    core().setText(2, 3, u"b");
    core().setText(3, 3, u"c");
    core().setInt64(3, 4, 10);
    // The target cell's text before the command, for checking that undo restores it.
    const std::u16string before = core().getText(c.row, c.col);
    select(c.selection);
    command(c.id);
    EXPECT_EQ(core().mRowCount, c.rows) << c.name;
    EXPECT_EQ(core().mColCount, c.cols) << c.name;
    EXPECT_EQ(core().cellAt(c.row, c.col)->kind, CELL_DOUBLE) << c.name;
    EXPECT_DOUBLE_EQ(core().getDouble(c.row, c.col), c.value) << c.name;
    const bool grew = c.rows != 6 || c.cols != 5;
    // Growing the sheet is its own undo step, taken before the step that writes the result.
    EXPECT_EQ(undoSteps(), grew ? 2u : 1u) << c.name;
    command(ID_UNDO);
    // Undoing the write alone leaves a grown sheet with an empty result cell; a second undo
    // removes the growth.
    EXPECT_EQ(core().getText(c.row, c.col), grew ? u"" : before) << c.name;
    if (grew) command(ID_UNDO);
    EXPECT_EQ(core().mRowCount, 6u) << c.name;
    EXPECT_EQ(core().mColCount, 5u) << c.name;
    EXPECT_EQ(core().getText(c.row, c.col), before) << c.name;
  }
}

TEST_F(CommandsTest, StatisticsOfNothingVisibleWriteNothingAndLockedSheetsStay) {
  fresh(6, 5);
  core().setInt64(3, 1, 4);
  core().mDatas[3][0].flag = 1;  // row 3 hidden
  core().rowsChanged();          // as the commands that hide rows report it
  // The loop runs through all five statistics; with the only selected row hidden, none may add a
  // column or an undo step.
  for (UINT id = ID_FORMULA_SUM; id <= ID_FORMULA_MIN; ++id) {
    select({3, 1, 3, 4});
    command(id);
    EXPECT_EQ(core().mColCount, 5u) << id;
    EXPECT_EQ(undoSteps(), 0u) << id;
  }
  // A hidden row inside a column's range is left out of the count.
  select({1, 1, 4, 1});
  // A count over rows 1 to 4 with row 3 hidden gives 3, written in row 5.
  command(ID_FORMULA_SUM + 2);
  EXPECT_DOUBLE_EQ(core().getDouble(5, 1), 3);

  fresh(6, 5);
  core().setInt64(5, 1, 4);
  lock(true);
  // A whole column on a locked sheet must neither add the result row nor take an undo step.
  select({0, 1, 0, 1});
  command(ID_FORMULA_SUM);
  EXPECT_EQ(core().mRowCount, 6u);
  EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(CommandsTest, InsertFollowsTheSelectionShape) {
  struct Case {
    const char* name;
    Range selection;
    UINT id;
    uint64_t rows, cols;
  } cases[] = {
      {"a block of cells", {2, 2, 3, 3}, ID_INSERT1, 10, 6},
      {"the whole sheet", {0, 0, 0, 0}, ID_INSERT1, 10, 6},
      {"rows 5 to 7", {5, 0, 7, 0}, ID_INSERT1, 11, 6},
      {"column 2, twice", {0, 2, 0, 2}, ID_INSERT2, 10, 8},
  };
  for (const auto& c : cases) {
    fresh(10, 6);
    core().setInt64(5, 2, 55);
    select(c.selection);
    command(c.id);
    EXPECT_EQ(core().mRowCount, c.rows) << c.name;
    EXPECT_EQ(core().mColCount, c.cols) << c.name;
    const int32_t row = 5 + static_cast<int32_t>(c.rows - 10), col = 2 + static_cast<int32_t>(c.cols - 6);
    EXPECT_EQ(core().getInt64(row, col), 55) << c.name;
  }
  // Ctrl+I over whole rows inserts one row before the top row.
  fresh(10, 6);
  core().setInt64(5, 2, 55);
  select({5, 0, 7, 0});
  key('I', testdriver::Ctrl);
  EXPECT_EQ(core().getInt64(6, 2), 55);
  EXPECT_EQ(core().getInt64(5, 2), 0);
}

TEST_F(CommandsTest, SortAsksTheScopeOnlyForOneColumn) {
  testdriver::AnswerScript answers;
  struct Case {
    const char* name;
    Range selection;
    std::vector<std::u16string> choice;  // the scope dialog's answer; empty: not asked
    LONG_PTR button;
    int64_t b2, c2;  // B2 and C2 afterwards
  } cases[] = {
      {"cancelled", {2, 2, 9, 2}, {}, IDCANCEL, 9, 90},
      {"expand", {2, 2, 9, 2}, {u"1001:1", u"1002:0"}, IDOK, 2, 20},
      {"the selection alone", {2, 2, 9, 2}, {u"1001:0", u"1002:1"}, IDOK, 2, 90},
      {"several columns sort without asking", {2, 2, 9, 3}, {}, 0, 2, 20},
      {"one cell does nothing", {4, 2, 4, 2}, {}, 0, 9, 90},
  };
  for (const auto& c : cases) {
    fresh(10, 5);
    for (int r = 2; r <= 9; ++r) {
      // Column 2 descends from 9 to 2 and column 3 holds ten times that, so B2 and C2 show whether
      // column 3 moved with column 2.
      core().setInt64(r, 2, 11 - r);  // 9 .. 2
      core().setInt64(r, 3, (11 - r) * 10);
    }
    // The dialog count before this case, so only this case's scope questions are measured.
    const size_t asked = dialogsAsked(answers, u"131");
    // Button 0 means no question is expected, so nothing is queued; a queued answer left unused
    // would fail the unanswered check below.
    if (c.button) answers.answer(u"DialogBoxParamW", c.button, c.choice);
    select(c.selection);
    command(ID_SORT_UP);
    // The scope dialog must be shown exactly once when an answer was queued and the selection is a
    // single column, and never otherwise.
    EXPECT_EQ(dialogsAsked(answers, u"131") - asked, c.button && c.selection.left == c.selection.right ? 1u : 0u)
        << c.name;
    EXPECT_EQ(core().getInt64(2, 2), c.b2) << c.name;
    EXPECT_EQ(core().getInt64(2, 3), c.c2) << c.name;
  }
  EXPECT_EQ(answers.unanswered(), 0u);
  // Alt+D arrives as the descending command and sorts several columns at once.
  fresh(10, 5);
  for (int r = 2; r <= 9; ++r) core().setInt64(r, 2, r);
  select({2, 2, 9, 3});
  command(ID_SORT_DOWN);
  EXPECT_EQ(core().getInt64(2, 2), 9);
}

TEST_F(CommandsTest, GoToClampsAndRefusesWhatIsNoRowNumber) {
  testdriver::AnswerScript answers;
  struct Case {
    const char* name;
    std::u16string row, col;
    bool refused;  // a message, then the dialog is cancelled
    Range after;
  } cases[] = {
      {"row 0, column 500", u"0", u"500", false, {1, 25, 1, 25}},
      {"inside", u" 7", u"3", false, {7, 3, 7, 3}},
      {"past the last row", u"1000", u"-4", false, {299, 1, 299, 1}},
      {"not a number", u"abc", u"3", false, {2, 2, 2, 2}},
      {"beyond 32 bits", u"4294967298", u"1", true, {2, 2, 2, 2}},
      {"below 32 bits", u"5", u"-2147483649", true, {2, 2, 2, 2}},
  };
  // Rows 0 to 299 and columns 0 to 25, so clamping lands on row 299 and column 25, and values
  // below 1 become 1.
  fresh(300, 26);
  for (const auto& c : cases) {
    select({2, 2, 2, 2});
    const size_t shown = answers.calls().size();
    answers.answer(u"DialogBoxParamW", IDOK, {u"1003=" + c.row, u"1004=" + c.col});
    // A refused entry shows a message, after which the dialog opens again and is cancelled,
    // leaving the selection at (2, 2).
    if (c.refused) {
      answers.answer(u"MessageBoxW", IDOK);
      answers.answer(u"DialogBoxParamW", IDCANCEL);
    }
    command(ID_GOTO);
    EXPECT_EQ(grid->mSelection.range, c.after) << c.name;
    const auto texts = messages(answers, shown);
    EXPECT_EQ(texts.size(), c.refused ? 1u : 0u) << c.name;
  }
  EXPECT_EQ(answers.unanswered(), 0u);
  // Ctrl+G opens the same dialog.
  answers.answer(u"DialogBoxParamW", IDOK, {u"1003=12", u"1004=4"});
  key('G', testdriver::Ctrl);
  EXPECT_EQ(grid->mSelection.range, (Range{12, 4, 12, 4}));
}

TEST_F(CommandsTest, TableSizeRefusesWithItsMessagesAndResizesAsOneCommand) {
  testdriver::AnswerScript answers;
  struct Case {
    std::u16string rows, cols;
    std::u16string message;  // empty: accepted
    int focus;               // the field that has the focus after the message
  } cases[] = {
      {u"1", u"5", u"系统行占一行，所以表格行数必须大于等于2行！", 1007},
      {u"10", u"1", u"系统列占一列，所以表格列数必须大于等于2列！", 1007},
      {u"10", u"32769", u"表格列数必须小于32768列！", 1007},
      {u"4294967298", u"5", u"输入的数字超出范围！", 1007},
      {u"10", u"4294967298", u"输入的数字超出范围！", 1008},
      {u"10", u"32768", u"", 0},
  };
  fresh(300, 26);
  for (const auto& c : cases) {
    const size_t shown = answers.calls().size();
    answers.answer(u"DialogBoxParamW", IDOK, {u"1007=" + c.rows, u"1008=" + c.cols});
    int focused = 0;
    if (!c.message.empty()) {
      answers.answer(u"MessageBoxW", IDOK);
      // The action reads the control id holding the focus when the dialog opens again after the
      // message.
      answers.actFirst(u"DialogBoxParamW", [&] { focused = GetDlgCtrlID(GetFocus()); });
      answers.answer(u"DialogBoxParamW", IDCANCEL);
    }
    command(ID_TABLE_SIZE);
    EXPECT_EQ(focused, c.focus) << u8(c.rows) << "x" << u8(c.cols);
    const auto texts = messages(answers, shown);
    if (c.message.empty()) {
      EXPECT_TRUE(texts.empty());
      // The accepted size replaces the 300 by 26 sheet with 10 rows and 32,768 columns; the single
      // undo below brings back 26 columns.
      EXPECT_EQ(core().mRowCount, 10u);
      EXPECT_EQ(core().mColCount, 32768u);
    } else {
      ASSERT_EQ(texts.size(), 1u) << u8(c.rows) << "x" << u8(c.cols);
      EXPECT_EQ(texts[0], c.message);
      EXPECT_EQ(core().mRowCount, 300u);
    }
  }
  command(ID_UNDO);
  EXPECT_EQ(core().mColCount, 26u);
  EXPECT_EQ(answers.unanswered(), 0u);
}

TEST_F(CommandsTest, ASheetThatShrinksPullsTheSelectionBackIntoIt) {
  testdriver::AnswerScript answers;
  struct Case {
    const char* name;
    Range before;
    std::function<void()> shrink;
    Range after;
  } cases[] = {
      {"a cell below the new last row",
       {22, 4, 22, 4},
       [&] {
         answers.answer(u"DialogBoxParamW", IDOK, {u"1007=5", u"1008=3"});
         command(ID_TABLE_SIZE);
       },
       {4, 2, 4, 2}},
      {"whole columns beyond the new last one",
       {0, 3, 0, 4},
       [&] {
         answers.answer(u"DialogBoxParamW", IDOK, {u"1007=30", u"1008=3"});
         command(ID_TABLE_SIZE);
       },
       {0, 2, 0, 2}},
      {"a block in added columns, undone",
       {2, 20, 3, 28},
       [this] {
         // The block lies in the added columns; undoing the addition leaves 6 columns, so both
         // corners clamp to column 5.
         command(ID_ADD_COLS);
         select({2, 20, 3, 28});
         command(ID_UNDO);
       },
       {2, 5, 3, 5}},
      {"everything, emptied",
       {0, 0, 0, 0},
       [this] {
         // Deleting everything, then undoing and redoing, must pull the selection from (12, 3)
         // back to (1, 1).
         command(ID_DELETE);
         select({12, 3, 12, 3});
         command(ID_UNDO);
         command(ID_REDO);
       },
       {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    fresh(30, 6);
    select(c.before);
    c.shrink();
    EXPECT_EQ(grid->mSelection.range, c.after) << c.name;
  }
  EXPECT_EQ(answers.unanswered(), 0u);
}

TEST_F(CommandsTest, SplitProposesACsvPathAndChecksItsFields) {
  struct Proposal {
    std::u16string path, proposed;
  } proposals[] = {
      {u"d:\\a\\data.mvt", u"d:\\a\\data.csv"},    {u"d:\\a\\data.txt", u"d:\\a\\data.txt"},
      {u"d:\\a\\data.CSV", u"d:\\a\\data.CSV"},    {u"d:\\a.b\\data", u"d:\\a.b\\data.csv"},
      {u"/home/x/book.xlsx", u"/home/x/book.csv"}, {u"", u""},
  };
  // The extension becomes .csv unless it is already .txt or .csv in either case; a dot in a
  // directory name is not an extension, and an empty path stays empty.
  for (const auto& p : proposals) EXPECT_EQ(proposedSplitPath(p.path), p.proposed) << u8(p.path);

  testdriver::AnswerScript answers;
  testsupport::ScratchDir dir;
  const std::u16string target = dir.path("part.csv");
  struct Case {
    std::vector<std::u16string> fields;
    std::u16string message;
  } cases[] = {
      {{u"1004="}, u"分割份数不能为空！"},
      {{u"1001:1", u"1002:0", u"1003="}, u"分割行数不能为空！"},
      {{u"1001:1", u"1002:0", u"1003=0"}, u"分割行数必须大于0！"},
      {{u"1004=-3"}, u"分割份数必须大于0！"},
      {{u"1004=4294967298"}, u"输入的数字超出范围！"},
      {{u"1004=2", u"1005="}, u"请选择保存文件路径！"},
  };
  fresh(5, 3);
  for (const auto& c : cases) {
    const size_t shown = answers.calls().size();
    // Each invalid entry is answered with OK, then the message, then a cancel of the dialog as it
    // opens again.
    answers.answer(u"DialogBoxParamW", IDOK, c.fields);
    answers.answer(u"MessageBoxW", IDOK);
    answers.answer(u"DialogBoxParamW", IDCANCEL);
    command(ID_SPLIT_FILE);
    const auto texts = messages(answers, shown);
    ASSERT_EQ(texts.size(), 1u) << u8(c.message);
    EXPECT_EQ(texts[0], c.message);
  }
  // Accepted: the split runs after the dialog has closed.
  for (int r = 1; r < 5; ++r) core().setInt64(r, 1, r);
  answers.answer(u"DialogBoxParamW", IDOK, {u"1004=2", u"1005=" + target});
  key('K', testdriver::Ctrl);
  size_t files = 0;
  // Counts only the regular files directly inside the scratch directory.
  for (const auto& e : std::filesystem::directory_iterator(dir.native(""))) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);
  EXPECT_EQ(answers.unanswered(), 0u);
}

TEST_F(CommandsTest, BandedRowsToggleAndUndoAlsoWhenLocked) {
  fresh(10, 4);
  lock(true);
  // Banded rows toggle even while the sheet is locked, and each toggle is its own undo step.
  command(ID_BANDED_ROWS);
  EXPECT_EQ(core().mAttrs[ATTR_BANDED_ROWS].value, 1u);
  command(ID_BANDED_ROWS);
  EXPECT_EQ(core().mAttrs[ATTR_BANDED_ROWS].value, 0u);
  command(ID_UNDO);
  EXPECT_EQ(core().mAttrs[ATTR_BANDED_ROWS].value, 1u);
  command(ID_UNDO);
  EXPECT_EQ(core().mAttrs[ATTR_BANDED_ROWS].value, 0u);
}

TEST_F(CommandsTest, ALockedSheetRefusesEveryEditButCopies) {
  fresh(10, 4);
  core().setInt64(2, 2, 5);
  core().setInt64(3, 2, 1);
  ASSERT_TRUE(testsupport::putClipboardText(u"x\ty"));
  lock(true);
  // Each command runs on whole rows 2 and 3 of a locked sheet and must leave the values, kinds,
  // size and undo list as they were.
  for (UINT id : {ID_PASTE, ID_CLEAR, ID_CUT, ID_KIND_EXPRTK, ID_KIND_C, ID_KIND_PYTHON, ID_KIND_TEXT, ID_FILTER,
                  ID_SORT_UP, ID_INSERT1, ID_ADD_ROWS, ID_ADD_COLS, ID_RESTORE_SIZES}) {
    select({2, 0, 3, 0});
    command(id);
    EXPECT_EQ(core().getInt64(2, 2), 5) << id;
    EXPECT_EQ(core().cellAt(2, 2)->kind, CELL_INT64) << id;
    EXPECT_EQ(core().mRowCount, 10u) << id;
    EXPECT_EQ(core().mColCount, 4u) << id;
    EXPECT_EQ(undoSteps(), 0u) << id;
  }
  // The filter command must not have started a batch filter on the locked sheet.
  EXPECT_EQ(grid->mBatchFilter, 0);
  // The cut above still copied.
  EXPECT_NE(clipboard(), u"x\ty");
}

TEST_F(CommandsTest, CopyCutAndPasteGoThroughTheClipboard) {
  fresh(10, 5);
  core().setInt64(1, 1, 1);
  core().setText(1, 2, u"二");
  core().setInt64(2, 1, 3);
  core().setDouble(2, 2, 4.5);
  select({1, 1, 2, 2});
  key('C', testdriver::Ctrl);
  // Columns are separated by tabs and rows by a line break with none after the last row; the
  // double is copied as 4.5.
  EXPECT_EQ(clipboard(), u"1\t二\n3\t4.5");
  select({5, 3, 5, 3});
  key('V', testdriver::Ctrl);
  EXPECT_EQ(core().getInt64(5, 3), 1);
  EXPECT_EQ(core().getText(5, 4), u"二");
  // Pasting at (5, 3) fills the 2 by 2 block to (6, 4) in one undo step, keeping the double's
  // kind.
  EXPECT_EQ(core().cellAt(6, 4)->kind, CELL_DOUBLE);
  EXPECT_EQ(undoSteps(), 1u);
  // The clipboard was closed again: the test can open it.
  ASSERT_TRUE(OpenClipboard(main));
  // While another window holds it open, paste does nothing.
  select({8, 1, 8, 1});
  command(ID_PASTE);
  EXPECT_EQ(core().getText(8, 1), u"");
  CloseClipboard();
  // Cut: copied, then the selection deleted as one command.
  select({5, 3, 6, 4});
  key('X', testdriver::Ctrl);
  EXPECT_EQ(clipboard(), u"1\t二\n3\t4.5");
  EXPECT_EQ(core().getText(5, 4), u"");
  command(ID_UNDO);
  EXPECT_EQ(core().getText(5, 4), u"二");
  // Clear (Delete) empties the visible selected cells only.
  core().mDatas[6][0].flag = 1;
  core().rowsChanged();  // as the commands that hide rows report it
  select({5, 3, 6, 4});
  key(VK_DELETE);
  EXPECT_EQ(core().getText(5, 3), u"");
  // Hidden row 6 keeps its 3, while the visible row 5 is emptied; one undo restores it.
  EXPECT_EQ(core().getInt64(6, 3), 3);
  command(ID_UNDO);
  EXPECT_EQ(core().getInt64(5, 3), 1);
}

// A copy that cannot put its text on the clipboard reports it, and Cut then deletes
// nothing; the clipboard keeps what it held.
TEST_F(CommandsTest, ACutWhoseCopyFailsDeletesNothing) {
  struct Case {
    const char* name;
    std::function<void()> before, after;
  } cases[] = {
      {"the clipboard held open by another window", [&] { ASSERT_TRUE(OpenClipboard(main)); },
       [] { CloseClipboard(); }},
      {"no memory for the clipboard's block", [] { platform::failGlobalAllocs(1); },
       [] { platform::failGlobalAllocs(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(6, 4);
    core().setText(2, 2, u"kept");
    ASSERT_TRUE(testsupport::putClipboardText(u"before"));
    select({2, 2, 2, 2});
    c.before();
    // The copy reports its failure through its false result.
    EXPECT_FALSE(grid->mOps.copy());
    c.before();
    key('X', testdriver::Ctrl);
    c.after();
    // The cut must neither delete the cell, take an undo step, nor replace the clipboard's text.
    EXPECT_EQ(core().getText(2, 2), u"kept");
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_EQ(clipboard(), u"before");
  }
}

TEST_F(CommandsTest, KindsAddRowsAndRestoreSizes) {
  fresh(10, 5);
  core().setText(2, 2, u"1+2");
  select({2, 2, 3, 2});
  command(ID_KIND_EXPRTK);
  EXPECT_EQ(core().cellAt(2, 2)->kind, CELL_EXPRTK);
  command(ID_KIND_TEXT);
  EXPECT_EQ(core().cellAt(2, 2)->kind, CELL_TEXT);
  command(ID_ADD_ROWS);
  command(ID_ADD_COLS);
  EXPECT_EQ(core().mRowCount, 310u);
  EXPECT_EQ(core().mColCount, 31u);
  core().setInt64(0, 3, 120);
  core().setInt64(4, 0, 40);
  select({0, 0, 0, 0});
  command(ID_RESTORE_SIZES);
  EXPECT_EQ(core().getInt64(0, 3), 0);
  EXPECT_EQ(core().getInt64(4, 0), 0);
  command(ID_UNDO);
  command(ID_UNDO);
  EXPECT_EQ(core().getInt64(0, 3), 120);
  EXPECT_EQ(core().getInt64(4, 0), 40);
}

// A growth the sheet cannot allocate shows the sheet's message and leaves the sheet and the
// undo list as they were, at whichever row allocation it fails.
TEST_F(CommandsTest, GrowthThatCannotBeAllocatedChangesNothing) {
  testdriver::AnswerScript answers;
  struct Case {
    const char* name;
    Range selection;
    UINT id;
    std::vector<std::u16string> dialog;  // the table-size dialog's fields, when it asks
  } cases[] = {
      {"table size", {1, 1, 1, 1}, ID_TABLE_SIZE, {u"1007=40", u"1008=30"}},
      {"statistics below a whole column", {0, 2, 0, 2}, ID_FORMULA_SUM, {}},
      {"statistics beside a whole row", {2, 0, 2, 0}, ID_FORMULA_SUM, {}},
      {"add rows", {1, 1, 1, 1}, ID_ADD_ROWS, {}},
      {"paste beyond the edge", {9, 5, 9, 5}, ID_PASTE, {}},
  };
  for (const auto& c : cases) {
    bool grew = false;
    // Run n makes the nth row allocation fail; once a run grows the sheet, the command completed
    // without reaching that failure and the loop ends.
    for (int64_t n = 1; n < 1000 && !grew; ++n) {
      fresh(10, 6);
      for (int r = 1; r < 10; ++r) core().setInt64(r, 2, r);
      // Pasting this 2 by 3 block at (9, 5) of a 10 by 6 sheet reaches row 10 and column 7, so the
      // paste must grow the sheet.
      ASSERT_TRUE(testsupport::putClipboardText(u"a\tb\tc\nd\te\tf"));
      select(c.selection);
      if (!c.dialog.empty()) answers.answer(u"DialogBoxParamW", IDOK, c.dialog);
      const size_t shown = messages(answers).size();
      allocfail::failNth(n, allocfail::ROWS);
      command(c.id);
      // A run counts as failed only if the armed failure was used up and a new message appeared.
      const bool failed = allocfail::armed() == false && messages(answers).size() > shown;
      allocfail::failNth(0);
      grew = core().mRowCount != 10 || core().mColCount != 6;
      // A run that did not grow must leave no undo step, row 9 intact and a sheet whose integrity
      // check reports nothing.
      if (!grew) {
        EXPECT_TRUE(failed) << c.name << " at " << n;
        EXPECT_EQ(undoSteps(), 0u) << c.name << " at " << n;
        EXPECT_EQ(core().getInt64(9, 2), 9) << c.name << " at " << n;
        EXPECT_EQ(core().integrityCheck(), "") << c.name << " at " << n;
      }
    }
    // Some run below 1000 must let the command complete, or the failing runs above tested nothing.
    EXPECT_TRUE(grew) << c.name;
  }
}

// The four dialogs as they open, for the eye: every text of a control fits the control.
TEST_F(CommandsTest, DialogPicturesAndTextsThatFit) {
  struct Case {
    int id;
    DLGPROC proc;
    const char* file;
  } cases[] = {
      {129, splitSettingsDialogProc, "dialog_split.png"},
      {130, tableSizeDialogProc, "dialog_table_size.png"},
      {131, sortScopeDialogProc, "dialog_sort_scope.png"},
      {151, gotoDialogProc, "dialog_goto.png"},
  };
  // The path is set before the dialogs open, so the split dialog has a path to start from.
  grid->mPath = u"/data/sales.mvt";
  for (const auto& c : cases) {
    // Each dialog opens modeless with the grid as its parameter, except the dialog with id 131,
    // which is given 0.
    HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(c.id), grid->mHwnd, c.proc,
                                     c.id == 131 ? 0 : reinterpret_cast<LPARAM>(grid));
    ASSERT_NE(dialog, nullptr) << c.id;
    ShowWindow(dialog, SW_SHOWNORMAL);
    testdriver::pumpUntilIdle();
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDOK))) << c.id;
    if (c.id == 129 || c.id == 131) {
      // The two choices are one group: clicking one clears the other.
      const int checked = c.id == 129 ? 1002 : 1001, other = c.id == 129 ? 1001 : 1002;
      EXPECT_EQ(IsDlgButtonChecked(dialog, checked), BST_CHECKED);
      SendMessageW(GetDlgItem(dialog, other), BM_CLICK, 0, 0);
      EXPECT_EQ(IsDlgButtonChecked(dialog, checked), BST_UNCHECKED) << c.id;
      SendMessageW(GetDlgItem(dialog, checked), BM_CLICK, 0, 0);
      testdriver::pumpUntilIdle();
    }
    testdriver::saveWindowPng(dialog, testsupport::picturePath("grid", c.file).string());
    HDC dc = GetDC(dialog);
    // The dialog's own font is selected into the device context, so the text is measured as the
    // dialog draws it.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    for (const auto& item : platform::resources::findDialog(MAKEINTRESOURCEW(c.id))->items) {
      if (item.cls == u"EDIT" || item.text.empty()) continue;
      RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
      // The resource rectangle is in dialog units; MapDialogRect turns it into pixels for
      // comparison with the text's extent.
      MapDialogRect(dialog, &r);
      SIZE size{};
      GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
      // Button styles from BS_CHECKBOX up draw a box or circle, so 16 pixels of the width are kept
      // for it.
      const bool box = item.cls == u"BUTTON" && (item.style & 0xF) >= BS_CHECKBOX;  // room for the box
      // The number of text lines that fit the control's height, never below 1; the inner max
      // avoids dividing by a zero text height.
      const int lines = std::max<int>(1, (r.bottom - r.top) / std::max<int>(1, size.cy));
      // The text must fit in the line count times the usable width: a 40-pixel-wide, 20-pixel-tall
      // control with 8-pixel-high text holds 2 lines, or 80 pixels of text.
      EXPECT_LE(size.cx, lines * (r.right - r.left - (box ? 16 : 0))) << c.id << " " << u8(item.text);
    }
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
  }
}
