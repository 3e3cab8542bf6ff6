// Geometry of the grid view: sizes, panes, zoom, freezing, scrolling, hit testing.
#include "grid/GridView.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/windows.h"

namespace {

constexpr int64_t kClientLimit = int64_t(1) << 28;  // client coordinates are clamped to ±this
constexpr int64_t kBarLimit = int64_t(1) << 30;     // largest scroll-bar range

// Content coordinates are 64-bit, but RECT fields are int32, so every client value passes through
// this clamp; 2^29 becomes 2^28 and -2^29 becomes -2^28.
int32_t clampClient(int64_t v) { return static_cast<int32_t>(std::clamp(v, -kClientLimit, kClientLimit)); }
// A packed point holds x in its low 32 bits and y in its high 32 bits. Going through uint32 keeps
// negative coordinates negative, so 0x00000005FFFFFFFF gives x = -1 and y = 5.
int32_t pointX(int64_t point) { return static_cast<int32_t>(static_cast<uint32_t>(point)); }
int32_t pointY(int64_t point) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(point) >> 32));
}

}  // namespace

// The divisor that brings a zoomed extent within kBarLimit, rounded up. For example, 2^30 + 1
// gives (2^31) / 2^30 = 2, and exactly 2^30 gives 1.
int64_t scrollBarScale(int64_t zoomedExtent) {
  if (zoomedExtent <= kBarLimit) return 1;
  return (zoomedExtent + kBarLimit - 1) / kBarLimit;
}

// ---------------------------------------------------------------- sizes

int32_t CGridView::colWidthOf(int32_t col) const {
  // Column 0 is the row-header strip. Other widths are stored in row 0 of the core: a set flag or
  // a negative value hides the column (width 0), 0 means the style's default width, and larger
  // values are capped at INT32_MAX / 4.
  if (col == 0) return rowHeaderWidth();
  if (col < 0 || col >= colCount() || mCore->mRowCount == 0) return 0;
  const Cell* cell = mCore->cellAt(0, col);
  if (cell->flag != 0) return 0;
  const int64_t stored = mCore->getInt64(0, col);
  if (stored < 0) return 0;
  if (stored == 0) return mStyle->columnWidth;
  return static_cast<int32_t>(std::min<int64_t>(stored, INT32_MAX / 4));
}

int32_t CGridView::rowHeightOf(int32_t row) const {
  // Row 0 is the column-header strip. Other heights are stored in column 0 of each row and follow
  // the same rules as column widths: hidden gives 0, zero gives the default, and large values are
  // capped.
  if (row == 0) return mStyle->headerHeight;
  if (row < 0 || row >= rowCount() || mCore->mColCount == 0) return 0;
  const Cell* cell = mCore->cellAt(row, 0);
  if (cell->flag != 0) return 0;
  const int64_t stored = mCore->getInt64(row, 0);
  if (stored < 0) return 0;
  if (stored == 0) return mStyle->rowHeight;
  return static_cast<int32_t>(std::min<int64_t>(stored, INT32_MAX / 4));
}

const Pane& CGridView::rowAnchorPane() const {
  // With four panes, index 2 is the bottom-left pane; with two, index 1 is the bottom or right
  // pane. Both scroll vertically and carry row headers, so row placement follows them.
  if (mPanes.size() == 4) return mPanes[2];
  if (mPanes.size() == 2) return mPanes[1];
  return mMainPane;
}

// The widest of the default strip and the last visible row number's digits + 8.
int32_t CGridView::rowHeaderWidth() const {
  // A positive width fixed for painting overrides the measured one.
  if (mPaintHeaderWidth > 0) return mPaintHeaderWidth;
  const int32_t minimum = static_cast<int32_t>(zoomed(mStyle->rowHeaderWidth));
  if (!mCanvas.mDc) return minimum;
  const Pane& p = rowAnchorPane();
  // The client y where the pane's first row begins: below the header strip, and shifted up by the
  // part of that row scrolled out of view.
  const int64_t top = p.rect.top + (p.hasColHeaders() ? headerStrip() : 0) - zoomed(p.scrollY - p.rowOffset);
  const int32_t rows = rowCount();
  int32_t last = rows - 1;
  int64_t sum = 0;
  // Finds the first row whose bottom reaches the pane's bottom. When no row does, the sheet's last
  // row is used.
  for (int32_t r = std::max(p.firstRow, 0); r < rows; r = nextRow(r)) {
    sum += rowHeightOf(r);
    if (top + zoomed(sum) >= p.rect.bottom) {
      last = r;
      break;
    }
  }
  // Width is 8 plus the glyph widths of the digits, so row 1234 gives 8 plus four digit widths.
  // The const_cast is there because charWidth is not const.
  const std::string digits = std::to_string(last);
  auto& canvas = const_cast<CCanvas&>(mCanvas);
  int32_t width = 8;
  for (char d : digits) width += canvas.charWidth(static_cast<char16_t>(d));
  return std::max(minimum, width);
}

std::pair<int64_t, int64_t> CGridView::contentSize() const {
  int64_t width = 0;
  // Column 0 (the row-header strip) is excluded, so content x starts at column 1.
  for (int32_t c = colCount() - 1; c >= 1; --c) width += colWidthOf(c);
  // Building the row sums returns their total height and also refreshes the cache under the
  // current key.
  const int64_t height = mRowSums.build(rowSumsKey(), [this](int32_t r) { return rowHeightOf(r); });
  return {width, height};
}

// ---------------------------------------------------------------- row places

