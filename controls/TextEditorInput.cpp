// Keys, characters and the text-changing operations of the text editor: typing with
// automatic indentation and (in script editors) bracket and quote pairing, Backspace and
// Delete, the clipboard, password mode, the cell editor's commit keys, setText and
// appendText. Outside password mode every change goes through the undo history.
#include <algorithm>
#include <cstring>

#include "controls/TextEditor.h"

namespace {

// The closer that pairing appends to a typed opener or quote, 0 for other characters.
char16_t closerOf(char16_t c) {
  // Brackets pair with their mirror, and the quotes pair with themselves.
  switch (c) {
    case u'{': return u'}';
    case u'[': return u']';
    case u'(': return u')';
    case u'"': return u'"';
    case u'\'': return u'\'';
    default: return 0;
  }
}

// The same characters closerOf can return, checked when a typed character might step over an
// inserted closer.
bool isCloser(char16_t c) { return c == u'}' || c == u']' || c == u')' || c == u'"' || c == u'\''; }

}  // namespace

std::u16string CCText::filterBreaks(const std::u16string& text, bool keepLineFeeds) {
  std::u16string out;
  out.reserve(text.size());
  // A carriage return is always dropped, so "a\r\nb" becomes "a\nb", or "ab" when line feeds are
  // not kept.
  for (char16_t c : text)
    if (c != u'\r' && (keepLineFeeds || c != u'\n')) out.push_back(c);
  return out;
}

size_t CCText::lineStartOf(size_t i) const { return mLines.start(mLines.lineOf(i)); }

// End of the caret's line before its line feed.
size_t CCText::lineEndOf(size_t i) const {
  // When the line's end lies after its line feed, the feed is excluded: in "ab\ncd" the line of
  // index 1 ends at 2.
  const size_t end = mLines.end(mLines.lineOf(i), shownText.size());
  return end > 0 && shownText[end - 1] == u'\n' ? end - 1 : end;
}

std::pair<std::u16string, size_t> CCText::autoIndent(const std::u16string& typed) const {
  // Only a single typed line feed after the first character is expanded; everything else goes to
  // the pairing check below.
  if (caret > 0 && typed == u"\n") {
    const size_t lineStart = lineStartOf(caret);
    size_t tabsEnd = lineStart;
    while (tabsEnd < caret && shownText[tabsEnd] == u'\t') ++tabsEnd;
    const std::u16string indent = shownText.substr(lineStart, tabsEnd - lineStart);
    std::u16string text = u"\n" + indent;
    // In "\tif {" with the caret after "{", the text is "\n\t\t" with advance 3; if "}" follows
    // the caret, "\n\t" is appended so the closer drops to its own line and the caret stays on the
    // indented middle line.
    if (shownText[caret - 1] == u'{') {
      text += u'\t';
      const size_t advance = text.size();
      if (caret < shownText.size() && shownText[caret] == u'}') text += u"\n" + indent;
      return {text, advance};
    }
    return {text, text.size()};
  }
  // In a script editor one opener or quote becomes the pair, and the advance 1 leaves the caret
  // between them.
  if (isScriptLanguage() && typed.size() == 1 && closerOf(typed[0])) return {typed + closerOf(typed[0]), 1};
  return {typed, typed.size()};
}

void CCText::trackAutoClosers(size_t pos, size_t removed, size_t inserted) {
  size_t kept = 0;
  for (size_t c : mAutoClosers) {
    // Closers at or after the replaced range shift by inserted minus removed: with closers {5, 9},
    // replacing 2 at 3 with 4 gives {7, 11}; a closer at 4 would be dropped. The shift keeps the
    // list ascending.
    if (c >= pos + removed) mAutoClosers[kept++] = c - removed + inserted;
    else if (c < pos) mAutoClosers[kept++] = c;  // closers inside the replaced range are gone
  }
  mAutoClosers.resize(kept);
}

bool CCText::stepOverCloser(const std::u16string& typed) {
  // Only a single closer typed with nothing selected can step over, and only in a script editor.
  if (!isScriptLanguage() || typed.size() != 1 || !isCloser(typed[0]) || !selection.empty()) return false;
  if (caret >= shownText.size() || shownText[caret] != typed[0]) return false;
  auto it = std::lower_bound(mAutoClosers.begin(), mAutoClosers.end(), caret);
  // A matching character that pairing did not insert is typed normally, not stepped over.
  if (it == mAutoClosers.end() || *it != caret) return false;
  mAutoClosers.erase(it);
  ++caret;
  selection = selectionAt(caret);
  return true;
}

