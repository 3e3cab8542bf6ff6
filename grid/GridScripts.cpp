/*
 * Implements the script document interface by forwarding each call to the grid it wraps. Save and
 * save-as turn the grid's result into 1 or 0. Open first asks the document host whether the
 * current document may be replaced. Insert and both sorts invalidate the grid before running, and
 * attachScripts binds the grid's script document to the script hosts.
 */
#include "grid/GridScripts.h"

#include "grid/DocumentHost.h"
#include "grid/Grid.h"

CGridOps& CGridScriptDocument::scriptOps() { return mGrid.mOps; }
int32_t CGridScriptDocument::save() { return mGrid.save() ? 1 : 0; }
int32_t CGridScriptDocument::saveAs(const std::u16string& path) { return mGrid.saveAs(path) ? 1 : 0; }
void CGridScriptDocument::progress(int32_t percent) {
  // The grid's progress call receives the address of the grid's core as a 64-bit value, along with
  // the percentage.
  mGrid.progress(reinterpret_cast<uint64_t>(&mGrid.mCore), percent);
}
bool CGridScriptDocument::open(const std::u16string& path) {
  // When the host refuses the replacement, the grid is left untouched and the script sees false.
  if (!documentHost().mayReplaceDocument(&mGrid)) return false;
  mGrid.open(path);
  return true;
}
// A failure of these three goes on to the script's callback, which reports it and gives
// the script the function's failure result (script/HostCall.h).
void CGridScriptDocument::insert(int32_t count) {
  // Invalidating first means the grid is already marked for repaint even if the insert throws.
  mGrid.invalidate();
  mGrid.insertOrThrow(count);
}
void CGridScriptDocument::sortAscending() {
  mGrid.invalidate();
  mGrid.mOps.sort(true, true);
}
void CGridScriptDocument::sortDescending() {
  mGrid.invalidate();
  mGrid.mOps.sort(false, true);
}
void CGridScriptDocument::scrollToCell(int32_t row, int32_t col) { mGrid.mView.scrollToCell(cellPos(row, col)); }
void CGridScriptDocument::repaint() { mGrid.invalidate(); }
CCText* CGridScriptDocument::outputEditor() { return &mGrid.mOutput; }
void CGridScriptDocument::showOutput() {
  if (mGrid.mOutputDlg) ShowWindow(mGrid.mOutputDlg, SW_SHOWNORMAL);
}
std::u16string CGridScriptDocument::documentPath() { return mGrid.mPath; }

void attachScripts(CGrid& grid) { bindScriptHosts(grid.mScriptDoc); }
