// A top-level window of the layer on the desktop.
#include "platform/display/TopWindow.h"

#include <cmath>

#include "platform/CodePage.h"
#include "platform/display/GtkDesktop.h"
#include "platform/display/Text.h"
#include "platform/user/DropFiles.h"
#include "platform/user/Imm.h"
#include "platform/user/Inject.h"
#include "platform/user/ScrollBarDraw.h"
#include "platform/user/State.h"
#include "platform/user/User.h"

namespace platform::display {

namespace {

// Injected as a press and release by key() just before the characters of text that an input method
// produced from a keystroke.
constexpr int VK_PROCESSKEY = 0xE5;

// The class name decides whether the GTK window is a popup, gets the tooltip type hint and may be
// activated.
bool isTooltip(HWND hwnd) {
  platform::user::WindowRef w = platform::user::findWindow(hwnd);
  return w && w->cls && w->cls->name == u"tooltips_class32";
}

// The layer's surface wrapped for cairo without copying (0x00RRGGBB rows
// are cairo's RGB24 on this machine's byte order).
cairo_surface_t* wrap(Surface& s) {
  // The cairo surface borrows the pixel buffer with a stride of width × 4 bytes. The Surface must
  // therefore stay alive and unresized until the wrapper is destroyed, which each caller does
  // right after painting.
  return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(s.pixels.data()), CAIRO_FORMAT_RGB24,
                                             s.width, s.height, s.width * 4);
}

void setColor(cairo_t* cr, DWORD bgr) {
  // The value is in COLORREF order 0x00BBGGRR, with red in the low byte: 0x000000FF is pure red.
  cairo_set_source_rgb(cr, (bgr & 0xFF) / 255.0, ((bgr >> 8) & 0xFF) / 255.0, ((bgr >> 16) & 0xFF) / 255.0);
}

RECT offsetRect(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// A shown, enabled window that `owner` owns (a modal dialog over it).
HWND enabledPopupOf(HWND owner) {
  // Returns the first match in topLevels order, or null when the owner has no shown, enabled
  // popup.
  for (HWND t : platform::user::state().topLevels) {
    platform::user::WindowRef w = platform::user::findWindow(t);
    if (w && w->owner == owner && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) return t;
  }
  return nullptr;
}

}  // namespace

TopWindow::TopWindow(GtkDesktop& desktop, HWND hwnd) : mDesktop(desktop), mHwnd(hwnd) {
  // The window manager leaves popup windows alone, so tooltips get no decorations, focus or
  // taskbar entry.
  mWindow = gtk_window_new(isTooltip(hwnd) ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  // Takes ownership of the floating reference. The destructor's g_object_unref after
  // gtk_widget_destroy releases it.
  g_object_ref_sink(mWindow);
  gtk_widget_set_app_paintable(mWindow, TRUE);
  // Static gravity makes gtk_window_move place the content's own top-left corner, ignoring
  // decorations, so the layer's frame coordinates map directly to window positions.
  gtk_window_set_gravity(GTK_WINDOW(mWindow), GDK_GRAVITY_STATIC);
  // Without these masks the window would not receive the button, motion, scroll, key, focus and
  // enter events the handlers below rely on.
  gtk_widget_add_events(mWindow, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                     GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK |
                                     GDK_ENTER_NOTIFY_MASK);
  g_signal_connect(mWindow, "draw", G_CALLBACK(onDraw), this);
  g_signal_connect(mWindow, "button-press-event", G_CALLBACK(onButton), this);
  g_signal_connect(mWindow, "button-release-event", G_CALLBACK(onButton), this);
  g_signal_connect(mWindow, "motion-notify-event", G_CALLBACK(onMotion), this);
  g_signal_connect(mWindow, "scroll-event", G_CALLBACK(onScroll), this);
  g_signal_connect(mWindow, "key-press-event", G_CALLBACK(onKey), this);
  g_signal_connect(mWindow, "key-release-event", G_CALLBACK(onKey), this);
  g_signal_connect(mWindow, "focus-in-event", G_CALLBACK(onFocus), this);
  g_signal_connect(mWindow, "focus-out-event", G_CALLBACK(onFocus), this);
  g_signal_connect(mWindow, "configure-event", G_CALLBACK(onConfigure), this);
  g_signal_connect(mWindow, "delete-event", G_CALLBACK(onDelete), this);
  g_signal_connect(mWindow, "realize", G_CALLBACK(onRealize), this);
  static GtkTargetEntry uriTarget{const_cast<gchar*>("text/uri-list"), 0, 0};
  // Only text/uri-list drops with the copy action are accepted. onDragMotion decides per point,
  // and onDragData delivers the files.
  gtk_drag_dest_set(mWindow, GTK_DEST_DEFAULT_DROP, &uriTarget, 1, GDK_ACTION_COPY);
  g_signal_connect(mWindow, "drag-motion", G_CALLBACK(onDragMotion), this);
  g_signal_connect(mWindow, "drag-data-received", G_CALLBACK(onDragData), this);
  // The input method context needs a GDK window, which onRealize gives it once the window is
  // realized.
  mIm = gtk_im_multicontext_new();
  g_signal_connect(mIm, "commit", G_CALLBACK(onCommit), this);
  g_signal_connect(mIm, "preedit-start", G_CALLBACK(onPreeditStart), this);
  g_signal_connect(mIm, "preedit-changed", G_CALLBACK(onPreeditChanged), this);
  g_signal_connect(mIm, "preedit-end", G_CALLBACK(onPreeditEnd), this);
  // Applies the layer's frame, decoration, owner and title before the window is first shown.
  sync();
}

TopWindow::~TopWindow() {
  // Handlers are disconnected first so that no signal emitted during teardown reaches this object.
  // The context's client window is cleared before the context is released.
  g_signal_handlers_disconnect_by_data(mIm, this);
  gtk_im_context_set_client_window(mIm, nullptr);
  g_object_unref(mIm);
  g_signal_handlers_disconnect_by_data(mWindow, this);
  gtk_widget_destroy(mWindow);
  g_object_unref(mWindow);
}

void TopWindow::show(bool shown) {
  // Repeated calls with the same state do nothing.
  if (shown == mShown) return;
  mShown = shown;
  if (!shown) {
    gtk_widget_hide(mWindow);
    return;
  }
  // Geometry and hints are refreshed before mapping, so the window appears at the layer's frame
  // rather than moving afterwards.
  sync();
  gtk_widget_show(mWindow);
  // A window the layer already treats as active also gets desktop focus once shown.
  if (GetActiveWindow() == mHwnd) activate();
}

void TopWindow::sync() {
  auto layout = frameLayout(mHwnd);
  if (!layout) return;
  // The menu bar picture depends on the frame width, so a width change forces it to be rebuilt at
  // the next draw.
  bool widthChanged = layout->frame.right - layout->frame.left != mLayout.frame.right - mLayout.frame.left;
  mLayout = *layout;
  if (widthChanged) mMenuStale = true;
  GtkWindow* w = GTK_WINDOW(mWindow);
  platform::user::WindowRef win = platform::user::findWindow(mHwnd);
  bool resizable = win && (win->style & WS_THICKFRAME);
  // Each setter runs only when the value differs, which avoids needless requests to the window
  // manager.
  if (gtk_window_get_decorated(w) != mLayout.decorated) gtk_window_set_decorated(w, mLayout.decorated);
  if (gtk_window_get_resizable(w) != resizable) gtk_window_set_resizable(w, resizable);
  TopWindow* owner = mDesktop.find(mLayout.owner);
  GtkWindow* parent = owner ? owner->gtkWindow() : nullptr;
  if (gtk_window_get_transient_for(w) != parent) gtk_window_set_transient_for(w, parent);
  // The type and taskbar hints are set only before realization, while the toolkit still applies
  // them. A decorated owned window is a dialog, a decorated unowned one is normal, an undecorated
  // tooltip is a tooltip, and any other undecorated window is a utility window.
  if (!gtk_widget_get_realized(mWindow)) {
    GdkWindowTypeHint hint = mLayout.decorated ? (owner ? GDK_WINDOW_TYPE_HINT_DIALOG : GDK_WINDOW_TYPE_HINT_NORMAL)
                             : isTooltip(mHwnd) ? GDK_WINDOW_TYPE_HINT_TOOLTIP
                                                : GDK_WINDOW_TYPE_HINT_UTILITY;
    gtk_window_set_type_hint(w, hint);
    gtk_window_set_skip_taskbar_hint(w, owner != nullptr || !mLayout.decorated);
  }
  syncTitle();
  placeOnDesktop();
  gtk_widget_queue_draw(mWindow);
}

void TopWindow::placeOnDesktop() {
  const RECT& f = mLayout.frame;
  // mAskedFrame holds the frame last requested or, after onConfigure, the one the desktop
  // reported. An unchanged frame therefore sends no new request, and a move made by the desktop is
  // not undone.
  if (mPlaced && f.left == mAskedFrame.left && f.top == mAskedFrame.top && f.right == mAskedFrame.right &&
      f.bottom == mAskedFrame.bottom)
    return;
  mPlaced = true;
  mAskedFrame = f;
  // Sizes are kept at least 1 so that an empty frame still gives a valid request.
  int width = std::max<int>(f.right - f.left, 1), height = std::max<int>(f.bottom - f.top, 1);
  GtkWindow* w = GTK_WINDOW(mWindow);
  // A fixed-size window has its size request pinned to the frame. A resizable one gets a 1×1
  // minimum so the user can shrink it, and gtk_window_resize sets its current size.
  if (!gtk_window_get_resizable(w)) gtk_widget_set_size_request(mWindow, width, height);
  else gtk_widget_set_size_request(mWindow, 1, 1);
  gtk_window_resize(w, width, height);
  gtk_window_move(w, f.left, f.top);
}

void TopWindow::syncTitle() { gtk_window_set_title(GTK_WINDOW(mWindow), wideToUtf8(windowText(mHwnd)).c_str()); }

void TopWindow::activate() {
  // Tooltips are never presented, and a window that already has desktop focus is left as it is.
  if (!mShown || isTooltip(mHwnd)) return;
  if (!gtk_window_is_active(GTK_WINDOW(mWindow)))
    gtk_window_present_with_time(GTK_WINDOW(mWindow), gtk_get_current_event_time());
}

void TopWindow::menuBarChanged() {
  mMenuStale = true;
  // The menu bar rectangle is in screen coordinates, and subtracting the frame origin gives window
  // coordinates. An empty menu bar queues nothing.
  if (mLayout.menuBar.right > mLayout.menuBar.left) {
    RECT m = offsetRect(mLayout.menuBar, -mLayout.frame.left, -mLayout.frame.top);
    gtk_widget_queue_draw_area(mWindow, m.left, m.top, m.right - m.left, m.bottom - m.top);
  }
}

void TopWindow::scrollBarsChanged() {
  // Two strips of scroll bar thickness are queued, to the right of and below the client area. The
  // vertical strip runs one thickness further down to cover the size box corner.
  RECT c = offsetRect(mLayout.client, -mLayout.frame.left, -mLayout.frame.top);
  int t = GetSystemMetrics(SM_CXVSCROLL);
  gtk_widget_queue_draw_area(mWindow, c.right, c.top, t, c.bottom - c.top + t);
  gtk_widget_queue_draw_area(mWindow, c.left, c.bottom, c.right - c.left + t, t);
}

void TopWindow::setMenuHighlight(int highlighted) {
  if (highlighted == mMenuHighlight) return;
  mMenuHighlight = highlighted;
  menuBarChanged();
}

void TopWindow::surfaceDrawn(RECT area) {
  // The area is in client coordinates, and the client's offset within the frame moves it to window
  // coordinates. mQueued lets presentNow flush it.
  int dx = mLayout.client.left - mLayout.frame.left, dy = mLayout.client.top - mLayout.frame.top;
  gtk_widget_queue_draw_area(mWindow, area.left + dx, area.top + dy, area.right - area.left,
                             area.bottom - area.top);
  mQueued = true;
}

void TopWindow::presentNow() {
  // Runs at most once per batch of surfaceDrawn calls. A hidden or unrealized window just drops
  // the request.
  if (!mQueued) return;
  mQueued = false;
  GdkWindow* g = gdkWindow();
  if (!g || !mShown) return;
  // The layer has finished its painting: the frame goes out now rather than
  // at the next tick of the toolkit's frame clock.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_updates(g, FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

void TopWindow::setCursor(GdkCursor* cursor) {
  if (GdkWindow* g = gdkWindow()) gdk_window_set_cursor(g, cursor);
}

void TopWindow::placeComposition(POINT frame) {
  // A 1 by 20 rectangle at the caret tells the input method where to put its candidate window.
  GdkRectangle r{frame.x, frame.y, 1, 20};
  gtk_im_context_set_cursor_location(mIm, &r);
}

POINT TopWindow::toScreen(double x, double y) const {
  // Flooring maps fractional event coordinates consistently. With frame.left 100, an x of 10.7
  // gives 110 and an x of -0.5 gives 99.
  return POINT{mLayout.frame.left + static_cast<LONG>(std::floor(x)),
               mLayout.frame.top + static_cast<LONG>(std::floor(y))};
}

std::vector<RECT> TopWindow::takePresented() {
  // Hands over the rectangles that draw recorded since the last call and leaves the list empty.
  std::vector<RECT> out;
  out.swap(mPresented);
  return out;
}

// Drawing ----------------------------------------------------------------

gboolean TopWindow::onDraw(GtkWidget*, cairo_t* cr, gpointer self) {
  static_cast<TopWindow*>(self)->draw(cr);
  // Returning TRUE stops other draw handlers from painting over the result.
  return TRUE;
}

void TopWindow::draw(cairo_t* cr) {
  platform::user::WindowRef win = platform::user::findWindow(mHwnd);
  if (!win) return;
  const RECT& f = mLayout.frame;
  RECT client = offsetRect(mLayout.client, -f.left, -f.top);
  drawFrame(cr);
  // The frame is drawn even when the window has no surface yet.
  Surface* s = win->surface.get();
  if (!s || s->width <= 0 || s->height <= 0) return;
  // What this draw presents of the surface: the toolkit's clip within the client area.
  if (cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr)) {
    if (clips->status == CAIRO_STATUS_SUCCESS)
      for (int i = 0; i < clips->num_rectangles; ++i) {
        const cairo_rectangle_t& c = clips->rectangles[i];
        RECT r{static_cast<LONG>(c.x), static_cast<LONG>(c.y), static_cast<LONG>(c.x + c.width),
               static_cast<LONG>(c.y + c.height)};
        RECT in;
        // Each clip rectangle is cut to the client area and stored in surface coordinates. A clip
        // wholly outside the client area records nothing.
        if (IntersectRect(&in, &r, &client)) mPresented.push_back(offsetRect(in, -client.left, -client.top));
      }
    cairo_rectangle_list_destroy(clips);
  }
  cairo_surface_t* image = wrap(*s);
  cairo_save(cr);
  // The clip limits painting to the surface's own size, which may differ from the client area.
  cairo_rectangle(cr, client.left, client.top, s->width, s->height);
  cairo_clip(cr);
  cairo_set_source_surface(cr, image, client.left, client.top);
  // At a whole-number scale each layer pixel becomes a block of device pixels: sharp.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  // SOURCE replaces the destination pixels instead of blending with them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(image);
}

// The parts of the frame the layer does not paint: the menu bar (from the
// menu's own picture), client edges, scroll bars and the border of an
// undecorated popup.
void TopWindow::drawFrame(cairo_t* cr) {
  const RECT& f = mLayout.frame;
  RECT client = offsetRect(mLayout.client, -f.left, -f.top);
  int width = f.right - f.left, height = f.bottom - f.top;
  // A client area covering the whole window leaves no frame to draw.
  bool clientFills = client.left == 0 && client.top == 0 && client.right == width && client.bottom == height;
  if (clientFills) return;
  cairo_save(cr);
  setColor(cr, GetSysColor(COLOR_BTNFACE));
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_rectangle(cr, client.left, client.top, client.right - client.left, client.bottom - client.top);
  // Even-odd filling of the window rectangle and the client rectangle paints only the ring between
  // them, in the button face colour.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
  if (!mLayout.decorated) {
    setColor(cr, 0x00646464);
    cairo_set_line_width(cr, 1);
    // The half-pixel offset centres the 1-pixel line on whole pixels so it stays sharp.
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_stroke(cr);
  }
  drawScrollBars(cr, client);
  if (mLayout.menuBar.right > mLayout.menuBar.left) {
    // The menu picture is rebuilt only when a width change or menuBarChanged has marked it stale.
    if (mMenuStale) {
      mMenuBar = menuBarPixels(mHwnd, mMenuHighlight);
      mMenuStale = false;
    }
    RECT m = offsetRect(mLayout.menuBar, -f.left, -f.top);
    if (mMenuBar.width > 0) {
      cairo_surface_t* image = wrap(mMenuBar);
      // The clip keeps the picture within the menu bar and no wider than the picture itself. It
      // lasts until the cairo_restore below.
      cairo_rectangle(cr, m.left, m.top, std::min<int>(mMenuBar.width, m.right - m.left), m.bottom - m.top);
      cairo_clip(cr);
      cairo_set_source_surface(cr, image, m.left, m.top);
      cairo_paint(cr);
      cairo_surface_destroy(image);
    }
  }
  cairo_restore(cr);
}

// The layer's standard scroll bars at the client area's right and bottom
// edges (the size box comes with the vertical bar).
void TopWindow::drawScrollBars(cairo_t* cr, RECT client) {
  for (int bar : {SB_VERT, SB_HORZ}) {
    // A window without the given bar gets an empty surface, which is skipped.
    Surface pixels = scrollBarPixels(mHwnd, bar);
    if (pixels.width <= 0 || pixels.height <= 0) continue;
    int x = bar == SB_VERT ? client.right : client.left;
    int y = bar == SB_VERT ? client.top : client.bottom;
    cairo_surface_t* image = wrap(pixels);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, pixels.width, pixels.height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, image, x, y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
  }
}

// Input ------------------------------------------------------------------

gboolean TopWindow::onButton(GtkWidget*, GdkEventButton* e, gpointer self) {
  auto* w = static_cast<TopWindow*>(self);
  if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;  // the layer makes double clicks
  bool press = e->type == GDK_BUTTON_PRESS;
  POINT screen = w->toScreen(e->x, e->y);
  GtkDesktop& d = w->mDesktop;
  // The desktop learns which window has the pointer before any dispatch.
  d.pointerIn(w);
  if (d.menus().active()) {
    d.menus().button(screen, press);
    return TRUE;
  }
  // The menu bar rectangle and the point are both in screen coordinates. A left press there starts
  // menu tracking instead of reaching the layer.
  if (press && e->button == 1 && PtInRect(&w->mLayout.menuBar, screen)) {
    d.menus().clickBar(w->mHwnd, screen);
    return TRUE;
  }
  // Brings the layer's modifier state in line with the event before the click is injected.
  w->syncModifiers(e->state, 0);
  UINT message = 0;
  switch (e->button) {
    case 1: message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case 2: message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    case 3: message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    // Buttons other than 1 to 3, such as extra side buttons, are consumed without effect.
    default: return TRUE;
  }
  injectMouse(message, screen);
  return TRUE;
}

gboolean TopWindow::onMotion(GtkWidget*, GdkEventMotion* e, gpointer self) {
  auto* w = static_cast<TopWindow*>(self);
  POINT screen = w->toScreen(e->x, e->y);
  w->mDesktop.pointerIn(w);
  // In menu mode, motion tracks the menus and is not injected.
  if (w->mDesktop.menus().active()) {
    w->mDesktop.menus().motion(screen);
    return TRUE;
  }
  injectMouse(WM_MOUSEMOVE, screen);
  return TRUE;
}

gboolean TopWindow::onScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
  auto* w = static_cast<TopWindow*>(self);
  if (w->mDesktop.menus().active()) return TRUE;
  POINT screen = w->toScreen(e->x, e->y);
  w->syncModifiers(e->state, 0);
  auto send = [&](UINT message, double& pending) {
    // Smooth scrolling adds up to whole notches of WHEEL_DELTA.
    int notches = static_cast<int>(pending);
    if (!notches) return;
    pending -= notches;
    injectMouse(message, screen, notches * WHEEL_DELTA);
  };
  // Up and right count as positive. Smooth vertical deltas are negated because a positive delta_y
  // scrolls down. Three smooth events with delta_y -0.4 leave mWheel at 1.2 after the third; that
  // injects one notch of 120 and keeps 0.2.
  switch (e->direction) {
    case GDK_SCROLL_UP: w->mWheel += 1; break;
    case GDK_SCROLL_DOWN: w->mWheel -= 1; break;
    case GDK_SCROLL_LEFT: w->mHWheel -= 1; break;
    case GDK_SCROLL_RIGHT: w->mHWheel += 1; break;
    case GDK_SCROLL_SMOOTH:
      w->mWheel -= e->delta_y;
      w->mHWheel += e->delta_x;
      break;
  }
  send(WM_MOUSEWHEEL, w->mWheel);
  send(WM_MOUSEHWHEEL, w->mHWheel);
  return TRUE;
}

gboolean TopWindow::onKey(GtkWidget*, GdkEventKey* e, gpointer self) {
  static_cast<TopWindow*>(self)->key(e);
  return TRUE;
}

void TopWindow::key(GdkEventKey* e) {
  // The keyboard group is recorded so that key translation follows the active layout.
  mDesktop.keymap().noteGroup(e->group);
  bool press = e->type == GDK_KEY_PRESS;
  int vk = virtualKeyOf(e);
  // Only the low 8 bits of the hardware keycode are passed with the key.
  int keycode = e->hardware_keycode & 0xFF;
  bool altGr = e->keyval == GDK_KEY_ISO_Level3_Shift;
  auto inject = [&](bool down) {
    if (altGr) injectKey(VK_LCONTROL, down, 0);  // AltGr is Ctrl+Alt to the layer
    if (vk) injectKey(vk, down, keycode);
  };
  if (mDesktop.menus().active()) {
    // Menu mode takes the keys; keys going up still reach the layer, which
    // saw them go down.
    if (press) mDesktop.menus().key(e, vk);
    else if (vk && keyHeldNow(vk)) inject(false);
    return;
  }
  syncModifiers(e->state, vk);
  // While the flag is set, text the input method commits synchronously is collected in
  // mCommittedWhileFiltering instead of being sent as IME messages, so this method can decide how
  // it reaches the layer.
  mFiltering = true;
  mCommittedWhileFiltering.clear();
  bool filtered = gtk_im_context_filter_keypress(mIm, e);
  mFiltering = false;
  std::string committed;
  committed.swap(mCommittedWhileFiltering);
  // A key the input method did not take goes to the layer unchanged.
  if (!filtered) {
    inject(press);
    return;
  }
  // A filtered release still lets go of a key the layer holds down, so no key stays stuck.
  if (!press) {
    if (vk && keyHeldNow(vk)) inject(false);
    return;
  }
  if (mComposing || committed.empty()) return;  // the input method keeps the key
  std::u16string text = utf8ToWide(committed);
  bool shift = keyHeldNow(VK_SHIFT), ctrl = keyHeldNow(VK_CONTROL), alt = keyHeldNow(VK_MENU);
  bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  char16_t plain = vk ? characterForKey(vk, keycode, shift, caps, ctrl, alt) : 0;
  // For example, a plain 'a' committed for the A key is injected as the key itself.
  if (text.size() == 1 && plain == text[0]) {
    inject(true);  // an ordinary keystroke: TranslateMessage makes the same character
    return;
  }
  // Other text arrives as VK_PROCESSKEY down and up, followed by one character per UTF-16 unit. A
  // character outside the BMP therefore becomes two characters.
  injectKey(VK_PROCESSKEY, true, 0);
  injectKey(VK_PROCESSKEY, false, 0);
  for (char16_t unit : text) injectChar(unit);
}

// Modifiers pressed or released while another window (or the menu bar in
// menu mode) had the keyboard leave the layer's state behind: the modifier
// state of each event puts it right, so that a key with Ctrl or Alt held is
// seen with them.
void TopWindow::syncModifiers(guint state, int exceptVk) {
  struct Modifier {
    guint mask;
    int left, right;
  };
  // With AltGr (MOD5) in the state, only Shift is synced.
  bool altGr = (state & GDK_MOD5_MASK) != 0;
  for (Modifier m :
       {Modifier{GDK_SHIFT_MASK, VK_LSHIFT, VK_RSHIFT}, Modifier{GDK_CONTROL_MASK, VK_LCONTROL, VK_RCONTROL},
        Modifier{GDK_MOD1_MASK, VK_LMENU, VK_RMENU}}) {
    if (altGr && m.mask != GDK_SHIFT_MASK) continue;  // AltGr keeps its own Ctrl and Alt
    const bool isThisKey = exceptVk == m.left || exceptVk == m.right;
    // Suppose Ctrl was pressed while another window had the keyboard and C is then pressed here.
    // The state carries the Ctrl mask but the layer holds neither Ctrl key, so VK_LCONTROL goes
    // down before C. The event's own modifier key is skipped because the caller injects it.
    if (state & m.mask) {
      if (!isThisKey && !keyHeldNow(m.left) && !keyHeldNow(m.right)) injectKey(m.left, true, 0);
      continue;
    }
    // A modifier absent from the state releases whichever side the layer still holds.
    for (int vk : {m.left, m.right})
      if (vk != exceptVk && keyHeldNow(vk)) injectKey(vk, false, 0);
  }
}

gboolean TopWindow::onFocus(GtkWidget*, GdkEventFocus* e, gpointer self) {
  auto* w = static_cast<TopWindow*>(self);
  if (e->in) {
    gtk_im_context_focus_in(w->mIm);
    HWND hwnd = w->mHwnd;
    // The activation is deferred with later, by which time the window may be gone or already
    // active, so both cases are checked.
    w->mDesktop.later([hwnd] {
      if (!IsWindow(hwnd) || GetActiveWindow() == hwnd) return;
      if (IsWindowEnabled(hwnd)) {
        SetActiveWindow(hwnd);
        return;
      }
      // A disabled owner hands the activation to the window that disabled it.
      if (HWND popup = enabledPopupOf(hwnd)) SetActiveWindow(popup);
    });
  } else {
    gtk_im_context_focus_out(w->mIm);
  }
  // Returning FALSE lets the toolkit's own focus handling run as well.
  return FALSE;
}

gboolean TopWindow::onConfigure(GtkWidget* widget, GdkEventConfigure* e, gpointer self) {
  auto* w = static_cast<TopWindow*>(self);
  GdkWindow* g = gtk_widget_get_window(widget);
  // Configure events of a hidden window are ignored.
  if (!g || !w->mShown) return FALSE;
  int x = 0, y = 0;
  // The origin in root coordinates plus the event's size gives the frame the desktop actually
  // applied.
  gdk_window_get_origin(g, &x, &y);
  RECT real{x, y, x + e->width, y + e->height};
  const RECT& asked = w->mAskedFrame;
  // An echo of the frame last requested needs no action.
  if (real.left == asked.left && real.top == asked.top && real.right == asked.right && real.bottom == asked.bottom)
    return FALSE;
  w->mAskedFrame = real;  // what the desktop did stands: the layer follows it
  HWND hwnd = w->mHwnd;
  // The layer is told through later, with the new frame captured by value.
  w->mDesktop.later([hwnd, real] { frameMovedByDesktop(hwnd, real); });
  return FALSE;
}

gboolean TopWindow::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<TopWindow*>(self);
  // The program decides: WM_SYSCOMMAND SC_CLOSE becomes WM_CLOSE.
  if (IsWindowEnabled(w->mHwnd)) PostMessageW(w->mHwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  // Returning TRUE keeps GTK from destroying the window. A disabled window, such as the owner of a
  // modal dialog, ignores the close.
  return TRUE;
}

void TopWindow::onRealize(GtkWidget* widget, gpointer self) {
  auto* w = static_cast<TopWindow*>(self);
  // The input method context can only attach to a GDK window, which exists from realization on.
  gtk_im_context_set_client_window(w->mIm, gtk_widget_get_window(widget));
}

// Drag and drop -----------------------------------------------------------

gboolean TopWindow::onDragMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer self) {
  auto* w = static_cast<TopWindow*>(self);
  bool accepts = dropTargetAt(w->toScreen(x, y)) != nullptr;
  // Action 0 refuses the drop at points without a drop target.
  gdk_drag_status(context, accepts ? GDK_ACTION_COPY : GdkDragAction(0), time);
  return TRUE;
}