void CCText::insertText(const std::u16string& text) {
  if (!editable) return;
  const std::u16string t = filterBreaks(text, multiLine != 0);
  // Empty text still proceeds while a selection exists, so it removes the selection.
  if (t.empty() && selection.empty()) return;
  if (password) {
    if (!selection.empty()) passwordErase(selection.start, selection.end);
    realText.insert(caret, t);
    shownText.insert(caret, t.size(), u'*');
    // Password mode bypasses the history, so the replacement is reported here directly.
    onReplaced(caret, 0, t.size());
    caret += t.size();
    selection = selectionAt(caret);
    onTextChanged();
  } else if (!stepOverCloser(t)) {
    const auto [expanded, advance] = autoIndent(t);
    // The expansion starts at the selection's start when there is a selection, else at the caret.
    const size_t pos = selection.empty() ? caret : selection.start;
    history.insert(expanded, advance);
    // Typing "(" at 10 gives "()" at 10 and 11, and index 11 is recorded in ascending order as an
    // auto-inserted closer.
    const bool paired = expanded.size() == 2 && advance == 1 && t.size() == 1 && closerOf(t[0]);
    if (paired) mAutoClosers.insert(std::lower_bound(mAutoClosers.begin(), mAutoClosers.end(), pos + 1), pos + 1);
  }
  // Also runs after a step-over, which moved only the caret.
  updateCaret();
}

// Password mode: [from, to) leaves both texts; caret at `from`, nothing selected.
void CCText::passwordErase(size_t from, size_t to) {
  realText.erase(from, to - from);
  shownText.erase(from, to - from);
  // Both texts lose the same range, so "*" stays one per real character.
  onReplaced(from, to - from, 0);
  caret = from;
  selection = selectionAt(from);
  onTextChanged();
}

void CCText::backspace() {
  // Without a selection nothing precedes caret 0, so there is nothing to erase.
  if (!editable || (selection.empty() && caret == 0)) return;
  if (password) {
    if (selection.empty()) passwordErase(caret - 1, caret);
    else passwordErase(selection.start, selection.end);
  } else {
    history.erase(true);
  }
  updateCaret();
}

void CCText::deleteChar() {
  // Without a selection nothing follows the last character.
  if (!editable || (selection.empty() && caret >= shownText.size())) return;
  if (password) {
    if (selection.empty()) passwordErase(caret, caret + 1);
    else passwordErase(selection.start, selection.end);
  } else {
    history.erase(false);
  }
  updateCaret();
}

void CCText::copy() {
  if (selection.empty() || !OpenClipboard(hwnd)) return;
  const size_t length = selection.end - selection.start;
  EmptyClipboard();
  // One extra unit holds the terminating zero; once SetClipboardData accepts the block, the
  // clipboard owns it.
  HGLOBAL block = GlobalAlloc(GMEM_DDESHARE, (length + 1) * sizeof(char16_t));
  if (auto* p = static_cast<char16_t*>(GlobalLock(block))) {
    // The copy comes from shownText, so in password mode it is asterisks.
    std::memcpy(p, shownText.data() + selection.start, length * sizeof(char16_t));
    p[length] = 0;
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
  }
  CloseClipboard();
}

// The clipboard's text, up to its terminating zero or the end of its block, whichever
// comes first, replaces the selection.
void CCText::paste() {
  if (!OpenClipboard(hwnd)) return;
  std::u16string text;
  HGLOBAL data = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT));
  if (const auto* p = static_cast<const char16_t*>(GlobalLock(data))) {
    const size_t units = GlobalSize(data) / sizeof(char16_t);
    // The scan stops at the block's end even when the clipboard data holds no zero.
    text.assign(p, std::find(p, p + units, u'\0'));
    GlobalUnlock(data);
  }
  CloseClipboard();
  // insertText applies the editable check and line-feed filtering and replaces any selection.
  insertText(text);
}

