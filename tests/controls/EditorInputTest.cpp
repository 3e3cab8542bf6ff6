// Typing into the text editor through messages: automatic indentation, bracket and quote
// pairing (script editors only) and stepping over paired closers, undo and redo by key,
// the clipboard, the input method, password mode, single-line and cell-editor commits,
// read-only editors, setText and appendText.
#include <cstring>

#include "platform/testdriver/Ime.h"
#include "tests/controls/EditorFixture.h"
#include "tests/support/ClipboardText.h"

using namespace editor_test;
using testdriver::Alt;
using testdriver::Ctrl;
using testdriver::Shift;

namespace {

// Returns "<not open>" when the clipboard can't be opened and "<empty>" when no Unicode text block
// can be locked. This lets a test tell a failure apart from real text. The clipboard is closed on
// both lock paths.
std::u16string clipboardText() {
  std::u16string out;
  if (!OpenClipboard(nullptr)) return u"<not open>";
  HGLOBAL data = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT));
  if (const auto* p = static_cast<const char16_t*>(GlobalLock(data))) {
    out = p;
    GlobalUnlock(data);
  } else {
    out = u"<empty>";
  }
  CloseClipboard();
  return out;
}

// What the editor's callbacks received.
struct Handed {
  // Counting calls lets a test prove that a callback did not fire, for example after escapeCancels
  // is cleared.
  int calls = 0;
  uint64_t key = 0;
  std::u16string text;
};

// The lambdas capture the records by reference and dereference the text pointer, so both records
// must outlive the editor's callbacks and the editor must pass a non-null text.
void listen(CCText& ed, Handed& commit, Handed& cancel) {
  ed.onCommit = [&commit](uint64_t key, std::u16string* text) {
    ++commit.calls;
    commit.key = key;
    commit.text = *text;
  };
  ed.onCancel = [&cancel](uint64_t key, std::u16string* text) {
    ++cancel.calls;
    cancel.key = key;
    cancel.text = *text;
  };
}

// commit and cancel are fixture members, so the references that listen captures stay valid for the
// whole test.
class EditorInput : public EditorTest {
 protected:
  void language(int32_t lang) { ed->language = lang; }
  Handed commit, cancel;
};

// Trace: after typing, the caret is at 11. Backspace drops 'd' (caret 10), the two Lefts reach 8,
// and Delete removes the 'r' at index 8, which leaves "hello wol" with the caret still at 8.
TEST_F(EditorInput, TypingBackspaceAndDelete) {
  type(u"hello world");
  EXPECT_EQ(text(), u"hello world");
  EXPECT_EQ(ed->caret, 11u);
  press(VK_BACK);
  press(VK_LEFT);
  press(VK_LEFT);
  press(VK_DELETE);
  EXPECT_EQ(text(), u"hello wol");
  EXPECT_EQ(ed->caret, 8u);
  press(VK_HOME);
  press(VK_BACK);  // at 0: nothing
  EXPECT_EQ(text(), u"hello wol");
  press(VK_END);
  press(VK_BACK, Ctrl);  // its character 127 is a control code, not text
  EXPECT_EQ(text(), u"hello wol");
}

// Splitting the text into before and after lets fill place the caret at before.size().
struct IndentCase {
  const char* name;
  int32_t language;
  std::u16string before;  // the text before the caret
  std::u16string after;   // the text after the caret
  std::u16string typed;
  std::u16string expected;
  size_t caret;
};

void PrintTo(const IndentCase& c, std::ostream* os) { *os << c.name; }

class EditorIndent : public EditorTest, public ::testing::WithParamInterface<IndentCase> {};

// Besides the text and the caret, each case checks that the selection has collapsed onto the
// caret.
TEST_P(EditorIndent, TypedTextIsExpanded) {
  const IndentCase& c = GetParam();
  ed->language = c.language;
  fill(c.before + c.after, c.before.size());
  type(c.typed);
  EXPECT_EQ(text(), c.expected);
  EXPECT_EQ(ed->caret, c.caret);
  EXPECT_EQ(ed->selection, selectionAt(c.caret));  // the anchor is the caret
}

