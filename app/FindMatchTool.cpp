/*
 * Runs the find-match tool from a modeless dialog whose fields land in gFindMatch. The dialog is
 * made once and reused. Its pick buttons record the pressed button in mPending and hide the
 * dialog; its run button reads and checks the fields and calls runFindMatch; cancel clears the
 * record and destroys the dialog. runFindMatch resolves each field to a sheet column. When both
 * lookup fields are filled, it has the write table look values up in the area; otherwise it copies
 * the return columns straight into the write columns. The change runs through changeSheets on the
 * write document, then that document is refreshed.
 */
#include "app/FindMatchTool.h"

#include <algorithm>

#include "app/ColumnPick.h"
#include "app/ToolDialog.h"
#include "controls/InputState.h"
#include "grid/Grid.h"
#include "resources/ToolIds.h"
#include "resources/ToolResources.h"
#include "store/sheet/ColumnName.h"
#include "store/sheet/NumberText.h"
#include "tabs/Documents.h"

// The one dialog's handle, its pending column pick and its fields. runFindMatch reads the fields
// from here, so they must be stored before it is called.
FindMatchInput gFindMatch;

namespace {

const char16_t kCaption[] = u"查找匹配";
constexpr int32_t kFieldLimit = 512;

// Returns the record to no dialog and no pick with empty fields; mCount is left as it is.
void clearInput() {
  gFindMatch.mPending = 0;
  gFindMatch.mDialog = nullptr;
  gFindMatch.mLookupData.clear();
  gFindMatch.mLookupArea.clear();
  gFindMatch.mWritePos.clear();
  gFindMatch.mReturnCol.clear();
}

void fail(const std::u16string& text) { toolMessage(gMainWnd, text, kCaption); }

// The "查找匹配" button: the fields into gFindMatch, checked, then the run.
void onRun(HWND dialog) {
  std::u16string write, data, area, ret, count;
  if (!readToolField(dialog, IDC_MATCH_WRITE, kFieldLimit, u"写入位置列", kCaption, write)) return;
  if (write.empty()) {
    toolMessage(dialog, u"写入位置列不能为空！", kCaption);
    return;
  }
  if (!readToolField(dialog, IDC_MATCH_DATA, kFieldLimit, u"查找数据列", kCaption, data) ||
      !readToolField(dialog, IDC_MATCH_AREA, kFieldLimit, u"要查找区域", kCaption, area) ||
      !readToolField(dialog, IDC_MATCH_RETURN, kFieldLimit, u"返回值的列", kCaption, ret))
    return;
  gFindMatch.mWritePos = write;
  gFindMatch.mLookupData = data;
  gFindMatch.mLookupArea = area;
  gFindMatch.mReturnCol = ret;
  if (ret.empty()) {
    toolMessage(dialog, u"返回值的列不能为空！", kCaption);
    return;
  }
  BOOL ok = FALSE;
  // The count combo's text is read as a signed number; text that is not a number, or a value of 0
  // or less, gives 1.
  const int value = static_cast<int>(GetDlgItemInt(dialog, IDC_MATCH_COUNT, &ok, TRUE));
  gFindMatch.mCount = ok && value > 0 ? value : 1;
  runFindMatch();
}

// Copy mode: the return columns into the write columns row for row, the write table
// grown to the return table's rows.
void copyColumns(CDataCore& write, int32_t writeCol, const CDataCore& ret, int32_t retCol, int32_t count) {
  // The loop starts at 1, so row 0 is never written. Columns stop at the write table's last
  // column: 10 columns, writeCol 8 and count 5 give room 2 and so 2 columns; a writeCol past the
  // end gives none.
  const int32_t rows = static_cast<int32_t>(ret.mRowCount);
  if (write.mRowCount < ret.mRowCount) write.resize(rows, static_cast<int32_t>(write.mColCount));
  const int64_t room = static_cast<int64_t>(write.mColCount) - writeCol;
  const int32_t columns = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(count, room)));
  for (int32_t i = 1; i < rows; ++i)
    for (int32_t k = 0; k < columns; ++k) {
      // Return columns past the return table's edge are copied as empty cells.
      const Cell source = ret.inSheet(i, retCol + k) ? ret.mDatas[i][retCol + k] : Cell{};
      write.copyCell(i, writeCol + k, source, ret.mPool);
    }
}

}  // namespace

