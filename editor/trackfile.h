// Tracks in files: a track file (".trk") is the 1802-byte track alone; in a
// replay file (".rpl") the track sits between the recorded game setup and
// the input log, and only it is read or rewritten.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quarvel::trackfile {

constexpr size_t tracksize = 1802;
using trackbytes = std::array<uint8_t, tracksize>;

// The map in file order: tile codes from the bottom row up, the background,
// terrain codes from the top row down, the trailing byte.
trackbytes encodemap();
void decodemap(const trackbytes& bytes);

bool isreplay(const std::string& name);
// Where the track begins in a replay: 26 for the game's replays, 24 for the
// older form with a 24-byte header; -1 when the file fits neither.
long replayoffset(std::span<const uint8_t> file);

// The track inside a file's bytes (a replay's by the header forms), or the
// reason there is none.
std::string findtrack(std::span<const uint8_t> file, bool replay, trackbytes& track);
// Puts the track into a file's bytes, growing a short track file; a replay
// that fits neither header form is refused.
std::string placetrack(std::vector<uint8_t>& file, bool replay, const trackbytes& track);

// ".trk" appended to a path without a point.
std::string withextension(std::string path);

// Both return an empty string when they worked, else the message for the
// user; a failed read leaves the map, a failed write the file as they were.
// Both clear the modified flag when they work.
std::string readtrack(const std::string& path);
std::string writetrack(const std::string& path);

}  // namespace quarvel::trackfile
