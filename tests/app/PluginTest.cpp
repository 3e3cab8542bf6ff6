// Script plug-ins: the items the plug-in folder gives the script popup, running one over
// the current document, and importing a further script file.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Plugins.h"
#include "controls/ControlClass.h"
#include "controls/InputState.h"
#include "controls/TabStrip.h"
#include "grid/Grid.h"
#include "grid/GridStats.h"
#include "platform/CodePage.h"
#include "platform/png/Png.h"
#include "platform/testdriver/AnswerScript.h"
#include "platform/testdriver/Driver.h"
#include "script/PythonRun.h"
#include "script/ScriptEngines.h"
#include "script/TccRun.h"
#include "store/memory/Alloc.h"
#include "store/sheet/RowAlloc.h"
#include "tabs/Documents.h"
#include "tests/support/GdiplusSuite.h"
#include "tests/support/Picture.h"
#include "tests/support/Scratch.h"
#include "tests/support/TabStripHost.h"

namespace {

// Script files are UTF-16LE text.
std::string utf16(const std::u16string& text) {
  // Each char16_t is copied as its two bytes in the host's byte order, with no byte-order mark, so
  // the file is UTF-16LE only on a little-endian host.
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// Builds a bare main window whose menu bar holds a script popup, plus a tab strip on it, so the
// plug-in code finds gMainWnd and the popup. TearDown resets the globals by hand because they
// outlive each test.
class PluginTest : public testsupport::GdiplusSuite {
 protected:
  void SetUp() override {
    testdriver::reset();
    installTccEngine();
    installPythonEngine();
    gInputEnabled = true;
    // The scratch folder's "plugin" subfolder, which plugin() writes into, is the folder these
    // tests scan, so the module name must point inside the scratch folder.
    platform::setModuleFileName(dir.path("morvel"));
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"PluginMain";
    RegisterClassW(&wc);
    HMENU bar = CreateMenu();
    // The bar gets nine popups so that position kScriptPopup exists. Only the script popup gets a
    // real item (32960), which items() skips as position 0.
    for (int i = 0; i < 9; ++i) {
      HMENU popup = CreatePopupMenu();
      if (i == kScriptPopup) AppendMenuW(popup, MF_STRING, 32960, u"打开命令行窗口");
      AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), i == kScriptPopup ? u"脚本(&D)" : u"菜单");
    }
    main = CreateWindowExW(0, u"PluginMain", u"", WS_POPUP | WS_VISIBLE, 30, 30, 800, 500, nullptr, bar, nullptr,
                           nullptr);
    gMainWnd = main;
    testsupport::createTabStrip(main, 800, 500);
    // gPlugins is global and would keep the previous test's names; each scan must start from an
    // empty list.
    gPlugins.clear();
    testdriver::pumpUntilIdle();
  }
  void TearDown() override {
    stopStats();
    DestroyWindow(main);
    testdriver::pumpUntilIdle();
    // Without these resets, the next SetUp's createTabStrip would start with stale tabs and a
    // dangling strip window.
    gTabStrip.tabs.clear();
    gTabStrip.current = -1;
    gTabStrip.firstVisible = 0;
    gTabStrip.hwnd = nullptr;
    gMainWnd = nullptr;
    gPlugins.clear();
    platform::setModuleFileName(u"");
    // Dropping the installed engines lets the next SetUp install them afresh.
    scriptEngines() = ScriptEngines{};
  }
  HMENU popup() const { return GetSubMenu(GetMenu(main), kScriptPopup); }
  // The plug-in items of the popup: (id, text) after its own item.
  std::vector<std::pair<UINT, std::u16string>> items() const {
    std::vector<std::pair<UINT, std::u16string>> out;
    // The loop starts at position 1 because position 0 is the popup's own command-line item; every
    // later position is a plug-in item.
    for (int i = 1; i < GetMenuItemCount(popup()); ++i) {
      char16_t text[260] = {};
      GetMenuStringW(popup(), UINT(i), text, 260, MF_BYPOSITION);
      out.emplace_back(GetMenuItemID(popup(), i), text);
    }
    return out;
  }
  void plugin(const std::string& name, const std::u16string& script) {
    std::filesystem::create_directories(dir.native("plugin"));
    testsupport::writeBytes(dir.native("plugin/" + name), utf16(script));
  }
  void startUp() {
    // The menu items are built from the names the scan put in gPlugins, so the scan must come
    // first.
    scanPluginFolder(pluginFolder());
    appendPluginItems(GetMenu(main));
  }

  testsupport::ScratchDir dir;
  testdriver::AnswerScript answers;
  HWND main = nullptr;
};

// Each engine's script writes its engine's name into a different column of row 1, so one document
// shows which plug-ins ran.
const std::u16string kExprtk = u"set_(1,1,'exprtk')";
const std::u16string kC = u"void set_(int, int, const char *);\nint main(void) { set_(1, 2, \"c\"); return 0; }\n";
const std::u16string kPython = u"Morvel.set_(1, 3, 'python')\r\n";

