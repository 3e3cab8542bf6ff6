// A set of row numbers, as a filter column keeps the rows it hides: distinct
// numbers held ascending in one array, so that a column hiding millions of rows
// costs 4 bytes a row, is built and compared in linear time, and walks in
// order. Rows added in ascending order (as a scan of the sheet finds them) cost
// a step each; one added before the last costs a move of those after it, so
// many such rows go in together through insertAll().
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class RowSet {
 public:
  using value_type = int32_t;
  using const_iterator = std::vector<int32_t>::const_iterator;
  using iterator = const_iterator;

  RowSet() = default;
  // The rows given, in any order; a row given twice is held once.
  RowSet(std::initializer_list<int32_t> rows) : mRows(rows) { normalize(); }
  explicit RowSet(std::vector<int32_t> rows) : mRows(std::move(rows)) { normalize(); }

  size_t size() const { return mRows.size(); }
  bool empty() const { return mRows.empty(); }
  const_iterator begin() const { return mRows.begin(); }
  const_iterator end() const { return mRows.end(); }
  const std::vector<int32_t>& rows() const { return mRows; }

  bool contains(int32_t row) const { return std::binary_search(mRows.begin(), mRows.end(), row); }

  void insert(int32_t row) {
    if (mRows.empty() || row > mRows.back()) {
      mRows.push_back(row);
      return;
    }
    auto at = std::lower_bound(mRows.begin(), mRows.end(), row);
    if (*at != row) mRows.insert(at, row);
  }

  // Adds every row of `rows` (any order, repeats allowed) in one merge.
  void insertAll(std::vector<int32_t> rows) {
    const size_t held = mRows.size();
    std::sort(rows.begin(), rows.end());
    mRows.insert(mRows.end(), rows.begin(), rows.end());
    std::inplace_merge(mRows.begin(), mRows.begin() + std::ptrdiff_t(held), mRows.end());
    mRows.erase(std::unique(mRows.begin(), mRows.end()), mRows.end());
  }

  // Every row r becomes map(r); a result below 0 or beyond the 32-bit range drops it.
  template <class Map>
  void remap(const Map& map) {
    size_t w = 0;
    for (int32_t row : mRows) {
      const int64_t to = map(row);
      if (to >= 0 && to <= INT32_MAX) mRows[w++] = int32_t(to);
    }
    mRows.resize(w);
    if (std::adjacent_find(mRows.begin(), mRows.end(), std::greater_equal<>()) != mRows.end())
      normalize();  // a map that reorders rows or makes two one
  }

  void clear() { mRows.clear(); }
  bool operator==(const RowSet& other) const { return mRows == other.mRows; }

 private:
  void normalize() {
    std::sort(mRows.begin(), mRows.end());
    mRows.erase(std::unique(mRows.begin(), mRows.end()), mRows.end());
  }

  std::vector<int32_t> mRows;  // ascending, no row twice
};
