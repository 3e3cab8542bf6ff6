// Dropped-file lists carried by WM_DROPFILES.
#include "platform/user/DropFiles.h"

#include <algorithm>

#include "platform/user/Constants.h"
#include "platform/user/LiveHandles.h"
#include "platform/user/Message.h"
#include "platform/user/Window.h"

namespace {

// One dropped-file list: the paths in drop order and the drop point in the target's client
// coordinates. Its HDROP is the pointer the LiveHandles table returns for it.
struct Drop {
  std::vector<std::u16string> paths;
  POINT point;
};

// The table is allocated once and never deleted, so it stays usable while other static objects are
// being destroyed.
platform::LiveHandles<Drop>& drops() {
  static auto* d = new platform::LiveHandles<Drop>;
  return *d;
}

Drop* find(HDROP h) { return drops().find(h); }

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES));
}

// Index 0xFFFFFFFF returns the path count, and a null buffer returns the path length without a
// terminator. Otherwise at most size - 1 units are copied and terminated. A 10-unit path with size
// 5 copies 4 units, sets buffer[4] = 0 and returns 4.
UINT DragQueryFileW(HDROP h, UINT index, LPWSTR buffer, UINT size) {
  Drop* drop = find(h);
  if (!drop) return 0;
  if (index == 0xFFFFFFFF) return static_cast<UINT>(drop->paths.size());
  if (index >= drop->paths.size()) return 0;
  const std::u16string& path = drop->paths[index];
  if (!buffer) return static_cast<UINT>(path.size());
  if (size == 0) return 0;
  UINT n = std::min<UINT>(static_cast<UINT>(path.size()), size - 1);
  std::copy_n(path.data(), n, buffer);
  buffer[n] = 0;
  return n;
}

BOOL DragQueryPoint(HDROP h, POINT* point) {
  Drop* drop = find(h);
  if (!drop || !point) return FALSE;
  *point = drop->point;
  return TRUE;
}

void DragFinish(HDROP h) { drops().finish(h); }

namespace platform {

HDROP makeDrop(const std::vector<std::u16string>& paths, POINT clientPoint) {
  return reinterpret_cast<HDROP>(drops().add(new Drop{paths, clientPoint}));
}

// Only the window under the point is checked for being disabled. Otherwise the search climbs
// parents to the first window with WS_EX_ACCEPTFILES, and returns null if none has it.
HWND dropTargetAt(POINT screen) {
  HWND target = WindowFromPoint(screen);
  if (target && !IsWindowEnabled(target)) return nullptr;  // a disabled window and its children take no drop
  while (target && !(GetWindowLongPtrW(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
    target = GetAncestor(target, GA_PARENT);
  return target;
}

HWND dropFilesAt(POINT screen, const std::vector<std::u16string>& paths) {
  HWND target = dropTargetAt(screen);
  if (!target) return nullptr;
  POINT local = screen;
  // The point is made client-relative before the drop is built, so DragQueryPoint reports
  // target-client coordinates.
  ScreenToClient(target, &local);
  PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop(paths, local)), 0);
  return target;
}

}  // namespace platform