void CCText::setText(const std::u16string& text) {
  // History and auto-closers refer to the old text and are discarded; the view returns to the
  // top-left.
  history.clear();
  mAutoClosers.clear();
  scrollX = scrollY = 0;
  if (password) {
    realText = filterBreaks(text, multiLine != 0);
    shownText.assign(realText.size(), u'*');
  } else {
    shownText = filterBreaks(text, multiLine != 0);
  }
  caret = shownText.size();
  selection = TextSelection{};
  // The whole line index is rebuilt and the lexing resume point dropped, rather than reporting a
  // replacement.
  mLines.rebuild(shownText, measuringSurface());
  mResume.invalidate();
  contentChanged();
  updateScrollRanges();
  updateScrollPos();
  updateRects();
}

// Runs even when editable is 0, and outside password mode the change is reported straight to
// onReplaced rather than recorded in the history.
void CCText::appendText(const std::u16string& text) {
  const std::u16string t = filterBreaks(text, multiLine != 0);
  const size_t at = shownText.size();
  if (password) {
    realText += t;
    shownText.append(t.size(), u'*');
  } else {
    shownText += t;
  }
  onReplaced(at, 0, t.size());
  caret = shownText.size();
  selection = TextSelection{};
  contentChanged();
  updateScrollRanges();
  updateScrollPos();
  updateRects();
  // The caret is moved to the end and scrolled into view.
  scrollToCaret();
}

bool CCText::onKeyDown(WPARAM vk) {
  const bool alt = platform::keyHeld(VK_MENU);
  // A non-script cell editor commits on Enter or code 10 without Alt, or on Tab, and returns
  // false; with Alt the key reaches onPlainKey.
  if (cellEditorMode == 1 && !isScriptLanguage() && onCommit &&
      (((vk == VK_RETURN || vk == 10) && !alt) || vk == VK_TAB)) {
    onCommit(vk, committedText());
    return false;
  }
  // Ctrl wins over Shift; onShiftKey may return false to let the plain handling take the key.
  if (platform::keyHeld(VK_CONTROL)) return onCtrlKey(vk);
  if (platform::keyHeld(VK_SHIFT) && onShiftKey(vk)) return true;
  onPlainKey(vk);
  return true;
}

// Every Ctrl combination counts as handled, including unknown keys.
bool CCText::onCtrlKey(WPARAM vk) {
  const size_t length = shownText.size();
  switch (vk) {
    case VK_END:
      caret = length;
      selection = selectionAt(length);
      updateCaret();
      break;
    case VK_HOME:
      caret = 0;
      selection = TextSelection{};
      updateCaret();
      break;
    // Selects everything with the caret at the end, but without scrolling to it.
    case 'A': {
      selection = TextSelection{0, 0, length};
      caret = length;
      DestroyCaret();
      InvalidateRect(hwnd, &clientRect, FALSE);
      const POINT p = caretPoint(caret);
      showCaret(p.x, p.y, lineHeight());
      break;
    }
    case 'C': copy(); break;
    case 'X':
      if (!selection.empty()) {
        copy();
        // With a selection present, backspace removes it after the copy.
        backspace();
      }
      break;
    case 'Z':
      history.undo();
      updateCaret();
      break;
    case 'Y':
      history.redo();
      updateCaret();
      break;
    default: break;
  }
  return true;
}

// Shift extends the selection from the anchor; false when the key is to be handled as
// without Shift.
bool CCText::onShiftKey(WPARAM vk) {
  const size_t length = shownText.size();
  // After a final line feed (or in an empty text) the caret stands on no line.
  const bool onNoLine = caret == length && (length == 0 || shownText.back() == u'\n');
  switch (vk) {
    case VK_END:
      if (!onNoLine) caret = lineEndOf(caret);
      break;
    case VK_HOME:
      if (!onNoLine) caret = lineStartOf(caret);
      break;
    case VK_LEFT:
      // At the start Shift+Left is consumed without change; Shift+Right at the end falls through
      // to the plain handling.
      if (caret == 0) return true;
      --caret;
      break;
    case VK_RIGHT:
      if (caret >= length) return false;
      ++caret;
      break;
    case VK_UP:
    case VK_DOWN: {
      POINT p = caretPoint(caret);
      // The probe is one pixel into the adjacent line: caret y 40 with lineHeight 16 probes 25
      // going up or 57 going down.
      p.y += vk == VK_UP ? 1 - lineHeight() : lineHeight() + 1;
      caret = indexFromPoint(p);
      break;
    }
    default: return false;
  }
  setSelectionTo(caret);
  updateCaret();
  return true;
}

