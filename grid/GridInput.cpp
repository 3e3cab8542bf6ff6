// Keys, mouse, wheel, scroll bars, the context menu and the command dispatch of the grid.
#include <algorithm>

#include "grid/CanvasMeasure.h"
#include "grid/DocumentHost.h"
#include "grid/Grid.h"
#include "grid/GridCommandTable.h"
#include "platform/windows.h"
#include "resources/GridDialogIds.h"
#include "resources/GridIds.h"

namespace {

// Packs x into the low 32 bits and y into the high 32 bits, keeping each coordinate's bit pattern.
// For example, (3, -1) packs to 0xFFFFFFFF00000003.
int64_t packPoint(POINT p) {
  return static_cast<int64_t>(static_cast<uint32_t>(p.x) |
                              (static_cast<uint64_t>(static_cast<uint32_t>(p.y)) << 32));
}

}  // namespace

// Returns the current cursor position in this grid's client coordinates.
POINT CGrid::cursorPoint() const {
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(mHwnd, &p);
  return p;
}

// Makes a one-cell selection anchored at the cell and scrolls the view to it. Callers repaint
// themselves.
void CGrid::selectCell(int32_t row, int32_t col) {
  mSelection.anchorRow = row;
  mSelection.anchorCol = col;
  mSelection.range = Range{row, col, row, col};
  mView.scrollToCell(cellPos(row, col));
}

// The range (0, 0, 0, 0) marks the whole sheet, with both header indices.
void CGrid::selectAll() {
  mSelection.anchorRow = mSelection.anchorCol = 0;
  mSelection.range = Range{0, 0, 0, 0};
  invalidate();
}

// ---------------------------------------------------------------- keys

// A command key runs its command (GridCommandTable.cpp); the navigation keys move the
// selection or the view. Any other key does nothing.
void CGrid::onKeyDown(WPARAM key) {
  const bool ctrl = platform::keyHeldNow(VK_CONTROL), alt = platform::keyHeldNow(VK_MENU),
             shift = platform::keyHeldNow(VK_SHIFT);
  const BYTE modifiers = (ctrl ? FCONTROL : 0) | (alt ? FALT : 0) | (shift ? FSHIFT : 0);
  // A key and modifier pair found in the command table runs that command first; a result of 0
  // means no command.
  if (const UINT id = findGridKey(key, modifiers)) {
    onCommand(id);
    return;
  }
  // With Ctrl alone, only End and Home move the view; any other Ctrl key is ignored.
  if (modifiers == FCONTROL) {
    if (key == VK_END) {
      if (mView.keyEnd()) invalidate();
    } else if (key == VK_HOME) {
      if (mView.keyHome()) invalidate();
    }
    return;
  }
  // Shift+Tab and Shift+Enter move back the way Tab and Enter move forward.
  if (modifiers == FSHIFT) {
    if (key == VK_TAB) {
      if (mView.keyLeft()) invalidate();
    } else if (key == VK_RETURN) {
      if (mView.keyUp()) invalidate();
    }
    return;
  }
  // Any other modifier combination does nothing.
  if (modifiers) return;
  const Range& r = mSelection.range;
  const int32_t rows = static_cast<int32_t>(mCore.mRowCount), cols = static_cast<int32_t>(mCore.mColCount);
  switch (key) {
    case VK_TAB:
    case VK_RIGHT:
      // Tab and Right stop at the last column index, cols - 1. The new cell is taken from the
      // selection's top-left corner, not its right edge.
      if (r.right >= cols - 1) return;
      selectCell(r.top, r.left + 1);
      invalidate();
      return;
    case VK_RETURN:
    case VK_DOWN:
      if (r.bottom >= rows - 1) return;
      selectCell(r.top + 1, r.left);
      invalidate();
      return;
    case VK_PRIOR: pageMove(false); return;
    case VK_NEXT: pageMove(true); return;
    case VK_END:
      if (mView.keyEnd()) invalidate();
      return;
    case VK_HOME:
      if (mView.keyHome()) invalidate();
      return;
    case VK_LEFT:
      if (mView.keyLeft()) invalidate();
      return;
    case VK_UP:
      if (mView.keyUp()) invalidate();
      return;
    default: return;
  }
}