void TopWindow::onDragData(GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* data, guint,
                           guint time, gpointer self) {
  auto* w = static_cast<TopWindow*>(self);
  const guchar* bytes = gtk_selection_data_get_data(data);
  int length = gtk_selection_data_get_length(data);
  // The selection data need not end in a null, so the string is built from its length. Missing or
  // empty data fails the drop.
  bool ok = bytes && length > 0 &&
            w->drop(POINT{x, y}, std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)));
  // The FALSE tells the source not to delete its data.
  gtk_drag_finish(context, ok, FALSE, time);
}

bool TopWindow::drop(POINT framePoint, const std::string& uriList) {
  std::vector<std::u16string> paths;
  gchar** uris = g_uri_list_extract_uris(uriList.c_str());
  for (gchar** u = uris; u && *u; ++u) {
    // URIs that are not local files, such as http links, give null and are skipped.
    if (gchar* file = g_filename_from_uri(*u, nullptr, nullptr)) {
      paths.push_back(utf8ToWide(file));
      g_free(file);
    }
  }
  g_strfreev(uris);
  if (paths.empty()) return false;
  // framePoint is in window coordinates. The drop succeeds only if a target at that screen point
  // took the files.
  return dropFilesAt(toScreen(framePoint.x, framePoint.y), paths) != nullptr;
}

