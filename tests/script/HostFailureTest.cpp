// A sheet that cannot grow inside a script's call, in each engine: the store's hook fails
// the next row allocation while F5 runs a script cell that resizes. The failure stays on
// the program's side of the engine: the script gets the function's failure result and
// goes on, the run reports the store's text in one message box and under the cell's
// banner, and the next run of the same engine works.
#include <string>

#include "store/memory/Alloc.h"
#include "store/sheet/RowAlloc.h"
#include "tests/script/EngineFixture.h"
#include "tests/script/ScriptFixture.h"

namespace {

using enginetest::cMain;
using scripttest::FakeDocument;
using scripttest::OpenTables;

class HostFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    other.core.resize(3, 3);
    tables.add(u"其他", other);
  }
  void TearDown() override { allocfail::failNth(0); }

  enginetest::Engines engines;
  OpenTables tables;
  FakeDocument other;  // the table "其他"
};

TEST_F(HostFailureTest, TheScriptGetsTheFailureResultAndGoesOn) {
  const std::u16string python = u"import Morvel\n";
  struct Case {
    const char* name;
    uint8_t kind;
    std::u16string script;
    std::u16string a1, b1;   // what the script wrote after the failed call
    std::string output;      // a part of the output besides the store's text
    std::u16string further;  // a later script of the same engine, which writes 1 into D4
  } cases[] = {
      {"exprtk resize", CELL_EXPRTK, u"resize(50, 50); set(1, 1, get_row_count()); set(1, 2, 7)", u"5", u"7",
       "Run cell[3,3] Exprtk", u"set(4, 4, 1)"},
      {"exprtk insert at the end", CELL_EXPRTK, u"set(1, 1, insert_row(-1, 45)); set(1, 2, 7)", u"0", u"7",
       "Run cell[3,3] Exprtk", u"set(4, 4, 1)"},
      {"C resize", CELL_TCC, cMain(u"resize(50, 50); set(1, 1, get_row_count()); set(1, 2, 7);"), u"5", u"7",
       "Run cell[3,3] Tcc", cMain(u"set(4, 4, 1);")},
      {"C insert at the end", CELL_TCC, cMain(u"set(1, 1, insert_row(-1, 45)); set(1, 2, 7);"), u"0", u"7",
       "Run cell[3,3] Tcc", cMain(u"set(4, 4, 1);")},
      {"Python resize caught", CELL_PYTHON,
       python + u"try:\n    Morvel.resize(50, 50)\n    Morvel.set_(1, 1, 'no failure')\n"
                u"except MemoryError as e:\n    Morvel.set_(1, 1, type(e).__name__)\nMorvel.set(1, 2, 7)\n",
       u"MemoryError", u"7", "Run cell[3,3] Python", python + u"Morvel.set(4, 4, 1)\n"},
      {"Python resize of another table caught", CELL_PYTHON,
       python + u"try:\n    Morvel.resize1('其他', 50, 50)\nexcept MemoryError:\n    Morvel.set_(1, 1, 'caught')\n"
                u"Morvel.set(1, 2, 7)\n",
       u"caught", u"7", "Run cell[3,3] Python", python + u"Morvel.set(4, 4, 1)\n"},
      {"Python resize not caught", CELL_PYTHON, python + u"Morvel.resize(50, 50)\nMorvel.set(1, 2, 7)\n", u"", u"",
       "Line 2:MemoryError('CDataGrid::resize", python + u"Morvel.set(4, 4, 1)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDocument d;
    d.core.resize(5, 5);
    d.setScript(3, 3, c.kind, c.script);
    rowalloc::failNth(1);
    EXPECT_NO_THROW(runAllScripts(d));
    EXPECT_FALSE(allocfail::armed()) << "the allocation was tried";
    allocfail::failNth(0);
    EXPECT_EQ(d.core.mRowCount, 5u);
    EXPECT_EQ(other.core.mRowCount, 3u);
    EXPECT_EQ(d.core.integrityCheck(), "");
    EXPECT_TRUE(d.manager.mUndoList.empty());
    EXPECT_EQ(d.core.getText(1, 1), c.a1);
    EXPECT_EQ(d.core.getText(1, 2), c.b1);
    EXPECT_EQ(d.messages.size(), 1u);
    const std::u16string message = d.messages.empty() ? u"" : d.messages[0];
    EXPECT_TRUE(message.starts_with(u"Morvel|CDataGrid::resize")) << wideToUtf8(message);
    const std::string failure = wideToUtf8(message.substr(message.find(u'|') + 1));
    EXPECT_NE(d.outputText().find(c.output), std::string::npos) << d.outputText();
    EXPECT_NE(d.outputText().find(failure), std::string::npos) << d.outputText();
    EXPECT_EQ(d.outputShown, 1);

    d.setScript(3, 3, c.kind, c.further);
    EXPECT_NO_THROW(runAllScripts(d));
    EXPECT_EQ(d.core.getText(4, 4), u"1");
    EXPECT_EQ(d.messages.size(), 1u);
  }
}

// The write-back of an exprtk cell's variables is such a callback too: a text that the
// string pool cannot store leaves the cells written before it and is reported.
TEST_F(HostFailureTest, AWriteBackThatCannotBeStoredIsReported) {
  FakeDocument d;
  d.core.resize(5, 5);
  d.setScript(3, 3, CELL_EXPRTK, u"B1 := 7; A1_ := 'neu'");
  allocfail::failNth(1, allocfail::POOL);
  EXPECT_NO_THROW(runAllScripts(d));
  EXPECT_FALSE(allocfail::armed());
  allocfail::failNth(0);
  EXPECT_EQ(d.core.getText(1, 2), u"7");
  EXPECT_EQ(d.core.getText(1, 1), u"");
  EXPECT_EQ(d.core.integrityCheck(), "");
  EXPECT_TRUE(d.manager.modified()) << "B1 was written";
  ASSERT_EQ(d.messages.size(), 1u);
  const std::string failure = wideToUtf8(d.messages[0].substr(d.messages[0].find(u'|') + 1));
  EXPECT_NE(d.outputText().find("Run cell[3,3] Exprtk script error:"), std::string::npos);
  EXPECT_NE(d.outputText().find(failure), std::string::npos) << d.outputText();
}

}  // namespace
