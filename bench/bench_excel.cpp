// Workbook export and import of the sheet store: a 1,000,000-row sheet (five
// integers, three decimals and two texts per row, one row height and column
// width) exported to xlsx through ExcelBook and imported back into a new
// sheet. Prints seconds for each and the file size.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "store/sheet/DataCore.h"
#include "store/workbook/ExcelBook.h"

#include "bench/BenchClock.h"

using bench::peakRssMb;
using bench::rssMb;
using bench::seconds;

namespace {

// The sheet is resized to one more row and column than these, since row 0 and column 0 lie outside
// the data.
constexpr int32_t kRows = 1000000;
constexpr int32_t kCols = 10;

// Columns 1 to 5 get integers r * c, 6 to 8 decimals r * 0.25 + c, and 9 and 10 texts; for row
// 123, column 9 holds "row-j321".
void fill(CDataCore& sheet) {
  sheet.resize(kRows + 1, kCols + 1);
  std::u16string text;
  for (int32_t r = 1; r <= kRows; ++r) {
    for (int32_t c = 1; c <= kCols; ++c) {
      if (c <= 5) {
        sheet.setInt64(r, c, int64_t(r) * c);
      } else if (c <= 8) {
        sheet.setDouble(r, c, r * 0.25 + c);
      } else {
        text = u"row-" + std::u16string(1, char16_t('a' + c));
        // The loop emits the digits of r lowest first, so they come out reversed.
        for (int32_t v = r; v > 0; v /= 10) text += char16_t('0' + v % 10);
        sheet.setText(r, c, text);
      }
    }
  }
  // These two values lie outside the data area; they supply the one row height and column width
  // the export carries.
  sheet.setDouble(1, 0, 30);
  sheet.setDouble(0, 1, 120);
}

}  // namespace

int main() {
  // The process id keeps the names of concurrent runs apart.
  std::string path = (getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + std::string("/bench_excel_") +
                     std::to_string(getpid()) + ".xlsx";
  // Each byte is widened on its own, which reproduces the path only when it is ASCII.
  std::u16string p(path.begin(), path.end());
  using clock = std::chrono::steady_clock;

  CDataCore sheet;
  fill(sheet);
  auto t0 = clock::now();
  bool saved = false;
  {
    // The scope closes before the clock is read, so the book's destructor counts toward the export
    // time.
    ExcelBook book(sheet, p, BookStart::New, ExportExtent::All);
    saved = book.exportSheet(0);
    if (!saved) std::fprintf(stderr, "export failed: %s\n", book.errorText().c_str());
  }
  double exportSeconds = seconds(t0);
  if (!saved) return 1;
  struct stat st {};
  stat(path.c_str(), &st);

  CDataCore back;
  auto t1 = clock::now();
  bool imported = false;
  double loadSeconds = 0;
  {
    ExcelBook book(back, p, BookStart::LoadFile, ExportExtent::All);
    // Reading the clock right after construction splits the import into load and cells.
    loadSeconds = seconds(t1);
    imported = book.importSheet(0);
    if (!imported) std::fprintf(stderr, "import failed: %s\n", book.errorText().c_str());
  }
  double importSeconds = seconds(t1);
  unlink(path.c_str());
  if (!imported) return 1;
  // Only the row count and two cells of the last row are compared.
  bool same = back.mRowCount == sheet.mRowCount && back.getText(kRows, kCols) == sheet.getText(kRows, kCols) &&
              back.getText(kRows, 1) == sheet.getText(kRows, 1);
  std::printf("xlsx export of %d rows x %d columns: %.2f s (%.1f MB)\n", kRows, kCols, exportSeconds,
              st.st_size / 1e6);
  std::printf("xlsx import of the same: %.2f s (load %.2f s, cells %.2f s)%s\n", importSeconds, loadSeconds,
              importSeconds - loadSeconds, same ? "" : " (cells differ!)");
  return same ? 0 : 1;
}
