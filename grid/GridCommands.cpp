// The grid's edit commands: clipboard, clear, insert, sizes, cell kinds, filter, sort,
// sheet growth and banded rows (their command ids: GridCommandTable.cpp).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "commands/AttributeAction.h"
#include "commands/CellAction.h"
#include "commands/DeleteAction.h"
#include "commands/InsertAction.h"
#include "grid/Grid.h"
#include "grid/GridDialogs.h"
#include "platform/windows.h"
#include "resources/GridDialogIds.h"
#include "store/text/ClipTable.h"

namespace {

// Holds the clipboard open for one read; closes it on every way out.
class OpenedClipboard {
 public:
  // The outcome of OpenClipboard is recorded, so that the destructor closes only a clipboard this
  // object actually opened.
  explicit OpenedClipboard(HWND owner) : mOpen(OpenClipboard(owner) != FALSE) {}
  ~OpenedClipboard() {
    if (mOpen) CloseClipboard();
  }
  // Copying is deleted, so CloseClipboard runs at most once per successful open.
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool isOpen() const { return mOpen; }

 private:
  bool mOpen;
};

// The clipboard's CF_UNICODETEXT into `text` (empty when it holds none); false when the
// clipboard cannot be opened. The text ends at its NUL or at the end of the memory block.
bool readClipboardText(HWND owner, std::u16string& text) {
  OpenedClipboard clipboard(owner);
  if (!clipboard.isOpen()) return false;
  text.clear();
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  // When the clipboard holds no CF_UNICODETEXT, the function still reports success with empty
  // text, and paste goes on with an empty ClipTable.
  if (!data) return true;
  const auto* p = static_cast<const char16_t*>(GlobalLock(data));
  if (!p) return true;
  // GlobalSize gives bytes, so dividing yields UTF-16 units. The scan is bounded by that count, so
  // a block without a terminating NUL is not read past its end.
  const size_t units = GlobalSize(data) / sizeof(char16_t);
  size_t n = 0;
  while (n < units && p[n]) ++n;
  // If assign throws, the block is unlocked before rethrowing. The clipboard itself is closed by
  // OpenedClipboard's destructor.
  try {
    text.assign(p, n);
  } catch (...) {
    GlobalUnlock(data);
    throw;
  }
  GlobalUnlock(data);
  return true;
}

// Adds to a count, saturating at the sheet's 32-bit limit.
int32_t grown(uint64_t count, int32_t by) {
  // The sum is taken in 64 bits, then capped. For example, 2147483600 + 300 yields INT32_MAX.
  return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(count) + by, INT32_MAX));
}

}  // namespace

// ---------------------------------------------------------------- clipboard and clear

void CGrid::paste() {
  if (!mOps.editLocked()) {
    guarded([&] {
      std::u16string text;
      // If the clipboard cannot be opened, nothing is pasted and no message is shown.
      if (!readClipboardText(mHwnd, text)) return;
      ClipTable table(text);
      // The command fills the cells from the table and is then handed to the command manager,
      // which takes ownership through the moved unique_ptr.
      auto command = std::make_unique<CCellAction>(&mCore, &mSelection);
      command->paste(table);
      mComManag.add(std::move(command));
    });
  }
  invalidate();
}

// The cells go only once their text is on the clipboard: a copy that fails cuts nothing.
void CGrid::cut() {
  bool copied = false;
  // `copied` stays false when copy throws or returns false, so the deletion is skipped.
  guarded([&] { copied = mOps.copy(); });
  if (copied) guarded([&] { mOps.deleteSelection(); });
  invalidate();
}

void CGrid::clear() {
  if (!mOps.editLocked()) {
    guarded([&] {
      // CDeleteAction with KIND_CLEAR empties the cells. prepare runs before the command goes to
      // the manager.
      auto command = std::make_unique<CDeleteAction>(&mCore, &mSelection);
      command->mKind = KIND_CLEAR;
      command->prepare();
      mComManag.add(std::move(command));
    });
  }
  invalidate();
}

// ---------------------------------------------------------------- structure

void CGrid::insert(int32_t count) {
  guarded([&] { insertOrThrow(count); });
  invalidate();
}

void CGrid::insertOrThrow(int32_t count) {
  const Range& r = mSelection.range;
  // The selection type is read from which header is zero. For example, top 5 and left 0 means
  // whole rows. Top 0 with left 0 (the whole sheet) counts as neither.
  const bool wholeRows = r.left == 0 && r.top != 0, wholeCols = r.top == 0 && r.left != 0;
  // A locked sheet or a plain block returns silently, without a message.
  if (mOps.editLocked() || !(wholeRows || wholeCols)) return;
  auto command = std::make_unique<CInsertAction>(&mCore, &mSelection);
  command->mCount = count;
  mComManag.add(std::move(command));
}

