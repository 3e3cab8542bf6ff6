/*
 * Returns a wide text's lines in turn, each ending just after its LF; the last line may have none.
 */
#include "store/text/LineIter.h"

const char16_t* LineIter::next() {
  length = 0;
  if (!text || position >= text->size()) return nullptr;
  const char16_t* start = text->data() + position;
  size_t lf = text->find(u'\n', size_t(position));
  // No LF remains: the rest is the last line, and the next call returns null.
  if (lf == std::u16string::npos) {
    length = text->size() - position;
    position = text->size();
  } else {
    length = lf - position + 1;
    position = lf + 1;
  }
  return start;
}
