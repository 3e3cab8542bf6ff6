// The grid window: keys, mouse selection, border drags, double clicks, the wheel, scroll
// bars, the context menu, menu marks and commands it does not handle.
#include <functional>
#include <string>

#include "grid/ReadSettings.h"
#include "platform/testdriver/AnswerScript.h"
#include "resources/GridIds.h"
#include "tests/grid/GridFixture.h"

// The positions assume the unscrolled layout at zoom 1: a 20-pixel column-header strip, 18-pixel
// rows and 74-pixel columns to the right of the row headers.
class WindowTest : public GridTest {
 protected:
  int rw() { return view().rowHeaderWidth(); }
  // Client centre of cell (r, c) while unscrolled at zoom 1.
  int cx(int c) { return rw() + 74 * (c - 1) + 37; }
  // Example: cy(1) = 20 + 9 = 29, and cx(3) = rw + 148 + 37, the middle of column 3.
  int cy(int r) { return 20 + 18 * (r - 1) + 9; }
  Range range() const { return grid->mSelection.range; }
};

TEST_F(WindowTest, KeysMoveTheSelectionAndStopAtTheEdges) {
  struct Case {
    const char* name;
    Range from;
    int vk;
    unsigned modifiers;
    Range to;
  } cases[] = {
      {"Tab moves right", {2, 2, 2, 2}, VK_TAB, 0, {2, 3, 2, 3}},
      {"Right from a block's top-left", {2, 2, 4, 5}, VK_RIGHT, 0, {2, 3, 2, 3}},
      {"Return from a block's top-left", {2, 2, 4, 5}, VK_RETURN, 0, {3, 2, 3, 2}},
      {"Tab at the last column", {2, 25, 2, 25}, VK_TAB, 0, {2, 25, 2, 25}},
      {"Return at the last row", {299, 3, 299, 3}, VK_RETURN, 0, {299, 3, 299, 3}},
      {"Shift+Tab moves left", {2, 3, 2, 3}, VK_TAB, testdriver::Shift, {2, 2, 2, 2}},
      {"Shift+Return moves up", {3, 3, 3, 3}, VK_RETURN, testdriver::Shift, {2, 3, 2, 3}},
      {"Home", {5, 7, 5, 7}, VK_HOME, 0, {5, 1, 5, 1}},
      {"Ctrl+End", {5, 7, 5, 7}, VK_END, testdriver::Ctrl, {299, 25, 299, 25}},
      {"Page Up at row 1", {1, 4, 1, 4}, VK_PRIOR, 0, {1, 4, 1, 4}},
      {"Page Down at the last row", {299, 4, 299, 4}, VK_NEXT, 0, {299, 4, 299, 4}},
      // Whole columns move across as whole columns, whole rows up and down as whole rows.
      {"Right from whole column C", {0, 3, 0, 3}, VK_RIGHT, 0, {0, 4, 0, 4}},
      {"Tab from whole columns C to E", {0, 3, 0, 5}, VK_TAB, 0, {0, 4, 0, 4}},
      {"Left from whole column C", {0, 3, 0, 3}, VK_LEFT, 0, {0, 2, 0, 2}},
      {"Shift+Tab from whole column C", {0, 3, 0, 3}, VK_TAB, testdriver::Shift, {0, 2, 0, 2}},
      {"Home from whole column C", {0, 3, 0, 3}, VK_HOME, 0, {0, 1, 0, 1}},
      {"End from whole column C", {0, 3, 0, 3}, VK_END, 0, {0, 25, 0, 25}},
      {"Up from whole row 5", {5, 0, 5, 0}, VK_UP, 0, {4, 0, 4, 0}},
      {"Shift+Return from whole row 5", {5, 0, 5, 0}, VK_RETURN, testdriver::Shift, {4, 0, 4, 0}},
      {"Down from whole rows 5 to 7", {5, 0, 7, 0}, VK_DOWN, 0, {6, 0, 6, 0}},
      {"Right from the whole sheet", {0, 0, 0, 0}, VK_RIGHT, 0, {0, 1, 0, 1}},
      {"Return from the whole sheet", {0, 0, 0, 0}, VK_RETURN, 0, {1, 0, 1, 0}},
      {"Up from whole row 1", {1, 0, 1, 0}, VK_UP, 0, {1, 0, 1, 0}},
      {"Page Up from whole column C", {0, 3, 0, 3}, VK_PRIOR, 0, {0, 3, 0, 3}},
  };
  // The fixture's sheet ends at row 299 and column 25, so moves at those edges, or at row 1 and
  // column 1, stay put. A 0 as the row or the column of a range means a whole column or a whole
  // row, and the keys keep that shape; from the whole sheet, Right selects column 1 and Return
  // selects row 1.
  for (const auto& c : cases) {
    select(c.from);
    key(c.vk, c.modifiers);
    EXPECT_EQ(range(), c.to) << c.name;
  }
}