RowSums::Key CGridView::rowSumsKey() const { return {rowCount(), mCore->mRowsVersion, mStyle->rowHeight}; }

const RowSums& CGridView::rowSums() const {
  // The cache is rebuilt only when the key changes: the row count, the core's rows version, or the
  // default row height.
  if (!mRowSums.validFor(rowSumsKey())) mRowSums.build(rowSumsKey(), [this](int32_t r) { return rowHeightOf(r); });
  return mRowSums;
}

int64_t CGridView::rowTop(int32_t r) const {
  // The header row sits just above the content, one header height before it.
  if (r <= 0) return -int64_t(mStyle->headerHeight);
  return rowSums().top(r, [this](int32_t s) { return rowHeightOf(s); });
}

int32_t CGridView::nextRow(int32_t r) const {
  const int32_t rows = rowCount();
  // Below 0, on the last row, or past it, the result is just r + 1, so walks end at rowCount.
  if (r < 0 || r + 1 >= rows) return r + 1;
  // The next few rows one by one: most steps end there.
  const int32_t near = static_cast<int32_t>(std::min<int64_t>(rows, int64_t(r) + 9));
  for (int32_t s = r + 1; s < near; ++s)
    if (rowHeightOf(s) > 0) return s;
  // Every row up to the end of the sheet was hidden.
  if (near >= rows) return rows;
  const auto h = [this](int32_t s) { return rowHeightOf(s); };
  const RowSums& sums = rowSums();
  // Asks the sums which row holds the content y where row `near` starts, skipping the hidden run.
  // For example, from r = 10 with rows 11 to 18 hidden, near = 19.
  return sums.rowAt(sums.top(near, h), h);
}

int32_t CGridView::prevRow(int32_t r) const {
  // Row 1 steps back to the header row 0, and row 0 steps to -1.
  if (r <= 1) return r - 1;
  const int32_t low = std::max(1, r - 8);
  for (int32_t s = r - 1; s >= low; --s)
    if (rowHeightOf(s) > 0) return s;
  // The scan reached row 1 and found only hidden rows, so the header row comes next.
  if (low == 1) return 0;
  // Rows low .. r - 1 have no height: the row before them holds the content y just
  // above their top.
  const auto h = [this](int32_t s) { return rowHeightOf(s); };
  const RowSums& sums = rowSums();
  const int64_t y = sums.top(low, h);
  // A top of 0 means no visible row precedes the run.
  return y == 0 ? 0 : sums.rowAt(y - 1, h);
}

// Re-reads the first row's top from the sums and moves scrollY by the same shift, so the same row
// stays at the same screen place. If 60 pixels of rows appear above it, both values grow by 60.
void CGridView::anchorRows(Pane& pane) {
  // The header row, or a first row past the sheet, is left where it is.
  if (pane.firstRow < 1 || pane.firstRow > rowCount()) return;
  const int64_t shift = rowTop(pane.firstRow) - pane.rowOffset;
  pane.rowOffset += shift;
  pane.scrollY += shift;
}

void CGridView::refreshIfRowsChanged() {
  // The key compared here is the one stored by refresh or reset.
  if (!(mRefreshedKey == rowSumsKey())) refresh();
}

// Empty when consistent. It self-checks the cached sums when they are current, then compares every
// pane's row offset with freshly built sums.
std::string CGridView::rowLayoutCheck() const {
  const auto h = [this](int32_t r) { return rowHeightOf(r); };
  std::string faults;
  if (mRowSums.validFor(rowSumsKey())) faults += mRowSums.check(h);
  RowSums measured;
  measured.build(rowSumsKey(), h);
  auto checkPane = [&](const Pane& p, const char* name) {
    if (p.firstRow < 1 || p.firstRow > rowCount()) return;
    const int64_t top = measured.top(p.firstRow, h);
    if (p.rowOffset != top)
      faults += std::string(name) + " pane: row " + std::to_string(p.firstRow) + " placed at " +
                std::to_string(p.rowOffset) + ", its top is " + std::to_string(top) + "\n";
  };
  checkPane(mMainPane, "main");
  for (const Pane& p : mPanes) checkPane(p, "frozen");
  return faults;
}

void CGridView::checkInDebug(const char* after) const {
#ifndef NDEBUG
  // Only debug builds check; a fault prints the report and aborts.
  const std::string faults = rowLayoutCheck();
  if (faults.empty()) return;
  std::fprintf(stderr, "grid view's rows out of step with the sheet after %s:\n%s", after, faults.c_str());
  std::abort();
#else
  (void)after;
#endif
}

// Both ends are summed from column 1. With widths 50, 60 and 70, colSpan(2, 3) is {50, 180}, and
// first at 0 or 1 gives start 0.
std::pair<int64_t, int64_t> CGridView::colSpan(int32_t first, int32_t last) const {
  int64_t start = 0, end = 0;
  for (int32_t c = 1; c <= last; ++c) {
    const int64_t w = colWidthOf(c);
    if (c < first) start += w;
    end += w;
  }
  return {start, end};
}

std::pair<int64_t, int64_t> CGridView::rowSpan(int32_t first, int32_t last) const {
  // The distance from the row anchor pane's first row, as a walk from it adds it up.
  const Pane& a = rowAnchorPane();
  // base is the drift between the anchor pane's recorded offset and the sums' top for its first
  // row, so spans match what that pane shows.
  const int64_t base = a.rowOffset - rowTop(a.firstRow);
  const int32_t from = std::min(first, a.firstRow);
  // A range ending before `from` collapses to an empty span at `from`.
  if (last < from) return {base + rowTop(from), base + rowTop(from)};
  // Guards last + 1 against int32 overflow for ranges open to the end.
  const int32_t after = last == INT32_MAX ? INT32_MAX : last + 1;
  const int32_t end = std::max(after, from);
  // If rowTop gives 20 and 40 for rows 2 and 3, rowSpan(2, 2) is {base + 20, base + 40}.
  return {base + rowTop(std::min(first, end)), base + rowTop(end)};
}

