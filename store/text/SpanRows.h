// The rows that a span of the parallel import types from a guessed record start
// keeps until they go to the sheet's row array (SpanRows), and the lists that
// spans give back once their rows are in the sheet, for later spans to fill again
// (SpareRowLists).
//
// Included by the parallel import alone (FastImport.cpp), in an unnamed namespace as
// its other parts are (FieldTyper.h, ImportJob.h, PoolSizing.h, SpanRows.h): the
// import stays one translation unit, so that the compiler inlines across its parts as
// it did when they were one file (with external linkage it left the worker's table's
// add out of the typer and the stream's opening out of the span's loop).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "store/memory/LargeBlock.h"
#include "store/sheet/Cell.h"

namespace {

// The rows a span of a guessed start makes, in order, until they go to the
// sheet's row array: on large pages, as that array is, so that the hand-over
// costs the system a few faults.
class SpanRows {
 public:
  SpanRows() = default;
  SpanRows(SpanRows&& other) noexcept { swap(other); }
  SpanRows& operator=(SpanRows&& other) noexcept {
    SpanRows gone(std::move(other));
    swap(gone);
    return *this;
  }
  ~SpanRows() { largeblock::release(mRows, mRoom * sizeof(Cell*)); }

  // Room for `count` rows, or more: a block mapped from the system, which
  // gives its pages back when released (a smaller one would stay with the
  // C library's heap). False when it cannot be had.
  bool reserve(size_t count) {
    if (count <= mRoom) return true;
    count = std::max(count, largeblock::MAPPED_MIN / sizeof(Cell*));
    auto* grown = static_cast<Cell**>(largeblock::allocate(count * sizeof(Cell*)));
    if (grown == nullptr) return false;
    if (mSize != 0) std::memcpy(static_cast<void*>(grown), mRows, mSize * sizeof(Cell*));
    largeblock::release(mRows, mRoom * sizeof(Cell*));
    mRows = grown;
    mRoom = count;
    return true;
  }
  bool push(Cell* row) {
    if (mSize == mRoom && !reserve(mRoom * 2 + 1024)) return false;
    mRows[mSize++] = row;
    return true;
  }
  Cell* const* data() const { return mRows; }
  size_t size() const { return mSize; }
  void clear() { mSize = 0; }

 private:
  void swap(SpanRows& other) noexcept {
    std::swap(mRows, other.mRows);
    std::swap(mSize, other.mSize);
    std::swap(mRoom, other.mRoom);
  }
  Cell** mRows = nullptr;
  size_t mSize = 0;
  size_t mRoom = 0;
};

// Span row lists given back once their rows are in the sheet, for later
// spans to fill again: an import writes the pages of a few lists, not of one
// per span.
class SpareRowLists {
 public:
  SpanRows take() {
    const std::lock_guard<std::mutex> guard(mLock);
    if (mLists.empty()) return {};
    SpanRows list = std::move(mLists.back());
    mLists.pop_back();
    return list;
  }
  void give(SpanRows&& list) {
    list.clear();
    const std::lock_guard<std::mutex> guard(mLock);
    mLists.push_back(std::move(list));
  }
  void release() {
    const std::lock_guard<std::mutex> guard(mLock);
    mLists.clear();
  }

 private:
  std::mutex mLock;
  std::vector<SpanRows> mLists;
};

}  // namespace
