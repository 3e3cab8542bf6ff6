// Row blocks: small rows from slabs, large ones from the C library, and both
// freed and grown through the same calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/FileIo.h"
#include "store/memory/RowSlab.h"
#include "store/sheet/Cell.h"
#include "store/sheet/RowAlloc.h"

namespace {

bool allZero(const Cell* row, size_t cells) {
  const char* p = reinterpret_cast<const char*>(row);
  for (size_t i = 0; i < cells * sizeof(Cell); ++i)
    if (p[i]) return false;
  return true;
}

TEST(RowSlab, RowsAreZeroPackedAndFreedThroughOneCall) {
  struct Case {
    size_t cells;
  } cases[] = {
      {0}, {1}, {11}, {rowslab::SLAB_ROW_LIMIT / sizeof(Cell)}, {rowslab::SLAB_ROW_LIMIT / sizeof(Cell) + 1}};
  for (const Case& c : cases) {
    Cell* row = rowalloc::allocRow(c.cells);
    ASSERT_NE(row, nullptr) << c.cells;
    EXPECT_TRUE(allZero(row, c.cells)) << c.cells;
    std::memset(row, 0x5A, c.cells * sizeof(Cell));
    rowalloc::freeRow(row);
  }
#if !defined(__SANITIZE_ADDRESS__)
  Cell* a = rowalloc::allocRow(11);
  Cell* b = rowalloc::allocRow(11);
  EXPECT_TRUE(rowslab::owns(a));
  EXPECT_EQ(reinterpret_cast<char*>(b) - reinterpret_cast<char*>(a), 110) << "no header between rows";
  rowalloc::freeRow(a);
  rowalloc::freeRow(b);
#endif
}

TEST(RowSlab, GrowingKeepsTheCellsAndZeroFillsTheRest) {
  for (size_t to : {size_t(20), size_t(100000)}) {
    Cell* row = rowalloc::allocRow(3);
    row[2].kind = 1;
    row[2].value = 77;
    Cell* grown = rowalloc::reallocRow(row, 3, to);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[2].kind, 1);
    EXPECT_EQ(uint64_t(grown[2].value), 77u);
    EXPECT_TRUE(allZero(grown + 3, to - 3)) << to;
    Cell* shrunk = rowalloc::reallocRow(grown, to, 2);
    ASSERT_NE(shrunk, nullptr);
    Cell* again = rowalloc::reallocRow(shrunk, 2, 5);
    EXPECT_TRUE(allZero(again + 2, 3)) << "cells dropped by a shrink come back empty";
    rowalloc::freeRow(again);
  }
}

// Rows made on worker threads that have ended, one at a time or in runs (of which
// the rows not handed out are freed by the thread that took the run), freed on
// another thread: every slab goes once its last row does (checked by the sanitizer
// and leak builds elsewhere; here, that nothing faults and ownership stays right).
TEST(RowSlab, RowsOutliveTheThreadsThatMadeThem) {
  constexpr size_t kRows = 200001, kRun = 64;  // the last run has rows left over
  for (bool runs : {false, true}) {
    SCOPED_TRACE(runs ? "in runs" : "one at a time");
    if (runs && !rowalloc::inRuns(11, kRun)) continue;  // a checked build makes each row alone
    std::vector<Cell*> rows(4 * kRows);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
      workers.emplace_back([&rows, t, runs] {
        Cell* run = nullptr;
        size_t left = 0;
        for (size_t i = 0; i < kRows; ++i) {
          if (!runs) {
            rows[size_t(t) * kRows + i] = rowalloc::allocRow(11);
            continue;
          }
          if (left == 0) {
            run = rowalloc::allocRows(11, kRun);
            left = kRun;
            ASSERT_TRUE(allZero(run, 11 * kRun));
          }
          rows[size_t(t) * kRows + i] = run;
          run += 11;
          --left;
        }
        for (; left != 0; --left, run += 11) rowalloc::freeRow(run);
      });
    for (auto& w : workers) w.join();
    for (Cell* r : rows) {
      ASSERT_NE(r, nullptr);
      r[10].kind = 2;
    }
    for (Cell* r : rows) rowalloc::freeRow(r);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_FALSE(rowslab::owns(rows.front())) << "its slab is unmapped once empty";
    EXPECT_FALSE(rowslab::owns(rows.back()));
#endif
  }
}

// Threads that map slabs at once, while another thread maps and unmaps memory of
// its own (as thread stacks and large buffers come and go): none of them is
// refused a row because another mapping took the place its slab was to go.
TEST(RowSlab, ThreadsMappingTogetherEachGetTheirSlabs) {
  constexpr int kThreads = 16, kRows = 64;
  const size_t cells = rowslab::SLAB_ROW_LIMIT / sizeof(Cell);  // a few rows fill a slab
  std::vector<Cell*> rows(size_t(kThreads) * kRows);
  std::atomic<int> ready{0};
  std::atomic<bool> done{false};
  std::thread noise([&] {
    while (!done.load()) {
      void* p = VirtualAlloc(nullptr, 2 * rowslab::SLAB_BYTES, MEM_RESERVE, PAGE_NOACCESS);
      std::this_thread::yield();
      if (p) VirtualFree(p, 0, MEM_RELEASE);
    }
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) {
      }
      for (int i = 0; i < kRows; ++i) rows[size_t(t) * kRows + i] = rowalloc::allocRow(cells);
    });
  for (auto& w : workers) w.join();
  done = true;
  noise.join();
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_NE(rows[i], nullptr) << "row " << i;
  for (Cell* r : rows) rowalloc::freeRow(r);
}

}  // namespace
