// What a worker's table of repeated texts did lately for one column's texts, so that a
// column of texts nearly all new (a code, an id) can skip the table, which it would
// only fill with texts met once and so push the repeated ones out. After a window of
// WINDOW texts of the column nearly all new, its next PASS texts skip the table, and
// then the column is watched again.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

struct ColumnWatch {
  static constexpr uint32_t WINDOW = 1024, PASS = 65536;
  uint32_t seen = 0, missed = 0, passLeft = 0;
  // One text of the column went to the table: found there, or new (`miss`).
  void count(bool miss) {
    missed += miss;
    if (++seen < WINDOW) return;
    if (missed >= WINDOW - WINDOW / 16) passLeft = PASS;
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
