// Geometry of the grid view: sizes, the row-header strip, the scroll margin, freezing,
// hit testing and the keyboard moves.
#include <string>

#include "tests/grid/GridFixture.h"

namespace {

// One row of the row-height table: the row probed, the value written into column 0 of that row,
// the hidden flag set on that cell, and the height rowHeightOf must then return.
struct SizeCase {
  const char* name;
  int32_t row;
  int64_t stored;
  uint8_t flag;
  int32_t expected;
};

}  // namespace

// Stored zero gives the default 18, a negative value or a set flag gives 0 even when a height is
// stored, row 0 is the 20-pixel header strip, and rows outside the sheet (300 and -1) are expected
// to measure 0.
TEST_F(GridTest, RowHeightsFollowTheStoredValueAndTheHiddenFlag) {
  const SizeCase cases[] = {
      {"default", 5, 0, 0, 18},      {"negative", 6, -5, 0, 0},   {"hidden", 7, 30, 1, 0},
      {"stored", 8, 40, 0, 40},      {"header row", 0, 0, 0, 20}, {"past the end", 300, 40, 0, 0},
      {"negative row", -1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    core().setInt64(c.row, 0, c.stored);
    // The flag is set only for rows inside the sheet, because cellAt is dereferenced here; row 300
    // lies past the last row, which is 299 as the Ctrl+End case below shows.
    if (core().inSheet(c.row, 0)) core().cellAt(c.row, 0)->flag = c.flag;
    EXPECT_EQ(view().rowHeightOf(c.row), c.expected) << c.name;
  }
}

// Widths live in row 0 just as heights live in column 0: zero stored gives 74, a negative value or
// the flag gives 0, column 26 is past the 25 data columns, and column 0 is as wide as the
// row-header strip.
TEST_F(GridTest, ColumnWidthsFollowTheStoredValueAndTheHiddenFlag) {
  core().setInt64(0, 2, 120);
  core().setInt64(0, 3, -1);
  core().cellAt(0, 4)->flag = 1;
  EXPECT_EQ(view().colWidthOf(1), 74);
  EXPECT_EQ(view().colWidthOf(2), 120);
  EXPECT_EQ(view().colWidthOf(3), 0);
  EXPECT_EQ(view().colWidthOf(4), 0);
  EXPECT_EQ(view().colWidthOf(26), 0);
  EXPECT_EQ(view().colWidthOf(0), view().rowHeaderWidth());
  // A hidden column takes no room: the columns around it touch.
  EXPECT_EQ(view().colSpan(5, 5).first, 74 + 120 + 0 + 0);
}

// Each axis scrolls forward no further than the margin past its content and back no
// further than its lowest offset, whatever the other axis does.
TEST_F(GridTest, ScrollingStopsAtTheMarginAndTheStartOnBothAxes) {
  // Member pointers let one loop body test both axes: scroll, minScroll and content pick the
  // pane's fields, and from and to pick the rect edges that bound the visible extent.
  struct Case {
    const char* name;
    int64_t dx, dy;
    int64_t Pane::*scroll;
    int64_t Pane::*minScroll;
    int64_t Pane::*content;
    LONG RECT::*from;
    LONG RECT::*to;
  } cases[] = {
      {"columns", 1, 0, &Pane::scrollX, &Pane::minScrollX, &Pane::contentWidth, &RECT::left, &RECT::right},
      {"rows", 0, 1, &Pane::scrollY, &Pane::minScrollY, &Pane::contentHeight, &RECT::top, &RECT::bottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pane& pane = view().mMainPane;
    // The rect's edges are inclusive, hence the +1; a rect from 0 to 639 shows 640 pixels.
    const int64_t visible = pane.rect.*c.to - pane.rect.*c.from + 1;
    // A step of a million pixels overshoots any content, so the result shows the clamp, the margin
    // plus the content less the visible extent.
    view().scrollBy(c.dx * 1000000, c.dy * 1000000);
    EXPECT_EQ(pane.*c.scroll, grid->mStyle.scrollMargin + pane.*c.content - visible);
    view().scrollBy(c.dx * 1000000, c.dy * 1000000);
    EXPECT_EQ(pane.*c.scroll, grid->mStyle.scrollMargin + pane.*c.content - visible) << "at the margin it stays";
    view().scrollBy(-c.dx * 1000000, -c.dy * 1000000);
    // The backward clamp lands on minScroll, which the frozen-pane test below shows need not be 0.
    EXPECT_EQ(pane.*c.scroll, pane.*c.minScroll);
  }
  EXPECT_EQ(view().mMainPane.firstCol, 1);
  EXPECT_EQ(view().mMainPane.firstRow, 1);
}

// The strip starts at 34 pixels. Scrolling 200000 rows of 18 pixels puts six-digit row numbers on
// screen, and the width then becomes 8 plus the widths of those digits, never less than 34.
TEST_F(GridTest, RowHeaderStripWidensForLongRowNumbers) {
  EXPECT_EQ(view().rowHeaderWidth(), 34);
  sheet(300000, 5);
  view().scrollBy(0, int64_t(18) * 200000);
  const PaneLayout layout = view().paneLayout(view().mMainPane);
  const std::string digits = std::to_string(layout.lastRow);
  ASSERT_EQ(digits.size(), 6u);
  int32_t width = 8;
  for (char d : digits) width += view().mCanvas.charWidth(char16_t(d));
  EXPECT_EQ(view().rowHeaderWidth(), std::max(34, width));
  EXPECT_GT(view().rowHeaderWidth(), 34);
}

// With a client right edge of 639, visible is 640 and the limit is 150 + 1850 - 640 = 1360; at
// zoom 2 the same client shows half as much content, so the limit rises to 150 + 1850 - 320 =
// 1680, and going back to zoom 1 pulls the offset back to 1360.
TEST_F(GridTest, ScrollingStopsAtTheMarginAndAGrowingWindowPullsBack) {
  // 25 columns of 74: content 1850 wide; the main pane spans the client width + 1.
  const int visible = grid->mRect.right + 1;
  view().scrollBy(1000000, 0);
  EXPECT_EQ(view().mMainPane.scrollX, 150 + 1850 - visible);
  view().setZoom(2.0);
  view().scrollBy(1000000, 0);
  EXPECT_EQ(view().mMainPane.scrollX, 150 + 1850 - visible / 2);
  view().setZoom(1.0);
  EXPECT_EQ(view().mMainPane.scrollX, 150 + 1850 - visible);
  MoveWindow(grid->mHwnd, 0, 0, 1100, 400, TRUE);
  testdriver::pumpUntilIdle();
  EXPECT_EQ(view().mMainPane.scrollX, 150 + 1850 - (grid->mRect.right + 1));
  // The first visible column follows the scroll position.
  const int64_t x = view().mMainPane.scrollX;
  // At x = 1360 this is 1360 / 74 = 18, plus one because column 0 is the header, so column 19.
  EXPECT_EQ(view().mMainPane.firstCol, int32_t(x / 74) + 1);
}

// Freezing at the origin or at (1, 1) falls back to (2, 2), a 0 row or column in the range freezes
// only columns or only rows with two panes, and any other cell gives four panes.
TEST_F(GridTest, FreezingByTheSelectionPicksTheLayout) {
  struct Case {
    const char* name;
    Range range;
    size_t panes;
    int32_t freezeRow, freezeCol;
  } cases[] = {
      {"whole sheet", {0, 0, 0, 0}, 4, 2, 2},
      {"cell (1, 1)", {1, 1, 1, 1}, 4, 2, 2},
      {"cell (4, 3)", {4, 3, 4, 3}, 4, 4, 3},
      {"whole columns 5 to 7", {0, 5, 0, 7}, 2, 0, 5},
      {"whole rows 10 to 12", {10, 0, 12, 0}, 2, 10, 0},
  };
  for (const auto& c : cases) {
    view().toggleFreeze(c.range.top, c.range.left);
    EXPECT_EQ(view().mPanes.size(), c.panes) << c.name;
    EXPECT_EQ(view().mMainPane.freezeRow, c.freezeRow) << c.name;
    EXPECT_EQ(view().mMainPane.freezeCol, c.freezeCol) << c.name;
    // Split lines lie at the freeze cell's client edges.
    const int32_t rw = view().rowHeaderWidth();
    // Split lines are the header width plus 74 per column before the freeze column, and 20 plus 18
    // per row before it; freezing at (4, 3) gives rw + 148 and 74.
    EXPECT_EQ(view().mSplitX, c.freezeCol ? rw + 74 * (c.freezeCol - 1) : 0) << c.name;
    EXPECT_EQ(view().mSplitY, c.freezeRow ? 20 + 18 * (c.freezeRow - 1) : 0) << c.name;
    // The same call froze at (2, 2) in the first case; here a freeze is active, so it unfreezes.
    view().toggleFreeze(0, 0);
    EXPECT_TRUE(view().mPanes.empty()) << c.name;
  }
}

// Horizontal scrolls move panes 1 and 3 and vertical scrolls move panes 2 and 3, while pane 0
// stays put on both axes.
TEST_F(GridTest, FrozenPanesScrollOnlyInTheirOwnDirections) {
  sheet(1000, 60);
  view().toggleFreeze(3, 3);
  ASSERT_EQ(view().mPanes.size(), 4u);
  auto scrolls = [&] {
    std::vector<std::pair<int64_t, int64_t>> s;
    for (const Pane& p : view().mPanes) s.emplace_back(p.scrollX, p.scrollY);
    return s;
  };
  const auto before = scrolls();
  view().scrollBy(100, 0);
  auto after = scrolls();
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1].first, before[1].first + 100);
  EXPECT_EQ(after[2], before[2]);
  EXPECT_EQ(after[3].first, before[3].first + 100);
  view().scrollBy(0, 50);
  after = scrolls();
  EXPECT_EQ(after[1].second, before[1].second);
  EXPECT_EQ(after[2].second, before[2].second + 50);
  EXPECT_EQ(after[3].second, before[3].second + 50);
  // The bottom-right pane never scrolls back past the freeze column.
  view().scrollBy(-100000, -100000);
  EXPECT_EQ(view().mPanes[3].scrollX, view().mPanes[3].minScrollX);
  EXPECT_EQ(view().mPanes[3].scrollX, 2 * 74);
  EXPECT_EQ(view().mPanes[3].firstCol, 3);
  // Unfreezing shows the main pane's own position again.
  view().scrollBy(300, 300);
  view().toggleFreeze(0, 0);
  EXPECT_EQ(view().mMainPane.scrollX, 0);
  EXPECT_EQ(view().mMainPane.scrollY, 0);
}

