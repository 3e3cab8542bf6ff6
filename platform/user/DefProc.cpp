// Default processing of window messages.
#include <algorithm>

#include "platform/gdi/Gdi.h"

#include "platform/user/Desktop.h"
#include "platform/user/Imm.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/Message.h"
#include "platform/user/Paint.h"
#include "platform/user/ScrollBarDraw.h"
#include "platform/user/ScrollBarTrack.h"
#include "platform/user/State.h"
#include "platform/user/Window.h"

using namespace platform::user;

namespace {

// Copies at most max - 1 characters and always writes the terminator, returning the count without
// it: with text "Hello" and max 3 the buffer gets "He" and 2 comes back. A null buffer or a zero
// max writes nothing and returns 0.
LRESULT copyText(const Window& w, WPARAM max, LPARAM buffer) {
  auto* out = reinterpret_cast<WCHAR*>(buffer);
  if (!out || max == 0) return 0;
  size_t n = std::min<size_t>(w.text.size(), max - 1);
  std::copy_n(w.text.data(), n, out);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

// Fills the client area with the class brush (a brush or COLOR_* + 1); the
// DC is BeginPaint's, so only the update rectangle changes.
LRESULT eraseBackground(const WindowRef& w, HDC dc) {
  // Returning 1 tells the sender the background was erased; with no class brush or no DC nothing
  // is drawn and 0 comes back.
  HBRUSH brush = w->cls->background;
  if (!brush || !dc) return 0;
  RECT client;
  GetClientRect(w->handle, &client);
  FillRect(dc, &client, brush);
  return 1;
}

// A child fills its parent's client area while maximised and goes back where it was on
// restore.
void maximiseChild(const WindowRef& w, bool on) {
  // Asking for the state the window is already in does nothing, so a second maximise cannot
  // overwrite the saved rectangle with the maximised one.
  if (on == ((w->style & WS_MAXIMIZE) != 0)) return;
  if (on) {
    w->restored = w->rect;
    w->style |= WS_MAXIMIZE;
    RECT parent{};
    GetClientRect(w->parent, &parent);
    // The parent's client rectangle starts at 0,0, so its right and bottom are its width and
    // height.
    MoveWindow(w->handle, 0, 0, parent.right, parent.bottom, TRUE);
  } else {
    w->style &= ~WS_MAXIMIZE;
    const RECT r = w->restored;
    // The saved edges become position and size again: restored {10, 20, 110, 70} gives
    // MoveWindow(10, 20, 100, 50).
    MoveWindow(w->handle, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRef w = findWindow(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // A name given as a resource ordinal is not a string, so only a real string becomes the
      // text.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off before comparing; SC_CLOSE becomes
      // WM_CLOSE, which by default destroys the window.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hwnd, WM_CLOSE, 0, 0);
      if (((wParam & 0xFFF0) == SC_MAXIMIZE || (wParam & 0xFFF0) == SC_RESTORE) && drawsOwnCaption(*w))
        maximiseChild(w, (wParam & 0xFFF0) == SC_MAXIMIZE);
      // lParam carries the character from Alt+letter, or 0 when Alt or F10 alone asked for the
      // menu bar.
      if ((wParam & 0xFFF0) == SC_KEYMENU && !w->isChild() && GetMenu(hwnd))
        if (platform::Desktop* d = platform::desktop()) d->keyMenu(hwnd, static_cast<char16_t>(lParam));
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 of lParam is set while Alt is down; Alt+F4 closes the root window through the same
      // SC_CLOSE path.
      if (wParam == VK_F4 && (lParam & (1 << 29)))
        SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP:
      // Alt or F10 pressed and released alone selects the menu bar.
      if ((wParam == VK_MENU && state().altAlone) || wParam == VK_F10)
        SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCHAR:
      // Alt+letter opens the menu bar's popup with that underlined letter.
      if (lParam & (1 << 29))
        SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      return 0;
    case WM_SETTEXT:
      // A null lParam empties the text; only top-level windows report their title to the desktop.
      w->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      if (!w->isChild())
        if (platform::Desktop* d = platform::desktop()) d->windowTitle(hwnd);
      return TRUE;
    case WM_GETTEXT: return copyText(*w, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
      // Nothing is drawn, but the BeginPaint and EndPaint pair still runs so the pending paint
      // counts as done.
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return eraseBackground(w, reinterpret_cast<HDC>(wParam));
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_CONTEXTMENU carries screen coordinates and the window itself as wParam, while the
      // button message gives client coordinates.
      ClientToScreen(hwnd, &p);
      SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // A child hands these to its parent, whose default processing does the same, so they climb
      // until some window procedure handles them or a window that is not a child returns 0.
      if (w->isChild() && (w->style & WS_CHILD)) return SendMessageW(w->parent, message, wParam, lParam);
      return 0;
    case WM_SETCURSOR:
      // The parent answers first and keeps wParam, the window under the pointer; a TRUE from it
      // ends the search.
      if (w->isChild() && (w->style & WS_CHILD) && SendMessageW(w->parent, WM_SETCURSOR, wParam, lParam))
        return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        // The class cursor of the window under the pointer (wParam), also
        // when a parent answers for its child.
        WindowRef under = findWindow(reinterpret_cast<HWND>(wParam));
        HCURSOR cursor = under ? under->cls->cursor : nullptr;
        if (!cursor) return FALSE;
        SetCursor(cursor);
        return TRUE;
      }
      if (LOWORD(lParam) == HTBOTTOMRIGHT) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZENWSE));
        return TRUE;
      }
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return FALSE;
    case WM_MOUSEACTIVATE:
      // A nonzero answer from the parent chain wins; otherwise the window is activated.
      if (w->isChild() && (w->style & WS_CHILD))
        if (LRESULT r = SendMessageW(w->parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // Activation gives the keyboard focus to the window itself; the dialog class moves it to a
      // control instead.
      if (LOWORD(wParam) != WA_INACTIVE) SetFocus(hwnd);
      return 0;
    case WM_NCACTIVATE: return TRUE;
    case WM_IME_COMPOSITION: platform::imeDefaultComposition(hwnd, lParam); return 0;
    case WM_IME_CHAR: SendMessageW(hwnd, WM_CHAR, wParam, lParam); return 0;
    case WM_NCHITTEST: return hitTest(*w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCLBUTTONDOWN:
      // A press on a scroll bar starts a drag that ends when the capture is lost, handled by
      // WM_CAPTURECHANGED below.
      if (wParam == HTVSCROLL || wParam == HTHSCROLL)
        startScrollTrack(w, wParam == HTVSCROLL ? SB_VERT : SB_HORZ,
                         POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // A size grip: the desktop sizes the window it belongs to while the button is down.
      if (wParam == HTBOTTOMRIGHT)
        if (HWND target = sizeBoxTarget(*w))
          if (platform::Desktop* d = platform::desktop()) d->sizeFromCorner(target);
      return 0;
    case WM_NCLBUTTONUP:
      // The boxes of a child's own caption.
      if (wParam == HTCLOSE) SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      if (wParam == HTMAXBUTTON)
        SendMessageW(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // A caption double-click toggles between maximised and restored only for a window with a
      // maximise box.
      if (wParam == HTCAPTION && drawsOwnCaption(*w) && (w->style & WS_MAXIMIZEBOX))
        SendMessageW(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_CAPTURECHANGED: scrollTrackCaptureLost(hwnd); return 0;
    case WM_ENABLE: drawScrollBars(w); return 0;  // the bars' look follows the window's state
    default: return 0;
  }
}
