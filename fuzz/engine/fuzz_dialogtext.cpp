// Resource texts and their dialog mark-up on any bytes. The bytes are read
// as mark-up directly, then as a resource file whose texts are each looked up
// and shown as a box (with its fields, drawn and put back) at a place the
// first two bytes give. A bad file ends in a clear fatal error or draws
// inside the screen; nothing is read past the file or drawn past the screen.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "drivers/mcga/driver.h"
#include "drivers/mcga/mcga.h"
#include "engine/dialogmarkup.h"
#include "engine/dialogs.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/texts.h"
#include "engine/toolkit.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/video.h"

namespace {

constexpr uint32_t behindbytes = 1536;  // from the screen's end to its segment's
const pc::farptr behind(0xA000, 64000);

// A font of the machine's own 8 by 8 glyphs, so that no file is needed.
pc::farptr machinefont() {
  constexpr uint16_t glyphs = 22 + 512;
  const pc::farptr font = engine::memory::reservebytes("fontdef.fnt", glyphs + 256 * 8);
  pc::fill(font, 0, glyphs);
  driver::font head{};
  head.foreground = 15;
  head.bytesperrow = 1;
  head.height = 8;
  head.advance = 8;
  head.lineheight = 10;
  pc::write(font, &head, 22);
  for (int c = 32; c < 256; ++c) {
    const auto at = static_cast<uint16_t>(glyphs + 8 * c);
    pc::poke16(font + static_cast<uint16_t>(22 + 2 * c), at);
    const std::array<uint8_t, 8> rows = pc::glyph(static_cast<uint8_t>(c));
    pc::write(font + at, rows.data(), 8);
  }
  return font;
}

void showtexts(pc::farptr resource, int16_t x, int16_t y) {
  std::array<int16_t, 64> places{};
  for (uint16_t i = 0; i < engine::resources::entrycount(resource) && i < 4; ++i) {
    const std::string name = pc::peekstring(resource + static_cast<uint16_t>(6 + 4 * i), 4);
    if (name.size() < 4 || name[0] != engine::texts::language()) continue;
    const pc::farptr text = engine::texts::locatetext(resource, name.c_str() + 1);
    // The first box keeps the screen under it and puts it back; the rest
    // are only drawn, which is quicker.
    const bool save = i == 0;
    if (engine::dialogs::showdialog(engine::dialogs::fields, save, text, x, y, 4, places) >= 0 && save)
      engine::dialogs::restorebackground();
  }
}

// The machine, its screen and the font are set up once, and again after an
// input ended the program with a fatal error.
bool ready = false;

void setup() {
  engine::memory::initmemory();
  mcga::select();
  mcga::initvideo();
  engine::toolkit::usefont(machinefont());
  ready = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 60000) return 0;
  engine::dialogmarkup::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  static pc::scopedmachine machine([] {
    pc::machineoptions options;
    options.mirrortext = false;
    return options;
  }());
  pc::presskey(pc::keynamed("Enter"));  // for a fatal error's wait
  pc::releasekey(pc::keynamed("Enter"));
  try {
    if (!ready) setup();
    const pc::farptr resource = engine::memory::reservebytes("fuzz.res", static_cast<uint32_t>(size - 2));
    pc::write(resource, data + 2, static_cast<uint32_t>(size - 2));
    engine::texts::setmainresource(resource);
    pc::fill(behind, 0x5A, behindbytes);
    showtexts(resource, static_cast<int8_t>(data[0]) * 3, static_cast<int8_t>(data[1]) * 2);
    for (uint32_t i = 0; i < behindbytes; ++i)
      if (pc::peek8(pc::huge(behind, static_cast<int32_t>(i))) != 0x5A) __builtin_trap();
    if (engine::dialogs::savedcount() != 0) __builtin_trap();
    engine::memory::freememory(resource);
  } catch (const pc::programexit&) {
    ready = false;
  }
  return 0;
}
