// The interval timer: channel 0 drives IRQ0 at 1193182 Hz / count; channel 2
// and the gate at port 61h drive the speaker (speaker.cpp). Time comes from
// the backend's clock.
#include <algorithm>

#include "platform/machinestate.h"

namespace pc {
namespace {

constexpr uint64_t maxowed = 10;

void timercatchup(machine& m) {
  if (m.timer.owed > 0 && !(m.pic.request & 1)) {
    --m.timer.owed;
    raiseirq(m, 0);
  }
}

}  // namespace

void timerupdate(machine& m) {
  timercatchup(m);
  uint64_t now = m.host->now();
  uint64_t elapsed = now - m.timer.periodstart;
  if (elapsed < m.timer.count) return;
  uint64_t periods = elapsed / m.timer.count;
  m.timer.periodstart += periods * m.timer.count;
  // The controller latches one request however many periods went by. In
  // real time the host may stall between safe points, which a PC never
  // does, so those ticks are owed and delivered one after another.
  if (m.host->realtime()) m.timer.owed = std::min<uint64_t>(m.timer.owed + periods - 1, maxowed);
  raiseirq(m, 0);
}

uint64_t timernextdue(machine& m) { return m.timer.periodstart + m.timer.count; }

namespace {

uint16_t currentcount(machine& m) {
  uint64_t elapsed = m.host->now() - m.timer.periodstart;
  return static_cast<uint16_t>(m.timer.count - elapsed % m.timer.count);
}

void setcount(machine& m, uint32_t count) {
  m.timer.count = count == 0 ? 0x10000 : count;
  m.timer.periodstart = m.host->now();
}

}  // namespace

void timerout(machine& m, uint16_t port, uint8_t value) {
  timerstate& t = m.timer;
  if (port == 0x61 || port == 0x42 || (port == 0x43 && (value >> 6) == 2)) {
    speakerout(m, port, value);  // channel 2 and the gate drive the speaker
  } else if (port == 0x43) {
    if ((value >> 6) != 0) return;  // channel 1 refreshed memory; nothing else reads it
    if ((value & 0x30) == 0) {      // counter latch
      t.latch = currentcount(m);
      t.latched = true;
      t.readlow = true;
    } else {
      t.command = value;
      t.lowbyte = true;
    }
  } else if (port == 0x40) {
    uint8_t access = (t.command >> 4) & 3;
    if (access == 1) {
      setcount(m, value);
    } else if (access == 2) {
      setcount(m, static_cast<uint32_t>(value) << 8);
    } else if (t.lowbyte) {
      t.pendinglow = value;
      t.lowbyte = false;
    } else {
      setcount(m, t.pendinglow | (static_cast<uint32_t>(value) << 8));
      t.lowbyte = true;
    }
  }
}

uint8_t timerin(machine& m, uint16_t port) {
  timerstate& t = m.timer;
  if (port != 0x40) return 0xFF;
  uint16_t value = t.latched ? t.latch : currentcount(m);
  uint8_t result = t.readlow ? static_cast<uint8_t>(value) : static_cast<uint8_t>(value >> 8);
  if (!t.readlow) t.latched = false;
  t.readlow = !t.readlow;
  return result;
}

}  // namespace pc