TEST_F(WindowTest, PageDownMovesByThePaneHeight) {
  select({1, 1, 1, 1});
  key(VK_NEXT);
  // The cell area below the 20-pixel strip is split into 18-pixel rows; a bottom of 399, for
  // example, gives 380 / 18 = 21. NEAR allows one row either way, since a partly shown row may or
  // may not count.
  const int32_t page = (grid->mRect.bottom + 1 - 20) / 18;  // rows of the cell area
  EXPECT_NEAR(range().top, 1 + page, 1);
  EXPECT_GT(view().mMainPane.scrollY, 0);
  key(VK_PRIOR);
  EXPECT_EQ(range().top, 1);
  // Whole rows page as whole rows.
  select({5, 0, 5, 0});
  key(VK_NEXT);
  EXPECT_NEAR(range().top, 5 + page, 1);
  EXPECT_EQ(range(), (Range{range().top, 0, range().top, 0}));
  key(VK_PRIOR);
  EXPECT_NEAR(range().top, 5, 1);
  EXPECT_EQ(range(), (Range{range().top, 0, range().top, 0}));
}

TEST_F(WindowTest, ASheetWithoutCellsKeepsTheSelectionOnClicksAndKeys) {
  struct Case {
    const char* name;
    std::function<void()> act;
  } cases[] = {
      {"click in the cell area", [this] { clickAt(300, 200); }},
      {"click on a column header", [this] { clickAt(300, 5); }},
      {"click on a row header", [this] { clickAt(5, 200); }},
      {"shift+click", [this] { clickAt(300, 200, testdriver::Shift); }},
      {"Ctrl+End", [this] { key(VK_END, testdriver::Ctrl); }},
      {"End", [this] { key(VK_END); }},
      {"Right", [this] { key(VK_RIGHT); }},
      {"Page Down", [this] { key(VK_NEXT); }},
  };
  // A sheet with no rows and no columns: clicks anywhere and the moving keys keep the selection as
  // it was set.
  sheet(0, 0);
  for (const Case& c : cases) {
    select({1, 1, 1, 1});
    c.act();
    EXPECT_EQ(range(), (Range{1, 1, 1, 1})) << c.name;
  }
}

TEST_F(WindowTest, CtrlARepaintsAlsoWhenTheWholeSheetIsSelected) {
  for (Range from : {Range{2, 2, 2, 2}, Range{0, 0, 0, 0}}) {
    select(from);
    testdriver::pumpUntilIdle();
    // The pending paint is cleared first, so any update area found after the key was made by
    // Ctrl+A itself, even when the whole sheet was already selected.
    ValidateRect(grid->mHwnd, nullptr);
    // Ctrl is pressed through the driver, so the key state that the WM_KEYDOWN handler reads
    // includes it.
    testdriver::keyDown(VK_CONTROL);
    SendMessageW(grid->mHwnd, WM_KEYDOWN, 'A', 0);
    RECT dirty{};
    EXPECT_TRUE(GetUpdateRect(grid->mHwnd, &dirty, FALSE)) << from.top;
    testdriver::keyUp(VK_CONTROL);
    testdriver::pumpUntilIdle();
    EXPECT_EQ(range(), (Range{0, 0, 0, 0}));
  }
}

