// Find and replace: the number rules, modes, wrap, counting, replacing with undo, the
// regular-expression failures and the two dialogs, driven through the grid's commands
// and the dialogs' controls.
#include <string>
#include <vector>

#include "grid/FindPattern.h"
#include "platform/CodePage.h"
#include "platform/resources/Resources.h"
#include "platform/testdriver/AnswerScript.h"
#include "resources/GridFindResources.h"
#include "resources/GridIds.h"
#include "tests/grid/GridFixture.h"
#include "tests/support/Picture.h"

namespace {

struct FindOptions {
  int32_t mode = FIND_NORMAL;
  bool wholeCell = false;
  bool matchCase = false;
  bool wrap = true;
};

class FindTest : public GridTest {
 protected:
  // Column 1 from row 2 down; an entry starting with ' is stored as text as it stands,
  // any other is typed (numbers become numbers).
  void column(const std::vector<std::u16string>& cells) {
    // The sheet has four columns and two more rows than the data needs, with row 1 left empty
    // above the data. Each call replaces the whole sheet, so no case sees the cells of the one
    // before.
    sheet(static_cast<int32_t>(cells.size()) + 3, 4);
    int32_t row = 2;
    for (const std::u16string& c : cells) {
      // Stripping the apostrophe and storing the rest with setText keeps digits such as "123" a
      // text cell, where setTextTyped would turn them into an integer that the number rules treat
      // differently.
      if (!c.empty() && c[0] == u'\'') core().setText(row, 1, c.substr(1));
      else core().setTextTyped(row, 1, c.c_str());
      ++row;
    }
  }
  // Writes straight into the grid fields that the find commands and both dialogs read, without
  // going through any dialog control.
  void state(const std::u16string& text, FindOptions o = {}) {
    grid->mFindText = text;
    grid->mFindMode = o.mode;
    grid->mWholeCell = o.wholeCell;
    grid->mMatchCase = o.matchCase;
    grid->mWrapAround = o.wrap;
  }
  void select(int32_t row, int32_t col) { grid->selectCell(row, col); }
  // The found cell is read back as the top-left corner of the selection, as (row, column).
  std::pair<int32_t, int32_t> current() const { return {grid->mSelection.range.top, grid->mSelection.range.left}; }
  // Reads the result line, control 1023, of the given dialog. Text longer than the 512-unit buffer
  // comes back cut short by GetDlgItemTextW.
  std::u16string result(HWND dialog) const {
    char16_t buffer[512] = {};
    GetDlgItemTextW(dialog, 1023, buffer, 512);
    return buffer;
  }
  // The click is followed by a pump, so the dialog's handler has run before the test reads the
  // grid's state.
  void press(HWND dialog, int id) {
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    testdriver::pumpUntilIdle();
  }
};

}  // namespace

// For "\\0x" the expected string is built with an explicit length of 2, because a char16_t literal
// would stop at the NUL. An unknown escape such as \q drops only the backslash.
TEST(FindText, UnescapeResolvesEscapesAndKeepsATrailingBackslash) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"a\\tb", u"a\tb"},
      {u"\\n\\r\\T\\b\\f", u"\n\r\t\b\f"},
      {u"\\0x", std::u16string(u"\0x", 2)},
      {u"a\\\\b", u"a\\b"},
      {u"\\q", u"q"},
      {u"end\\", u"end\\"},
      {u"\\", u"\\"},
      {u"", u""},
  };
  // The trace narrows each UTF-16 unit to a char, which is enough for these ASCII inputs.
  for (const Case& c : cases) EXPECT_EQ(unescapeFind(c.in), c.out) << std::string(c.in.begin(), c.in.end());
}