void CGrid::restoreWidthHeight() {
  const Range& r = mSelection.range;
  guarded([&] {
    // When the whole sheet is selected, both the column sizes and the row sizes are reset,
    // starting from index 1. The lock is not checked here.
    if (r.top == 0 && r.left == 0) {
      mOps.setWidthHeight(false, 1, 0);
      mOps.setWidthHeight(true, 1, 0);
    } else if (r.top == 0) {
      mOps.setWidthHeight(false, r.left, 0);
    } else if (r.left == 0) {
      mOps.setWidthHeight(true, r.top, 0);
    }
  });
  invalidate();
}

void CGrid::addRows(int32_t n) {
  guarded([&] {
    // Rows grow while the column count is kept, or 26 columns are used when the sheet has none.
    // For example, an empty sheet with addRows(300) becomes 300 × 26.
    mOps.resize(grown(mCore.mRowCount, n), mCore.mColCount > 0 ? static_cast<int32_t>(mCore.mColCount) : 26);
  });
  invalidate();
}

void CGrid::addCols(int32_t n) {
  guarded([&] {
    // This mirrors addRows. An empty sheet with addCols(26) becomes 300 rows × 26 columns.
    mOps.resize(mCore.mRowCount > 0 ? static_cast<int32_t>(mCore.mRowCount) : 300, grown(mCore.mColCount, n));
  });
  invalidate();
}

// ---------------------------------------------------------------- cell kinds

namespace {

// This is shared by the four kind setters. The lock is checked before anything is built, and the
// repaint happens in either case.
void setKindOf(CGrid& grid, uint8_t kind) {
  if (!grid.mOps.editLocked()) {
    grid.guarded([&] {
      auto command = std::make_unique<CCellAction>(&grid.mCore, &grid.mSelection);
      command->setKind(kind);
      grid.mComManag.add(std::move(command));
    });
  }
  grid.invalidate();
}

}  // namespace

void CGrid::setTextKind() { setKindOf(*this, CELL_TEXT); }
void CGrid::setExprtkKind() { setKindOf(*this, CELL_EXPRTK); }
void CGrid::setTccKind() { setKindOf(*this, CELL_TCC); }
void CGrid::setPythonKind() { setKindOf(*this, CELL_PYTHON); }

// ---------------------------------------------------------------- filter, sort, bands

void CGrid::filter(bool batch) {
  // The batch flag is set before the lock check, so it changes even on a locked sheet.
  mBatchFilter = batch ? 1 : 0;
  if (!mOps.editLocked()) {
    guarded([&] { mOps.toggleFilter(); });
  }
  invalidate();
}

void CGrid::sortAscending(bool expand) {
  if (!mOps.editLocked()) {
    guarded([&] { mOps.sort(true, expand); });
  }
  invalidate();
}

void CGrid::sortDescending(bool expand) {
  if (!mOps.editLocked()) {
    guarded([&] { mOps.sort(false, expand); });
  }
  invalidate();
}

void CGrid::sortCommand(bool ascending) {
  const Range& r = mSelection.range;
  // A single ordinary cell is not sorted. Only a repaint happens.
  if (r.top != 0 && r.left != 0 && r.top == r.bottom && r.left == r.right) {
    invalidate();
    return;
  }
  bool expand = false;
  // The scope question is asked for one selected column, including a whole-column selection with
  // top 0.
  if (r.left != 0 && r.left == r.right) {
    // The sort-scope question: 0 cancelled, 1 expand, 2 the selection alone.
    const INT_PTR answer =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SORT_SCOPE), mHwnd, sortScopeDialogProc, 0);
    // Any answer other than 1 or 2, including 0 for Cancel, ends the command without sorting.
    if (answer != 1 && answer != 2) {
      invalidate();
      return;
    }
    expand = answer == 1;
  }
  if (ascending) sortAscending(expand);
  else sortDescending(expand);
}

void CGrid::toggleBandColor() {
  guarded([&] {
    auto command = std::make_unique<CAttributeAction>(&mCore, &mSelection);
    // The banded-rows value flips: 0 becomes 1, and any nonzero value becomes 0. No lock check is
    // made, so it works on a locked sheet and can be undone.
    command->setValue(ATTR_BANDED_ROWS, mCore.mAttrs[ATTR_BANDED_ROWS].value == 0 ? 1 : 0);
    mComManag.add(std::move(command));
  });
  invalidate();
}
