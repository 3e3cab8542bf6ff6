// The display tests' fixture.
#include "tests/platform/display/DisplayFixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/user/Desktop.h"
#include "platform/user/Inject.h"
#include "tests/support/WaitUntil.h"

namespace displaytest {

// Static because recordProc, a static window procedure, has no object to write to; SetUp and
// forget() clear it, so each test sees only its own messages.
std::vector<Received> DisplayTest::sLog;

// A null name opens the display named by the DISPLAY environment variable; on failure mDisplay
// stays null, connected() reports false and SetUp asserts on it.
Server::Server() { mDisplay = XOpenDisplay(nullptr); }

Server::~Server() {
  if (mDisplay) XCloseDisplay(mDisplay);
}

void Server::move(POINT p) {
  // Screen -1 means the screen the pointer is on, and the coordinates are absolute; sync() makes
  // the server handle the event before the call returns.
  XTestFakeMotionEvent(mDisplay, -1, p.x, p.y, CurrentTime);
  sync();
}

void Server::button(int b, bool down) {
  XTestFakeButtonEvent(mDisplay, static_cast<unsigned>(b), down, CurrentTime);
  sync();
}

void Server::click(POINT p, int b) {
  move(p);
  button(b, true);
  button(b, false);
}

void Server::key(unsigned long keysym, bool down) {
  // The keysym goes through the server's current keyboard mapping; keycode() takes a raw code and
  // skips the mapping.
  KeyCode code = XKeysymToKeycode(mDisplay, keysym);
  XTestFakeKeyEvent(mDisplay, code, down, CurrentTime);
  sync();
}

void Server::keycode(int code, bool down) {
  XTestFakeKeyEvent(mDisplay, static_cast<unsigned>(code), down, CurrentTime);
  sync();
}

void Server::tap(unsigned long keysym) {
  key(keysym, true);
  key(keysym, false);
}

void Server::sync() { XSync(mDisplay, False); }

unsigned long Server::root() const { return DefaultRootWindow(mDisplay); }

// focus() turns None and PointerRoot into 0, so a moment with no focus while a window goes away
// does not count as leaving.
bool Server::waitFocusLeaves(unsigned long from, int ms) {
  return testsupport::waitUntil(
      [&] {
        const unsigned long now = focus();
        return now != from && now != 0;
      },
      std::chrono::milliseconds(ms));
}

unsigned long Server::focus() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(mDisplay, &focus, &revert);
  return focus == None || focus == PointerRoot ? 0 : focus;
}

std::vector<unsigned long> Server::topLevels() {
  std::vector<unsigned long> out;
  Window root = DefaultRootWindow(mDisplay), parent = 0, *children = nullptr;
  unsigned count = 0;
  // XQueryTree gives the root's children bottom to top, so the result keeps stacking order; on
  // failure it is empty.
  if (!XQueryTree(mDisplay, root, &root, &parent, &children, &count)) return out;
  for (unsigned i = 0; i < count; ++i)
    if (viewable(children[i])) out.push_back(children[i]);
  if (children) XFree(children);
  return out;
}

bool Server::pointerFree() {
  // The grab has an empty event mask and only succeeds when no other client holds the pointer; it
  // is released at once and synced so the next step does not meet it.
  if (XGrabPointer(mDisplay, DefaultRootWindow(mDisplay), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                   CurrentTime) != GrabSuccess)
    return false;
  XUngrabPointer(mDisplay, CurrentTime);
  sync();
  return true;
}

bool Server::viewable(unsigned long window) {
  XWindowAttributes a;
  // Window 0 gives false without a request to the server.
  return window && XGetWindowAttributes(mDisplay, window, &a) && a.map_state == IsViewable;
}

void Server::closeButton(unsigned long window) {
  // The same ClientMessage a window manager sends: WM_PROTOCOLS with WM_DELETE_WINDOW in the first
  // long and a time in the second; with no event mask it goes to the window's owner.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(mDisplay, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(mDisplay, window, False, NoEventMask, &e);
  sync();
}

