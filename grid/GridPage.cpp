// Paged open of a huge text file: its dialog and its row-counting thread.
#include <cstdlib>
#include <string>

#include "grid/DialogCentre.h"
#include "grid/FileDialogs.h"
#include "grid/Grid.h"
#include "grid/GridStats.h"
#include "grid/ReadSettings.h"
#include "platform/DecimalText.h"
#include "platform/controls/Controls.h"
#include "platform/windows.h"
#include "resources/GridDialogIds.h"
#include "store/file/FilePath.h"
#include "store/text/RowReader.h"
#include "store/text/TextImport.h"

namespace {

// GetDlgItemTextW copies at most 519 code units and a terminator into the zeroed buffer, so longer
// field text comes back cut off and an empty field gives an empty string.
std::u16string fieldText(HWND dialog, int id) {
  char16_t buffer[520] = {};
  GetDlgItemTextW(dialog, id, buffer, 520);
  return buffer;
}

// A field as an unsigned decimal; false when it holds more than 32 bits' worth or no digits
// where digits are needed. Leading blanks are skipped and reading stops at a non-digit.
bool fieldNumber(HWND dialog, int id, uint64_t& out) {
  // Leading spaces and tabs are skipped, and reading stops at the first non-digit, so "  42x"
  // gives 42. Text without digits stores 0 and still returns true.
  const std::u16string text = fieldText(dialog, id);
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  uint64_t v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    v = v * 10 + (text[i] - u'0');
    // The bound is checked after every digit, so v never comes near uint64 overflow. For example,
    // "4294967296" fails on its last digit.
    if (v > 0xFFFFFFFFull) return false;
  }
  out = v;
  return true;
}

// Reads the OpenPage pointer that WM_INITDIALOG stored. Messages that arrive before that find zero
// here.
OpenPage* pageOf(HWND dialog) { return reinterpret_cast<OpenPage*>(GetWindowLongPtrW(dialog, GWLP_USERDATA)); }

// Starts counting the records of the path in the path field; earlier counts are stopped
// and their late messages dropped by generation.
void startCount(HWND dialog, OpenPage& page) {
  // Assigning a new std::thread over one that is still joinable ends the program, so any running
  // count is stopped before page.counter is replaced below.
  page.stopCount();
  // Clearing counted keeps a finished count of an earlier path from being taken as this path's
  // total.
  page.counted = 0;
  const std::u16string path = fieldText(dialog, IDC_PAGE_PATH);
  // countedPath is set even for an empty path, so leaving an unchanged field does not start
  // another count.
  page.countedPath = path;
  if (path.empty()) return;
  // Each count carries its own generation as the messages' wParam, and the dialog drops any
  // message whose generation is not the newest.
  const uint32_t generation = ++page.generation;
  const char delimiter = delimiterFor(path);
  // The worker gets the path by value but reaches cancel and index through pointers into page. The
  // page must therefore outlive the thread, which is why openPage stops the count before its copy
  // goes.
  page.counter = std::thread([dialog, path, delimiter, generation, cancel = &page.cancel, index = &page.index] {
    countPageRows(dialog, path, delimiter, generation, cancel, index);
  });
}

}  // namespace

// Runs on the worker thread. It reports only through PostMessageW, so it never waits on the dialog
// thread, which may be joining it.
void countPageRows(HWND dialog, const std::u16string& path, char delimiter, uint32_t generation,
                   const std::atomic<uint8_t>* cancel, RecordIndex* index) {
  RowReader reader;
  reader.open(path, delimiter);
  const uint64_t total = reader.countRowsCancellable(
      [&](uint64_t n) { PostMessageW(dialog, WM_PAGE_COUNTING, generation, static_cast<LPARAM>(n)); }, cancel,
      index);
  reader.close();
  PostMessageW(dialog, WM_PAGE_COUNTED, generation, static_cast<LPARAM>(total));
}

