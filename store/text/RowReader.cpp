/*
 * Opens a file as one of three readers: a byte stream for UTF-8 and ANSI text, a 16-bit unit
 * stream for UTF-16, or the first worksheet of a workbook when the delimiter is 0. Every reader
 * hands back records as UTF-16 fields. nextRecord decodes each field of the current line into a
 * reused FieldBuffer, and nextRow copies that buffer into separate strings. Counting rewinds the
 * stream both before and after it runs, so later reads begin at the first record.
 * countRowsCancellable can also fill a RecordIndex with the offsets of record starts, and it
 * empties the index if the file changed while it was counting.
 */
#include "store/text/RowReader.h"

#include <cstdio>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/FileIo.h"
#include "platform/xl/xl.h"
#include "store/sheet/Encoding.h"
#include "store/text/RecordIndex.h"

namespace {

// Order matters: detectDelimiter takes the first candidate found, so a record holding both ',' and
// ';' switches to ','.
constexpr char DELIMITER_CANDIDATES[] = {',', '\t', '|', ';', ':', ' '};

// Swaps the two bytes of a unit, so 0x0022 ('"') becomes 0x2200. Big-endian streams compare their
// raw file units against these swapped values.
char16_t swapUnit(char16_t u) { return static_cast<char16_t>((u >> 8) | (u << 8)); }

// The delimiter as a code unit: the 8-bit character sign-extended.
char16_t unitOf(char c) { return static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))); }

bool startsWithLeMark(const std::u16string& path) {
  // Only the first two bytes are read. A file that cannot be opened, or is shorter than two bytes,
  // counts as having no mark.
  FILE* f = _wfopen(path.c_str(), u"rb");
  if (f == nullptr) return false;
  unsigned char b[2] = {0, 0};
  size_t n = std::fread(b, 1, 2, f);
  std::fclose(f);
  return n == 2 && b[0] == 0xFF && b[1] == 0xFE;
}

}  // namespace

void RowReader::open(const std::u16string& path, char delimiter, const IoOptions& options) {
  // Closing first drops any earlier stream or book and sets the kind to KIND_NONE. A failed open
  // below therefore leaves nothing open.
  close();
  mPath = path;
  mDelimiter = delimiter;
  mQuoteDetect = options.quoteDetect;
  if (delimiter == 0) {
    openWorksheet(path);
    return;
  }
  TextEncoding enc = detectEncoding(path);
  const size_t bytes = options.blockBytes;
  const bool quotes = options.quoteDetect;
  switch (enc) {
    case ENC_UTF8:
    case ENC_UTF8_NOBOM:
    case ENC_ANSI:
      mKind = enc == ENC_ANSI ? KIND_ANSI : KIND_UTF8;
      // Only ENC_UTF8 skips the 3 mark bytes. UTF-8 without a mark and ANSI text start at byte 0.
      mStream = std::make_unique<CsvStream>(path, enc == ENC_UTF8 ? 3 : 0, delimiter, '"', '\n', '\r', quotes,
                                            bytes ? bytes : CsvStream::DEFAULT_BLOCK_BYTES);
      // Lead and trail bytes are kept as pairs only for ANSI text, and only when the delimiter's
      // byte could be a GBK trail byte.
      mStream->setDoubleByte(mKind == KIND_ANSI && CsvStream::delimiterMayBeTrail(delimiter));
      break;
    case ENC_UTF16LE:
      mKind = KIND_UTF16LE;
      // The start is 2 only when the file really begins with FF FE.
      mStreamW = std::make_unique<CsvStreamW>(path, startsWithLeMark(path) ? 2 : 0, unitOf(delimiter), u'"', u'\n',
                                              u'\r', quotes, bytes ? bytes : CsvStreamW::DEFAULT_BLOCK_BYTES);
      break;
    case ENC_UTF16BE:
      mKind = KIND_UTF16BE;
      // The start is always 2. The delimiter, quote and line-end units are swapped so they match
      // the file's raw units.
      mStreamW = std::make_unique<CsvStreamW>(path, 2, swapUnit(unitOf(delimiter)), swapUnit(u'"'), swapUnit(u'\n'),
                                              swapUnit(u'\r'), quotes,
                                              bytes ? bytes : CsvStreamW::DEFAULT_BLOCK_BYTES);
      break;
    // An undetected encoding opens no stream, and the kind stays KIND_NONE from close().
    default: break;
  }
}

void RowReader::close() {
  mStream.reset();
  mStreamW.reset();
  if (mBook) mBook->release();
  mBook = nullptr;
  mSheetRow = 0;
  mKind = KIND_NONE;
}

