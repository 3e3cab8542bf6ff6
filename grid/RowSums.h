// The heights of a sheet's rows 1 .. rows - 1 as prefix sums over blocks of kBlock rows,
// so that the top of a row, the row at a content y and the next or previous row of some
// height are found in time that does not grow with the distance to them: a binary search
// over the block sums, then a walk of at most one block. Rows of no height (filtered out,
// hidden, or of a negative stored height) are passed over by the same searches, however
// long their runs are.
//
// Content y = 0 is the top of row 1; top(r) is the sum of the heights of rows 1 .. r - 1.
// Row heights are read through heightOf(r), the view's own measure, so that a block's
// rows need no copy of their own.
//
// Invariants: mStarts holds blocks + 1 sums, mStarts[b] being the sum of the heights of
// the rows before block b (block b holds rows 1 + b * kBlock .. (b + 1) * kBlock), so
// mStarts is non-decreasing and its last entry is the total; each sum was true for the
// heights of the rows when built with `stamp` (the sheet's row-layout version). The owner
// rebuilds whenever the stamp, the row count or the default height differ.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class RowSums {
 public:
  static constexpr int32_t kBlock = 64;

  // What the sums were built for: the sheet's row count, its row-layout version and the
  // height a row of stored height 0 has.
  struct Key {
    int32_t rows = -1;
    uint64_t stamp = 0;
    int32_t defaultHeight = 0;
    bool operator==(const Key&) const = default;
  };

  // Rebuilds from heightOf(r) for the rows 1 .. key.rows - 1; returns their total.
  template <typename HeightOf>
  int64_t build(const Key& key, HeightOf heightOf) {
    mKey = key;
    const int32_t last = std::max(key.rows - 1, 0);
    mStarts.assign(blocksOf(last) + 1, 0);
    int64_t sum = 0;
    for (int32_t r = 1; r <= last; ++r) {
      sum += heightOf(r);
      if (r % kBlock == 0 || r == last) mStarts[static_cast<size_t>((r - 1) / kBlock) + 1] = sum;
    }
    mValid = true;
    return sum;
  }

  void invalidate() { mValid = false; }
  bool validFor(const Key& key) const { return mValid && mKey == key; }
  int32_t rows() const { return mKey.rows; }
  int64_t total() const { return mStarts.empty() ? 0 : mStarts.back(); }

  // The top of row r: 0 for r <= 1, the total for r >= rows.
  template <typename HeightOf>
  int64_t top(int32_t r, HeightOf heightOf) const {
    if (r <= 1 || mStarts.empty()) return 0;
    if (r >= mKey.rows) return total();
    const int32_t b = (r - 1) / kBlock;
    int64_t y = mStarts[static_cast<size_t>(b)];
    for (int32_t s = 1 + b * kBlock; s < r; ++s) y += heightOf(s);
    return y;
  }

  // The first row whose bottom lies below y (the row of some height holding y); row 1
  // for y < 0; `rows` when y is at or past the total.
  template <typename HeightOf>
  int32_t rowAt(int64_t y, HeightOf heightOf) const {
    if (mKey.rows <= 1 || y >= total()) return std::max(mKey.rows, 1);
    if (y < 0) return 1;
    // The first block whose end lies below y holds the row.
    const auto end = std::upper_bound(mStarts.begin() + 1, mStarts.end(), y);
    const int32_t b = static_cast<int32_t>(end - mStarts.begin()) - 1;
    int64_t sum = mStarts[static_cast<size_t>(b)];
    const int32_t last = static_cast<int32_t>(std::min<int64_t>(mKey.rows - 1, int64_t(b + 1) * kBlock));
    for (int32_t r = 1 + b * kBlock; r < last; ++r) {
      sum += heightOf(r);
      if (sum > y) return r;
    }
    return last;
  }

  // The faults of the sums against heightOf (the first few), empty when they agree.
  template <typename HeightOf>
  std::string check(HeightOf heightOf) const {
    std::string faults;
    if (!mValid) return faults;
    const int32_t last = std::max(mKey.rows - 1, 0);
    const size_t blocks = blocksOf(last) + 1;
    if (mStarts.size() != blocks)
      return "row sums: " + std::to_string(mStarts.size()) + " block sums for " + std::to_string(last) + " rows\n";
    int64_t sum = 0;
    int faultsLeft = 4;
    for (int32_t r = 1; r <= last && faultsLeft > 0; ++r) {
      sum += heightOf(r);
      if (r % kBlock != 0 && r != last) continue;
      const int64_t kept = mStarts[static_cast<size_t>((r - 1) / kBlock) + 1];
      if (kept != sum) {
        faults += "row sums: rows 1.." + std::to_string(r) + " kept as " + std::to_string(kept) + ", measured " +
                  std::to_string(sum) + "\n";
        --faultsLeft;
        sum = kept;  // report each block's own fault once
      }
    }
    return faults;
  }

 private:
  static size_t blocksOf(int32_t rows) { return static_cast<size_t>((int64_t(rows) + kBlock - 1) / kBlock); }

  std::vector<int64_t> mStarts;
  Key mKey;
  bool mValid = false;
};
