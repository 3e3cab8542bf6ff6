/*
 * Prepares and applies changes to the sheet's column filter. The prepare methods read the sheet's
 * current filter into mOldState and build mNewState without touching the sheet, so one of them
 * runs before redo. Redo replaces the sheet's FilterState and rewrites the hidden mark of each row
 * either state lists, first saving those rows' marks so that undo can write them back. Serialize
 * writes one state, picked by applied().
 */
#include "commands/FilterAction.h"

#include <algorithm>
#include <iterator>

#include "commands/Record.h"
#include "store/pool/TextKey.h"
#include "store/sheet/NumberText.h"

namespace {

// Column 0 is the row-header cell, and its flag is the row's hidden mark. Rows outside the sheet,
// or a sheet with no columns, are ignored.
void setRowHidden(CDataCore& core, int32_t row, bool hidden) {
  if (row < 0 || static_cast<uint64_t>(row) >= core.mRowCount || core.mColCount == 0) return;
  core.mDatas[row][0].flag = hidden ? 1 : 0;
}

// True when any cell of rows first..last in column `col` is non-zero. The caller keeps both ends
// and `col` inside the sheet.
bool columnHasData(const CDataCore& core, int32_t col, int64_t first, int64_t last) {
  for (int64_t r = first; r <= last; ++r)
    if (!core.mDatas[r][col].isZero()) return true;
  return false;
}

}  // namespace

CFilterAction::CFilterAction(CDataCore* core, const Selection* selection)
    : iCommand(core, selection, KIND_FILTER) {}

bool CFilterAction::isEmpty() const { return mNewState.equals(mOldState); }

// The flags of the rows the change touches are kept before it, so that undo gives back
// exactly the flags they had: a row the filter lists may have been shown by the user.
void CFilterAction::redo() {
  mFlagsBefore.clear();
  // set_union expects both lists in ascending order. A row that both states hide is recorded once.
  const std::vector<int32_t> before = mOldState.hiddenRows(), after = mNewState.hiddenRows();
  std::vector<int32_t> rows;
  rows.reserve(before.size() + after.size());
  std::set_union(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(rows));
  mFlagsBefore.reserve(rows.size());
  // Rows outside the sheet are skipped, just as setRowHidden skips them, so only marks that redo
  // can change are saved.
  for (int32_t row : rows)
    if (row >= 0 && static_cast<uint64_t>(row) < mCore->mRowCount && mCore->mColCount != 0)
      mFlagsBefore.emplace_back(row, mCore->mDatas[row][0].flag);
  // The sheet takes the new state: the rows the old one hid are shown, then the rows
  // the new one hides hidden.
  mCore->mFilter.assign(mNewState);
  // Showing before hiding keeps a row that both states list hidden: for example, row 5 in both
  // lists is first cleared and then set.
  for (int32_t row : before) setRowHidden(*mCore, row, false);
  for (int32_t row : after) setRowHidden(*mCore, row, true);
  notify();
}

void CFilterAction::undo() {
  // Undo writes back the saved marks rather than replaying the old state, so a row the user had
  // shown stays as it was. Rows in neither list are not touched.
  mCore->mFilter.assign(mOldState);
  for (const auto& [row, flag] : mFlagsBefore)
    if (static_cast<uint64_t>(row) < mCore->mRowCount && mCore->mColCount != 0) mCore->mDatas[row][0].flag = flag;
  mFlagsBefore.clear();
  notify();
}

std::string CFilterAction::serialize() const {
  RecordWriter w;
  w.u64(KIND_FILTER);
  // The state written is mNewState when applied() is true and mOldState otherwise.
  w.u64(static_cast<uint64_t>(mState));
  w.bytes((applied() ? mNewState : mOldState).serialize());
  return w.take();
}

