#include "grid/DialogCentre.h"

void centreDialog(HWND dialog) {
  HWND parent = GetParent(dialog);
  RECT p{}, d{};
  if (parent) GetWindowRect(parent, &p);
  GetWindowRect(dialog, &d);
  // The place counts the rectangles inclusively (one pixel wider and taller than their
  // edges' distance); the size stays as it is.
  const int w = d.right - d.left + 1, h = d.bottom - d.top + 1;
  MoveWindow(dialog, p.left + (p.right - p.left - w + 1) / 2, p.top + (p.bottom - p.top - h + 1) / 2,
             d.right - d.left, d.bottom - d.top, FALSE);
}