HWND showFindMatchDialog(HWND parent) {
  // Only one find-match dialog exists; a second call shows the existing one.
  if (gFindMatch.mDialog) {
    ShowWindow(gFindMatch.mDialog, SW_SHOW);
    return gFindMatch.mDialog;
  }
  registerToolResources();
  installColumnPicking();
  gFindMatch.mDialog =
      CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_FIND_MATCH), parent, findMatchDialogProc, 0);
  if (gFindMatch.mDialog) ShowWindow(gFindMatch.mDialog, SW_SHOW);
  return gFindMatch.mDialog;
}

// Gives 0 for any id that is not a pick button, so the dialog procedure can use the result as a
// test.
int findMatchComboOf(int button) {
  switch (button) {
    case IDC_MATCH_WRITE_PICK: return IDC_MATCH_WRITE;
    case IDC_MATCH_DATA_PICK: return IDC_MATCH_DATA;
    case IDC_MATCH_AREA_PICK: return IDC_MATCH_AREA;
    case IDC_MATCH_RETURN_PICK: return IDC_MATCH_RETURN;
    default: return 0;
  }
}

void fillFindMatchDialog(HWND dialog) {
  addComboItems(dialog, {IDC_MATCH_WRITE, IDC_MATCH_DATA, IDC_MATCH_AREA, IDC_MATCH_RETURN}, tabColumnNames());
  for (int n = 1; n <= 32; ++n)
    SendDlgItemMessageW(dialog, IDC_MATCH_COUNT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(int64Text(n).c_str()));
  SetDlgItemTextW(dialog, IDC_MATCH_COUNT, u"1");
}

INT_PTR CALLBACK findMatchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (refusedWhileBusy(message)) return TRUE;  // no run over a sheet being read
  switch (message) {
    case WM_INITDIALOG:
      fillFindMatchDialog(dialog);
      centreOnParent(dialog);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (findMatchComboOf(id)) {
        gFindMatch.mPending = id;
        ShowWindow(dialog, SW_HIDE);
        return TRUE;
      }
      if (id == IDC_MATCH_RUN) {
        onRun(dialog);
        return TRUE;
      }
      if (id == IDCANCEL) {
        // Only the registered dialog clears the shared record, so a dialog that is no longer
        // gFindMatch.mDialog leaves the current one's fields alone.
        if (gFindMatch.mDialog == dialog) clearInput();
        DestroyWindow(dialog);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

bool runFindMatch() {
  const FindMatchInput& in = gFindMatch;
  const ColumnRef write = parseColumnRef(in.mWritePos);
  const ColumnRef ret = parseColumnRef(in.mReturnCol);
  // Lookup mode needs both lookup fields. With either one empty, neither is parsed and the return
  // columns are copied as they stand.
  const bool lookup = !in.mLookupArea.empty() && !in.mLookupData.empty();
  // fail returns nothing, so the comma operator yields false after the message.
  if (!write.names()) return fail(u"找不到写入位置表格列：" + in.mWritePos), false;
  ColumnRef data, area;
  if (lookup) {
    data = parseColumnRef(in.mLookupData);
    if (!data.names()) return fail(u"找不到查找数据表格列：" + in.mLookupData), false;
    area = parseColumnRef(in.mLookupArea);
    if (!area.names()) return fail(u"找不到要查找区域表格列：" + in.mLookupArea), false;
  }
  if (!ret.names()) return fail(u"找不到返回值的表格列：" + in.mReturnCol), false;
  const int32_t count = in.mCount > 0 ? in.mCount : 1;
  const bool done = changeSheets({write.mDocument}, [&] {
    if (lookup)
      write.mTable->findMatch(write.mCol, *ret.mTable, ret.mCol, *data.mTable, data.mCol, *area.mTable, area.mCol,
                              count);
    else copyColumns(*write.mTable, write.mCol, *ret.mTable, ret.mCol, count);
  });
  // When the guarded change does not finish, no refresh and no success message follow.
  if (!done) return false;
  afterToolWrite(write.mDocument);
  toolMessage(gMainWnd, u"查找匹配成功！", kCaption);
  return true;
}
