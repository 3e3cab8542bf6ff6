/*
 * Builds grid commands on the current selection and hands each to the command manager. Delete,
 * size, visibility and resize do nothing while the sheet's edit-lock attribute is set; auto-fit
 * and copy do not check it. Auto-fit measures the displayed text of every cell across each row or
 * column in a range and queues a single command that holds all the sizes.
 */
#include "commands/GridOps.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "commands/DeleteAction.h"
#include "commands/ResizeAction.h"
#include "commands/VisibleAction.h"
#include "commands/WidthHightAction.h"

// Any non-zero value of the attribute counts as locked.
bool CGridOps::editLocked() const { return mCore->mAttrs[ATTR_EDIT_LOCK].value != 0; }

void CGridOps::deleteSelection() {
  if (editLocked()) return;
  auto command = std::make_unique<CDeleteAction>(mCore, mSelection);
  command->prepare();
  mComManag->add(std::move(command));
}

void CGridOps::setWidthHeight(bool rows, int32_t index, int32_t size) {
  if (editLocked()) return;
  auto command = std::make_unique<CWidthHightAction>(mCore, mSelection);
  command->prepare(rows, index, size);
  mComManag->add(std::move(command));
}

void CGridOps::setVisible(bool show) {
  if (editLocked()) return;
  auto command = std::make_unique<CVisibleAction>(mCore, mSelection);
  command->prepare(show);
  mComManag->add(std::move(command));
}

// No prepare call is made here: the old sizes are read from the sheet now, and the new ones are
// set directly.
void CGridOps::resize(int32_t rows, int32_t cols) {
  if (editLocked()) return;
  auto command = std::make_unique<CResizeAction>(mCore, mSelection);
  command->mOldRows = static_cast<int32_t>(mCore->mRowCount);
  command->mOldCols = static_cast<int32_t>(mCore->mColCount);
  command->mNewRows = rows;
  command->mNewCols = cols;
  mComManag->add(std::move(command));
}

// Width of the widest line of a text: code-unit widths summed, a TAB four space widths,
// a CR nothing, lines cut at LF.
static int32_t widestLine(const std::u16string& text, TextMeasure& surface) {
  // With every width 1, "ab\tc" gives 1+1+4+1 = 7.
  int32_t widest = 0;
  int32_t line = 0;
  for (char16_t c : text) {
    if (c == u'\n') {
      widest = std::max(widest, line);
      line = 0;
    } else if (c == u'\t') {
      line += 4 * surface.charWidth(u' ');
    } else if (c != u'\r') {
      line += surface.charWidth(c);
    }
  }
  return std::max(widest, line);
}

// Number of lines of a text: LF separates lines, a LF at the very end adds none; the
// empty text has none.
static int32_t lineCount(const std::u16string& text) {
  // "a\nb\n" gives 1+2-1 = 2, and "\n" gives 1.
  if (text.empty()) return 0;
  int32_t lines = 1 + static_cast<int32_t>(std::count(text.begin(), text.end(), u'\n'));
  if (text.back() == u'\n') --lines;
  return lines;
}

void CGridOps::autoFitColumns(const CellFont& font, TextMeasure& surface, int32_t first, int32_t last) {
  autoFit(false, font, surface, first, last);
}

void CGridOps::autoFitRows(const CellFont& font, TextMeasure& surface, int32_t first, int32_t last) {
  autoFit(true, font, surface, first, last);
}

void CGridOps::autoFit(bool rows, const CellFont& font, TextMeasure& surface, int32_t first, int32_t last) {
  auto command = std::make_unique<CWidthHightAction>(mCore, mSelection);
  // The font is set before measuring because charWidth and lineHeight depend on it.
  surface.setFont(font.height, font.face);
  const int64_t across = static_cast<int64_t>(rows ? mCore->mColCount : mCore->mRowCount);
  for (int64_t i = first; i <= last; ++i) {
    int32_t most = 0;  // the most lines of a row's cells, the widest line of a column's
    // Index 0 (the header row or column) is skipped. With fewer than two, nothing is measured and
    // the size is 0.
    for (int64_t j = 1; across >= 2 && j < across; ++j) {
      const int32_t row = static_cast<int32_t>(rows ? i : j), col = static_cast<int32_t>(rows ? j : i);
      const std::u16string text = mCore->getText(row, col);
      most = std::max(most, rows ? lineCount(text) : widestLine(text, surface));
    }
    // Row height is lines times lineHeight plus 3, and column width is the widest line plus 5. For
    // example, 2 lines at height 17 give 37. A range with no text gets 0.
    const int32_t size = most == 0 ? 0 : rows ? most * surface.lineHeight() + 3 : most + 5;
    command->setSize(rows ? static_cast<int32_t>(i) : 0, rows ? 0 : static_cast<int32_t>(i), size);
  }
  mComManag->add(std::move(command));
}

bool CGridOps::copy() {
  const std::u16string text = mCore->copyText(mSelection->range);
  // Returns false when no clipboard hook is set or the hook fails. The text is built either way.
  return mHooks.setClipboardText && mHooks.setClipboardText(text);
}
