// A decimal text of more significant digits than a double holds stays a text cell on
// every road that types a field (the typed write, the sequential and the parallel
// reads, a page read, an append, a cell edit, a paste, a replace), so that a save
// writes it back as it came; a decimal whose value its double's shortest text has
// ("0.10", "333333.000") is still a number.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/CellAction.h"
#include "commands/ComManag.h"
#include "store/sheet/DataCore.h"
#include "store/text/TextImport.h"
#include "store/text/TextPage.h"
#include "tests/support/Scratch.h"
#include "tests/support/TextConvert.h"

namespace {

struct TypedText {
  const char16_t* text;
  uint8_t kind;
};

const TypedText kTexts[] = {
    {u"3.14159265358979323", CELL_TEXT},   // 19 digits: the double's text is 3.141592653589793
    {u"-3.14159265358979323", CELL_TEXT},  //
    {u"8.000000000000001", CELL_TEXT},     // 16 digits: the double nearest reads 8.000000000000002
    {u"9007199254740993.0", CELL_TEXT},    // odd, beyond 2^53
    {u"0.10", CELL_DOUBLE},
    {u"333333.000", CELL_DOUBLE},
    {u"1.0000000000000000", CELL_DOUBLE},   // 17 digits, all but one zeros
    {u"3.141592653589793", CELL_DOUBLE},    // 16 digits a double holds
    {u"0.00000000000000123", CELL_DOUBLE},  // few significant digits
    {u"1234567890123456789", CELL_INT64},
};

// The texts one per line, as a file holds them.
std::string fileOf(const std::string& end = "\n") {
  std::string out;
  for (const TypedText& t : kTexts) out += wideToUtf8(t.text) + end;
  return out;
}

std::string utf16le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (char16_t u : utf8ToWide(utf8)) out += std::string{char(u & 0xFF), char(u >> 8)};
  return out;
}

struct Road {
  const char* name;
  // Puts text i into cell (i + 1, 1) of a sheet of one column.
  std::function<void(CDataCore&, const testsupport::ScratchDir&)> type;
};

void readWhole(CDataCore& core, const testsupport::ScratchDir& dir, const std::string& bytes, bool parallel) {
  testsupport::writeBytes(dir.native("in.csv"), bytes);
  core.mIoTuning.parallel = parallel;
  core.mIoTuning.minParallelBytes = 0;
  core.mIoTuning.threads = 3;
  ASSERT_TRUE(core.readDelimited(dir.path("in.csv"), ','));
  EXPECT_EQ(core.mLastIo.road, parallel ? ReadRoad::Parallel : ReadRoad::Sequential);
}

// Runs a cell command over each cell in turn, as the grid builds it there.
void byCommand(CDataCore& core, const std::function<void(CCellAction&, const std::u16string&)>& edit) {
  core.resize(int32_t(std::size(kTexts)) + 1, 2);
  iComManag manager;
  for (size_t i = 0; i < std::size(kTexts); ++i) {
    const int32_t row = int32_t(i + 1);
    Selection sel{row, 1, Range{row, 1, row, 1}};
    auto command = std::make_unique<CCellAction>(&core, &sel);
    edit(*command, kTexts[i].text);
    manager.add(std::move(command));
  }
}

const Road kRoads[] = {
    {"typed write",
     [](CDataCore& core, const testsupport::ScratchDir&) {
       core.resize(int32_t(std::size(kTexts)) + 1, 2);
       for (size_t i = 0; i < std::size(kTexts); ++i) core.setTextTyped(int32_t(i + 1), 1, kTexts[i].text);
     }},
    {"sequential read",
     [](CDataCore& core, const testsupport::ScratchDir& dir) { readWhole(core, dir, fileOf(), false); }},
    {"parallel read",
     [](CDataCore& core, const testsupport::ScratchDir& dir) { readWhole(core, dir, fileOf(), true); }},
    {"parallel read, UTF-16",
     [](CDataCore& core, const testsupport::ScratchDir& dir) {
       readWhole(core, dir, utf16le(fileOf("\r\n")), true);
     }},
    {"page read",
     [](CDataCore& core, const testsupport::ScratchDir& dir) {
       testsupport::writeBytes(dir.native("in.csv"), fileOf());
       TextPage page;
       ASSERT_TRUE(readTextPage(core, dir.path("in.csv"), ',', false, 1, 100, page));
     }},
    {"append",
     [](CDataCore& core, const testsupport::ScratchDir& dir) {
       testsupport::writeBytes(dir.native("in.csv"), fileOf());
       core.resize(1, 2);
       ASSERT_TRUE(core.appendFile(dir.path("in.csv"), 0, 100));
     }},
    {"cell edit",
     [](CDataCore& core, const testsupport::ScratchDir&) {
       byCommand(core, [](CCellAction& a, const std::u16string& text) { a.fill(text, false); });
     }},
    {"paste",
     [](CDataCore& core, const testsupport::ScratchDir&) {
       byCommand(core, [](CCellAction& a, const std::u16string& text) {
         bool given = false;
         a.paste(1, 1, [&] { return given ? std::vector<std::u16string>{} : (given = true, std::vector{text}); });
       });
     }},
    {"replace",
     [](CDataCore& core, const testsupport::ScratchDir&) {
       byCommand(core, [&core](CCellAction& a, const std::u16string& text) {
         core.setText(a.mSelection.range.top, 1, u"x");
         a.replaceCurrent(u"x", text, true, true, false);
       });
     }},
};

TEST(LongDecimal, StaysTextOnEveryRoadThatTypesAField) {
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.name);
    testsupport::ScratchDir dir;
    CDataCore core;
    road.type(core, dir);
    ASSERT_EQ(core.mRowCount, std::size(kTexts) + 1);
    for (size_t i = 0; i < std::size(kTexts); ++i) {
      const int32_t row = int32_t(i + 1);
      EXPECT_EQ(core.cellAt(row, 1)->kind, kTexts[i].kind) << testsupport::u8(kTexts[i].text);
      if (kTexts[i].kind == CELL_TEXT) {
        EXPECT_EQ(core.getText(row, 1), kTexts[i].text);
      }
    }
  }
}

// The fault as a user meets it: a file of such numbers opened and saved loses their
// digits in every row; now the save gives the file back.
TEST(LongDecimal, OpenedAndSavedFileKeepsItsDigits) {
  const std::string file = "3.14159265358979323,0.5\r\n2.71828182845904523,1.25\r\n";
  for (bool parallel : {false, true}) {
    testsupport::ScratchDir dir;
    CDataCore core;
    readWhole(core, dir, file, parallel);
    ASSERT_TRUE(core.writeDelimited(dir.path("out.csv"), ',', true));
    EXPECT_EQ(testsupport::readBytes(dir.native("out.csv")), file) << (parallel ? "parallel" : "sequential");
  }
}

}  // namespace