// Each case rebuilds column 1 and searches forward from (1,1). An expected row of 0 means the
// search must leave the selection where it started.
TEST_F(FindTest, FindNextFollowsTheNumberRulesInEveryMode) {
  // Aggregate order is mode, whole cell, match case, wrap. So {FIND_REGEX, false, true} is a
  // case-sensitive regex over part of a cell.
  const FindOptions regex{FIND_REGEX}, escaped{FIND_EXTENDED}, whole{FIND_NORMAL, true};
  struct Case {
    const char* name;
    std::vector<std::u16string> cells;  // column 1 from row 2
    std::u16string find;
    FindOptions options;
    int32_t row;  // the row found, 0 for none
  } cases[] = {
      {"a text pattern never finds an integer", {u"-5"}, u"-", {}, 0},
      {"part of a text", {u"7", u"x12y"}, u"12", {}, 3},
      {"part of an integer", {u"abc", u"123"}, u"12", {}, 3},
      {"an integer pattern finds part of a decimal", {u"1.15"}, u"15", {}, 2},
      {"a decimal pattern never finds an integer", {u"125", u"1x5"}, u"1.5", regex, 3},
      {"a decimal pattern finds a decimal", {u"125", u"1.5"}, u"1.5", {}, 3},
      {"a regex that is no number skips integers", {u"1", u"a1"}, u"\\d+", regex, 3},
      {"caseless \\D keeps its meaning", {u"'123", u"x"}, u"\\D", regex, 3},
      {"caseless regex folds letters", {u"xyz", u"aBc"}, u"b", regex, 3},
      {"regex with match case", {u"aBc", u"abc"}, u"b", {FIND_REGEX, false, true}, 3},
      {"whole-cell regex", {u"abc", u"bb"}, u"b+", {FIND_REGEX, true}, 3},
      {"an escaped tab", {u"a b", u"a\tb"}, u"a\\tb", escaped, 3},
      {"a trailing backslash is kept", {u"a", u"a\\"}, u"a\\", {FIND_EXTENDED, true}, 3},
      {"whole cell folds case", {u"ABCD", u"ABC"}, u"abc", whole, 3},
      {"match case keeps case", {u"ABC", u"abc"}, u"abc", {FIND_NORMAL, false, true}, 3},
      {"upper-case pattern with case off", {u"xyz", u"abc"}, u"BC", {}, 3},
      {"an empty cell never matches", {u"", u""}, u"^$", regex, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    column(c.cells);
    state(c.find, c.options);
    select(1, 1);
    grid->findNext();
    // A failed search leaves the selection on the start cell, so row 0 is checked as row 1.
    EXPECT_EQ(current(), std::make_pair(c.row ? c.row : 1, 1));
  }
}

TEST_F(FindTest, FindWrapsRoundAndReportsWhatItFound) {
  column({u"x", u"", u"x"});  // rows 2 and 4
  state(u"x");
  command(ID_FIND);
  ASSERT_TRUE(IsWindowVisible(grid->mFindDlg));
  select(4, 1);
  // Row 4 holds the last match going forward, so the search wraps round to row 2. The result line
  // counts that one match.
  command(ID_FIND_NEXT);  // wraps to row 2
  EXPECT_EQ(current(), std::make_pair(2, 1));
  EXPECT_EQ(result(grid->mFindDlg), u"查找结果：1 处地方被查找到.");
  command(ID_FIND_PREV);  // wraps backwards to row 4
  EXPECT_EQ(current(), std::make_pair(4, 1));
  command(ID_FIND_PREV);
  EXPECT_EQ(current(), std::make_pair(2, 1));

  // A single match, wrap on: found again from itself; wrap off and above: not found.
  column({u"", u"only"});
  state(u"only");
  select(3, 1);
  grid->findNext();
  EXPECT_EQ(current(), std::make_pair(3, 1));
  // With wrap off, the only match at (3,1) lies before (4,2) going forward. The selection stays
  // put and the result line reports the text as not found.
  grid->mWrapAround = 0;
  select(4, 2);
  grid->findNext();
  EXPECT_EQ(current(), std::make_pair(4, 2));
  EXPECT_EQ(result(grid->mFindDlg), u"查找结果：全文查找不到文本 'only'.");
  grid->findPrev();  // backwards it lies ahead
  EXPECT_EQ(current(), std::make_pair(3, 1));

  // Columns to the right of the current cell come first in its row.
  sheet(4, 5);
  core().setText(2, 1, u"k");
  core().setText(2, 4, u"k");
  state(u"k");
  grid->showFind();
  select(2, 1);
  grid->findNext();
  EXPECT_EQ(current(), std::make_pair(2, 4));
  // From beyond the last column, without wrapping: the row's last column lies before it,
  // the next row after it.
  core().setText(3, 1, u"k");
  grid->mWrapAround = 0;
  // Column 7 is beyond the sheet's five columns, and the search still orders the cells of row 2
  // against it.
  select(2, 7);
  grid->findPrev();
  EXPECT_EQ(current(), std::make_pair(2, 4));
  select(2, 7);
  grid->findNext();
  EXPECT_EQ(current(), std::make_pair(3, 1));
  testsupport::pictureFolder("grid");
  testdriver::saveWindowPng(grid->mFindDlg, testsupport::picturePath("grid", "find_dialog.png").string());
}

TEST_F(FindTest, CountIncludesHiddenRows) {
  column({u"ab", u"cab", u"x", u"AB"});
  // Marks the row's flag directly instead of running a hide command, so rowsChanged must be called
  // to report it.
  core().mDatas[3][0].flag = 1;  // row 3 hidden
  core().rowsChanged();          // as the commands that hide rows report it
  state(u"ab");
  command(ID_FIND);
  // A caseless search counts ab, cab and AB, the hidden "cab" among them, giving 3.
  grid->countMatches();
  EXPECT_EQ(result(grid->mFindDlg), u"计数：3 处匹配.");
}

// "(" fails at character 1 and "[a" at character 2. Each command starts from a cleared result
// line, so each one must write its own error.
TEST_F(FindTest, PatternsThatDoNotCompileReportTheirOffsetAndChangeNothing) {
  column({u"(a", u"[a"});
  state(u"", {FIND_REGEX});
  grid->mReplaceText = u"z";
  command(ID_REPLACE);
  struct Case {
    std::u16string pattern, offset;
  } cases[] = {{u"(", u"1"}, {u"[a", u"2"}};
  for (const Case& c : cases) {
    grid->mFindText = c.pattern;
    select(1, 1);
    for (UINT id : {ID_FIND_NEXT, ID_FIND_PREV, ID_REPLACE_NEXT, ID_REPLACE_ALL}) {
      SetDlgItemTextW(grid->mReplaceDlg, 1023, u"");
      grid->mFindText = c.pattern;
      command(id);
      // rfind with position 0 checks that the line starts with the prefix; the error text after
      // the prefix is free.
      EXPECT_EQ(result(grid->mReplaceDlg).rfind(u"正则表达式错误（第 " + c.offset + u" 个字符处）：", 0), 0u)
          << id << " " << std::string(c.pattern.begin(), c.pattern.end());
    }
    grid->countMatches();
    EXPECT_EQ(result(grid->mReplaceDlg).rfind(u"正则表达式错误", 0), 0u);
    EXPECT_EQ(current(), std::make_pair(1, 1));
  }
  EXPECT_EQ(core().getText(2, 1), u"(a");
  EXPECT_EQ(core().getText(3, 1), u"[a");
  // The undo list is still empty, so no failing command recorded a change.
  EXPECT_FALSE(!grid->mComManag.mUndoList.empty());

  // With no dialog visible the message goes to a message box.
  ShowWindow(grid->mReplaceDlg, SW_HIDE);
  testdriver::AnswerScript answers;
  answers.answer(u"MessageBoxW", IDOK);
  grid->mFindText = u"(";
  grid->findNext();
  ASSERT_EQ(answers.calls().size(), 1u);
  EXPECT_EQ(answers.calls()[0].call.args[0].rfind(u"正则表达式错误（第 1 个字符处）", 0), 0u);
}

TEST_F(FindTest, ABacktrackingPatternOverALongCellReturns) {
  // One cell of 100,000 letters ahead of the cell that matches, so a backtracking engine either
  // gets through it or stops at its limit.
  column({std::u16string(100000, u'a'), u"ac"});
  state(u"(a|b)*c", {FIND_REGEX});
  command(ID_FIND);
  select(1, 1);
  grid->findNext();
  // Either the engine finds the second cell or reports its limit at the first; it returns.
  const std::u16string line = result(grid->mFindDlg);
  if (current() == std::make_pair(3, 1)) {
    EXPECT_EQ(line, u"查找结果：1 处地方被查找到.");
  } else {
    EXPECT_EQ(current(), std::make_pair(1, 1));
    EXPECT_NE(line.find(u"A2"), std::u16string::npos);
  }
}

TEST_F(FindTest, ReplaceNextAndReplaceAllAreUndoable) {
  column({u"cat", u"dog", u"cat", u"-5"});
  state(u"cat");
  grid->mReplaceText = u"cow";
  command(ID_REPLACE);
  ASSERT_TRUE(IsWindowVisible(grid->mReplaceDlg));
  HWND dlg = grid->mReplaceDlg;

  // Row 3 holds "dog". Replace next changes nothing there and only moves the selection to the next
  // match, row 4.
  select(3, 1);  // "dog" does not match: no change, the next match is selected
  command(ID_REPLACE_NEXT);
  EXPECT_EQ(core().getText(3, 1), u"dog");
  EXPECT_EQ(current(), std::make_pair(4, 1));
  EXPECT_EQ(result(dlg), u"替换结果：全文查找不到文本 'cat'.");
  // This time the selected cell matches, so it is replaced, and the selection moves on, wrapping
  // round to the match in row 2.
  command(ID_REPLACE_NEXT);
  EXPECT_EQ(core().getText(4, 1), u"cow");
  EXPECT_EQ(current(), std::make_pair(2, 1));
  EXPECT_EQ(result(dlg), u"替换结果：替换了1处文本.");
  command(ID_UNDO);
  EXPECT_EQ(core().getText(4, 1), u"cat");

  // Replace all changes rows 2 and 4 as one command, so a single undo brings back both.
  command(ID_REPLACE_ALL);
  EXPECT_EQ(result(dlg), u"全部替换结果：全文替换文本2处.");
  EXPECT_EQ(core().getText(2, 1), u"cow");
  EXPECT_EQ(core().getText(4, 1), u"cow");
  command(ID_UNDO);
  EXPECT_EQ(core().getText(2, 1), u"cat");
  EXPECT_EQ(core().getText(4, 1), u"cat");

  // Replace all also takes number cells for a pattern that is no number: -5 becomes 5.
  state(u"-");
  grid->mReplaceText = u"";
  command(ID_REPLACE_ALL);
  // Row 5 holds -5. Deleting the minus leaves an integer cell of 5, not a text cell.
  EXPECT_EQ(core().cellAt(5, 1)->kind, CELL_INT64);
  EXPECT_EQ(core().getInt64(5, 1), 5);

  // Escaped mode unescapes the replacement, not lower-cased.
  column({u"a b"});
  state(u"\\x20", {FIND_EXTENDED});
  grid->mReplaceText = u"\\T";
  command(ID_REPLACE_ALL);
  EXPECT_EQ(core().getText(2, 1), u"a b");  // \x is no escape: "x20" not found
  // The replacement \T unescapes to a tab, as unescapeFind does for the pattern. So the
  // replacement is not lower-cased first.
  state(u" ", {FIND_EXTENDED});
  command(ID_REPLACE_ALL);
  EXPECT_EQ(core().getText(2, 1), u"a\tb");
}

TEST_F(FindTest, ReplaceNextOnALockedDocumentChangesNothingAndSaysSo) {
  column({u"cat", u"cat"});
  // Setting the edit-lock attribute locks the document. Replace next still moves on to the next
  // match, and replace all reports zero replacements.
  core().mAttrs[ATTR_EDIT_LOCK].value = 1;
  state(u"cat");
  grid->mReplaceText = u"cow";
  command(ID_REPLACE);
  select(2, 1);
  command(ID_REPLACE_NEXT);
  EXPECT_EQ(core().getText(2, 1), u"cat");
  EXPECT_EQ(current(), std::make_pair(3, 1));
  EXPECT_EQ(result(grid->mReplaceDlg), u"替换结果：文档已锁定，未替换文本.");
  command(ID_REPLACE_ALL);
  EXPECT_EQ(result(grid->mReplaceDlg), u"全部替换结果：全文替换文本0处.");
  EXPECT_EQ(core().getText(3, 1), u"cat");
  EXPECT_FALSE(!grid->mComManag.mUndoList.empty());
}

TEST_F(FindTest, TheDialogsShareTheStateAndHideEachOther) {
  column({u"Abc", u"abc"});
  command(ID_FIND);
  HWND find = grid->mFindDlg;
  ASSERT_TRUE(find);
  // The controls set the state.
  SetDlgItemTextW(find, 1013, u"abc");
  press(find, 1017);
  press(find, 1020);
  press(find, 1016);
  EXPECT_EQ(grid->mFindText, u"abc");
  EXPECT_EQ(grid->mMatchCase, 1);
  EXPECT_EQ(grid->mWholeCell, 1);
  EXPECT_EQ(grid->mFindMode, FIND_REGEX);
  select(1, 1);
  // Pressing 1021 finds next. With match case and whole cell on, "Abc" in row 2 is passed over and
  // row 3 is found.
  press(find, 1021);
  EXPECT_EQ(current(), std::make_pair(3, 1));

  command(ID_REPLACE);
  HWND replace = grid->mReplaceDlg;
  EXPECT_FALSE(IsWindowVisible(find));
  EXPECT_TRUE(IsWindowVisible(replace));
  char16_t text[64] = {};
  GetDlgItemTextW(replace, 1013, text, 64);
  EXPECT_EQ(std::u16string(text), u"abc");
  EXPECT_EQ(IsDlgButtonChecked(replace, 1017), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(replace, 1016), BST_CHECKED);
  // 1018 was never pressed here and still shows checked in the replace dialog.
  EXPECT_EQ(IsDlgButtonChecked(replace, 1018), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(replace, 1020), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(replace, 1019), BST_UNCHECKED);
  press(replace, 1019);
  EXPECT_EQ(grid->mFindMode, FIND_NORMAL);

  command(ID_FIND);
  EXPECT_FALSE(IsWindowVisible(replace));
  EXPECT_TRUE(IsWindowVisible(find));
  EXPECT_EQ(IsDlgButtonChecked(find, 1019), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(find, 1020), BST_UNCHECKED);
  // Closing only hides; the dialog comes back as it was.
  SendMessageW(find, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(find));
  command(ID_FIND);
  EXPECT_EQ(grid->mFindDlg, find);
  EXPECT_TRUE(IsWindowVisible(find));

  // Keys: Ctrl+H shows the replace dialog, F3 finds next.
  key('H', testdriver::Ctrl);
  EXPECT_TRUE(IsWindowVisible(replace));
  select(1, 1);
  grid->mFindText = u"abc";
  key(VK_F3);  // match case and whole cell are still on
  EXPECT_EQ(current(), std::make_pair(3, 1));
}

// Sixty a's followed by a c make (a|aa)+$ backtrack through many splits. Every command must name
// cell A3, move nothing and change nothing, leaving the "aa" in row 4 as it is.
TEST_F(FindTest, AnEngineLimitIsReportedAndChangesNothing) {
  column({u"x", std::u16string(60, u'a') + u"c", u"aa"});
  state(u"(a|aa)+$", {FIND_REGEX});
  grid->mReplaceText = u"z";
  command(ID_REPLACE);
  select(1, 1);
  for (UINT id : {ID_FIND_NEXT, ID_REPLACE_ALL}) {
    SetDlgItemTextW(grid->mReplaceDlg, 1023, u"");
    command(id);
    EXPECT_NE(result(grid->mReplaceDlg).find(u"A3"), std::u16string::npos) << id;
  }
  grid->countMatches();
  EXPECT_NE(result(grid->mReplaceDlg).find(u"A3"), std::u16string::npos);
  EXPECT_EQ(current(), std::make_pair(1, 1));
  EXPECT_EQ(core().getText(4, 1), u"aa");
  EXPECT_TRUE(grid->mComManag.mUndoList.empty());
}

namespace {
// Returns FALSE for every message, so the dialogs get only default handling, and their controls
// keep the texts of the templates.
INT_PTR CALLBACK plainDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
}  // namespace

// Every text of the find, replace, filter and delete-duplicates dialogs fits its control.
TEST_F(FindTest, DialogTextsFitTheirControls) {
  // Registers the templates so that CreateDialogParamW finds these ids. 148 is also the id the
  // delete-duplicates test waits for.
  registerFindFilterResources();
  for (int id : {132, 133, 101, 148}) {
    HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(id), grid->mHwnd, plainDialogProc, 0);
    ASSERT_NE(dialog, nullptr) << id;
    HDC dc = GetDC(dialog);
    // Measures with the dialog's own font, the one its controls draw in.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    for (const auto& item : platform::resources::findDialog(MAKEINTRESOURCEW(id))->items) {
      // Edit and combo box texts are content the user can change, not fixed labels, so they are
      // not measured.
      if (item.cls == u"EDIT" || item.cls == u"COMBOBOX" || item.text.empty()) continue;
      RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
      // Converts the template's dialog units into pixels for this font.
      MapDialogRect(dialog, &r);
      std::u16string shown = item.text;
      // The first & marks a mnemonic and is not drawn, so it is taken out before measuring.
      if (size_t amp = shown.find(u'&'); amp != std::u16string::npos) shown.erase(amp, 1);
      SIZE size{};
      GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
      // The low four bits of a button style give its type. Types from BS_CHECKBOX up, except the
      // group box, draw a box or circle, which takes 16 pixels of the width.
      const DWORD type = item.style & 0xF;
      const bool box = item.cls == u"BUTTON" && type >= BS_CHECKBOX && type != BS_GROUPBOX;
      EXPECT_LE(size.cx, r.right - r.left - (box ? 16 : 0)) << id << " " << wideToUtf8(item.text);
      EXPECT_LE(size.cy, r.bottom - r.top) << id << " " << wideToUtf8(item.text);
    }
    // The old font is selected back before the DC is released.
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
  }
}
