// Find and replace: the two modeless dialogs of a document and the walks of its find
// state over the sheet.
#include <string>

#include "controls/InputState.h"
#include "grid/DialogCentre.h"
#include "grid/FindPattern.h"
#include "grid/FindSearch.h"
#include "grid/Grid.h"
#include "platform/controls/Controls.h"
#include "platform/windows.h"
#include "resources/FindFilterIds.h"
#include "resources/GridFindResources.h"
#include "store/sheet/ColumnName.h"
#include "store/sheet/NumberText.h"

namespace {

// The longest find or replace text read from a field; GetDlgItemTextW cuts a longer one to this
// many units.
constexpr int MAX_FIND_TEXT = 1023;

std::u16string dialogText(HWND dialog, int id) {
  // Zeroed, so a failed read gives an empty text.
  char16_t buffer[MAX_FIND_TEXT + 1] = {};
  GetDlgItemTextW(dialog, id, buffer, MAX_FIND_TEXT + 1);
  return buffer;
}

// A dialog never made counts as hidden.
bool visible(HWND dialog) { return dialog && IsWindowVisible(dialog); }

std::u16string notFound(const std::u16string& findText, const char16_t* prefix) {
  return prefix + (u"全文查找不到文本 '" + findText + u"'.");
}

// The sheet's column 0 holds the row headers, so the hit's column is shifted down by one before
// naming; the row is given as it stands.
std::u16string limitText(const FindHit& hit) {
  return u"正则表达式匹配超出引擎限制（" + colName(hit.col - 1) + int64Text(hit.row) + u"），查找已停止。";
}

INT_PTR CALLBACK findDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // lParam is the grid passed to CreateDialogParamW; messages that arrive before this one find
    // no grid and fall to the dialog manager.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    centreDialog(dialog);
    return TRUE;
  }
  auto* grid = reinterpret_cast<CGrid*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  if (!grid) return FALSE;
  if (message == WM_CLOSE) {
    // Hidden, not destroyed, so the handle stays for showFindDialog to reuse; the grid's
    // destructor destroys it.
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  // While a long operation runs the fields and options follow the user, but no walk
  // starts over the sheet it is reading or writing.
  const bool walk = id == IDC_FIND_NEXT_BUTTON || id == IDC_FIND_PREV_BUTTON || id == IDC_FIND_COUNT_BUTTON ||
                    id == IDC_REPLACE_BUTTON || id == IDC_REPLACE_ALL_BUTTON;
  if (walk && refusedWhileBusy(message)) return TRUE;
  // Reads the state of the control the command came from.
  auto checked = [&] { return static_cast<uint8_t>(IsDlgButtonChecked(dialog, id) == BST_CHECKED); };
  switch (id) {
    // Any command from the field, whatever its notification, copies the field's whole text into
    // the find state.
    case IDC_FIND_TEXT: grid->mFindText = dialogText(dialog, id); break;
    case IDC_REPLACE_TEXT: grid->mReplaceText = dialogText(dialog, id); break;
    case IDC_FIND_WHOLE_CELL: grid->mWholeCell = checked(); break;
    case IDC_FIND_MATCH_CASE: grid->mMatchCase = checked(); break;
    case IDC_FIND_WRAP: grid->mWrapAround = checked(); break;
    case IDC_FIND_MODE_NORMAL:
      // A mode is taken only from the button that is now checked, so the notification of a button
      // losing its check changes nothing.
      if (checked()) grid->mFindMode = FIND_NORMAL;
      break;
    case IDC_FIND_MODE_EXTENDED:
      if (checked()) grid->mFindMode = FIND_EXTENDED;
      break;
    case IDC_FIND_MODE_REGEX:
      if (checked()) grid->mFindMode = FIND_REGEX;
      break;
    case IDC_FIND_NEXT_BUTTON: grid->findNext(); break;
    case IDC_FIND_PREV_BUTTON: grid->findPrev(); break;
    case IDC_FIND_COUNT_BUTTON: grid->countMatches(); break;
    case IDC_REPLACE_BUTTON: grid->replaceNext(); break;
    case IDC_REPLACE_ALL_BUTTON: grid->replaceAll(); break;
    case IDCANCEL: ShowWindow(dialog, SW_HIDE); break;
    // Commands not handled here go back to the dialog manager.
    default: return FALSE;
  }
  return TRUE;
}

