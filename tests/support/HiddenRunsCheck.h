// Whether a grid view's walks over rows step as the rows' heights say now: the view keeps
// runs of rows without height between rebuilds, and every change of which rows are hidden
// or where they stand must leave those runs true.
#pragma once
#include <string>

#include "grid/GridView.h"
#include "grid/HiddenRowRuns.h"

namespace testsupport {

// Empty when every step of the view's walks matches runs built afresh from the heights;
// otherwise the first row whose step differs.
inline std::string hiddenRunsMismatch(const CGridView& view) {
  HiddenRowRuns fresh;
  const int32_t rows = view.rowCount();
  fresh.build(rows, [&view](int32_t r) { return view.rowHeightOf(r); });
  for (int32_t r = 0; r < rows; ++r) {
    if (view.nextRow(r) != fresh.next(r))
      return "after row " + std::to_string(r) + " the view steps to " + std::to_string(view.nextRow(r)) +
             ", the heights say " + std::to_string(fresh.next(r));
    if (view.prevRow(r + 1) != fresh.prev(r + 1))
      return "before row " + std::to_string(r + 1) + " the view steps to " + std::to_string(view.prevRow(r + 1)) +
             ", the heights say " + std::to_string(fresh.prev(r + 1));
  }
  return {};
}

}  // namespace testsupport
