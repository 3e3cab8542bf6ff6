/*
 * Creates the "Text2" child window, keeps its layout and scroll state and places the caret for the
 * editor object. create stores the object pointer in the window's user data so the static wndProc
 * can route each message to it, and the destructor clears that pointer. The history is bound to
 * caret, text and selection: every replacement it reports flows through onReplaced into the line
 * index, the script lexing resume point and the auto-closer list, and every finished change flows
 * through onTextChanged into content size, scroll bars and rectangles. Caret moves end with the
 * same sequence of destroying the caret, invalidating clientRect, computing caretPoint and calling
 * showCaret.
 */
#include "controls/TextEditor.h"
#include "controls/ScrollBars.h"

#include <algorithm>
#include <cstring>

#include "controls/ControlClass.h"
#include "resources/MainIds.h"

CCText::CCText() {
  font.lfHeight = 12;
  font.lfWeight = 400;
  font.lfCharSet = 1;
  const char16_t face[] = u"宋体";
  std::memcpy(font.lfFaceName, face, sizeof face);
  initCSyntaxColors(cColours);
  initExprtkSyntaxColors(exprtkColours);
  initPySyntaxColors(pythonColours);
  // The history edits caret, shownText and selection in place through these pointers, so undo and
  // redo change the fields directly.
  history.bind(&caret, &shownText, &selection);
  history.onChange = [this](void*, void*) { onTextChanged(); };
  // Each replacement is reported as a start index with the counts removed and inserted, which
  // keeps the line index and the auto-closers in step.
  history.onReplace = [this](size_t pos, size_t removed, size_t inserted) { onReplaced(pos, removed, inserted); };
}

CCText::~CCText() {
  // A window that outlives its object must not reach it any more.
  if (hwnd && IsWindow(hwnd)) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
}

void CCText::create(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t withScrollBars) {
  scrollBars = withScrollBars;
  registerControlClass(u"Text2", &CCText::wndProc);
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  if (withScrollBars) style |= WS_HSCROLL | WS_VSCROLL;
  hwnd = CreateWindowExW(0, u"Text2", u"Text2", style, x, y, width, height, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) return;
  // Until this store wndProc finds no object and hands every message, including the creation
  // messages, to DefWindowProcW.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  canvas.mOwner = hwnd;
  relayout();
}

ScriptSurface* CCText::measuringSurface() { return canvas.mDc ? &canvas : nullptr; }

void CCText::relayout() {
  if (!hwnd) return;
  // Scroll ranges are computed from textRect, so the rectangles come first; the second call picks
  // up a client area the scroll update may have changed.
  updateRects();
  updateScrollRanges();
  updateScrollPos();
  updateRects();
  RECT client{};
  GetClientRect(hwnd, &client);
  canvas.begin(inclusive(client));
  canvas.setBrush(backColour);
  // With the null pen Rectangle only fills, and the fill stops short of its right and bottom
  // coordinates, hence the +2 to reach the client edge.
  HGDIOBJ pen = SelectObject(canvas.mDc, GetStockObject(NULL_PEN));
  Rectangle(canvas.mDc, client.left, client.top, client.right + 2, client.bottom + 2);
  SelectObject(canvas.mDc, pen);
  canvas.setFont(font.lfHeight, font.lfFaceName);
  // The widths of the new font; the content size follows.
  const SIZE before{contentWidth, contentHeight};
  mLines.remeasure(shownText, canvas);
  contentChanged();
  if (before.cx != contentWidth || before.cy != contentHeight) {
    updateScrollRanges();
    updateScrollPos();
    updateRects();
  }
}

void CCText::updateRects() {
  RECT client{};
  if (hwnd) GetClientRect(hwnd, &client);
  // Insets are added, not subtracted: on a 200x100 client, insets {4, 2, -4, -2} give clientRect
  // 4,2,196,98.
  clientRect =
      RECT{client.left + insets[0], client.top + insets[1], client.right + insets[2], client.bottom + insets[3]};
  textRect = clientRect;
  // With the gutter on and the default width, text starts 48 pixels right of clientRect.left, e.g.
  // at 52 for a left inset of 4.
  if (lineNumbers) textRect.left = clientRect.left + gutterWidth;
}

