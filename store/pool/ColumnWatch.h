// What a worker's table of repeated texts did lately for one column's texts, so that a
// column of texts nearly all new (a code, an id) can skip the table, which it would
// only fill with texts met once and so push the repeated ones out. After two windows in
// a row of WINDOW texts of the column nearly all new, its next PASS texts skip the table,
// and then the column is watched again (one such window then passes it again). One
// window is not enough: a table that has only begun misses the texts of a column of
// some thousands of values as it misses a code's, and the second window, with the
// first's texts in the table, tells them apart. Once the table has spilled (it could
// not keep all the texts that repeat), a window of half new texts passes the column
// too: its values are more than the table holds, and each of its texts would cost a
// look-up that misses as often as not and a place it keeps only until the next spill.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

struct ColumnWatch {
  static constexpr uint32_t WINDOW = 1024, PASS = 65536;
  uint32_t seen = 0, missed = 0, passLeft = 0;
  bool newBefore = false;  // the window before was nearly all new
  // One text of the column went to the table: found there, or new (`miss`); `spilled`:
  // the table has spilled.
  void count(bool miss, bool spilled = false) {
    missed += miss;
    if (++seen < WINDOW) return;
    const bool allNew = missed >= WINDOW - WINDOW / 16;
    if ((allNew && newBefore) || (spilled && missed >= WINDOW / 2)) passLeft = PASS;
    newBefore = allNew;
    seen = missed = 0;
  }
};

// The watches of a worker's first WATCHED columns (later columns always use the table),
// held in place: a field's watch is an index away.
class ColumnWatches {
 public:
  static constexpr size_t WATCHED = 256;
  ColumnWatch* of(size_t column) { return column < WATCHED ? &mWatch[column] : nullptr; }

 private:
  std::array<ColumnWatch, WATCHED> mWatch{};
};
