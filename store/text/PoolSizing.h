// The sample of an import's records that sizes its tables: each worker's table of
// texts (localSlotsFromSample), and the room the sheet's pool makes for the texts the
// data likely holds (reservePool), from what the sample says of its columns.
//
// Included by the parallel import alone (FastImport.cpp), in an unnamed namespace as
// its other parts are (FieldTyper.h, ImportJob.h, PoolSizing.h, SpanRows.h): the
// import stays one translation unit, so that the compiler inlines across its parts as
// it did when they were one file (with external linkage it left the worker's table's
// add out of the typer and the stream's opening out of the span's loop).
#pragma once
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "store/memory/Parallel.h"
#include "store/pool/TextKey.h"
#include "store/sheet/DataCore.h"
#include "store/sheet/NumberText.h"
#include "store/text/ImportJob.h"

namespace {

// The distinct texts among sorted hashes: `repeated` met twice or more,
// `singles` met once.
void countDistinct(const std::vector<uint64_t>& hashes, size_t& repeated, size_t& singles) {
  assert(std::is_sorted(hashes.begin(), hashes.end()));
  repeated = singles = 0;
  for (size_t k = 0, run; k < hashes.size(); k += run) {
    for (run = 1; k + run < hashes.size() && hashes[k + run] == hashes[k];) ++run;
    ++(run == 1 ? singles : repeated);
  }
}

// Whether the field's units (raw, big-endian ones swapped by `big`) make a
// number: a field that begins like one may still be a text (a date, a code).
template <class Unit>
bool numberField(const Unit* p, size_t n, bool big) {
  int64_t i = 0;
  double d = 0;
  if constexpr (sizeof(Unit) == 1) {
    return asciiNumberValue(std::string_view(p, n), i, d) != 0;
  } else {
    constexpr size_t LONGEST = 20;  // a sign and 19 units at most
    if (n > LONGEST) return false;
    char16_t units[LONGEST];
    for (size_t k = 0; k < n; ++k) units[k] = big ? swap16(p[k]) : p[k];
    return numberValue(std::u16string_view(units, n), i, d) != 0;
  }
}

// Texts of a sample of records, their hashes kept to count them.
struct TextSample {
  std::vector<uint64_t> texts;       // fields that do not begin like a number
  std::vector<uint64_t> numberLike;  // fields that begin like one and are not one (a date, a code)
  size_t records = 0;
  uint64_t bytes = 0;  // of the records
  bool whole = false;  // the sample is all the data [begin, limit): its texts are all there are

  void sort() {
    std::sort(texts.begin(), texts.end());
    std::sort(numberLike.begin(), numberLike.end());
  }
  // Takes in a sample of other records; both sorted, this one stays so.
  void merge(const TextSample& part) {
    mergeSorted(texts, part.texts);
    mergeSorted(numberLike, part.numberLike);
    records += part.records;
    bytes += part.bytes;
  }

