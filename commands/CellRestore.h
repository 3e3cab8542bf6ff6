// Writing saved cells back many at a time: what an edit command's undo and redo do with
// the cells and the texts it saved.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "commands/CellRecord.h"
#include "store/pool/TextMap.h"
#include "store/sheet/DataCore.h"

// Writes records[0..n) into the sheet as CDataCore::restoreCell does one at a time, in
// that order or `backwards` (a cell written twice ends with the content written last):
// a pool-kind key re-interned with its bytes from `texts` (a key missing there leaves
// the cell an empty text), the old value released, positions outside the sheet skipped.
//
// The constructor takes every reference the cells will hold, each text's at once in the
// map's order instead of one by one in the records' order; it throws std::bad_alloc with
// the pool as it was. write() then writes the cells, which cannot fail; the sheet may be
// resized in between (a record that lands outside gives its reference back). Destroyed
// unwritten, the references go back. Records and texts must stay as they are meanwhile.
class CellRestore {
 public:
  CellRestore(CDataCore& core, const CellRecord* records, size_t n, bool backwards, const TextMap& texts);
  ~CellRestore();
  CellRestore(const CellRestore&) = delete;
  CellRestore& operator=(const CellRestore&) = delete;

  void write();

 private:
  // What a record's key becomes where it is not simply kept: the map lacks it (the cell
  // becomes an empty text), its text is empty (the cell keeps its kind, value 0), or the
  // pool holds another text under it and stored this one under a later key.
  struct KeyFate {
    bool missing = false;
    uint64_t key = 0;
  };

  const CellRecord& at(size_t k) const { return mRecords[mBackwards ? mN - 1 - k : k]; }
  void countUses();
  void takeReferences();
  void giveBack(size_t endSlot);
  uint64_t keyHeld(uint64_t key) const;
  Cell resolved(const Cell& saved) const;

  CDataCore& mCore;
  const CellRecord* mRecords;
  size_t mN;
  bool mBackwards;
  const TextMap& mTexts;
  std::vector<uint32_t> mUses;                   // references to take, by the text's slot in the map
  std::unordered_map<uint64_t, KeyFate> mFates;  // by the records' key; few or none
  bool mWritten = false;
};

// A CellRestore written at once: the sheet as it is.
inline void restoreCells(CDataCore& core, const CellRecord* records, size_t n, bool backwards,
                         const TextMap& texts) {
  CellRestore(core, records, n, backwards, texts).write();
}