INT_PTR CALLBACK pageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    centreDialog(dialog);
    // The OpenPage that openPage passes as lParam is stored before anything else, so every later
    // message can find it through pageOf.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    OpenPage& page = *reinterpret_cast<OpenPage*>(lParam);
    CheckDlgButton(dialog, IDC_PAGE_KEEP_HEADER, page.keepHeader ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextW(dialog, IDC_PAGE_PATH, page.path.c_str());
    SetDlgItemTextW(dialog, IDC_PAGE_TOTAL, platform::decimal(static_cast<uint32_t>(page.totalRows)).c_str());
    SetDlgItemTextW(dialog, IDC_PAGE_START, platform::decimal(static_cast<uint32_t>(page.startRow)).c_str());
    SetDlgItemTextW(dialog, IDC_PAGE_ROWS, platform::decimal(static_cast<uint32_t>(page.pageRows)).c_str());
    page.countedPath = page.path;
    // A page whose count already finished keeps its total on reopening, and no new count is
    // started.
    if (!page.path.empty() && !page.counted) startCount(dialog, page);
    return TRUE;
  }
  OpenPage* page = pageOf(dialog);
  if (!page) return FALSE;
  switch (message) {
    case WM_PAGE_COUNTING:
      if (wParam == page->generation)
        SetDlgItemTextW(dialog, IDC_PAGE_TOTAL, platform::decimal(static_cast<uint64_t>(lParam)).c_str());
      return TRUE;
    case WM_PAGE_COUNTED:
      if (wParam != page->generation) return TRUE;
      // totalRows is an int32, so the count is clamped while the field shows the full number. For
      // example, 3000000000 rows store 2147483647 but display 3000000000.
      page->totalRows = static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(lParam), INT32_MAX));
      page->counted = 1;
      SetDlgItemTextW(dialog, IDC_PAGE_TOTAL, platform::decimal(static_cast<uint64_t>(lParam)).c_str());
      page->stopCount();
      return TRUE;
    case WM_COMMAND: break;
    default: return FALSE;
  }
  const int id = LOWORD(wParam);
  switch (id) {
    case IDC_PAGE_PATH:
      // A path typed by hand is counted when the field loses the focus.
      if (HIWORD(wParam) == EN_KILLFOCUS && fieldText(dialog, IDC_PAGE_PATH) != page->countedPath)
        startCount(dialog, *page);
      return TRUE;
    case IDC_PAGE_BROWSE: {
      const std::u16string path = askOpenPath(dialog, u"请选择一个文件", kPagedOpenFilter);
      if (path.empty()) return TRUE;
      SetDlgItemTextW(dialog, IDC_PAGE_PATH, path.c_str());
      startCount(dialog, *page);
      return TRUE;
    }
    case IDC_PAGE_PREVIOUS: {
      uint64_t s = 0, r = 0;
      fieldNumber(dialog, IDC_PAGE_START, s);
      fieldNumber(dialog, IDC_PAGE_ROWS, r);
      // The start moves back one page and stops at 1. With s = 10 and r = 5 it becomes 5, and with
      // s = 3 and r = 5 it becomes 1. With s equal to r it becomes 0, which Open later turns into
      // 1.
      SetDlgItemTextW(dialog, IDC_PAGE_START, platform::decimal(s < r ? 1 : s - r).c_str());
      return TRUE;
    }
    case IDC_PAGE_NEXT: {
      uint64_t s = 0, r = 0, t = 0;
      fieldNumber(dialog, IDC_PAGE_START, s);
      fieldNumber(dialog, IDC_PAGE_ROWS, r);
      fieldNumber(dialog, IDC_PAGE_TOTAL, t);
      // The total field may still hold a partial count while counting runs. For example, s = 1, r
      // = 5000000 and t = 12000000 give a new start of 5000001.
      if (s + r < t) SetDlgItemTextW(dialog, IDC_PAGE_START, platform::decimal(s + r).c_str());
      else MessageBoxW(dialog, u"没有下一页了", u"下一页", MB_OK);
      return TRUE;
    }
    case IDC_PAGE_OPEN: {
      uint64_t start = 0, rows = 0;
      // fieldNumber fails only above 32 bits, so the INT32_MAX tests catch values between 2^31 and
      // 2^32.
      if (!fieldNumber(dialog, IDC_PAGE_START, start) || !fieldNumber(dialog, IDC_PAGE_ROWS, rows) ||
          start > INT32_MAX || rows > INT32_MAX) {
        MessageBoxW(dialog, u"开始行号和打开行数不能超过2147483647！", u"打开文件", MB_OK);
        return TRUE;
      }
      const std::u16string path = fieldText(dialog, IDC_PAGE_PATH);
      if (path.empty()) {
        MessageBoxW(dialog, u"文件路径不能为空！", u"打开文件", MB_OK);
        return TRUE;
      }
      page->path = path;
      page->keepHeader = IsDlgButtonChecked(dialog, IDC_PAGE_KEEP_HEADER) == BST_CHECKED ? 1 : 0;
      page->startRow = static_cast<int32_t>(start);
      page->pageRows = static_cast<int32_t>(rows);
      // The start is clamped only against a finished count of this very file.
      const bool countKnown = page->counted && page->countedPath == path;
      // A start of 0 becomes 1, and so does a start past a known total.
      if (page->startRow == 0 || (countKnown && page->startRow > page->totalRows)) page->startRow = 1;
      // A page size of 0 means 5000000 rows.
      if (page->pageRows == 0) page->pageRows = 5000000;
      // Without a finished count of this file, the total is zeroed so that another file's total is
      // not kept.
      if (!countKnown) page->totalRows = 0;
      // The dialog's result is IDC_PAGE_OPEN, which openPage tests before taking the copy.
      EndDialog(dialog, IDC_PAGE_OPEN);
      return TRUE;
    }
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

void CGrid::openPage() {
  // The dialog edits a copy, so Cancel leaves mPage as it was.
  OpenPage copy = mPage;
  const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PAGED_OPEN), mHwnd,
                                         pageDialogProc, reinterpret_cast<LPARAM>(&copy));
  // The worker still points into copy, which is a local, so the count is stopped before anything
  // else happens.
  copy.stopCount();
  if (result != IDC_PAGE_OPEN) return;
  mPage = copy;
  mPath = copy.path;
  bool ok = false;
  // MVT files are read whole. Excel files take neither branch, so ok stays false and the failure
  // message follows.
  const FileKind kind = fileKind(mPath);
  {
    // ProgressScope's destructor reports 100, which closes the progress bar even when the read
    // fails.
    ProgressScope bar(*this);
    guarded([&] {
      if (kind == FILE_MVT) ok = mCore.read(mPath);
      else if (kind != FILE_EXCEL)
        ok = readTextPage(mCore, mPath, delimiterFor(mPath), mPage.keepHeader != 0, mPage.startRow, mPage.pageRows,
                          mPage.page, &mPage.index);
    });
  }
  if (!ok) {
    message(u"打开文件失败：" + copy.path);
    becomeUntitled();
    return;
  }
  // The file's size and time are recorded for every kind except MVT.
  if (kind != FILE_MVT) fileStamp(mPath, mPage.fileSize, mPage.fileTime);
  resetViewState(ViewReset::DropPanes);
}