// Command keys, each beside the same key with a modifier more or less, which a grid leaves
// alone: column B holds cat, cat, dog, cat from row 1 and the find text is "cat".
TEST_F(WindowTest, CommandKeysTakeExactlyTheirModifiers) {
  using testdriver::Alt, testdriver::Ctrl, testdriver::Shift;
  const Range b1{1, 2, 1, 2}, b2{2, 2, 2, 2}, b4{4, 2, 4, 2}, row2{2, 0, 2, 0};
  struct Case {
    const char* name;
    Range from;
    int vk;
    unsigned modifiers;
    const char16_t* b2;  // B2's text after the key
    Range to;
    bool findShown;
  } cases[] = {
      // Ctrl+D empties a whole row where Delete would take it out.
      {"Ctrl+D clears", row2, 'D', Ctrl, u"", row2, false},
      {"Ctrl+Shift+D", row2, 'D', Ctrl | Shift, u"cat", row2, false},
      {"Alt+D", b2, 'D', Alt, u"cat", b2, false},
      {"Alt+R replaces and finds the next", b2, 'R', Alt, u"cow", b4, false},
      {"Ctrl+Alt+R", b2, 'R', Ctrl | Alt, u"cat", b2, false},
      {"F3 finds the next", b2, VK_F3, 0, u"cat", b4, false},
      {"Shift+F3 finds the previous", b2, VK_F3, Shift, u"cat", b1, false},
      {"Ctrl+F3", b2, VK_F3, Ctrl, u"cat", b2, false},
      {"Ctrl+F shows the find dialog", b2, 'F', Ctrl, u"cat", b2, true},
      {"Ctrl+Shift+F", b2, 'F', Ctrl | Shift, u"cat", b2, false},
      {"Ctrl+B", b2, 'B', Ctrl, u"cat", b2, false},
  };
  // From B2 the next cat is B4, since B3 holds dog, and the previous cat is B1. Alt+R writes cow
  // into B2 before moving on.
  grid->mFindText = u"cat";
  grid->mReplaceText = u"cow";
  for (const Case& c : cases) {
    // The sheet is rebuilt and the find dialog hidden in every case, so a clear or a replace does
    // not carry over and the dialog's visibility reflects only this key.
    sheet(6, 3);
    const char16_t* column[] = {u"cat", u"cat", u"dog", u"cat"};
    for (int32_t row = 1; row <= 4; ++row) core().setText(row, 2, column[row - 1]);
    if (grid->mFindDlg) ShowWindow(grid->mFindDlg, SW_HIDE);
    select(c.from);
    key(c.vk, c.modifiers);
    EXPECT_EQ(core().getText(2, 2), c.b2) << c.name;
    EXPECT_EQ(range(), c.to) << c.name;
    EXPECT_EQ(grid->mFindDlg && IsWindowVisible(grid->mFindDlg), c.findShown) << c.name;
  }
}

TEST_F(WindowTest, MouseSelectsCellsHeadersAndExtends) {
  clickAt(cx(3), cy(4));
  EXPECT_EQ(range(), (Range{4, 3, 4, 3}));
  clickAt(cx(5), cy(6), testdriver::Shift);
  EXPECT_EQ(range(), (Range{4, 3, 6, 5}));
  // y = 10 lies in the header strip, x = 10 in the row headers and (5,5) in their corner. These
  // clicks select a whole column, a whole row and the whole sheet.
  clickAt(cx(2), 10);
  EXPECT_EQ(range(), (Range{0, 2, 0, 2}));
  clickAt(10, cy(3));
  EXPECT_EQ(range(), (Range{3, 0, 3, 0}));
  clickAt(5, 5);
  EXPECT_EQ(range(), (Range{0, 0, 0, 0}));
  // A drag extends from the press.
  testdriver::advance(1000);
  testdriver::mouseDown(at(cx(1), cy(1)));
  testdriver::pumpUntilIdle();
  testdriver::mouseMove(at(cx(3), cy(2)));
  testdriver::pumpUntilIdle();
  testdriver::mouseUp(at(cx(3), cy(2)));
  testdriver::pumpUntilIdle();
  EXPECT_EQ(range(), (Range{1, 1, 2, 3}));
}

