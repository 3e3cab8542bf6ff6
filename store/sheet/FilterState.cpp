/*
 * Keeps a filter record in step with its sheet. hiddenRows merges every column's hidden rows into
 * one list; serialize and deserialize turn the range and columns into a little-endian byte string
 * and back; equals compares two records. When rows move, remapRows hands the mapping to each
 * column's row set. When columns are inserted or deleted, shiftColumns and dropColumns rebuild the
 * column map through rekeyColumns.
 */
#include "store/sheet/FilterState.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

template <class T>
void putLE(std::string& out, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));  // the program runs on little-endian machines only
  out.append(b, sizeof(T));
}

// Reads a T at `at` and advances; false (nothing read) when the bytes end first.
template <class T>
bool getLE(std::string_view bytes, size_t& at, T& v) {
  // Testing at first keeps the subtraction from wrapping when `at` is already past the end.
  if (at > bytes.size() || bytes.size() - at < sizeof(T)) return false;
  std::memcpy(&v, bytes.data() + at, sizeof(T));
  at += sizeof(T);
  return true;
}

}  // namespace

void FilterState::assign(const FilterState& other) {
  if (this == &other) return;
  mRange = other.mRange;
  mColumns = other.mColumns;
}

std::vector<int32_t> FilterState::hiddenRows() const {
  std::vector<int32_t> rows, both;
  for (const auto& [key, column] : mColumns) {
    // While nothing is held yet, a column's rows are taken as they are; later columns merge in
    // through set_union, which yields each row once only when both inputs are ascending.
    if (rows.empty()) {
      rows = column.rows.rows();
      continue;
    }
    both.clear();
    both.reserve(rows.size() + column.rows.size());
    std::set_union(rows.begin(), rows.end(), column.rows.begin(), column.rows.end(), std::back_inserter(both));
    rows.swap(both);
  }
  return rows;
}

std::string FilterState::serialize() const {
  std::string out;
  // 24 header bytes (four int32 and a uint64), then 16 per column plus 4 per row: two columns of
  // three rows reserve 24 + 2 * (16 + 12) = 80.
  size_t size = 24;
  for (const auto& [key, column] : mColumns) size += 16 + 4 * column.rows.size();
  out.reserve(size);
  putLE(out, mRange.top);
  putLE(out, mRange.left);
  putLE(out, mRange.bottom);
  putLE(out, mRange.right);
  putLE(out, uint64_t(mColumns.size()));
  for (const auto& [key, column] : mColumns) {
    putLE(out, column.key);
    putLE(out, uint64_t(column.rows.size()));
    for (int32_t row : column.rows) putLE(out, row);
  }
  return out;
}

bool FilterState::deserialize(std::string_view bytes) {
  mColumns.clear();
  size_t at = 0;
  Range range;
  if (!getLE(bytes, at, range.top) || !getLE(bytes, at, range.left) || !getLE(bytes, at, range.bottom) ||
      !getLE(bytes, at, range.right)) {
    return false;
  }
  // The range is taken only once all four of its values were read.
  mRange = range;
  uint64_t columns = 0;
  if (!getLE(bytes, at, columns)) return false;
  // Counts come from a file: never trust them for sizes, only as loop bounds.
  for (uint64_t c = 0; c < columns; ++c) {
    FilterColumn column;
    uint64_t rows = 0;
    if (!getLE(bytes, at, column.key) || !getLE(bytes, at, rows)) return false;
    // Each row needs 4 bytes, so a count beyond what is left is refused before any allocation: 10
    // bytes left allow at most 2 rows.
    if (rows > (bytes.size() - at) / 4) return false;
    std::vector<int32_t> held(static_cast<size_t>(rows));
    for (int32_t& row : held) getLE(bytes, at, row);
    column.rows = RowSet(std::move(held));  // in whatever order they were written
    // The key is copied before the move; a repeated key replaces the column read earlier.
    uint64_t key = column.key;
    mColumns[key] = std::move(column);
  }
  return true;
}

bool FilterState::equals(const FilterState& other) const {
  if (!(mRange == other.mRange) || mColumns.size() != other.mColumns.size()) return false;
  for (const auto& [key, column] : mColumns) {
    auto it = other.mColumns.find(key);
    if (it == other.mColumns.end() || it->second.key != column.key || it->second.rows != column.rows) {
      return false;
    }
  }
  return true;
}

void FilterState::remapRows(const std::function<int64_t(int32_t)>& map) {
  for (auto& [key, column] : mColumns) column.rows.remap(map);
}

namespace {

// Rebuilds the column map with every key passed through `rekey`; a result of 0 drops it.
template <class F>
void rekeyColumns(std::unordered_map<uint64_t, FilterColumn>& columns, F rekey) {
  std::unordered_map<uint64_t, FilterColumn> out;
  for (auto& [key, column] : columns) {
    uint64_t to = rekey(key);
    // When two keys map to the same target, whichever is visited later wins.
    if (to == 0) continue;
    column.key = to;
    out[to] = std::move(column);
  }
  columns.swap(out);
}

}  // namespace

void FilterState::shiftColumns(int32_t position, int32_t count) {
  if (count <= 0) return;
  rekeyColumns(mColumns, [&](uint64_t key) -> uint64_t {
    int64_t col = posCol(key);
    if (col < position) return key;
    // col is 64-bit, so the sum cannot overflow: col = INT32_MAX - 1 with count 2 is dropped.
    if (col + count > INT32_MAX) return uint64_t(0);  // pushed beyond any column
    return cellPos(posRow(key), int32_t(col + count));
  });
}

void FilterState::dropColumns(int32_t first, int32_t last) {
  if (first > last) return;
  // Deleting columns 2..4 gives n = 3, so column 7 becomes column 4.
  const int32_t n = last - first + 1;
  rekeyColumns(mColumns, [&](uint64_t key) -> uint64_t {
    int32_t col = posCol(key);
    if (col < first) return key;
    if (col <= last) return 0;
    return cellPos(posRow(key), col - n);
  });
}
