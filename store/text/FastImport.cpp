// The roads of the parallel import (FastImport.h): whole files, pages and appends,
// their spans found, typed on the workers and handed to the sheet. Its parts: the
// field typer (FieldTyper.h), the rows a span keeps (SpanRows.h), the sample that
// sizes the tables (PoolSizing.h) and what they share (ImportJob.h), each a header
// of this file alone.
#include "store/text/FastImport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Crt.h"
#include "platform/FileIo.h"
#include "store/memory/Parallel.h"
#include "store/memory/RowSlab.h"
#include "store/sheet/CellTyping.h"
#include "store/sheet/DataCore.h"
#include "store/sheet/FailureTexts.h"
#include "store/sheet/NumberText.h"
#include "store/sheet/RowAlloc.h"
#include "store/text/CsvStream.h"
#include "store/text/FieldTyper.h"
#include "store/text/ImportJob.h"
#include "store/text/LocalTexts.h"
#include "store/text/PoolSizing.h"
#include "store/text/RecordSplitter.h"
#include "store/text/RowReader.h"
#include "store/text/TextImport.h"

bool typeAsciiNumber(std::string_view field, Cell& cell) {
  int64_t i = 0;
  double d = 0;
  const int kind = asciiNumberValue(field, i, d);
  return numberCell(kind, i, d, cell);
}

namespace {

constexpr size_t WORKER_BLOCK_BYTES = 1u << 20;
constexpr size_t SPANS_PER_WORKER = 4;        // fewest spans of a whole file per worker
constexpr size_t MOST_SPANS_PER_WORKER = 32;  // most of them
constexpr size_t SPAN_BLOCKS = 4;             // fewest blocks of a span beyond the fewest spans
constexpr uint64_t PAGE_SPAN_RECORDS = 8192;  // fewest records of one span of a page
constexpr uint64_t PAGE_SKIP_ALONE = 4096;    // records a page skips without help

// One worker's rows of the sheet's first width, carved a run at a time from
// the slabs, so that a row costs a step of a pointer; the rows of its last run
// that it did not hand out are freed when it ends. Where rows of that width do
// not come in runs (a wide sheet; a checked build), each is allocated alone.
class RowSource {
 public:
  explicit RowSource(uint64_t cells)
      : mCells(cells),
        mRun(std::min<size_t>(RUN, rowslab::SLAB_ROW_LIMIT / (std::max<uint64_t>(cells, 1) * sizeof(Cell)))) {
    if (mRun < 2 || !rowalloc::inRuns(cells, mRun)) mRun = 0;
  }
  ~RowSource() {
    for (; mLeft != 0; --mLeft, mNext += mCells) rowalloc::freeRow(mNext);
  }
  RowSource(const RowSource&) = delete;
  RowSource& operator=(const RowSource&) = delete;

  // A zero-filled row, or null when none can be had.
  Cell* next() {
    if (mRun == 0) return rowalloc::allocRow(mCells);
    if (mLeft == 0) {
      mNext = rowalloc::allocRows(mCells, mRun);
      if (mNext == nullptr) return nullptr;
      mLeft = mRun;
    }
    Cell* row = mNext;
    mNext += mCells;
    --mLeft;
    return row;
  }

