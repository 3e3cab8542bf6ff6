/*
 * Implements the workbook and its sheets. A sheet keeps its cells, rows and columns in `data`, and
 * reads formats and shared strings from its book. Each write checks the range, sets the cell's
 * format index and marks the sheet dirty. The book owns its formats in a vector indexed by xf,
 * with a pointer-to-index map, so that only its own Format pointers are accepted. load and save
 * pass the work to the xls or xlsx reader and writer according to the kind, turning file and
 * memory errors into the text in `error`.
 */
#include "platform/xl/BookImpl.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/AsciiCase.h"
#include "platform/FileIo.h"
#include "platform/xl/Dates.h"
#include "platform/xl/Limits.h"

namespace xl::detail {

// ---- sheet ----

std::u16string_view SheetImpl::textOf(const Cell& cell) const {
  // A nonzero aux means the text is in the book's shared table at index str; otherwise it is in
  // the sheet's arena.
  return cell.aux ? std::u16string_view(book.shared[cell.str]) : TextArena::view(cell.text);
}

bool SheetImpl::inRange(int row, int col) const {
  return row >= 0 && col >= 0 && row < book.maxRows() && col < book.maxCols();
}

// A null or foreign format gives defaultXf, which after reset is 15 in an xls book and 0 in an
// xlsx one.
uint32_t SheetImpl::xfOf(Format* format) const {
  if (!format) return book.defaultXf;
  // Only formats of this book are taken: the pointer is looked up before the
  // object is trusted.
  auto it = book.formatIndex.find(format);
  return it == book.formatIndex.end() ? book.defaultXf : it->second;
}

Format* SheetImpl::formatOf(const Cell* cell) const {
  // An xf past the end of the format list gives null rather than an out-of-range read.
  if (!cell || cell->xf >= book.formats.size()) return nullptr;
  return book.formats[cell->xf].get();
}

CellType SheetImpl::cellType(int row, int col) const {
  const Cell* c = data.find(row, col);
  return c ? CellType(c->kind) : CELLTYPE_EMPTY;
}

Format* SheetImpl::cellFormat(int row, int col) const { return formatOf(data.find(row, col)); }

// A missing or non-number cell reads as 0. The format is still reported, and is null when there is
// no cell.
double SheetImpl::readNum(int row, int col, Format** format) const {
  const Cell* c = data.find(row, col);
  if (format) *format = formatOf(c);
  return c && c->kind == Kind::Number ? c->num : 0;
}

const char16_t* SheetImpl::readStr(int row, int col, Format** format) const {
  const Cell* c = data.find(row, col);
  if (format) *format = formatOf(c);
  if (!c || c->kind != Kind::String) return nullptr;
  return c->aux ? book.shared[c->str].c_str() : c->text;
}

bool SheetImpl::readBool(int row, int col, Format** format) const {
  const Cell* c = data.find(row, col);
  if (format) *format = formatOf(c);
  // The boolean's value is kept in aux.
  return c && c->kind == Kind::Boolean && c->aux != 0;
}

ErrorType SheetImpl::readError(int row, int col) const {
  const Cell* c = data.find(row, col);
  // The error code is kept in aux.
  return c && c->kind == Kind::Error ? ErrorType(c->aux) : ERRORTYPE_NOERROR;
}

double SheetImpl::rowHeight(int row) const {
  const RowInfo* r = data.rowInfo(row);
  // A negative height marks the row as having none, so the sheet default applies; colWidth treats
  // widths the same way.
  return r && r->height >= 0 ? r->height : data.defaultHeight;
}

double SheetImpl::colWidth(int col) const {
  const ColInfo* c = data.colInfo(col);
  return c && c->width >= 0 ? c->width : data.defaultWidth;
}

bool SheetImpl::setRow(int row, double height, Format* format, bool hidden) {
  // The height is capped at kMaxRowHeight. A null format stores kNoXf (no row format), unlike a
  // cell, which gets defaultXf.
  if (!inRange(row, 0) || !std::isfinite(height) || height < 0) {
    book.error = "row or height out of range";
    return false;
  }
  RowInfo& r = data.touchRow(row);
  r.height = std::min(height, kMaxRowHeight);
  r.xf = format ? xfOf(format) : kNoXf;
  r.hidden = hidden;
  dirty = true;
  return true;
}

bool SheetImpl::setCol(int colFirst, int colLast, double width, Format* format, bool hidden) {
  // Both ends are checked and the range is inclusive; each column in it gets its own entry.
  if (!inRange(0, colFirst) || !inRange(0, colLast) || colFirst > colLast || !std::isfinite(width) || width < 0) {
    book.error = "column or width out of range";
    return false;
  }
  for (int c = colFirst; c <= colLast; ++c) {
    ColInfo& info = data.touchCol(c);
    info.width = std::min(width, kMaxColWidth);
    info.xf = format ? xfOf(format) : kNoXf;
    info.hidden = hidden;
  }
  dirty = true;
  return true;
}

bool SheetImpl::writeNum(int row, int col, double value, Format* format) {
  if (!inRange(row, col) || !std::isfinite(value)) {
    book.error = "cell out of range or number not finite";
    return false;
  }
  // The cell is released while its kind still names what it held, and only then overwritten.
  Cell& c = data.put(row, col);
  data.release(c);
  c.kind = Kind::Number;
  c.aux = 0;
  c.num = value;
  c.xf = xfOf(format);
  dirty = true;
  return true;
}

bool SheetImpl::writeStr(int row, int col, const char16_t* value, Format* format) {
  if (!inRange(row, col) || !value) {
    book.error = "cell out of range";
    return false;
  }
  std::u16string_view text(value);
  // The 32767-character limit applies only to xls books.
  if (book.kind == FileKind::Xls && text.size() > 32767) {
    book.error = "text longer than 32767 characters";
    return false;
  }
  Cell& c = data.put(row, col);
  data.setText(c, text);
  c.xf = xfOf(format);
  dirty = true;
  return true;
}

bool SheetImpl::clear(int rowFirst, int rowLast, int colFirst, int colLast) {
  // No range check is made here, and the result is always true.
  data.clear(rowFirst, rowLast, colFirst, colLast);
  dirty = true;
  return true;
}

// ---- book ----

BookImpl::BookImpl(FileKind kind) : kind(kind) { reset(); }

// Returns the book to a new one. An xls book gets 16 formats (xf 0 to 15) with defaultXf 15; an
// xlsx book gets one, with defaultXf 0. loadedFormats records how many formats come with the book.
void BookImpl::reset() {
  sheets.clear();
  formats.clear();
  formatIndex.clear();
  shared.clear();
  shared.shrink_to_fit();
  package.clear();
  package.shrink_to_fit();
  xlsStyles = {};
  date1904 = false;
  // A new xls book has the 15 style formats and the one cell format (15) an
  // xls file starts with; a new xlsx book the one format 0.
  int count = kind == FileKind::Xls ? 16 : 1;
  for (int i = 0; i < count; ++i) addFormat(0);
  defaultXf = uint32_t(count - 1);
  loadedFormats = formats.size();
}

bool FormatImpl::setNumFormat(int id) {
  // Only formats marked as added take a number format, and only ids 0 to 49.
  if (!added || id < 0 || id > 49) return false;
  numFmt = id;
  return true;
}

Format* BookImpl::addFormat() {
  // The file's styles start with the formats every file of the type has (an
  // xls file 15 style formats and one cell format, an xlsx file one), so a
  // new one never takes an index those reserve, even in a file that lacks
  // them; a padded format is General.
  size_t reserved = kind == FileKind::Xls ? 16 : 1;
  size_t limit = kind == FileKind::Xls ? 4050 : kMaxFormats;  // what one xls file holds
  // An xls book stops at 4050 formats, an xlsx book at kMaxFormats.
  if (formats.size() >= limit) {
    error = "too many formats";
    return nullptr;
  }
  // In an xlsx book emptied by clearFormats, format 0 is padded in first, so the new format gets
  // xf 1.
  while (formats.size() < reserved) {
    formats.push_back(std::make_unique<FormatImpl>(uint32_t(formats.size()), 0, true));
    formatIndex[formats.back().get()] = formats.back()->xf;
  }
  formats.push_back(std::make_unique<FormatImpl>(uint32_t(formats.size()), 0, true));
  formatIndex[formats.back().get()] = formats.back()->xf;
  return formats.back().get();
}

FormatImpl* BookImpl::addFormat(int numFmt) {
  formats.push_back(std::make_unique<FormatImpl>(uint32_t(formats.size()), numFmt));
  formatIndex[formats.back().get()] = formats.back()->xf;
  return formats.back().get();
}

void BookImpl::clearFormats() {
  formats.clear();
  formatIndex.clear();
}

const char16_t* BookImpl::getSheetName(int index) const {
  auto* s = static_cast<SheetImpl*>(getSheet(index));
  return s ? s->name.c_str() : nullptr;
}

Sheet* BookImpl::getSheet(int index) const {
  return index >= 0 && index < int(sheets.size()) ? sheets[size_t(index)].get() : nullptr;
}

namespace {

bool sameName(const std::u16string& a, const std::u16string& b) { return equalNoCase(a, b); }

}  // namespace

bool BookImpl::nameAvailable(const std::u16string& name, const SheetImpl* except) const {
  if (name.empty() || name.size() > 31 || name.front() == '\'' || name.back() == '\'') return false;
  for (char16_t c : name)
    if (c < 0x20 || std::u16string_view(u":\\/?*[]").find(c) != std::u16string_view::npos) return false;
  for (const auto& s : sheets)
    if (s.get() != except && sameName(s->name, name)) return false;
  return true;
}

Sheet* BookImpl::addSheet(const char16_t* name, Sheet* initSheet) {
  // A null name becomes empty, which nameAvailable rejects.
  std::u16string n = name ? name : u"";
  if (!nameAvailable(n, nullptr)) {
    error = "sheet name not valid or already taken";
    return nullptr;
  }
  auto sheet = std::make_unique<SheetImpl>(*this, std::move(n));
  // initSheet is copied only when it is a sheet of this book; otherwise the new sheet starts
  // empty.
  for (const auto& s : sheets)
    if (s.get() == initSheet) sheet->data.copyFrom(s->data);  // a copy of a sheet of this book
  sheets.push_back(std::move(sheet));
  return sheets.back().get();
}

bool BookImpl::dateUnpack(double value, int* year, int* month, int* day, int* hour, int* min, int* sec,
                          int* msec) const {
  DateParts p;
  // The serial is read against the book's 1904 setting. Null out-pointers are skipped.
  if (!serialToDate(value, date1904, p)) return false;
  if (year) *year = p.year;
  if (month) *month = p.month;
  if (day) *day = p.day;
  if (hour) *hour = p.hour;
  if (min) *min = p.minute;
  if (sec) *sec = p.second;
  if (msec) *msec = p.msec;
  return true;
}

// Runs `work` on the book; true when it ended, with `error` emptied. A file error leaves
// its text in `error`, running out of memory `outOfMemory`; false then.
template <class Work>
static bool caught(std::string& error, const char* outOfMemory, Work work) {
  // A length_error is reported with the same out-of-memory text as bad_alloc.
  try {
    work();
    error.clear();
    return true;
  } catch (const FileError& e) {
    error = e.what();
  } catch (const std::bad_alloc&) {
    error = outOfMemory;
  } catch (const std::length_error&) {
    error = outOfMemory;
  }
  return false;
}

bool BookImpl::load(const char16_t* path, const char16_t* /*tempFile*/) {
  // Resetting first, and again on failure, means a failed load leaves a new empty book and not a
  // partly read one.
  reset();
  if (!path) {
    error = "no path";
    return false;
  }
  const bool read = caught(error, "out of memory reading the workbook", [&] {
    if (kind == FileKind::Xlsx) readXlsx(*this, nativePath(path));
    else readXls(*this, nativePath(path));
    // A freshly loaded book counts as unchanged, and its file's formats as the loaded ones.
    for (auto& s : sheets) s->dirty = false;
    loadedFormats = formats.size();
  });
  if (!read) reset();
  return read;
}

// Unlike load, a failed save leaves the book's contents as they were.
bool BookImpl::save(const char16_t* path, bool /*useTemp*/) {
  if (!path) {
    error = "no path";
    return false;
  }
  return caught(error, "out of memory writing the workbook", [&] {
    if (kind == FileKind::Xlsx) writeXlsx(*this, nativePath(path));
    else writeXls(*this, nativePath(path));
  });
}

}  // namespace xl::detail

// With nothrow, a failed allocation returns null rather than throwing.
xl::Book* xlCreateBookW() { return new (std::nothrow) xl::detail::BookImpl(xl::detail::FileKind::Xls); }

xl::Book* xlCreateXMLBookW() { return new (std::nothrow) xl::detail::BookImpl(xl::detail::FileKind::Xlsx); }