void CGrid::pageMove(bool down) {
  // Whole columns page from their header row; whole rows stay whole rows.
  const Range& r = mSelection.range;
  const bool single = r.top < 0 || r.left < 0;  // stands for the cell (1, 1)
  const int32_t row = single ? 1 : r.top, col = single ? 1 : r.left;
  const int32_t rows = static_cast<int32_t>(mCore.mRowCount);
  // Paging up stops at row 1, the first data row, and paging down stops at the last row index.
  if (!down && row < 2) return;
  if (down && row >= rows - 1) return;
  const uint64_t cell = cellPos(row, col);
  const Pane& pane = mView.paneOfCell(cell);
  const RECT c = mView.toClient(pane, mView.cellRect(row, col));
  // The page height is the pane's height in client pixels without its header strip.
  const int32_t h = pane.rect.bottom + 1 - mView.headerStrip() - pane.rect.top;
  // The target point lies one page below or above the current cell's top edge, one pixel inside
  // it.
  const int32_t y = down ? c.top + h + 1 : c.top - h + 1;
  const int64_t point = packPoint(POINT{c.left + 1, y});
  auto [targetRow, targetCol] = mView.cellAt(point, true);
  // Header hits are pushed to the first data row. A whole-row selection (column 0) keeps column 0.
  targetRow = std::max(targetRow, 1);
  targetCol = col == 0 ? 0 : std::max(targetCol, 1);
  mSelection.anchorRow = targetRow;
  mSelection.anchorCol = targetCol;
  mSelection.range = Range{targetRow, targetCol, targetRow, targetCol};
  // When the page lands back on the same row, as with a row taller than the pane, the view scrolls
  // by one page converted to content pixels instead.
  if (targetRow == row) mView.scrollBy(0, (down ? 1 : -1) * mView.unzoom(h));
  else mView.scrollToCell(cellPos(targetRow, targetCol));
  invalidate();
}

// ---------------------------------------------------------------- scroll bars and wheel

bool CGrid::onScroll(int bar, int request) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(mHwnd, bar, &si);
  const int64_t scale = bar == SB_HORZ ? mView.mBarScaleX : mView.mBarScaleY;
  // One line step is a column width or a row height in bar units, never less than 1.
  const int64_t step = std::max<int64_t>(1, (bar == SB_HORZ ? mStyle.columnWidth : mStyle.rowHeight) / scale);
  int64_t pos = si.nPos;
  switch (request) {
    case SB_LINEUP: pos -= step; break;
    case SB_LINEDOWN: pos += step; break;
    case SB_PAGEUP: pos -= si.nPage; break;
    case SB_PAGEDOWN: pos += si.nPage; break;
    case SB_THUMBTRACK: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: break;
  }
  const int old = si.nPos;
  si.fMask = SIF_POS;
  // The 64-bit position is clamped into the int range before it is handed to the bar, which may
  // clamp it further to its own range.
  si.nPos = static_cast<int>(std::clamp<int64_t>(pos, INT32_MIN, INT32_MAX));
  SetScrollInfo(mHwnd, bar, &si, FALSE);
  si.fMask = SIF_POS;
  GetScrollInfo(mHwnd, bar, &si);
  // When the bar did not move, for example when already at an end, nothing scrolls and false is
  // returned.
  if (si.nPos == old) return false;
  // Bar units are zoomed pixels (times the bar's scale); the view scrolls content pixels.
  const double delta = static_cast<double>(si.nPos - old) * static_cast<double>(scale) / mView.mZoom;
  // Rounds half away from zero, so small moves in either direction scroll symmetrically.
  const int64_t content = static_cast<int64_t>(delta >= 0 ? delta + 0.5 : delta - 0.5);
  if (bar == SB_HORZ) mView.scrollBy(content, 0);
  else mView.scrollBy(0, content);
  return true;
}

void CGrid::onWheel(WPARAM wParam) {
  // The low 32 bits carry the wheel delta in their high word, so a negative delta sets the sign
  // bit; a zero value also counts as down.
  const bool down = static_cast<int32_t>(static_cast<uint32_t>(wParam)) <= 0;
  if (platform::keyHeldNow(VK_CONTROL)) {
    // Ctrl+wheel zooms by 15 percentage points per notch instead of scrolling.
    if (zoomWheel(down ? -15 : 15)) invalidate();
    return;
  }
  const int64_t amount = down ? mStyle.wheelStep : -mStyle.wheelStep;
  if (platform::keyHeldNow(VK_SHIFT)) mView.scrollBy(amount, 0);
  else mView.scrollBy(0, amount);
  invalidate();
}

bool CGrid::zoomWheel(int32_t step) {
  // The zoom is compared as a whole percentage. The limit test uses the value before the step is
  // added; for example, 100% goes to 115%.
  const int c = static_cast<int>(mView.mZoom * 100);
  if ((step < 0 && c <= 25) || (step > 0 && c >= 400)) return false;
  mView.setZoom(mView.mZoom + step / 100.0);
  return true;
}