std::vector<std::u16string> RowReader::nextRow() {
  std::vector<std::u16string> row;
  if (mKind == KIND_WORKSHEET) {
    // The row advances only while it is below the last row. Reads past the end keep returning an
    // empty row, and atEnd() stays true.
    excelRow(mSheetRow, row);
    if (mSheetRow < worksheetRows()) ++mSheetRow;
    return row;
  }
  FieldBuffer fields;
  nextRecord(fields);
  row.reserve(fields.size());
  for (size_t j = 0; j < fields.size(); ++j) row.emplace_back(fields.field(j));
  return row;
}

namespace {

// Appends the fields of the record in `stream`'s line to `out`, each decoded
// by decode(units, n, to), which writes at most n units and returns how many.
// A quoted field is undoubled into `scratch` first; an empty one ("") is
// decoded from the line, as `scratch` may not have been allocated yet.
template <class Unit, class Decode>
void decodeFields(const BasicCsvStream<Unit>& stream, std::vector<CsvFieldSpan>& spans, std::vector<Unit>& scratch,
                  FieldBuffer& out, Decode&& decode) {
  const size_t fields = stream.fieldSpans(spans);
  // Each field decodes to no more units than it has in the line, so the line length + 1 is enough
  // room for the whole record.
  if (out.units.size() < stream.lineLength() + 1) out.units.resize(stream.lineLength() + 1);
  size_t at = 0;
  for (size_t k = 0; k < fields; ++k) {
    const CsvFieldSpan& span = spans[k];
    const Unit* units = stream.line() + span.begin;
    size_t n = span.end - span.begin;
    if (span.quoted && n != 0) {
      if (scratch.size() < n) scratch.resize(n);
      n = stream.copyField(span, scratch.data());
      units = scratch.data();
    }
    // The offset at keeps growing across fields: the fields "ab" and "c" give ends 2 and 3.
    at += decode(units, n, out.units.data() + at);
    out.add(at);
  }
}

}  // namespace

void RowReader::nextRecord(FieldBuffer& out) {
  out.clear();
  switch (mKind) {
    case KIND_UTF8:
    case KIND_ANSI: {
      mStream->readRecord();
      // The lambda captures the kind, so one decodeFields instantiation serves both UTF-8 and
      // ANSI.
      const bool utf8 = mKind == KIND_UTF8;
      decodeFields(*mStream, mSpans, mQuoted, out, [utf8](const char* p, size_t n, char16_t* to) {
        return utf8 ? utf8Decode(p, n, to) : ansiDecode(p, n, to);
      });
      break;
    }
    case KIND_UTF16LE:
    case KIND_UTF16BE: {
      mStreamW->readRecord();
      const bool big = mKind == KIND_UTF16BE;
      decodeFields(*mStreamW, mSpans, mQuotedW, out, [big](const char16_t* p, size_t n, char16_t* to) {
        if (big) {
          // Big-endian units are swapped back into native order as they are delivered.
          for (size_t i = 0; i < n; ++i) to[i] = swapUnit(p[i]);
        } else {
          std::memcpy(to, p, n * sizeof(char16_t));
        }
        return n;
      });
      break;
    }
    case KIND_WORKSHEET: {
      // Worksheet cells are packed into the same layout as text records, so callers of nextRecord
      // never see the difference.
      std::vector<std::u16string> row;
      excelRow(mSheetRow, row);
      if (mSheetRow < worksheetRows()) ++mSheetRow;
      size_t total = 0;
      for (const std::u16string& f : row) total += f.size();
      if (out.units.size() < total + 1) out.units.resize(total + 1);
      size_t at = 0;
      for (const std::u16string& f : row) {
        std::memcpy(out.units.data() + at, f.data(), f.size() * sizeof(char16_t));
        at += f.size();
        out.add(at);
      }
      break;
    }
    default: break;
  }
}

bool RowReader::atEnd() const {
  if (mKind == KIND_WORKSHEET) return mSheetRow >= worksheetRows();
  if (mStream) return mStream->atEnd();
  if (mStreamW) return mStreamW->atEnd();
  // With nothing open the reader is at its end, so read loops stop at once.
  return true;
}

void RowReader::setStreamDelimiter(char delimiter) {
  mDelimiter = delimiter;
  if (mStream) {
    mStream->setDelimiter(delimiter);
    // GBK pairs hold together whenever the new delimiter may be a trail byte.
    mStream->setDoubleByte(mKind == KIND_ANSI && CsvStream::delimiterMayBeTrail(delimiter));
  }
  if (mStreamW) {
    char16_t u = unitOf(delimiter);
    // The big-endian stream compares against swapped units, as set up in open().
    mStreamW->setDelimiter(mKind == KIND_UTF16BE ? swapUnit(u) : u);
  }
}

