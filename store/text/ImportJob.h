// What the parts of the parallel import share: the job that one import's workers
// work on (ImportJob), the spans of records they type (Span), and streams over the
// job's file.
//
// Included by the parallel import alone (FastImport.cpp), in an unnamed namespace as
// its other parts are (FieldTyper.h, ImportJob.h, PoolSizing.h, SpanRows.h): the
// import stays one translation unit, so that the compiler inlines across its parts as
// it did when they were one file (with external linkage it left the worker's table's
// add out of the typer and the stream's opening out of the span's loop).
#pragma once
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/memory/Parallel.h"
#include "store/sheet/Cell.h"
#include "store/sheet/IoOptions.h"
#include "store/text/ColumnEstimates.h"
#include "store/text/CsvStream.h"
#include "store/text/RowReader.h"
#include "store/text/SpanRows.h"

namespace {

constexpr int64_t MAX_ROWS = INT32_MAX;
constexpr size_t WORKER_LINE_UNITS = 1u << 16;

bool isWide(int kind) { return kind == RowReader::KIND_UTF16LE || kind == RowReader::KIND_UTF16BE; }

char16_t swap16(char16_t u) { return static_cast<char16_t>((u >> 8) | (u << 8)); }

// The delimiter as a code unit: the 8-bit character sign-extended.
char16_t unitOf(char c) { return static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))); }

unsigned workerCount(const IoOptions& options) { return threadCount(SIZE_MAX, 1, options.threads); }

// A row made wider than the sheet as first sized, for a record with as many
// fields as the sheet has columns or more: the other rows are widened to the
// widest once every row is made.
struct WideRow {
  int64_t row;
  uint64_t cells;  // the cells its block holds
};

// Shared by the workers of one import.
struct ImportJob {
  const std::u16string& path;
  const IoOptions& options;
  int kind;        // a RowReader text kind
  char delimiter;  // the delimiter in use (after detection)
  size_t blockBytes;
  uint64_t width = 0;  // cells of a row as the sheet is first sized
  size_t localSlots = 1u << 14;
  Cell** rows = nullptr;                 // the sheet's row array while the workers make its rows
  std::atomic<uint64_t> recordsDone{0};  // or bytes, for spans of guessed starts
  std::atomic<bool> failed{false};
  std::atomic<bool> outOfResources{false};  // memory or a thread lacked: failed, whatever the starts
  double bytesPerRecord = 64;               // as the sample found them
  // The distinct texts the data likely holds, column by column, as the sample
  // found them (none when it had no records).
  ColumnEstimates distinctTexts{};
  SpareRowLists spareRows{};
};

// One span of the data: records that start in [start, limit).
struct Span {
  uint64_t start = 0;
  uint64_t limit = 0;
  uint64_t count = 0;         // records found in phase 1 (or to fill)
  uint64_t end = 0;           // where the span's last record ended
  int64_t firstRow = 0;       // sheet row of its first record
  uint64_t widest = 0;        // most cells of a wide row (0: none)
  std::vector<WideRow> wide;  // in row order
  // A span of a guessed start types the records that start before its limit
  // into rows of its own (`wide` then holds indices into them), counted as
  // they come; `done` once its last record is placed.
  bool guessed = false;
  bool done = false;
  SpanRows rows;
};

// A stream over the job's file in its own unit, comparing raw units (a
// big-endian file's are byte-swapped), from byte `offset`.
template <class Unit>
std::unique_ptr<BasicCsvStream<Unit>> openStream(const ImportJob& job, uint64_t offset, size_t blockBytes,
                                                 size_t lineUnits = WORKER_LINE_UNITS) {
  std::unique_ptr<BasicCsvStream<Unit>> stream;
  if constexpr (sizeof(Unit) == 1) {
    stream = std::make_unique<CsvStream>(job.path, 0, job.delimiter, '"', '\n', '\r', job.options.quoteDetect,
                                         blockBytes, lineUnits);
    stream->setDoubleByte(job.kind == RowReader::KIND_ANSI && CsvStream::delimiterMayBeTrail(job.delimiter));
  } else {
    const bool big = job.kind == RowReader::KIND_UTF16BE;
    auto raw = [big](char16_t u) { return big ? swap16(u) : u; };
    stream = std::make_unique<CsvStreamW>(job.path, 0, raw(unitOf(job.delimiter)), raw(u'"'), raw(u'\n'),
                                          raw(u'\r'), job.options.quoteDetect, blockBytes, lineUnits);
  }
  stream->seek(offset);
  return stream;
}

// The offset just after the first line end at or after `from` (a unit
// boundary for UTF-16 counted from `begin`); `size` when none.
template <class Unit>
uint64_t nextLineStart(const ImportJob& job, uint64_t begin, uint64_t from, uint64_t size) {
  if constexpr (sizeof(Unit) == 2) from += (from - begin) % 2;
  auto stream = openStream<Unit>(job, from, 65536, 1);
  Unit lf = '\n';
  if constexpr (sizeof(Unit) == 2) {
    if (job.kind == RowReader::KIND_UTF16BE) lf = swap16(lf);
  }
  for (;;) {
    const Unit u = stream->nextUnit();
    if (stream->atEnd()) return size;
    if (u == lf) return stream->offset();
  }
}

}  // namespace
