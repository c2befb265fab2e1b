#include "engine/exitlist.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "drivers/mcga/driver.h"
#include "engine/keyboard.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/modulestate.h"

namespace engine::exitlist {
namespace {

constexpr uint8_t criticalvector = 0x24;
constexpr uint16_t failthecall = 3;
constexpr uint16_t standardoutput = 1;
constexpr pc::farptr transferbuffer(pc::arenastart - 0x10, 0x80);
constexpr uint16_t transferbytes = 128;

struct exitliststate {
  routine slots[exitslots + 1] = {};  // the last slot always stays empty
  criticalroutine critical = nullptr;
  pc::farptr savedcritical;
  uint8_t criticalflags = 0;  // AH of the critical error being answered
  bool infatal = false;  // a fatal error is being reported
};
pc::modulestate<exitliststate> self;

// Marks the report of a fatal error for as long as it runs (it ends by
// unwinding to the program entry).
struct fatalscope {
  fatalscope() { self.infatal = true; }
  ~fatalscope() { self.infatal = false; }
};

std::string format(const char* text, va_list arguments) {
  va_list sizing;
  va_copy(sizing, arguments);
  const int length = std::vsnprintf(nullptr, 0, text, sizing);
  va_end(sizing);
  if (length <= 0) return std::string();
  std::string message(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(message.data(), message.size(), text, arguments);
  message.resize(static_cast<size_t>(length));
  return message;
}

void drawonvisiblescreen() {
  if (driver::current != nullptr && driver::current->drawvisible != nullptr) {
    driver::current->drawvisible();
  }
}

// Standard output through DOS (handle 1), which shows on whatever screen is
// active. DOS writes from emulated memory: the text goes in pieces through the
// command-tail area of the program's own segment prefix, below the arena, so
// a fatal error needs no memory block (it may be reporting that none is left).
void printstandardoutput(const std::string& message) {
  for (size_t done = 0; done < message.size();) {
    const auto piece = static_cast<uint16_t>(std::min<size_t>(message.size() - done, transferbytes));
    pc::write(transferbuffer, message.data() + done, piece);
    pc::regs r;
    r.ah = 0x40;
    r.bx = standardoutput;
    r.cx = piece;
    r.ds = transferbuffer.seg;
    r.dx = transferbuffer.off;
    pc::intr(0x21, r);
    done += piece;
  }
}

}  // namespace

void addexitroutine(routine undo) {
  int free = 0;
  while (self.slots[free] != nullptr) {
    if (self.slots[free] == undo) return;
    ++free;
  }
  if (free == exitslots) fatalerror("EXIT LIST OVERFLOW\r\n");
  self.slots[free] = undo;
  self.slots[free + 1] = nullptr;
}

void runexitlist() {
  for (int i = exitslots - 1; i >= 0; --i) {
    if (self.slots[i] != nullptr) self.slots[i]();
  }
}

void exitprogram() {
  runexitlist();
  pc::terminate(0);
}

void fatalerror(const char* text, ...) {
  va_list arguments;
  va_start(arguments, text);
  const std::string message = format(text, arguments);
  va_end(arguments);
  // An undo routine that fails while the list runs must not start the list
  // (and the wait for a key) again: it shows its message and ends.
  if (self.infatal) {
    printstandardoutput(message);
    pc::abortprogram();
  }
  const fatalscope reporting;
  drawonvisiblescreen();
  printstandardoutput(message);
  keyboard::waitkey();
  runexitlist();
  printstandardoutput(message);
  pc::abortprogram();
}

void setcriticalhandler(criticalroutine handler) {
  addexitroutine(restorecriticalhandler);
  self.critical = handler;
  // A second call must not save our own stub as the vector to put back.
  const pc::farptr stub = pc::codeaddress(criticalinterrupt);
  const pc::farptr previous = pc::getvector(criticalvector);
  if (previous != stub) self.savedcritical = previous;
  pc::setvector(criticalvector, stub);
}

void criticalinterrupt(pc::regs& r) {
  const pc::regs saved = r;
  self.criticalflags = r.ah;
  const uint16_t action = self.critical != nullptr ? self.critical() : failthecall;
  r = saved;
  r.ax = action;
}

uint8_t criticalerrorflags() { return self.criticalflags; }

void restorecriticalhandler() {
  if (!self.savedcritical.isnull()) pc::setvector(criticalvector, self.savedcritical);
}

}  // namespace engine::exitlist