void CFilterAction::prepareToggle() {
  mOldState.assign(mCore->mFilter);
  mNewState = FilterState{};
  if (mOldState.active()) return;  // switching off: the new state stays empty
  const Range s = mSelection.range;
  mNewState.mRange = s;
  const int64_t rows = static_cast<int64_t>(mCore->mRowCount);
  const int64_t cols = static_cast<int64_t>(mCore->mColCount);
  int64_t firstRow, lastRow, firstCol, lastCol, keyRow;
  // The whole sheet is used when the selection starts at the corner, is a single cell, or has a
  // negative edge. A selection starting in row 0 takes whole columns with header row 1. One
  // starting in column 0 takes whole rows. For example, top 0 and columns 3..5 give rows 1..rows-1
  // and columns 3..5, with key row 1.
  if ((s.top == 0 && s.left == 0) || (s.top > 0 && s.left > 0 && s.top == s.bottom && s.left == s.right) ||
      s.top < 0 || s.left < 0) {
    mNewState.mRange = Range{};
    firstRow = 1, lastRow = rows - 1, firstCol = 1, lastCol = cols - 1, keyRow = 1;
  } else if (s.top == 0) {
    firstRow = 1, lastRow = rows - 1, firstCol = s.left, lastCol = s.right, keyRow = 1;
  } else if (s.left == 0) {
    firstRow = s.top, lastRow = s.bottom, firstCol = 1, lastCol = cols - 1, keyRow = s.top;
  } else {
    firstRow = s.top, lastRow = s.bottom, firstCol = s.left, lastCol = s.right, keyRow = s.top;
  }
  // Cuts the range to the sheet. With no rows, lastRow is -1 and no column is scanned.
  lastRow = std::min(lastRow, rows - 1);
  lastCol = std::min(lastCol, cols - 1);
  for (int64_t c = std::max<int64_t>(firstCol, 1); c <= lastCol; ++c) {
    if (!columnHasData(*mCore, int32_t(c), std::max<int64_t>(firstRow, 1), lastRow)) continue;
    // Each entry is keyed by the position of its cell in the header row. The entry is created with
    // default fields, so it hides nothing.
    const uint64_t key = cellPos(int32_t(keyRow), int32_t(c));
    mNewState.mColumns[key].key = key;
  }
}

void CFilterAction::prepareValues(uint64_t key, const FilterNumbers& numbers, const std::set<uint64_t>& keys) {
  mOldState.assign(mCore->mFilter);
  mNewState.assign(mOldState);
  auto it = mNewState.mColumns.find(key);
  if (it == mNewState.mColumns.end()) {
    // Both states hold the same copy, so clearing both keeps them equal.
    mNewState.mColumns.clear();
    mOldState.mColumns.clear();
    const std::u16string title = u"Filter";
    const std::u16string text = u"Cant not find cell:" + int64Text(posRow(key)) + u"," + int64Text(posCol(key));
    if (mCore->mCallbacks[CALLBACK_MESSAGE])
      mCore->mCallbacks[CALLBACK_MESSAGE](reinterpret_cast<uint64_t>(title.c_str()),
                                          reinterpret_cast<int64_t>(text.c_str()));
    return;
  }
  // The rows this column hid count as shown while its condition is tested again (redo
  // shows them before it hides the new set); the sheet itself is not touched here.
  RowSet& hidden = it->second.rows;
  // A moved-from set has unspecified contents, hence the clear that follows.
  const RowSet before = std::move(hidden);
  hidden.clear();
  const Range& area = mNewState.mRange;
  const int64_t rows = static_cast<int64_t>(mCore->mRowCount);
  // Testing starts one row below the header row: top 4 and bottom 20 give rows 5..20. Top 0 means
  // header row 1, so testing starts at row 2. A negative edge gives the empty range 1..0.
  int64_t first = area.top + 1, last = area.bottom;
  if (area.top == 0) first = 2, last = rows - 1;
  if (area.top < 0 || area.left < 0) first = 1, last = 0;
  last = std::min(last, rows - 1);
  const int32_t col = posCol(key);
  for (int64_t r = std::max<int64_t>(first, 1); r <= last; ++r) {
    const int32_t row = int32_t(r);
    // A row is skipped when it is already hidden but not by this column, that is, when its flag is
    // set and it is not in `before`.
    if (mCore->mColCount == 0 || (mCore->mDatas[row][0].flag != 0 && !before.contains(row))) continue;
    const Cell& cell = *mCore->cellAt(row, col);
    bool shown;
    switch (filterMatchOf(cell)) {
      case FILTER_BY_NUMBER: shown = numbers.count(filterNumberOf(cell)) != 0; break;
      case FILTER_BY_SHOWN_TEXT: shown = keys.count(textKey(mCore->getText(row, col))) != 0; break;
      default: shown = keys.count(cell.value) != 0; break;
    }
    // The column's hidden set is rebuilt only from the rows tested here.
    if (!shown) hidden.insert(row);
  }
}
