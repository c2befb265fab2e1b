// The sound drivers built into the program, and the ".drv" files that name
// them: a driver file is never run, its first line says which of ours plays.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/sounddriver.h"

namespace pc::sound {

// The first line of every driver file, followed by the driver's code.
constexpr std::string_view drivermark = "VORTAG SOUND DRIVER ";

// The built-in driver a driver file names, or nullptr for a file that names
// none of ours (or is no driver file at all).
const sounddriver* drivernamed(std::span<const uint8_t> file);
// The text of a driver file for the code.
std::string driverfile(std::string_view code);

// Our drivers: the PC speaker, FM synthesis, a General MIDI synthesizer on
// the MIDI port, and one for tests that records every call.
extern const sounddriver speakerdriver;    // "pc15"
extern const sounddriver fmdriver;         // "ad15"
extern const sounddriver mididriver;       // "mt15"
extern const sounddriver recordingdriver;  // "rec1"

}  // namespace pc::sound