int64_t CGridView::colEndGap(int32_t first, int64_t into, int64_t visible) const {
  // `need` is how far content must reach past the first column's start to fill the visible width,
  // less the margin. The result is 0 when the columns reach it, or the negative shortfall. With
  // into 0, visible 500 and margin 100, need is 400; columns totalling 300 give -100.
  const int64_t need = into + visible - mStyle->scrollMargin;
  int64_t sum = 0;
  for (int32_t c = std::max(first, 0); c < colCount(); ++c) {
    if (sum >= need) return 0;
    sum += colWidthOf(c);
  }
  return sum >= need ? 0 : sum - need;
}

int64_t CGridView::rowEndGap(int32_t first, int64_t into, int64_t visible) const {
  // Same as colEndGap for rows, stepping with nextRow so hidden rows are skipped.
  const int64_t need = into + visible - mStyle->scrollMargin;
  int64_t sum = 0;
  for (int32_t r = std::max(first, 0); r < rowCount(); r = nextRow(r)) {
    if (sum >= need) return 0;
    sum += rowHeightOf(r);
  }
  return sum >= need ? 0 : sum - need;
}

// ---------------------------------------------------------------- places

CGridView::Box CGridView::cellRect(int32_t row, int32_t col) const {
  // One cell's content box, built from the column and row spans of that single cell.
  const auto [left, right] = colSpan(col, col);
  const auto [top, bottom] = rowSpan(row, row);
  return {left, top, right, bottom};
}

CGridView::Box CGridView::rangeRect(const Selection& selection) const {
  Range r = selection.range;
  // A negative corner falls back to cell (1, 1).
  if (r.top < 0 || r.left < 0) r = Range{1, 1, 1, 1};
  // Row 0 and column 0 together mean the whole sheet. A top of 0 alone selects whole columns, and
  // a left of 0 alone selects whole rows.
  if (r.top == 0 && r.left == 0) return {0, 0, mMainPane.contentWidth, mMainPane.contentHeight};
  if (r.top == 0) {
    const auto [l, rr] = colSpan(r.left, r.right);
    return {l, 0, rr, mMainPane.contentHeight};
  }
  if (r.left == 0) {
    const auto [t, b] = rowSpan(r.top, r.bottom);
    return {0, t, mMainPane.contentWidth, b};
  }
  const auto [l, rr] = colSpan(r.left, r.right);
  const auto [t, b] = rowSpan(r.top, r.bottom);
  return {l, t, rr, b};
}

// The cell area begins after the pane's header strips. Content is offset by the scroll, zoomed,
// and clamped; at zoom 2, with a 40-pixel header, content.left 150 and scrollX 100, the client
// left is 140.
RECT CGridView::toClient(const Pane& pane, const Box& content) const {
  const int64_t x0 = pane.rect.left + (pane.hasRowHeaders() ? rowHeaderWidth() : 0);
  const int64_t y0 = pane.rect.top + (pane.hasColHeaders() ? headerStrip() : 0);
  RECT r;
  r.left = clampClient(x0 + zoomed(content.left - pane.scrollX));
  r.right = clampClient(x0 + zoomed(content.right - pane.scrollX));
  r.top = clampClient(y0 + zoomed(content.top - pane.scrollY));
  r.bottom = clampClient(y0 + zoomed(content.bottom - pane.scrollY));
  return r;
}

RECT CGridView::selectionRect(const Selection& selection) const {
  const Range r = selection.toRange(*mCore);
  // Each corner maps through its own pane, so a selection crossing a freeze line spans two panes.
  const RECT a = toClient(paneOfCell(cellPos(r.top, r.left)), cellRect(r.top, r.left));
  const RECT b = toClient(paneOfCell(cellPos(r.bottom, r.right)), cellRect(r.bottom, r.right));
  return RECT{a.left, a.top, b.right, b.bottom};
}

