/*
 * Makes every dialog item of a table visible, then registers the table.
 */
#include "resources/ShownItems.h"

#include "platform/windows.h"

void addTableShowingItems(platform::resources::Table& table) {
  for (platform::resources::Dialog& d : table.dialogs)
    for (platform::resources::DialogItem& item : d.items) item.style |= WS_VISIBLE;
  platform::resources::addTable(table);
}
