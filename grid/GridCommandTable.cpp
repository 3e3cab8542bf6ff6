// The grid's command table and command-key table. Each command id has one row here, and so
// has each key that stands for a command; the rows of a command call the members that do
// its work (GridCommands.cpp, GridFile.cpp, FindReplace.cpp, ...).
#include "grid/GridCommandTable.h"

#include <algorithm>
#include <iterator>

#include "grid/DocumentHost.h"
#include "grid/Grid.h"
#include "grid/ReadSettings.h"
#include "platform/windows.h"
#include "resources/GridIds.h"
#include "script/ScriptRuns.h"

namespace {

// One function per separator id, with the id as a template argument, so that each row can store a
// plain GridCommandFn pointer rather than a capturing lambda.
template <UINT kId>
void setSeparator(CGrid&) {
  setDefaultSeparator(kId);
}

// Each row pairs a command id with a captureless lambda or function that converts to
// GridCommandFn. The table is constexpr, so tablesAgree can check it at compile time.
constexpr GridCommandRow kCommands[] = {
    // ---- file
    {ID_EXIT, [](CGrid& g) { DestroyWindow(g.mHwnd); }},
    {ID_NEW,
     [](CGrid&) {
       // The new tab's document, not `g`, gets its encoding menu marked. Nothing more happens when
       // the host returns null.
       if (CGrid* doc = documentHost().openInNewTab(u"")) doc->updateEncodingMenu();
     }},
    {ID_NEW_IN_PLACE, [](CGrid& g) { g.newDocument(); }},
    {ID_OPEN,
     [](CGrid& g) {
       // The encoding menu is updated unconditionally after the dialog, whether a file was opened,
       // refused or cancelled.
       g.openDialog();
       g.updateEncodingMenu();
     }},
    {ID_PAGED_OPEN, [](CGrid&) { documentHost().pagedOpenInNewTab(); }},
    {ID_SAVE, [](CGrid& g) { g.save(); }},
    {ID_SAVE_AS, [](CGrid& g) { g.saveAsDialog(); }},
    {ID_SAVE_FILTERED, [](CGrid& g) { g.saveFiltered(false); }},
    {ID_APPEND, [](CGrid& g) { g.appendFiles(); }},
    {ID_SPLIT_FILE, [](CGrid& g) { g.showSplitSettings(); }},
    // ---- the encoding of the next save and the settings of reading text files
    {ID_ENC_UTF8, [](CGrid& g) { g.setSaveEncoding(ENC_UTF8); }},
    {ID_ENC_UTF8_NOBOM, [](CGrid& g) { g.setSaveEncoding(ENC_UTF8_NOBOM); }},
    {ID_ENC_UTF16LE, [](CGrid& g) { g.setSaveEncoding(ENC_UTF16LE); }},
    {ID_ENC_UTF16BE, [](CGrid& g) { g.setSaveEncoding(ENC_UTF16BE); }},
    {ID_ENC_ANSI, [](CGrid& g) { g.setSaveEncoding(ENC_ANSI); }},
    {ID_QUOTES_ON, [](CGrid&) { setQuoteDetect(true); }},
    {ID_QUOTES_OFF, [](CGrid&) { setQuoteDetect(false); }},
    {ID_SEPARATOR_AUTO, setSeparator<ID_SEPARATOR_AUTO>},
    {ID_SEPARATOR_COMMA, setSeparator<ID_SEPARATOR_COMMA>},
    {ID_SEPARATOR_TAB, setSeparator<ID_SEPARATOR_TAB>},
    {ID_SEPARATOR_SPACE, setSeparator<ID_SEPARATOR_SPACE>},
    {ID_SEPARATOR_SEMICOLON, setSeparator<ID_SEPARATOR_SEMICOLON>},
    {ID_SEPARATOR_BAR, setSeparator<ID_SEPARATOR_BAR>},
    {ID_SEPARATOR_BACKSLASH, setSeparator<ID_SEPARATOR_BACKSLASH>},
    {ID_SEPARATOR_COLON, setSeparator<ID_SEPARATOR_COLON>},
    // ---- edit
    {ID_UNDO,
     [](CGrid& g) {
       // An exception from undo is shown by guarded. The repaint runs either way, since part of
       // the undo may already have changed the sheet.
       g.guarded([&] { g.mComManag.undo(); });
       g.invalidate();
     }},
    {ID_REDO,
     [](CGrid& g) {
       g.guarded([&] { g.mComManag.redo(); });
       g.invalidate();
     }},
    {ID_CUT, [](CGrid& g) { g.cut(); }},
    {ID_COPY, [](CGrid& g) { g.guarded([&] { g.mOps.copy(); }); }},
    {ID_PASTE, [](CGrid& g) { g.paste(); }},
    {ID_CLEAR, [](CGrid& g) { g.clear(); }},
    {ID_DELETE,
     [](CGrid& g) {
       // The deletion goes straight to the operations block. The repaint follows even when the
       // deletion threw.
       g.guarded([&] { g.mOps.deleteSelection(); });
       g.invalidate();
     }},
    {ID_SELECT_ALL, [](CGrid& g) { g.selectAll(); }},
    {ID_INSERT1, [](CGrid& g) { g.insert(1); }},
    {ID_INSERT2, [](CGrid& g) { g.insert(2); }},
    {ID_RESTORE_SIZES, [](CGrid& g) { g.restoreWidthHeight(); }},
    {ID_HIDE,
     [](CGrid& g) {
       g.guarded([&] { g.mOps.setVisible(false); });
       g.invalidate();
     }},
    {ID_UNHIDE,
     [](CGrid& g) {
       g.guarded([&] { g.mOps.setVisible(true); });
       g.invalidate();
     }},
    {ID_FREEZE,
     [](CGrid& g) {
       // Panes are frozen at (or unfrozen from) the selection's top-left cell. This call is not
       // wrapped in guarded.
       g.mView.toggleFreeze(g.mSelection.range.top, g.mSelection.range.left);
       g.invalidate();
     }},
    {ID_ZOOM_IN,
     [](CGrid& g) {
       // The cap tests the truncated percentage before the step, so zoom can pass 4.0. For
       // example, 3.95 gives 395 < 400, and the zoom becomes 4.10.
       if (static_cast<int>(g.mView.mZoom * 100) < 400) g.mView.setZoom(g.mView.mZoom + 0.15);
       g.invalidate();
     }},
    {ID_ZOOM_OUT,
     [](CGrid& g) {
       // The floor tests before the step. For example, 0.40 gives 40 ≥ 26 and becomes 0.25. Then
       // 0.25 gives 25 < 26, so it stops there.
       if (static_cast<int>(g.mView.mZoom * 100) >= 26) g.mView.setZoom(g.mView.mZoom - 0.15);
       g.invalidate();
     }},
    {ID_GOTO, [](CGrid& g) { g.showGoto(); }},
    {ID_FILTER, [](CGrid& g) { g.filter(false); }},
    {ID_DELETE_DUPLICATES,
     [](CGrid& g) {
       // Nothing to compare within one cell.
       const Range& r = g.mSelection.range;
       // Only a single ordinary cell is refused. A selection with top or left 0 (whole rows, whole
       // columns or the whole sheet) always reaches the dialog, even when it is one row or column.
       if (r.top != 0 && r.left != 0 && r.top == r.bottom && r.left == r.right) return;
       g.showDeleteDuplicates();
     }},
    {ID_SORT_UP, [](CGrid& g) { g.sortCommand(true); }},
    {ID_SORT_DOWN, [](CGrid& g) { g.sortCommand(false); }},
    {ID_BANDED_ROWS, [](CGrid& g) { g.toggleBandColor(); }},
    {ID_ADD_ROWS, [](CGrid& g) { g.addRows(300); }},
    {ID_ADD_COLS, [](CGrid& g) { g.addCols(26); }},
    {ID_TABLE_SIZE, [](CGrid& g) { g.showTableSize(); }},
    // ---- find and replace
    {ID_FIND, [](CGrid& g) { g.showFind(); }},
    {ID_FIND_NEXT, [](CGrid& g) { g.findNext(); }},
    {ID_FIND_PREV, [](CGrid& g) { g.findPrev(); }},
    {ID_REPLACE, [](CGrid& g) { g.showReplace(); }},
    {ID_REPLACE_NEXT, [](CGrid& g) { g.replaceNext(); }},
    {ID_REPLACE_ALL, [](CGrid& g) { g.replaceAll(); }},
    // ---- formulas
    {ID_FORMULA_SUM, [](CGrid& g) { g.formula(0); }},
    {ID_FORMULA_AVERAGE, [](CGrid& g) { g.formula(1); }},
    {ID_FORMULA_COUNT, [](CGrid& g) { g.formula(2); }},
    {ID_FORMULA_MAX, [](CGrid& g) { g.formula(3); }},
    {ID_FORMULA_MIN, [](CGrid& g) { g.formula(4); }},
    // ---- scripts
    {ID_KIND_EXPRTK, [](CGrid& g) { g.setExprtkKind(); }},
    {ID_KIND_C, [](CGrid& g) { g.setTccKind(); }},
    {ID_KIND_PYTHON, [](CGrid& g) { g.setPythonKind(); }},
    {ID_KIND_TEXT, [](CGrid& g) { g.setTextKind(); }},
    {ID_RUN_ALL,
     [](CGrid& g) {
       // Script runs are guarded like the other commands. The repaint shows whatever results were
       // written before any exception.
       g.guarded([&] { runAllScripts(g.mScriptDoc); });
       g.invalidate();
     }},
    {ID_RUN_SELECTED,
     [](CGrid& g) {
       g.guarded([&] { runSelectedScripts(g.mScriptDoc); });
       g.invalidate();
     }},
};

// The keys of a grid window that stand for commands: the modifiers held (exactly these),
// the virtual key and the command. A key of the main window's accelerators (Alt+A, F5,
// ...) reaches a grid of the main window as WM_COMMAND instead, without being asked here.
constexpr BYTE kKey = FVIRTKEY;
// These rows use the ACCEL layout, with FVIRTKEY in every row. Letters are given as their
// virtual-key codes, which equal the uppercase characters.
constexpr ACCEL kKeys[] = {
    // ---- Ctrl
    {kKey | FCONTROL, 'A', ID_SELECT_ALL},
    {kKey | FCONTROL, 'C', ID_COPY},
    {kKey | FCONTROL, 'D', ID_CLEAR},
    {kKey | FCONTROL, 'F', ID_FIND},
    {kKey | FCONTROL, 'G', ID_GOTO},
    {kKey | FCONTROL, 'H', ID_REPLACE},
    {kKey | FCONTROL, 'I', ID_INSERT1},
    {kKey | FCONTROL, 'K', ID_SPLIT_FILE},
    {kKey | FCONTROL, 'L', ID_APPEND},
    {kKey | FCONTROL, 'N', ID_NEW_IN_PLACE},
    {kKey | FCONTROL, 'O', ID_OPEN},
    {kKey | FCONTROL, 'S', ID_SAVE},
    {kKey | FCONTROL, 'V', ID_PASTE},
    {kKey | FCONTROL, 'X', ID_CUT},
    {kKey | FCONTROL, 'Y', ID_REDO},
    {kKey | FCONTROL, 'Z', ID_UNDO},
    // ---- Alt, Shift and none
    {kKey | FALT, 'R', ID_REPLACE_NEXT},
    {kKey | FSHIFT, VK_F3, ID_FIND_PREV},
    {kKey, VK_F3, ID_FIND_NEXT},
    {kKey, VK_DELETE, ID_CLEAR},
};

// This mask drops FVIRTKEY and any other flags, so only the three modifier bits take part in key
// matching.
constexpr BYTE kModifiers = FCONTROL | FALT | FSHIFT;

// This is a linear search that returns the first row with `id`. It is constexpr so that
// tablesAgree can call it inside the static_assert.
constexpr const GridCommandRow* commandRow(UINT id) {
  for (const GridCommandRow& row : kCommands)
    if (row.id == id) return &row;
  return nullptr;
}

// Every command has one row, and every key one row and a command.
constexpr bool tablesAgree() {
  // When an id appears twice, commandRow returns the first row, so the second row's address
  // differs and the check fails.
  for (auto a = std::begin(kCommands); a != std::end(kCommands); ++a)
    if (commandRow(a->id) != a) return false;
  // Each key must name a command found in kCommands. Its (key, fVirt) pair must also differ from
  // every earlier row.
  for (auto a = std::begin(kKeys); a != std::end(kKeys); ++a) {
    if (!commandRow(a->cmd)) return false;
    for (auto b = std::begin(kKeys); b != a; ++b)
      if (b->key == a->key && b->fVirt == a->fVirt) return false;
  }
  return true;
}
// A duplicate id, a duplicate key or a key without a command stops the build instead of being
// found at run time.
static_assert(tablesAgree(), "a command id or key has two rows, or a key has no command");

}  // namespace

GridCommandFn findGridCommand(UINT id) {
  const GridCommandRow* row = commandRow(id);
  return row ? row->run : nullptr;
}

// Matching requires the exact modifier set. For example, Shift+F3 matches only the FSHIFT row,
// because plain F3's masked bits are 0, not FSHIFT. Ctrl+Shift+F3 matches no row and yields 0.
UINT findGridKey(WPARAM key, BYTE modifiers) {
  const auto* row = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const ACCEL& a) {
    return a.key == key && (a.fVirt & kModifiers) == (modifiers & kModifiers);
  });
  return row == std::end(kKeys) ? 0 : row->cmd;
}