// ---------------------------------------------------------------- mouse

bool CGrid::onLButtonDown() {
  SetFocus(mHwnd);
  GetCursorPos(&mDownPoint);
  const POINT p = cursorPoint();
  mDrag.size = mDrag.index = 0;
  // The hit-test result becomes the drag state that onMouseMove and onLButtonUp act on. It also
  // fills mDrag with the border's index and size.
  mDragState = mView.hitTest(mDrag, packPoint(p));
  bool changed = false;
  if (mDragState == HIT_CELLS) {
    if (platform::keyHeldNow(VK_SHIFT)) {
      changed = extendSelection(p);
    } else {
      const auto [row, col] = mView.cellAt(packPoint(p), false);
      // A sheet without rows or columns has no cell under the point.
      const bool onCell = row >= 0 && col >= 0;
      // Clicking again on the anchor of a one-cell selection is not a change, so no repaint is
      // needed. selectionChanged still runs.
      if (onCell && !(mSelection.range == Range{row, col, row, col} && mSelection.anchorRow == row &&
                      mSelection.anchorCol == col)) {
        mSelection.anchorRow = row;
        mSelection.anchorCol = col;
        mSelection.range = Range{row, col, row, col};
        mView.mLastCell = cellPos(row, col);
        changed = true;
      }
      selectionChanged();
    }
  } else if (mDragState == HIT_COL_BORDER || mDragState == HIT_ROW_BORDER) {
    // A border drag remembers where it started along its axis, in client pixels, and draws the XOR
    // guide line.
    mDrag.press = mDrag.current = mDragState == HIT_COL_BORDER ? p.x : p.y;
    drawDragLine(mDrag.current);
  } else if (mDragState == HIT_FILTER_BUTTON) {
    // Only a repaint is done here; the filter opens on button-up.
    changed = true;
  }
  SetCursor(LoadCursorW(nullptr, mStyle.cursor));
  if (changed) invalidate();
  return true;
}

bool CGrid::onMouseMove() {
  const POINT p = cursorPoint();
  bool changed = false;
  if (mDragState == HIT_CELLS) {
    changed = extendSelection(p);
  } else if (mDragState == HIT_COL_BORDER || mDragState == HIT_ROW_BORDER) {
    // Inverting at the old position erases the previous line, because InvertRect undoes itself,
    // and the second call draws the line at the new position.
    drawDragLine(mDrag.current);
    mDrag.current = mDragState == HIT_COL_BORDER ? p.x : p.y;
    drawDragLine(mDrag.current);
  } else {
    // Hovering hit-tests on a copy, so mDrag keeps whatever a pending drag needs. The cursor shape
    // is still updated.
    DragInfo scratch = mDrag;
    mView.hitTest(scratch, packPoint(p));
    SetCursor(LoadCursorW(nullptr, mStyle.cursor));
  }
  if (changed) invalidate();
  return true;
}

bool CGrid::extendSelection(POINT point) {
  const auto [row, col] = mView.cellAt(packPoint(point), true);
  const Range& r = mSelection.range;
  // A whole-sheet selection never scrolls. Otherwise, dragging beyond the main pane scrolls one
  // row or column further than the overshoot. For example, with y = 30, header bottom 40 and row
  // height 20, dy = 30 − 20 − 40 = −30.
  if (!(r.top == 0 && r.left == 0)) {
    const Pane& pane = mView.mMainPane;
    const int32_t headerBottom = pane.rect.top + mView.headerStrip();
    const int32_t headerRight = pane.rect.left + mView.rowHeaderWidth();
    int64_t dx = 0, dy = 0;
    // Whole-column selections (top 0) do not scroll vertically, and whole-row selections (left 0)
    // do not scroll horizontally.
    if (r.top != 0) {
      if (point.y < headerBottom) dy = point.y - mStyle.rowHeight - headerBottom;
      else if (point.y > pane.rect.bottom) dy = point.y + mStyle.rowHeight - pane.rect.bottom;
    }
    if (r.left != 0) {
      if (point.x < headerRight) dx = point.x - mStyle.columnWidth - headerRight;
      else if (point.x > pane.rect.right) dx = point.x + mStyle.columnWidth - pane.rect.right;
    }
    mView.scrollBy(dx, dy);
  }
  bool changed = false;
  const uint64_t cell = cellPos(row, col);
  // The selection grows only when the pointer reaches a different valid cell than last time.
  if (row >= 0 && col >= 0 && cell != mView.mLastCell) {
    mView.mLastCell = cell;
    mSelection.extendTo(cell);
    changed = true;
  }
  selectionChanged();
  return changed;
}

