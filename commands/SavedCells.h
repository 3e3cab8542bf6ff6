// SavedCells: the cells a command takes out of the sheet, kept so that undo can write
// them back exactly: each cell with its own flag byte (or 0xFF), the texts of their keys,
// and the computed values of the formula cells among them.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "commands/CellRecord.h"
#include "commands/CellRestore.h"
#include "store/pool/TextMap.h"
#include "store/sheet/DataCore.h"

struct SavedCells {
  std::vector<CellRecord> cells;
  TextMap texts;
  std::unordered_map<uint64_t, double> formulaValues;  // cellPos -> computed value

  // Saves cell (row, col) as it is now, with its own flag byte when `keepOwnFlag`, else
  // with 0xFF (writing it back keeps the destination's flag). All-zero cells are skipped
  // when `skipEmpty`.
  void save(const CDataCore& core, int32_t row, int32_t col, bool keepOwnFlag, bool skipEmpty) {
    Cell c = *core.cellAt(row, col);
    if (skipEmpty && c.isZero()) return;
    if (!keepOwnFlag) c.flag = CELL_FLAG_KEEP;
    keepCellText(core, c, texts);
    if (c.kind == CELL_FORMULA) {
      auto it = core.mFormulaValues.find(cellPos(row, col));
      if (it != core.mFormulaValues.end()) formulaValues.emplace(it->first, it->second);
    }
    cells.push_back(CellRecord{row, col, c});
  }

  // The cells save() keeps of rows [top, bottom] and columns [left, right] of the sheet
  // (those not all zero); none when the rectangle is empty.
  static size_t countSaved(const CDataCore& core, int32_t top, int32_t bottom, int32_t left, int32_t right) {
    size_t n = 0;
    for (int32_t r = top; r <= bottom; ++r) {
      const Cell* row = core.mDatas[r];
      for (int32_t c = left; c <= right; ++c) n += !row[c].isZero();
    }
    return n;
  }
  // Room for `more` cells beyond those saved. A command saving millions of cells asks
  // for it first (countSaved), so that each record is written once and not copied
  // again on every doubling of the list. Throws std::bad_alloc with nothing changed.
  void reserve(size_t more) { cells.reserve(cells.size() + more); }
  // save(core, row, col, true, true) of the cells of that rectangle, row by row, the
  // texts of the cells a few rows ahead asked for meanwhile.
  void saveRect(const CDataCore& core, int32_t top, int32_t bottom, int32_t left, int32_t right) {
    for (int32_t r = top; r <= bottom; ++r) {
      if (int64_t{r} + int64_t{KEEP_AHEAD_ROWS} <= bottom) {
        const Cell* ahead = core.mDatas[r + int32_t{KEEP_AHEAD_ROWS}];
        for (int32_t c = left; c <= right; ++c) prefetchCellText(core, ahead[c], texts);
      }
      for (int32_t c = left; c <= right; ++c) save(core, r, c, true, true);
    }
  }

  // Writes every saved cell back (last saved first, so a cell saved twice ends with its
  // first content), then the formula values.
  void restore(CDataCore& core) const {
    restoreCells(core, cells.data(), cells.size(), true, texts);  // may fail: before any cell is written
    restoreValues(core);
  }
  // restore() in two steps, for a command that changes the sheet's size in between: the
  // references taken (may fail), then the cells written and the values.
  CellRestore restoring(CDataCore& core) const { return {core, cells.data(), cells.size(), true, texts}; }
  void restoreValues(CDataCore& core) const {
    for (const auto& [pos, value] : formulaValues) core.mFormulaValues[pos] = value;
  }

  void clear() {
    cells.clear();
    texts.clear();
    formulaValues.clear();
  }
  bool empty() const { return cells.empty(); }
};