 private:
  static constexpr size_t RUN = 64;
  uint64_t mCells;
  size_t mRun;  // rows to a run; 0: each alone
  Cell* mNext = nullptr;
  size_t mLeft = 0;  // rows of the run from mNext on
};

// Phase 1: counts the records that start in the span and notes where the
// last one ended. The last span runs to the end of the data.
template <class Unit>
void countSpan(ImportJob& job, Span& span, bool last) {
  auto stream = openStream<Unit>(job, span.start, job.blockBytes);
  const uint64_t limit = last ? UINT64_MAX : span.limit;
  uint64_t count = 0;
  for (;;) {
    count += stream->skipPlainRecords(limit);
    if (stream->offset() >= limit) break;
    stream->skipRecord();
    if (stream->lineLength() == 0 && stream->atEnd()) break;
    ++count;
  }
  span.count = count;
  span.end = stream->offset();
}

// Phase 2: types the span's records into their rows: span.count records into
// job.rows from span.firstRow, or for a span of a guessed start those that
// start before its limit (the last span's: the data's size when the road
// was planned, so that what the file gained since is not read) into
// span.rows, its count, end and progress in bytes following.
template <class Unit>
void fillSpan(ImportJob& job, Span& span, FieldTyper<Unit>& typer, RowSource& rowSource) {
  auto stream = openStream<Unit>(job, span.start, job.blockBytes);
  const bool guessed = span.guessed;
  const uint64_t limit = span.limit;
  if (guessed) span.rows = job.spareRows.take();
  if (guessed &&
      !span.rows.reserve(static_cast<size_t>((span.limit - span.start) / job.bytesPerRecord * 1.1) + 16)) {
    job.outOfResources = true;
    job.failed = true;
    return;
  }
  uint64_t reportedBytes = span.start;
  const bool quotes = job.options.quoteDetect;
  const bool big = job.kind == RowReader::KIND_UTF16BE;
  const unsigned char d = static_cast<unsigned char>(job.delimiter);
  const bool doubleByte = job.kind == RowReader::KIND_ANSI && d >= 0x40 && d <= 0xFE && d != 0x7F;
  const Unit delimiter = static_cast<Unit>(sizeof(Unit) == 1 ? job.delimiter : unitOf(job.delimiter));
  const uint64_t width = job.width;
  std::basic_string<Unit> unquoted, swapped;
  std::vector<Cell> cells;
  ByteMarks marks;
  size_t typed = 0;
  uint64_t reported = 0;
  uint64_t k = 0;
  for (;; ++k) {
    if (!guessed && k == span.count) break;
    if (guessed && stream->offset() >= limit) break;
    const Unit* line = stream->readPlainRecord();  // most records: read in place, holding no quote
    const bool plain = line != nullptr;
    if (!plain) {
      line = stream->readRecord();
      if (guessed && stream->lineLength() == 0 && stream->atEnd()) break;
    }
    size_t length = stream->lineLength();
    if constexpr (sizeof(Unit) == 2) {
      if (big) {
        swapped.assign(line, length);
        for (char16_t& u : swapped) u = swap16(u);
        line = swapped.data();
      }
    }
    // Each worker makes its own rows: they come from its own slab and their
    // pages are first touched here, on all threads at once. A record of no
    // more fields than the sheet's first width is typed straight into its row.
    Cell* cellsOfRow = nullptr;
    bool typedAll;
    if constexpr (sizeof(Unit) == 1) {
      if (doubleByte) {
        typedAll = typeRecord<Unit>(line, length, delimiter, quotes, true, typer, unquoted, cells, typed);
      } else {
        marks.mark(line, length, delimiter);
        if (marks.delimiters() + 2 <= width) {
          cellsOfRow = rowSource.next();
          if (cellsOfRow == nullptr) {
            job.outOfResources = true;
            job.failed = true;
            return;
          }
          typedAll =
              typeMarkedRecord(line, length, quotes && !plain, typer, unquoted, cellsOfRow + 1, typed, marks);
        } else {
          if (cells.size() < marks.delimiters() + 2) cells.resize((marks.delimiters() + 2) * 2);
          typedAll = typeMarkedRecord(line, length, quotes && !plain, typer, unquoted, cells.data(), typed, marks);
        }
      }
    } else {
      typedAll = typeRecord<Unit>(line, length, delimiter, quotes, false, typer, unquoted, cells, typed);
    }
    if (!typedAll) {
      rowalloc::freeRow(cellsOfRow);
      job.failed = true;
      return;
    }
    const int64_t row = guessed ? static_cast<int64_t>(k) : span.firstRow + static_cast<int64_t>(k);
    const uint64_t rowCells = std::max<uint64_t>(width, typed + 1);
    const bool inPlace = cellsOfRow != nullptr;
    if (!inPlace) cellsOfRow = rowalloc::allocRow(rowCells);
    if (cellsOfRow == nullptr || (guessed && !span.rows.push(cellsOfRow))) {
      rowalloc::freeRow(cellsOfRow);
      job.outOfResources = true;
      job.failed = true;
      return;
    }
    if (!guessed) job.rows[row] = cellsOfRow;
    if (!inPlace && typed != 0) std::memcpy(static_cast<void*>(cellsOfRow + 1), cells.data(), typed * sizeof(Cell));
    if (rowCells > width) {
      span.widest = std::max(span.widest, rowCells);
      span.wide.push_back({row, rowCells});
    }
    if (k - reported >= 4096) {
      if (guessed) {
        const uint64_t at = stream->offset();
        job.recordsDone += at - reportedBytes;
        reportedBytes = at;
      } else {
        job.recordsDone += k - reported;
      }
      reported = k;
      if (job.failed) return;
    }
  }
  if (guessed) {
    span.count = k;
    span.end = stream->offset();
    span.done = true;
    job.recordsDone += span.end - reportedBytes;
  } else {
    job.recordsDone += span.count - reported;
  }
}

// Runs f(i) for i in [0, n) on n threads while the calling thread reports
// progress from `done` (records typed so far) between `from` and `to`. A
// worker that throws (out of memory) fails the job; a thread that cannot be
// started fails it too, once the others have stopped.
template <class F>
void runWorkers(size_t n, F&& f, ImportJob& job, uint64_t total, RisingProgress& progress, int from, int to) {
  try {
    WorkerThreads workers(
        static_cast<unsigned>(n),
        [&](unsigned i) {
          try {
            f(i);
          } catch (...) {
            job.outOfResources = true;
            job.failed = true;
          }
        },
        [&] {
          job.outOfResources = true;
          job.failed = true;
        });
    while (!workers.waitFinished(std::chrono::milliseconds(15))) {
      if (total > 0 && to > from) {
        progress(from + static_cast<int64_t>((to - from) * (job.recordsDone.load() * 1.0 / total)));
      }
    }
    workers.join();
  } catch (...) {
    job.outOfResources = true;
    job.failed = true;
  }
}

// Where span t of n starts, in quarters of a span: the last eighth of the
// spans are a quarter as long as the others, so that the workers, which take
// spans as they come free, end close together.
uint64_t spanQuarters(size_t t, size_t n) {
  const size_t whole = n - n / 8;
  return t <= whole ? uint64_t{t} * 4 : uint64_t{whole} * 4 + (t - whole);
}

// Cuts [begin, limit) of data that ends at `size` into spans.size() spans
// whose starts are guessed: each just after a line end (which a quoted
// section may hold), the last ones shorter (spanQuarters). `begin` is a
// record start.
template <class Unit>
void guessRecordStarts(ImportJob& job, std::vector<Span>& spans, uint64_t begin, uint64_t limit, uint64_t size) {
  const size_t n = spans.size();
  if (n == 0) return;
  const uint64_t quarters = spanQuarters(n, n);
  spans[0].start = begin;
  // Each start is a read of the file: on the workers' threads.
  parallelEach(n - 1, workerCount(job.options), [&](size_t k) {
    const size_t t = k + 1;
    const uint64_t nominal = begin + (limit - begin) / quarters * spanQuarters(t, n) +
                             (limit - begin) % quarters * spanQuarters(t, n) / quarters;
    spans[t].start = nextLineStart<Unit>(job, begin, nominal, size);
  });
  for (size_t t = 1; t < n; ++t) spans[t].start = std::max(spans[t].start, spans[t - 1].start);
  for (size_t t = 0; t < n; ++t) spans[t].limit = t + 1 < n ? spans[t + 1].start : std::max(limit, spans[t].start);
}

// Phase 1 for spans over [begin, limit) of data that ends at `size`; false
// when a guessed start proved wrong. `begin` is a record start; `spans` holds
// as many spans as wanted. The last span's last record may run past `limit`
// (to `size` when limit is the end).
template <class Unit>
bool findRecordStarts(ImportJob& job, std::vector<Span>& spans, uint64_t begin, uint64_t limit, uint64_t size,
                      RisingProgress& progress) {
  const size_t n = spans.size();
  guessRecordStarts<Unit>(job, spans, begin, limit, size);
  std::atomic<size_t> next{0};
  runWorkers(
      std::min<size_t>(workerCount(job.options), n),
      [&](size_t) {
        for (size_t t; (t = next++) < n;) countSpan<Unit>(job, spans[t], t + 1 == n && limit >= size);
      },
      job, 0, progress, 0, 0);
  if (job.failed) return false;
  for (size_t t = 0; t + 1 < n; ++t) {
    if (spans[t].end != spans[t + 1].start) return false;
  }
  return true;
}

// Widens a span's rows to `cells`, zero-filling what each gains. False when a
// block cannot grow (it then stays as it was, still freeable).
bool widenSpan(Cell** rows, const Span& span, uint64_t width, uint64_t cells) {
  size_t next = 0;  // the span's next wide row
  for (uint64_t k = 0; k < span.count; ++k) {
    const int64_t row = span.firstRow + static_cast<int64_t>(k);
    uint64_t has = width;
    if (next < span.wide.size() && span.wide[next].row == row) has = span.wide[next++].cells;
    if (has == cells) continue;
    Cell* grown = rowalloc::reallocRow(rows[row], has, cells);
    if (grown == nullptr) return false;
    rows[row] = grown;
  }
  return true;
}

// After every row is made: when some records were wider than the first, all
// rows (row 0 too) get the widest row's width, on every worker at once.
bool widenRows(ImportJob& job, std::vector<Span>& spans, RisingProgress& progress, uint64_t& widthOut) {
  uint64_t widest = 0;
  for (const Span& s : spans) widest = std::max(widest, s.widest);
  widthOut = job.width;
  if (widest == 0) return true;
  Cell* row0 = rowalloc::reallocRow(job.rows[0], job.width, widest);
  if (row0 == nullptr) return false;
  job.rows[0] = row0;
  std::atomic<size_t> next{0};
  runWorkers(
      std::min<size_t>(workerCount(job.options), spans.size()),
      [&](size_t) {
        for (size_t t; (t = next++) < spans.size();) {
          if (!widenSpan(job.rows, spans[t], job.width, widest)) job.failed = true;
        }
      },
      job, 0, progress, 0, 0);
  if (job.failed) return false;
  widthOut = widest;
  return true;
}

// Phase 2 over the spans on `threads` workers, which hand their texts over
// at the end; a key held by another text fails the job. Progress goes from
// `from` to `to` as job.recordsDone reaches `total`. A worker calls
// spanDone(t) after each span t it typed whole.
template <class Unit, class SpanDone>
void typeSpans(CDataCore& sheet, ImportJob& job, std::vector<Span>& spans, unsigned threads, uint64_t total,
               RisingProgress& progress, int from, int to, SpanDone&& spanDone) {
  std::atomic<size_t> nextSpan{0};
  runWorkers(
      threads,
      [&](size_t w) {
        LocalTexts texts(sheet.mPool, job.kind, w * StringPool::SHARD_COUNT / threads, job.localSlots);
        FieldTyper<Unit> typer(job.kind, texts, job.options.keyOf);
        RowSource rows(job.width);
        for (size_t t; !job.failed && (t = nextSpan++) < spans.size();) {
          fillSpan<Unit>(job, spans[t], typer, rows);
          if (!job.failed) spanDone(t);
        }
        texts.flush(true);
        // Done while others type: their texts handed over so far are indexed now.
        if (!job.failed) sheet.mPool.indexPendingIdle(w * StringPool::SHARD_COUNT / threads);
      },
      job, total, progress, from, to);
  // The texts handed over, indexed: a key held by two different texts fails the job.
  try {
    if (!job.failed && !sheet.mPool.indexPending(threads)) job.failed = true;
  } catch (...) {
    job.outOfResources = true;
    job.failed = true;
  }
}

// Phase 2 and the widening over ready spans whose rows go to job.rows at
// their firstRow: the workers type the records, hand their texts over and
// widen the rows. False when the road gives way (the rows made stay in
// job.rows, the rest null).
template <class Unit>
bool fillRows(CDataCore& sheet, ImportJob& job, std::vector<Span>& spans, unsigned threads, uint64_t total,
              RisingProgress& progress, int from, int to, uint64_t& width) {
  typeSpans<Unit>(sheet, job, spans, threads, total, progress, from, to, [](size_t) {});
  return !job.failed && widenRows(job, spans, progress, width);
}

// Frees rows [first, end) of a row array (null entries are skipped).
void freeRows(Cell** rows, uint64_t first, uint64_t end) {
  for (uint64_t r = first; r < end; ++r) rowalloc::freeRow(rows[r]);
}

// Makes the sheet one of `total` + 1 rows whose rows 1.. the workers make:
// row 0 from the sheet, `width` cells, the others null. False when the row
// array cannot be had (the sheet is then empty).
bool prepareRows(CDataCore& sheet, ImportJob& job, uint64_t total, uint64_t width) {
  sheet.clear();
  sheet.resize(1, static_cast<int32_t>(width));  // row 0, made by the sheet
  Cell** rows = rowalloc::reallocArray(sheet.mDatas, 1, total + 1);
  if (rows == nullptr) {
    sheet.clear();
    return false;
  }
  const unsigned threads = total >= (1u << 20) ? workerCount(job.options) : 1;
  parallelChunks(total, threads,
                 [&](unsigned, size_t from, size_t to) { std::fill(rows + 1 + from, rows + 1 + to, nullptr); });
  sheet.mDatas = job.rows = rows;
  job.width = width;
  reservePool(sheet, job, static_cast<double>(total));
  return true;
}

// Undoes prepareRows after a failed fill: every row made freed, the sheet
// emptied.
void dropRows(CDataCore& sheet, Cell** rows, uint64_t total) {
  freeRows(rows, 1, total + 1);
  sheet.mDatas = rowalloc::reallocArray(rows, total + 1, 1);  // shrinking: never fails
  sheet.clear();
}

// The sheet of `total` records from ready spans: sized, filled by the
// workers (their tables of texts sized from the records of [sample,
// sampleEnd), the spans' data) and widened. GaveWay leaves it empty.
template <class Unit>
ParallelResult makeSheet(CDataCore& sheet, ImportJob& job, std::vector<Span>& spans, unsigned threads,
                         uint64_t total, size_t firstFields, uint64_t sample, uint64_t sampleEnd,
                         RisingProgress& progress) {
  job.localSlots = localSlotsFromSample<Unit>(job, sample, sampleEnd);
  if (!prepareRows(sheet, job, total, firstFields + 1)) return ParallelResult::GaveWay;
  uint64_t width = 0;
  if (!fillRows<Unit>(sheet, job, spans, threads, total, progress, 10, 95, width)) {
    dropRows(sheet, job.rows, total);
    return ParallelResult::GaveWay;
  }
  sheet.mColCount = width;
  sheet.mRowCount = total + 1;  // every row is made and as wide as the sheet: whole again
  return ParallelResult::Done;
}

template <class Unit>
uint64_t scanPage(ImportJob& job, uint64_t start, uint64_t want, unsigned threads, std::vector<Span>& spans,
                  int64_t firstRow, uint64_t& end);

// The spans that `bytes` of data are cut into for `threads` workers. The more
// spans, the less the workers that end first wait for the last (whose span
// the machine slowed down), but a span reads on to the end of the block its
// limit falls in: spans of SPAN_BLOCKS blocks or more keep that small.
size_t spanCount(uint64_t bytes, size_t blockBytes, unsigned threads) {
  const uint64_t byBlocks = bytes / (uint64_t{blockBytes} * SPAN_BLOCKS);
  return static_cast<size_t>(std::clamp<uint64_t>(byBlocks, uint64_t{threads} * SPANS_PER_WORKER,
                                                  uint64_t{threads} * MOST_SPANS_PER_WORKER));
}

// Frees the rows that spans of guessed starts made, those that went to the
// sheet's row array (rows 1 .. placed) and those the spans still hold, and
// empties the sheet.
void dropSpanRows(CDataCore& sheet, uint64_t placed, std::vector<Span>& spans) {
  freeRows(sheet.mDatas, 1, placed + 1);
  for (Span& s : spans) {
    for (size_t k = 0; k < s.rows.size(); ++k) rowalloc::freeRow(s.rows.data()[k]);
    s.rows = {};
  }
  sheet.clear();
}

// Moves a span's rows to the row array from its firstRow, its list to the
// spares; its wide rows then name sheet rows.
void placeSpanRows(Cell** rows, Span& s, SpareRowLists& spares) {
  if (s.count != 0) std::memcpy(static_cast<void*>(rows + s.firstRow), s.rows.data(), s.count * sizeof(Cell*));
  spares.give(std::move(s.rows));
  for (WideRow& w : s.wide) w.row += s.firstRow;
}

// Whether every span of guessed starts was typed to its end and the next
// began where it ended: then its start was a record start, as the first's is.
bool startsHeld(const std::vector<Span>& spans) {
  for (size_t t = 0; t < spans.size(); ++t) {
    if (!spans[t].done || (t + 1 < spans.size() && spans[t].end != spans[t + 1].start)) return false;
  }
  return true;
}

// The sheet from spans of guessed starts over [begin, size), typed without
// counting them first: each span's rows are its own until every span is
// done, then they go to the sheet's row array in span order. NotTaken with
// `startsWrong` set when a guess fell inside a quoted line break (or a
// span's typing failed, which a wrong start may cause): the sheet is then
// empty, for the exact starts to be found. GaveWay leaves it empty too.
template <class Unit>
ParallelResult makeSheetFromGuesses(CDataCore& sheet, ImportJob& job, std::vector<Span>& spans, unsigned threads,
                                    uint64_t begin, uint64_t size, size_t firstFields, RisingProgress& progress,
                                    bool& startsWrong) {
  startsWrong = false;
  job.localSlots = localSlotsFromSample<Unit>(job, begin, size);
  sheet.clear();
  sheet.resize(1, static_cast<int32_t>(firstFields + 1));  // row 0, made by the sheet
  job.width = firstFields + 1;
  for (Span& s : spans) s.guessed = true;
  const double records = static_cast<double>(size - begin) / job.bytesPerRecord;
  reservePool(sheet, job, records);
  // The spans done in order hand their rows to the sheet's row array while
  // the others are typed: room for half as many rows again as the sample
  // suggests (pages not written cost nothing), more at the end if short.
  const uint64_t room = static_cast<uint64_t>(std::min(records * 1.5 + 1024, double{MAX_ROWS - 1}));
  Cell** rows = rowalloc::reallocArray(sheet.mDatas, 1, room + 1);
  if (rows == nullptr) {
    sheet.clear();
    return ParallelResult::GaveWay;
  }
  sheet.mDatas = rows;
  std::mutex handing;  // guards the three below
  std::vector<char> typed(spans.size(), 0);
  size_t handed = 0;    // spans whose rows are in the array
  uint64_t placed = 0;  // their rows
  const auto handOver = [&](size_t t) {
    const std::lock_guard<std::mutex> guard(handing);
    typed[t] = 1;
    while (handed < spans.size() && typed[handed]) {
      Span& s = spans[handed];
      if ((handed > 0 && spans[handed - 1].end != s.start) || placed + s.count > room) break;
      s.firstRow = static_cast<int64_t>(placed) + 1;
      placeSpanRows(rows, s, job.spareRows);
      placed += s.count;
      ++handed;
    }
  };
  progress(10);
  typeSpans<Unit>(sheet, job, spans, threads, size - begin, progress, 10, 95, handOver);
  if (job.outOfResources) {
    dropSpanRows(sheet, placed, spans);
    return ParallelResult::GaveWay;
  }
  if (!startsHeld(spans)) {
    dropSpanRows(sheet, placed, spans);
    job.failed = false;
    startsWrong = true;
    return ParallelResult::NotTaken;
  }
  if (job.failed) {
    dropSpanRows(sheet, placed, spans);
    return ParallelResult::GaveWay;
  }
  uint64_t total = placed;
  for (size_t t = handed; t < spans.size(); ++t) {
    spans[t].firstRow = static_cast<int64_t>(total) + 1;
    total += spans[t].count;
  }
  if (total == 0 || static_cast<int64_t>(total) >= MAX_ROWS) {
    dropSpanRows(sheet, placed, spans);
    return ParallelResult::NotTaken;
  }
  if (total > room) {  // the sample promised fewer rows
    rows = rowalloc::reallocArray(rows, placed + 1, total + 1);
    if (rows == nullptr) {
      dropSpanRows(sheet, placed, spans);
      return ParallelResult::GaveWay;
    }
    sheet.mDatas = rows;
  }
  parallelChunks(spans.size() - handed, total >= (1u << 20) ? threads : 1, [&](unsigned, size_t from, size_t to) {
    for (size_t t = handed + from; t < handed + to; ++t) placeSpanRows(rows, spans[t], job.spareRows);
  });
  job.spareRows.release();
  rows = rowalloc::reallocArray(rows, std::max(room, total) + 1, total + 1);  // shrinking: never fails
  sheet.mDatas = job.rows = rows;
  // Every row is made: the sheet holds them all.
  uint64_t width = 0;
  if (!widenRows(job, spans, progress, width)) {
    dropRows(sheet, rows, total);
    return ParallelResult::GaveWay;
  }
  sheet.mColCount = width;
  sheet.mRowCount = total + 1;
  return ParallelResult::Done;
}

// The whole data from `begin` as a sheet. The record starts are guessed and
// the spans typed from them in parallel, with no pass that counts the records
// first; when a guess fell inside a quoted line break, one quote-aware pass
// over the data finds the exact starts instead, and the records are still
// typed in parallel.
template <class Unit>
ParallelResult readWhole(CDataCore& sheet, ImportJob& job, uint64_t begin, uint64_t size, size_t firstFields,
                         unsigned threads, RisingProgress& progress) {
  if (firstFields + 1 >= MAX_ROWS) return ParallelResult::NotTaken;
  // Several spans per worker, taken as workers come free: a worker that the
  // machine slows down holds up the end by one small span at most.
  std::vector<Span> spans(spanCount(size - begin, job.blockBytes, threads));
  guessRecordStarts<Unit>(job, spans, begin, size, size);
  bool startsWrong = false;
  const ParallelResult made =
      makeSheetFromGuesses<Unit>(sheet, job, spans, threads, begin, size, firstFields, progress, startsWrong);
  if (!startsWrong) return made;
  job.spareRows.release();
  job.recordsDone = 0;
  spans.clear();
  uint64_t end = 0;
  scanPage<Unit>(job, begin, UINT64_MAX, threads, spans, 1, end);
  uint64_t total = 0;
  for (Span& s : spans) {
    s.firstRow = static_cast<int64_t>(total) + 1;
    total += s.count;
  }
  if (total == 0 || static_cast<int64_t>(total) >= MAX_ROWS) return ParallelResult::NotTaken;
  progress(10);
  return makeSheet<Unit>(sheet, job, spans, threads, total, firstFields, begin, size, progress);
}

// Where the job's data lies and how many workers read it; false when the
// road does not apply.
bool planRoad(RowReader& reader, const IoOptions& options, uint64_t& begin, uint64_t& size, unsigned& threads) {
  if (!options.parallel) return false;
  if (reader.kind() != RowReader::KIND_UTF8 && reader.kind() != RowReader::KIND_ANSI && !isWide(reader.kind())) {
    return false;
  }
  size = reader.byteStream() ? reader.byteStream()->fileSize() : reader.unitStream()->fileSize();
  begin = static_cast<uint64_t>(reader.startOffset());
  threads = workerCount(options);  // one worker too: the road without a text per field
  return size > begin && size - begin >= options.minParallelBytes;
}

// The offset of the record with 1-based number `record` (counted from
// `begin`), or `size` when the data ends first. Far records are found by
// counting the records of the data in parallel, a growing stretch at a time,
// the rest by skipping records one after another (also when the stretch's
// guessed starts do not hold).
template <class Unit>
uint64_t recordOffset(ImportJob& job, uint64_t begin, uint64_t size, uint64_t record, unsigned threads,
                      RisingProgress& progress) {
  uint64_t offset = begin, skip = record - 1;
  uint64_t stretch = uint64_t{job.blockBytes} * 16 * threads;
  while (skip > PAGE_SKIP_ALONE && threads > 1 && offset < size) {
    const uint64_t limit = std::min(size, offset + stretch);
    std::vector<Span> spans(threads * SPANS_PER_WORKER);
    if (!findRecordStarts<Unit>(job, spans, offset, limit, size, progress)) break;
    bool within = false;
    for (const Span& s : spans) {
      if (s.count > skip) {
        offset = s.start;
        within = true;
        break;
      }
      skip -= s.count;
      offset = s.end;
    }
    if (within) break;
    stretch *= 2;
  }
  job.failed = false;
  auto stream = openStream<Unit>(job, offset, job.blockBytes);
  for (uint64_t k = 0; k < skip; ++k) {
    stream->skipRecord();
    if (stream->lineLength() == 0 && stream->atEnd()) return size;
  }
  return stream->offset();
}

// The page's records from `start`: at most `want` of them, cut into spans of
// exact starts. Returns the records found; `end` is where the last ended.
template <class Unit>
uint64_t scanPage(ImportJob& job, uint64_t start, uint64_t want, unsigned threads, std::vector<Span>& spans,
                  int64_t firstRow, uint64_t& end) {
  const uint64_t per =
      std::clamp<uint64_t>(want / (threads * SPANS_PER_WORKER) + 1, PAGE_SPAN_RECORDS, PAGE_SPAN_RECORDS * 8);
  auto stream = openStream<Unit>(job, start, job.blockBytes);
  uint64_t found = 0;
  Span span;
  span.start = start;
  span.firstRow = firstRow;
  while (found < want) {
    const uint64_t at = stream->offset();
    stream->skipRecord();
    if (stream->lineLength() == 0 && stream->atEnd()) break;
    if (span.count == per) {
      spans.push_back(std::move(span));
      span = Span{};
      span.start = at;
      span.firstRow = firstRow + static_cast<int64_t>(found);
    }
    ++span.count;
    ++found;
  }
  if (span.count != 0) spans.push_back(std::move(span));
  end = stream->offset();
  return found;
}

template <class Unit>
ParallelResult readPageRows(CDataCore& sheet, ImportJob& job, uint64_t begin, uint64_t size, size_t firstFields,
                            bool keepHeader, int64_t firstRow, int64_t pageRows, TextPage& page, unsigned threads,
                            RisingProgress& progress, uint64_t fromRecord, uint64_t fromOffset) {
  const bool header = firstRow != 1 && keepHeader;
  const bool known = fromRecord > 1 && fromRecord <= static_cast<uint64_t>(firstRow);
  const uint64_t start = firstRow == 1 ? begin
                         : known       ? recordOffset<Unit>(job, fromOffset, size,
                                                      static_cast<uint64_t>(firstRow) - fromRecord + 1, threads,
                                                      progress)
                                       : recordOffset<Unit>(job, begin, size, firstRow, threads, progress);
  if (job.failed || start >= size) return ParallelResult::NotTaken;
  std::vector<Span> spans;
  if (header) {  // row 1: the file's first record
    Span first;
    first.start = begin;
    first.count = 1;
    first.firstRow = 1;
    spans.push_back(std::move(first));
  }
  uint64_t end = 0;
  const uint64_t want = static_cast<uint64_t>(pageRows) - (header ? 1 : 0);
  const uint64_t found = scanPage<Unit>(job, start, want, threads, spans, header ? 2 : 1, end);
  if (found == 0) return ParallelResult::NotTaken;
  progress(10);
  const ParallelResult made =
      makeSheet<Unit>(sheet, job, spans, threads, found + (header ? 1 : 0), firstFields, start, end, progress);
  if (made != ParallelResult::Done) return made;
  page.start = firstRow == 1 ? 0 : start;
  page.end = end;
  page.records = found;
  return ParallelResult::Done;
}

}  // namespace

