// The grid's two tables, both constant and both in GridCommandTable.cpp: its commands
// (id -> what the grid does), which the menus, the context menu and the keys all reach
// through CGrid::onCommand, and its command keys ((key, modifiers) -> id), written as the
// main window's accelerators are. The navigation keys are code (CGrid::onKeyDown).
#pragma once
#include "platform/windows.h"

class CGrid;

using GridCommandFn = void (*)(CGrid&);

struct GridCommandRow {
  UINT id;
  GridCommandFn run;
};

// The handler of command `id`; null when the grid has no such command.
GridCommandFn findGridCommand(UINT id);
// The command of virtual key `key` pressed with exactly `modifiers` (FCONTROL, FALT and
// FSHIFT held) in a grid; 0 when that key is no command there.
UINT findGridKey(WPARAM key, BYTE modifiers);