SIZE CCText::textExtent() const {
  // An empty text counts no lines, so its extent is just extraMargin by extraMargin; three lines
  // of height 16 with the widest 200 give 232 by 80.
  const int32_t lines = shownText.empty() ? 0 : static_cast<int32_t>(mLines.count());
  return SIZE{mLines.widest() + extraMargin, lines * lineHeight() + extraMargin};
}

void CCText::contentChanged() {
  // Measuring needs a device context; without one the existing widths are used as they are.
  if (!mLines.measured() && canvas.mDc) mLines.remeasure(shownText, canvas);
  const SIZE extent = textExtent();
  contentWidth = extent.cx;
  contentHeight = extent.cy;
}

void CCText::onTextChanged() {
  contentChanged();
  updateScrollRanges();
  updateScrollPos();
  updateRects();
}

void CCText::onReplaced(size_t pos, size_t removed, size_t inserted) {
  mResume.noteChange(pos);
  // measuringSurface is null before the canvas has a DC, and the line index then updates without
  // measuring.
  mLines.replaced(shownText, pos, removed, inserted, measuringSurface());
  trackAutoClosers(pos, removed, inserted);
}

void CCText::setScrollBars(bool on) {
  scrollBars = on ? 1 : 0;
  // Turning the bars on only sets the flag; the next updateScrollRanges and updateScrollPos apply
  // it. Turning them off zeroes range, page and position of both bars.
  if (on || !hwnd) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
}

void CCText::updateScrollRanges() {
  if (!scrollBars || !hwnd) return;
  setScrollRanges(hwnd, contentWidth, contentHeight, textRect);
}

void CCText::updateScrollPos() {
  if (!scrollBars || !hwnd) return;
  setScrollPositions(hwnd, scrollX, scrollY);
}

// E.g. textRect from 52 to 196 and contentWidth 232 give 52 + 232 - 196 = 88; content narrower
// than the text area gives 0.
int32_t CCText::maxScrollX() const { return std::max<int32_t>(0, textRect.left + contentWidth - textRect.right); }

int32_t CCText::maxScrollY() const { return std::max<int32_t>(0, textRect.top + contentHeight - textRect.bottom); }

POINT CCText::caretPoint(size_t index) {
  // Indices past the end are clamped, so callers may pass any value.
  index = std::min(index, shownText.size());
  const size_t line = mLines.lineOf(index);
  int32_t x = 0;
  if (canvas.mDc) x = canvas.textWidth(shownText.data() + mLines.start(line), index - mLines.start(line));
  return POINT{textRect.left - scrollX + x, textRect.top - scrollY + static_cast<int32_t>(line) * lineHeight()};
}

void CCText::showCaret(int32_t x, int32_t y, int32_t height) {
  auto inside = [this](int32_t px, int32_t py) {
    return px >= textRect.left && px <= textRect.right && py >= textRect.top && py <= textRect.bottom;
  };
  // A caret whose top and bottom both lie outside textRect is not created; callers have already
  // destroyed the old one, so none is shown.
  if (!inside(x, y) && !inside(x, y + height)) return;
  CreateCaret(hwnd, nullptr, 1, height);
  SetCaretPos(x, y);
  ShowCaret(hwnd);
}

void CCText::updateCaret() {
  if (!hwnd) return;
  // Scrolling first lets caretPoint below use the new offsets.
  scrollToCaret();
  DestroyCaret();
  InvalidateRect(hwnd, &clientRect, FALSE);
  const POINT p = caretPoint(caret);
  showCaret(p.x, p.y, lineHeight());
}

void CCText::scrollToCaret() {
  const POINT p = caretPoint(caret);
  const int32_t space = canvas.mSpaceWidth;
  // A caret at or past the right edge scrolls so it sits one space width inside it: p.x 200, right
  // 196, space 6 and scrollX 0 give 10, clamped to maxScrollX.
  if (p.x > textRect.left && p.x >= textRect.right)
    scrollX = std::clamp(scrollX + p.x + space - textRect.right, 0, maxScrollX());
  else if (p.x <= textRect.left && p.x - space != textRect.left)
    scrollX = std::clamp(scrollX + p.x - space - textRect.left, 0, maxScrollX());
  const int32_t bottom = p.y + lineHeight();
  // A line whose bottom lies below textRect is scrolled up to end at textRect.bottom; one lying
  // wholly above textRect.top is scrolled down to start there.
  if (bottom > textRect.top && bottom > textRect.bottom)
    scrollY = std::clamp(scrollY + bottom - textRect.bottom, 0, maxScrollY());
  else if (bottom <= textRect.top && p.y != textRect.top)
    scrollY = std::clamp(scrollY + p.y - textRect.top, 0, maxScrollY());
  updateScrollPos();
}

