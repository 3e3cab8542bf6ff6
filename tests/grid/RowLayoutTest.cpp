// The view's measures of the rows against the sheet, through the grid window: sorts that
// move hidden rows (the command, its undo and redo, after a filter, from a script), an
// append into frozen panes, and formula values of a file opened over another.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/testdriver/AnswerScript.h"
#include "resources/GridIds.h"
#include "tests/grid/GridFixture.h"
#include "tests/support/Scratch.h"

namespace {

class RowLayoutTest : public GridTest {
 protected:
  // A fresh sheet of `rows` rows: column 1 holds its row number, column 2 the group.
  void numbered(int32_t rows, const std::function<int64_t(int32_t)>& group) {
    grid->mComManag.clear();
    core().clear();
    sheet(rows, 4);
    for (int32_t r = 1; r < rows; ++r) {
      core().setInt64(r, 1, r);
      core().setInt64(r, 2, group(r));
    }
    testdriver::pumpUntilIdle();
  }

  // The rows of some height that the main pane paints, top to bottom.
  std::vector<int32_t> paintedRows() {
    const PaneLayout layout = view().paneLayout(view().mMainPane);
    std::vector<int32_t> out;
    for (int32_t r = layout.firstRow; r <= layout.lastRow; r = view().nextRow(r))
      if (view().rowHeightOf(r) > 0) out.push_back(r);
    return out;
  }
  // The same read from the flags alone: the rows from the pane's first row on that are
  // not hidden, as many as fill the pane.
  std::vector<int32_t> rowsByFlags() {
    const Pane& p = view().mMainPane;
    std::vector<int32_t> out;
    int64_t bottom = view().headerStrip() - (p.scrollY - p.rowOffset);
    for (int32_t r = p.firstRow; r < view().rowCount() && bottom < p.rect.bottom; ++r) {
      if (core().cellAt(r, 0)->flag != 0) continue;
      out.push_back(r);
      bottom += 18;
    }
    return out;
  }
  // What the window shows and where clicks land follow the hidden flags, at the top of
  // the sheet and at its end.
  void expectRowsOfTheFlags(const std::string& when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(view().rowLayoutCheck(), "");
    key(VK_HOME, testdriver::Ctrl);
    std::vector<int32_t> shown = rowsByFlags();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(paintedRows(), shown);
    // A click on the third row shown selects that row.
    clickAt(view().rowHeaderWidth() + 30, view().headerStrip() + 2 * 18 + 9);
    EXPECT_EQ(grid->mSelection.range.top, shown[2]);
    // The last row comes into view at the bottom of the pane.
    key(VK_END, testdriver::Ctrl);
    shown = rowsByFlags();
    EXPECT_EQ(paintedRows(), shown);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), view().rowCount() - 1);
    const RECT last = view().toClient(view().mMainPane, view().cellRect(view().rowCount() - 1, 1));
    EXPECT_LE(last.bottom, view().mMainPane.rect.bottom);
    EXPECT_GE(last.top, view().headerStrip());
  }
};

}  // namespace

// A sort moves hidden rows; the rows shown afterwards are those the flags leave shown,
// whichever road the sort came by, and after its undo and redo.
TEST_F(RowLayoutTest, SortsOverHiddenRowsShowTheRowsTheFlagsLeave) {
  struct Road {
    const char* name;
    std::function<void()> run;
  };
  testdriver::AnswerScript answers;
  const Road roads[] = {
      {"rows 3-30 hidden, the whole sheet sorted descending, undone, redone",
       [&] {
         numbered(2000, [](int32_t r) { return r; });
         select({3, 0, 30, 0});
         command(ID_HIDE);
         key('A', testdriver::Ctrl);
         command(ID_SORT_DOWN);  // Alt+D
         expectRowsOfTheFlags("sorted");
         key('Z', testdriver::Ctrl);
         expectRowsOfTheFlags("undone");
         key('Y', testdriver::Ctrl);
         expectRowsOfTheFlags("redone");
       }},
      {"a filter keeping one group, one column sorted with the rows expanded",
       [&] {
         numbered(2000, [](int32_t r) { return (r / 100) % 5; });
         select({1, 1, 1999, 2});
         command(ID_FILTER);
         grid->mOps.filterValues(cellPos(1, 2), FilterNumbers{1}, {});
         testdriver::pumpUntilIdle();
         answers.answer(u"DialogBoxParamW", IDOK, {u"1001:1", u"1002:0"});  // expand
         select({1, 1, 1999, 1});
         command(ID_SORT_DOWN);
         expectRowsOfTheFlags("sorted");
       }},
      {"a script's sort",
       [&] {
         numbered(2000, [](int32_t r) { return r; });
         select({40, 0, 90, 0});
         command(ID_HIDE);
         core().setText(1, 3, u"sort(1,0)");
         core().cellAt(1, 3)->kind = CELL_EXPRTK;
         key('A', testdriver::Ctrl);
         command(ID_RUN_ALL);  // F5
         ASSERT_EQ(core().getInt64(1, 1), 1999) << "sorted";
         expectRowsOfTheFlags("sorted");
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    road.run();
  }
  EXPECT_EQ(answers.unanswered(), 0u);
}

// Ctrl+L into a document with frozen panes: the panes take the appended rows, so that the
// last of them can be reached and clicked, and the freeze stays where it was.
TEST_F(RowLayoutTest, AnAppendIntoFrozenPanesReachesTheAppendedRows) {
  testsupport::ScratchDir dir;
  std::string lines = "h,k\n";
  for (int i = 1; i <= 500; ++i) lines += std::to_string(i) + ",x\n";
  testsupport::writeBytes(dir.native("more.csv"), lines);
  numbered(30, [](int32_t r) { return r; });
  select({5, 3, 5, 3});
  command(ID_FREEZE);
  ASSERT_EQ(view().mPanes.size(), 4u);
  testdriver::AnswerScript answers;
  answers.answer(u"GetOpenFileNameW", 1, {dir.path("more.csv")});
  key('L', testdriver::Ctrl);
  ASSERT_EQ(core().mRowCount, 30u + 501u);
  EXPECT_EQ(view().mMainPane.freezeRow, 5);
  EXPECT_EQ(view().mMainPane.freezeCol, 3);
  ASSERT_EQ(view().mPanes.size(), 4u);
  for (const Pane& p : view().mPanes) EXPECT_EQ(p.contentHeight, view().mMainPane.contentHeight);
  EXPECT_EQ(view().rowLayoutCheck(), "");
  // The split lines lie at the freeze cell's corner.
  const RECT corner = view().toClient(view().mMainPane, view().cellRect(5, 3));
  EXPECT_EQ(view().mSplitY, corner.top);
  EXPECT_EQ(view().mSplitX, corner.left);
  // The last appended row comes into the bottom-right pane, and a click there selects it.
  key(VK_END, testdriver::Ctrl);
  const int32_t last = view().rowCount() - 1;
  const Pane& pane = view().mPanes[3];
  const RECT cell = view().toClient(pane, view().cellRect(last, 2));
  EXPECT_LE(cell.bottom, pane.rect.bottom);
  EXPECT_GE(cell.top, pane.rect.top);
  clickAt(view().mSplitX + 30, (cell.top + cell.bottom) / 2);
  EXPECT_EQ(grid->mSelection.range.top, last);
  EXPECT_EQ(answers.unanswered(), 0u);
}