// Input method ------------------------------------------------------------

namespace {

void sendToFocus(UINT message, WPARAM wParam, LPARAM lParam) {
  // Nothing is sent when no window has the keyboard focus.
  if (HWND focus = GetFocus()) SendMessageW(focus, message, wParam, lParam);
}

}  // namespace

void TopWindow::onCommit(GtkIMContext*, gchar* text, gpointer self) {
  auto* w = static_cast<TopWindow*>(self);
  // Text committed outside a composition while key() filters a key is left for key() to deliver.
  if (w->mFiltering && !w->mComposing) {
    w->mCommittedWhileFiltering += text;  // decided by the key being filtered
    return;
  }
  w->committed(text);
}

void TopWindow::committed(const std::string& text) {
  std::u16string result = utf8ToWide(text);
  if (result.empty()) return;
  // mComposing is cleared here so that the preedit-end following a commit sends no empty
  // composition.
  bool started = mComposing;
  mComposing = false;
  // The lambda holds copies because it runs later. A result with no preceding preedit opens its
  // own composition, so every result sits inside a start/end pair. wParam carries the first UTF-16
  // unit.
  mDesktop.later([result, started] {
    if (!started) {
      imeBegin();
      sendToFocus(WM_IME_STARTCOMPOSITION, 0, 0);
    }
    imeSetResult(result);
    sendToFocus(WM_IME_COMPOSITION, result[0], GCS_RESULTSTR);
    sendToFocus(WM_IME_ENDCOMPOSITION, 0, 0);
  });
}

