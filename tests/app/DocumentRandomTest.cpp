// Random sessions of one document through the program's own message path: clicks and
// drags over cells, headers and borders, keys, the wheel, menu and context-menu commands,
// undo and redo, cells typed and turned into exprtk, C and Python scripts that then run,
// on small and empty sheets with hidden rows, frozen panes and whole rows and columns
// selected. After every step the sheet passes its integrity check, the view's walks over
// hidden rows match the rows' heights and the selection lies in the sheet. Each session
// is seeded; a failure prints the seed and every step taken (MORVEL_SESSION_SEED replays
// one session).
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/user/Blocking.h"
#include "resources/GridIds.h"
#include "script/ScriptRun.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ClipboardText.h"
#include "tests/support/TextConvert.h"

namespace {

constexpr int kSessions = 24;
constexpr int kSteps = 80;

using testsupport::u8;

std::u16string num(int64_t v) { return utf8ToWide(std::to_string(v)); }

class DocumentRandomTest : public AppTestInScratch {
 protected:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool chance(int percent) { return pick(100) < percent; }
  int32_t rows() const { return static_cast<int32_t>(doc->mCore.mRowCount); }
  int32_t cols() const { return static_cast<int32_t>(doc->mCore.mColCount); }
  void note(const std::string& step) { steps.push_back(step); }

  // A small delimited file of up to 4 columns, numbers, texts, repeats and empty fields: a
  // quarter of them empty, a quarter of a few lines, half long enough for long stretches of
  // hidden rows.
  std::u16string writeFile() {
    const int size = pick(4), fields = 1 + pick(4);
    const int lines = size == 0 ? 0 : size == 1 ? 1 + pick(10) : 17 + pick(44);
    std::string text;
    for (int r = 0; r < lines; ++r) {
      for (int c = 0; c < fields; ++c) {
        if (c) text += ',';
        switch (pick(4)) {
          case 0: text += std::to_string(pick(5)); break;
          case 1: text += std::string(1, char('a' + pick(3))); break;
          case 2: break;
          default: text += std::to_string(pick(1000) - 500) + "." + std::to_string(pick(10)); break;
        }
      }
      text += '\n';
    }
    std::ofstream(dir.native("s.csv"), std::ios::binary) << text;
    note("file of " + std::to_string(lines) + " lines, " + std::to_string(fields) + " fields");
    return dir.path("s.csv");
  }

  // Answers every blocking call of the session: questions no, dialogs as the step chose.
  void answerCalls() {
    platform::setBlockingHook(
        [this](const platform::BlockingCall& call) -> std::optional<platform::BlockingAnswer> {
          if (call.kind == u"MessageBoxW") {
            const bool question = call.args.at(0).find(u"是否") != std::u16string::npos;
            return platform::BlockingAnswer{question ? IDNO : IDOK, {}};
          }
          if (call.kind == u"TrackPopupMenu") {
            if (call.args.size() <= 2) return platform::BlockingAnswer{0, {}};
            const std::u16string& item = call.args[2 + pick(int(call.args.size()) - 2)];
            const UINT id = UINT(std::stoul(u8(item.substr(0, item.find(u' ')))));
            if (!allowed(id)) return platform::BlockingAnswer{0, {}};
            note("  context menu " + std::to_string(id));
            return platform::BlockingAnswer{LONG_PTR(id), {}};
          }
          if (call.kind == u"DialogBoxParamW") return dialogAnswer(call.args.at(0));
          return platform::BlockingAnswer{0, {}};
        });
  }
  platform::BlockingAnswer dialogAnswer(const std::u16string& id) {
    if (id == u"130") {  // table size
      const int32_t r = 2 + pick(30), c = 2 + pick(5);
      note("  table size " + std::to_string(r) + " x " + std::to_string(c));
      return {IDOK, {u"1007=" + num(r), u"1008=" + num(c)}};
    }
    if (id == u"131") return {LONG_PTR(pick(3)), {}};  // sort scope: cancel, expand, as selected
    if (id == u"148") return {chance(70) ? IDOK : IDCANCEL, {}};
    if (id == u"151") return {IDOK, {u"1003=" + num(pick(40) - 3), u"1004=" + num(pick(8) - 2)}};
    return {IDCANCEL, {}};
  }
  // Whether the command may run in this session.
  bool allowed(UINT id) const {
    return id != ID_ADD_ROWS;  // 300 rows more and the sheet is small no longer
  }

