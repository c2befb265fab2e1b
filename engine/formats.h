// Numbers and race times as the screens show them.
#pragma once

#include <cstdint>
#include <string>

namespace engine::formats {

// The value in decimal; with a width, blanks are put in front or leading
// characters dropped until it has that width, and with `zeros` the leading
// blanks become "0".
std::string formatnumber(int32_t value, bool zeros, uint16_t width);
// Ticks at the current tick rate r as minutes (two places, blank-padded),
// ":", seconds (two places) and with `hundredths` "." and the hundredths.
std::string formattime(uint32_t ticks, bool hundredths);
// The same at a given rate (the high-score tables keep twentieths).
std::string formattime(uint32_t ticks, bool hundredths, uint32_t rate);

}  // namespace engine::formats
