// Rows of the sheet and their pointer arrays: small rows from slabs, large arrays on
// large pages, every allocation counted by the store's failure hook (store/memory/Alloc.h).
#pragma once
#include <cstddef>

#include "store/memory/Alloc.h"

struct Cell;

namespace rowalloc {

// A zero-filled row of `cells` cells (a row of 0 cells is a valid non-null block), or
// null when the allocation fails.
Cell* allocRow(size_t cells);
// Whether allocRows() gives rows of `cells` cells `count` at a time (from slabs);
// otherwise each row is allocated alone.
bool inRuns(size_t cells, size_t count);
// `count` zero-filled rows of `cells` cells back to back, each freed on its own with
// freeRow(), where inRuns(cells, count); null when the allocation fails.
Cell* allocRows(size_t cells, size_t count);
// Resizes a row, zero-filling the cells added; null (old row untouched) on failure.
Cell* reallocRow(Cell* row, size_t oldCells, size_t newCells);
void freeRow(Cell* row);
// The memory a row of `cells` cells holds: its cells exactly for a slab row, the
// C library's block and head otherwise.
size_t rowFootprint(const Cell* row, size_t cells);

// A row-pointer array of `count` entries (contents undefined), or null on failure. A
// large one lies on large pages where the system has them, and a grown one keeps room
// to grow in place. Only these three functions may make, resize or free one.
Cell** allocArray(size_t count);
Cell** reallocArray(Cell** array, size_t oldCount, size_t newCount);
void freeArray(Cell** array);

// The hook counting row allocations only (allocfail::failNth(n, allocfail::ROWS)).
inline void failNth(int64_t n) { allocfail::failNth(n, allocfail::ROWS); }

}  // namespace rowalloc