void RowReader::detectDelimiter(std::vector<std::u16string>& record) {
  // Only a single-field record from a text stream is examined; worksheet rows are left as they
  // are.
  if (record.size() != 1 || (!mStream && !mStreamW)) return;
  for (char candidate : DELIMITER_CANDIDATES) {
    // All candidates are ASCII, so widening them to char16_t matches them in the decoded text.
    if (record[0].find(static_cast<char16_t>(candidate)) == std::u16string::npos) continue;
    // Rewinding and re-reading replace `record` with the first record split by the new delimiter.
    rewind();
    setStreamDelimiter(candidate);
    record = nextRow();
    return;
  }
}

void RowReader::rewind() {
  // open() sets at most one of the two streams, so only one of these calls acts.
  if (mStream) mStream->rewind();
  if (mStreamW) mStreamW->rewind();
}

void RowReader::seek(uint64_t offset) {
  if (mStream) mStream->seek(offset);
  if (mStreamW) mStreamW->seek(offset);
}

void RowReader::skipRecord() {
  if (mStream) mStream->skipRecord();
  if (mStreamW) mStreamW->skipRecord();
}

uint64_t RowReader::offset() const {
  if (mStream) return mStream->offset();
  if (mStreamW) return mStreamW->offset();
  return 0;
}

int32_t RowReader::startOffset() const {
  if (mStream) return mStream->startOffset();
  if (mStreamW) return mStreamW->startOffset();
  return 0;
}

// Counts records from the start; afterRecord(count) returns false to stop.
template <class F>
uint64_t RowReader::countWith(F&& afterRecord) {
  // A worksheet is counted from its last used row, without reading any rows.
  if (mKind == KIND_WORKSHEET) return uint64_t(worksheetRows());
  if (!mStream && !mStreamW) return 0;
  rewind();
  uint64_t count = 0;
  for (;;) {
    skipRecord();
    size_t length = mStream ? mStream->lineLength() : mStreamW->lineLength();
    // An empty line ends the count only at the end of the data. "a\n\nb\n" counts 3 records.
    if (length == 0 && atEnd()) break;
    ++count;
    if (!afterRecord(count)) break;
  }
  // Rewinding here puts the next nextRow() or nextRecord() at the first record.
  rewind();
  return count;
}

uint64_t RowReader::countRows() {
  return countWith([](uint64_t) { return true; });
}

// Settles the delimiter as readTextPage does (a first record of one field is
// detected on) and stamps the index with the file and the reading.
void RowReader::beginIndex(RecordIndex& index) {
  index.clear();
  if (!mStream && !mStreamW) return;
  rewind();
  // The first record is read as readTextPage reads it, so the delimiter stored in the index
  // matches a page read's, which index->fits checks.
  std::vector<std::u16string> first = nextRow();
  if (first.size() == 1) detectDelimiter(first);
  index.path = mPath;
  index.delimiter = mDelimiter;
  index.quoteDetect = mQuoteDetect;
  index.encoding = mKind;
  index.stamp();
}

uint64_t RowReader::countRowsCancellable(const std::function<void(uint64_t)>& progress,
                                         const std::atomic<uint8_t>* cancel, RecordIndex* index) {
  if (index != nullptr) beginIndex(*index);
  // beginIndex leaves the path empty when no text stream is open, which turns marking off.
  const bool marking = index != nullptr && !index->path.empty() && index->stride != 0;
  uint64_t count = countWith([&](uint64_t n) {
    // After record n is skipped, offset() is the start of record n + 1. With a stride of 1000, the
    // mark {1001, offset} is stored after the 1000th record.
    if (marking && n % index->stride == 0) index->marks.push_back(RecordIndex::Mark{n + 1, offset()});
    if (n % 10153 == 0 && progress) progress(n);
    // Cancellation is checked after each record, so the count includes the record at which the
    // flag was seen.
    return cancel == nullptr || cancel->load(std::memory_order_relaxed) == 0;
  });
  if (marking) {
    uint64_t size = 0, writeTime = 0;
    // The file is compared with the stamp taken in beginIndex. A change in size or write time, or
    // a stamp that cannot be read, clears the index.
    if (!fileStamp(mPath, size, writeTime) || size != index->size || writeTime != index->writeTime) index->clear();
  }
  // The final count is reported even after a cancel.
  if (progress) progress(count);
  return count;
}