bool CGrid::onLButtonUp() {
  if (mDragState == HIT_COL_BORDER || mDragState == HIT_ROW_BORDER) {
    POINT now{};
    GetCursorPos(&now);
    // A release at the press position only erases the guide line and leaves the size alone.
    if (now.x == mDownPoint.x && now.y == mDownPoint.y) {
      drawDragLine(mDrag.current);
    } else {
      drawDragLine(mDrag.current);
      // The distance dragged is client pixels; the stored size is content pixels.
      int32_t size = static_cast<int32_t>(static_cast<double>(mDrag.current - mDrag.press) / mView.mZoom +
                                          (mDrag.current >= mDrag.press ? 0.5 : -0.5)) +
                     mDrag.size;
      // Any result below one pixel is passed on as −1.
      if (size < 1) size = -1;
      const bool rows = mDragState == HIT_ROW_BORDER;
      const int32_t index = mDrag.index;
      guarded([&] { mOps.setWidthHeight(rows, index, size); });
      invalidate();
    }
  } else if (mDragState == HIT_FILTER_BUTTON) {
    // The filter is opened by a posted message, so it runs after this button-up handling has
    // finished.
    PostMessageW(mHwnd, WM_USER, GRID_OPEN_FILTER, 0);
  }
  mDragState = HIT_NONE;
  return true;
}

// A border drag is ended as a button-up, so its size is still applied. A filter-button press is
// dropped with a repaint.
void CGrid::endDrag() {
  if (mDragState == HIT_COL_BORDER || mDragState == HIT_ROW_BORDER) {
    onLButtonUp();
    return;
  }
  const bool buttonPressed = mDragState == HIT_FILTER_BUTTON;
  mDragState = HIT_NONE;
  if (buttonPressed) invalidate();  // the button is drawn raised again
}

bool CGrid::onLButtonDblClk() {
  mDrag.size = mDrag.index = 0;
  const POINT p = cursorPoint();
  int32_t h = mView.hitTest(mDrag, packPoint(p));
  const RECT& m = mView.mMainPane.rect;
  // A double-click in the main pane past the end of the content is reclassified as right of the
  // columns, below the rows, or both.
  if (h == HIT_CELLS && p.x >= m.left && p.x <= m.right && p.y >= m.top && p.y <= m.bottom) {
    const Pane& pane = mView.paneAt(packPoint(p));
    const int32_t rw = pane.hasRowHeaders() ? mView.rowHeaderWidth() : 0;
    const int32_t ch = pane.hasColHeaders() ? mView.headerStrip() : 0;
    const int64_t x = mView.unzoom(p.x - rw - pane.rect.left) + pane.scrollX;
    const int64_t y = mView.unzoom(p.y - ch - pane.rect.top) + pane.scrollY;
    const bool right = x > pane.contentWidth, below = y > pane.contentHeight;
    if (right && below) h = HIT_BEYOND_BOTH;
    else if (right) h = HIT_RIGHT_OF_COLUMNS;
    else if (below) h = HIT_BELOW_ROWS;
  }
  const int32_t rows = static_cast<int32_t>(mCore.mRowCount), cols = static_cast<int32_t>(mCore.mColCount);
  // Growth saturates at the sheet's 32-bit limits.
  auto grow = [](int32_t n, int32_t by) {
    // For example, growing INT32_MAX − 10 columns by 26 saturates at INT32_MAX.
    return static_cast<int32_t>(std::min<int64_t>(int64_t(n) + by, INT32_MAX));
  };
  const Range& r = mSelection.range;
  switch (h) {
    case HIT_CELLS:
      // Editing starts only when the selection's top-left is a data cell, not a header.
      if (r.top != 0 && r.left != 0) beginEdit(EditStart::CellText);
      break;
    case HIT_COL_BORDER:
    case HIT_ROW_BORDER: {
      const bool cols_ = h == HIT_COL_BORDER;
      int32_t first = mDrag.index, last = mDrag.index;
      // Double-clicking the border of a column inside a whole-column selection auto-fits every
      // selected column; rows work the same way.
      if (cols_ && r.top == 0 && r.left != 0 && first >= r.left && first <= r.right) first = r.left, last = r.right;
      if (!cols_ && r.left == 0 && r.top != 0 && first >= r.top && first <= r.bottom)
        first = r.top, last = r.bottom;
      CanvasMeasure measure(mView.mCanvas);
      CellFont font{mStyle.cellFont.lfHeight, mStyle.headerFont.lfFaceName};
      guarded([&] {
        if (cols_) mOps.autoFitColumns(font, measure, first, last);
        else mOps.autoFitRows(font, measure, first, last);
      });
      mView.refresh();
      invalidate();
      break;
    }
    case HIT_RIGHT_OF_COLUMNS:
      // Adds 26 columns. A sheet without rows also gets 300 rows so that it has cells to show.
      guarded([&] { mOps.resize(rows > 0 ? rows : 300, grow(cols, 26)); });
      invalidate();
      break;
    case HIT_BELOW_ROWS:
      // Adds 300 rows, and gives a sheet without columns 26 columns.
      guarded([&] { mOps.resize(grow(rows, 300), cols > 0 ? cols : 26); });
      invalidate();
      break;
    case HIT_BEYOND_BOTH:
      guarded([&] { mOps.resize(grow(rows, 300), grow(cols, 26)); });
      invalidate();
      break;
    default: break;
  }
  mDragState = HIT_NONE;
  return true;
}

