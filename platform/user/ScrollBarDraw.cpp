// Drawing of a window's standard scroll bars, and of the frame and caption of a child
// window that has one (no desktop decorates a child).
#include "platform/user/ScrollBarDraw.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/user/Desktop.h"
#include "platform/user/ScrollBarLayout.h"
#include "platform/user/ScrollBarTrack.h"
#include "platform/user/Window.h"

using namespace platform::user;

namespace {

// Makes and deletes a solid brush on each call; an empty rectangle is skipped, so callers can pass
// zero-length stretches, such as a page area when the thumb touches an arrow.
void fill(HDC dc, RECT r, COLORREF color) {
  if (IsRectEmpty(&r)) return;
  HBRUSH b = CreateSolidBrush(color);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// A filled triangle of four rows (columns) in the middle of `box`, its tip
// towards the end the arrow scrolls to.
void drawGlyph(HDC dc, RECT box, bool vertical, bool towardsStart, COLORREF color) {
  // Row (or column) i lies at offset i - 2 from the centre, and step is its half-width. For an
  // arrow towards the start, row 0 is the one-pixel tip, and row 3 is seven pixels wide: with cx =
  // 8 and step 3, the rectangle is {5, y, 12, y + 1}.
  int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    int step = towardsStart ? i : 3 - i;  // 0 at the tip
    if (vertical) {
      int y = cy - 2 + i;
      fill(dc, RECT{cx - step, y, cx + step + 1, y + 1}, color);
    } else {
      int x = cx - 2 + i;
      fill(dc, RECT{x, cy - step, x + 1, cy + step + 1}, color);
    }
  }
}

// The rectangle (window coordinates) of a stretch along the bar's axis.
RECT stretch(const BarLayout& l, int from, int to) {
  // `from` and `to` are offsets from the bar's start along its axis, and the stretch spans the
  // bar's full thickness.
  if (l.vertical) return RECT{l.bar.left, l.bar.top + from, l.bar.right, l.bar.top + to};
  return RECT{l.bar.left + from, l.bar.top, l.bar.left + to, l.bar.bottom};
}

// One bar, drawn with a DC whose coordinates are the window's.
void drawBar(HDC dc, const Window& w, int bar) {
  // The layout is rebuilt from the stored position. If this bar is being tracked, a thumb drag
  // moves the thumb to the tracked start and tints it, while a held arrow or page area shows as
  // pressed only while the pointer is over it. The track is filled first, then the pressed areas
  // and arrows, and the thumb last, so it covers what lies beneath.
  const ScrollBar& b = w.bars[bar];
  BarLayout l = layoutScrollBar(w, bar, b.pos);
  // A bar with no length has no room to draw in.
  if (l.length <= 0) return;
  BarPart held = BarPart::None;
  bool dragging = false;
  if (auto t = trackedBar(); t && t->hwnd == w.handle && t->bar == bar) {
    if (t->part == BarPart::Thumb) {
      l = withThumbAt(l, t->thumbStart);
      dragging = true;
    } else if (t->over) {
      held = t->part;
    }
  }
  fill(dc, l.bar, kBarTrack);
  // The page areas lie between the track's start and the thumb, and between the thumb's end and
  // the track's end.
  if (held == BarPart::PageUp) fill(dc, stretch(l, l.trackStart(), l.thumbStart), kBarPressed);
  if (held == BarPart::PageDown) fill(dc, stretch(l, l.thumbStart + l.thumbLength, l.trackEnd()), kBarPressed);
  // The arrows take the first `arrow` pixels and the stretch from trackEnd to the bar's end.
  RECT up = stretch(l, 0, l.arrow), down = stretch(l, l.trackEnd(), l.length);
  if (held == BarPart::LineUp) fill(dc, up, kBarPressed);
  if (held == BarPart::LineDown) fill(dc, down, kBarPressed);
  COLORREF glyph = l.enabled ? kBarArrow : kBarArrowDisabled;
  drawGlyph(dc, up, l.vertical, true, glyph);
  drawGlyph(dc, down, l.vertical, false, glyph);
  // A layout with no thumb length draws only the track and the arrows.
  if (l.thumbLength > 0) {
    RECT thumb = stretch(l, l.thumbStart, l.thumbStart + l.thumbLength);
    // A margin of two pixels across the bar keeps the track visible beside the thumb.
    if (l.vertical) thumb.left += 2, thumb.right -= 2;
    else thumb.top += 2, thumb.bottom -= 2;
    fill(dc, thumb, dragging ? kBarThumbDragged : kBarThumb);
  }
}

constexpr COLORREF kFrameFace = 0xF0F0F0, kFrameEdge = 0x808080, kCaptionFace = 0xD1B499;
constexpr COLORREF kCaptionText = 0x000000, kBoxFace = 0xE8E8E8, kBoxGlyph = 0x404040;

// Four one-pixel edges, drawn inside `r`.
void outline(HDC dc, RECT r, COLORREF color) {
  fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, color);
  fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
  fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, color);
  fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, color);
}

