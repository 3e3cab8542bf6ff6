// A saved cell of an edit command, and the rule by which commands keep the texts of the
// cells they save.
#pragma once
#include <cstdint>

#include "store/pool/TextMap.h"
#include "store/sheet/Cell.h"
#include "store/sheet/DataCore.h"

// A cell as a command saves it. Flag 0xFF (CELL_FLAG_KEEP) writes back keeping the
// destination's flag byte.
struct __attribute__((packed)) CellRecord {
  int32_t row;
  int32_t col;
  Cell cell;
};
static_assert(sizeof(CellRecord) == 18, "a cell in a record is 18 bytes");

// True when the cell's value may be a text key: every kind but integer and decimal,
// with a non-zero value.
inline bool holdsTextKey(const Cell& cell) {
  return cell.kind != CELL_INT64 && cell.kind != CELL_DOUBLE && cell.value != 0;
}

// Stores the pool bytes under the cell's value in `texts` when the value may be a text
// key and `texts` has no entry under it yet (the empty string when the pool has no such
// key).
inline void keepCellText(const CDataCore& core, const Cell& cell, TextMap& texts) {
  if (!holdsTextKey(cell) || texts.count(cell.value)) return;
  texts.emplace(cell.value, core.poolBytesView(cell.value));
}

// Asks the processor for what keepCellText reads first for `cell` (its slot in `texts`,
// the pool's table line of its key), so that a caller keeping the texts of many cells
// has the look-ups of cells some way ahead wait for memory meanwhile. Changes nothing.
inline void prefetchCellText(const CDataCore& core, const Cell& cell, const TextMap& texts) {
  if (!holdsTextKey(cell)) return;
  texts.prefetch(cell.value);
  core.mPool.prefetch(cell.value);
}

// Rows ahead of the one whose texts are kept that prefetchCellText asks for.
constexpr uint64_t KEEP_AHEAD_ROWS = 4;
