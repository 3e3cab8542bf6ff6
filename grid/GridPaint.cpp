// Painting of the grid view: every pane into the canvas, the split lines, one blit.
#include <cmath>
#include <string>

#include "controls/VantrelCRender.h"
#include "controls/VantrelExprtkRender.h"
#include "controls/VantrelPyRender.h"
#include "grid/GridView.h"
#include "platform/DecimalText.h"
#include "store/sheet/ColumnName.h"

namespace {

// Header state: 0 ordinary, 1 its whole column (row) is selected, 2 it meets the selection.
int columnState(const Range& s, int32_t c) {
  // A worked example: with s.top = 0, left = 3 and right = 5 (whole columns 3 to 5), column 4
  // gives 1. With s.top = 2 and the same columns it gives 2. A selection of whole rows (left = 0)
  // gives 2 for every column.
  if ((s.top == 0 && s.left == 0) || (s.top == 0 && c >= s.left && c <= s.right)) return 1;
  if (s.top != 0 && (s.left == 0 || (c >= s.left && c <= s.right))) return 2;
  return 0;
}

int rowState(const Range& s, int32_t r) {
  // This mirrors columnState with rows and columns swapped. A selection of whole columns (top = 0)
  // gives 2 for every row.
  if ((s.top == 0 && s.left == 0) || (s.left == 0 && r >= s.top && r <= s.bottom)) return 1;
  if (s.left != 0 && (s.top == 0 || (r >= s.top && r <= s.bottom))) return 2;
  return 0;
}

}  // namespace

// Inclusive fill with the current brush and no outline.
static void fillBox(CCanvas& canvas, int32_t l, int32_t t, int32_t r, int32_t b) {
  // Rectangle leaves out the right and bottom edges, and with NULL_PEN it fills one more pixel
  // short. Adding 2 covers l..r inclusive. For example, l = 0 and r = 9 fill 10 pixels.
  if (r < l || b < t) return;
  HGDIOBJ pen = SelectObject(canvas.mDc, GetStockObject(NULL_PEN));
  Rectangle(canvas.mDc, l, t, r + 2, b + 2);
  SelectObject(canvas.mDc, pen);
}

// Cells and grid lines vanish below 40 % (rounded, so that 0.39999999999999991 shows them).
static bool showsCells(double zoom) { return std::lround(zoom * 100) >= 40; }

// The visible start of a left-aligned text in a box: at most `lines` lines of at most
// `chars` code units each (every glyph is at least a pixel wide), so that a cell holding
// megabytes costs what it shows.
static std::u16string visiblePart(const std::u16string& text, int32_t lines, int32_t chars) {
  // Text no longer than chars is drawn as it stands, however many lines it has.
  if (text.size() <= static_cast<size_t>(chars)) return text;
  std::u16string out;
  size_t start = 0;
  // For example, "abcdef\nxy\nz" with lines = 2 and chars = 3 gives "abc\nxy\n". Each line is cut
  // to chars, and reading stops after lines lines.
  for (int32_t line = 0; line < lines && start < text.size(); ++line) {
    size_t end = text.find(u'\n', start);
    const bool last = end == std::u16string::npos;
    if (last) end = text.size();
    out.append(text, start, std::min<size_t>(end - start, static_cast<size_t>(chars)));
    if (last) break;
    out.push_back(u'\n');
    start = end + 1;
  }
  return out;
}

void CGridView::paint(HDC hdc, const RECT& invalid) {
  if (!mCanvas.mDc) return;
  // Rows written outside the commands (scripts, tools) are laid out before they show.
  refreshIfRowsChanged();
  mPaintHeaderWidth = 0;
  mPaintHeaderWidth = rowHeaderWidth();
  // The guard's destructor zeroes mPaintHeaderWidth on every way out, including the early return
  // below, so the width is set only while a paint runs.
  struct EndPaint {
    int32_t& width;
    ~EndPaint() { width = 0; }
  } endPaint{mPaintHeaderWidth};
  // Without split panes the main pane is painted alone. The split lines are drawn after the panes
  // so that they lie on top.
  if (mPanes.empty()) {
    paintPane(mMainPane);
  } else {
    for (const Pane& p : mPanes) paintPane(p);
    mCanvas.setPen(mStyle->colors[COLOR_SPLIT_LINE], 1);
    if (mSplitX != 0) mCanvas.drawLine(mSplitX, 0, mSplitX, mMainPane.rect.bottom);
    if (mSplitY != 0) mCanvas.drawLine(0, mSplitY, mMainPane.rect.right, mSplitY);
  }
  RECT area = invalid;
  // An empty invalid area skips the blit, but the canvas has still been painted in full.
  if (area.left == area.right || area.top == area.bottom) return;
  mCanvas.copyTo(hdc, area);
}

