/*
 * Converts between the map in memory and its bytes on disk. Loading reads the file, takes the
 * track out with findtrack and hands it to decodemap; saving reads any existing file first, lays
 * the encodemap bytes over its track part with placetrack and then replaces the file. Problems
 * travel as message strings, and the map or the file is changed only after the earlier steps have
 * succeeded.
 */
#include "editor/trackfile.h"

#include <algorithm>
#include <vector>

#include "editor/paths.h"
#include "editor/state.h"
#include "editor/trackmap.h"
#include "editor/words.h"

namespace quarvel::trackfile {

namespace {

using trackmap::mapsize;

constexpr size_t setupsize = 26, oldsetupsize = 24;
// Replays hold at most this many input bytes, so no track or replay file
// comes near this size.
constexpr size_t filelimit = setupsize + tracksize + 65535;

// Low byte first; the caller must make sure that at + 1 still lies inside the file.
uint16_t word(std::span<const uint8_t> file, size_t at) {
  return static_cast<uint16_t>(file[at] | file[at + 1] << 8);
}

}  // namespace

// The parts add up to tracksize: 900 + 1 + 900 + 1 = 1802. Tile rows run backwards, so column 1 of
// row 30 is byte 0 and row 1 starts at byte 870, while the terrain starts at byte 901 with row 1.
trackbytes encodemap() {
  const trackmap::trackmap& m = trackmap::map();
  trackbytes bytes{};
  size_t at = 0;
  for (int row = mapsize; row >= 1; --row)
    for (int column = 1; column <= mapsize; ++column) bytes[at++] = m.tiles[column][row];
  bytes[at++] = m.background;
  for (int row = 1; row <= mapsize; ++row)
    for (int column = 1; column <= mapsize; ++column) bytes[at++] = m.terrain[column][row];
  bytes[at] = m.trailing;
  return bytes;
}

// Must walk the cells in exactly the order of encodemap. Nothing is redrawn here.
void decodemap(const trackbytes& bytes) {
  trackmap::trackmap& m = trackmap::map();
  size_t at = 0;
  for (int row = mapsize; row >= 1; --row)
    for (int column = 1; column <= mapsize; ++column) m.tiles[column][row] = bytes[at++];
  m.background = bytes[at++];
  for (int row = 1; row <= mapsize; ++row)
    for (int column = 1; column <= mapsize; ++column) m.terrain[column][row] = bytes[at++];
  m.trailing = bytes[at];
}

bool isreplay(const std::string& name) {
  std::string lowered = words::lower(name);
  return lowered.size() >= 4 && lowered.compare(lowered.size() - 4, 4, ".rpl") == 0;
}

long replayoffset(std::span<const uint8_t> file) {
  size_t length = file.size();
  // The word that ends the header must account for the rest of the file: a log of 100 bytes needs
  // a length of 100 + 26 + 1802 = 1928. The length test comes first so that word() stays inside a
  // short file.
  if (length >= setupsize && word(file, 24) + setupsize + tracksize == length) return setupsize;
  if (length >= oldsetupsize && word(file, 22) + oldsetupsize + tracksize == length) return oldsetupsize;
  return -1;
}

std::string withextension(std::string path) {
  if (path.find('.') == std::string::npos) path += ".trk";
  return path;
}

std::string findtrack(std::span<const uint8_t> file, bool replay, trackbytes& track) {
  long offset = 0;
  if (replay) {
    offset = replayoffset(file);
    if (offset < 0) return "Not a replay file or damaged";
  } else if (file.size() < tracksize) {
    return "Not a track file: too short";
  }
  std::copy_n(file.begin() + offset, tracksize, track.begin());
  return "";
}

std::string placetrack(std::vector<uint8_t>& file, bool replay, const trackbytes& track) {
  if (file.size() > filelimit) return "Too large for a track or a replay: not written";
  long offset = 0;
  if (replay) {
    // An empty file fits neither header form, so a replay can be updated but not created.
    offset = replayoffset(file);
    if (offset < 0) return "Not a replay file or damaged: not written";
  }
  // The file keeps what lies beyond the track: a replay its input log.
  if (file.size() < tracksize) file.resize(tracksize);
  std::copy(track.begin(), track.end(), file.begin() + offset);
  return "";
}

std::string readtrack(const std::string& name) {
  std::string path = withextension(name);
  std::vector<uint8_t> file;
  if (!paths::readwhole(path, file, filelimit + 1)) return "Cannot read " + paths::filename(path);
  trackbytes bytes;
  if (std::string problem = findtrack(file, isreplay(path), bytes); !problem.empty()) return problem;
  decodemap(bytes);
  editor().modified = false;
  return "";
}

std::string writetrack(const std::string& name) {
  std::string path = withextension(name);
  std::vector<uint8_t> file;
  // A file that does not exist stays an empty vector, which placetrack grows to a bare track.
  if (paths::fileexists(path) && !paths::readwhole(path, file, filelimit + 1))
    return "Cannot read " + paths::filename(path);
  if (std::string problem = placetrack(file, isreplay(path), encodemap()); !problem.empty()) return problem;
  if (std::string problem = paths::replacefile(path, file); !problem.empty())
    return "Could not save " + paths::filename(path) + ": " + problem;
  editor().modified = false;
  return "";
}

}  // namespace quarvel::trackfile