// Dialog `id` of the document, made when missing, filled with the find state and shown;
// `other` is hidden first.
void showFindDialog(CGrid& grid, HWND& dialog, HWND other, WORD id) {
  // Find and replace are never shown together: opening one hides the other.
  if (visible(other)) ShowWindow(other, SW_HIDE);
  if (!dialog) {
    registerFindFilterResources();
    dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), grid.mHwnd, findDialogProc,
                                reinterpret_cast<LPARAM>(&grid));
    // A failed creation leaves the handle null, so the next call tries again.
    if (!dialog) return;
  }
  CheckDlgButton(dialog, IDC_FIND_WHOLE_CELL, grid.mWholeCell ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_FIND_MATCH_CASE, grid.mMatchCase ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_FIND_WRAP, grid.mWrapAround ? BST_CHECKED : BST_UNCHECKED);
  // Setting a field notifies the dialog, which copies the field back: take the state first.
  const std::u16string findText = grid.mFindText, replaceText = grid.mReplaceText;
  SetDlgItemTextW(dialog, IDC_FIND_TEXT, findText.c_str());
  if (id == IDD_REPLACE) SetDlgItemTextW(dialog, IDC_REPLACE_TEXT, replaceText.c_str());
  grid.mFindText = findText, grid.mReplaceText = replaceText;
  CheckDlgButton(dialog, IDC_FIND_MODE_NORMAL, grid.mFindMode == FIND_NORMAL ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_FIND_MODE_EXTENDED, grid.mFindMode == FIND_EXTENDED ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_FIND_MODE_REGEX, grid.mFindMode == FIND_REGEX ? BST_CHECKED : BST_UNCHECKED);
  ShowWindow(dialog, SW_SHOWNORMAL);
}

void setResult(HWND dialog, const std::u16string& text) {
  if (dialog) SetDlgItemTextW(dialog, IDC_FIND_RESULT, text.c_str());
}

}  // namespace

void CGrid::showFind() { showFindDialog(*this, mFindDlg, mReplaceDlg, IDD_FIND); }

void CGrid::showReplace() { showFindDialog(*this, mReplaceDlg, mFindDlg, IDD_REPLACE); }

// The replace dialog is preferred when both are visible; the result is null when neither is, and
// setResult then does nothing.
HWND CGrid::findResultDialog() const {
  if (visible(mReplaceDlg)) return mReplaceDlg;
  if (visible(mFindDlg)) return mFindDlg;
  return nullptr;
}

// With no dialog shown, the failure goes to a message box instead.
void CGrid::findFailure(const std::u16string& text) {
  if (HWND dialog = findResultDialog()) setResult(dialog, text);
  else message(text);
}

namespace {

// The walk of find next (forward) or find previous from the selection's top-left cell,
// wrapping round when the state says so; the hit, or NoMatch.
FindHit findFrom(const CGrid& grid, const FindPattern& pattern, bool forward) {
  const CDataCore& core = grid.mCore;
  const int64_t cols = static_cast<int64_t>(core.mColCount);
  const int64_t rows = static_cast<int64_t>(core.mRowCount);
  const Range r = grid.mSelection.toRange(core);
  // A column beyond the sheet's last stands for the place just after the row's last cell:
  // that cell comes before it and the next row's first after it.
  const int64_t col = std::min<int64_t>(r.left, cols);
  // For example, with 4 columns (3 data columns) and the selection at row 2, column 1, here is 9;
  // a forward walk tries [10, end) and, when wrapping, [5, 10).
  const CellIndex here = int64_t(r.top) * cols + col;
  // first is row 1, column 1, the first data cell.
  const CellIndex first = cols + 1, end = rows * cols;
  // Ranges are half-open: a forward walk starts after the current cell, and a backward walk stops
  // before it.
  FindHit hit = forward ? findCell(core, pattern, here + 1, end, true)
                        : findCell(core, pattern, first, here, false);
  if (hit.status == RegexStatus::NoMatch && grid.mWrapAround)
    hit = forward ? findCell(core, pattern, first, here + 1, true) : findCell(core, pattern, here, end, false);
  return hit;
}

void findStep(CGrid& grid, bool forward) {
  // An empty find text does nothing and reports nothing.
  if (grid.mFindText.empty()) return;
  FindPattern pattern(grid.mFindText, grid.mMatchCase, grid.mWholeCell, grid.mFindMode);
  if (!pattern.ok()) return grid.findFailure(pattern.error());
  const FindHit hit = findFrom(grid, pattern, forward);
  if (hit.status == RegexStatus::Limit) return grid.findFailure(limitText(hit));
  if (hit.status == RegexStatus::Match) {
    grid.selectCell(hit.row, hit.col);
    grid.invalidate();
    setResult(grid.findResultDialog(), u"查找结果：1 处地方被查找到.");
  } else {
    setResult(grid.findResultDialog(), notFound(grid.mFindText, u"查找结果："));
  }
}

}  // namespace