// Freezing at column 5 keeps columns 1 to 4 in the left pane, so bringing cell (2, 2) into view
// must move neither pane.
TEST_F(GridTest, ColumnsOnlyFreezeKeepsFrozenColumnsInTheLeftPane) {
  view().toggleFreeze(0, 5);
  ASSERT_EQ(view().mPanes.size(), 2u);
  view().scrollBy(200, 0);
  const int64_t leftX = view().mPanes[0].scrollX, rightX = view().mPanes[1].scrollX;
  view().mSelection->range = Range{2, 2, 2, 2};
  view().scrollToCell(cellPos(2, 2));
  EXPECT_EQ(view().mPanes[0].scrollX, leftX);
  EXPECT_EQ(view().mPanes[1].scrollX, rightX);
  EXPECT_EQ(&view().paneOfCell(cellPos(2, 2)), &view().mPanes[0]);
}

// Borders hit within 3 pixels on either side of a column edge and 3 below a row edge, with 4
// pixels already missing; every other point reports HIT_CELLS.
TEST_F(GridTest, HitTestFindsBordersAndCells) {
  const int32_t rw = view().rowHeaderWidth();
  struct Case {
    const char* name;
    int x, y;
    int32_t code;
    int32_t index;
  } cases[] = {
      {"column 1 border, left of it", rw + 74 - 3, 10, HIT_COL_BORDER, 1},
      {"column 1 border, right of it", rw + 74 + 3, 10, HIT_COL_BORDER, 1},
      {"column header middle", rw + 37, 10, HIT_CELLS, -1},
      {"corner", 5, 5, HIT_CELLS, -1},
      {"column 2 border", rw + 2 * 74 + 1, 10, HIT_COL_BORDER, 2},
      {"column 1 border, past the tolerance", rw + 74 + 4, 10, HIT_CELLS, -1},
      {"row 1 border, below it", 10, 20 + 18 + 3, HIT_ROW_BORDER, 1},
      {"row 1 border, past the tolerance", 10, 20 + 18 + 4, HIT_CELLS, -1},
      {"row 2 border", 10, 20 + 36 + 2, HIT_ROW_BORDER, 2},
      {"cell area", rw + 100, 60, HIT_CELLS, -1},
      {"outside", 5000, 5, HIT_CELLS, -1},
  };
  for (const auto& c : cases) {
    DragInfo info{};
    // Preset to -1 so the cases that hit no border can check that hitTest left the index alone.
    info.index = -1;
    EXPECT_EQ(view().hitTest(info, point(c.x, c.y)), c.code) << c.name;
    EXPECT_EQ(info.index, c.index) << c.name;
  }
}

