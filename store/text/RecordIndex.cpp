/*
 * Reads a file's size and last write time through the Win32 attribute query, and uses that stamp
 * to decide whether a RecordIndex still matches its file. Lookups find the last mark at or before
 * a record, and replaceRange shifts or drops marks after a page is rewritten.
 */
#include "store/text/RecordIndex.h"

#include <algorithm>
#include <cassert>

#include "platform/FileIo.h"

bool fileStamp(const std::u16string& path, uint64_t& size, uint64_t& writeTime) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  // A folder is refused, so its attributes are never taken as a file's stamp.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  writeTime = (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
  return true;
}

bool RecordIndex::stamp() {
  if (fileStamp(path, size, writeTime)) return true;
  // Clearing on failure means a later fits() finds no marks and returns false.
  clear();
  return false;
}

bool RecordIndex::fits(const std::u16string& file, char delim, bool quotes, int32_t enc) const {
  if (marks.empty() || file != path || delim != delimiter || quotes != quoteDetect || enc != encoding) return false;
  uint64_t nowSize = 0, nowTime = 0;
  return fileStamp(path, nowSize, nowTime) && nowSize == size && nowTime == writeTime;
}

const RecordIndex::Mark* RecordIndex::nearest(uint64_t record) const {
  // upper_bound finds the first mark past `record`, so the mark before it is the answer. With
  // marks at 65537 and 131073, record 100000 gives 65537, and record 10 gives null.
  auto after =
      std::upper_bound(marks.begin(), marks.end(), record, [](uint64_t r, const Mark& m) { return r < m.record; });
  return after == marks.begin() ? nullptr : &*(after - 1);
}

void RecordIndex::replaceRange(uint64_t oldStart, uint64_t oldEnd, uint64_t newStart, uint64_t newEnd,
                               uint64_t oldRecords, uint64_t newRecords) {
  assert(oldStart <= oldEnd && oldStart <= newStart && newStart <= newEnd);
  std::vector<Mark> kept;
  kept.reserve(marks.size());
  for (const Mark& m : marks) {
    if (m.offset < oldStart) {
      kept.push_back(m);
    } else if (m.offset == oldStart) {
      kept.push_back(Mark{m.record, newStart});
    } else if (m.offset >= oldEnd) {
      // Subtracting oldEnd first cannot underflow, since offset >= oldEnd. For example, offset 500
      // with oldEnd 400 and newEnd 450 moves to 550. Marks strictly inside the old page fall
      // through and are dropped.
      kept.push_back(Mark{m.record - oldRecords + newRecords, m.offset - oldEnd + newEnd});
    }
  }
  marks = std::move(kept);
}
