// The text and background colours of a DC: each kept apart from the other, a setter
// giving back the colour before it, an unknown DC answered with CLR_INVALID.
#include <gtest/gtest.h>

#include "tests/platform/gdi/GdiFixture.h"

namespace {

TEST(DcColor, EachColourIsSetReadAndSwappedOnItsOwn) {
  struct Case {
    const char* name;
    COLORREF (*set)(HDC, COLORREF);
    COLORREF (*get)(HDC);
    COLORREF (*getOther)(HDC);
    COLORREF start, otherStart;
  } cases[] = {
      {"text", SetTextColor, GetTextColor, GetBkColor, RGB(0, 0, 0), RGB(255, 255, 255)},
      {"background", SetBkColor, GetBkColor, GetTextColor, RGB(255, 255, 255), RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySurface m(4, 4);
    EXPECT_EQ(c.get(m.dc), c.start);
    EXPECT_EQ(c.set(m.dc, RGB(1, 2, 3)), c.start);
    EXPECT_EQ(c.set(m.dc, RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(c.get(m.dc), RGB(4, 5, 6));
    EXPECT_EQ(c.getOther(m.dc), c.otherStart);
    const HDC unknown = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x7777));
    EXPECT_EQ(c.set(unknown, RGB(1, 2, 3)), 0xFFFFFFFFu);
    EXPECT_EQ(c.get(unknown), 0xFFFFFFFFu);
  }
}

}  // namespace