ParallelResult readAllInParallel(CDataCore& sheet, RowReader& reader, const std::u16string& path,
                                 const IoOptions& options, RisingProgress& progress) {
  uint64_t begin = 0, size = 0;
  unsigned threads = 1;
  if (!planRoad(reader, options, begin, size, threads)) return ParallelResult::NotTaken;
  // The first record's width, with the settled delimiter, sizes the sheet.
  reader.rewind();
  const size_t firstFields = reader.nextRow().size();
  reader.rewind();
  ImportJob job{path, options, reader.kind(), reader.delimiter(),
                options.blockBytes ? options.blockBytes : WORKER_BLOCK_BYTES};
  return isWide(job.kind) ? readWhole<char16_t>(sheet, job, begin, size, firstFields, threads, progress)
                          : readWhole<char>(sheet, job, begin, size, firstFields, threads, progress);
}

ParallelResult readPageInParallel(CDataCore& sheet, RowReader& reader, const std::u16string& path,
                                  const IoOptions& options, size_t firstFields, bool keepHeader, int64_t firstRow,
                                  int64_t pageRows, TextPage& page, RisingProgress& progress, uint64_t fromRecord,
                                  uint64_t fromOffset) {
  uint64_t begin = 0, size = 0;
  unsigned threads = 1;
  if (!planRoad(reader, options, begin, size, threads)) return ParallelResult::NotTaken;
  if (pageRows < 2 || firstRow < 1 || firstFields + 1 >= MAX_ROWS) return ParallelResult::NotTaken;
  ImportJob job{path, options, reader.kind(), reader.delimiter(),
                options.blockBytes ? options.blockBytes : WORKER_BLOCK_BYTES};
  return isWide(job.kind) ? readPageRows<char16_t>(sheet, job, begin, size, firstFields, keepHeader, firstRow,
                                                   pageRows, page, threads, progress, fromRecord, fromOffset)
                          : readPageRows<char>(sheet, job, begin, size, firstFields, keepHeader, firstRow, pageRows,
                                               page, threads, progress, fromRecord, fromOffset);
}