void CCText::pageMove(bool down) {
  clearSelection();
  POINT p = caretPoint(caret);
  // A page is the text area's height less one line, e.g. 160 - 16 = 144, but at least one line
  // when the area is smaller.
  int32_t page = textRect.bottom - textRect.top - lineHeight();
  if (page < 1) page = lineHeight();
  p.y += down ? page : -page;
  caret = indexFromPoint(p);
  selection.anchor = caret;
  updateCaret();
}

void CCText::lineMove(bool down) {
  clearSelection();
  POINT p = caretPoint(caret);
  // Same one-pixel probe into the adjacent line as Shift+Up and Shift+Down; the selection is
  // dropped and its anchor reset to the new caret.
  p.y += down ? lineHeight() + 1 : 1 - lineHeight();
  caret = indexFromPoint(p);
  selection.anchor = caret;
  updateCaret();
}

void CCText::onPlainKey(WPARAM vk) {
  const size_t length = shownText.size();
  const bool onNoLine = caret == length && (length == 0 || shownText.back() == u'\n');
  // Alt+Enter in the cell editor adds a line break when multiLine is set, otherwise commits.
  if (cellEditorMode == 1 && platform::keyHeld(VK_MENU) && (vk == VK_RETURN || vk == 10)) {
    if (multiLine) insertText(u"\n");
    else if (onCommit) onCommit(vk, committedText());
    return;
  }
  switch (vk) {
    case VK_BACK: backspace(); break;
    case VK_DELETE: deleteChar(); break;
    case VK_ESCAPE:
      // 27 is passed where a commit key would go.
      if (escapeCancels && onCancel) onCancel(27, committedText());
      break;
    case VK_PRIOR:
    case VK_NEXT: pageMove(vk == VK_NEXT); break;
    case VK_END:
    case VK_HOME:
      if (!onNoLine) caret = vk == VK_END ? lineEndOf(caret) : lineStartOf(caret);
      clearSelection();
      selection.anchor = caret;
      updateCaret();
      break;
    case VK_LEFT:
    case VK_RIGHT: {
      const bool left = vk == VK_LEFT;
      if (!selection.empty()) {
        // A selection collapses to its edge on the arrow's side without moving further.
        caret = left ? selection.start : selection.end;
        clearSelection();
      } else if (left ? caret > 0 : caret < length) {
        caret = left ? caret - 1 : caret + 1;
      }
      selection.anchor = caret;
      updateCaret();
      break;
    }
    case VK_UP:
    case VK_DOWN: lineMove(vk == VK_DOWN); break;
    default: break;
  }
}

// Tab: a selection across lines is indented (outdented with Shift), else a tab is typed.
void CCText::onTab() {
  // The selection must contain a line feed; password mode never indents.
  const bool acrossLines = !password && !selection.empty() &&
                           std::find(shownText.begin() + static_cast<std::ptrdiff_t>(selection.start),
                                     shownText.begin() + static_cast<std::ptrdiff_t>(selection.end),
                                     u'\n') != shownText.begin() + static_cast<std::ptrdiff_t>(selection.end);
  if (!acrossLines) {
    insertText(u"\t");
    return;
  }
  if (platform::keyHeld(VK_SHIFT)) history.outdent();
  else history.indent();
  // Indenting moves the caret through the history, so the view is scrolled to it and redrawn.
  scrollToCaret();
  DestroyCaret();
  InvalidateRect(hwnd, &clientRect, FALSE);
  const POINT p = caretPoint(caret);
  showCaret(p.x, p.y, lineHeight());
}

bool CCText::onChar(WPARAM code) {
  if (!editable) return false;
  // Code 9 is Tab; Ctrl+V arrives as code 22 and pastes only while Ctrl is held.
  if (code == 9) {
    onTab();
  } else if (code >= 32 && code != 127) {  // 127: Ctrl+Backspace, a control code like those below 32
    insertText(std::u16string(1, static_cast<char16_t>(code)));
  } else if (code == 13 || code == 10) {
    // Enter inserts a line feed in a multi-line editor; a single-line one hands the code to
    // onCommit instead.
    if (multiLine) insertText(u"\n");
    else if (onCommit) onCommit(code, committedText());
  } else if (code == 22 && platform::keyHeld(VK_CONTROL)) {
    paste();
  } else {
    // Other control codes are left unhandled and return false.
    return false;
  }
  return true;
}
