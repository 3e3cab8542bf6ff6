// The progress pump: the sheet's progress callback runs the program's message loop, so
// the grid paints inside a read or a save. Each report of every road is held while the
// grid paints through that pump, the parallel roads' workers still reading or writing,
// and the sheet must then be one that a paint can walk.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "store/pool/TextKey.h"
#include "store/sheet/IoOptions.h"
#include "tests/grid/GridFixture.h"
#include "tests/support/Scratch.h"

namespace {

constexpr int kRecords = 6000;  // the file's lines, the header included

// A file of numbers, repeated texts and quoted texts; with `breaks`, a quoted line break
// in every fifth record, on which the parallel road's guessed record starts fail.
std::string records(bool breaks) {
  std::string text = "id,name,note\n";
  for (int i = 1; i < kRecords; ++i) {
    text += std::to_string(i) + ",name" + std::to_string(i % 7) + ",\"note " + std::to_string(i);
    text += breaks && i % 5 == 0 ? "\nmore\"\n" : ", more\"\n";
  }
  return text;
}

// The worker of a parallel read that first keys the text of a record in the middle of
// the file waits there until the grid has painted at a report: that paint falls while
// the workers type. (Only the first: a road that starts over reports nothing until it
// passes the first's last report.) A gate that no report opened lets the worker go
// after a while, marked as run out.
std::atomic<bool> gGateReached{false}, gGateOpened{false}, gGateRanOut{false};
constexpr std::u16string_view kGateText = u"note 3001, more";

uint64_t keyAfterAPaint(std::u16string_view text) {
  if (text == kGateText && !gGateReached.exchange(true)) {
    for (int i = 0; i < 20000 && !gGateOpened; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!gGateOpened.exchange(true)) gGateRanOut = true;
  }
  return textKey(text);
}

// What a paint reads of the sheet: the row array as long as the row count, every
// counted row there, and every text that a counted cell or a text attribute names in
// the pool. (A read may hand the pool its counts later than the cells their keys.)
std::string paintFaults(const CDataCore& sheet) {
  if ((sheet.mRowCount == 0) != (sheet.mDatas == nullptr) || (sheet.mRowCount == 0) != (sheet.mColCount == 0))
    return "the counts and the row array disagree";
  std::string faults;
  for (uint64_t r = 0; r < sheet.mRowCount && faults.empty(); ++r) {
    const Cell* row = sheet.mDatas[r];
    if (row == nullptr) {
      faults = "row " + std::to_string(r) + " is missing";
      break;
    }
    for (uint64_t c = 0; c < sheet.mColCount; ++c)
      if (isPoolKind(row[c].kind) && row[c].value != 0 && sheet.poolFind(row[c].value) == nullptr)
        faults += "cell (" + std::to_string(r) + "," + std::to_string(c) + ") names a text the pool lacks\n";
  }
  for (int32_t slot = 0; slot < ATTR_SLOT_COUNT; ++slot) {
    const uint64_t key = sheet.mAttrs[slot].value;
    if (isTextAttr(slot) && key != 0 && sheet.poolFind(key) == nullptr)
      faults += "attribute slot " + std::to_string(slot) + " names a text the pool lacks\n";
  }
  return faults;
}

}  // namespace

// Reads into a grid scrolled far down a larger sheet, and saves, on every road. A report
// below 100 always pumps; the 100 that closes the bar pumps too, but the bar's going
// leaves the grid to paint again afterwards.
TEST_F(GridTest, TheGridPaintsAtEveryProgressReportOfAReadOrASave) {
  struct Case {
    const char* name;
    const char* file;  // read, or saved from its own read
    bool parallel;     // the parallel roads: workers read or write while the grid paints
    bool breaks;
    bool save;
    ReadRoad road;  // of a read of text
  } cases[] = {
      {"a read on the sequential road", "data.csv", false, false, false, ReadRoad::Sequential},
      {"a read on the parallel road", "data.csv", true, false, false, ReadRoad::Parallel},
      {"a read on the parallel road from exact starts", "data.csv", true, true, false, ReadRoad::Parallel},
      {"a read of a document", "data.mvt", true, false, false, ReadRoad::None},
      {"a save by one writer", "data.csv", false, false, true, ReadRoad::None},
      {"a save by several writers", "data.csv", true, false, true, ReadRoad::None},
      {"a save of a document", "data.mvt", true, false, true, ReadRoad::None},
  };
  const std::thread::id ui = std::this_thread::get_id();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScratchDir dir;
    IoOptions tuning;
    tuning.parallel = c.parallel;
    tuning.threads = 4;
    tuning.minParallelBytes = 1;
    tuning.blockBytes = 4096;
    tuning.writeBatchRows = 64;
    core().mIoTuning = tuning;
    testsupport::writeBytes(dir.native("data.csv"), records(c.breaks));
    const bool document = std::string(c.file) == "data.mvt";
    if (document || c.save) grid->open(dir.path("data.csv"));
    if (document) {
      ASSERT_TRUE(grid->saveAs(dir.path("data.mvt")));
    }
    if (c.save) {
      ASSERT_EQ(core().mRowCount, uint32_t(kRecords + 1));
    } else {
      sheet(kRecords + 3000, 5);
      select(Range{kRecords + 2800, 2, kRecords + 2900, 4});
      view().scrollBy(0, 18 * (kRecords + 2800));
    }
    testdriver::pumpUntilIdle();
    core().mIoTuning.keyOf = c.parallel && !c.save && !document ? keyAfterAPaint : nullptr;
    gGateReached = gGateOpened = gGateRanOut = false;

    const ProgressFn pump = core().mCallbacks[CALLBACK_PROGRESS];
    int within = 0;
    core().setProgress([&, pump](uint64_t sender, int64_t percent) {
      EXPECT_EQ(std::this_thread::get_id(), ui) << "a report off the user-interface thread";
      const bool reached = gGateReached;
      grid->invalidate();
      pump(sender, percent);
      if (percent > 0 && percent < 100) {
        ++within;
        EXPECT_FALSE(GetUpdateRect(grid->mHwnd, nullptr, FALSE)) << "the grid did not paint at " << percent;
      }
      // A save leaves the sheet whole throughout; a read, paintable.
      EXPECT_EQ(c.save ? core().integrityCheck() : paintFaults(core()), "") << "at " << percent;
      EXPECT_EQ(view().rowLayoutCheck(), "") << "at " << percent;
      if (reached) gGateOpened = true;
    });
    if (c.save) EXPECT_TRUE(grid->saveAs(dir.path(std::string("out") + (c.file + 4))));
    else grid->open(dir.path(c.file));
    core().setProgress(pump);
    core().mIoTuning.keyOf = nullptr;

    EXPECT_GE(within, 1) << "no report between the first and the last";
    if (!c.save && !document) {
      EXPECT_EQ(core().mLastIo.road, c.road);
      if (c.parallel) {
        EXPECT_TRUE(gGateReached) << "the workers never keyed the gate's text";
        EXPECT_FALSE(gGateRanOut) << "no report came while the workers typed";
      }
    }
    EXPECT_EQ(core().integrityCheck(), "");
    ASSERT_EQ(core().mRowCount, uint32_t(kRecords + 1));
    EXPECT_EQ(core().getText(kRecords, 2), u"name" + std::u16string(1, char16_t(u'0' + (kRecords - 1) % 7)));
  }
}