 private:
  static void mergeSorted(std::vector<uint64_t>& into, const std::vector<uint64_t>& more) {
    const auto mid = static_cast<std::ptrdiff_t>(into.size());
    into.insert(into.end(), more.begin(), more.end());
    std::inplace_merge(into.begin(), into.begin() + mid, into.end());
  }
};

// Adds up to `want` records of the job's data from `from` (the start of a
// record, or of a line) to the sample, those that start before `limit`, the
// end of the data. True when the data ended first.
template <class Unit>
bool sampleRecords(const ImportJob& job, uint64_t from, uint64_t limit, size_t want, TextSample& sample) {
  auto stream = openStream<Unit>(job, from, size_t{1} << 18);
  const bool big = job.kind == RowReader::KIND_UTF16BE;
  Unit delimiter = static_cast<Unit>(job.delimiter);
  if constexpr (sizeof(Unit) == 2) delimiter = big ? swap16(unitOf(job.delimiter)) : unitOf(job.delimiter);
  auto numeric = [&](Unit u) {
    if constexpr (sizeof(Unit) == 2) u = big ? swap16(u) : u;
    return mayBeginNumber(static_cast<std::make_unsigned_t<Unit>>(u));
  };
  size_t k = 0;
  for (; k < want && stream->offset() < limit; ++k) {
    const Unit* line = stream->readRecord();
    const size_t length = stream->lineLength();
    if (length == 0 && stream->atEnd()) break;
    size_t i = 0;
    for (size_t column = 0; i < length; ++column) {  // fields cut at every delimiter: close enough for an estimate
      size_t j = i;
      while (j < length && line[j] != delimiter) ++j;
      if (j > i) {
        const uint64_t hash = ColumnEstimates::tagged(
            bytesHash(reinterpret_cast<const char*>(line + i), (j - i) * sizeof(Unit)), column);
        if (!numeric(line[i])) sample.texts.push_back(hash);
        else if (!numberField(line + i, j - i, big)) sample.numberLike.push_back(hash);
      }
      i = j + 1;
    }
  }
  sample.records += k;
  sample.bytes += stream->offset() - from;
  return k < want;
}

constexpr size_t SAMPLE_RECORDS = 16384;  // records sampled, at most
constexpr size_t SAMPLE_PLACES = 4;       // places large data is sampled at

// The sample of localSlotsFromSample, its hashes sorted: the first records of
// the data [begin, limit), then, where the data is large for its records,
// those of the other places, each on a thread of its own (the first
// place's hashes sorted meanwhile).
template <class Unit>
void takeSample(const ImportJob& job, uint64_t begin, uint64_t limit, TextSample& sample) {
  sample.whole = sampleRecords<Unit>(job, begin, limit, SAMPLE_RECORDS / SAMPLE_PLACES, sample);
  const double perRecord = static_cast<double>(sample.bytes) /
                           static_cast<double>(std::max<size_t>(sample.records, 1));
  if (sample.whole || static_cast<double>(limit - begin) < perRecord * SAMPLE_RECORDS * 2) {
    if (!sample.whole) {  // the first records only
      sample.whole = sampleRecords<Unit>(job, begin + sample.bytes, limit, SAMPLE_RECORDS - sample.records, sample);
    }
    sample.sort();
    return;
  }
  TextSample places[SAMPLE_PLACES];  // [0]: `sample` itself
  parallelEach(SAMPLE_PLACES, workerCount(job.options), [&](size_t t) {
    if (t == 0) {
      sample.sort();
      return;
    }
    const uint64_t from = nextLineStart<Unit>(job, begin, begin + (limit - begin) / SAMPLE_PLACES * t, limit);
    sampleRecords<Unit>(job, from, limit, SAMPLE_RECORDS / SAMPLE_PLACES, places[t]);
    places[t].sort();
  });
  for (size_t t = 1; t < SAMPLE_PLACES; ++t) sample.merge(places[t]);
}

// The size of each worker's table of texts, from a sample of the records of
// the data [begin, limit): room for about four times the texts that the
// sample holds more than once (fields that begin like a number are left
// out), so that the texts that repeat stay in the table between hand-overs.
// A text met once in the sample most likely never comes back: given room, it
// would only spread the table beyond the processor's cache. A sample that
// reaches the end of the data holds every text: then room for each of them
// at half load, so that a small file or page costs a small table.
//
// Large data is sampled at four places, its start and a quarter, half and
// three quarters in (each from a line start, which a quoted line break may
// hold: a few records cut wrong do not move an estimate), so that what the
// first records do not show (ids that grow longer, a column whose texts
// begin to differ) is seen. The sample's bytes per record go to
// job.bytesPerRecord, what it says of the data's distinct texts (all of
// them, those that begin like a number too) to job.distinctTexts.
template <class Unit>
size_t localSlotsFromSample(ImportJob& job, uint64_t begin, uint64_t limit) {
  constexpr size_t FEWEST = size_t{1} << 14, MOST = size_t{1} << 20, FEWEST_FOR_LITTLE = 64;
  TextSample sample;
  takeSample<Unit>(job, begin, limit, sample);
  if (sample.records != 0 && sample.bytes != 0) {
    job.bytesPerRecord = static_cast<double>(sample.bytes) / static_cast<double>(sample.records);
  }
  size_t repeated = 0, singles = 0, numberRepeated = 0, numberSingles = 0;
  countDistinct(sample.texts, repeated, singles);
  countDistinct(sample.numberLike, numberRepeated, numberSingles);
  if (sample.records != 0) {
    job.distinctTexts = ColumnEstimates{};
    job.distinctTexts.whole = sample.whole;
    job.distinctTexts.count(sample.texts);
    job.distinctTexts.count(sample.numberLike);
  }
  if (sample.whole) {  // room for every text at half load: the table never fills
    const size_t texts = repeated + singles + numberRepeated + numberSingles;
    return std::clamp<size_t>(std::bit_ceil(texts * 2), FEWEST_FOR_LITTLE, FEWEST);
  }
  size_t slots = FEWEST;
  while (slots < repeated * 4 && slots < MOST) slots *= 2;
  return slots;
}

// Room in the sheet's pool for the distinct texts that `records` records
// likely hold (as the sample's columns found them), so that the shards' tables
// seldom grow under their locks while the workers add, yet a sheet of few
// texts does not hold a table sized for one per record, nor one of some
// columns of new texts a table sized for one per record only. (A pool that
// reaches more grows as it goes.)
void reservePool(CDataCore& sheet, const ImportJob& job, double records) {
  records = std::min(records, double{MAX_ROWS});
  sheet.mPool.reserveLater(static_cast<size_t>(job.distinctTexts.texts(records)));
}

}  // namespace
