// Scripts that change the sheet or its file from inside a run, through the whole program:
// inserts at places outside the sheet, inserts before the running cell during F5 and F8,
// save and save-as from a script, and where the system-script window shows its caret.
#include <string>

#include "controls/TextEditor.h"
#include "platform/testdriver/AnswerScript.h"
#include "resources/GridIds.h"
#include "tests/app/AppFixture.h"
#include "tests/support/TextConvert.h"

namespace {

enum Engine { Exprtk, C, Python };
const char* const kEngineNames[] = {"exprtk", "c", "python"};

// A statement block in one engine. `body` is written with get(r, c), set(r, c, v),
// insert_row(at, n) and insert_col(at, n) in exprtk form; each engine gets its own text.
std::u16string scriptFor(Engine engine, const std::u16string& exprtk, const std::u16string& python,
                         const std::u16string& cBody) {
  switch (engine) {
    case Exprtk: return exprtk;
    case Python: return python;
    case C:
      return u"void get(int, int, double *); void set(int, int, double); int insert_row(int, int);\n"
             u"int insert_col(int, int);\nint main(void) { double n = 0; " +
             cBody + u" return 0; }\n";
  }
  return {};
}
uint8_t kindOf(Engine engine) { return engine == Exprtk ? CELL_EXPRTK : engine == C ? CELL_TCC : CELL_PYTHON; }

class ScriptRunEffectsTest : public AppTestInScratch {
 protected:
  void script(int32_t row, int32_t col, uint8_t kind, const std::u16string& text) {
    doc->mCore.setText(row, col, text);
    doc->mCore.cellAt(row, col)->kind = kind;
  }
  void select(const Range& range) { doc->mSelection = Selection{range.top, range.left, range}; }
  CGrid* doc = nullptr;
};

// insert_row and insert_col at a place past the end insert there, at once, and select the
// first inserted row or column; a negative place other than -1 inserts nothing and leaves
// the selection. Sheet: 3 data rows, 2 data columns, "end" in the last row and column.
TEST_F(ScriptRunEffectsTest, InsertsAtPlacesOutsideTheSheet) {
  const struct {
    const char* name;
    bool rows;
    int32_t at;
    uint64_t rowsAfter, colsAfter;
    Range selected;
  } cases[] = {
      {"row far past the end", true, 2000000000, 6, 3, Range{4, 0, 4, 0}},
      {"row just past the end", true, 5, 6, 3, Range{4, 0, 4, 0}},
      {"negative row", true, -3, 4, 3, Range{2, 2, 2, 2}},
      {"column past the end", false, 50, 4, 5, Range{0, 3, 0, 3}},
      {"negative column", false, -3, 4, 3, Range{2, 2, 2, 2}},
  };
  for (Engine engine : {Exprtk, C, Python}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kEngineNames[engine]) + ", " + c.name);
      start();
      doc = currentDocument();
      doc->mCore.resize(4, 3);
      for (int32_t i = 1; i < 3; ++i) doc->mCore.setText(3, i, u"end");
      for (int32_t i = 1; i < 4; ++i) doc->mCore.setText(i, 2, u"end");
      const std::u16string call = std::u16string(c.rows ? u"insert_row(" : u"insert_col(") +
                                  utf8ToWide(std::to_string(c.at)) + u", 2)";
      script(1, 1, kindOf(engine), scriptFor(engine, call, u"Morvel." + call, call + u";"));
      select(Range{2, 2, 2, 2});
      keys(VK_F5);
      EXPECT_EQ(doc->mCore.mRowCount, c.rowsAfter);
      EXPECT_EQ(doc->mCore.mColCount, c.colsAfter);
      EXPECT_EQ(doc->mCore.getText(3, 1), u"end");
      EXPECT_EQ(doc->mCore.getText(1, 2), u"end");
      EXPECT_EQ(doc->mCore.cellAt(1, 1)->kind, kindOf(engine)) << "the script cell stays";
      const Range& s = doc->mSelection.range;
      EXPECT_EQ(s, c.selected);
      EXPECT_LT(uint64_t(s.bottom), doc->mCore.mRowCount);
      EXPECT_LT(uint64_t(s.right), doc->mCore.mColCount);
      TearDown();
      SetUp();
    }
  }
}

// A script cell that inserts a row or column before itself runs once: the run goes on
// after it, where its neighbour (which adds 100) now is. The inserting cell stops
// inserting after five runs, so a run that reaches it again ends. The count is kept in
// cell (0, 0), which inserts at 1 never move. F8 over the two cells does the same.
TEST_F(ScriptRunEffectsTest, CellsMovedByTheirOwnInsertRunOnce) {
  for (Engine engine : {Exprtk, C, Python}) {
    for (bool rows : {true, false}) {
      for (int vk : {VK_F5, VK_F8}) {
        SCOPED_TRACE(std::string(kEngineNames[engine]) + (rows ? ", rows" : ", columns") +
                     (vk == VK_F5 ? ", F5" : ", F8"));
        const std::u16string insert = rows ? u"insert_row(1, 1)" : u"insert_col(1, 1)";
        start();
        doc = currentDocument();
        doc->mCore.resize(4, 5);
        script(2, 2, kindOf(engine),
               scriptFor(engine, u"set(0,0,get(0,0)+1); if (get(0,0) < 5) { " + insert + u" };",
                         u"n = Morvel.get(0, 0) + 1\nMorvel.set(0, 0, n)\nif n < 5:\n    Morvel." + insert + u"\n",
                         u"get(0, 0, &n); n += 1; set(0, 0, n); if (n < 5) " + insert + u";"));
        script(2, 3, CELL_EXPRTK, u"set(0,0,get(0,0)+100)");
        select(Range{2, 2, 2, 3});
        keys(vk);
        EXPECT_EQ(doc->mCore.getText(0, 0), u"101");
        EXPECT_EQ(doc->mCore.mRowCount, rows ? 5u : 4u);
        EXPECT_EQ(doc->mCore.mColCount, rows ? 5u : 6u);
        EXPECT_EQ(doc->mCore.cellAt(rows ? 3 : 2, rows ? 2 : 3)->kind, kindOf(engine)) << "moved with the insert";
        EXPECT_FALSE(IsWindowVisible(doc->mOutputDlg)) << wideToUtf8(doc->mOutput.shownText);
        TearDown();
        SetUp();
      }
    }
  }
}

