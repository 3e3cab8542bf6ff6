/*
 * Keeps the list of plug-in scripts, as bare file names in the program's plugin folder, and ties
 * each to a script-menu command: the item for gPlugins[i] has id kFirstPluginCommand + i. The
 * folder is scanned once. Importing copies a chosen file in and adds an item only for a new name.
 * Running a command runs that file's script on the current document.
 */
#include "app/Plugins.h"

#include "app/MainWindow.h"
#include "grid/FileDialogs.h"
#include "grid/Grid.h"
#include "platform/AsciiCase.h"
#include "platform/user/FindFile.h"
#include "script/ScriptFile.h"
#include "store/file/FilePath.h"
#include "tabs/Documents.h"

// Order matters: an entry's index is its command's offset, so entries are only appended.
std::vector<std::u16string> gPlugins;

namespace {

// The script files a plug-in may be.
constexpr char16_t kPluginFilter[] = u"Morvel支持文件(.c;.py;.exp;)\0*.c;*.py;*.exp;\0";
// Room for the chosen path, in characters.
constexpr size_t kPluginPathRoom = 260;

bool isPluginName(const std::u16string& name) {
  const std::u16string ext = toLowerWide(getFileExt(name));
  return ext == u".c" || ext == u".exp" || ext == u".py";
}

HMENU scriptPopup() { return gMainWnd ? GetSubMenu(GetMenu(gMainWnd), kScriptPopup) : nullptr; }

}  // namespace

std::u16string pluginFolder() { return programFolder() + u"/plugin"; }

void scanPluginFolder(const std::u16string& folder) {
  forEachFound(folder, u"*.*", [](const WIN32_FIND_DATAW& data) {
    const std::u16string name = data.cFileName;
    // The leading-dot test also drops the . and .. entries; the extension test ignores case.
    if (!name.empty() && name[0] != u'.' && isPluginName(name)) gPlugins.push_back(name);
    return true;
  });
}

void appendPluginItems(HMENU menu) {
  HMENU popup = GetSubMenu(menu, kScriptPopup);
  if (!popup) return;
  for (size_t i = 0; i < gPlugins.size(); ++i)
    AppendMenuW(popup, MF_STRING, kFirstPluginCommand + UINT(i), gPlugins[i].c_str());
}

void importPlugin() {
  const std::u16string chosen =
      askFilePath(FileDialogKind::Open, {.owner = gMainWnd,
                                         .title = u"请选择一个文件",
                                         .filter = kPluginFilter,
                                         .flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                                         .room = kPluginPathRoom});
  if (chosen.empty()) return;
  const std::u16string name = lastPathComponent(chosen);
  const bool known = std::find(gPlugins.begin(), gPlugins.end(), name) != gPlugins.end();
  const std::u16string target = pluginFolder() + u"/" + name;
  // FALSE lets the copy replace a plug-in of the same name.
  if (!CopyFileW(chosen.c_str(), target.c_str(), FALSE)) {
    MessageBoxW(gMainWnd, u"脚本导入失败，因为无法拷贝文件!", u"脚本导入", MB_OK);
    return;
  }
  if (known) return;  // its item now runs the new copy
  // The item takes the id of the entry about to be pushed, which keeps index and id in step;
  // without a menu the name is still listed.
  if (HMENU popup = scriptPopup())
    AppendMenuW(popup, MF_STRING, kFirstPluginCommand + UINT(gPlugins.size()), name.c_str());
  gPlugins.push_back(name);
}

bool runPlugin(UINT id) {
  // The first test keeps the unsigned subtraction from wrapping.
  if (id < kFirstPluginCommand || id - kFirstPluginCommand >= gPlugins.size()) return false;
  CGrid* document = currentDocument();
  if (!document) return false;
  const std::u16string path = pluginFolder() + u"/" + gPlugins[id - kFirstPluginCommand];
  bool ran = true;
  // As F5: whatever the run lets out (the sheet out of memory) ends it with a message.
  document->guarded([&] { ran = runScriptFile(document->scriptDocument(), path); });
  document->invalidate();
  return ran;
}