  // ---- the steps ----

  // A client point of the grid window; half of them over the header strips.
  POINT anyPoint() {
    const RECT& r = doc->mRect;
    int x = pick(std::max<int>(1, r.right)), y = pick(std::max<int>(1, r.bottom));
    const int strip = pick(4);
    if (strip == 0) x = pick(std::max(1, doc->mView.rowHeaderWidth()));
    if (strip == 1) y = pick(std::max(1, doc->mView.headerStrip()));
    return POINT{x, y};
  }
  POINT screen(POINT p) { return testdriver::screenPoint(doc->mHwnd, p.x, p.y); }
  static std::string at(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

  void click() {
    const POINT p = anyPoint();
    const bool shift = chance(30);
    note(std::string(shift ? "shift+" : "") + "click " + at(p));
    testdriver::advance(1000);  // never a double click
    if (shift) testdriver::keyDown(VK_SHIFT);
    testdriver::click(screen(p));
    pump();
    if (shift) testdriver::keyUp(VK_SHIFT);
    pump();
  }
  void drag() {
    const POINT a = anyPoint(), b = anyPoint();
    note("drag " + at(a) + " to " + at(b));
    testdriver::advance(1000);
    testdriver::mouseDown(screen(a));
    pump();
    testdriver::mouseMove(screen(b));
    pump();
    testdriver::mouseUp(screen(b));
    pump();
  }
  // Whole rows from one row header to another, hidden from the menu: long runs of hidden
  // rows come from here.
  void hideRows() {
    const int strip = std::max(1, doc->mView.rowHeaderWidth());
    const int top = doc->mView.headerStrip(), height = std::max<int>(1, doc->mRect.bottom - top);
    const POINT a{pick(strip), top + pick(height)}, b{pick(strip), top + pick(height)};
    note("hide rows " + at(a) + " to " + at(b));
    testdriver::advance(1000);
    testdriver::click(screen(a));
    pump();
    testdriver::advance(1000);
    testdriver::holding(testdriver::Shift, [&] { testdriver::click(screen(b)); });
    pump();
    choose(ID_HIDE);
  }
  // The whole sheet sorted with Alt+A or Alt+D.
  void sortAll() {
    const int letter = pick(2) ? 'A' : 'D';
    note(std::string("ctrl+A, alt+") + char(letter));
    keys('A', testdriver::Ctrl);
    keys(letter, testdriver::Alt);
  }
  void doubleClick() {
    const POINT p = anyPoint();
    note("double click " + at(p));
    testdriver::advance(1000);
    testdriver::doubleClick(screen(p));
    pump();
    keys(VK_ESCAPE);  // an editor it opened goes away unchanged
  }
  void contextMenu() {
    const POINT p = anyPoint();
    note("right click " + at(p));
    testdriver::advance(1000);
    testdriver::click(screen(p), testdriver::Button::Right);
    pump();
  }
  void wheel() {
    const bool zoom = chance(25), shift = !zoom && chance(30);
    const int delta = pick(2) ? 1 : -1;
    note(std::string(zoom ? "ctrl+" : shift ? "shift+" : "") + "wheel " + std::to_string(delta));
    const POINT p = screen(anyPoint());
    testdriver::holding(zoom    ? testdriver::Ctrl
                        : shift ? testdriver::Shift
                                : testdriver::None,
                        [&] { testdriver::wheel(p, delta); });
    pump();
  }
  void key() {
    static const int moves[] = {VK_LEFT, VK_RIGHT, VK_UP,    VK_DOWN, VK_TAB,   VK_RETURN,
                                VK_HOME, VK_END,   VK_PRIOR, VK_NEXT, VK_DELETE};
    const int vk = moves[pick(std::size(moves))];
    const unsigned mods = chance(20) ? testdriver::Shift : chance(15) ? testdriver::Ctrl : testdriver::None;
    note("key " + std::to_string(vk) + (mods == testdriver::Shift ? " shift" : mods ? " ctrl" : ""));
    keys(vk, mods);
  }
  void chord() {
    static const int letters[] = {'A', 'C', 'D', 'I', 'V', 'X', 'Y', 'Z', 'Z', 'Y', 'Z'};
    const int letter = letters[pick(std::size(letters))];
    if (letter == 'I' && !allowed(ID_INSERT1)) return;
    if (letter == 'V' && chance(50)) {
      std::u16string text;
      for (int i = 0, n = 1 + pick(6); i < n; ++i) {
        if (i > 0) text += pick(2) ? u'\t' : u'\n';
        text += num(pick(9));
      }
      ASSERT_TRUE(testsupport::putClipboardText(text));
      note("clipboard " + u8(text));
    }
    note(std::string("ctrl+") + char(letter));
    keys(letter, testdriver::Ctrl);
  }
  void menu() {
    static const UINT ids[] = {
        ID_INSERT1,   ID_INSERT2,    ID_DELETE,        ID_CLEAR,       ID_HIDE,          ID_HIDE,
        ID_UNHIDE,    ID_FREEZE,     ID_FREEZE,        ID_SORT_UP,     ID_SORT_DOWN,     ID_FILTER,
        ID_ADD_COLS,  ID_TABLE_SIZE, ID_RESTORE_SIZES, ID_FORMULA_SUM, ID_FORMULA_COUNT, ID_DELETE_DUPLICATES,
        ID_GOTO,      ID_ZOOM_IN,    ID_ZOOM_OUT,      ID_FIND_NEXT,   ID_FIND_PREV,     ID_REPLACE_ALL,
        ID_KIND_TEXT, ID_SELECT_ALL, ID_UNDO,          ID_REDO,        ID_RUN_ALL};
    const UINT id = ids[pick(std::size(ids))];
    if (!allowed(id)) return;
    note("menu " + std::to_string(id));
    choose(id);
  }
  // Types a script into the selected cell, makes it a script cell of its engine and runs
  // all scripts or the selected ones.
  void script() {
    if (chance(70)) {  // a cell under the mouse: one that is shown
      const int left = doc->mView.rowHeaderWidth(), top = doc->mView.headerStrip();
      const POINT p{left + pick(std::max<int>(1, doc->mRect.right - left)),
                    top + pick(std::max<int>(1, doc->mRect.bottom - top))};
      note("click " + at(p));
      testdriver::advance(1000);
      testdriver::click(screen(p));
      pump();
    }
    const Range r = doc->mSelection.range;
    if (r.top < 1 || r.left < 1 || r.top != r.bottom || r.left != r.right) return;
    const int engine = pick(3);
    const std::u16string a = num(pick(8)), b = num(pick(5)), v = num(pick(100));
    std::u16string body;
    switch (pick(4)) {
      case 0: body = u"set(" + a + u"," + b + u"," + v + u")"; break;
      case 1: body = u"resize(" + num(pick(6)) + u"," + num(pick(4)) + u")"; break;
      case 2: body = u"set_(" + a + u"," + b + (engine == 0 ? u",'t')" : u",\"t\")"); break;
      default: {
        // After the running cell, so that the run goes on past it.
        const bool asRows = pick(2);
        body = (asRows ? u"insert_row(" + num(r.top + 1 + pick(3)) : u"insert_col(" + num(r.left + 1 + pick(3))) +
               u"," + num(1 + pick(2)) + u")";
      }
    }
    std::u16string text;
    UINT kind = ID_KIND_EXPRTK;
    if (engine == 0) text = body;
    if (engine == 1) {
      kind = ID_KIND_C;
      text =
          u"void set(int,int,double);void set_(int,int,const char*);void resize(int,int);"
          u"int insert_row(int,int);int insert_col(int,int);int main(void){" +
          body + u";return 0;}";
    }
    if (engine == 2) {
      kind = ID_KIND_PYTHON;
      text = u"Morvel." + body;
    }
    const bool all = chance(50);
    note("script " +
         std::string(engine == 0   ? "exprtk"
                     : engine == 1 ? "C"
                                   : "Python") +
         " at " + std::to_string(r.top) + "," + std::to_string(r.left) + ": " + u8(body) + (all ? " F5" : " F8"));
    SetFocus(doc->mHwnd);
    testdriver::typeText(text);
    pump();
    keys(VK_RETURN);
    if (doc->mSelection.range != r) keys(VK_RETURN, testdriver::Shift);
    if (doc->mSelection.range != r) return;
    choose(kind);
    keys(all ? VK_F5 : VK_F8);
  }

  void step() {
    switch (pick(24)) {
      case 0:
      case 1:
      case 2: click(); break;
      case 3: drag(); break;
      case 4:
      case 5: hideRows(); break;
      case 6: sortAll(); break;
      case 7: doubleClick(); break;
      case 8: contextMenu(); break;
      case 9: wheel(); break;
      case 10:
      case 11:
      case 12: key(); break;
      case 13:
      case 14:
      case 15: chord(); break;
      case 16:
      case 17:
      case 18:
      case 19: menu(); break;
      default: script(); break;
    }
  }

  // ---- the checks ----

  // Each axis of the selection: 0 (whole rows or columns) or a place of the sheet, in
  // order; row and column 1 stand for the first cell also on a sheet that has none.
  std::string selectionProblem() const {
    const Selection& s = doc->mSelection;
    const Range& r = s.range;
    auto axis = [](int32_t first, int32_t last, int32_t count) {
      const int32_t end = std::max(count - 1, 1);
      return first >= 0 && last >= first && last <= end;
    };
    if (axis(r.top, r.bottom, rows()) && axis(r.left, r.right, cols())) return {};
    return "selection (" + std::to_string(r.top) + "," + std::to_string(r.left) + ")-(" + std::to_string(r.bottom) +
           "," + std::to_string(r.right) + ") on a sheet of " + std::to_string(rows()) + " x " +
           std::to_string(cols());
  }
  std::string problems() {
    std::string out = doc->mCore.integrityCheck();
    const std::string runs = doc->mView.rowLayoutCheck();
    if (!runs.empty()) out += (out.empty() ? "" : "; ") + runs;
    const std::string selection = selectionProblem();
    if (!selection.empty()) out += (out.empty() ? "" : "; ") + selection;
    return out;
  }

  // One session: the program opens a fresh file and takes kSteps steps; false after the
  // first failure, which names the seed and the steps.
  bool session(uint32_t seed) {
    rng.seed(seed);
    steps.clear();
    start(quoted(writeFile()));
    doc = currentDocument();
    if (!doc) {
      ADD_FAILURE() << "seed " << seed << ": no document";
      return false;
    }
    doc->mFindText = u"1";
    doc->mReplaceText = u"a";
    answerCalls();
    for (int i = 0; i < kSteps; ++i) {
      step();
      if (!IsWindow(gMainWnd) || currentDocument() != doc) {
        note("the document went away");
        break;
      }
      const std::string found = problems();
      if (!found.empty()) {
        std::string trail;
        for (const std::string& s : steps) trail += "\n  " + s;
        ADD_FAILURE() << "seed " << seed << ", step " << i + 1 << ": " << found << " (sheet " << rows() << " x "
                      << cols() << ")\nsteps:" << trail;
        platform::setBlockingHook(nullptr);
        return false;
      }
    }
    platform::setBlockingHook(nullptr);
    return true;
  }

  std::mt19937 rng;
  std::vector<std::string> steps;
  CGrid* doc = nullptr;
};

}  // namespace

TEST_F(DocumentRandomTest, SessionsKeepTheSheetTheViewAndTheSelectionSound) {
  if (const char* replay = std::getenv("MORVEL_SESSION_SEED")) {
    session(uint32_t(std::strtoul(replay, nullptr, 10)));
    return;
  }
  for (uint32_t seed = 1; seed <= kSessions; ++seed) {
    if (!session(seed)) break;
    TearDown();
    SetUp();
  }
}