// The close box's cross and the maximise box's square (two pixels thick at the top, as
// a window's is), in the middle of their boxes.
void drawCaptionBoxes(HDC dc, const Window& w) {
  // The cross is two nine-pixel diagonals, from -4 to +4 around the centre, which share the centre
  // pixel.
  const RECT close = captionBoxRect(w, HTCLOSE);
  fill(dc, close, kBoxFace);
  outline(dc, close, kFrameEdge);
  const int cx = (close.left + close.right) / 2, cy = (close.top + close.bottom) / 2;
  for (int i = -4; i <= 4; ++i) {
    fill(dc, RECT{cx + i, cy + i, cx + i + 1, cy + i + 1}, kBoxGlyph);
    fill(dc, RECT{cx + i, cy - i, cx + i + 1, cy - i + 1}, kBoxGlyph);
  }
  const RECT max = captionBoxRect(w, HTMAXBUTTON);
  // A child with no maximise box gets only the close box.
  if (IsRectEmpty(&max)) return;
  fill(dc, max, kBoxFace);
  outline(dc, max, kFrameEdge);
  const int mx = (max.left + max.right) / 2, my = (max.top + max.bottom) / 2;
  // The square is nine pixels each way (mx - 4 to mx + 5). Filling the row below the outline's top
  // edge makes that top two pixels thick.
  const RECT square{mx - 4, my - 4, mx + 5, my + 5};
  outline(dc, square, kBoxGlyph);
  fill(dc, RECT{square.left, square.top + 1, square.right, square.top + 2}, kBoxGlyph);
}

// The frame, the caption bar with the window's text, and its boxes (window coordinates).
void drawOwnCaption(HDC dc, const Window& w) {
  // The frame is frameWidth thick on each side, with a one-pixel edge at the window's border. The
  // caption band sits below the top frame, SM_CYCAPTION high. Its text runs from 6 pixels in to 4
  // pixels short of the leftmost box.
  const int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  const int frame = frameWidth(w), caption = GetSystemMetrics(SM_CYCAPTION);
  const RECT whole{0, 0, width, height};
  fill(dc, RECT{0, 0, width, frame}, kFrameFace);
  fill(dc, RECT{0, height - frame, width, height}, kFrameFace);
  fill(dc, RECT{0, 0, frame, height}, kFrameFace);
  fill(dc, RECT{width - frame, 0, width, height}, kFrameFace);
  outline(dc, whole, kFrameEdge);
  RECT bar{frame, frame, width - frame, frame + caption};
  fill(dc, bar, kCaptionFace);
  RECT text = bar;
  text.left += 6;
  const RECT close = captionBoxRect(w, HTCLOSE), max = captionBoxRect(w, HTMAXBUTTON);
  text.right = (IsRectEmpty(&max) ? close.left : max.left) - 4;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kCaptionText);
  // The stock font is selected for the text and the previous font is put back, so the DC is left
  // as it was found.
  HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  DrawTextW(dc, w.text.c_str(), static_cast<int>(w.text.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  SelectObject(dc, font);
  drawCaptionBoxes(dc, w);
}

void drawAll(HDC dc, const Window& w) {
  // The caption is drawn first, then the bars, then the size box. When there is no size box its
  // rectangle is empty, and fill skips it.
  if (drawsOwnCaption(w)) drawOwnCaption(dc, w);
  if (w.bars[SB_VERT].shown) drawBar(dc, w, SB_VERT);
  if (w.bars[SB_HORZ].shown) drawBar(dc, w, SB_HORZ);
  fill(dc, sizeBoxRect(w), kBarTrack);
}

// The bars and the size box of a child, into its top-level window's surface.
void drawChildBars(const WindowRef& w) {
  // The window's top-left in the surface is its client origin minus the left and top insets. For
  // example, a client at (110, 60) with insets of 2 and 24 gives an origin of (108, 36). The area
  // drawn is the union of the bars and the size box, or the whole window when it draws its own
  // caption. It is clipped to the parent's visible client area, and nothing is drawn when they do
  // not meet.
  WindowRef parent = findWindow(w->parent);
  WindowRef top = topLevelOf(w);
  if (!parent || !top || !isVisible(*w)) return;
  if (!top->surface) resizeSurface(*top);
  RECT in = nonClientInsets(*w);
  POINT client = clientOriginInSurface(*w);
  POINT origin{client.x - in.left, client.y - in.top};
  RECT area{}, v = scrollBarRect(*w, SB_VERT), h = scrollBarRect(*w, SB_HORZ), box = sizeBoxRect(*w);
  UnionRect(&area, &v, &h);
  UnionRect(&area, &area, &box);
  if (drawsOwnCaption(*w)) area = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  OffsetRect(&area, origin.x, origin.y);
  RECT clip = visibleClientInSurface(*parent);
  if (!IntersectRect(&clip, &clip, &area)) return;
  HDC dc = createSurfaceDC(top->surface.get(), origin, clip);
  if (!dc) return;
  setSurfaceDCExcluded(dc, clippedAway(w));  // siblings above a clip-siblings window stay
  drawAll(dc, *w);
  deleteSurfaceDC(dc);
  if (platform::Desktop* d = platform::desktop()) d->surfaceDrawn(top->handle, clip);
}

// A child's own caption counts, since it is drawn by the same path as the bars.
bool showsBars(const Window& w) { return w.bars[SB_VERT].shown || w.bars[SB_HORZ].shown || drawsOwnCaption(w); }

}  // namespace

