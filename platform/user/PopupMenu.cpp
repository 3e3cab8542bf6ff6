// TrackPopupMenu: the menu loop, answered by the blocking-call hook when the
// layer runs headless.
#include <string>

#include "platform/DecimalText.h"
#include "platform/user/Blocking.h"
#include "platform/user/Desktop.h"
#include "platform/user/Menu.h"
#include "platform/user/MenuState.h"
#include "platform/user/Message.h"
#include "platform/user/Window.h"

using namespace platform::user;

namespace {

// "id text" of every command that can be chosen, depth first.
void listChoices(HMENU menu, std::vector<std::u16string>& out) {
  Menu* m = findMenuObject(menu);
  if (!m) return;
  for (const MenuItem& item : m->items) {
    if (item.popup) listChoices(item.popup, out);
    else if (choosable(item)) out.push_back(platform::decimal(item.id) + u" " + item.text);
  }
}

}  // namespace

// Fails with nothing sent for an unknown menu or owner window. The WM_INITMENU and
// WM_INITMENUPOPUP messages go out before the choices are listed, so any item the owner enables or
// greys in response is listed as it then stands. TPM_NONOTIFY skips both messages.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!findMenuObject(menu) || !IsWindow(owner)) return FALSE;
  if (!(flags & TPM_NONOTIFY)) {
    SendMessageW(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  }
  // The point is passed as decimal text, followed by one "id text" entry per choosable command.
  // For example, point (10, 20) with command 101 "Open" gives the args "10", "20", "101 Open".
  platform::BlockingCall call{u"TrackPopupMenu", owner, {platform::decimal(x), platform::decimal(y)}};
  listChoices(menu, call.args);
  UINT chosen = 0;
  // An installed blocking hook takes precedence over a live desktop. When neither gives an answer,
  // chosen stays 0.
  platform::Desktop* desktop = platform::blockingHookInstalled() ? nullptr : platform::desktop();
  if (desktop) {
    chosen = desktop->trackPopupMenu(menu, POINT{x, y}, owner);
  } else if (auto answer = platform::askBlocking(call)) {
    UINT id = static_cast<UINT>(answer->value);
    // An answer of 0, an id not in the menu, or a greyed id leaves chosen at 0, which dismisses
    // the menu.
    MenuItem* item = id ? findCommand(menu, id) : nullptr;
    if (item && choosable(*item)) chosen = id;  // a greyed or absent item dismisses
  }
  // With TPM_RETURNCMD the id (0 when dismissed) is returned and nothing is posted. Otherwise
  // WM_COMMAND carries the id in its low word, and TRUE is returned even for a dismissal.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}