TEST_F(GridTest, CellAtReadsHeadersAsWholeRowsAndColumns) {
  const int32_t rw = view().rowHeaderWidth();
  // A point on the column header reads as row 0 and one on the row header as column 0; rw + 80
  // falls in column 2, because column 1 ends at rw + 74.
  EXPECT_EQ(view().cellAt(point(rw + 80, 10), false), std::make_pair(0, 2));
  EXPECT_EQ(view().cellAt(point(5, 20 + 18 + 5), false), std::make_pair(2, 0));
  EXPECT_EQ(view().cellAt(point(5, 5), false), std::make_pair(0, 0));
  EXPECT_EQ(view().cellAt(point(rw + 80, 20 + 18 + 5), false), std::make_pair(2, 2));
  // Past the last column and row the cell is clamped to the sheet.
  sheet(3, 3);
  EXPECT_EQ(view().cellAt(point(600, 390), true), std::make_pair(2, 2));
}

// The selection starts at (1, 1), so Home, Left and Up move nothing and return false. End reaches
// column 25 of the row, and a second End returns false.
TEST_F(GridTest, KeyMovesStopAtTheSheetEdges) {
  EXPECT_FALSE(view().keyHome());
  EXPECT_FALSE(view().keyLeft());
  EXPECT_FALSE(view().keyUp());
  EXPECT_TRUE(view().keyEnd());
  EXPECT_EQ(grid->mSelection.range, (Range{1, 25, 1, 25}));
  EXPECT_FALSE(view().keyEnd());
  // keyEnd is called directly, so Control is pressed beforehand and kept down while both Ctrl+End
  // and Ctrl+Home are tested.
  testdriver::keyDown(VK_CONTROL);
  EXPECT_TRUE(view().keyEnd());
  EXPECT_EQ(grid->mSelection.range, (Range{299, 25, 299, 25}));
  EXPECT_FALSE(view().keyEnd());
  EXPECT_TRUE(view().keyHome());
  EXPECT_EQ(grid->mSelection.range, (Range{1, 1, 1, 1}));
  testdriver::keyUp(VK_CONTROL);
}
