// Damaged and hostile document files: the reader and the append check before they
// allocate, fail cleanly and leave the sheet empty (read) or unchanged (append). Also
// replays the fuzzing corpus kept beside this file.
#include <cctype>
#include <functional>

#include "store/sheet/RowAlloc.h"
#include "tests/store/MvtSupport.h"
#include "tests/support/KeptCorpus.h"

using namespace mvttest;

namespace {

constexpr size_t ROWS_AT = 24, COLS_AT = 32, FIRST_ENTRY = 496 + 4 * 3 * 10;

// A sound document of 4 rows and 3 columns, texts, a script and a filter.
std::string soundDocument(const ScratchDir& dir) {
  CDataCore core;
  core.resize(4, 3);
  core.setText(1, 1, u"id");
  core.setText(1, 2, u"名");
  core.setText(2, 1, u"x");
  core.setText(3, 2, u"x");
  core.setAttrText(ATTR_C_SCRIPT, u"int main(){}");
  core.mFilter.mColumns[cellPos(1, 1)] = FilterColumn{cellPos(1, 1), {3}};
  EXPECT_TRUE(core.write(dir.path("sound.mvt"), true));
  return readBytes(dir.native("sound.mvt"));
}

struct Damage {
  const char* what;
  std::function<void(std::string&)> apply;
  int rowAllocations = 0;  // allowed: damages past the cells may have read the 4 rows
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

const Damage DAMAGES[] = {
    {"shorter than a head", [](std::string& f) { f.resize(100); }},
    {"head one byte short", [](std::string& f) { f.resize(495); }},
    {"empty file", [](std::string& f) { f.clear(); }},
    {"rows beyond 32 bits", [](std::string& f) { setU64At(f, ROWS_AT, uint64_t(1) << 31); }},
    {"columns beyond 32 bits", [](std::string& f) { setU64At(f, COLS_AT, (uint64_t(1) << 32) + 3); }},
    {"counts whose cell bytes overflow",
     [](std::string& f) {
       setU64At(f, ROWS_AT, INT32_MAX);
       setU64At(f, COLS_AT, INT32_MAX);
     }},
    {"huge counts",
     [](std::string& f) {
       setU64At(f, ROWS_AT, UINT64_MAX);
       setU64At(f, COLS_AT, UINT64_MAX);
     }},
    {"cells beyond the end of the file", [](std::string& f) { setU64At(f, ROWS_AT, 1000000000); }},
    {"one row more than the file holds", [](std::string& f) { setU64At(f, ROWS_AT, f.size() / 30); }},
    {"rows without columns",
     [](std::string& f) {
       setU64At(f, ROWS_AT, 100000000);
       setU64At(f, COLS_AT, 0);
     }},
    {"cells cut short", [](std::string& f) { f.resize(496 + 15); }, 5},
    {"entry shorter than its count", [](std::string& f) { setU64At(f, FIRST_ENTRY + 8, 7); }, 5},
    {"entry of zero length", [](std::string& f) { setU64At(f, FIRST_ENTRY + 8, 0); }, 5},
    {"entry beyond the file", [](std::string& f) { setU64At(f, FIRST_ENTRY + 8, uint64_t(1) << 62); }, 5},
    {"entry length wrapping around", [](std::string& f) { setU64At(f, FIRST_ENTRY + 8, UINT64_MAX - 7); }, 5},
    {"entry under key 0", [](std::string& f) { setU64At(f, FIRST_ENTRY, 0); }, 5},
    {"pool cut in the middle of an entry", [](std::string& f) { f.resize(f.size() - 5); }, 5},
    {"pool cut in an entry's head", [](std::string& f) { f.resize(FIRST_ENTRY + 9); }, 5},
    {"stray bytes after the last entry", [](std::string& f) { f.append("abc"); }, 5},
};

class MvtDamaged : public ::testing::TestWithParam<Damage> {
 protected:
  void SetUp() override {
    std::string file = soundDocument(dir);
    GetParam().apply(file);
    writeBytes(dir.native("bad.mvt"), file);
  }
  ScratchDir dir;
};

TEST_P(MvtDamaged, ReadFailsCleanlyWithoutLargeAllocations) {
  CDataCore core;
  core.resize(3, 3);
  core.setText(1, 1, u"before");
  core.mOpenEncoding = core.mSaveEncoding = ENC_UTF16LE;
  ProgressLog log;
  log.attach(core);
  // Any allocation beyond those allowed fails and would raise: a damaged head must be
  // refused before the row array, and no damage may cost more than the file's 4 rows.
  rowalloc::failNth(GetParam().rowAllocations + 1);
  try {
    EXPECT_FALSE(core.read(dir.path("bad.mvt")));
  } catch (const std::string& text) {
    ADD_FAILURE() << "allocated for a damaged file: " << text;
  }
  rowalloc::failNth(0);
  EXPECT_TRUE(isEmptySheet(core));
  EXPECT_EQ(core.mOpenEncoding, ENC_ANSI);
  EXPECT_EQ(core.mSaveEncoding, ENC_ANSI);
  ASSERT_FALSE(log.values.empty());
  EXPECT_EQ(log.values.front(), 0);
  EXPECT_EQ(log.values.back(), 100);
  // The sheet is usable afterwards.
  core.resize(3, 3);
  core.setText(2, 2, u"after");
  EXPECT_EQ(core.getText(2, 2), u"after");
  EXPECT_EQ(core.mPoolBytes, 5 * 2 + 2 + 16);
}

TEST_P(MvtDamaged, AppendFailsAndLeavesTheSheetAlone) {
  CDataCore core;
  core.resize(3, 3);
  core.setText(1, 1, u"id");
  core.setText(2, 1, u"x");
  const std::string before = headOf(core) + cellsOf(core);
  const auto pool = poolOf(core);
  ProgressLog log;
  log.attach(core);
  EXPECT_FALSE(core.appendMvt(dir.path("bad.mvt"), 10, 60));
  EXPECT_TRUE(headOf(core) + cellsOf(core) == before);
  EXPECT_TRUE(poolOf(core) == pool);
  ASSERT_FALSE(log.values.empty());
  EXPECT_EQ(log.values.back(), 60);
}

INSTANTIATE_TEST_SUITE_P(Files, MvtDamaged, ::testing::ValuesIn(DAMAGES),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

TEST(MvtDamagedSound, UntouchedDocumentReads) {
  ScratchDir dir;
  soundDocument(dir);
  CDataCore core;
  ASSERT_TRUE(core.read(dir.path("sound.mvt")));
  EXPECT_EQ(core.getText(3, 2), u"x");
  EXPECT_TRUE(core.mFilter.active());
}

// Allocation failures raise the reader's texts, after emptying the sheet and closing
// the progress display.
TEST(MvtDamagedSound, AllocationFailureRaisesItsText) {
  ScratchDir dir;
  soundDocument(dir);
  struct Case {
    int64_t failing;
    std::string text;
  } cases[] = {
      {1, "CDataGrid::read:mDatas malloc error, RowCount:4"},
      {3, "CDataGrid::read: row-1,len-30 memory malloc error!"},
  };
  for (const Case& c : cases) {
    CDataCore core;
    ProgressLog log;
    log.attach(core);
    rowalloc::failNth(c.failing);
    try {
      core.read(dir.path("sound.mvt"));
      ADD_FAILURE() << "no exception";
    } catch (const std::string& text) {
      EXPECT_EQ(text, c.text);
    }
    rowalloc::failNth(0);
    EXPECT_TRUE(isEmptySheet(core));
    EXPECT_EQ(log.values.back(), 100);
  }
}

// A failure deep among many rows frees every row made and names the row.
TEST(MvtDamagedSound, AllocationFailureAmongManyRows) {
  ScratchDir dir;
  CDataCore big;
  big.resize(5000, 3);
  for (int32_t r = 1; r < 5000; ++r) big.setText(r, 1, u"r" + widen(std::to_string(r % 50)));
  ASSERT_TRUE(big.write(dir.path("big.mvt"), true));
  CDataCore core;
  rowalloc::failNth(2500);
  try {
    core.read(dir.path("big.mvt"));
    ADD_FAILURE() << "no exception";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "CDataGrid::read: row-2498,len-30 memory malloc error!");  // after the array
  }
  rowalloc::failNth(0);
  EXPECT_TRUE(isEmptySheet(core));
  ASSERT_TRUE(core.read(dir.path("big.mvt")));  // and the sheet reads the file afterwards
  EXPECT_EQ(core.getText(4999, 1), u"r49");
}

// A write that the device refuses gives false without the final report; a file that is
// not a regular file is not read.
TEST(MvtDamagedSound, RefusedWritesAndDevicesFail) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (size_t block : {size_t(0), size_t(64)}) {
    CDataCore core;
    core.mIoTuning.blockBytes = block;
    core.resize(3000, 4);
    for (int32_t r = 1; r < 3000; ++r) core.setText(r, 1, u"t" + widen(std::to_string(r)));
    ProgressLog log;
    log.attach(core);
    EXPECT_FALSE(core.write(u"/dev/full", true));
    EXPECT_FALSE(core.write(u"/dev/full", false));
    ASSERT_FALSE(log.values.empty());
    EXPECT_NE(log.values.back(), 100) << "no final report after a failed write";
    EXPECT_FALSE(core.read(u"/dev/null"));
    EXPECT_EQ(core.getText(2999, 1), u"t2999") << "a device is refused before the sheet changes";
  }
}

TEST(MvtDamagedSound, MissingFileReportsNothing) {
  ScratchDir dir;
  CDataCore core;
  ProgressLog log;
  log.attach(core);
  EXPECT_FALSE(core.read(dir.path("absent.mvt")));
  EXPECT_FALSE(core.write(dir.path("no/such/folder.mvt"), true));
  EXPECT_TRUE(log.values.empty());
}

// A file cannot plant a reference count: each text takes the number of references the
// file holds (cells, header cells, script slots), whatever count the file states; an
// entry nothing references is dropped and a reference to a missing text is emptied.
// Editing, saving and reading back then keep every cell that holds the text.
TEST(MvtCounts, StatedCountsGiveWayToTheReferencesHeld) {
  const uint64_t t = textKey(u"t"), orphan = textKey(u"orphan"), script = textKey(u"s()");
  const uint64_t missing = textKey(u"missing");
  for (uint64_t stated : {UINT64_MAX, uint64_t(0), uint64_t(7), uint64_t(3), uint64_t(1) << 40}) {
    SCOPED_TRACE(stated);
    ScratchDir dir;
    Bytes f;
    f.head(3, 3, 0, {{ATTR_C_SCRIPT, script}});
    f.cell(CELL_INT64, 0, 20).cell(CELL_TEXT, 0, t).zeros(10);  // row 0: a header cell holds "t"
    f.zeros(10).cell(CELL_TEXT, 0, t).cell(CELL_TEXT, 0, missing);
    f.zeros(10).cell(CELL_FORMULA, 0, 0).cell(CELL_TEXT, 0, t);
    f.entry(t, textBytes(u"t"), stated).entry(orphan, textBytes(u"orphan"), stated);
    f.entry(script, textBytes(u"s()"), stated);
    writeBytes(dir.native("counts.mvt"), f.s);
    CDataCore core;
    ASSERT_TRUE(core.read(dir.path("counts.mvt")));
    EXPECT_EQ(core.integrityCheck(), "");
    EXPECT_EQ(poolOf(core)[t].count, 3u);
    EXPECT_EQ(core.mPool.find(orphan), nullptr);
    EXPECT_TRUE(core.cellAt(1, 2)->isZero()) << "the reference to a missing text";
    EXPECT_EQ(core.mPoolBytes, StringPool::accountedBytes(4) + StringPool::accountedBytes(8));
    core.clearCell(1, 1);
    core.clearCell(0, 1);
    EXPECT_EQ(core.getText(2, 2), u"t");
    ASSERT_TRUE(core.write(dir.path("again.mvt"), true));
    CDataCore back;
    ASSERT_TRUE(back.read(dir.path("again.mvt")));
    EXPECT_EQ(back.getText(2, 2), u"t");
    EXPECT_EQ(back.poolText(back.mAttrs[ATTR_C_SCRIPT].value), u"s()");
    EXPECT_EQ(back.integrityCheck(), "");
  }
}

// Every file of the fuzzing corpus: a read either fails leaving an empty sheet, or gives
// a sheet that survives its own round trip; an append keeps every count equal to the
// references the sheet holds.
TEST(MvtCorpus, EveryFileIsHandled) {
  ScratchDir dir;
  testsupport::forEachKeptFile("store/fuzz/corpus", [&](const std::filesystem::path& file) {
    const std::u16string path = widen(file.string());
    CDataCore core;
    if (!core.read(path)) {
      EXPECT_TRUE(isEmptySheet(core));
    } else {
      ASSERT_TRUE(core.write(dir.path("again.mvt"), true));
      CDataCore back;
      ASSERT_TRUE(back.read(dir.path("again.mvt")));
      // A damaged filter record may leave an area without columns: an inactive filter,
      // whose area is not saved.
      if (!core.mFilter.active()) core.mFilter.mRange = back.mFilter.mRange;
      expectSameSheet(core, back);
    }
    CDataCore sheet;
    sheet.resize(2, 2);
    sheet.setText(1, 1, u"a");
    sheet.appendMvt(path, 0, 100);
    EXPECT_EQ(sheet.integrityCheck(), "");
  });
}

}  // namespace