// The cell area starts after the headers. By default it ends where the scrolled content ends, and
// the full sheet is taken as visible.
PaneLayout CGridView::paneLayout(const Pane& pane) const {
  PaneLayout out;
  const int32_t rw = pane.hasRowHeaders() ? rowHeaderWidth() : 0;
  const int32_t ch = pane.hasColHeaders() ? headerStrip() : 0;
  out.firstRow = pane.firstRow;
  out.firstCol = pane.firstCol;
  out.lastRow = rowCount() - 1;
  out.lastCol = colCount() - 1;
  out.cells.left = pane.rect.left + rw;
  out.cells.top = pane.rect.top + ch;
  out.cells.right = clampClient(out.cells.left + zoomed(pane.contentWidth - pane.scrollX));
  out.cells.bottom = clampClient(out.cells.top + zoomed(pane.contentHeight - pane.scrollY));
  const int64_t rowSkip = zoomed(pane.scrollY - pane.rowOffset);
  int64_t sum = 0;
  // The first row whose bottom, less the scrolled-out part of the first row, reaches the pane's
  // bottom becomes the last row, and the cell area is cut at the pane edge.
  for (int32_t r = std::max(pane.firstRow, 0); r < rowCount(); r = nextRow(r)) {
    sum += rowHeightOf(r);
    if (out.cells.top + zoomed(sum) - rowSkip >= pane.rect.bottom) {
      out.lastRow = r;
      out.cells.bottom = pane.rect.bottom;
      break;
    }
  }
  const int64_t colSkip = zoomed(pane.scrollX - pane.colOffset);
  sum = 0;
  // Columns follow the same rule against the pane's right edge.
  for (int32_t c = std::max(pane.firstCol, 0); c < colCount(); ++c) {
    sum += colWidthOf(c);
    if (out.cells.left + zoomed(sum) - colSkip >= pane.rect.right) {
      out.lastCol = c;
      out.cells.right = pane.rect.right;
      break;
    }
  }
  // Header rectangles are set only for the strips this pane has; the others keep their default
  // value.
  if (pane.hasColHeaders() && pane.hasRowHeaders())
    out.corner = RECT{pane.rect.left, pane.rect.top, pane.rect.left + rw, pane.rect.top + ch};
  if (pane.hasColHeaders())
    out.colHeaders = RECT{out.cells.left, pane.rect.top, out.cells.right, pane.rect.top + ch};
  if (pane.hasRowHeaders())
    out.rowHeaders = RECT{pane.rect.left, out.cells.top, pane.rect.left + rw, out.cells.bottom};
  return out;
}

// ---------------------------------------------------------------- which pane

const Pane& CGridView::paneAt(int64_t point) const {
  const int32_t x = pointX(point), y = pointY(point);
  // Four panes are ordered top-left, top-right, bottom-left, bottom-right, as buildPanes adds
  // them. A point exactly on a split line belongs to the left or top pane.
  if (mPanes.size() == 4) {
    if (x > mSplitX && y > mSplitY) return mPanes[3];
    if (x > mSplitX) return mPanes[1];
    if (y > mSplitY) return mPanes[2];
    return mPanes[0];
  }
  if (mPanes.size() == 2) {
    // A nonzero mSplitX means a column freeze (left and right panes); otherwise it is a row freeze
    // (top and bottom).
    if (mSplitX != 0) return x > mSplitX ? mPanes[1] : mPanes[0];
    return y > mSplitY ? mPanes[1] : mPanes[0];
  }
  return mMainPane;
}

Pane& CGridView::paneAt(int64_t point) {
  return const_cast<Pane&>(static_cast<const CGridView*>(this)->paneAt(point));
}

const Pane& CGridView::paneOfCell(uint64_t cell) const {
  const int32_t row = posRow(cell), col = posCol(cell);
  // Rows before freezeRow belong to the top panes, and columns from freezeCol on belong to the
  // right panes.
  const int32_t fr = mMainPane.freezeRow, fc = mMainPane.freezeCol;
  if (mPanes.size() == 4) {
    if (row < fr) return col >= fc ? mPanes[1] : mPanes[0];
    return col >= fc ? mPanes[3] : mPanes[2];
  }
  if (mPanes.size() == 2) {
    if (mSplitX != 0) return col < fc ? mPanes[0] : mPanes[1];
    return row < fr ? mPanes[0] : mPanes[1];
  }
  return mMainPane;
}

Pane& CGridView::paneOfCell(uint64_t cell) {
  return const_cast<Pane&>(static_cast<const CGridView*>(this)->paneOfCell(cell));
}

// ---------------------------------------------------------------- under a point

// The first row or column, walked from `first` (at least 0, below `count`) with `next`,
// whose far border lies within `tol` of `t`: both are unzoomed pixels along the pane, the
// walk starting at `edge` and each line adding its `size`. -1 when the walk passes `t`
// first, or ends.
template <class Size, class Next>
static int32_t borderNear(int64_t t, int32_t tol, int64_t edge, int32_t first, int32_t count, Size size,
                          Next next) {
  // With first 1, sizes of 20, edge 0, tol 3 and t 41: row 1 ends at 20, which is not near, so the
  // walk goes on; row 2 ends at 40, within 37 to 43, so 2 is returned.
  for (int32_t i = std::max(first, 0); i < count; i = next(i)) {
    edge += size(i);
    if (edge - tol <= t && t <= edge + tol) return i;
    if (t < edge) break;
  }
  return -1;
}