// The order matters: background, then headers and cells, then grid lines over the cell fills, then
// the selection over everything.
void CGridView::paintPane(const Pane& pane) {
  mCanvas.setBrush(mStyle->colors[COLOR_CELL_AREA]);
  fillBox(mCanvas, pane.rect.left, pane.rect.top, pane.rect.right, pane.rect.bottom);
  PaneLayout layout = paneLayout(pane);
  paintCorner(pane, layout);
  paintColumnHeaders(pane, layout);
  paintRowHeaders(pane, layout);
  paintCells(pane, layout);
  paintGridLines(pane, layout);

  const Range& s = mSelection->range;
  // Whole rows or whole columns may show in any pane. Otherwise the selection is drawn only when
  // it meets the pane's visible rows and columns.
  const bool whole = s.top == 0 || s.left == 0;
  const bool meets = s.top <= layout.lastRow && s.left <= layout.lastCol && s.bottom >= layout.firstRow &&
                     s.right >= layout.firstCol;
  if (!whole && !meets) return;
  RECT r = toClient(pane, rangeRect(*mSelection));
  // The clip keeps the tint and the frame off the headers.
  mCanvas.pushClip(layout.cells);
  RECT fill = r;
  mCanvas.fillAlpha(fill, mStyle->selectionFill, static_cast<uint8_t>(mStyle->selectionAlpha));
  // A 3-pixel frame with a 5 x 5 handle at the lower-right corner (exclusive rectangles).
  const RECT frame[5] = {
      {r.left - 1, r.top - 1, r.right + 2, r.top + 2},        {r.left - 1, r.bottom - 1, r.right - 3, r.bottom + 2},
      {r.left - 1, r.top + 2, r.left + 2, r.bottom - 1},      {r.right - 1, r.top + 2, r.right + 2, r.bottom - 3},
      {r.right - 2, r.bottom - 2, r.right + 3, r.bottom + 3},
  };
  // InvertRect shows the frame on any background, but inverting a pixel twice restores it. That is
  // why the bottom strip ends at right-3 and the right strip at bottom-3, where the handle begins.
  for (const RECT& f : frame) InvertRect(mCanvas.mDc, &f);
  mCanvas.popClip();
}

void CGridView::paintCorner(const Pane& pane, PaneLayout& layout) {
  // The corner is drawn only in a pane that has both column and row headers.
  if (pane.headers != (Pane::COL_HEADERS | Pane::ROW_HEADERS)) return;
  const Range& s = mSelection->range;
  const bool all = s.top == 0 && s.left == 0;
  const auto& k = mStyle->colors;
  // Selecting the whole sheet switches every colour to a second set of style entries.
  const COLORREF fillC = k[all ? 10 : 6], mark = k[all ? 11 : 7], light = k[all ? 8 : 4], dark = k[all ? 9 : 5],
                 border = k[all ? 2 : 1];
  RECT c = layout.corner;
  mCanvas.pushClip(c);
  // The box shrinks by one so that the border lines at the end can fall on its old last row and
  // column.
  c.right -= 1;
  c.bottom -= 1;
  mCanvas.setBrush(fillC);
  fillBox(mCanvas, c.left, c.top, c.right, c.bottom);
  // e is a quarter of the height, rounded. A height of 24 gives e = 6 and a triangle at (right-6,
  // 6), (right-6, 18) and (right-18, 18). The fourth point repeats the first to close the shape.
  const int32_t e = static_cast<int32_t>((c.bottom - c.top) * 0.25 + 0.5);
  const POINT triangle[4] = {{c.right - e, e}, {c.right - e, 3 * e}, {c.right - 3 * e, 3 * e}, {c.right - e, e}};
  mCanvas.setBrush(mark);
  HGDIOBJ pen = SelectObject(mCanvas.mDc, GetStockObject(NULL_PEN));
  Polygon(mCanvas.mDc, triangle, 4);
  SelectObject(mCanvas.mDc, pen);
  // The bevel is a twentieth of the height, rounded. A height of 24 gives 1 pixel, and 40 gives 2.
  // Light goes on the top and left, dark on the right and bottom.
  const int32_t g = static_cast<int32_t>((c.bottom - c.top) / 20.0 + 0.5);
  mCanvas.setBrush(light);
  fillBox(mCanvas, c.left, c.top, c.right, c.top + g - 1);
  fillBox(mCanvas, c.left, c.top, c.left + g - 1, c.bottom);
  mCanvas.setBrush(dark);
  fillBox(mCanvas, c.right - g + 1, c.top, c.right, c.bottom);
  fillBox(mCanvas, c.left, c.bottom - g + 1, c.right, c.bottom);
  mCanvas.setPen(border, 1);
  mCanvas.drawLine(c.left, c.bottom + 1, c.right + 1, c.bottom + 1);
  mCanvas.drawLine(c.right + 1, c.top, c.right + 1, c.bottom + 1);
  mCanvas.popClip();
}

