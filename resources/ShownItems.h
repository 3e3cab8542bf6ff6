// Registering a resource group whose dialog templates list their controls without
// WS_VISIBLE: a template's control is made hidden unless its style says visible.
#pragma once
#include "platform/resources/Resources.h"

// Adds WS_VISIBLE to every item of the table's dialogs, then registers the table.
void addTableShowingItems(platform::resources::Table& table);