// Cases are named by their first field. Trace for the brace case: the 10-character "\t\tif (a) {"
// plus a line feed and three tabs puts the caret at 14, and the closer then goes on a new line at
// the original two tabs. In OnlyTabsBeforeTheCaretCount, the line's one leading tab is copied and
// the tab after the caret stays, which gives two tabs and caret 3 + 1 + 1 = 5.
INSTANTIATE_TEST_SUITE_P(
    Typing, EditorIndent,
    ::testing::Values(IndentCase{"EnterKeepsTheLinesTabs", 0, u"\t\tx = 1;", u"", u"\r", u"\t\tx = 1;\n\t\t", 11},
                      IndentCase{"EnterAfterABraceIndentsOneMore", 9, u"\t\tif (a) {", u"", u"\r",
                                 u"\t\tif (a) {\n\t\t\t", 14},
                      IndentCase{"EnterBetweenBracesPutsTheCloserOnItsOwnLine", 9, u"\t\tif (a) {", u"}", u"\r",
                                 u"\t\tif (a) {\n\t\t\t\n\t\t}", 14},
                      IndentCase{"EnterAtTheStartIsABareLineFeed", 9, u"", u"\tx", u"\r", u"\n\tx", 1},
                      IndentCase{"OnlyTabsBeforeTheCaretCount", 0, u"\tab", u"\tc", u"\r", u"\tab\n\t\tc", 5},
                      // Script editors pair brackets and quotes; a closer steps over the paired one.
                      IndentCase{"ExprtkParenthesis", 8, u"x", u"", u"(", u"x()", 2},
                      IndentCase{"CDoubleQuote", 9, u"", u"", u"\"", u"\"\"", 1},
                      IndentCase{"PythonSingleQuote", 13, u"", u"", u"'", u"''", 1},
                      IndentCase{"CBracketAndBrace", 9, u"", u"", u"[{", u"[{}]", 2},
                      IndentCase{"CallWithArgument", 9, u"", u"", u"f(a)", u"f(a)", 4},
                      IndentCase{"NestedPairsClosed", 13, u"", u"", u"((a))", u"((a))", 5},
                      IndentCase{"StringTyped", 9, u"", u"", u"\"ab\";", u"\"ab\";", 5},
                      IndentCase{"CloserNotPairedIsInserted", 9, u"x", u")", u")", u"x))", 2},
                      // Plain editors insert exactly what is typed.
                      IndentCase{"PlainParentheses", 0, u"", u"", u"(a)", u"(a)", 3},
                      IndentCase{"PlainQuote", 0, u"", u"", u"5\"", u"5\"", 2},
                      IndentCase{"PlainOpenerAlone", 0, u"", u"", u"[", u"[", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// With the whole text selected, the opener replaces it and the caret lands between the pair.
TEST_F(EditorInput, APairReplacesTheSelection) {
  language(TEXT_C);
  fill(u"abc", 0);
  press('A', Ctrl);
  type(u"(");
  EXPECT_EQ(text(), u"()");
  EXPECT_EQ(ed->caret, 1u);
}

TEST_F(EditorInput, ADeletedCloserIsNoLongerSteppedOver) {
  language(TEXT_C);
  type(u"(");
  press(VK_DELETE);  // the paired closer is gone
  type(u")");
  EXPECT_EQ(text(), u"()");
  type(u")");  // typed, not stepped over: nothing was paired
  EXPECT_EQ(text(), u"())");
}

// The undo steps show three records for "ab cd": "ab", " " and "cd". Three undos empty the text,
// and one redo brings back only the first record.
TEST_F(EditorInput, UndoAndRedoByKey) {
  type(u"ab cd");
  press('Z', Ctrl);
  EXPECT_EQ(text(), u"ab ");
  press('Z', Ctrl);
  press('Z', Ctrl);
  EXPECT_EQ(text(), u"");
  press('Z', Ctrl);  // nothing left
  press('Y', Ctrl);
  EXPECT_EQ(text(), u"ab");
  EXPECT_EQ(ed->caret, 2u);
}

// The pair "()" and the '+' typed inside it are separate records, so undo removes only the '+'.
// Redo restores it with the caret after it.
TEST_F(EditorInput, RedoRestoresWhatUndoRemovedInsideAPair) {
  language(TEXT_C);
  type(u"(+");
  EXPECT_EQ(text(), u"(+)");
  press('Z', Ctrl);
  EXPECT_EQ(text(), u"()");
  press('Y', Ctrl);
  EXPECT_EQ(text(), u"(+)");
  EXPECT_EQ(ed->caret, 2u);
}

// Neither setText nor appendText leaves an undo record.
TEST_F(EditorInput, UndoAfterSetTextAndAppendTextDoesNothing) {
  ed->setText(u"abc");
  ed->appendText(u"def");
  press('Z', Ctrl);
  EXPECT_EQ(text(), u"abcdef");
}

// A double click at index 5 selects the word "two". The second paste shows that "\r\n" becomes
// "\n" and a lone "\r" is dropped, so "a\nbc" goes in at caret 3.
TEST_F(EditorInput, CopyCutAndPaste) {
  fill(u"one two", 0);
  doubleClick(cell(5, 0));
  press('C', Ctrl);
  EXPECT_EQ(clipboardText(), u"two");
  press('X', Ctrl);
  EXPECT_EQ(text(), u"one ");
  press(VK_HOME);
  press('V', Ctrl);
  EXPECT_EQ(text(), u"twoone ");
  EXPECT_EQ(ed->caret, 3u);
  ASSERT_TRUE(testsupport::putClipboardText(u"a\r\nb\rc"));
  press('V', Ctrl);
  EXPECT_EQ(text(), u"twoa\nbcone ");
}

// Per the test name, the clipboard block is written unterminated, and the paste must not read past
// its end.
TEST_F(EditorInput, PasteStopsAtTheEndOfAnUnterminatedBlock) {
  ASSERT_TRUE(testsupport::putClipboardText(u"xyz", false));
  press('V', Ctrl);
  EXPECT_EQ(text(), u"xyz");
}

// With only a caret at 1, copy and cut leave both the clipboard and the text as they were.
TEST_F(EditorInput, NothingSelectedCopiesNothing) {
  ASSERT_TRUE(testsupport::putClipboardText(u"kept"));
  fill(u"abc", 1);
  press('C', Ctrl);
  press('X', Ctrl);
  EXPECT_EQ(clipboardText(), u"kept");
  EXPECT_EQ(text(), u"abc");
}

// Typing, Enter, Backspace and paste all change nothing. Shift+Left still selects "c", and Ctrl+X
// copies it without removing it.
TEST_F(EditorInput, ReadOnlyEditorMovesSelectsAndCopiesOnly) {
  fill(u"abc", 3);
  ed->editable = 0;
  type(u"x\r");
  press(VK_BACK);
  ASSERT_TRUE(testsupport::putClipboardText(u"p"));
  press('V', Ctrl);
  press(VK_LEFT, Shift);
  press('X', Ctrl);
  EXPECT_EQ(text(), u"abc");
  EXPECT_EQ(clipboardText(), u"c");
  EXPECT_EQ(ed->caret, 2u);
}

// Only the final string is inserted, at caret 1. The caret ends at 3 because the two characters
// are two UTF-16 units. The composition window is anchored at the caret point where composing
// began, with a rectangle reaching 300 right and 100 down from it.
TEST_F(EditorInput, InputMethodTextIsInsertedAtTheCaret) {
  fill(u"ab", 1);
  EXPECT_EQ(testdriver::compose(u"中文", {u"z", u"zh", u"中文"}), hwnd());
  testdriver::pumpUntilIdle();
  EXPECT_EQ(text(), u"a中文b");
  EXPECT_EQ(ed->caret, 3u);
  const platform::CompositionWindow window = platform::imeCompositionWindow();
  EXPECT_TRUE(window.set);
  EXPECT_EQ(window.form.dwStyle, CFS_RECT);
  const POINT caret = ed->caretPoint(1);
  EXPECT_EQ(window.form.ptCurrentPos.x, caret.x);
  EXPECT_EQ(window.form.rcArea.right, caret.x + 300);
  EXPECT_EQ(window.form.rcArea.bottom, caret.y + 100);
  press('Z', Ctrl);  // the composition is one record
  EXPECT_EQ(text(), u"ab");
}

// An empty result string cancels the composition, so the selection is neither replaced nor
// collapsed.
TEST_F(EditorInput, ACancelledCompositionKeepsTheSelectedText) {
  fill(u"keep", 0);
  press('A', Ctrl);
  testdriver::compose(u"", {u"k", u"ke"});
  testdriver::pumpUntilIdle();
  EXPECT_EQ(text(), u"keep");
  EXPECT_EQ(selected(), u"keep");
}

// In a single-line editor, the CR and LF are dropped rather than replaced.
TEST_F(EditorInput, InputMethodTextInASingleLineEditorLosesLineBreaks) {
  ed->multiLine = 0;
  testdriver::compose(u"甲\r\n乙");
  testdriver::pumpUntilIdle();
  EXPECT_EQ(text(), u"甲乙");
}

// text() shows one star per character, while realText holds the characters. Trace: Left puts the
// caret at 5, Backspace removes index 4, Shift+Left selects index 3 and 'X' replaces it. Copy
// yields the stars. Password edits leave the undo list empty, so Ctrl+Z changes nothing. Enter
// commits the real text with key 13.
TEST_F(EditorInput, PasswordModeShowsStarsAndHandsOverTheRealText) {
  ed->password = 1;
  ed->multiLine = 0;
  listen(*ed, commit, cancel);
  type(u"s3cret");
  EXPECT_EQ(text(), u"******");
  EXPECT_EQ(ed->realText, u"s3cret");
  press(VK_LEFT);
  press(VK_BACK);  // the 'e'
  press(VK_LEFT, Shift);
  type(u"X");  // replaces the 'r'
  EXPECT_EQ(ed->realText, u"s3cXt");
  EXPECT_EQ(text(), u"*****");
  press('A', Ctrl);
  press('C', Ctrl);
  EXPECT_EQ(clipboardText(), u"*****");
  press('Z', Ctrl);
  EXPECT_EQ(ed->realText, u"s3cXt");
  EXPECT_TRUE(ed->history.undoList.empty());
  press(VK_RETURN);
  EXPECT_EQ(commit.calls, 1);
  EXPECT_EQ(commit.key, 13u);
  EXPECT_EQ(commit.text, u"s3cXt");
}

// Pasting into a single-line editor drops the break. Enter commits without inserting a line feed,
// and Escape cancels with key 27 only while escapeCancels is set.
TEST_F(EditorInput, SingleLineEditorCommitsOnEnterAndCancelsOnEscape) {
  ed->multiLine = 0;
  listen(*ed, commit, cancel);
  ASSERT_TRUE(testsupport::putClipboardText(u"a\nb"));
  press('V', Ctrl);
  EXPECT_EQ(text(), u"ab");
  press(VK_RETURN);
  EXPECT_EQ(commit.calls, 1);
  EXPECT_EQ(commit.text, u"ab");
  EXPECT_EQ(text(), u"ab");  // no line feed entered
  press(VK_ESCAPE);
  EXPECT_EQ(cancel.calls, 1);
  EXPECT_EQ(cancel.key, 27u);
  ed->escapeCancels = 0;
  press(VK_ESCAPE);
  EXPECT_EQ(cancel.calls, 1);
}

// Both CRLF and bare LF are dropped, and the caret ends after the last character.
TEST_F(EditorInput, SetTextInASingleLineEditorDropsTheBreaks) {
  ed->multiLine = 0;
  ed->setText(u"a\r\nb\nc");
  EXPECT_EQ(text(), u"abc");
  EXPECT_EQ(ed->caret, 3u);
}

// The grid's in-place editor of a plain cell: what is typed is stored as typed, Enter and
// Tab hand it over, Alt+Enter breaks the line.
TEST_F(EditorInput, PlainCellEditorStoresWhatIsTypedAndCommitsOnEnterOrTab) {
  // A plain cell editor does no pairing. Alt+Enter inserts a line feed, while Enter and Tab each
  // commit the unchanged text with their own key; the second commit shows that committing keeps
  // the text.
  ed->cellEditorMode = 1;
  listen(*ed, commit, cancel);
  type(u"(a) 5\"");
  press(VK_RETURN, Alt);
  type(u"'x'");
  EXPECT_EQ(text(), u"(a) 5\"\n'x'");
  press(VK_RETURN);
  EXPECT_EQ(commit.calls, 1);
  EXPECT_EQ(commit.key, static_cast<uint64_t>(VK_RETURN));
  EXPECT_EQ(commit.text, u"(a) 5\"\n'x'");
  press(VK_TAB);
  EXPECT_EQ(commit.calls, 2);
  EXPECT_EQ(commit.key, static_cast<uint64_t>(VK_TAB));
}

// The same command id is sent twice while Alt is down. In a multi-line cell editor it inserts a
// line feed; once multiLine is cleared it commits instead.
TEST_F(EditorInput, AltEnterCommandBreaksTheLineOfACellEditor) {
  ed->cellEditorMode = 1;
  listen(*ed, commit, cancel);
  type(u"ab");
  testdriver::keyDown(VK_MENU);  // the accelerator comes from an Alt+Enter keystroke
  testdriver::pumpUntilIdle();
  SendMessageW(hwnd(), WM_COMMAND, 32875, 0);
  testdriver::keyUp(VK_MENU);
  testdriver::pumpUntilIdle();
  EXPECT_EQ(text(), u"ab\n");
  ed->multiLine = 0;  // a single-line cell editor commits instead
  testdriver::keyDown(VK_MENU);
  testdriver::pumpUntilIdle();
  SendMessageW(hwnd(), WM_COMMAND, 32875, 0);
  testdriver::keyUp(VK_MENU);
  testdriver::pumpUntilIdle();
  EXPECT_EQ(commit.calls, 1);
}

// A script cell's editor keeps Enter and Tab as text and commits when it loses the focus.
TEST_F(EditorInput, ScriptCellEditorCommitsOnFocusLoss) {
  // With a script language, Enter becomes a line feed, the typed tab stays, and "(" pairs so that
  // ")" steps over it. The commit key is the handle of the window that took the focus.
  ed->cellEditorMode = 1;
  language(TEXT_PYTHON);
  listen(*ed, commit, cancel);
  type(u"if x:\r\tf(1)");
  EXPECT_EQ(text(), u"if x:\n\tf(1)");
  EXPECT_EQ(commit.calls, 0);
  SetFocus(host);
  testdriver::pumpUntilIdle();
  EXPECT_EQ(commit.calls, 1);
  EXPECT_EQ(commit.key, reinterpret_cast<uint64_t>(host));
  EXPECT_EQ(commit.text, u"if x:\n\tf(1)");
  // A hidden editor hands nothing over when it loses the focus.
  SetFocus(hwnd());
  ShowWindow(hwnd(), SW_HIDE);
  testdriver::pumpUntilIdle();
  EXPECT_EQ(commit.calls, 1);
}

// The first selection covers only "b", so Tab replaces it. With everything selected, Tab indents
// both lines. The single undo restores the state before the first Shift+Tab, which shows that the
// outdent that changed nothing left no record.
TEST_F(EditorInput, TabReplacesASelectionInOneLineAndIndentsAcrossLines) {
  fill(u"abc\ndef", 0);
  ed->selection = TextSelection{1, 1, 2};
  ed->caret = 2;
  press(VK_TAB);
  EXPECT_EQ(text(), u"a\tc\ndef");
  press('A', Ctrl);
  press(VK_TAB);
  EXPECT_EQ(text(), u"\ta\tc\n\tdef");
  press(VK_TAB, Shift);
  press(VK_TAB, Shift);
  EXPECT_EQ(text(), u"a\tc\ndef");  // the second outdent found no leading tabs
  press('Z', Ctrl);
  EXPECT_EQ(text(), u"\ta\tc\n\tdef");
}

// Twenty CRLF lines plus "last" make 21 lines stored with LF. The view scrolls so that the caret's
// whole line lies inside textRect.
TEST_F(EditorInput, AppendTextMovesTheCaretAndTheViewToTheEnd) {
  for (int i = 0; i < 20; ++i) ed->appendText(u"line\r\n");
  ed->appendText(u"last");
  EXPECT_EQ(ed->caret, text().size());
  EXPECT_EQ(ed->lines().count(), 21u);
  EXPECT_EQ(text().substr(0, 6), u"line\nl");
  const POINT caret = ed->caretPoint(ed->caret);
  EXPECT_GE(caret.y, ed->textRect.top);
  EXPECT_LE(caret.y + kLineHeight, ed->textRect.bottom);
}

}  // namespace
