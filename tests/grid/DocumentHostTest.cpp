// A document with no host installed stands alone (the grid library without the tab side,
// as the grid benchmarks run it): a workbook opens its first sheet into it and saves back
// into that sheet, and replacing its content asks by its own changes.
#include <string>

#include "grid/DocumentHost.h"
#include "platform/testdriver/AnswerScript.h"
#include "platform/xl/xl.h"
#include "resources/GridIds.h"
#include "tests/grid/GridFixture.h"
#include "tests/support/Scratch.h"

namespace {

// The grid tests link the tab side, whose host every grid has from the start; these run
// with it taken away.
class StandAloneTest : public GridTest {
 protected:
  void SetUp() override {
    installed = &documentHost();
    setDocumentHost(nullptr);
    GridTest::SetUp();
  }
  void TearDown() override {
    GridTest::TearDown();
    setDocumentHost(installed);
  }

  DocumentHost* installed = nullptr;
};

TEST_F(StandAloneTest, AWorkbookOpensItsFirstSheetAndSavesBackIntoIt) {
  testsupport::ScratchDir dir;
  const std::u16string path = dir.path("w.xlsx");
  xl::Book* book = xlCreateXMLBookW();
  for (const char16_t* name : {u"A", u"B", u"C"}) book->addSheet(name)->writeStr(0, 0, name);
  ASSERT_TRUE(book->save(path.c_str()));
  book->release();

  testdriver::AnswerScript answers;
  answers.answer(u"GetOpenFileNameW", 1, {path});
  key('O', testdriver::Ctrl);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_TRUE(gTabStrip.tabs.empty()) << "no tabs for the further sheets";
  EXPECT_EQ(grid->mPath, path);
  EXPECT_EQ(grid->mSheetName, u"A");
  EXPECT_EQ(core().getText(1, 1), u"A");

  grid->mOps.setWidthHeight(false, 1, 90);
  core().setText(1, 1, u"changed");
  key('S', testdriver::Ctrl);
  EXPECT_FALSE(grid->mComManag.modified());
  xl::Book* saved = xlCreateXMLBookW();
  ASSERT_TRUE(saved->load(path.c_str()));
  ASSERT_EQ(saved->sheetCount(), 3) << "the book's other sheets stay";
  EXPECT_EQ(std::u16string(saved->getSheet(0)->readStr(0, 0)), u"changed");
  EXPECT_EQ(std::u16string(saved->getSheet(2)->readStr(0, 0)), u"C");
  saved->release();
}

TEST_F(StandAloneTest, ReplacingAModifiedDocumentAsksByItsOwnChanges) {
  struct Case {
    const char* name;
    int answer;  // 0: the document is clean, nothing is asked
    bool replaced;
  } cases[] = {
      {"a clean document is replaced unasked", 0, true},
      {"cancel keeps it", IDCANCEL, false},
      {"no replaces it unsaved", IDNO, true},
      {"yes with a cancelled save keeps it", IDYES, false},
  };
  int32_t width = 80;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sheet(4, 4);
    grid->mComManag.collect();
    if (c.answer) grid->mOps.setWidthHeight(false, 1, ++width);  // a command: unsaved changes
    testdriver::AnswerScript answers;
    if (c.answer) answers.answer(u"MessageBoxW", c.answer);
    if (c.answer == IDYES) answers.answer(u"GetSaveFileNameW", 0);
    key('N', testdriver::Ctrl);
    EXPECT_EQ(answers.unanswered(), 0u) << "nothing asked that was not expected";
    EXPECT_EQ(answers.pending(u"MessageBoxW"), 0u) << "the question was asked";
    EXPECT_EQ(core().mRowCount, c.replaced ? 300u : 4u);
  }
}

}  // namespace
