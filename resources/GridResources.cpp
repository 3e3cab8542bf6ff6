/*
 * Builds the grid's resource table once and registers it: a right-click menu, the output and
 * paged-open dialog templates, the grid command dialogs, and four filter-button icons painted
 * pixel by pixel. Each builder returns a value that registerGridResources pushes into one table,
 * and addTableShowingItems turns on WS_VISIBLE for every dialog item before registering. A static
 * flag makes every call after the first do nothing.
 */
#include "resources/GridResources.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/resources/Resources.h"
#include "platform/windows.h"
#include "resources/GridCommandDialogs.h"
#include "resources/GridDialogIds.h"
#include "resources/GridIds.h"
#include "resources/ShownItems.h"
#include "resources/StaticId.h"

namespace {

using platform::resources::Dialog;
using platform::resources::DialogItem;
using platform::resources::Icon;
using platform::resources::Menu;
using platform::resources::MenuItem;

// The entry has the given command id, a zero third field and no sub-items. The spaces and key
// names in the text only show the shortcut; they bind no key.
MenuItem item(UINT id, const char16_t* text) { return MenuItem{text, id, 0, {}}; }

Menu contextMenu() {
  // The popup's own id is 0. The commands are its items.
  MenuItem pop{u"POP", 0, 0, {}};
  pop.items = {item(ID_COPY, u"复制(&C)              Ctrl+C"),
               item(ID_CUT, u"剪切(&X)              Ctrl+X"),
               item(ID_PASTE, u"粘贴(&V)              Ctrl+V"),
               item(ID_CLEAR, u"清除内容(&D)        DEL"),
               item(ID_DELETE, u"删除(&N) "),
               item(ID_INSERT1, u"插入行/列（&I）    Ctrl+I"),
               item(ID_INSERT2, u"插入2行/列"),
               item(ID_FILTER, u"设置过滤(&F)         Ctrl+Alt+F"),
               item(ID_SORT_UP, u"升序排序             Alt+A"),
               item(ID_SORT_DOWN, u"降序排序             Alt+D"),
               item(ID_HIDE, u"隐藏"),
               item(ID_UNHIDE, u"取消隐藏"),
               item(ID_FREEZE, u"冻结/取消")};
  // The menu under IDR_GRID_CONTEXT has one top-level entry, the popup.
  return Menu{IDR_GRID_CONTEXT, {pop}};
}

Dialog outputDialog() {
  Dialog d;
  d.id = IDD_OUTPUT;
  // The thick frame and maximize box make this dialog resizable. Its template lists no items.
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | DS_CENTER;
  d.cx = 427, d.cy = 250;
  d.caption = u"输出";
  return d;
}

Dialog pageDialog() {
  Dialog d;
  d.id = IDD_PAGED_OPEN;
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  d.cx = 300, d.cy = 130;
  d.caption = u"分页打开";
  // This is the shared style of the three edit boxes. ES_AUTOHSCROLL lets the text run past the
  // box width.
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  // Each label sits 2 units below the edit beside it, for example 54 against 52, so its 10-high
  // text lines up with the 14-high box. All plain labels share kStaticId, while the total-rows
  // value has IDC_PAGE_TOTAL.
  d.items = {
      DialogItem{u"STATIC", u"文件路径：", kStaticId, 0, 0, 8, 10, 50, 10},
      DialogItem{u"EDIT", u"", IDC_PAGE_PATH, edit, 0, 60, 8, 200, 14},
      DialogItem{u"BUTTON", u"...", IDC_PAGE_BROWSE, BS_PUSHBUTTON | WS_TABSTOP, 0, 264, 8, 28, 14},
      DialogItem{u"BUTTON", u"保留第一行标题", IDC_PAGE_KEEP_HEADER, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 8, 30, 100,
                 12},
      DialogItem{u"STATIC", u"当前文件总行数：", kStaticId, 0, 0, 120, 32, 70, 10},
      DialogItem{u"STATIC", u"0", IDC_PAGE_TOTAL, 0, 0, 192, 32, 100, 10},
      DialogItem{u"STATIC", u"开始行号：", kStaticId, 0, 0, 8, 54, 50, 10},
      DialogItem{u"EDIT", u"", IDC_PAGE_START, edit, 0, 60, 52, 80, 14},
      DialogItem{u"STATIC", u"打开行数：", kStaticId, 0, 0, 150, 54, 50, 10},
      DialogItem{u"EDIT", u"", IDC_PAGE_ROWS, edit, 0, 202, 52, 90, 14},
      DialogItem{u"BUTTON", u"上一页", IDC_PAGE_PREVIOUS, BS_PUSHBUTTON | WS_TABSTOP, 0, 60, 100, 60, 16},
      DialogItem{u"BUTTON", u"下一页", IDC_PAGE_NEXT, BS_PUSHBUTTON | WS_TABSTOP, 0, 126, 100, 60, 16},
      DialogItem{u"BUTTON", u"打开", IDC_PAGE_OPEN, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 232, 100, 60, 16},
  };
  return d;
}

// The header filter button, 17 x 17: a raised (or, pressed, sunken) square with a funnel;
// a column that filters rows shows the funnel filled.
Icon filterIcon(WORD id, bool pressed, bool filtering) {
  // The icon is 17 × 17 ARGB pixels in row-major order, all zero before painting.
  Icon icon{id, 17, 17, std::vector<uint32_t>(17 * 17, 0)};
  // A pixel (x, y) is stored at index y * 17 + x. There is no bounds check; the largest
  // coordinates used below are x 14 and y 13.
  auto set = [&](int x, int y, uint32_t c) { icon.argb[size_t(y) * 17 + x] = c; };
  const uint32_t face = pressed ? 0xFFD6DCE4 : 0xFFF4F6F8;
  // Pressing swaps the light and dark edge colours, so the raised bevel (light top and left, dark
  // bottom and right) turns sunken.
  const uint32_t light = pressed ? 0xFF8A96A3 : 0xFFFFFFFF;
  const uint32_t dark = pressed ? 0xFFFFFFFF : 0xFF8A96A3;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 17; ++x) set(x, y, face);
  // The i = 16 pass runs last, so it leaves the top-right and bottom-left corners light even
  // though i = 0 painted them dark.
  for (int i = 0; i < 17; ++i) {
    set(i, 0, light), set(0, i, light);
    set(i, 16, dark), set(16, i, dark);
  }
  // When pressed, the whole funnel moves one pixel right and down.
  const int shift = pressed ? 1 : 0;
  const uint32_t ink = filtering ? 0xFF1F6FC5 : 0xFF404850;
  // Funnel: a wide top narrowing over five rows, then a stem.
  for (int row = 0; row < 5; ++row) {
    // Unshifted, row 0 spans x 3..13 at y 4 and row 4 spans x 7..9 at y 8, two pixels narrower on
    // each side per row.
    const int y = 4 + row + shift;
    const int l = 3 + row + shift, r = 13 - row + shift;
    for (int x = l; x <= r; ++x) {
      // Without a filter, only the outline is drawn: the full top row plus the two slanted edges.
      // With a filter, every row is filled.
      const bool edge = x == l || x == r || row == 0;
      if (edge || filtering) set(x, y, ink);
    }
  }
  // The stem has sides at x 7 and 9 for y 9..12. Its centre column is filled only when filtering,
  // and the pixel at (8, 12) always closes its bottom.
  for (int y = 9; y <= 12; ++y) {
    set(7 + shift, y + shift, ink);
    set(9 + shift, y + shift, ink);
    if (filtering) set(8 + shift, y + shift, ink);
  }
  set(8 + shift, 12 + shift, ink);
  return icon;
}

}  // namespace

void registerGridResources() {
  static bool done = false;
  // std::exchange returns the old flag and sets it to true, so only the first call reaches the
  // registration.
  if (std::exchange(done, true)) return;
  platform::resources::Table table;
  table.menus.push_back(contextMenu());
  table.dialogs.push_back(outputDialog());
  table.dialogs.push_back(pageDialog());
  // These dialogs go into the same table, so they too get WS_VISIBLE below.
  addGridCommandDialogs(table);
  // The four icons cover each combination of pressed and filtering.
  table.icons.push_back(filterIcon(IDI_FILTER, false, false));
  table.icons.push_back(filterIcon(IDI_FILTER_PRESSED, true, false));
  table.icons.push_back(filterIcon(IDI_FILTER_ON, false, true));
  table.icons.push_back(filterIcon(IDI_FILTER_ON_PRESSED, true, true));
  // This call must come last. It marks the items of every dialog pushed above as visible and then
  // registers the table.
  addTableShowingItems(table);
}
