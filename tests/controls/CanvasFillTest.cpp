// Translucent and gradient fills through GDI+.
#include <cstdlib>
#include <vector>

#include "tests/controls/CanvasFixture.h"

namespace {

// Takes the 8-bit field at the given shift; the tests read red at 16, green at 8 and blue at 0, so
// 0x112233 gives 0x11, 0x22 and 0x33.
int channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

}  // namespace

// Each case starts from a white view and fills the inclusive rectangle (10, 20)-(19, 24), then
// samples the middle pixel (15, 22). Over white, a channel becomes c·a/255 + 255·(1 − a/255). Red
// at alpha 128 leaves red at 255 and gives green 255·127/255 = 127. Black at alpha 64 gives
// 255·191/255 = 191. The tolerance of 1 allows for rounding.
TEST_F(CanvasTest, FillAlphaBlendsTheColourOverTheInclusiveArea) {
  struct Case {
    COLORREF colour;
    uint8_t alpha;
    int red, green, blue;  // expected over white, within 1
  };
  const Case cases[] = {
      {RGB(0x11, 0x22, 0x33), 255, 0x11, 0x22, 0x33},  // the COLORREF's channels keep their places
      {RGB(255, 0, 0), 128, 255, 127, 127},
      {RGB(0, 0, 0), 64, 191, 191, 191},
      {RGB(0, 0, 0), 0, 255, 255, 255},
  };
  for (const Case& c : cases) {
    clear(kWhite);
    RECT area{10, 20, 19, 24};
    canvas.fillAlpha(area, c.colour, c.alpha);
    // The area is passed by reference. A rectangle that lies wholly inside the view must come back
    // unchanged.
    EXPECT_EQ(area, (RECT{10, 20, 19, 24}));
    const uint32_t p = at(15, 22);
    EXPECT_LE(std::abs(channel(p, 16) - c.red), 1) << std::hex << p;
    EXPECT_LE(std::abs(channel(p, 8) - c.green), 1) << std::hex << p;
    EXPECT_LE(std::abs(channel(p, 0) - c.blue), 1) << std::hex << p;
    // At alpha 0 nothing visibly changes, so there are no inked bounds to compare.
    if (c.alpha) {
      EXPECT_EQ(inked(), (RECT{10, 20, 19, 24}));
    }
  }
}

// The clipped results show that the view spans x 0..199 and y 0..99, inclusive.
TEST_F(CanvasTest, FillAlphaKeepsToTheViewAndReportsThePartFilled) {
  struct Case {
    RECT area, filled;  // filled (0, 0, 0, 0): nothing, and nothing is painted
  };
  const Case cases[] = {
      {{-5, 90, 20, 120}, {0, 90, 20, 99}}, {{190, -3, 250, 2}, {190, 0, 199, 2}},
      {{300, 300, 310, 310}, {0, 0, 0, 0}},  // empty intersection: no stray pixel at (0, 0)
      {{-20, -20, -1, -1}, {0, 0, 0, 0}},   {{50, 50, 40, 60}, {0, 0, 0, 0}},  // left beyond right
  };
  for (const Case& c : cases) {
    clear(kWhite);
    RECT area = c.area;
    canvas.fillAlpha(area, RGB(0, 0, 0), 255);
    // fillAlpha rewrites the area to the part it actually filled.
    EXPECT_EQ(area, c.filled) << c.area;
    const bool empty = c.filled == RECT{0, 0, 0, 0};
    // inked() reports "nothing painted" as the inverted rectangle (0, 0, -1, -1), while fillAlpha
    // reports an empty fill as all zeros. The expected value is translated between the two.
    const RECT expected = empty ? RECT{0, 0, -1, -1} : c.filled;
    EXPECT_EQ(inked(), expected) << c.area;
  }
}

// Twenty rows with a step of 10 put row 19 at 190, one step short of the bottom colour.
TEST_F(CanvasTest, GradientRunsFromTheTopRowToJustBelowTheBottomRow) {
  // Black to grey 200 over 20 rows: row y is about 10 y, the last row short of 200.
  canvas.fillGradient(RECT{0, 0, 9, 19}, RGB(0, 0, 0), RGB(200, 200, 200));
  EXPECT_EQ(at(0, 0), 0u);
  for (int y = 0; y < 20; ++y) {
    EXPECT_LE(std::abs(channel(at(5, y), 8) - 10 * y), 1) << "row " << y;
    EXPECT_EQ(at(0, y), at(9, y)) << "row " << y;  // constant across
  }
  EXPECT_EQ(inked(), (RECT{0, 0, 9, 19}));
}

// Sampling the same relative rows at a different origin checks that the colour depends on the row
// index within the area, not on the absolute y.
TEST_F(CanvasTest, GradientProgressionIsTheSameWhereverTheAreaStarts) {
  const COLORREF top = RGB(250, 240, 230), bottom = RGB(40, 80, 160);
  canvas.fillGradient(RECT{0, 0, 9, 19}, top, bottom);
  std::vector<uint32_t> atOrigin;
  for (int y = 0; y < 20; ++y) atOrigin.push_back(at(0, y));
  // Clearing first means inked() sees only the second fill.
  clear(kWhite);
  canvas.fillGradient(RECT{20, 37, 29, 56}, top, bottom);
  EXPECT_EQ(at(20, 37), pixelOf(top));
  for (int y = 0; y < 20; ++y) EXPECT_EQ(at(25, 37 + y), atOrigin[y]) << "row " << 37 + y;
  EXPECT_EQ(inked(), (RECT{20, 37, 29, 56}));
}

// One area has right before left and the other has bottom before top; neither may paint a pixel.
TEST_F(CanvasTest, EmptyGradientAreasPaintNothing) {
  const RECT areas[] = {{10, 10, 9, 20}, {10, 10, 20, 9}};
  for (const RECT& area : areas) {
    canvas.fillGradient(area, RGB(0, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(inked(), (RECT{0, 0, -1, -1})) << area;
  }
}
