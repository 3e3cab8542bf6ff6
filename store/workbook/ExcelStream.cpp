/*
 * Loads a workbook and hands out its first worksheet one row per readLine call as comma-joined,
 * quoted text. open releases any earlier book and notes the row end, and close resets both
 * counters so that open may run again.
 */
#include "store/workbook/ExcelStream.h"

#include "store/sheet/CsvQuote.h"
#include "store/workbook/ExcelText.h"

bool ExcelStream::open(const std::u16string& path) {
  close();
  mBook = createBookForPath(path);
  if (mBook == nullptr || !loadBook(*mBook, path)) return false;
  mSheet = mBook->getSheet(0);
  if (mSheet != nullptr) mLastRow = mSheet->lastRow();
  return true;
}

std::u16string ExcelStream::readLine() {
  std::u16string line;
  if (mSheet == nullptr || mNextRow >= mLastRow) return line;
  const int row = mNextRow++;
  for (int c = mSheet->firstCol(), last = mSheet->lastCol(); c < last; ++c) {
    // The comma goes before every cell after the first, so three cells give "a,b,c".
    if (c != mSheet->firstCol()) line += u',';
    line += csvQuote(excelCellText(*mBook, *mSheet, row, c, false));
  }
  line += u'\n';
  return line;
}

void ExcelStream::close() {
  if (mBook) mBook->release();
  mBook = nullptr;
  mSheet = nullptr;
  mNextRow = 0;
  mLastRow = 0;
}
