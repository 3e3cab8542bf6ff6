// Writing a ".mvt" document: CDataCore::write, the whole sheet or its shown rows.
#include <cstring>
#include <string>

#include "store/document/DocumentFile.h"
#include "store/file/BlockIo.h"
#include "store/file/SafeSave.h"
#include "store/memory/Parallel.h"
#include "store/pool/KeyCounts.h"
#include "store/pool/TextKey.h"
#include "store/sheet/DataCore.h"

using namespace docfile;

namespace {

// One pool entry: key, L (the stored bytes and the count), the bytes, the count.
void putEntry(BlockWriter& out, uint64_t key, const char* bytes, size_t len, uint64_t count) {
  const uint64_t stored = uint64_t(len) + COUNT_BYTES;
  constexpr size_t FRAME = ENTRY_HEAD_BYTES + COUNT_BYTES;
  if (out.capacity() >= FRAME && len <= out.capacity() - FRAME) {
    char* p = out.space(FRAME + len);  // one bounds check for the whole entry
    std::memcpy(p, &key, 8);
    std::memcpy(p + 8, &stored, 8);
    std::memcpy(p + ENTRY_HEAD_BYTES, bytes, len);
    std::memcpy(p + ENTRY_HEAD_BYTES + len, &count, 8);
    return;
  }
  out.put64(key);
  out.put64(uint64_t(len) + COUNT_BYTES);
  out.put(bytes, len);
  out.put64(count);
}

// The state of the filter goes into the pool under slot 6, or slot 6 is emptied.
void storeFilterState(CDataCore& core) {
  AttrSlot& slot = core.mAttrs[ATTR_FILTER];
  if (core.mFilter.active()) {
    std::string bytes = core.mFilter.serialize();
    const uint64_t key = core.internBytes(fnv1a64(bytes.data(), bytes.size()), bytes);  // may throw: first
    if (slot.value) core.release(slot.value);
    slot.value = key;
  } else if (slot.value) {
    core.release(slot.value);
    slot.value = 0;
  }
}

// Rows that a filtered save keeps: the header row and every row not hidden.
bool shownRow(const CDataCore& core, uint64_t r) { return r == 0 || core.mDatas[r][0].flag == 0; }

// Writes the rows for which keep(r) holds, reporting progress on the sheet's row count.
template <class Keep>
void putRows(CDataCore& core, BlockWriter& out, int64_t& counter, Keep&& keep) {
  if (core.mColCount == 0) return;
  const uint64_t rows = core.mRowCount, rowBytes = core.mColCount * CELL_BYTES;
  const uint64_t step = rows / 70;
  for (uint64_t r = 0; r < rows && out.ok(); ++r) {
    if (!keep(r)) continue;
    out.put(core.mDatas[r], rowBytes);
    if (step && r % step == 0) core.reportProgress(counter++);
  }
}

bool writeWhole(CDataCore& core, BlockWriter& out, int64_t& counter) {
  storeFilterState(core);
  DocHeader head = core;
  if (head.mColCount == 0) head.mRowCount = 0;  // rows without cells carry nothing
  out.put(&head, HEAD_BYTES);
  core.reportProgress(10);
  putRows(core, out, counter, [](uint64_t) { return true; });
  const size_t step = core.mPool.size() / 20;
  size_t k = 0;
  core.mPool.forEach([&](uint64_t key, const char* bytes, size_t len, uint64_t count) {
    if (!out.ok()) return;
    putEntry(out, key, bytes, len, count);
    if (step && k % step == 0) core.reportProgress(counter++);
    ++k;
  });
  return out.flush();
}

// Counts the references that the shown rows from..to-1 hold.
void countRows(const CDataCore& core, uint64_t from, uint64_t to, KeyCounts& counts) {
  const uint64_t cols = core.mColCount;
  for (uint64_t r = from; r < to; ++r) {
    if (!shownRow(core, r)) continue;
    const Cell* row = core.mDatas[r];
    for (uint64_t c = 0; c < cols; ++c)
      if (isPoolKind(row[c].kind)) counts.add(row[c].value);
  }
}

// References that the shown rows and the text attribute slots (the filter's excepted)
// hold, per pool key; keys without a pool entry are not counted. Large sheets are
// counted by a few threads, each over its own rows.
void countShownTexts(const CDataCore& core, const IoOptions& options, KeyCounts& counts) {
  const uint64_t rows = core.mColCount ? core.mRowCount : 0;
  const unsigned threads = options.parallel ? threadCount(rows, 50000, options.threads) : 1;
  parallelChunks(rows, threads, [&](unsigned, size_t from, size_t to) { countRows(core, from, to, counts); });
  for (int32_t slot = 0; slot < ATTR_SLOT_COUNT; ++slot)
    if (slot != ATTR_FILTER && isTextAttr(slot)) counts.add(core.mAttrs[slot].value);
}

// The filtered save: shown rows only, slot 6 empty, and only the texts those rows and
// the document scripts use, with their counts recounted, so that nothing of the hidden
// rows (nor the filter state naming them) reaches the file.
bool writeShown(CDataCore& core, BlockWriter& out, const IoOptions& options, int64_t& counter) {
  DocHeader head = core;
  uint64_t shown = 0;
  for (uint64_t r = 0; head.mColCount && r < core.mRowCount; ++r) shown += shownRow(core, r);
  head.mRowCount = shown;
  head.mAttrs[ATTR_FILTER].value = 0;
  KeyCounts counts(core.mPool);
  countShownTexts(core, options, counts);
  int64_t poolBytes;
  const size_t entries = counts.counted(poolBytes);
  head.mPoolBytes = poolBytes;
  out.put(&head, HEAD_BYTES);
  core.reportProgress(10);
  putRows(core, out, counter, [&](uint64_t r) { return shownRow(core, r); });
  const size_t step = entries / 20;
  size_t k = 0;
  core.mPool.forEach([&](uint64_t key, const char* bytes, size_t len, uint64_t) {
    const uint64_t count = counts.get(key);
    if (!count || !out.ok()) return;
    putEntry(out, key, bytes, len, count);
    if (step && k % step == 0) core.reportProgress(counter++);
    ++k;
  });
  return out.flush();
}

}  // namespace

// Creates or replaces the file and writes the head, the rows and the pool entries;
// all = false writes the filtered save (writeShown). Progress 0, 10, one report per
// 1/70 of the rows and per 1/20 of the entries, then 100 once the file is in place. A
// write that fails (a short write, an allocation failure) ends without the final 100:
// the caller closes its progress display. A file that cannot be created gives false
// without any report.
//
// The document is written beside the old file and replaces it only once all of it is
// on the disk: a failed save (an exception included) leaves the old file whole and no
// part of the new one.
bool CDataCore::write(const std::u16string& path, bool all) {
  beforeChange();
  const IoOptions options = ioOptions();
  SafeSave save(path);
  if (!save) return false;
  reportProgress(0);
  bool ok;
  try {
    BlockWriter out(save.file(), options.blockBytes ? options.blockBytes : BlockWriter::DEFAULT_CAPACITY);
    int64_t counter = 10;
    ok = all ? writeWhole(*this, out, counter) : writeShown(*this, out, options, counter);
    ok = out.flush() && ok;
  } catch (...) {  // out of memory
    save.discard();
    throw;
  }
  ok = ok && save.commit();
  if (ok) reportProgress(100);
  return ok;
}
