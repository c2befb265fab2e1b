/*
 * Lays out numbers and race times as fixed-width text; each part of a time goes through
 * formatnumber, so its width rules hold for the clock too.
 */
#include "engine/formats.h"

#include <algorithm>

#include "engine/performance.h"

namespace engine::formats {

std::string formatnumber(int32_t value, bool zeros, uint16_t width) {
  std::string text = std::to_string(value);
  if (width != 0) {
    // Only the last characters stay: 12345 at width 2 gives 45, so minutes past 99 lose their
    // hundreds.
    if (text.size() > width) text.erase(0, text.size() - width);
    text.insert(0, width - text.size(), ' ');
  }
  if (zeros) {
    const size_t digits = text.find_first_not_of(' ');
    std::fill(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(digits == std::string::npos ? text.size() : digits), '0');
  }
  return text;
}

std::string formattime(uint32_t ticks, bool hundredths) {
  return formattime(ticks, hundredths, performance::settings().tickrate);
}

std::string formattime(uint32_t ticks, bool hundredths, uint32_t rate) {
  // A rate that was never set shows every time as 0.
  const uint32_t minutes = rate ? ticks / (60 * rate) : 0;
  const uint32_t rest = rate ? ticks % (60 * rate) : 0;
  const uint32_t seconds = rate ? rest / rate : 0;
  const uint32_t fraction = rate ? rest % rate : 0;
  std::string text = formatnumber(static_cast<int32_t>(minutes), false, 2) + ":" +
                     formatnumber(static_cast<int32_t>(seconds), true, 2);
  // At 20 ticks a second a tick is 5 hundredths: 1234 ticks are 1 minute, 1 second and 14 ticks,
  // shown as " 1:01.70".
  if (hundredths) text += "." + formatnumber(static_cast<int32_t>(fraction * (rate ? 100 / rate : 0)), true, 2);
  return text;
}

}  // namespace engine::formats