int32_t CGridView::hitTest(DragInfo& out, int64_t point) {
  // The cursor is reset on every call, and each hit below sets its own.
  mStyle->cursor = IDC_ARROW;
  int32_t code = HIT_CELLS;
  const int32_t x = pointX(point), y = pointY(point);
  const RECT& m = mMainPane.rect;
  // Outside the main pane, the point counts as plain cells.
  if (x < m.left || x > m.right || y < m.top || y > m.bottom) return code;
  const Pane& p = paneAt(point);
  const int32_t headerRight = p.rect.left + (p.hasRowHeaders() ? rowHeaderWidth() : 0);
  const int32_t headerBottom = p.rect.top + (p.hasColHeaders() ? headerStrip() : 0);
  const int32_t tol = mStyle->grabTolerance;
  // Only the row-header column below the header strip can grab a row border. The row whose bottom
  // is near is the one that gets resized.
  if (p.hasRowHeaders() && x < headerRight && y > headerBottom) {
    const int32_t row = borderNear(
        unzoom(y - headerBottom) + p.scrollY, tol, p.rowOffset, p.firstRow, rowCount(),
        [&](int32_t r) { return rowHeightOf(r); }, [&](int32_t r) { return nextRow(r); });
    if (row >= 0) {
      out.size = rowHeightOf(row);
      out.index = row;
      code = HIT_ROW_BORDER;
      mStyle->cursor = IDC_SIZENS;
    }
  }
  // Inside the column-header strip the result is final: a column border to the right of the row
  // headers, or plain cells otherwise.
  if (p.hasColHeaders() && y < headerBottom) {
    if (x > headerRight) {
      const int32_t col = borderNear(
          unzoom(x - headerRight) + p.scrollX, tol, p.colOffset, p.firstCol, colCount(),
          [&](int32_t c) { return colWidthOf(c); }, [](int32_t c) { return c + 1; });
      if (col >= 0) {
        out.size = colWidthOf(col);
        out.index = col;
        code = HIT_COL_BORDER;
        mStyle->cursor = IDC_SIZEWE;
      }
    }
    return code;
  }
  // Any other header area, including the corner, ends here with the code found so far.
  if (y < headerBottom || x < headerRight) return code;
  mStyle->cursor = IDC_CROSS;
  const auto [row, col] = cellAt(point, true);
  if (mCore->mFilter.mColumns.count(cellPos(row, col))) {
    const RECT r = toClient(p, cellRect(row, col));
    // The filter button is the 17-pixel square at the cell's bottom-right corner in client pixels,
    // shown only on cells listed in the filter's columns.
    if (x >= r.right - 17 && y >= r.bottom - 17) {
      out = DragInfo{row, col, r.right, r.bottom};
      mStyle->cursor = IDC_ARROW;
      return HIT_FILTER_BUTTON;
    }
  }
  return code;
}

// Converts the client point to content x and y, then walks backward or forward from the pane's
// first column and row. With overHeaders false, a point in the header strip gives row 0, and a
// point in the corner gives (0, 0).
std::pair<int32_t, int32_t> CGridView::cellAt(int64_t point, bool overHeaders) const {
  const int32_t x = pointX(point), y = pointY(point);
  const Pane& p = paneAt(point);
  const int32_t rw = p.hasRowHeaders() ? rowHeaderWidth() : 0;
  const int32_t ch = p.hasColHeaders() ? headerStrip() : 0;
  int32_t row = 0, col = 0;
  if (overHeaders || !p.hasRowHeaders() || x > p.rect.left + rw) {
    const int64_t t = p.scrollX + unzoom(static_cast<int64_t>(x) - rw - p.rect.left);
    col = p.firstCol;
    int64_t edge = p.colOffset;
    // Before the first column, it steps back until a column's start is at or before t.
    if (t < edge) {
      while (col > 0) {
        --col;
        edge -= colWidthOf(col);
        if (edge <= t) break;
      }
    } else {
      edge += colWidthOf(col);
      while (edge < t && col < colCount()) {
        ++col;
        edge += colWidthOf(col);
      }
    }
    // A point past the content is clamped to the last column.
    col = std::min(col, colCount() - 1);
    if (!overHeaders && p.hasColHeaders() && y <= p.rect.top + ch) return {0, col};
  } else if (p.hasColHeaders() && y <= p.rect.top + ch) {
    return {0, 0};
  }
  const int64_t t = p.scrollY + unzoom(static_cast<int64_t>(y) - ch - p.rect.top);
  row = p.firstRow;
  int64_t edge = p.rowOffset;
  if (t < edge) {
    while (row > 0) {
      // Rows step with prevRow and nextRow so hidden rows are skipped; the result is clamped to
      // the sheet's last row.
      row = std::max(prevRow(row), 0);
      edge -= rowHeightOf(row);
      if (edge <= t) break;
    }
  } else {
    edge += rowHeightOf(row);
    while (edge < t && row < rowCount()) {
      row = std::min(nextRow(row), rowCount());
      edge += rowHeightOf(row);
    }
  }
  row = std::min(row, rowCount() - 1);
  return {row, col};
}

// ---------------------------------------------------------------- scrolling

int CGridView::scrollWithin(int64_t& scroll, int64_t minScroll, int32_t extent, int64_t content, int64_t d) const {
  // Forward scrolling stops where the visible end is scrollMargin past the content. With content
  // 1000, margin 100, visible 400, scroll 650 and d 100, d is cut to 50 and scroll becomes 700.
  if (d > 0) {
    const int64_t visible = unzoom(extent);
    const int64_t limit = mStyle->scrollMargin + content;
    if (scroll + visible + d > limit) d = limit - scroll - visible;
    if (d <= 0) return 0;
    scroll += d;
    return 1;
  }
  // Backward scrolling stops at minScroll. The return value is the direction actually moved: 1,
  // -1, or 0.
  if (d == 0 || scroll <= minScroll) return 0;
  scroll += std::max(d, minScroll - scroll);
  return -1;
}