void CGrid::findNext() { findStep(*this, true); }

void CGrid::findPrev() { findStep(*this, false); }

void CGrid::countMatches() {
  if (mFindText.empty()) return;
  FindPattern pattern(mFindText, mMatchCase, mWholeCell, mFindMode);
  if (!pattern.ok()) return findFailure(pattern.error());
  // Counts over the whole sheet, whatever the selection and the wrap setting.
  const CountResult counted = countCells(mCore, pattern);
  if (counted.limit.status == RegexStatus::Limit) return findFailure(limitText(counted.limit));
  setResult(findResultDialog(), u"计数：" + int64Text(counted.count) + u" 处匹配.");
}

void CGrid::replaceNext() {
  if (mFindText.empty()) return;
  FindPattern pattern(mFindText, mMatchCase, mWholeCell, mFindMode);
  if (!pattern.ok()) return findFailure(pattern.error());
  // Only the replacement is unescaped here; the find side was already resolved inside the pattern.
  const std::u16string replacement = mFindMode == FIND_EXTENDED ? unescapeFind(mReplaceText) : mReplaceText;
  const Range r = mSelection.toRange(mCore);
  RegexStatus current = RegexStatus::NoMatch;
  // Only the top-left cell of the selection is tested, and only when it is a data cell inside the
  // sheet.
  if (mCore.inSheet(r.top, r.left) && r.top > 0 && r.left > 0) {
    CRegexMatcher matcher;
    std::u16string scratch;
    current = pattern.match(mCore, *mCore.cellAt(r.top, r.left), matcher, scratch);
  }
  if (current == RegexStatus::Limit) return findFailure(limitText(FindHit{current, r.top, r.left}));
  // A locked document replaces nothing, but the step below still moves to the next match.
  const bool locked = mOps.editLocked();
  if (current == RegexStatus::Match && !locked) {
    std::u16string error;
    const bool done = guarded([&] {
      mOps.replaceCurrent(pattern.pattern(), replacement, mMatchCase, mWholeCell, mFindMode == FIND_REGEX, &error);
    });
    // guarded has already shown the failure in a message box.
    if (!done) return;
    if (!error.empty()) return findFailure(error);
  }
  // Moves to the next match after any replacement; the result text it writes is overwritten below
  // when the replace dialog is shown.
  findNext();
  invalidate();
  if (!visible(mReplaceDlg)) return;
  // A first press on a cell that does not match therefore only finds; the next press replaces the
  // found cell.
  if (current != RegexStatus::Match) setResult(mReplaceDlg, notFound(mFindText, u"替换结果："));
  else if (locked) setResult(mReplaceDlg, u"替换结果：文档已锁定，未替换文本.");
  else setResult(mReplaceDlg, u"替换结果：替换了1处文本.");
}

void CGrid::replaceAll() {
  if (mFindText.empty()) return;
  const bool extended = mFindMode == FIND_EXTENDED;
  // No FindPattern is built here: the text goes to the operations unfolded, with case, whole-cell
  // and expression passed as flags, and any failure they report comes back through error.
  const std::u16string pattern = extended ? unescapeFind(mFindText) : mFindText;
  const std::u16string replacement = extended ? unescapeFind(mReplaceText) : mReplaceText;
  int32_t count = 0;
  std::u16string error;
  // When the document is locked nothing is replaced, and the dialog reports 0.
  if (!mOps.editLocked()) {
    const bool done = guarded([&] {
      count = mOps.replaceAll(pattern, replacement, mMatchCase, mWholeCell, mFindMode == FIND_REGEX, &error);
    });
    // The sheet is repainted even when the replacement threw.
    if (!done) return invalidate();
  }
  invalidate();
  if (!error.empty()) return findFailure(error);
  if (visible(mReplaceDlg)) setResult(mReplaceDlg, u"全部替换结果：全文替换文本" + int64Text(count) + u"处.");
}
