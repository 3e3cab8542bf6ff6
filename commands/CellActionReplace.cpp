// Find and replace recorded into a CCellAction: the display text of each cell is
// matched, and the result is written back typed again (a number stays a number where
// the result still reads as one; script cells keep their kind).
#include <algorithm>
#include <optional>
#include <vector>

#include "commands/CellAction.h"
#include "commands/ReplaceText.h"
#include "store/memory/Parallel.h"
#include "store/pool/TextKey.h"

namespace {

// A matching cell found by the scan, with its replaced text.
struct Hit {
  int32_t row;
  int32_t col;
  uint8_t kind;
  std::u16string text;
};

// What one thread found in its rows: the hits in row-major order, or the first cell on
// which the engine gave up.
struct ScanPart {
  std::vector<Hit> hits;
  bool limit = false;
  int32_t limitRow = 0;
  int32_t limitCol = 0;
};

constexpr size_t BATCH_ROWS_PER_THREAD = 32768;

void writeBack(CCellAction& action, int32_t row, int32_t col, uint8_t kind, const std::u16string& result) {
  if (kind >= CELL_EXPRTK && kind <= CELL_PYTHON) action.setText(row, col, textKey(result), result, kind);
  else action.setFromText(row, col, result);
}

// What the replacer made of the texts one scanning thread met lately, by pool key: the
// texts of a column repeat, and a text met again costs a look-up here instead of its
// bytes and a match. A slot holds the last text whose key falls in it. A text the engine
// gave up on is never held: the scan stops there.
class RecentResults {
 public:
  struct Result {
    uint64_t key = 0;  // 0: none
    bool match = false;
    std::u16string out;  // the replaced text, when `match`
  };
  Result& slot(uint64_t key) { return mSlots[size_t(mixKeyBits(key)) & (SLOTS - 1)]; }

 private:
  static constexpr size_t SLOTS = 4096;
  std::vector<Result> mSlots = std::vector<Result>(SLOTS);
};

// Matches every non-empty cell of rows [begin, end) (columns 1 on).
void scanRows(const CDataCore& core, const CCellReplacer& replacer, CRegexMatcher& matcher, RecentResults& recent,
              int32_t begin, int32_t end, ScanPart& part) {
  const int32_t cols = static_cast<int32_t>(core.mColCount);
  std::u16string scratch, out;
  for (int32_t row = begin; row < end; ++row) {
    const Cell* cells = core.mDatas[row];
    for (int32_t col = 1; col < cols; ++col) {
      const Cell& cell = cells[col];
      const bool text = isTextKind(cell.kind);  // shown as the pool's text under its value
      if (cell.value == 0 && text) continue;    // an empty text: passed over
      RecentResults::Result* known = text ? &recent.slot(cell.value) : nullptr;
      if (known != nullptr && known->key == cell.value) {
        if (known->match) part.hits.push_back({row, col, cell.kind, known->out});
        continue;
      }
      std::u16string_view t = core.cellTextView(cell, scratch);
      if (t.empty()) continue;
      RegexStatus s = replacer.apply(matcher, t, out);
      if (s == RegexStatus::Limit) {
        part.limit = true;
        part.limitRow = row;
        part.limitCol = col;
        return;
      }
      if (known != nullptr) {
        known->key = cell.value;
        known->match = s == RegexStatus::Match;
        if (known->match) known->out = out;
      }
      if (s == RegexStatus::NoMatch) continue;
      part.hits.push_back({row, col, cell.kind, out});
    }
  }
}

}  // namespace

int32_t CCellAction::replaceAll(std::u16string pattern, const std::u16string& replacement, bool matchCase,
                                bool wholeCell, bool regex, std::u16string* error) {
  if (mCore->mRowCount < 2) return 0;
  CCellReplacer replacer(std::move(pattern), replacement, matchCase, wholeCell, regex);
  if (!replacer.ok()) {
    if (error) *error = replacer.error();
    return 0;
  }
  const int32_t rows = static_cast<int32_t>(mCore->mRowCount);
  const unsigned threads = threadCount(static_cast<size_t>(rows), 4096);
  // One thread fewer scans than there are: this one records meanwhile.
  const unsigned scanners = std::max(1u, threads - 1);
  std::vector<CRegexMatcher> matchers(scanners);
  std::vector<RecentResults> recent(scanners);
  std::vector<ScanPart> scanned(scanners), ahead(scanners);
  const int64_t batch = int64_t(BATCH_ROWS_PER_THREAD) * threads;
  auto scan = [&](int64_t first, std::vector<ScanPart>& parts) {
    const int64_t last = std::min<int64_t>(rows, first + batch);
    parallelChunks(static_cast<size_t>(last - first), scanners, [&](unsigned p, size_t b, size_t e) {
      parts[p] = ScanPart{};
      scanRows(*mCore, replacer, matchers[p], recent[p], static_cast<int32_t>(first + int64_t(b)),
               static_cast<int32_t>(first + int64_t(e)), parts[p]);
    });
  };
  int32_t count = 0;
  // Batches keep the pending results small. While the threads scan a batch, this one
  // records the hits of the batch before in row-major order, as one pass over the sheet
  // would: recording reads the sheet and the pool and changes only this command.
  scan(1, scanned);
  for (int64_t first = 1; first < rows; first += batch) {
    for (ScanPart& part : scanned) {
      if (part.limit) {
        // Nothing is replaced: the command is left as empty as it came.
        mNewRecords.clear();
        mOldRecords.clear();
        mNewTexts.clear();
        mOldTexts.clear();
        if (error) *error = regexLimitMessage(part.limitRow, part.limitCol);
        return 0;
      }
    }
    std::optional<WorkerThreads> next;
    if (first + batch < rows) next.emplace(1, [&](unsigned) { scan(first + batch, ahead); });
    for (ScanPart& part : scanned) {
      for (const Hit& h : part.hits) writeBack(*this, h.row, h.col, h.kind, h.text);
      count += static_cast<int32_t>(part.hits.size());
      part.hits.clear();
    }
    if (next) next->join();
    scanned.swap(ahead);
  }
  return count;
}

void CCellAction::replaceCurrent(std::u16string pattern, const std::u16string& replacement, bool matchCase,
                                 bool wholeCell, bool regex, std::u16string* error) {
  CCellReplacer replacer(std::move(pattern), replacement, matchCase, wholeCell, regex);
  if (!replacer.ok()) {
    if (error) *error = replacer.error();
    return;
  }
  const Range r = mSelection.toRange(*mCore);
  const std::u16string t = mCore->getText(r.top, r.left);
  CRegexMatcher matcher;
  std::u16string out;
  RegexStatus s = replacer.apply(matcher, t, out);
  if (s == RegexStatus::Limit) {
    if (error) *error = regexLimitMessage(r.top, r.left);
    return;
  }
  if (s == RegexStatus::NoMatch) return;
  writeBack(*this, r.top, r.left, mCore->cellAt(r.top, r.left)->kind, out);
}