Surface Server::pixels(unsigned long window, RECT a) {
  Surface out;
  XImage* image = XGetImage(mDisplay, window, a.left, a.top, static_cast<unsigned>(a.right - a.left),
                            static_cast<unsigned>(a.bottom - a.top), AllPlanes, ZPixmap);
  // When the image cannot be read, the Surface comes back empty, not sized.
  if (!image) return out;
  out.resize(a.right - a.left, a.bottom - a.top);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.row(y)[x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
  XDestroyImage(image);
  return out;
}

void DisplayTest::SetUpTestSuite() {
  // Linked into a headless test program (with the test driver) there is no desktop to test.
  if (platform::headlessPinned()) return;
  // The static lambda runs once per process, so every suite that uses this fixture shares one
  // desktop and one cached result.
  static bool opened = [] {
    platform::setDesktopOpener(platform::display::open);
    platform::Desktop* d = platform::desktop(true);
    return d != nullptr;
  }();
  ASSERT_TRUE(opened) << "no display: run under xvfb-run";
}

void DisplayTest::SetUp() {
  if (platform::headlessPinned()) GTEST_SKIP() << "a headless test program";
  ASSERT_TRUE(mServer.connected());
  sLog.clear();
  // Registered once per process: CS_DBLCLKS so double clicks arrive as messages, and COLOR_WINDOW
  // + 1 as the usual system-colour brush.
  static bool registered = [] {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = recordProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = u"DisplayTest";
    return RegisterClassW(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
}

void DisplayTest::TearDown() {
  if (platform::headlessPinned() || !mServer.connected()) return;
  // Reverse creation order, so owned windows go before their owners; IsWindow skips windows the
  // test already destroyed, and children go with their parents.
  for (auto it = mWindows.rbegin(); it != mWindows.rend(); ++it)
    if (IsWindow(*it)) DestroyWindow(*it);
  // The pump lets the destroy messages and unmaps run before the next test.
  pumpFor(50);
  // Buttons and keys the test left down go up.
  for (int b = 1; b <= 3; ++b) mServer.button(b, false);
}

LRESULT CALLBACK DisplayTest::recordProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Every message is logged, including those sent during CreateWindowExW and those of makeWindow's
  // probe window.
  sLog.push_back(Received{hwnd, message, wParam, lParam});
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // A pattern of 4-pixel blocks coloured by their place in the client area.
    for (int y = ps.rcPaint.top & ~3; y < ps.rcPaint.bottom; y += 4)
      for (int x = ps.rcPaint.left & ~3; x < ps.rcPaint.right; x += 4) {
        HBRUSH b = CreateSolidBrush(RGB((x * 9) & 0xFF, (y * 13) & 0xFF, ((x + y) * 3) & 0xFF));
        RECT block{x, y, x + 4, y + 4};
        FillRect(dc, &block, b);
        DeleteObject(b);
      }
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool DisplayTest::pumpUntil(const std::function<bool()>& done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  platform::Desktop* d = platform::desktop();
  // done is checked before each message, so a condition that already holds returns true at once,
  // and the deadline only counts while it is false.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    MSG m;
    if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    } else {
      d->wait(10);
    }
  }
  return true;
}

void DisplayTest::pumpFor(int ms) {
  // A condition that never holds makes this run for the whole ms.
  pumpUntil([] { return false; }, ms);
}

HWND DisplayTest::makeWindow(POINT at, SIZE client, DWORD style, HMENU menu, HWND owner) {
  RECT r{at.x, at.y, at.x + client.cx, at.y + client.cy};
  // A throwaway window of the same style, menu and owner measures the frame around the client
  // area.
  HWND probe = CreateWindowExW(0, u"DisplayTest", u"probe", style, 0, 0, 100, 100, owner, menu, nullptr, nullptr);
  // The frame around the client area of this style (and menu).
  RECT wr, cr;
  GetWindowRect(probe, &wr);
  GetClientRect(probe, &cr);
  POINT o{0, 0};
  ClientToScreen(probe, &o);
  // Destroying a window destroys its menu, so the menu is detached first and survives for the real
  // window.
  SetMenu(probe, nullptr);
  DestroyWindow(probe);
  // E.g. wr = {0, 0, 100, 100}, client origin {4, 34} and cr = {0, 0, 92, 62} give left 4, top 34,
  // right 4 and bottom 4, so the real window starts 4 left and 34 above `at` and is 8 wider and 38
  // taller than `client`.
  int left = o.x - wr.left, top = o.y - wr.top;
  int right = (wr.right - wr.left) - left - cr.right, bottom = (wr.bottom - wr.top) - top - cr.bottom;
  HWND hwnd = CreateWindowExW(0, u"DisplayTest", u"显示测试", style, r.left - left, r.top - top,
                              client.cx + left + right, client.cy + top + bottom, owner, menu, nullptr, nullptr);
  mWindows.push_back(hwnd);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  // An ASSERT failing in waitShown only returns from waitShown; makeWindow still returns hwnd.
  waitShown(hwnd);
  return hwnd;
}

HWND DisplayTest::makeChild(HWND parent, RECT r) {
  // Not recorded in mWindows; TearDown's destruction of the parent takes it.
  return CreateWindowExW(0, u"DisplayTest", u"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                         r.bottom - r.top, parent, nullptr, nullptr, nullptr);
}

void DisplayTest::waitShown(HWND top) {
  // Pumps the layer's messages so that it can map the window, for at most the default 3000 ms.
  ASSERT_TRUE(pumpUntil([&] { return mServer.viewable(platform::display::x11Window(top)); }))
      << "the window was never mapped";
  pumpFor(100);  // its first frame
}

POINT DisplayTest::screenOf(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

std::vector<Received> DisplayTest::messages(std::initializer_list<UINT> kinds) const {
  std::vector<Received> out;
  for (const Received& r : sLog)
    if (kinds.size() == 0 || std::find(kinds.begin(), kinds.end(), r.message) != kinds.end()) out.push_back(r);
  return out;
}

bool DisplayTest::received(UINT message) const { return !messages({message}).empty(); }

std::string pngPath(const std::string& name) {
  // Beside the test program: build/tests/display/.
  char buf[4096];
  // readlink does not end the text with NUL, so n gives its length; on failure the folder is
  // ./display.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "./x";
  std::string folder = exe.substr(0, exe.rfind('/')) + "/display";
  // An error from mkdir, such as the folder already existing, is ignored.
  mkdir(folder.c_str(), 0755);
  return folder + "/" + name + ".png";
}

}  // namespace displaytest