TEST_F(PluginTest, FolderGivesItemsThatRunOverTheCurrentDocument) {
  plugin("a.C", kC);
  plugin("b.exp", kExprtk);
  plugin("c.PY", kPython);
  // d.txt has an extension no engine takes and .hidden.py starts with a dot. Neither may become an
  // item, while a.C and c.PY show that extensions match in any case.
  plugin("d.txt", u"set_(1,4,'no')");
  plugin(".hidden.py", u"Morvel.set_(1, 5, 'no')\r\n");
  startUp();
  EXPECT_EQ(gPlugins, (std::vector<std::u16string>{u"a.C", u"b.exp", u"c.PY"}));
  const std::vector<std::pair<UINT, std::u16string>> expected = {
      {33000, u"a.C"}, {33001, u"b.exp"}, {33002, u"c.PY"}};
  EXPECT_EQ(items(), expected);
  // No tab is open yet, so there is no current document to run over.
  EXPECT_FALSE(runPlugin(33000)) << "nothing runs without a document";
  CGrid* document = openInNewTab(u"");
  ASSERT_NE(document, nullptr);
  // Columns 4 and 5 exist so that a write from either skipped file would land in them and show.
  document->mCore.resize(3, 5);
  for (UINT id : {33000u, 33001u, 33002u}) EXPECT_TRUE(runPlugin(id));
  // The ids run from 33000 in list order; 33003 and 32999 fall outside the three plug-ins.
  EXPECT_FALSE(runPlugin(33003)) << "beyond the list";
  EXPECT_FALSE(runPlugin(32999));
  EXPECT_EQ(document->mCore.getText(1, 1), u"exprtk");
  EXPECT_EQ(document->mCore.getText(1, 2), u"c");
  EXPECT_EQ(document->mCore.getText(1, 3), u"python");
  EXPECT_EQ(document->mCore.getText(1, 4), u"");
  EXPECT_EQ(document->mCore.getText(1, 5), u"");
  // The popup as it is shown, for the eye.
  const Surface pixels = platform::popupMenuPixels(popup());
  // The height must exceed four rows of 16 pixels: the popup's own item plus three plug-in items.
  EXPECT_GT(pixels.height, 4 * 16);
  EXPECT_TRUE(writePng(pixels, testsupport::picturePath("app", "plugin_menu.png").string()));
}

// Plug-ins of each engine whose resize or insert cannot be allocated (the store's hook
// fails the next row allocation): the command returns, the sheet stays as it was, the
// script gets the function's failure result (0, a MemoryError) and goes on, and the grid
// window shows the store's text in one box.
TEST_F(PluginTest, ASheetThatCannotGrowEndsNoPluginRun) {
  // These are the C declarations shared by both C cases, prepended to each main().
  const std::u16string c =
      u"void resize(int, int);\nvoid set_(int, int, const char *);\n"
      u"void set(int, int, double);\nint insert_row(int, int);\n";
  struct Case {
    const char* file;
    std::u16string script;
    std::u16string b1;  // what the script wrote of the call's result
  } cases[] = {
      {"resize.c", c + u"int main(void) { resize(50, 50); set_(1, 1, \"on\"); return 0; }\n", u""},
      {"insert.c", c + u"int main(void) { set(1, 2, insert_row(2, 40)); set_(1, 1, \"on\"); return 0; }\n", u"0"},
      {"resize.exp", u"resize(50, 50); set_(1, 1, 'on')", u""},
      {"insert.exp", u"set(1, 2, insert_row(2, 40)); set_(1, 1, 'on')", u"0"},
      {"resize.py", u"try:\r\n    Morvel.resize(50, 50)\r\nexcept MemoryError:\r\n    Morvel.set_(1, 1, 'on')\r\n",
       u""},
      {"insert.py",
       u"try:\r\n    Morvel.insert_row(2, 40)\r\nexcept MemoryError as e:\r\n    Morvel.set_(1, 1, 'on')\r\n"
       u"    Morvel.set_(1, 2, type(e).__name__)\r\n",
       u"MemoryError"},
  };
  // All six files are written before the single scan, so gPlugins holds them in the scan's order,
  // not the table's.
  for (const Case& k : cases) plugin(k.file, k.script);
  startUp();
  ASSERT_EQ(gPlugins.size(), std::size(cases));
  CGrid* document = openInNewTab(u"");
  ASSERT_NE(document, nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    // The command id is found from the file's place in gPlugins, because that order need not match
    // the cases.
    const auto at = std::find(gPlugins.begin(), gPlugins.end(), utf8ToWide(k.file));
    ASSERT_NE(at, gPlugins.end());
    // The sheet is reset to 3 rows and B1/A1 are cleared each round, so one case's writes cannot
    // satisfy the next.
    document->mCore.resize(3, 4);
    document->mCore.setText(1, 1, u"");
    document->mCore.setText(1, 2, u"");
    const size_t before = answers.calls().size();
    answers.answer(u"MessageBoxW", IDOK);
    // Makes the next row allocation fail, so the script's resize or insert cannot grow the sheet.
    rowalloc::failNth(1);
    EXPECT_NO_THROW(EXPECT_TRUE(runPlugin(kFirstPluginCommand + UINT(at - gPlugins.begin()))));
    EXPECT_FALSE(allocfail::armed());
    allocfail::failNth(0);
    // The row count still being 3 shows that the failed resize or insert left the sheet as it was.
    EXPECT_EQ(document->mCore.mRowCount, 3u);
    EXPECT_EQ(document->mCore.integrityCheck(), "");
    EXPECT_EQ(document->mCore.getText(1, 1), u"on");
    EXPECT_EQ(document->mCore.getText(1, 2), k.b1);
    // Only calls recorded after `before` are counted, so each case checks its own single error
    // box.
    std::vector<testdriver::AnswerScript::Record> boxes;
    for (size_t i = before; i < answers.calls().size(); ++i)
      if (answers.calls()[i].call.kind == u"MessageBoxW") boxes.push_back(answers.calls()[i]);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].call.args[0].starts_with(u"CDataGrid::")) << wideToUtf8(boxes[0].call.args[0]);
    EXPECT_EQ(boxes[0].call.args[1], u"Morvel");
    EXPECT_EQ(boxes[0].call.owner, document->mHwnd);
  }
}

