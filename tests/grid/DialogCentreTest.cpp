// The placement of the grid's dialogs over their parent window.
#include <gtest/gtest.h>

#include "grid/DialogCentre.h"
#include "platform/testdriver/Driver.h"

TEST(DialogCentre, PlacesByInclusiveWidthsAndKeepsTheSize) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"DialogCentreTest";
  RegisterClassW(&wc);
  struct Case {
    int parentWidth, parentHeight, width, height;
    POINT at;  // the dialog's new top-left corner
  } cases[] = {
      {400, 300, 200, 100, {100 + 100, 50 + 100}},
      {401, 301, 200, 100, {100 + 100, 50 + 100}},  // an odd difference rounds down
      {400, 300, 201, 101, {100 + 99, 50 + 99}},
      {300, 200, 300, 200, {100, 50}},  // the same size: the same place
  };
  for (const Case& c : cases) {
    HWND parent = CreateWindowExW(0, u"DialogCentreTest", u"", WS_POPUP, 100, 50, c.parentWidth, c.parentHeight,
                                  nullptr, nullptr, nullptr, nullptr);
    HWND dialog = CreateWindowExW(0, u"DialogCentreTest", u"", WS_POPUP, 0, 0, c.width, c.height, parent, nullptr,
                                  nullptr, nullptr);
    centreDialog(dialog);
    RECT r{};
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.left, c.at.x) << c.parentWidth << " over " << c.width;
    EXPECT_EQ(r.top, c.at.y) << c.parentHeight << " over " << c.height;
    EXPECT_EQ(r.right - r.left, c.width);
    EXPECT_EQ(r.bottom - r.top, c.height);
    DestroyWindow(parent);
  }
}
