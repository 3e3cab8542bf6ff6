#include "commands/InsertAction.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/Record.h"
#include "store/sheet/RowAlloc.h"

CInsertAction::CInsertAction(CDataCore* core, const Selection* selection)
    : iCommand(core, selection, KIND_INSERT) {}

// A sheet without columns takes no rows and one without rows no columns (the store
// keeps both counts 0 together), so such an insert changes nothing.
bool CInsertAction::isEmpty() const {
  if (mCount == 0 || (mSelection.range.top == 0 && mSelection.range.left == 0)) return true;
  return insertsRows() ? mCore->mColCount == 0 : mCore->mRowCount == 0;
}

void CInsertAction::redo() {
  mPosition = -1;
  if (insertsRows()) {
    const uint64_t before = mCore->mRowCount;
    const int64_t p = std::min<int64_t>(mSelection.range.top, int64_t(before));
    mCore->insertRow(mSelection.range.top, mCount);
    if (mCore->mRowCount == before + uint64_t(mCount)) mPosition = static_cast<int32_t>(p);
  } else {
    const uint64_t before = mCore->mColCount;
    const int64_t p = std::clamp<int64_t>(mSelection.range.left, 0, int64_t(before));
    mCore->insertCol(mSelection.range.left, mCount);
    if (mCore->mColCount == before + uint64_t(mCount)) mPosition = static_cast<int32_t>(p);
  }
  notify();
}

// Rows first..first+count-1 leave the sheet: their cells are emptied (releasing their
// texts), their storage freed, the rows below move up and the filter's rows follow.
// Cells already empty are only read: rows inserted and left as they were are still the
// system's untouched pages, which a write would make it fill with zeros first. Only rows
// the sheet gave up are freed.
void CInsertAction::removeRows(int32_t first, int32_t count) {
  const int64_t last = int64_t(first) + count - 1;
  if (first < 0 || count <= 0 || last >= int64_t(mCore->mRowCount) || mCore->mColCount == 0) return;
  std::vector<Cell*> rows;
  rows.reserve(size_t(count));
  const Cell empty{};
  for (int64_t r = first; r <= last; ++r) {
    const Cell* row = mCore->mDatas[r];
    for (uint64_t c = 0; c < mCore->mColCount; ++c)
      if (std::memcmp(&row[c], &empty, sizeof(Cell)) != 0) mCore->clearCell(int32_t(r), int32_t(c));
    rows.push_back(mCore->mDatas[r]);  // flag now 0: removeVisibleRows takes it out
  }
  // Every row is visible now (its flag was cleared with its cells), so all of them go.
  if (mCore->removeVisibleRows(first, int32_t(last)) != count) return;
  for (Cell* row : rows) rowalloc::freeRow(row);
  if (mCore->mRowCount == 0) mCore->mColCount = 0;  // no rows left: the sheet is empty
}

void CInsertAction::undo() {
  if (mPosition >= 0) {
    if (insertsRows()) {
      removeRows(mPosition, mCount);
    } else {
      mCore->deleteCols(mPosition, mPosition + mCount - 1);
    }
  }
  notify();
}

std::string CInsertAction::serialize() const {
  RecordWriter w;
  w.i64(KIND_INSERT);
  w.i64(mState);
  w.zeros(16);
  w.selection(mSelection);
  w.i32(mCount);
  return w.take();
}
