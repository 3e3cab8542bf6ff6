/*
 * Splits tab-separated clipboard text into lines and fields in place. parse scans the whole text
 * once, recording each line's start and length and the widest field count, and writes 0 over each
 * line break. nextRow then hands out the lines in order, splitting one into fields and writing 0
 * over each tab it passes. Lines point into the text, so the text must stay alive and unmoved
 * while rows are read.
 */
#include "store/text/ClipTable.h"

#include "store/sheet/QuoteDetect.h"

namespace {

constexpr char16_t TAB = u'\t', LF = u'\n', CR = u'\r', QUOTE = u'"';

// From a quote at s[i], the index just past the quote that closes it (a
// doubled quote does not close); n when the section never closes.
size_t skipQuoted(const char16_t* s, size_t i, size_t n) {
  // The scan starts past the opening quote, and a quote followed by another is skipped as a pair,
  // so "a""b" closes only at its last quote.
  for (++i; i < n; ++i) {
    if (s[i] != QUOTE) continue;
    if (i + 1 < n && s[i + 1] == QUOTE) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return n;
}

}  // namespace

void ClipTable::parse(std::u16string& text) {
  // Resetting nextLine restarts nextRow at the first line. Empty text leaves width 0 and no lines.
  nextLine = 0;
  width = 0;
  lines.clear();
  if (text.empty()) return;
  char16_t* s = text.data();
  const size_t n = text.size();
  const bool quotes = gQuoteDetect;
  // For example, a TAB "b TAB c" LF d gives two lines and width 2, because the tab inside the
  // quotes is not counted.
  width = 1;
  size_t lineStart = 0;
  uint64_t fields = 1;
  bool fieldStart = true;
  size_t i = 0;
  while (i < n) {
    char16_t c = s[i];
    // Only a quote that opens a field starts a quoted section. That section may run past tabs and
    // line breaks, which then neither count as fields nor end the line.
    if (quotes && fieldStart && c == QUOTE) {
      i = skipQuoted(s, i, n);
      fieldStart = false;
      continue;
    }
    fieldStart = false;
    if (c == TAB) {
      ++fields;
      fieldStart = true;
      ++i;
      continue;
    }
    if (c != LF && c != CR) {
      ++i;
      continue;
    }
    lines.push_back({s + lineStart, i - lineStart});
    if (fields > width) width = fields;
    // CR LF counts as one break, and a lone CR or LF also ends a line, so a CR LF LF b gives the
    // lines a, an empty line, and b.
    size_t end = (c == CR && i + 1 < n && s[i + 1] == LF) ? i + 2 : i + 1;
    s[i] = 0;
    fields = 1;
    fieldStart = true;
    lineStart = end;
    i = end;
  }
  // A last line without a break is kept, while text ending in a break adds no empty line after it.
  if (lineStart < n) {
    lines.push_back({s + lineStart, n - lineStart});
    if (fields > width) width = fields;
  }
}

std::vector<std::u16string> ClipTable::nextRow() {
  std::vector<std::u16string> fields;
  // Returns an empty vector once every line has been read.
  if (nextLine >= lines.size()) return fields;
  Line line = lines[nextLine++];
  char16_t* s = line.start;
  const size_t n = line.length;
  const bool quotes = gQuoteDetect;
  size_t i = 0;
  for (;;) {  // i is a field start
    std::u16string field;
    size_t j = i;
    if (quotes && j < n && s[j] == QUOTE) {
      size_t close = skipQuoted(s, j, n);
      // skipQuoted returns n both for a quote that closes at the very end and for a section never
      // closed; this test tells them apart. "x""y" ends at its final quote and gives x"y, while an
      // unclosed "xy runs to the line end and gives xy.
      size_t contentEnd = (close == n && (close == j + 1 || s[close - 1] != QUOTE)) ? n : close - 1;
      for (size_t k = j + 1; k < contentEnd; ++k) {
        field.push_back(s[k]);
        if (s[k] == QUOTE) ++k;  // a doubled quote gives one
      }
      j = close;
      while (j < n && s[j] != TAB) ++j;  // dropped after the closing quote
    } else {
      while (j < n && s[j] != TAB) ++j;
      field.assign(s + i, s + j);
    }
    fields.push_back(std::move(field));
    // A line with k tabs outside quotes yields k + 1 fields, and an empty line yields one empty
    // field.
    if (j >= n) break;
    s[j] = 0;
    i = j + 1;
  }
  return fields;
}
