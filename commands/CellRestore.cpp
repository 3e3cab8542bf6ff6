#include "commands/CellRestore.h"

#include <new>

#include "store/pool/ReleaseBatch.h"

namespace {

// Records (and slots of the map) whose memory is asked for ahead of their turn.
constexpr size_t AHEAD = 16;

bool holdsPoolKey(const Cell& cell) { return isPoolKind(cell.kind) && cell.value != 0; }

}  // namespace

CellRestore::CellRestore(CDataCore& core, const CellRecord* records, size_t n, bool backwards, const TextMap& texts)
    : mCore(core), mRecords(records), mN(n), mBackwards(backwards), mTexts(texts) {
  if (n > UINT32_MAX) throw std::bad_alloc();  // a text's references are counted in 32 bits
  if (n == 0) return;
  mCore.beforeChange();
  countUses();
  takeReferences();
}

CellRestore::~CellRestore() {
  if (!mWritten) giveBack(mUses.size());
}

void CellRestore::countUses() {
  mUses.assign(mTexts.slotCount(), 0);
  for (size_t k = 0; k < mN; ++k) {
    if (k + AHEAD < mN && holdsPoolKey(mRecords[k + AHEAD].cell)) mTexts.prefetch(mRecords[k + AHEAD].cell.value);
    const Cell& cell = mRecords[k].cell;
    if (!holdsPoolKey(cell)) continue;
    const size_t slot = mTexts.slotFor(cell.value);
    if (slot == TextMap::NO_SLOT) mFates[cell.value] = KeyFate{true, 0};
    else ++mUses[slot];
  }
}

// Each text's references at once, walking the map; on failure those taken go back.
void CellRestore::takeReferences() {
  size_t slot = 0;
  try {
    for (; slot < mUses.size(); ++slot) {
      if (slot + AHEAD < mUses.size() && mUses[slot + AHEAD] != 0) {
        mTexts.prefetchBytes(slot + AHEAD);
        mCore.mPool.prefetch(mTexts.slotKey(slot + AHEAD));
      }
      if (mUses[slot] == 0) continue;
      const uint64_t key = mTexts.slotKey(slot);
      const std::string_view bytes = mTexts.slotBytes(slot);
      if (bytes.empty()) {
        mFates[key] = KeyFate{false, 0};
        continue;
      }
      const uint64_t held = mCore.mPool.intern(key, bytes.data(), bytes.size(), mUses[slot]);
      if (held == key) continue;
      try {
        mFates[key] = KeyFate{false, held};
      } catch (...) {
        mCore.mPool.releaseCounted(held, mUses[slot]);
        throw;
      }
    }
  } catch (...) {
    giveBack(slot);
    throw;
  }
}

// The references of the texts in slots [0, endSlot).
void CellRestore::giveBack(size_t endSlot) {
  for (size_t slot = 0; slot < endSlot; ++slot) {
    if (mUses[slot] == 0 || mTexts.slotBytes(slot).empty()) continue;
    mCore.mPool.releaseCounted(keyHeld(mTexts.slotKey(slot)), mUses[slot]);
  }
}

uint64_t CellRestore::keyHeld(uint64_t key) const {
  if (mFates.empty()) return key;
  auto it = mFates.find(key);
  return it == mFates.end() ? key : it->second.key;
}

// The saved cell as it is written: its key the one its reference was taken under.
Cell CellRestore::resolved(const Cell& saved) const {
  Cell cell = saved;
  if (!holdsPoolKey(cell) || mFates.empty()) return cell;
  auto it = mFates.find(cell.value);
  if (it == mFates.end()) return cell;
  if (it->second.missing) cell.kind = CELL_TEXT;
  cell.value = it->second.key;
  return cell;
}

void CellRestore::write() {
  if (mWritten) return;
  mWritten = true;
  // The old values go once every new one is in, many keys at random in the pool's order.
  ReleaseBatch released(mCore.mPool, mN);
  for (size_t k = 0; k < mN; ++k) {
    const CellRecord& r = at(k);
    const Cell cell = resolved(r.cell);
    const uint64_t old = mCore.inSheet(r.row, r.col) ? mCore.placeCell(r.row, r.col, cell)
                         : holdsPoolKey(cell)        ? cell.value
                                                     : 0;
    if (old != 0) released.add(old);
  }
}