void CGrid::drawDragLine(int32_t position) {
  HDC dc = GetDC(mHwnd);
  // The guide is a band 3 pixels wide across the whole grid rectangle, vertical for columns and
  // horizontal for rows.
  RECT band = mRect;
  if (mDragState == HIT_ROW_BORDER) band.top = position - 1, band.bottom = position + 2;
  else band.left = position - 1, band.right = position + 2;
  InvertRect(dc, &band);
  ReleaseDC(mHwnd, dc);
}

// ---------------------------------------------------------------- context menu

bool CGrid::contextMenu(HWND window, POINT screen) {
  POINT client = screen;
  ScreenToClient(window, &client);
  RECT r{};
  GetClientRect(window, &r);
  // A point outside the client area gets no menu, and false lets the caller handle the event.
  if (client.x < r.left || client.x >= r.right || client.y < r.top || client.y >= r.bottom) return false;
  HMENU menu = LoadMenuW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)),
                         MAKEINTRESOURCEW(IDR_GRID_CONTEXT));
  if (!menu) return false;
  HMENU popup = GetSubMenu(menu, 0);
  ClientToScreen(window, &client);
  const Range& s = mSelection.range;
  // The insert, hide and unhide items are enabled only when a selection edge is 0, that is, when
  // whole rows or columns are selected.
  const UINT state = (s.top && s.left && s.bottom && s.right) ? MF_DISABLED : MF_ENABLED;
  for (UINT id : {ID_INSERT1, ID_INSERT2, ID_HIDE, ID_UNHIDE}) EnableMenuItem(popup, id, MF_BYCOMMAND | state);
  // The menu's command goes to `window` as WM_COMMAND; the menu is destroyed after the tracking
  // returns.
  TrackPopupMenu(popup, TPM_RIGHTBUTTON, client.x, client.y, 0, window, nullptr);
  DestroyMenu(menu);
  return true;
}

// ---------------------------------------------------------------- menu marks

void CGrid::setSaveEncoding(TextEncoding encoding) {
  mCore.mSaveEncoding = encoding;
  updateEncodingMenu();
}

void CGrid::updateEncodingMenu() {
  HWND main = documentHost().mainWindow();
  if (!main) return;
  HMENU menu = GetMenu(main);
  if (!menu) return;
  // This needs the encoding menu ids to be contiguous from ID_ENC_UTF8 to ID_ENC_ANSI.
  for (UINT id = ID_ENC_UTF8; id <= ID_ENC_ANSI; ++id) CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED);
  // Any encoding not listed below is marked as ANSI.
  UINT id = ID_ENC_ANSI;
  switch (mCore.mSaveEncoding) {
    case ENC_UTF8: id = ID_ENC_UTF8; break;
    case ENC_UTF8_NOBOM: id = ID_ENC_UTF8_NOBOM; break;
    case ENC_UTF16LE: id = ID_ENC_UTF16LE; break;
    case ENC_UTF16BE: id = ID_ENC_UTF16BE; break;
    default: break;
  }
  CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
}

// ---------------------------------------------------------------- commands

bool CGrid::onCommand(UINT id) {
  const GridCommandFn run = findGridCommand(id);
  // An id without a table entry returns false so that the caller can handle it.
  if (!run) return false;
  run(*this);
  return true;
}
