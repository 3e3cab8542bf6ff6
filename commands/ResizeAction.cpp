#include "commands/ResizeAction.h"

#include <algorithm>

#include "commands/Record.h"

CResizeAction::CResizeAction(CDataCore* core, const Selection* selection)
    : iCommand(core, selection, KIND_RESIZE) {}

bool CResizeAction::isEmpty() const { return mOldRows == mNewRows && mOldCols == mNewCols; }

// Saves the cells that resize(rows, cols) is about to drop: rows from `rows` on, and in
// the rows that stay, columns from `cols` on. A count of 0 drops everything.
static void saveCut(const CDataCore& core, int32_t rows, int32_t cols, SavedCells& cut) {
  const int32_t oldRows = static_cast<int32_t>(core.mRowCount);
  const int32_t oldCols = static_cast<int32_t>(core.mColCount);
  if (rows <= 0 || cols <= 0) rows = cols = 0;
  const int32_t keptRows = std::min(rows, oldRows);
  cut.reserve(SavedCells::countSaved(core, 0, keptRows - 1, cols, oldCols - 1) +
              SavedCells::countSaved(core, keptRows, oldRows - 1, 0, oldCols - 1));
  cut.saveRect(core, 0, keptRows - 1, cols, oldCols - 1);
  cut.saveRect(core, keptRows, oldRows - 1, 0, oldCols - 1);
}

void CResizeAction::redo() {
  mCut.clear();
  if (mNewRows >= 0 && mNewCols >= 0) saveCut(*mCore, mNewRows, mNewCols, mCut);
  mCore->resize(mNewRows, mNewCols);
  notify();
}

void CResizeAction::undo() {
  CellRestore restore = mCut.restoring(*mCore);  // may fail: before the size changes
  mCore->resize(mOldRows, mOldCols);
  restore.write();
  mCut.restoreValues(*mCore);
  mCut.clear();
  notify();
}

std::string CResizeAction::serialize() const {
  RecordWriter w;
  w.i64(KIND_RESIZE);
  w.i64(mState);
  w.i32(applied() ? mNewRows : mOldRows);
  w.i32(applied() ? mNewCols : mOldCols);
  w.zeros(8);
  return w.take();
}