// save_as from a script writes a copy: the document keeps its path and its modified
// mark, and its own file is untouched. A cell assigned before save() is in the saved
// file, and the document is left saved.
TEST_F(ScriptRunEffectsTest, ScriptSaveAsWritesACopyAndSaveLeavesTheDocumentSaved) {
  testsupport::writeBytes(dir.native("own.csv"), "1,x\n");
  start(quoted(dir.path("own.csv")));
  doc = currentDocument();
  ASSERT_EQ(doc->mPath, dir.path("own.csv"));
  script(1, 2, CELL_EXPRTK, u"set(1,1,5); save_as('" + dir.path("copy.csv") + u"')");
  keys(VK_F5);
  EXPECT_EQ(testsupport::readBytes(dir.native("own.csv")), "1,x\n");
  EXPECT_EQ(testsupport::readBytes(dir.native("copy.csv")).substr(0, 2), "5,");
  EXPECT_EQ(doc->mPath, dir.path("own.csv"));
  EXPECT_EQ(titles(), std::vector<std::u16string>{u"own.csv"});
  EXPECT_TRUE(doc->mComManag.modified());
  EXPECT_TRUE(gTabStrip.tabs[0].modified);

  script(1, 2, CELL_EXPRTK, u"A1 := 7; save()");
  keys(VK_F5);
  EXPECT_EQ(testsupport::readBytes(dir.native("own.csv")).substr(0, 2), "7,");
  EXPECT_FALSE(doc->mComManag.modified());
  EXPECT_FALSE(gTabStrip.tabs[0].modified);
}

// The system-script window opens with its caret shown at the end of the stored script,
// where typing goes.
TEST_F(ScriptRunEffectsTest, SystemScriptWindowShowsItsCaretAtTheEnd) {
  start();
  doc = currentDocument();
  doc->mCore.setAttrText(ATTR_PYTHON_SCRIPT, u"a = 1\nbb = 22");
  ASSERT_TRUE(choose(32946));
  auto* editor = reinterpret_cast<CCText*>(GetWindowLongPtrW(GetFocus(), GWLP_USERDATA));
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->shownText, u"a = 1\nbb = 22");
  ASSERT_EQ(editor->caret, editor->shownText.size());
  const POINT end = editor->caretPoint(editor->caret);
  POINT shown{};
  ASSERT_TRUE(GetCaretPos(&shown));
  EXPECT_EQ(shown.x, end.x);
  EXPECT_EQ(shown.y, end.y);
}

}  // namespace

// Inserts into a sheet emptied by deleting the whole sheet, and a document script's inserts into
// the empty sheet of an empty file, leave the sheet empty: a sheet holds no rows without
// columns nor columns without rows. Undo and closing the tab without saving then find the
// sheet whole (the undo once freed rows the sheet still held, and the close freed them
// again).
TEST_F(ScriptRunEffectsTest, InsertsIntoAnEmptySheetLeaveItEmpty) {
  const struct {
    const char* name;
    const char* file;
    const char16_t* script;  // a Python document script run by F5; null: Ctrl+I on whole row 1
  } cases[] = {
      {"Ctrl+I after the whole sheet was deleted", "1,2\n", nullptr},
      {"insert_row from a document script", "", u"Morvel.insert_row(1, 3)"},
      {"insert_col from a document script", "", u"Morvel.insert_col(1, 3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::writeBytes(dir.native("t.csv"), c.file);
    start(quoted(dir.path("t.csv")));
    doc = currentDocument();
    SetFocus(doc->mHwnd);
    if (c.script) {
      doc->mCore.setAttrText(ATTR_PYTHON_SCRIPT, c.script);
      keys(VK_F5);
    } else {
      select(Range{0, 0, 0, 0});
      SendMessageW(doc->mHwnd, WM_COMMAND, ID_DELETE, 0);
      pump();
      ASSERT_EQ(doc->mCore.mRowCount, 0u);
      select(Range{1, 0, 1, 0});
      keys('I', testdriver::Ctrl);
    }
    EXPECT_EQ(doc->mCore.mRowCount, 0u);
    EXPECT_EQ(doc->mCore.mColCount, 0u);
    EXPECT_EQ(doc->mCore.integrityCheck(), "");
    keys('Z', testdriver::Ctrl);
    EXPECT_EQ(doc->mCore.integrityCheck(), "");
    testdriver::AnswerScript answers;
    answers.answer(u"MessageBoxW", IDNO);
    gTabStrip.closeTab(gTabStrip.current);
    pump();
    EXPECT_TRUE(gTabStrip.tabs.empty());
    TearDown();
    SetUp();
  }
}
