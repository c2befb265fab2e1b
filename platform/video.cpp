// The video adapter and its BIOS (interrupt 10h): modes, palette and DAC,
// border, teletype output in text and graphics modes, the display status
// register, and the registers of the EGA, CGA, Tandy and Hercules adapters.
#include "platform/video.h"

#include <algorithm>
#include <cstdio>

#include "platform/machinestate.h"

namespace pc {
namespace {

// The modes write to three windows: mode 13h to A000h, the colour text of mode 3 to B800h and the
// monochrome text of mode 7 to B000h.
constexpr uint16_t graphicssegment = 0xA000;
constexpr uint16_t colourtextsegment = 0xB800;
constexpr uint16_t monotextsegment = 0xB000;
constexpr uint32_t retracepollcycle = 64;  // status reads per frame in virtual time
constexpr uint32_t retracepolls = 4;
constexpr uint64_t frameclocks = timerinputhz / 70;

// The EGA's default palette: the 16 CGA colours as 6-bit rgbRGB values.
constexpr std::array<uint8_t, 16> egadefault{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                             0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
// The palette of the 200-line modes, whose monitor reads bit 4 as intensity.
constexpr std::array<uint8_t, 17> twohundredlinepalette{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10,
                                                        0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x00};

bool textmode(uint8_t mode) { return mode == 3 || mode == 7; }

struct textgeometry {
  int columns, rows;
};
// Graphics modes are 320 x 200 with 8 x 8 glyphs, so 320 / 8 = 40 columns and 200 / 8 = 25 rows.
textgeometry geometry(uint8_t mode) {
  return textmode(mode) ? textgeometry{80, 25} : textgeometry{40, 25};
}

farptr cursorword() { return farptr(biosdata, bda::cursor); }

// Fills palette and DAC together: DAC register i gets the colour of palette entry i, not the
// colour at the index stored in that entry.
void loaddefaultcolours(videostate& video) {
  for (size_t i = 0; i < 16; ++i) {
    uint8_t c = egadefault[i];
    video.palette[i] = c;
    // A primary's high bit adds 42 and its low bit 21, so both give the DAC's maximum of 63. Entry
    // 6 is 14h, with bits 2 and 4 set: red 42, green 21, blue 0, which is brown.
    auto level = [c](int high, int low) {
      return static_cast<uint8_t>(((c >> high) & 1) * 42 + ((c >> low) & 1) * 21);
    };
    video.dac[i] = {level(2, 5), level(1, 4), level(0, 3)};
  }
  for (size_t i = 16; i < 256; ++i) video.dac[i] = {0, 0, 0};
  video.palette[16] = 0;
}

// Bit 7 of the request keeps the display memory: 93h selects mode 13h without clearing. An
// unsupported mode returns before anything changes, so the old mode stays fully in force.
void setmode(machine& m, uint8_t request) {
  uint8_t mode = request & 0x7F;
  bool clear = !(request & 0x80);
  if (mode != 3 && mode != 7 && mode != 4 && mode != 9 && mode != 0x0D && mode != 0x13) return;
  m.video.mode = mode;
  m.video.herculesmode = mode == 7 ? 0x28 : 0;  // the BIOS leaves a Hercules card in text mode
  loaddefaultcolours(m.video);
  farptr data(biosdata, 0);
  poke8(data + bda::videomode, mode);
  poke16(data + bda::columns, static_cast<uint16_t>(geometry(mode).columns));
  poke16(data + bda::pagestart, 0);
  poke16(cursorword(), 0);
  poke16(data + bda::crtport, mode == 7 ? 0x3B4 : 0x3D4);
  if (mode == 0x0D) {
    // Has to follow loaddefaultcolours, which would overwrite this palette. The DAC keeps its
    // defaults.
    m.video.palette = twohundredlinepalette;
    egamodeset(m, clear);
  } else if (mode == 4) {
    cgamodeset(m, clear);
  } else if (mode == 9) {
    tandymodeset(m, clear);
  }
  // Modes 0Dh, 4 and 9 have already been given the clear flag above. Only text and mode 13h are
  // left to clear here.
  if (!clear) return;
  if (textmode(mode)) {
    farptr text(mode == 7 ? monotextsegment : colourtextsegment, 0);
    // 0720h is a space (20h) with attribute 7, light grey on black.
    for (uint16_t cell = 0; cell < 80 * 25; ++cell) poke16(text + cell * 2, 0x0720);
  } else if (mode == 0x13) {
    fill(farptr(graphicssegment, 0), 0, 0x10000);
  }
}

// Sets only the glyph's own pixels, so what was behind the character shows through, unlike
// tandyglyph, which paints the whole cell.
void drawglyph(uint8_t character, int column, int row, uint8_t colour) {
  auto rows = glyph(character);
  for (int y = 0; y < 8; ++y) {
    farptr line(graphicssegment, static_cast<uint16_t>((row * 8 + y) * 320 + column * 8));
    for (int x = 0; x < 8; ++x)
      if (rows[static_cast<size_t>(y)] & (0x80 >> x)) poke8(line + x, colour);
  }
}

// Moves the picture up by one character row and blanks the last one: 160 bytes in text modes,
// eight lines of 320 bytes in mode 13h. Source and destination overlap, with the destination
// lower.
void scrollup(machine& m) {
  if (textmode(m.video.mode)) {
    farptr text(m.video.mode == 7 ? monotextsegment : colourtextsegment, 0);
    copy(text, text + 160, 160 * 24);
    for (uint16_t cell = 0; cell < 80; ++cell) poke16(text + 160 * 24 + cell * 2, 0x0720);
  } else if (m.video.mode == 0x13) {
    farptr screen(graphicssegment, 0);
    copy(screen, screen + 320 * 8, 320 * 192);
    fill(screen + 320 * 192, 0, 320 * 8);
  } else if (m.video.mode == 0x0D) {
    egascrollup(m);
  } else if (m.video.mode == 4) {
    cgascrollup(m);
  } else if (m.video.mode == 9) {
    tandyscrollup(m);
  }
}

// In text modes only the character byte is written. The cell keeps its attribute and the colour
// argument has no effect.
void putcharacter(machine& m, uint8_t character, uint8_t colour, int column, int row) {
  if (textmode(m.video.mode)) {
    farptr text(m.video.mode == 7 ? monotextsegment : colourtextsegment, 0);
    poke8(text + (row * 80 + column) * 2, character);
  } else if (m.video.mode == 0x13) {
    drawglyph(character, column, row, colour);
  } else if (m.video.mode == 0x0D) {
    egaglyph(m, character, column, row, colour);
  } else if (m.video.mode == 4) {
    cgaglyph(m, character, column, row, colour);
  } else if (m.video.mode == 9) {
    tandyglyph(m, character, column, row, colour);
  }
}

// Collects the text output into a line for standard output and writes it at the newline. Carriage
// return and bell are dropped. A backspace can only take back characters still pending, since a
// flushed line is already gone.
void mirror(machine& m, uint8_t character) {
  if (!m.options.mirrortext || character == '\r' || character == 7) return;
  std::string& line = m.video.pendingline;
  if (character == '\b') {
    if (!line.empty()) line.pop_back();
    return;
  }
  if (character != '\n') {
    line.push_back(static_cast<char>(character));
    return;
  }
  line.push_back('\n');
  flushmirror(m);
}

// Stops at register 255 however large the count is: first 250 with count 10 sets six registers.
// The sum is computed as an int, so it can't wrap round to low registers.
void setdacblock(machine& m, uint16_t first, uint16_t count, farptr table) {
  for (uint16_t i = 0; i < count && first + i < 256; ++i)
    for (size_t c = 0; c < 3; ++c)
      m.video.dac[first + i][c] = peek8(table + (i * 3 + static_cast<int>(c))) & 0x3F;
}

// Mode 9 hands over the whole function, so the subfunctions below are not served there.
void paletteservice(machine& m, regs& r) {
  if (m.video.mode == 9) {
    tandypaletteservice(m, r);
    return;
  }
  switch (r.al) {
    case 0x02:
      // The table holds 16 palette entries followed by the border, which is kept as entry 16.
      for (size_t i = 0; i < 17; ++i)
        m.video.palette[i] = peek8(farptr(r.es, r.dx) + static_cast<int>(i)) & 0x3F;
      break;
    case 0x10:
      // BX is a full 16-bit register number, so anything above 255 is ignored. Red comes in DH,
      // green in CH and blue in CL.
      if (r.bx < 256) m.video.dac[r.bx] = {static_cast<uint8_t>(r.dh & 0x3F),
                                           static_cast<uint8_t>(r.ch & 0x3F),
                                           static_cast<uint8_t>(r.cl & 0x3F)};
      break;
    case 0x12: setdacblock(m, r.bx, r.cx, farptr(r.es, r.dx)); break;
    default: break;
  }
}

// The interrupt 10h handler, chosen by AH. Results go back through the same registers, and an
// unknown function leaves them unchanged.
void videoservice(regs& r) {
  machine& m = current();
  switch (r.ah) {
    case 0x00: setmode(m, r.al); break;
    case 0x0B:
      if (r.bh == 0) m.video.border = r.bl;
      // Mode 4 gets both BH and BL, because BH selects more than the border there. The Tandy takes
      // only the border from this function.
      if (m.video.mode == 4) cgacolours(m, r.bh, r.bl);
      if (m.video.mode == 9 && r.bh == 0) tandyborder(m, r.bl);
      break;
    case 0x0E: teletype(m, r.al, r.bl); break;
    case 0x0F:
      r.al = m.video.mode;
      r.ah = static_cast<uint8_t>(geometry(m.video.mode).columns);
      r.bh = 0;
      break;
    case 0x10: paletteservice(m, r); break;
    default: break;
  }
}

// In real time the first sixteenth of each frame counts as retrace. In virtual time the polls
// themselves are counted, 4 of every 64, so a program looping until the bit changes gets out even
// if the clock stands still.
bool inretrace(machine& m) {
  if (m.host->realtime()) return m.host->now() % frameclocks < frameclocks / 16;
  return m.video.statuspolls++ % retracepollcycle < retracepolls;
}

}  // namespace

// Also writes an unfinished line, so a prompt without a newline can be brought out by calling this
// directly.
void flushmirror(machine& m) {
  std::string& line = m.video.pendingline;
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  line.clear();
}

// Reads the cursor from the BIOS data area, acts on the character and stores the cursor again, so
// a program that moves the cursor there moves the output too. Column is the low byte, row the high
// byte.
void teletype(machine& m, uint8_t character, uint8_t colour) {
  mirror(m, character);
  auto [columns, rows] = geometry(m.video.mode);
  int column = peek8(cursorword());
  int row = peek8(cursorword() + 1);
  switch (character) {
    case '\r': column = 0; break;
    case '\n': ++row; break;
    case '\b': column = column > 0 ? column - 1 : 0; break;
    case 7: break;
    default:
      putcharacter(m, character, colour, column, row);
      // The wrap happens at once, not at the next character: filling column 79 of row 24 in a text
      // mode scrolls immediately.
      if (++column == columns) {
        column = 0;
        ++row;
      }
  }
  // A call adds at most one to the row, so testing for equality is enough while the stored row
  // lies on the screen.
  if (row == rows) {
    scrollup(m);
    row = rows - 1;
  }
  poke8(cursorword(), static_cast<uint8_t>(column));
  poke8(cursorword() + 1, static_cast<uint8_t>(row));
}

void bootvideo(machine& m) {
  setvector(0x10, videoservice);
  setmode(m, 3);
}

uint8_t videoin(machine& m, uint16_t port) {
  videostate& v = m.video;
  switch (port) {
    case 0x3DA: case 0x3BA:
      // Reading the status resets the flip-flop of port 3C0h: the next write there is taken as an
      // index, not as data.
      v.attributeindexnext = true;
      return inretrace(m) ? 0x09 : 0x00;
    case 0x3C9: {
      // Three reads return red, green and blue of one register, then the index moves on, so a
      // whole palette can be read after setting the index once.
      uint8_t value = v.dac[v.dacread][v.dacphase];
      if (++v.dacphase == 3) {
        v.dacphase = 0;
        ++v.dacread;
      }
      return value;
    }
    case 0x3C5: return v.ega.sequencer[v.ega.sequencerindex & 7];
    case 0x3CF: return v.ega.graphics[v.ega.graphicsindex & 15];
    case 0x3D5: case 0x3B5: return v.crt[v.crtindex & 31];
    default: return 0xFF;
  }
}

void videoout(machine& m, uint16_t port, uint8_t value) {
  videostate& v = m.video;
  switch (port) {
    // Reads and writes share dacphase, so setting either index starts a new triple and drops a
    // half-finished one.
    case 0x3C7: v.dacread = value; v.dacphase = 0; break;
    case 0x3C8: v.dacwrite = value; v.dacphase = 0; break;
    case 0x3C9:
      v.dac[v.dacwrite][v.dacphase] = value & 0x3F;
      if (++v.dacphase == 3) {
        v.dacphase = 0;
        ++v.dacwrite;
      }
      break;
    case 0x3C4: v.ega.sequencerindex = value; break;
    case 0x3C5: v.ega.sequencer[v.ega.sequencerindex & 7] = value; break;
    case 0x3CE: v.ega.graphicsindex = value; break;
    case 0x3CF: v.ega.graphics[v.ega.graphicsindex & 15] = value; break;
    case 0x3C0:
      // One port takes index and data in turn. Only the low five bits of the index select: 26h
      // followed by 14h sets palette entry 6, and index 11h sets the border.
      if (v.attributeindexnext) v.attributeindex = value;
      else if ((v.attributeindex & 0x1F) < 16) v.palette[v.attributeindex & 0x1F] = value & 0x3F;
      else if ((v.attributeindex & 0x1F) == 0x11) v.palette[16] = value & 0x3F;
      v.attributeindexnext = !v.attributeindexnext;
      break;
    case 0x3D9: v.cga.colourselect = value & 0x3F; break;
    // Writing 3DAh selects a Tandy register, although reading the same port gives the display
    // status.
    case 0x3DA: case 0x3DE: tandyout(m, port, value); break;
    case 0x3D4: v.crtindex = value; break;
    case 0x3D5: v.crt[v.crtindex & 31] = value; break;
    case 0x3B4: v.herculesindex = value; break;
    case 0x3B5: v.hercules[v.herculesindex & 15] = value; break;
    case 0x3B8: v.herculesmode = value; break;
    case 0x3BF: v.herculesconfig = value; break;
    default: break;  // other ports are not wired to anything
  }
}

void present() {
  machine& m = current();
  m.host->framepresented();
  if (!m.host->realtime()) {
    // One frame of virtual time, stopping at each timer period on the way so
    // that no tick is lost to the jump.
    uint64_t end = m.host->now() + frameclocks;
    while (m.host->now() < end) {
      // Each wait ends at the next timer period or at the frame's end, whichever is first. The
      // safe point must then serve the period and move its start on, or the next wait would have
      // the same target.
      m.host->waituntil(std::min(timernextdue(m), end));
      safepoint();
    }
  }
  // In real time this is the only safe point made here, as the loop above is skipped.
  safepoint();
}

uint8_t videomode() { return current().video.mode; }
std::array<uint8_t, 3> dacregister(uint8_t index) { return current().video.dac[index]; }

}  // namespace pc