void CGridView::scrollPane(Pane& pane, int64_t dx, int64_t dy) {
  // Only directions in the pane's scrollDirs move. The first column and its offset then follow, so
  // colOffset stays the start of firstCol at or before scrollX.
  if (pane.scrollDirs & Pane::SCROLL_X) {
    const int moved =
        scrollWithin(pane.scrollX, pane.minScrollX, pane.rect.right - pane.rect.left + 1, pane.contentWidth, dx);
    if (moved > 0) {
      while (pane.firstCol < colCount() && pane.colOffset + colWidthOf(pane.firstCol) < pane.scrollX) {
        pane.colOffset += colWidthOf(pane.firstCol);
        ++pane.firstCol;
      }
    } else if (moved < 0) {
      while (pane.colOffset > pane.scrollX && pane.firstCol > 0) {
        --pane.firstCol;
        pane.colOffset -= colWidthOf(pane.firstCol);
        // The offset never goes below 0.
        if (pane.colOffset < 0) {
          pane.colOffset = 0;
          break;
        }
      }
    }
  }
  if (pane.scrollDirs & Pane::SCROLL_Y) {
    const int moved =
        scrollWithin(pane.scrollY, pane.minScrollY, pane.rect.bottom - pane.rect.top + 1, pane.contentHeight, dy);
    if (moved > 0) {
      // The first row from firstRow on whose bottom reaches scrollY.
      if (pane.firstRow < rowCount() && pane.rowOffset + rowHeightOf(pane.firstRow) < pane.scrollY) {
        // base keeps the pane's own drift from the sums, so the new offset stays consistent with
        // the old one.
        const int64_t base = pane.rowOffset - rowTop(pane.firstRow);
        const int32_t row = rowSums().rowAt(pane.scrollY - base - 1, [this](int32_t r) { return rowHeightOf(r); });
        pane.firstRow = std::min(row, rowCount());
        pane.rowOffset = base + rowTop(pane.firstRow);
      }
    } else if (moved < 0) {
      // The row holding scrollY; row 0 (the headers) above row 1.
      if (pane.rowOffset > pane.scrollY && pane.firstRow > 0) {
        const int64_t base = pane.rowOffset - rowTop(pane.firstRow);
        const int64_t y = pane.scrollY - base;
        pane.firstRow = y < 0 ? 0 : rowSums().rowAt(y, [this](int32_t r) { return rowHeightOf(r); });
        // The header row's negative top is clamped to 0.
        pane.rowOffset = std::max<int64_t>(base + rowTop(pane.firstRow), 0);
      }
    }
  }
}

void CGridView::scrollBy(int64_t dx, int64_t dy) {
  if (dx == 0 && dy == 0) return;
  // When panes are frozen, the main pane is not scrolled. Each pane gets the same delta and moves
  // only along its own directions.
  if (mPanes.empty()) {
    scrollPane(mMainPane, dx, dy);
  } else {
    for (Pane& pane : mPanes) scrollPane(pane, dx, dy);
  }
  updateScrollPos();
}

void CGridView::scrollToCell(uint64_t cell) {
  const Pane& p = paneOfCell(cell);
  const Box b = cellRect(posRow(cell), posCol(cell));
  // In 64 bits: far cells lie beyond the int32 client range.
  const int64_t areaLeft = p.rect.left + (p.hasRowHeaders() ? rowHeaderWidth() : 0);
  const int64_t areaTop = p.rect.top + (p.hasColHeaders() ? headerStrip() : 0);
  // Edges are compared in client pixels. The left or top edge wins when both edges of a cell lie
  // outside the area.
  const int64_t left = areaLeft + zoomed(b.left - p.scrollX), right = areaLeft + zoomed(b.right - p.scrollX);
  const int64_t top = areaTop + zoomed(b.top - p.scrollY), bottom = areaTop + zoomed(b.bottom - p.scrollY);
  int64_t dx = 0, dy = 0;
  if (left < areaLeft) dx = left - areaLeft;
  else if (right > p.rect.right) dx = right - p.rect.right;
  if (top < areaTop) dy = top - areaTop;
  else if (bottom > p.rect.bottom) dy = bottom - p.rect.bottom;
  // Content distance rounded away from zero, so that the edge lands inside the area.
  auto toContent = [this](int64_t d) {
    int64_t c = unzoom(d);
    // If unzoom(10) gives 6 at zoom 1.5, then 6 × 1.5 ≠ 10, so 7 is used.
    if (static_cast<double>(c) * mZoom != static_cast<double>(d)) c += d > 0 ? 1 : (d < 0 ? -1 : 0);
    return c;
  };
  scrollBy(toContent(dx), toContent(dy));
  updateScrollRanges();
}

// ---------------------------------------------------------------- scroll bars

void CGridView::updateScrollRanges() {
  HWND hwnd = mCanvas.mOwner;
  if (!hwnd) return;
  const Pane& q = scrollingPane();
  // Ranges are in zoomed pixels from minScroll to the content end plus the margin. The scales kept
  // here are what updateScrollPos divides by, so ranges must be set before positions.
  const int64_t vMax = zoomed(mStyle->scrollMargin + q.contentHeight - q.minScrollY);
  const int64_t hMax = zoomed(mStyle->scrollMargin + q.contentWidth - q.minScrollX);
  mBarScaleY = scrollBarScale(vMax);
  mBarScaleX = scrollBarScale(hMax);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  // With vMax of 3 × 2^30, the scale is 3 and nMax is 2^30. The page size is the visible cell area
  // divided by the same scale.
  si.nMax = static_cast<int>(vMax / mBarScaleY);
  si.nPage = static_cast<UINT>(std::max<int64_t>(
      0, (q.rect.bottom - q.rect.top - (q.hasColHeaders() ? headerStrip() : 0) + 1) / mBarScaleY));
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  si.nMax = static_cast<int>(hMax / mBarScaleX);
  si.nPage = static_cast<UINT>(std::max<int64_t>(
      0, (q.rect.right - q.rect.left - (q.hasRowHeaders() ? rowHeaderWidth() : 0) + 1) / mBarScaleX));
  SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
}