TEST_F(PluginTest, ImportCopiesAndAddsNewNamesOnly) {
  // No plugin folder exists yet, so the scan finds nothing and the popup stays with its own item
  // only.
  startUp();  // no plug-in folder: no items
  EXPECT_TRUE(items().empty());
  testsupport::writeBytes(dir.native("e.py"), utf16(kPython));
  // The recorded path stands in as the file chosen in the open dialog.
  answers.answer(u"GetOpenFileNameW", 1, {dir.path("e.py")});
  answers.answer(u"MessageBoxW", IDOK);
  // This first failure raises the first of the two boxes checked below, answered by the IDOK just
  // queued.
  importPlugin();  // the folder is missing: the copy fails
  std::filesystem::create_directories(dir.native("plugin"));
  answers.answer(u"GetOpenFileNameW", 1, {dir.path("e.py")});
  importPlugin();
  testsupport::writeBytes(dir.native("b.exp"), utf16(kExprtk));
  answers.answer(u"GetOpenFileNameW", 1, {dir.path("b.exp")});
  importPlugin();
  const std::vector<std::pair<UINT, std::u16string>> expected = {{33000, u"e.py"}, {33001, u"b.exp"}};
  EXPECT_EQ(items(), expected);
  // b.exp again: the copy is replaced, no new item.
  testsupport::writeBytes(dir.native("b.exp"), utf16(u"set_(2,1,'second')"));
  answers.answer(u"GetOpenFileNameW", 1, {dir.path("b.exp")});
  importPlugin();
  EXPECT_EQ(items(), expected);
  EXPECT_EQ(testsupport::readBytes(dir.native("plugin/b.exp")), utf16(u"set_(2,1,'second')"));
  // A file chosen from the plug-in folder itself: the copy fails and the file stays.
  answers.answer(u"GetOpenFileNameW", 1, {dir.path("plugin/e.py")});
  answers.answer(u"MessageBoxW", IDOK);
  importPlugin();
  EXPECT_EQ(testsupport::readBytes(dir.native("plugin/e.py")), utf16(kPython));
  EXPECT_EQ(items(), expected);
  // Cancel changes nothing.
  answers.answer(u"GetOpenFileNameW", 0);
  importPlugin();
  EXPECT_EQ(gPlugins, (std::vector<std::u16string>{u"e.py", u"b.exp"}));

  std::vector<std::u16string> boxes;
  for (const auto& record : answers.calls())
    if (record.call.kind == u"MessageBoxW") boxes.push_back(record.call.args[0] + u"|" + record.call.args[1]);
  const std::u16string failed = u"脚本导入失败，因为无法拷贝文件!|脚本导入";
  // Exactly two failure boxes appear: one for the missing folder and one for the self-copy.
  EXPECT_EQ(boxes, (std::vector<std::u16string>{failed, failed}));
  // The imported copies run.
  CGrid* document = openInNewTab(u"");
  ASSERT_NE(document, nullptr);
  document->mCore.resize(3, 4);
  // e.py (id 33000) writes "python" to (1,3), and the replaced b.exp (id 33001) writes "second" to
  // (2,1).
  EXPECT_TRUE(runPlugin(33000));
  EXPECT_TRUE(runPlugin(33001));
  EXPECT_EQ(document->mCore.getText(1, 3), u"python");
  EXPECT_EQ(document->mCore.getText(2, 1), u"second");
}

}  // namespace
