// Puts a text on the clipboard as CF_UNICODETEXT, the form the program's pastes read;
// `terminated` false leaves out the closing NUL, as some programs put their texts.
#pragma once
#include <cstring>
#include <string>

#include "platform/user/Clipboard.h"

namespace testsupport {

// False when the clipboard cannot be opened.
inline bool putClipboardText(const std::u16string& text, bool terminated = true) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const size_t units = text.size() + (terminated ? 1 : 0);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, units * sizeof(char16_t));
  std::memcpy(GlobalLock(block), text.c_str(), units * sizeof(char16_t));
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  return true;
}

}  // namespace testsupport