void CGridView::updateScrollPos() {
  HWND hwnd = mCanvas.mOwner;
  if (!hwnd) return;
  const Pane& q = scrollingPane();
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS;
  // Positions are measured from minScroll, so a frozen pane's bar starts at 0.
  si.nPos = static_cast<int>(zoomed(q.scrollY - q.minScrollY) / mBarScaleY);
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  si.nPos = static_cast<int>(zoomed(q.scrollX - q.minScrollX) / mBarScaleX);
  SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
}

// ---------------------------------------------------------------- re-layout

void CGridView::layout(const RECT& client) {
  mCanvas.begin(client);
  // The main pane fills the client area from its origin; frozen panes are rebuilt from it in
  // relayoutEnd.
  mMainPane.rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
  relayoutEnd();
}

void CGridView::setZoom(double zoom) {
  mZoom = zoom;
  relayoutEnd();
}

// Puts a pane's first column (or row) back into a sheet of `count` of them: column 1 at
// the start when the sheet has only the header column, the last column (at the end of
// the content) when the first one lay past it.
template <class Size>
static void keepFirstInSheet(int32_t& first, int64_t& offset, int64_t& scroll, int32_t count, int64_t content,
                             Size size) {
  if (count <= 1) {
    first = 1;
    offset = scroll = 0;
  } else if (first >= count) {
    first = count - 1;
    offset = scroll = content - size(count - 1);
  }
}

void CGridView::refresh() {
  Pane& m = mMainPane;
  // Every frozen pane takes the main pane's content size.
  std::tie(m.contentWidth, m.contentHeight) = contentSize();
  keepFirstInSheet(m.firstCol, m.colOffset, m.scrollX, colCount(), m.contentWidth,
                   [&](int32_t c) { return colWidthOf(c); });
  keepFirstInSheet(m.firstRow, m.rowOffset, m.scrollY, rowCount(), m.contentHeight,
                   [&](int32_t r) { return rowHeightOf(r); });
  // Rows that moved, appeared, went or changed height above the first row leave it where
  // the sums now put it; the view keeps showing the same rows.
  anchorRows(m);
  // Storing the key here keeps refreshIfRowsChanged from refreshing again until rows change.
  mRefreshedKey = rowSumsKey();
  // Frozen panes carry their own content size.
  for (Pane& p : mPanes) {
    p.contentWidth = m.contentWidth;
    p.contentHeight = m.contentHeight;
  }
  relayoutEnd();
}

// Pulls the view back until at most scrollMargin of empty space shows, rebuilds frozen
// panes, and updates the scroll bars.
void CGridView::relayoutEnd() {
  // The header font height follows the zoom, and only when a device context exists.
  if (mCanvas.mDc)
    mCanvas.setFont(static_cast<int32_t>(zoomed(mStyle->headerFont.lfHeight)), mStyle->headerFont.lfFaceName);
  Pane& m = mMainPane;
  // Only the main pane is pulled back; a negative gap becomes a backward scroll. Frozen panes are
  // then rebuilt from it.
  const int64_t dx = colEndGap(m.firstCol, m.scrollX - m.colOffset, unzoom(m.rect.right - m.rect.left + 1));
  const int64_t dy = rowEndGap(m.firstRow, m.scrollY - m.rowOffset, unzoom(m.rect.bottom - m.rect.top + 1));
  scrollPane(m, dx, dy);
  if (!mPanes.empty()) rebuildPanes();
  updateScrollRanges();
  updateScrollPos();
}

// Unlike clearPanes, this starts at cell (1, 1) with both headers and both scroll directions, and
// leaves any frozen panes as they are.
void CGridView::reset() {
  Pane& m = mMainPane;
  m.headers = Pane::COL_HEADERS | Pane::ROW_HEADERS;
  m.scrollDirs = Pane::SCROLL_X | Pane::SCROLL_Y;
  m.scrollX = m.scrollY = 0;
  m.colOffset = m.rowOffset = 0;
  mSplitX = mSplitY = 0;
  m.firstRow = m.firstCol = 1;
  std::tie(m.contentWidth, m.contentHeight) = contentSize();
  mRefreshedKey = rowSumsKey();
  mSelection->anchorRow = mSelection->anchorCol = 1;
  mSelection->range = Range{1, 1, 1, 1};
  initCSyntaxColors(mCColors);
  initExprtkSyntaxColors(mExprtkColors);
  initPySyntaxColors(mPyColors);
}

void CGridView::clearPanes() {
  // Everything returns to zero, including the first row and column, and the zoom returns to 1.
  mRowSums.invalidate();
  mPanes.clear();
  mSplitX = mSplitY = 0;
  Pane& m = mMainPane;
  m.contentWidth = m.contentHeight = 0;
  m.scrollX = m.scrollY = m.minScrollX = m.minScrollY = 0;
  m.colOffset = m.rowOffset = 0;
  m.firstRow = m.firstCol = 0;
  m.freezeRow = m.freezeCol = 0;
  mZoom = 1.0;
}

// ---------------------------------------------------------------- freezing

void CGridView::toggleFreeze(int32_t row, int32_t col) {
  if (!mPanes.empty()) {
    mPanes.clear();
    mSplitX = mSplitY = 0;
  } else {
    // Freezing keeps at least row 1 and column 1 above or left of the line. (0, 0) freezes both at
    // 2, (5, 0) freezes rows before 5 only, and (1, 0) freezes rows before 2. The cell just before
    // the freeze point is scrolled into view first.
    const int32_t r = std::max(row, 2), c = std::max(col, 2);
    scrollToCell(cellPos(r - 1, c - 1));
    if ((row != 0 && col != 0) || (row == 0 && col == 0)) buildPanes(r, c);
    else if (row != 0) buildPanes(r, 0);
    else buildPanes(0, c);
  }
  updateScrollRanges();
  updateScrollPos();
}