void TopWindow::onPreeditStart(GtkIMContext*, gpointer self) {
  auto* w = static_cast<TopWindow*>(self);
  // Repeated starts open only one composition.
  if (w->mComposing) return;
  w->mComposing = true;
  w->mDesktop.later([] {
    imeBegin();
    sendToFocus(WM_IME_STARTCOMPOSITION, 0, 0);
  });
}

void TopWindow::onPreeditChanged(GtkIMContext* im, gpointer self) {
  gchar* text = nullptr;
  gtk_im_context_get_preedit_string(im, &text, nullptr, nullptr);
  static_cast<TopWindow*>(self)->preeditChanged(text ? text : "");
  g_free(text);
}

void TopWindow::preeditChanged(const std::string& text) {
  // A non-empty preedit arriving without a preedit-start opens the composition first. An empty one
  // outside a composition is ignored.
  if (!mComposing) {
    if (text.empty()) return;
    onPreeditStart(mIm, this);
  }
  std::u16string composition = utf8ToWide(text);
  mDesktop.later([composition] {
    imeSetComposition(composition);
    sendToFocus(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
  });
}

void TopWindow::onPreeditEnd(GtkIMContext*, gpointer self) {
  auto* w = static_cast<TopWindow*>(self);
  if (!w->mComposing) return;  // ended by a commit
  w->mComposing = false;       // given up: the composition ends empty
  w->mDesktop.later([] {
    imeSetComposition(u"");
    sendToFocus(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    sendToFocus(WM_IME_ENDCOMPOSITION, 0, 0);
  });
}

void TopWindow::imeInput(const std::vector<std::string>& preedits, const std::string& commit) {
  // Trace with preedits {"n", "ni"} and commit "你": the start opens a composition, and each
  // preedit sends GCS_COMPSTR. committed then sends the result and WM_IME_ENDCOMPOSITION and
  // clears mComposing, so onPreeditEnd returns at once. With an empty commit, committed returns
  // early and onPreeditEnd ends the composition empty.
  onPreeditStart(mIm, this);
  for (const std::string& p : preedits) preeditChanged(p);
  committed(commit);
  onPreeditEnd(mIm, this);
}

}  // namespace platform::display
