// Unsaved changes of a document are never dropped without the save question: an append
// leaves the document modified, and New, Open and a script's open_file into the same tab
// ask before they replace a modified document.
#include <functional>
#include <string>
#include <vector>

#include "resources/GridIds.h"
#include "store/sheet/DataCore.h"
#include "tests/app/AppFixture.h"

namespace {

const char16_t kQuestion[] = u"文件已经改变，是否要保存?";

}  // namespace

class UnsavedChangesTest : public AppTest {
 protected:
  // The program started on a.csv ("a,b"); `edited`: its A1 typed over with "x".
  CGrid* startOnA(bool edited) {
    testsupport::writeBytes(dir.native("a.csv"), "a,b\n");
    testsupport::writeBytes(dir.native("o.csv"), "o\n");
    start(quoted(dir.path("a.csv")));
    CGrid* doc = currentDocument();
    if (edited) {
      SetFocus(doc->mHwnd);
      testdriver::typeText(u"x");
      pump();
      keys(VK_RETURN);
      EXPECT_EQ(doc->mCore.getText(1, 1), u"x");
    }
    return doc;
  }
  void keysAt(CGrid* doc, int vk, unsigned modifiers = testdriver::None) {
    SetFocus(doc->mHwnd);
    keys(vk, modifiers);
  }
  static size_t questions(const testdriver::AnswerScript& script) {
    size_t n = 0;
    for (const auto& r : script.calls())
      n += r.call.kind == u"MessageBoxW" && !r.call.args.empty() && r.call.args[0] == kQuestion;
    return n;
  }
  static const CCTab::CTabData& tabOf(const CGrid* doc) {
    for (const auto& tab : gTabStrip.tabs)
      if (tab.document == doc) return tab;
    throw std::string("no tab");
  }
};

// Closing the tab after an append asks whenever the document differs from its file: rows
// were appended, or edits made before the append (a failed one included) stay unsaved.
TEST_F(UnsavedChangesTest, AnAppendLeavesTheDocumentModified) {
  struct Case {
    const char* name;
    bool edited;
    const char* appended;  // the file chosen; it does not exist when null
    bool asks;
  } cases[] = {
      {"an edit, then an append", true, "o.csv", true},
      {"an append into a clean document", false, "o.csv", true},
      {"an edit, then a failed append", true, nullptr, true},
      {"a failed append into a clean document", false, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testdriver::AnswerScript script;
    CGrid* doc = startOnA(c.edited);
    script.answer(u"GetOpenFileNameW", 1, {dir.path(c.appended ? c.appended : "missing.csv")});
    if (!c.appended) script.answer(u"MessageBoxW", IDOK);  // the failure
    keysAt(doc, 'L', testdriver::Ctrl);
    if (c.appended) {
      EXPECT_EQ(doc->mCore.getText(2, 1), u"o");
    }
    EXPECT_EQ(tabOf(doc).modified != 0, c.asks);
    script.answer(u"MessageBoxW", IDCANCEL);
    gTabStrip.closeTab(gTabStrip.current);
    pump();
    EXPECT_EQ(questions(script), c.asks ? 1u : 0u);
    EXPECT_EQ(gTabStrip.tabs.size(), c.asks ? 1u : 0u) << "Cancel keeps the tab";
    EXPECT_EQ(testsupport::readBytes(dir.native("a.csv")), "a,b\n");
    TearDown();
    SetUp();
  }
}

// Ctrl+N, Ctrl+O and a Python script's open_file replace the document of their own tab:
// a modified one asks first. Cancel leaves everything as it was (open_file then gives 0
// and the script goes on), No replaces it, Yes saves it first. After New the tab is an
// untitled table without a path, so opening the file again makes a tab of its own.
TEST_F(UnsavedChangesTest, NewAndOpenInTheTabAskBeforeTheyReplaceAModifiedDocument) {
  enum Road { CtrlN, CtrlO, OpenFile };
  struct Case {
    const char* name;
    Road road;
    bool edited;
    int answer;  // 0: no question
    bool replaced;
    const char* aAfter;  // a.csv afterwards
  } cases[] = {
      {"Ctrl+N, Cancel", CtrlN, true, IDCANCEL, false, "a,b\n"},
      {"Ctrl+N, No", CtrlN, true, IDNO, true, "a,b\n"},
      {"Ctrl+N, Yes", CtrlN, true, IDYES, true, "x,b\r\n"},
      {"Ctrl+N on a clean document", CtrlN, false, 0, true, "a,b\n"},
      {"Ctrl+O, Cancel", CtrlO, true, IDCANCEL, false, "a,b\n"},
      {"Ctrl+O, No", CtrlO, true, IDNO, true, "a,b\n"},
      {"Ctrl+O, Yes", CtrlO, true, IDYES, true, "x,b\r\n"},
      {"open_file, Cancel", OpenFile, true, IDCANCEL, false, "a,b\n"},
      {"open_file, No", OpenFile, true, IDNO, true, "a,b\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testdriver::AnswerScript script;
    CGrid* doc = startOnA(c.edited);
    openInNewTab(u"");  // an untitled tab beside: the new title is made unique
    gTabStrip.activate(0);
    pump();
    if (c.answer) script.answer(u"MessageBoxW", c.answer);
    switch (c.road) {
      case CtrlN: keysAt(doc, 'N', testdriver::Ctrl); break;
      case CtrlO:
        script.answer(u"GetOpenFileNameW", 1, {dir.path("o.csv")});
        keysAt(doc, 'O', testdriver::Ctrl);
        break;
      case OpenFile:
        doc->mCore.setAttrText(ATTR_PYTHON_SCRIPT,
                               u"Morvel.set_(1, 2, str(Morvel.open_file('" + dir.path("o.csv") + u"')))");
        keysAt(doc, VK_F5);
        break;
    }
    pump();
    EXPECT_EQ(questions(script), c.answer ? 1u : 0u);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(testsupport::readBytes(dir.native("a.csv")), c.aAfter);
    const CCTab::CTabData& tab = tabOf(doc);
    if (!c.replaced) {
      EXPECT_EQ(doc->mCore.getText(1, 1), u"x");
      EXPECT_EQ(doc->mPath, dir.path("a.csv"));
      EXPECT_EQ(tab.path, dir.path("a.csv"));
      EXPECT_TRUE(tab.modified);
      if (c.road == OpenFile) {
        EXPECT_EQ(doc->mCore.getText(1, 2), u"0") << "open_file's result";
      }
    } else if (c.road == CtrlN) {
      EXPECT_EQ(doc->mCore.getText(1, 1), u"");
      EXPECT_TRUE(doc->mPath.empty());
      EXPECT_TRUE(tab.path.empty());
      EXPECT_EQ(titles(), (std::vector<std::u16string>{u"新表格1", u"新表格"}));
      EXPECT_FALSE(tab.modified);
      script.answer(u"GetOpenFileNameW", 1, {dir.path("a.csv")});
      choose(ID_OPEN);
      ASSERT_EQ(gTabStrip.tabs.size(), 3u) << "the file opens in a tab of its own";
      EXPECT_EQ(currentDocument()->mCore.getText(1, 1), c.answer == IDYES ? u"x" : u"a");
    } else {
      EXPECT_EQ(doc->mCore.getText(1, 1), u"o");
      EXPECT_EQ(doc->mPath, dir.path("o.csv"));
      EXPECT_EQ(tab.path, dir.path("o.csv"));
      EXPECT_FALSE(tab.modified);
    }
    TearDown();
    SetUp();
  }
}
