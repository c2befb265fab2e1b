// For tests whose code may end in a fatal error: a look at the text screen,
// and a way to run code that must end in one.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/cpu.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace coretest {

// The characters of the 80 by 25 colour text screen, rows joined by '\n'.
inline std::string screentext() {
  std::string text;
  for (uint16_t row = 0; row < 25; ++row) {
    for (uint16_t column = 0; column < 80; ++column) {
      const uint8_t c = pc::peek8(pc::farptr(0xB800, static_cast<uint16_t>((row * 80 + column) * 2)));
      text += c >= 0x20 ? static_cast<char>(c) : ' ';
    }
    text += '\n';
  }
  return text;
}

inline int occurrences(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// A key for the fatal error's wait, pressed and released.
inline void queuekey() {
  const uint16_t enter = pc::keynamed("Enter");
  pc::presskey(enter);
  pc::releasekey(enter);
}

// Runs code that must end through fatalerror; returns the exit code (-1 when
// it returned instead).
inline int runfatal(const std::function<void()>& code) {
  queuekey();
  try {
    code();
  } catch (const pc::programexit& end) {
    return end.code;
  }
  return -1;
}

// Expects code to end with exit code 3 and the message on the screen.
#define EXPECT_FATAL(code, message)                                         \
  do {                                                                      \
    EXPECT_EQ(coretest::runfatal([&] { code; }), 3);                        \
    EXPECT_NE(coretest::screentext().find(message), std::string::npos)      \
        << "expected on the screen: " << (message) << "\n"                  \
        << coretest::screentext();                                          \
  } while (0)

}  // namespace coretest