bool CCText::scrollH(int32_t delta, bool redraw) { return scrollBy(scrollX, maxScrollX(), delta, redraw); }

bool CCText::scrollV(int32_t delta, bool redraw) { return scrollBy(scrollY, maxScrollY(), delta, redraw); }

// The offset still moves when redraw is false, but the call returns false and the caret and window
// are left untouched.
bool CCText::scrollBy(int32_t& scroll, int32_t most, int32_t delta, bool redraw) {
  if (delta == 0) return false;
  const int32_t before = scroll;
  scroll = std::clamp(scroll + delta, 0, most);
  if (scroll == before || !redraw) return false;
  DestroyCaret();
  InvalidateRect(hwnd, &clientRect, FALSE);
  const POINT p = caretPoint(caret);
  showCaret(p.x, p.y, lineHeight());
  return true;
}

// A request of one of the window's scroll bars, carried out on the bar's own position.
void CCText::onScroll(int bar, int request) {
  // One line step is a space width horizontally and a line height vertically.
  const int line = bar == SB_HORZ ? canvas.mSpaceWidth : lineHeight();
  // The returned pixel amount is added to the matching offset.
  const int moved = applyScrollRequest(hwnd, bar, request, line);
  if (moved == 0) return;
  (bar == SB_HORZ ? scrollX : scrollY) += moved;
  InvalidateRect(hwnd, &clientRect, FALSE);
  DestroyCaret();
  const POINT p = caretPoint(caret);
  showCaret(p.x, p.y, lineHeight());
}

void CCText::onKillFocus(HWND next) {
  // The window gaining focus is passed where a commit key would go, so the owner can tell focus
  // loss from a key commit.
  if (!IsWindowVisible(hwnd) || !onCommit) return;
  DestroyCaret();
  onCommit(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(next)), committedText());
}

LRESULT CALLBACK CCText::wndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CCText*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // The pointer is null before create stores it and after the destructor clears it.
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Decoded for every message but used only by the mouse messages.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      self->paint(hdc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETCURSOR: SetCursor(LoadCursorW(nullptr, IDC_ARROW)); return TRUE;
    case WM_GETDLGCODE:
      // As a multi-line edit control with ES_WANTRETURN: in a dialog every key is the
      // editor's, Enter, Tab, Esc and the arrows included.
      return DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: self->onKeyDown(wParam); return 0;
    case WM_CHAR: self->onChar(wParam); return 0;
    case WM_COMMAND:
      // onKeyDown sees Alt held, skips the cell editor's Enter commit and reaches onPlainKey,
      // which inserts a line feed or commits.
      if (LOWORD(wParam) == ID_ALT_ENTER) self->onKeyDown(VK_RETURN);  // the Alt+Enter accelerator
      return 0;
    case WM_KILLFOCUS: self->onKillFocus(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_SETFOCUS: {
      // The caret is recreated here because focus loss destroyed it.
      const POINT p = self->caretPoint(self->caret);
      self->showCaret(p.x, p.y, self->lineHeight());
      return 0;
    }
    case WM_HSCROLL: self->onScroll(SB_HORZ, LOWORD(wParam)); return 0;
    case WM_VSCROLL: self->onScroll(SB_VERT, LOWORD(wParam)); return 0;
    case WM_LBUTTONDOWN: self->onLButtonDown(point, platform::keyHeld(VK_SHIFT)); return 0;
    case WM_MOUSEMOVE:
      if (wParam & MK_LBUTTON) self->onMouseDrag(point);
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return 0;
    case WM_LBUTTONUP: ReleaseCapture(); return 0;
    case WM_LBUTTONDBLCLK: self->onDoubleClick(point, platform::keyHeld(VK_SHIFT)); return 0;
    case WM_MOUSEWHEEL: self->onMouseWheel(wParam, lParam); return 0;
    case WM_DESTROY:
    case WM_KEYUP: return 0;
    default: {
      LRESULT result = 0;
      // Input-method messages get the result handleIme produced; anything else goes to
      // DefWindowProcW.
      if (self->handleIme(message, result)) return result;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
  }
}
