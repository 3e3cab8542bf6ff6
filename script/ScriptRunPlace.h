// Where a run over the sheet's cells (F5, F8) stands. A script that inserts rows or
// columns at or before the running cell moves that cell; the place moves with it, so the
// run goes on after the cell instead of reaching it again. Header-only.
#pragma once
#include <cstdint>

struct ScriptRunPlace {
  bool active = false;     // a run over the cells is under way
  bool selection = false;  // F8: the bounds below are fixed and move with their cells
  int64_t row = 0, col = 0;
  int64_t left = 0, bottom = 0, right = 0;  // F8's first column, last row and last column

  // `count` rows (or columns) were inserted at `at`: every place at or after it moves.
  void inserted(bool rows, int64_t at, int64_t count) {
    if (!active || count <= 0) return;
    auto move = [&](int64_t& v) {
      if (v >= at) v += count;
    };
    if (rows) {
      move(row);
      if (selection) move(bottom);
    } else {
      move(col);
      if (selection) {
        move(left);
        move(right);
      }
    }
  }
};
