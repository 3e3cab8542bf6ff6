/*
 * Edits a sheet's Python script attribute in modeless dialogs and stores the edited text back when
 * a dialog closes. showSystemScriptWnd registers the dialog template once, creates the dialog,
 * fills a line-numbered Python editor from the attribute and adds the window to a global list.
 * systemScriptDlgProc keeps the editor filling the dialog and sends an allowed WM_CLOSE to
 * closeWindow, which hands the committed text to onClose and frees the window.
 * closeSystemScriptWindows closes every window of one document.
 */
#include "script/SystemScriptWindow.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "commands/GridOps.h"
#include "controls/InputState.h"
#include "platform/resources/Resources.h"

namespace {
std::vector<SystemScriptWindow*> gSystemScriptWindows;  // open windows, oldest first

// Clears GWLP_USERDATA before DestroyWindow, so messages sent while the dialog is destroyed find a
// null window in the dialog procedure and never reach the freed object.
void closeWindow(SystemScriptWindow* w) {
  gSystemScriptWindows.erase(std::remove(gSystemScriptWindows.begin(), gSystemScriptWindows.end(), w),
                             gSystemScriptWindows.end());
  if (w->onClose) w->onClose(w->editor.committedText());
  SetWindowLongPtrW(w->dialog, GWLP_USERDATA, 0);
  DestroyWindow(w->dialog);
  delete w;
}
}  // namespace

void registerSystemScriptDialog() {
  static bool done = false;
  // std::exchange returns the old flag, so only the first call adds the template table.
  if (std::exchange(done, true)) return;
  platform::resources::Dialog d;
  d.id = IDD_SYSTEM_SCRIPT;
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_CENTER;
  d.cx = 461;
  d.cy = 262;
  d.caption = u"系统脚本";
  platform::resources::Table table;
  table.dialogs.push_back(d);
  platform::resources::addTable(table);
}

SystemScriptWindow* showSystemScriptWnd(CGridOps* document, HWND owner) {
  if (!document) return nullptr;
  registerSystemScriptDialog();
  auto* w = new SystemScriptWindow;
  w->document = document;
  w->dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_SYSTEM_SCRIPT), owner, systemScriptDlgProc,
                                 reinterpret_cast<LPARAM>(w));
  if (!w->dialog) {
    delete w;
    return nullptr;
  }
  // Messages sent during CreateDialogParamW arrive before this line and see null userdata, so the
  // dialog procedure skips them.
  SetWindowLongPtrW(w->dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  RECT rc;
  GetClientRect(w->dialog, &rc);
  CCText& ed = w->editor;
  ed.insets[0] = 3;
  ed.insets[1] = 3;
  ed.insets[2] = 2;
  ed.insets[3] = 2;
  ed.lineNumbers = true;
  ed.language = TEXT_PYTHON;
  ed.create(w->dialog, rc.left, rc.top, rc.right, rc.bottom, 1);
  ShowWindow(w->dialog, SW_SHOWNORMAL);
  // Esc closes it as its close box does (posted: the close frees the editor).
  ed.onCancel = [dialog = w->dialog](uint64_t, std::u16string*) { PostMessageW(dialog, WM_CLOSE, 0, 0); };
  w->onClose = [w](std::u16string* text) {
    if (w->document && text) storeSystemScript(*w->document, *text);
  };
  const CDataCore& core = *document->mCore;
  ed.setText(core.poolText(core.mAttrs[ATTR_PYTHON_SCRIPT].value));
  // The caret shown at the end of the text, where typing goes.
  ed.updateCaret();
  InvalidateRect(ed.hwnd, nullptr, FALSE);
  gSystemScriptWindows.push_back(w);
  return w;
}

INT_PTR CALLBACK systemScriptDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  auto* w = reinterpret_cast<SystemScriptWindow*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  switch (message) {
    case WM_SIZE:
      if (w && w->editor.hwnd) {
        RECT rc;
        GetClientRect(dialog, &rc);
        MoveWindow(w->editor.hwnd, rc.left, rc.top, rc.right - rc.left + 1, rc.bottom - rc.top + 1, TRUE);
        SetFocus(w->editor.hwnd);
        w->editor.relayout();
      }
      return TRUE;
    case WM_CLOSE:
      // Closing stores the script into its sheet: not while a long operation has it.
      if (w && !refusedWhileBusy(message)) closeWindow(w);
      return TRUE;
    default: return FALSE;
  }
}

void storeSystemScript(CGridOps& document, const std::u16string& text) {
  CDataCore& core = *document.mCore;
  // An unchanged text is still written back, but only a differing text marks the document as
  // changed from outside.
  if (core.poolText(core.mAttrs[ATTR_PYTHON_SCRIPT].value) == text) {
    core.setAttrText(ATTR_PYTHON_SCRIPT, text);
    return;
  }
  core.setAttrText(ATTR_PYTHON_SCRIPT, text);
  if (document.mComManag) document.mComManag->markOutsideChange();
}

void closeSystemScriptWindows(const CGridOps* document) {
  // Walks a copy because closeWindow erases from the global list while the loop runs.
  std::vector<SystemScriptWindow*> open = gSystemScriptWindows;
  for (SystemScriptWindow* w : open)
    if (w->document == document) closeWindow(w);
}
