/*
 * Groups sheet rows by a file name made from their key-column texts, then writes each group to its
 * own CSV file through SafeSave, several groups at once. classifyRows calls classifyFileName for
 * each data row and keeps the groups in first-seen order. writeClassified builds the header line
 * once and spreads the groups over threads with parallelChunks. It then returns the names of the
 * files whose write failed.
 */
#include "store/text/ClassifySave.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "store/file/SafeSave.h"
#include "store/memory/Parallel.h"
#include "store/sheet/DataCore.h"

namespace {

bool forbiddenInName(char16_t c) {
  switch (c) {
    case u'"':
    case u'|':
    case u'\\':
    case u'/':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'*': return true;
    default: return false;
  }
}

}  // namespace

std::u16string classifyFileName(const CDataCore& sheet, int32_t row, const std::vector<int32_t>& keyCols) {
  std::u16string name;
  std::u16string scratch;
  // Key columns outside the sheet add nothing, so a row whose keys are all out of range or empty
  // gets the empty name, which classifyFilePath turns into ".csv".
  for (int32_t col : keyCols) {
    if (!sheet.inSheet(row, col)) continue;
    // scratch is one buffer reused by cellTextView for every key column of the row.
    for (char16_t c : sheet.cellTextView(sheet.mDatas[row][col], scratch))
      if (!forbiddenInName(c)) name.push_back(c);
  }
  return name;
}

std::vector<ClassifyGroup> classifyRows(const CDataCore& sheet, const std::vector<int32_t>& keyCols,
                                        int32_t firstRow) {
  std::vector<ClassifyGroup> groups;
  std::unordered_map<std::u16string, size_t> byName;
  // Row 0 is the header row, so the scan never starts below 1: a firstRow of 0 or -5 starts at row
  // 1.
  for (int32_t r = firstRow < 1 ? 1 : firstRow; r < static_cast<int32_t>(sheet.mRowCount); ++r) {
    std::u16string name = classifyFileName(sheet, r, keyCols);
    // try_emplace moves the name in only when it is new, pairing it with the next group index; a
    // name seen before finds its earlier group. With names A, B, A on rows 1 to 3, the result is A
    // {1, 3} followed by B {2}.
    auto [it, added] = byName.try_emplace(std::move(name), groups.size());
    // The group copies its name from the map key because the local name has already been moved
    // from.
    if (added) groups.push_back(ClassifyGroup{it->first, {}});
    groups[it->second].rows.push_back(r);
  }
  return groups;
}

std::u16string classifyFilePath(const std::u16string& folder, const std::u16string& name) {
  std::u16string path = folder;
  // A separator is added unless the folder already ends in '/' or '\'; an empty folder gives
  // "/name.csv".
  if (path.empty() || (path.back() != u'/' && path.back() != u'\\')) path += u'/';
  return path + name + u".csv";
}

namespace {

// One group's file; false when it cannot be created or written completely (an old file
// of that name then stays as it was). Reads the sheet only, so several groups are
// written at once.
bool writeGroup(CDataCore& sheet, const ClassifyGroup& group, const std::u16string& folder,
                const std::string& header) {
  SafeSave save(classifyFilePath(folder, group.name));
  FILE* f = save.file();
  if (!f) return false;
  // With no header the write counts as done. From here on, ok gates every later write and the
  // commit.
  bool ok = header.empty() || std::fwrite(header.data(), 1, header.size(), f) == header.size();
  std::string block;
  for (size_t i = 0; ok && i < group.rows.size(); ++i) {
    block += sheet.rowToCsvLine(group.rows[i]);
    // Lines are gathered until the block reaches 1 MiB (1 << 20 bytes), and the last row flushes
    // what is left. A group with no rows writes only the header.
    if (block.size() >= (1u << 20) || i + 1 == group.rows.size()) {
      ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
      block.clear();
    }
  }
  return ok && save.commit();
}

}  // namespace

std::vector<std::u16string> writeClassified(CDataCore& sheet, const std::vector<ClassifyGroup>& groups,
                                            const std::u16string& folder, bool withHeader) {
  // Built once and only read by every thread.
  const std::string header = withHeader ? sheet.rowToCsvLine(1) : std::string();
  // Entries are uint8_t rather than bool: std::vector<bool> packs bits, so neighbouring groups
  // written from different threads would share a byte.
  std::vector<uint8_t> written(groups.size(), 0);
  size_t rows = 0;
  for (const ClassifyGroup& group : groups) rows += group.rows.size();
  // The part count follows the total row count (threadCount with 1 << 16) and is capped at one
  // part per group.
  const unsigned parts = static_cast<unsigned>(std::min<size_t>(groups.size(), threadCount(rows, 1 << 16)));
  parallelChunks(groups.size(), parts, [&](unsigned, size_t begin, size_t end) {
    for (size_t g = begin; g < end; ++g) written[g] = writeGroup(sheet, groups[g], folder, header);
  });
  std::vector<std::u16string> failed;
  for (size_t g = 0; g < groups.size(); ++g)
    if (!written[g]) failed.push_back(groups[g].name + u".csv");
  return failed;
}