// The loss of the focus in the middle of a press ends it: later moves extend nothing,
// and a filter button released afterwards opens no popup.
TEST_F(WindowTest, LosingTheFocusEndsEveryDrag) {
  sheet(8, 4);
  core().setText(1, 1, u"head");
  core().setText(2, 1, u"a");
  select({1, 1, 3, 2});
  grid->mOps.toggleFilter();
  // The filter button is pressed 5 pixels in from the bottom-right corner of cell (1,1), the
  // header cell of the filter set above.
  struct Case {
    const char* name;
    POINT press;
    int32_t drag;
  } cases[] = {
      {"a cell drag", {cx(2), cy(3)}, HIT_CELLS},
      {"a pressed filter button", {cx(1) + 37 - 5, cy(1) + 9 - 5}, HIT_FILTER_BUTTON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    select({3, 2, 3, 2});
    testdriver::advance(1000);
    testdriver::mouseDown(at(c.press.x, c.press.y));
    testdriver::pumpUntilIdle();
    ASSERT_EQ(grid->mDragState, c.drag);
    const Range pressed = range();
    // Focus moves to the host while the button is still down. The drag must end there, so the
    // later move and release change neither the selection nor the popup.
    SetFocus(host);
    testdriver::pumpUntilIdle();
    EXPECT_EQ(grid->mDragState, HIT_NONE);
    testdriver::mouseMove(at(cx(4), cy(6)));
    testdriver::pumpUntilIdle();
    testdriver::mouseUp(at(cx(4), cy(6)));
    testdriver::pumpUntilIdle();
    EXPECT_EQ(range(), pressed);
    EXPECT_EQ(grid->mFilterPopup, nullptr);
  }
}

TEST_F(WindowTest, BorderDragSetsTheSizeInContentPixels) {
  struct Case {
    double zoom;
    int dragged;
    int32_t width;
  } cases[] = {{1.0, 30, 104}, {2.0, 30, 89}, {1.0, -200, -1}};
  // At zoom 1 a 30-pixel drag widens column 1 from 74 to 104. At zoom 2 the edge is 148 screen
  // pixels in, and 30 screen pixels are 15 content pixels, giving 89. A drag 200 pixels to the
  // left stores -1.
  for (const auto& c : cases) {
    // Row 0 holds the column widths. Setting 0 before each case starts every drag from the default
    // 74, as the edge position assumes.
    core().setInt64(0, 1, 0);
    view().setZoom(c.zoom);
    const int edge = rw() + static_cast<int>(74 * c.zoom + 0.5);
    testdriver::advance(1000);
    testdriver::mouseDown(at(edge, 5));
    testdriver::pumpUntilIdle();
    EXPECT_EQ(grid->mDragState, HIT_COL_BORDER);
    testdriver::mouseMove(at(edge + c.dragged, 5));
    testdriver::pumpUntilIdle();
    testdriver::mouseUp(at(edge + c.dragged, 5));
    testdriver::pumpUntilIdle();
    EXPECT_EQ(core().getInt64(0, 1), c.width) << c.zoom << " " << c.dragged;
  }
  // The drags were commands: undo puts the width back, redo drags again.
  key('Z', testdriver::Ctrl);
  // Only the last drag is undone, because the resets before each case were made directly and not
  // by a command, so undo goes from -1 back to 0.
  EXPECT_EQ(core().getInt64(0, 1), 0);
  key('Y', testdriver::Ctrl);
  EXPECT_EQ(core().getInt64(0, 1), -1);
}

TEST_F(WindowTest, ClickOnABorderWithoutMovingChangesNothingAndLeavesNoLine) {
  grid->invalidate();
  testdriver::pumpUntilIdle();
  // The window is fully painted first, so the pixels before the click are a settled picture.
  const Surface before = testdriver::windowPixels(grid->mHwnd);
  const int edge = rw() + 74;
  testdriver::advance(1000);
  testdriver::click(at(edge, 5));
  testdriver::pumpUntilIdle();
  EXPECT_EQ(core().getInt64(0, 1), 0);
  EXPECT_FALSE(grid->mComManag.modified());
  const Surface after = testdriver::windowPixels(grid->mHwnd);
  // Every seventh pixel down the column edge must match, so the press left no drag line behind.
  for (int y = 0; y < 300; y += 7) EXPECT_EQ(before.at(edge, y), after.at(edge, y)) << y;
}

TEST_F(WindowTest, DoubleClickBeyondTheSheetGrowsIt) {
  struct Case {
    const char* name;
    int x, y;
    uint64_t rows, cols;
  } cases[] = {
      {"right of the last column", 0, 1, 4, 3 + 26},
      {"below the last row", 1, 0, 4 + 300, 3},
      {"beyond both", 0, 0, 4 + 300, 3 + 26},
  };
  for (const auto& c : cases) {
    sheet(4, 3);
    // x lies 60 pixels right of column 3's centre, past the last column; y lies 30 pixels below
    // row 4's centre, past the last row. The sheet grows by 26 columns and 300 rows in those
    // directions.
    const int x = c.x == 0 ? cx(3) + 60 : cx(1);
    const int y = c.y == 0 ? cy(4) + 30 : cy(1);
    testdriver::advance(1000);
    testdriver::doubleClick(at(x, y));
    testdriver::pumpUntilIdle();
    EXPECT_EQ(core().mRowCount, c.rows) << c.name;
    EXPECT_EQ(core().mColCount, c.cols) << c.name;
  }
}

TEST_F(WindowTest, WheelScrollsAndCtrlWheelZoomsWithinLimits) {
  SetFocus(grid->mHwnd);
  // One notch down scrolls 200 pixels. With Ctrl held, a notch up zooms from 1 to 1.15; at 0.25 a
  // notch out, and at 4.0 a notch in, leave the zoom as it is.
  testdriver::wheel(at(200, 200), -120);
  testdriver::pumpUntilIdle();
  EXPECT_EQ(view().mMainPane.scrollY, 200);
  testdriver::keyDown(VK_CONTROL);
  testdriver::wheel(at(200, 200), 120);
  testdriver::pumpUntilIdle();
  EXPECT_DOUBLE_EQ(view().mZoom, 1.15);
  view().setZoom(0.25);
  testdriver::wheel(at(200, 200), -120);
  testdriver::pumpUntilIdle();
  EXPECT_DOUBLE_EQ(view().mZoom, 0.25);
  view().setZoom(4.0);
  testdriver::wheel(at(200, 200), 120);
  testdriver::pumpUntilIdle();
  EXPECT_DOUBLE_EQ(view().mZoom, 4.0);
  testdriver::keyUp(VK_CONTROL);
}

TEST_F(WindowTest, ThumbAtTheEndShowsTheLastRowAtEveryZoom) {
  // 200,000 rows of 12,000 pixels: 2.4e9 content pixels, ten billion at zoom 4.15.
  sheet(200001, 3);
  // Column 0 holds the row heights, so each of the 200,000 rows is 12,000 pixels high.
  for (int32_t r = 1; r < 200001; ++r) core().setInt64(r, 0, 12000);
  view().refresh();
  for (double z : {0.25, 2.0, 4.15}) {
    view().setZoom(z);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(grid->mHwnd, SB_VERT, &si);
    // nMax - nPage + 1 is the thumb's last position, and at every zoom it must bring row 200000
    // into the pane.
    testdriver::scroll(grid->mHwnd, SB_VERT, SB_THUMBTRACK, si.nMax - static_cast<int>(si.nPage) + 1);
    testdriver::pumpUntilIdle();
    const PaneLayout layout = view().paneLayout(view().mMainPane);
    EXPECT_EQ(layout.lastRow, 200000) << z;
    // A whole-column selection still paints (no coordinate overflows).
    select({0, 2, 0, 2});
    grid->invalidate();
    testdriver::pumpUntilIdle();
    // A scroll of 2^40 pixels upward stops at 0.
    view().scrollBy(0, -int64_t(1) << 40);
    EXPECT_EQ(view().mMainPane.scrollY, 0);
  }
}

TEST_F(WindowTest, ContextMenuDisablesInsertAndHideOverABlock) {
  testdriver::AnswerScript answers;
  struct Case {
    Range range;
    bool enabled;
  } cases[] = {{{2, 2, 3, 3}, false}, {{0, 2, 0, 2}, true}, {{2, 0, 2, 0}, true}};
  for (const auto& c : cases) {
    select(c.range);
    const POINT p = at(cx(2), cy(2));
    // The script records the popup's items, and the loop finds the copy, insert and hide entries
    // by the start of their arguments. Copy is always offered; insert and hide appear only for a
    // whole column or row, not for a block.
    SendMessageW(grid->mHwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid->mHwnd), MAKELPARAM(p.x, p.y));
    ASSERT_FALSE(answers.calls().empty());
    const auto& args = answers.calls().back().call.args;
    bool insert = false, hide = false, copy = false;
    for (const auto& a : args) {
      insert |= a.rfind(u"32826", 0) == 0;
      hide |= a.rfind(u"32829", 0) == 0;
      copy |= a.rfind(u"32821", 0) == 0;
    }
    EXPECT_TRUE(copy);
    EXPECT_EQ(insert, c.enabled);
    EXPECT_EQ(hide, c.enabled);
  }
}

