/*
 * Holds the window, clip, page, disc and font code that display drivers have in common, calling
 * the running build through driver::current. A window descriptor lives in far memory and is worked
 * on as a local copy; drawing uses another copy, the one currentwindow() returns. reset has to
 * come first, because window heights are judged against the screen descriptor it stores. Cursor
 * and colours live in the font's own segment.
 */
#include "drivers/mcga/shared.h"

#include <algorithm>
#include <array>

#include "engine/primitives.h"
#include "platform/modulestate.h"
#include "platform/video.h"

namespace driver::shared {
namespace {

// The state of the build the program runs (a program has one driver), made
// afresh by its initvideo.
struct sharedstate {
  farptr screen;      // the build's screen descriptor
  farptr backbuffer;  // one-page builds: made on first use, never released
  uint16_t fontsegment = 0;
  char onechar[2] = {0, 0};
};
pc::modulestate<sharedstate> self;

uint16_t pixelshift() {
  uint16_t shift = 0;
  for (uint16_t p = current->startup.pixelsperbyte; p > 1; p >>= 1) ++shift;
  return shift;
}

window readwindow(farptr w) {
  window d;
  pc::read(w, &d, sizeof d);
  return d;
}

// Clip words are kept inside the window so that no clipped entry can reach
// memory outside the window's raster.
void storeclip(window& w, int16_t left, int16_t right, int16_t top, int16_t bottom) {
  // The cap keeps the signed size from turning negative, which would hand std::clamp an upper
  // bound below its lower one.
  int16_t width = static_cast<int16_t>(std::min<uint16_t>(w.width, 0x7FFF));
  int16_t height = static_cast<int16_t>(std::min<uint16_t>(windowheight(w), 0x7FFF));
  left = std::clamp<int16_t>(left, 0, width);
  right = std::clamp<int16_t>(right, 0, width);
  top = std::clamp<int16_t>(top, 0, height);
  bottom = std::clamp<int16_t>(bottom, 0, height);
  uint16_t shift = pixelshift();
  w.clipleft = left;
  w.clipright = right;
  w.clipleftbyte = static_cast<int16_t>(static_cast<uint16_t>(left) >> shift);
  w.cliprightbyte = static_cast<int16_t>(static_cast<uint16_t>(right) >> shift);
  w.cliptop = top;
  w.clipbottom = bottom;
}

// Disc rows: round(5/4 * sqrt(b*b - k*k)) with halves rounded up, in exact
// integers: the largest m with (4m - 2)^2 <= 25 (b*b - k*k).
constexpr uint8_t halfwidth(int b, int k) {
  // For b = 2, k = 0: n is 100, and m stops at 3 because 10 * 10 still fits and 14 * 14 does not,
  // so 2.5 rounds to 3.
  int n = 25 * (b * b - k * k);
  int m = 0;
  while ((4 * (m + 1) - 2) * (4 * (m + 1) - 2) <= n) ++m;
  return static_cast<uint8_t>(m);
}

constexpr auto makeprofile() {
  std::array<std::array<uint8_t, discprofilelimit>, discprofilelimit> t{};
  for (int b = 1; b < discprofilelimit; ++b)
    for (int i = 0; i < b; ++i) t[b][i] = halfwidth(b, b - 1 - i);
  return t;
}
constexpr auto profile = makeprofile();

}  // namespace

void reset(farptr screenwindow) {
  self = sharedstate{};
  self.screen = screenwindow;
}

farptr screenwindow() { return self.screen; }

uint16_t windowheight(const window& w) {
  window screen = readwindow(self.screen);
  if (w.segment == screen.segment) return 200;
  return pc::peek16(farptr(w.segment, 2));
}

// Takes a copy: later changes to the descriptor reach drawing only through another setwindow, or
// through setwindowclip for the clip.
void setwindow(farptr w) { current->currentwindow() = readwindow(w); }

void setwindowclip(farptr w, int16_t left, int16_t right, int16_t top, int16_t bottom) {
  window d = readwindow(w);
  storeclip(d, left, right, top, bottom);
  pc::write(w, &d, sizeof d);
  window& now = current->currentwindow();
  // The current window is a copy, so without this, drawing in the same block would keep its old
  // clip.
  if (d.segment == now.segment) storeclip(now, left, right, top, bottom);
}

void setclip(int16_t left, int16_t right, int16_t top, int16_t bottom) {
  // Only the copy changes, so the next setwindow brings back the clip stored in the descriptor.
  storeclip(current->currentwindow(), left, right, top, bottom);
}

void drawhidden() {
  if (self.backbuffer.isnull()) self.backbuffer = current->windowdef(320, 200, 15);
  current->setwindow(self.backbuffer);
}

void flippage() {
  if (self.backbuffer.isnull()) self.backbuffer = current->windowdef(320, 200, 15);
  // The blit draws into the current window, so the screen is selected first. It stays selected:
  // drawing out of sight again takes another drawhidden.
  current->setwindow(self.screen);
  window back = readwindow(self.backbuffer);
  current->putshapeclippos(farptr(back.segment, back.displaystart));
  pc::present();
}

// Before initvideo there is no screen descriptor yet (a fatal error at
// start-up calls this): the current window stays as it is.
void drawvisible() {
  if (!self.screen.isnull()) current->setwindow(self.screen);
}
uint16_t displayedpage() { return 0; }
farptr backbuffer() { return self.backbuffer; }

uint8_t discprofile(int b, int i) { return profile[b][i]; }

void drawdisc(int16_t x, int16_t y, uint16_t size, uint16_t colour) {
  // Each quotient is cut off: size 20 gives 20 - 5 + 1 = 16. Only size 0 gives 0 and only size 1
  // gives 1.
  int32_t h = size - size / 4 + size / 16;
  if (h <= 0) return;
  if (h == 1) {
    current->plotpixel(x, y, colour);
    return;
  }
  const window& w = current->currentwindow();
  int32_t b = h - h / 2;
  int32_t top = y - h / 2;
  int32_t a = b + b / 4;
  if (top >= w.clipbottom || y + b <= w.cliptop || x - a > w.clipright - 1 || x + a < w.clipleft)
    return;
  // The table ends at b = 39, so discs of 79 rows or more go to the general ellipse, given as the
  // centre and two edge points.
  if (b >= discprofilelimit) {
    engine::primitives::screenellipse e{x, y, x, static_cast<int16_t>(y + h / 2),
                                        static_cast<int16_t>(x + size / 2), y};
    engine::primitives::fillellipse(&e, colour);
    return;
  }
  // Rows from the outside in: pair i is rows first + i and first + h - 1 - i.
  std::array<int16_t, 480> left{}, right{};
  int32_t first = top, rows = h;
  for (int32_t i = 0; i < b; ++i) {
    int32_t d = profile[b][i];
    int32_t l = std::max<int32_t>(x - d, w.clipleft);
    int32_t r = std::min<int32_t>(x + d, w.clipright - 1);
    int32_t upper = top + i - first, lower = top + h - 1 - i - first;
    // Rows widen towards the middle, so pairs wholly beside the clip come before any pair kept,
    // and moving first shifts no stored entry. With an odd h the middle row is its own partner and
    // counts once.
    if (x - d > w.clipright - 1 || x + d < w.clipleft) {
      first += 1;
      rows -= (upper == lower) ? 1 : 2;
      continue;
    }
    left[upper] = left[lower] = static_cast<int16_t>(l);
    right[upper] = right[lower] = static_cast<int16_t>(r);
  }
  int32_t skip = std::max<int32_t>(0, w.cliptop - first);
  int32_t last = std::min<int32_t>(first + rows, w.clipbottom);  // exclusive
  if (last - (first + skip) <= 0) return;
  current->solidspans(left.data() + skip, right.data() + skip, static_cast<int16_t>(first + skip),
                      static_cast<int16_t>(last - first - skip), colour);
}

void settextpos(int16_t x, int16_t y) {
  pc::poke16(farptr(self.fontsegment, offsetof(font, cursorx)), static_cast<uint16_t>(x));
  pc::poke16(farptr(self.fontsegment, offsetof(font, cursory)), static_cast<uint16_t>(y));
}

void savefont(fontstate* s) {
  for (uint16_t i = 0; i < fontstatewords; ++i) s->words[i] = pc::peek16(farptr(self.fontsegment, 2 * i));
  s->segment = self.fontsegment;
}

void restorefont(const fontstate* s) {
  // The segment goes first, because the writes below use it.
  self.fontsegment = s->segment;
  for (uint16_t i = 0; i < fontstatewords; ++i) pc::poke16(farptr(self.fontsegment, 2 * i), s->words[i]);
}

// Only the segment is kept, so the font data has to start at offset 0.
void setfont(farptr f) { self.fontsegment = f.seg; }
uint16_t fontsegment() { return self.fontsegment; }

void setfontcoloursmasked(uint16_t foreground, uint16_t background, uint16_t mask) {
  pc::poke16(farptr(self.fontsegment, offsetof(font, foreground)), foreground & mask);
  pc::poke16(farptr(self.fontsegment, offsetof(font, background)), background & mask);
}

const char* onecharacter(uint8_t character) {
  // Every call reuses the same two bytes, so the text must be drawn before the next call;
  // character 0 gives an empty string.
  self.onechar[0] = static_cast<char>(character);
  self.onechar[1] = 0;
  return self.onechar;
}

}  // namespace driver::shared
