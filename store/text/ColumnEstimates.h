// What a sample of an import's records says of its columns' distinct texts
// (ColumnEstimates): the texts met once, twice and in all, and from them an estimate
// of the distinct texts of the whole data.
//
// Included by the parallel import alone (FastImport.cpp), in an unnamed namespace as
// its other parts are (FieldTyper.h, ImportJob.h, PoolSizing.h, SpanRows.h): the
// import stays one translation unit, so that the compiler inlines across its parts as
// it did when they were one file (with external linkage it left the worker's table's
// add out of the typer and the stream's opening out of the span's loop).
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// What a sample says of its columns' distinct texts: for each column (those past the
// 255th together), the texts met once, twice, and in all.
struct ColumnEstimates {
  static constexpr size_t COLUMNS = 256;
  static constexpr int COLUMN_SHIFT = 56;  // a sampled hash's column, in its top bits
  std::array<uint32_t, COLUMNS> once{}, twice{}, distinct{};
  bool whole = false;  // the sample held every record: its counts are the data's

  // A field's hash with its column in the top bits: sorted, a column's texts lie together.
  static uint64_t tagged(uint64_t hash, size_t column) {
    return (hash >> (64 - COLUMN_SHIFT)) | uint64_t{std::min(column, COLUMNS - 1)} << COLUMN_SHIFT;
  }
  // Counts the sorted tagged hashes.
  void count(const std::vector<uint64_t>& hashes) {
    for (size_t k = 0, run; k < hashes.size(); k += run) {
      for (run = 1; k + run < hashes.size() && hashes[k + run] == hashes[k];) ++run;
      const size_t column = size_t(hashes[k] >> COLUMN_SHIFT);
      ++distinct[column];
      once[column] += run == 1;
      twice[column] += run == 2;
    }
  }
  // The distinct texts of `records` records: each column's as Chao's estimate gives it
  // from the sample (what it met, and as many more again as the pairs of its texts met
  // once, over one more than those met twice: a column of codes met once each then
  // counts one a record, one of a few values met many times hardly more than the
  // sample's), at most one a record each.
  double texts(double records) const {
    double sum = 0;
    for (size_t c = 0; c < COLUMNS; ++c) {
      double estimate = distinct[c];
      if (!whole && once[c] > 1) estimate += double(once[c]) * double(once[c] - 1) / (2.0 * (double(twice[c]) + 1));
      sum += std::min(estimate, records);
    }
    return sum;
  }
};

}  // namespace
