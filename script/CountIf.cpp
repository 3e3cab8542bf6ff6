/*
 * Counts the cells of a range whose text equals a criterion, as COUNTIF. The range text is read as
 * two corners, the criterion either names a cell whose text is used or is taken as ANSI text, and
 * each cell of the rectangle is compared by exact text equality.
 */
#include "script/CountIf.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/CodePage.h"
#include "store/sheet/ColumnName.h"
#include "store/sheet/DataIntf.h"

namespace {
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Corner {
  int32_t row = 0;
  int32_t col = 0;  // 0 without letters
  bool hasRow = false;
  bool hasLetters = false;
  // Letters without digits: a whole column ("A" of "A:C").
  bool wholeColumn() const { return hasLetters && !hasRow; }
};

// Letters then digits from text[i], within the text; i is advanced past them.
Corner readCorner(std::string_view text, size_t& i) {
  Corner c;
  size_t b = i;
  while (i < text.size() && isLetter(text[i])) ++i;
  c.hasLetters = i > b;
  // With no letters, colNumber is given an empty view, which the Corner field comment says yields
  // 0.
  c.col = colNumber(text.substr(b, i - b));
  int64_t row = 0;
  while (i < text.size() && isDigit(text[i])) {
    row = std::min<int64_t>(row * 10 + (text[i] - '0'), INT32_MAX);
    c.hasRow = true;
    ++i;
  }
  c.row = static_cast<int32_t>(row);
  return c;
}
}  // namespace

double evalCountIf(const DataIntf& sheet, int32_t lastRow, const std::string& range, const std::string& criterion) {
  size_t i = 0;
  Corner a = readCorner(range, i);
  Corner b = a;
  if (i < range.size()) {
    // For "A1:B3", a is row 1 of column A and b is row 3 of column B. "A:C" has no digits, so the
    // rows become 1 to lastRow. With no separator, b copies a and the range is a single cell.
    ++i;  // the separator, whatever it is
    b = readCorner(range, i);
  }
  int32_t top = std::min(a.row, b.row), bottom = std::max(a.row, b.row);
  if (a.wholeColumn() || b.wholeColumn()) {  // rows 1 to the last row
    top = 1;
    bottom = std::max(lastRow, 0);
  }
  int32_t left = std::min(a.col, b.col), right = std::max(a.col, b.col);

  std::u16string wanted;
  size_t j = 0;
  while (j < criterion.size() && isLetter(criterion[j])) ++j;
  // "B2" is read as a cell, while "B" or "abc" stay text. "B2x" also reads cell B2, because
  // readCorner stops after the digits.
  if (j > 0 && j < criterion.size() && isDigit(criterion[j])) {
    size_t k = 0;
    Corner cell = readCorner(criterion, k);
    wanted = sheet.getText(cell.row, cell.col);
  } else {
    wanted = ansiToWide(criterion);
  }

  double count = 0;
  // The 64-bit counters keep ++r from overflowing when bottom is INT32_MAX.
  for (int64_t r = top; r <= bottom; ++r)
    for (int64_t c = left; c <= right; ++c)
      if (sheet.getText(static_cast<int32_t>(r), static_cast<int32_t>(c)) == wanted) ++count;
  return count;
}