ParallelResult appendInParallel(CDataCore& sheet, RowReader& reader, const std::u16string& path,
                                const IoOptions& options, size_t firstFields, bool sameHeader,
                                RisingProgress& progress) {
  uint64_t begin = 0, size = 0;
  unsigned threads = 1;
  if (!planRoad(reader, options, begin, size, threads)) return ParallelResult::NotTaken;
  // The file's rows as a sheet of their own, read as a whole file is.
  CDataCore added;
  ImportJob job{path, options, reader.kind(), reader.delimiter(),
                options.blockBytes ? options.blockBytes : WORKER_BLOCK_BYTES};
  const ParallelResult read = isWide(job.kind)
                                  ? readWhole<char16_t>(added, job, begin, size, firstFields, threads, progress)
                                  : readWhole<char>(added, job, begin, size, firstFields, threads, progress);
  if (read != ParallelResult::Done) return read;
  // A text the sheet holds under a key that one of the file's texts has too
  // is probed past by the sequential road: that road reads the file then.
  if (sheet.mPool.clashesWith(added.mPool, threads)) return ParallelResult::GaveWay;
  progress(96);

  const uint64_t rows = sheet.mRowCount, cols = sheet.mColCount;
  const uint64_t fileRows = added.mRowCount - 1;  // records 1..
  const uint64_t skipped = sameHeader ? 1 : 0;
  const uint64_t next = rows == 0 ? 1 : rows;
  const uint64_t total = next + fileRows - skipped;
  if (static_cast<int64_t>(total) >= MAX_ROWS) return ParallelResult::NotTaken;
  const uint64_t width = std::max(cols, added.mColCount);
  if (sameHeader) {  // the repeated header row gives its texts back
    Cell* first = added.mDatas[1];
    for (uint64_t c = 0; c < added.mColCount; ++c) {
      if (isPoolKind(first[c].kind)) added.release(first[c].value);
    }
  }
  // The sheet's own rows (row 0 for a sheet without rows) at the new width.
  sheet.resize(static_cast<int32_t>(next), static_cast<int32_t>(width));
  // The added rows at that width too, then moved over.
  if (added.mColCount < width) added.resize(static_cast<int32_t>(added.mRowCount), static_cast<int32_t>(width));
  Cell** array = rowalloc::reallocArray(sheet.mDatas, next, total);
  if (array == nullptr) throw failtext::RESIZE_ARRAY;
  sheet.mDatas = array;
  for (uint64_t r = 1 + skipped; r < added.mRowCount; ++r) {
    array[next + r - 1 - skipped] = added.mDatas[r];
    added.mDatas[r] = nullptr;  // the sheet owns it now
  }
  sheet.mRowCount = total;
  // The texts: counts added under the keys the cells hold.
  sheet.mPool.addAll(added.mPool, threads);
  return ParallelResult::Done;
}