// Splits the main pane at freeze position (fr, fc); 0 leaves that direction unfrozen.
void CGridView::buildPanes(int32_t fr, int32_t fc) {
  Pane& m = mMainPane;
  m.freezeRow = fr;
  m.freezeCol = fc;
  // The split lines are the client position of the freeze cell's top-left corner. R and C are its
  // content top and left.
  const Box box = cellRect(fr, fc);
  const RECT at = toClient(m, box);
  mSplitX = fc ? at.left : 0;
  mSplitY = fr ? at.top : 0;
  const int64_t R = box.top, C = box.left;
  mPanes.clear();
  auto add = [&](int32_t headers, int32_t dirs) -> Pane& {
    // Each pane starts as a copy of the main pane; only headers, scroll directions, rectangle and
    // scroll limits are then changed.
    mPanes.push_back(m);
    mPanes.back().headers = headers;
    mPanes.back().scrollDirs = dirs;
    return mPanes.back();
  };
  if (fr && fc) {
    Pane& tl = add(3, 0);
    tl.rect.right = mSplitX, tl.rect.bottom = mSplitY;
    tl.minScrollX = m.colOffset, tl.minScrollY = m.rowOffset;
    Pane& tr = add(1, 1);
    tr.rect.left = mSplitX, tr.rect.bottom = mSplitY;
    // Panes past a freeze line start scrolled to the freeze cell and can never scroll back before
    // it. Panes before the line cannot go before the main pane's offset.
    tr.minScrollX = tr.scrollX = tr.colOffset = C, tr.firstCol = fc, tr.minScrollY = m.rowOffset;
    Pane& bl = add(2, 2);
    bl.rect.top = mSplitY, bl.rect.right = mSplitX;
    bl.minScrollY = bl.scrollY = bl.rowOffset = R, bl.firstRow = fr, bl.minScrollX = m.colOffset;
    Pane& br = add(0, 3);
    br.rect.left = mSplitX, br.rect.top = mSplitY;
    br.minScrollX = br.scrollX = br.colOffset = C;
    br.minScrollY = br.scrollY = br.rowOffset = R;
    br.firstRow = fr, br.firstCol = fc;
  } else if (fr) {
    Pane& top = add(3, 1);
    top.rect.bottom = mSplitY;
    top.minScrollY = m.rowOffset;
    Pane& bottom = add(2, 3);
    bottom.rect.top = mSplitY;
    bottom.minScrollY = bottom.scrollY = bottom.rowOffset = R, bottom.firstRow = fr;
  } else {
    Pane& left = add(3, 2);
    left.rect.right = mSplitX;
    left.minScrollX = m.colOffset;
    Pane& right = add(1, 3);
    right.rect.left = mSplitX;
    right.minScrollX = right.scrollX = right.colOffset = C, right.firstCol = fc;
  }
}

void CGridView::rebuildPanes() {
  // Expects panes to exist. The last pane's scroll beyond its minimum is kept and reapplied after
  // the panes are rebuilt at the same freeze position.
  const Pane& last = mPanes.back();
  const int64_t keepX = last.scrollX - last.minScrollX, keepY = last.scrollY - last.minScrollY;
  const int32_t fr = mMainPane.freezeRow, fc = mMainPane.freezeCol;
  mPanes.clear();
  mSplitX = mSplitY = 0;
  scrollToCell(cellPos(fr, fc));
  buildPanes(fr, fc);
  scrollBy(keepX, keepY);
}

// ---------------------------------------------------------------- keys

bool CGridView::ctrlDown() const { return platform::keyHeldNow(VK_CONTROL); }

// Collapses the selection to one cell, anchored there, and scrolls it into view.
void CGridView::selectCell(int32_t row, int32_t col) {
  mSelection->anchorRow = row;
  mSelection->anchorCol = col;
  mSelection->range = Range{row, col, row, col};
  scrollToCell(cellPos(row, col));
}

// Each key handler returns whether the selection changed. Ctrl+End goes to the last cell and fails
// on a sheet without data cells. Plain End goes to the last column of the range's top row.
bool CGridView::keyEnd() {
  const Range& r = mSelection->range;
  if (ctrlDown()) {
    const int32_t row = rowCount() - 1, col = colCount() - 1;
    if (row < 1 || col < 1 || r == Range{row, col, row, col}) return false;  // no cell, or already there
    selectCell(row, col);
    return true;
  }
  if (r.left >= colCount() - 1) return false;
  selectCell(r.top, colCount() - 1);
  return true;
}

// Ctrl+Home goes to (1, 1). Plain Home goes to column 1 of the top row and fails when already
// there.
bool CGridView::keyHome() {
  const Range& r = mSelection->range;
  if (ctrlDown()) {
    if (r == Range{1, 1, 1, 1}) return false;
    selectCell(1, 1);
    return true;
  }
  if (r.left < 2) return false;
  selectCell(r.top, 1);
  return true;
}

// Moves from the range's top-left cell, collapsing any range, and stops at column 1.
bool CGridView::keyLeft() {
  const Range& r = mSelection->range;
  if (r.left < 2) return false;
  selectCell(r.top, r.left - 1);
  return true;
}

// Moves up from the range's top-left cell and stops at row 1.
bool CGridView::keyUp() {
  const Range& r = mSelection->range;
  if (r.top < 2) return false;
  selectCell(r.top - 1, r.left);
  return true;
}
