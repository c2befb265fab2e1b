// The EGA adapter around its planar memory: the state a mode set leaves, the
// register ports, and the BIOS teletype's glyphs and scrolling in mode 0Dh,
// drawn into the page that the BIOS data area names as the displayed one.
#include "platform/ega.h"

#include "platform/machinestate.h"
#include "platform/video.h"

namespace pc {
namespace {

constexpr int rowbytes = 40;  // 320 pixels of mode 0Dh
constexpr int textrows = 25;

uint16_t teletypepage() { return peek16(farptr(biosdata, bda::pagestart)); }

}  // namespace

egaadapter& ega() { return current().video.ega; }

void egamodeset(machine& m, bool clear) {
  egaadapter& a = m.video.ega;
  a.resetregisters();
  m.video.crt[egaregister::starthigh] = 0;
  m.video.crt[egaregister::startlow] = 0;
  m.video.crt[egaregister::offset] = rowbytes / 2;
  if (clear)
    for (auto& p : a.plane) p.fill(0);
}

// A whole character cell, as the BIOS writes it: the glyph in the colour on
// colour 0.
void egaglyph(machine& m, uint8_t character, int column, int row, uint8_t colour) {
  egaadapter& a = m.video.ega;
  auto rows = glyph(character);
  uint16_t page = teletypepage();
  for (int y = 0; y < 8; ++y) {
    auto offset = static_cast<uint16_t>(page + (row * 8 + y) * rowbytes + column);
    for (int p = 0; p < 4; ++p) a.plane[p][offset] = (colour >> p & 1) ? rows[static_cast<size_t>(y)] : 0;
  }
}

void egascrollup(machine& m) {
  egaadapter& a = m.video.ega;
  uint16_t page = teletypepage();
  constexpr int line = 8 * rowbytes;
  for (auto& plane : a.plane) {
    for (int i = 0; i < (textrows - 1) * line; ++i)
      plane[static_cast<uint16_t>(page + i)] = plane[static_cast<uint16_t>(page + i + line)];
    for (int i = (textrows - 1) * line; i < textrows * line; ++i) plane[static_cast<uint16_t>(page + i)] = 0;
  }
}

}  // namespace pc