// Rows advance through nextRow and columns by one, and a size of 0 or less is skipped. Each edge
// is the zoom of the running unzoomed sum, so rounding is applied once per edge rather than added
// up across lines. For example, at a zoom where zoomed(x) is x, with origin 100, sizes 20 and 30
// and inset 0, the spans are 101..120 and 121..150.
std::vector<CGridView::LineSpan> CGridView::lineSpans(const PaneLayout& layout, bool rows, int64_t origin,
                                                      int32_t inset) const {
  std::vector<LineSpan> spans;
  int64_t sum = 0;
  const int32_t first = rows ? layout.firstRow : layout.firstCol, last = rows ? layout.lastRow : layout.lastCol;
  for (int32_t i = first; i <= last; i = rows ? nextRow(i) : i + 1) {
    const int32_t size = rows ? rowHeightOf(i) : colWidthOf(i);
    if (size <= 0) continue;
    const int32_t from = static_cast<int32_t>(origin + zoomed(sum) + 1 + inset);
    sum += size;
    spans.push_back({i, from, static_cast<int32_t>(origin + zoomed(sum))});
  }
  return spans;
}

void CGridView::paintColumnHeaders(const Pane& pane, PaneLayout& layout) {
  const RECT h = layout.colHeaders;
  if (!pane.hasColHeaders() || h.right <= h.left || h.bottom <= h.top) return;
  const auto& k = mStyle->colors;
  const Range& s = mSelection->range;
  // The gradient's clip starts one pixel in from the left edge.
  mCanvas.pushClip(RECT{h.left + 1, h.top, h.right, h.bottom});
  mCanvas.setTextColor(k[COLOR_HEADER_TEXT]);
  mCanvas.setFont(static_cast<int32_t>(zoomed(mStyle->headerFont.lfHeight)), mStyle->headerFont.lfFaceName);
  mCanvas.fillGradient(RECT{h.left, h.top, h.right, h.bottom - 1}, k[12], k[13]);
  mCanvas.setPen(k[1], 1);
  mCanvas.drawLine(h.left, h.bottom, h.right, h.bottom);
  // The origin is the header's left edge moved back by the scroll measured from the pane's column
  // offset.
  const std::vector<LineSpan> cols = lineSpans(layout, false, h.left - zoomed(pane.scrollX - pane.colOffset), 0);
  for (const LineSpan& col : cols) {
    const int state = columnState(s, col.index);
    if (state) {
      // A header state of 1 or 2 picks gradient entries 14 and 15 or 16 and 17, and pen entry 2 or
      // 3.
      mCanvas.fillGradient(RECT{col.from, h.top, col.to, h.bottom - 1}, k[12 + 2 * state], k[13 + 2 * state]);
      mCanvas.setPen(k[1 + state], 1);
      mCanvas.drawLine(col.from, h.bottom, col.to, h.bottom);
    } else {
      mCanvas.setPen(k[1], 1);
    }
    mCanvas.drawLine(col.to, h.top, col.to, h.bottom);
  }
  mCanvas.popClip();
  // Titles are drawn in a second pass, after every fill. Each title's box reaches one pixel past
  // its span, into the next column, whose gradient would otherwise cover it.
  mCanvas.pushClip(h);
  for (const LineSpan& col : cols) {
    // Column 0 has no title. Column i shows colName(i-1) followed by i in brackets.
    std::u16string title = col.index == 0 ? std::u16string()
                                          : colName(col.index - 1) + u"(" + platform::decimal(col.index) + u")";
    RECT r{col.from, h.top, col.to + 1, h.bottom + 1};
    DrawTextW(mCanvas.mDc, title.c_str(), static_cast<int>(title.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  mCanvas.popClip();
}

void CGridView::paintRowHeaders(const Pane& pane, PaneLayout& layout) {
  const RECT h = layout.rowHeaders;
  if (!pane.hasRowHeaders() || h.top >= h.bottom) return;
  const auto& k = mStyle->colors;
  const Range& s = mSelection->range;
  mCanvas.setTextColor(k[COLOR_HEADER_TEXT]);
  mCanvas.setFont(static_cast<int32_t>(zoomed(mStyle->headerFont.lfHeight)), mStyle->headerFont.lfFaceName);
  mCanvas.pushClip(RECT{h.left, h.top + 1, h.right, h.bottom});
  mCanvas.setBrush(k[COLOR_ROWHEAD]);
  fillBox(mCanvas, h.left, h.top, h.right - 1, h.bottom);
  mCanvas.setPen(k[1], 1);
  mCanvas.drawLine(h.right, h.top, h.right, h.bottom);
  // The row origin has an extra -1, so header row spans sit one pixel higher than the spans that
  // paintCells computes.
  for (const LineSpan& row : lineSpans(layout, true, h.top - zoomed(pane.scrollY - pane.rowOffset) - 1, 0)) {
    const int32_t r = row.index, top = row.from, bottom = row.to;
    const int state = rowState(s, r);
    if (state) {
      mCanvas.setBrush(k[COLOR_ROWHEAD + state]);
      fillBox(mCanvas, h.left, top, h.right - 1, bottom);
      mCanvas.setPen(k[1 + state], 1);
      mCanvas.drawLine(h.left, bottom, h.right, bottom);
      mCanvas.drawLine(h.right, top, h.right, bottom);
    } else {
      mCanvas.setPen(k[1], 1);
      mCanvas.drawLine(h.left, bottom, h.right, bottom);
    }
    // The number shown is the row index itself.
    const std::u16string number = platform::decimal(r);
    RECT cell{h.left, top, h.right, bottom + 1};
    DrawTextW(mCanvas.mDc, number.c_str(), static_cast<int>(number.size()), &cell,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  mCanvas.popClip();
}

void CGridView::paintCells(const Pane& pane, PaneLayout& layout) {
  if (!showsCells(mZoom)) return;
  const auto& k = mStyle->colors;
  const RECT& cells = layout.cells;
  mCanvas.setTextColor(k[COLOR_CELL_TEXT]);
  mCanvas.setFont(static_cast<int32_t>(zoomed(mStyle->cellFont.lfHeight)), mStyle->headerFont.lfFaceName);
  mCanvas.setPen(k[COLOR_GRID_LINE], 1);
  // The clip starts one pixel inside the area's top and left and reaches one pixel past its right
  // and bottom.
  mCanvas.pushClip(RECT{cells.left + 1, cells.top + 1, cells.right + 1, cells.bottom + 1});
  const int64_t x0 = cells.left - zoomed(pane.scrollX - pane.colOffset);
  const int64_t y0 = cells.top - zoomed(pane.scrollY - pane.rowOffset);
  const int32_t pad = static_cast<int32_t>(zoomed(2));
  // Bands are painted when the banded-rows attribute holds 0.
  const bool banded = mCore->mAttrs[ATTR_BANDED_ROWS].value == 0;
  // Column spans are the same on every row; the text stands `pad` in from the grid line.
  const std::vector<LineSpan> cols = lineSpans(layout, false, x0, pad);
  for (const LineSpan& row : lineSpans(layout, true, y0, 0)) {
    const int32_t r = row.index, t = row.from, b = row.to;
    if (banded) {
      mCanvas.setBrush(k[(r & 1) ? COLOR_BAND_ODD : COLOR_BAND_EVEN]);
      // The band starts at x0, the position of the pane's column offset, and the clip trims
      // whatever lies left of the area.
      fillBox(mCanvas, static_cast<int32_t>(x0), t, cells.right, b);
    }
    for (const LineSpan& col : cols) {
      const int32_t c = col.index;
      const Cell* cell = mCore->cellAt(r, c);
      const bool filterButton = mCore->mFilter.mColumns.count(cellPos(r, c)) != 0;
      // Empty text cells without a filter button are skipped, so sparse sheets cost little.
      if (cell->kind == CELL_TEXT && cell->value == 0 && !filterButton) continue;
      // The box starts one pixel under the row's top line, so the text does not cover that grid
      // line.
      const RECT box{col.from, t + 1, col.to, b};
      mCanvas.pushClip(box);
      switch (cell->kind) {
        case CELL_INT64:
        // Numbers pass 2 to drawTextInRect. Formulas pass 2 only when their value is computed and
        // 0 otherwise.
        case CELL_DOUBLE: mCanvas.drawTextInRect(box, mCore->getText(r, c), 2); break;
        case CELL_FORMULA: {
          bool computed = false;
          const std::u16string text = mCore->formulaText(r, c, computed);
          mCanvas.drawTextInRect(box, text, computed ? 2 : 0);
          break;
        }
        case CELL_EXPRTK:
        case CELL_TCC:
        case CELL_PYTHON: {
          const std::u16string text = mCore->getText(r, c);
          // Each script renderer draws into this cell's box at zero scroll, with that language's
          // colours.
          auto render = [&](VantrelScriptRender& renderer, SyntaxColors& colors) {
            renderer.mCanvas = &mCanvas;
            renderer.mColors = &colors;
            renderer.mView = box;
            renderer.mScrollX = renderer.mScrollY = 0;
            renderer.paint(text);
          };
          if (cell->kind == CELL_EXPRTK) {
            VantrelExprtkRender renderer;
            render(renderer, mExprtkColors);
          } else if (cell->kind == CELL_TCC) {
            VantrelCRender renderer;
            render(renderer, mCColors);
          } else {
            VantrelPyRender renderer;
            render(renderer, mPyColors);
          }
          // The renderer may have left another text colour selected, so the cell colour is set
          // again.
          mCanvas.setTextColor(k[COLOR_CELL_TEXT]);
          break;
        }
        default:
          // An empty text cell gets here only because it has a filter button, so only the button
          // is drawn.
          if (cell->value != 0 || cell->kind != CELL_TEXT) {
            // The number of lines is the box height over the line height plus 2, with max guarding
            // a line height of 0. A box 20 pixels tall with 16-pixel lines gives 3. The character
            // count is the width plus 2, since each glyph is at least a pixel wide.
            const int32_t lines = (box.bottom - box.top + 1) / std::max(1, mCanvas.mLineHeight) + 2;
            mCanvas.drawTextInRect(box, visiblePart(mCore->getText(r, c), lines, box.right - box.left + 2), 0);
          }
          break;
      }
      if (filterButton) {
        const auto& column = mCore->mFilter.mColumns.at(cellPos(r, c));
        // Icon 0 marks a column with no filter rows and icon 2 one with rows. Each goes up by one
        // while this cell's button is being pressed.
        int icon = column.rows.empty() ? 0 : 2;
        if (mDragState && mDrag && *mDragState == HIT_FILTER_BUTTON && mDrag->size == r && mDrag->index == c)
          icon += 1;
        DrawIconEx(mCanvas.mDc, col.to - 18, b - 18, mStyle->icons[icon], 17, 17, 0, nullptr, DI_NORMAL);
      }
      mCanvas.popClip();
    }
  }
  mCanvas.popClip();
}

void CGridView::paintGridLines(const Pane& pane, PaneLayout& layout) {
  if (!showsCells(mZoom)) return;
  const RECT& cells = layout.cells;
  mCanvas.setPen(mStyle->colors[COLOR_GRID_LINE], 1);
  mCanvas.pushClip(RECT{cells.left + 1, cells.top + 1, cells.right + 1, cells.bottom + 1});
  const int64_t x0 = cells.left - zoomed(pane.scrollX - pane.colOffset);
  const int64_t y0 = cells.top - zoomed(pane.scrollY - pane.rowOffset);
  // Each row's bottom edge and each column's right edge gets a line across the whole cell area.
  for (const LineSpan& row : lineSpans(layout, true, y0, 0))
    mCanvas.drawLine(cells.left, row.to, cells.right, row.to);
  for (const LineSpan& col : lineSpans(layout, false, x0, 0))
    mCanvas.drawLine(col.to, cells.top, col.to, cells.bottom);
  mCanvas.popClip();
}
