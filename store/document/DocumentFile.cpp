// The ".mvt" document file: the checks of its head and of its pool entries and the
// progress plan of its reader (declared in DocumentFile.h). The file is written by
// DocumentWrite.cpp, read by DocumentRead.cpp (its pool section by PoolSection.cpp) and
// appended to a sheet by DocumentAppend.cpp.
#include "store/document/DocumentFile.h"

#include <algorithm>

namespace docfile {

bool checkHead(const DocHeader& head, uint64_t fileSize, Layout& out) {
  constexpr uint64_t LIMIT = uint64_t(INT32_MAX);
  if (fileSize < HEAD_BYTES) return false;
  if (head.mRowCount > LIMIT || head.mColCount > LIMIT) return false;
  if (head.mRowCount > 0 && head.mColCount == 0) return false;
  // Both counts are below 2^31, so R x C fits; x 10 is checked against the file.
  uint64_t cells = head.mRowCount * head.mColCount;
  if (cells > (fileSize - HEAD_BYTES) / CELL_BYTES) return false;
  out.rows = head.mRowCount;
  out.cols = head.mColCount;
  out.rowBytes = head.mColCount * CELL_BYTES;
  out.cellBytes = cells * CELL_BYTES;
  out.poolStart = HEAD_BYTES + out.cellBytes;
  out.fileSize = fileSize;
  return true;
}

bool checkEntry(uint64_t key, uint64_t len, uint64_t offset, uint64_t fileSize) {
  if (key == 0 || len < COUNT_BYTES) return false;
  if (offset > fileSize || fileSize - offset < ENTRY_HEAD_BYTES) return false;
  return len <= fileSize - offset - ENTRY_HEAD_BYTES;
}

ReadProgress planReadProgress(uint64_t rows, uint64_t cellBytes, int64_t poolBytes, uint64_t poolSection) {
  ReadProgress plan;
  double cells = double(cellBytes);
  double pool = poolBytes <= 0 ? 0.0 : double(std::min(uint64_t(poolBytes), poolSection));
  if (cells + pool > 0) plan.share = cells * 90.0 / (cells + pool);
  if (plan.share > 0) {
    double step = double(rows) / plan.share;  // at most 1.2 x rows: fits
    plan.rowStep = int64_t(step);
  }
  double rest = 90.0 - plan.share;
  if (pool > 0 && rest > 0) {
    double h = pool / rest;
    plan.poolStep = h < double(INT32_MAX) ? int32_t(h) : INT32_MAX;
  }
  return plan;
}

}  // namespace docfile
