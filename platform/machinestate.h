// Inside the machine: the state of every device, gathered in one object so a
// fresh machine is a fresh PC. Only the platform's own files include this.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/cpu.h"
#include "platform/ega.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/video.h"

namespace pc {

// What a host provides: a clock, a way to wait, input and a screen.
struct backend {
  virtual ~backend() = default;
  virtual uint64_t now() = 0;                    // timer input clocks since boot
  virtual void waituntil(uint64_t clock) = 0;    // sleep or advance virtual time
  virtual void framepresented() = 0;             // the display drivers finished a frame
  virtual void poll() = 0;                       // take host or scripted input
  virtual bool realtime() const = 0;
};

struct picstate {
  uint8_t mask = 0;        // port 21h
  uint8_t request = 0;     // pending IRQ lines
  uint8_t inservice = 0;   // delivered, not yet ended
};

struct timerstate {
  uint32_t count = 0x10000;       // channel 0 reload value
  uint64_t periodstart = 0;       // clock at the last channel-0 expiry
  uint64_t owed = 0;              // real-time ticks missed between safe points
  uint8_t command = 0x36;         // last mode byte of channel 0
  bool lowbyte = true;            // next count write is the low byte
  uint8_t pendinglow = 0;
  bool latched = false;
  bool readlow = true;
  uint16_t latch = 0;
  uint8_t port61 = 0;             // speaker gate and keyboard acknowledge
};

struct keyboardstate {
  std::deque<uint8_t> queue;      // scan codes still inside the keyboard
  uint8_t data = 0;               // port 60h
  bool full = false;              // port 60h holds an unread byte
  uint8_t typematickey = 0;       // held key that repeats (0 = none)
  bool typematicextended = false;
  uint64_t nextrepeat = 0;
  bool extendedprefix = false;    // the BIOS handler saw E0h
};

struct mousestate {
  int32_t x = 0, y = 0;           // position in driver coordinates
  int16_t minx = 0, maxx = 639, miny = 0, maxy = 199;
  int16_t mickeyx = 8, mickeyy = 16;  // mickeys per 8 pixels
  uint8_t buttons = 0;
  bool present = true;
};

struct joystickstate {
  std::array<uint16_t, 4> axes{};     // polls the one-shot stays high
  uint8_t buttons = 0;                // bit set = pressed (port shows it low)
  uint32_t pollssincewrite = 0xFFFFFFFFu;
  bool connected = false;             // without a stick every bit reads high
};

// The CGA's colour select register (port 3D9h): in mode 4 bits 0-3 the
// background (colour 0), bit 4 the intensity of colours 1 to 3, bit 5 the
// palette (0 green, red, brown; 1 cyan, magenta, white).
struct cgaadapter {
  uint8_t colourselect = 0x30;
};

// The Tandy video gate array: its register index (written to port 3DAh),
// the palette mask, the border and the 16 palette registers (data at 3DEh),
// each colour an IRGB value of the colour monitor.
struct tandyadapter {
  uint8_t index = 0;
  uint8_t palettemask = 0x0F;
  uint8_t border = 0;
  std::array<uint8_t, 16> palette{};
};

struct videostate {
  uint8_t mode = 3;
  std::array<std::array<uint8_t, 3>, 256> dac{};
  std::array<uint8_t, 17> palette{};  // 16 palette registers and the overscan
  uint8_t border = 0;
  uint8_t dacwrite = 0, dacread = 0, dacphase = 0;
  uint32_t statuspolls = 0;
  uint8_t crtindex = 0;
  std::array<uint8_t, 32> crt{};
  egaadapter ega;                     // the planar memory and its registers
  cgaadapter cga;
  tandyadapter tandy;
  bool attributeindexnext = true;     // port 3C0h alternates index and data
  uint8_t attributeindex = 0;
  uint8_t herculesindex = 0, herculesmode = 0, herculesconfig = 0;
  std::array<uint8_t, 16> hercules{};
  std::string pendingline;            // text not yet mirrored to the host
};

struct openfile {
  int fd = -1;
  std::string name;
};

struct searchstate {
  std::vector<std::filesystem::path> matches;
  size_t next = 0;
};

// A host folder's entry under its 8.3 name (11 characters, as DOS keeps it).
struct folderentry {
  std::string fcb;
  std::filesystem::path path;
};

// A folder's entries as they were read, and what the folder was then: its
// identity and its modification and change times (nanoseconds). A change
// under the folder (a file created, renamed or deleted, by anyone) moves
// these times; a listing read while they were too recent to tell one change
// from the next is not reused.
struct folderlisting {
  std::vector<folderentry> entries;
  uint64_t device = 0, inode = 0;
  int64_t modified = 0, changed = 0;
  bool reusable = false;
};

struct memoryblock {
  uint16_t segment = 0;
  uint16_t paragraphs = 0;
};

struct dosstate {
  std::filesystem::path gamedir;
  std::map<uint16_t, openfile> files;  // handles from 5 on
  std::map<uint32_t, searchstate> searches;  // by the DTA's linear address
  std::map<std::string, uint8_t> attributes;  // host path -> hidden/system/read-only bits
  std::map<std::string, folderlisting> listings;  // by host folder
  farptr dta;
  std::vector<memoryblock> blocks;     // sorted by segment
  int injectederrors = 0;              // file operations still to fail with "drive not ready"
  dosstate() = default;
  dosstate(const dosstate&) = delete;
  dosstate& operator=(const dosstate&) = delete;
  ~dosstate();                         // closes the host files left open
};

// A sound chip of the machine: it adds its samples to the mix.
struct soundchip {
  virtual ~soundchip() = default;
  virtual void render(float* mix, size_t samples) = 0;
};

// Where the mixed stream goes besides a WAV file: the host's sound device.
struct audiosink {
  virtual ~audiosink() = default;
  virtual void play(const int16_t* samples, size_t count) = 0;
};

struct speakerstate {
  uint32_t count = 0x10000;  // PIT channel 2 reload value
  uint8_t command = 0xB6;    // last mode byte of channel 2
  bool lowbyte = true;
  bool restart = true;       // a mode byte came: the next count starts the wave afresh
  uint8_t pendinglow = 0;
  uint64_t origin = 0;       // clock at which the square wave's cycle began
  uint32_t nextcount = 0;    // a count written while the wave ran (0: none),
  uint64_t switchat = 0;     // taken up at the end of that half-wave,
  uint64_t nextorigin = 0;   // where the wave it starts would have begun
};

struct audiostate {
  uint64_t rendered = 0;     // samples mixed since boot
  speakerstate speaker;
  float highpass = 0, lastinput = 0, lowpass = 0;
  float speakerlast = 0;
  uint8_t fmaddress = 0;
  std::unique_ptr<soundchip> fm;    // made on the first write to its ports
  std::unique_ptr<soundchip> midi;  // likewise; none when no synthesizer can be had
  bool midichecked = false;
  std::unique_ptr<wavwriter> wav;
  std::unique_ptr<audiosink> device;
  bool capturing = false;
  std::vector<int16_t> captured;
};

// The megabyte comes zeroed from the host's allocator (calloc), which maps
// fresh pages for it: the pages a program never touches cost nothing.
struct freememory {
  void operator()(std::array<uint8_t, memorysize>* memory) const { std::free(memory); }
};

struct machine {
  machineoptions options;
  std::unique_ptr<std::array<uint8_t, memorysize>, freememory> memory;
  std::unique_ptr<backend> host;
  bool interruptflag = true;
  int foreignstack = 0;    // depth of services running handlers on their own stack
  picstate pic;
  timerstate timer;
  keyboardstate keyboard;
  mousestate mouse;
  joystickstate joystick;
  videostate video;
  dosstate dos;
  audiostate audio;  // last: flushed and closed before the devices go
};

// Device entry points the core calls.
void bootbios(machine& m);        // vectors, data area, default handlers
void bootdos(machine& m);
void bootvideo(machine& m);
uint8_t timerin(machine& m, uint16_t port);
void timerout(machine& m, uint16_t port, uint8_t value);
void timerupdate(machine& m);     // raise IRQ0 when the channel-0 period has passed
uint64_t timernextdue(machine& m);
uint8_t keyboardin(machine& m, uint16_t port);
void keyboardupdate(machine& m);  // load the next scan code, typematic repeats
uint8_t videoin(machine& m, uint16_t port);
void videoout(machine& m, uint16_t port, uint8_t value);
void egamodeset(machine& m, bool clear);  // mode 0Dh: registers, start and offset, planes
void egaglyph(machine& m, uint8_t character, int column, int row, uint8_t colour);
void egascrollup(machine& m);             // the BIOS teletype's scroll on the planes
void cgamodeset(machine& m, bool clear);  // mode 4: the colour select register, the two banks
void cgaglyph(machine& m, uint8_t character, int column, int row, uint8_t colour);
void cgascrollup(machine& m);
void cgacolours(machine& m, uint8_t which, uint8_t value);  // BIOS 0Bh: 0 background, 1 palette
screenimage cgascreen(const videostate& v);
void tandymodeset(machine& m, bool clear);  // mode 9: the gate array's palette, the four banks
void tandyglyph(machine& m, uint8_t character, int column, int row, uint8_t colour);
void tandyscrollup(machine& m);
void tandypaletteservice(machine& m, regs& r);  // BIOS 10h in mode 9
void tandyborder(machine& m, uint8_t colour);     // BIOS 0Bh in mode 9
void tandyout(machine& m, uint16_t port, uint8_t value);
screenimage tandyscreen(const videostate& v);
// The colour monitor's 16 colours: intensity (bit 3), red, green and blue,
// the dark yellow shown as brown.
uint32_t rgbicolour(uint8_t irgb);
uint8_t gameportin(machine& m);
void audioupdate(machine& m, bool now);  // mix what is due; `now` even a few samples
void audioclose(machine& m);             // the last samples out, the WAV file closed
void speakerout(machine& m, uint16_t port, uint8_t value);  // 42h, channel 2 on 43h, 61h
void speakerrender(machine& m, float* mix, size_t samples);
uint8_t fmin(machine& m, uint16_t port);
void fmout(machine& m, uint16_t port, uint8_t value);
uint8_t midiin(machine& m, uint16_t port);
void midiout(machine& m, uint16_t port, uint8_t value);
void gameportout(machine& m);
void raiseirq(machine& m, int irq);
void teletype(machine& m, uint8_t character, uint8_t colour);  // BIOS output, mirrored to the host
void flushmirror(machine& m);     // the last, unfinished line of mirrored text
void picout(machine& m, uint16_t port, uint8_t value);
uint8_t picin(machine& m, uint16_t port);

// Host backends.
std::unique_ptr<backend> makeheadless(machine& m);
std::unique_ptr<backend> makesdl(machine& m);  // nullptr when no display can be opened
std::unique_ptr<audiosink> makesdlaudio();     // nullptr when no sound device can be opened

// Runs handlers of pending IRQs while an emulated service is busy on its own stack.
struct foreignstackscope {
  explicit foreignstackscope(machine& m) : m(m) { ++m.foreignstack; }
  ~foreignstackscope() { --m.foreignstack; }
  machine& m;
};

}  // namespace pc