TEST_F(WindowTest, MenuMarksFollowEncodingSeparatorAndQuotes) {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  for (UINT id = ID_ENC_UTF8; id <= ID_ENC_ANSI; ++id) AppendMenuW(popup, MF_STRING, id, u"e");
  for (UINT id = ID_SEPARATOR_AUTO; id <= ID_SEPARATOR_COLON; ++id) AppendMenuW(popup, MF_STRING, id, u"s");
  AppendMenuW(popup, MF_STRING, ID_QUOTES_ON, u"q");
  AppendMenuW(popup, MF_STRING, ID_QUOTES_OFF, u"q");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"m");
  SetMenu(main, bar);
  // The grid's commands set the check marks in the main window's bar, so a bar with one item per
  // encoding, separator and quote choice is attached to read back which item is checked.
  auto checked = [&](UINT id) { return (GetMenuState(bar, id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
  SendMessageW(grid->mHwnd, WM_COMMAND, ID_ENC_UTF16BE, 0);
  EXPECT_EQ(core().mSaveEncoding, ENC_UTF16BE);
  for (UINT id = ID_ENC_UTF8; id <= ID_ENC_ANSI; ++id) EXPECT_EQ(checked(id), id == ID_ENC_UTF16BE) << id;
  // This separator command sets ';' as the default, and its item alone is checked among the
  // separators.
  SendMessageW(grid->mHwnd, WM_COMMAND, 32992, 0);
  EXPECT_EQ(gDefaultSeparator.load(), ';');
  for (UINT id = ID_SEPARATOR_AUTO; id <= ID_SEPARATOR_COLON; ++id) EXPECT_EQ(checked(id), id == 32992u) << id;
  SendMessageW(grid->mHwnd, WM_COMMAND, ID_QUOTES_OFF, 0);
  EXPECT_TRUE(checked(ID_QUOTES_OFF));
  EXPECT_FALSE(checked(ID_QUOTES_ON));
  // Quotes on and the automatic separator are restored, because the default separator is a global
  // that outlives the test.
  SendMessageW(grid->mHwnd, WM_COMMAND, ID_QUOTES_ON, 0);
  SendMessageW(grid->mHwnd, WM_COMMAND, ID_SEPARATOR_AUTO, 0);
  SetMenu(main, nullptr);
  DestroyMenu(bar);
}

TEST_F(WindowTest, CommandsTheGridDoesNotHandleReachTheMainWindow) {
  // A command id that the grid does not handle goes on to the main window, which records each
  // command it receives.
  SendMessageW(grid->mHwnd, WM_COMMAND, 40123, 0);
  ASSERT_EQ(gMainCommands.size(), 1u);
  EXPECT_EQ(gMainCommands[0], 40123u);
}

TEST_F(WindowTest, ZoomCommandsStopAtTheirLimits) {
  // Forty steps each way reach the limits, 0.25 and 4.15, where further steps leave the zoom
  // unchanged.
  for (int i = 0; i < 40; ++i) SendMessageW(grid->mHwnd, WM_COMMAND, ID_ZOOM_OUT, 0);
  EXPECT_NEAR(view().mZoom, 0.25, 1e-9);
  for (int i = 0; i < 40; ++i) SendMessageW(grid->mHwnd, WM_COMMAND, ID_ZOOM_IN, 0);
  EXPECT_NEAR(view().mZoom, 4.15, 1e-9);
}
