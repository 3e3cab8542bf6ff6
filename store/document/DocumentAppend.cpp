// Appending the rows of another ".mvt" document to a sheet: CDataCore::appendMvt.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/document/DocumentFile.h"
#include "store/document/DocumentIo.h"
#include "store/document/PoolSection.h"
#include "store/file/BlockIo.h"
#include "store/sheet/DataCore.h"

using namespace docfile;

namespace {

using TextBytes = std::unordered_map<uint64_t, std::string>;

// Puts another document's row (its C2 cells) into row r of the sheet, which is empty and
// at least as wide, and interns the texts of its cells from the other's pool. A key the
// other pool lacks (a damaged file) leaves an empty cell. The row-header cell is treated
// alike: it holds a height, but should a file give it a text key, that key must own a
// reference in this sheet's pool like any other.
void placeRow(CDataCore& core, uint64_t r, const Cell* src, uint64_t cols, const TextBytes& texts) {
  Cell* row = core.mDatas[r];
  std::memcpy(static_cast<void*>(row), src, cols * CELL_BYTES);
  uint64_t c = 0;
  try {
    for (; c < cols; ++c) {
      Cell& cell = row[c];
      const uint64_t key = cell.value;  // a copy: the packed field may be misaligned
      if (!isPoolKind(cell.kind) || key == 0) continue;
      auto it = texts.find(key);
      if (it == texts.end() || it->second.empty()) {
        cell.kind = CELL_TEXT;
        cell.value = 0;
      } else {
        cell.value = core.internBytes(key, it->second);
      }
    }
  } catch (...) {  // the cells not yet interned own no reference: emptied before the rollback
    std::memset(static_cast<void*>(row + c), 0, size_t(cols - c) * CELL_BYTES);
    throw;
  }
}

struct AppendProgress {
  int32_t from, to;
};

bool placeRows(CDataCore& core, BlockReader& in, const Layout& lay, const TextBytes& texts, std::vector<Cell>& row,
               bool repeated, AppendProgress pr, int32_t c);

// Steps 3 to 9 of appending a document. The sheet changes only once the other file has
// passed its checks and its pool has been read; a later failure takes the appended rows
// back out.
bool appendDocument(CDataCore& core, FILE* f, AppendProgress pr, const IoOptions& options) {
  uint64_t fileSize;
  if (!fileSizeOf(f, fileSize)) return false;
  BlockReader in(f, options.blockBytes ? options.blockBytes : BlockReader::DEFAULT_CAPACITY);
  DocHeader head;
  Layout lay;
  if (!in.copy(&head, HEAD_BYTES) || !checkHead(head, fileSize, lay)) return false;
  if (lay.rows <= 1 || lay.cols <= 1) return false;
  const uint64_t oldRows = core.mRowCount, oldCols = core.mColCount;
  const uint64_t n = std::max<uint64_t>(oldRows, 1);  // a sheet without rows gets row 0
  if (n + lay.rows - 1 > uint64_t(INT32_MAX)) return false;

  TextBytes texts;
  if (!in.seek(lay.poolStart)) return false;
  bool ok = readPoolSection(
      in, fileSize, [&](uint64_t key, const char* bytes, size_t len, uint64_t) { texts[key].assign(bytes, len); });
  if (!ok) return false;
  const int32_t c = (pr.to - pr.from) / 6;
  core.reportProgress(pr.from + c);

  std::vector<Cell> row(lay.cols);
  if (!in.seek(HEAD_BYTES + lay.rowBytes) || !in.copy(row.data(), lay.rowBytes)) return false;
  const bool repeated = oldCols == lay.cols && oldRows > 1 && !core.isHeaderEmpty() &&
                        std::memcmp(core.mDatas[1], row.data(), lay.rowBytes) == 0;
  // From here on the sheet changes: any failure, an exception included, takes the
  // appended rows and columns back out.
  try {
    return placeRows(core, in, lay, texts, row, repeated, pr, c);
  } catch (...) {
    core.resize(int32_t(oldRows), int32_t(oldCols));
    throw;
  }
}

// The rows of an append, placed below the sheet's (which grows to hold them); false
// after the sheet was put back to its old size when the file ends early.
bool placeRows(CDataCore& core, BlockReader& in, const Layout& lay, const TextBytes& texts, std::vector<Cell>& row,
               bool repeated, AppendProgress pr, int32_t c) {
  const uint64_t oldRows = core.mRowCount, oldCols = core.mColCount;
  const uint64_t n = std::max<uint64_t>(oldRows, 1);
  uint64_t dst = n;
  if (repeated) {
    core.resize(int32_t(n + lay.rows - 2), int32_t(oldCols));
  } else {
    core.resize(int32_t(n + lay.rows - 1), int32_t(std::max(oldCols, lay.cols)));
    placeRow(core, dst++, row.data(), lay.cols, texts);
  }

  int32_t a = pr.from + 2 * c;
  const int32_t m = (pr.to - a) / 10;
  const uint64_t step = lay.rows / 10;
  core.reportProgress(a);
  for (uint64_t i = 2; i < lay.rows; ++i) {
    if (!in.copy(row.data(), lay.rowBytes)) {
      core.resize(int32_t(oldRows), int32_t(oldCols));
      return false;
    }
    placeRow(core, dst++, row.data(), lay.cols, texts);
    if (step && i % step == 0) {
      core.reportProgress(a);
      a += m;
    }
  }
  return true;
}

}  // namespace

// Appends rows 1 on of another document (row 1 left out when it repeats the sheet's
// row 1), interning their texts into this sheet's pool. A refused, damaged or short file
// gives false with the sheet as it was. Progress from progressFrom to progressTo, the
// last report sent in every case once the file is open; resize failures are raised.
bool CDataCore::appendMvt(const std::u16string& path, int32_t progressFrom, int32_t progressTo) {
  beforeChange();
  const CheckOnExit check{*this, "an append of a document"};
  const RowsChangeScope rowsChange{*this};
  const IoOptions options = ioOptions();
  FileHandle f(openDocument(path));
  if (!f) return false;
  reportProgress(progressFrom);
  bool ok;
  try {
    ok = appendDocument(*this, f.get(), AppendProgress{progressFrom, progressTo}, options);
  } catch (...) {
    f.close();
    reportProgress(progressTo);
    throw;
  }
  f.close();
  reportProgress(progressTo);
  return ok;
}