namespace platform::user {

void drawScrollBars(const WindowRef& w) {
  // The flags are cleared before the early return, so a window with nothing to draw is not left
  // marked.
  w->barsStale = false;
  w->bars[SB_VERT].undrawn = w->bars[SB_HORZ].undrawn = false;
  if (!showsBars(*w)) return;
  // A child draws straight into its top-level window's surface. For a top-level window, the
  // desktop is only told that the bars changed.
  if (w->parent) {
    drawChildBars(w);
  } else if (platform::Desktop* d = platform::desktop()) {
    d->scrollBarsChanged(w->handle);
  }
}

void markScrollBarsStale(Window& w) {
  if (showsBars(w)) w.barsStale = true;
}

void scrollBarsCovered(const Window& parent, RECT area) {
  // `area` is in the parent's client coordinates, as the children's rects are. Each child with
  // WS_VISIBLE whose rect meets it is marked, and drawStaleScrollBars draws it later.
  for (HWND c : parent.children) {
    WindowRef child = findWindow(c);
    RECT under;
    if (child && (child->style & WS_VISIBLE) && IntersectRect(&under, &area, &child->rect))
      markScrollBarsStale(*child);
  }
}

void drawStaleScrollBars(const WindowRef& w) {
  if (w->barsStale) drawScrollBars(w);
}

}  // namespace platform::user

// Renders one bar into a new surface the size of its rectangle; a vertical bar includes the size
// box below it. Invalid input or an empty rectangle gives an empty surface.
Surface scrollBarPixels(HWND hwnd, int bar) {
  Surface out;
  WindowRef w = findWindow(hwnd);
  if (!w || (bar != SB_VERT && bar != SB_HORZ)) return out;
  RECT r = scrollBarRect(*w, bar);
  if (bar == SB_VERT) {
    RECT box = sizeBoxRect(*w);
    UnionRect(&r, &r, &box);
  }
  if (IsRectEmpty(&r)) return out;
  out.resize(r.right - r.left, r.bottom - r.top);
  // The origin (-left, -top) maps the bar's window coordinates onto the surface's (0, 0).
  HDC dc = createSurfaceDC(&out, POINT{-r.left, -r.top}, RECT{0, 0, out.width, out.height});
  if (!dc) return out;
  // A bar that is not shown leaves its part of the surface as created.
  if (w->bars[bar].shown) drawBar(dc, *w, bar);
  if (bar == SB_VERT) fill(dc, sizeBoxRect(*w), kBarTrack);
  deleteSurfaceDC(dc);
  return out;
}
