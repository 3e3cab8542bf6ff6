// The key under which a compiled exprtk script is kept for reuse (see ExprtkCache.h):
// the text with every reference replaced by its distance from the running cell, its
// letter case, kind, whether it is bound and its range size, and the sheet's bounds. A
// reference inside what the fill series takes for a literal (the A1 of 2A1, which exprtk
// reads as 2 * A1) is kept as written, as a fill leaves it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/ExprtkBinding.h"

// False when the text must be compiled afresh each time: it declares local variables
// (exprtk keeps an uninitialised one's value between evaluations), holds the key's
// marker bytes, or names a reference that could not be shifted safely (more than two
// column letters, mixed letter case, a leading zero in its row), or a reference kept as
// written shares its name, letter case aside, with one that moves.
bool exprtkCacheKey(const std::string& text, const std::vector<BoundRef>& refs, int32_t row, int32_t col,
                    int32_t lastRow, int32_t lastCol, std::string& key);
