/*
 * Turns menu choices into the global quote-detection flag and default separator, ticks the chosen
 * item in the main window's menu, and gives each file its delimiter. A separator set from the menu
 * wins for every path; the auto choice (0) leaves it to the file's kind.
 */
#include "grid/ReadSettings.h"

#include "grid/DocumentHost.h"
#include "resources/GridIds.h"
#include "store/file/FilePath.h"
#include "store/sheet/QuoteDetect.h"

std::atomic<char> gDefaultSeparator{0};

namespace {
// Indexed by a menu id's distance from ID_SEPARATOR_AUTO, so the ids from ID_SEPARATOR_AUTO to
// ID_SEPARATOR_COLON must run in this order; entry 0 stands for auto.
constexpr char kSeparators[8] = {0, ',', '\t', ' ', ';', '|', '\\', ':'};
}

void setQuoteDetect(bool on) {
  gQuoteDetect = on;
  HWND main = documentHost().mainWindow();
  HMENU menu = main ? GetMenu(main) : nullptr;
  // The flag is set even when there is no main window or menu to tick.
  if (!menu) return;
  CheckMenuItem(menu, ID_QUOTES_ON, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu, ID_QUOTES_OFF, MF_BYCOMMAND | (on ? MF_UNCHECKED : MF_CHECKED));
}

void setDefaultSeparator(UINT menuId) {
  // Ids outside the separator range are ignored. ID_SEPARATOR_AUTO + 1 picks ','.
  if (menuId < ID_SEPARATOR_AUTO || menuId > ID_SEPARATOR_COLON) return;
  gDefaultSeparator = kSeparators[menuId - ID_SEPARATOR_AUTO];
  HWND main = documentHost().mainWindow();
  HMENU menu = main ? GetMenu(main) : nullptr;
  if (!menu) return;
  for (UINT id = ID_SEPARATOR_AUTO; id <= ID_SEPARATOR_COLON; ++id)
    CheckMenuItem(menu, id, MF_BYCOMMAND | (id == menuId ? MF_CHECKED : MF_UNCHECKED));
}

char delimiterFor(const std::u16string& path) {
  const char chosen = gDefaultSeparator;
  if (chosen != 0) return chosen;
  // With auto chosen, CSV files get a comma and every other kind a tab.
  return fileKind(path) == FILE_CSV ? ',' : '\t';
}
