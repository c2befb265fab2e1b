/*
 * Groups files into cars by the pattern of their names and digs display names out of resource
 * files. scancars refills two shared lists, one for each configured folder: carfileslot recognises
 * a name, findcar looks for its car, and the file joins that entry or starts a new one. Display
 * names are a separate, later step, since readcarname needs the file names the scan has stored.
 * Ids are lowered for comparison, while file names keep their spelling on disk.
 */
#include "garage/inventory.h"

#include <cstring>

#include "garage/config.h"
#include "garage/console.h"
#include "garage/files.h"
#include "garage/text.h"

namespace garage {

namespace {

struct inventorystate {
  std::vector<carentry> gamecars;
  std::vector<carentry> garagecars;
};
inventorystate self;

struct filepattern {
  int slot;
  const char* prefix;
  const char* extension;
};
constexpr filepattern patterns[] = {
    {1, "car", ".res"},  {3, "qxda", ".vsh"}, {4, "qxda", ".pvs"}, {5, "qxdb", ".vsh"},
    {6, "qxdb", ".pvs"}, {7, "qx", ".3sh"},   {8, "qx", ".p3s"},
};

// Characters that would make an id read as a filter, a list, a group
// reference or two arguments when a command names the car.
bool usableid(const std::string& id) {
  // As unsigned values, bytes above 127 fall past '~' and are refused instead of turning negative.
  for (unsigned char c : id) {
    if (c <= ' ' || c > '~' || std::strchr("*,#:=", c)) return false;
  }
  return true;
}

constexpr size_t resourceheader = 6;  // 32-bit size, 16-bit entry count
constexpr size_t namebytes = 255;
constexpr size_t namecut = 40;

// Lowest byte first: the bytes 34 12 (hex) give 0x1234. The caller must ensure that at + width
// lies within bytes, and width may not exceed 4.
uint32_t littleendian(const std::vector<uint8_t>& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

// Offset of the "gnam" item's data in the resource file, or -1. Follows the
// resource directory, bounded by what the file holds.
int64_t nameitemoffset(const std::string& path) {
  std::vector<uint8_t> header = readfilepart(path, 0, resourceheader);
  if (header.size() < resourceheader) return -1;
  size_t count = littleendian(header, 4, 2);
  // The directory holds all 4-byte names, then all 4-byte offsets. With 3 entries the names start
  // at 0, 4 and 8 and the offsets at 12, 16 and 20.
  std::vector<uint8_t> directory = readfilepart(path, resourceheader, 8 * count);
  if (directory.size() < 8 * count) return -1;
  for (size_t i = 0; i < count; ++i) {
    if (std::memcmp(&directory[4 * i], "gnam", 4) == 0) {
      // Item offsets count from the end of the directory: with 3 entries that is 6 + 24 = 30, so
      // an item offset of 10 means byte 40 of the file.
      return static_cast<int64_t>(resourceheader + 8 * count) +
             littleendian(directory, 4 * count + 4 * i, 4);
    }
  }
  return -1;
}

void scanfolder(const std::string& folder, std::vector<carentry>& cars, size_t limit) {
  cars.clear();
  bool full = false;
  for (const std::string& name : listplainfiles(folder)) {
    std::string id;
    int slot = carfileslot(name, id);
    if (slot == 0) continue;
    int index = findcar(cars, id);
    if (index < 0) {
      // At the limit only new ids are dropped; further files of cars already listed are still
      // added.
      if (cars.size() >= limit) {
        full = true;
        continue;
      }
      cars.push_back(carentry{id, {}, 0, ""});
      index = static_cast<int>(cars.size()) - 1;
    }
    cars[index].files[slot - 1] = name;
    ++cars[index].filecount;
  }
  if (full) {
    printline("Warning: " + folder + " holds more than " + std::to_string(limit) +
              " cars; the rest are left out");
  }
}

}  // namespace

std::vector<carentry>& gamecars() { return self.gamecars; }
std::vector<carentry>& garagecars() { return self.garagecars; }

int carfileslot(const std::string& filename, std::string& id) {
  std::string name = lower(filename);
  for (const filepattern& pattern : patterns) {
    size_t prefix = std::strlen(pattern.prefix);
    // The 8 is four id characters plus a four-character extension. The exact length also keeps a
    // 12-character "qxda" name from matching the shorter "qx" prefix.
    if (name.size() != prefix + 8) continue;
    if (name.compare(0, prefix, pattern.prefix) != 0) continue;
    if (name.compare(prefix + 4, 4, pattern.extension) != 0) continue;
    // id is set even when the result is 0 for an unusable id, so callers must test the slot first.
    id = name.substr(prefix, 4);
    return usableid(id) ? pattern.slot : 0;
  }
  return 0;
}

int findcar(const std::vector<carentry>& cars, const std::string& id) {
  std::string wanted = lower(id);
  for (size_t i = 0; i < cars.size(); ++i) {
    if (cars[i].id == wanted) return static_cast<int>(i);
  }
  return -1;
}

// Rebuilding empties both lists, so references to old entries become invalid and display names are
// blank until readcarname runs again.
void scancars() {
  scanfolder(config().gamedir, self.gamecars, gamecarlimit);
  scanfolder(config().garagedir, self.garagecars, garagecarlimit);
}

void readcarname(carentry& car, const std::string& folder) {
  // This stays the name on every early return below.
  car.name = "Unknown";
  if (car.files[0].empty()) return;
  std::string path = joinpath(folder, car.files[0]);
  int64_t offset = nameitemoffset(path);
  if (offset < 0) return;
  std::vector<uint8_t> text = readfilepart(path, static_cast<uint64_t>(offset), namebytes);
  if (text.empty()) return;
  auto end = std::find(text.begin(), text.end(), uint8_t{0});
  // Without a zero byte in what was read, at most 40 bytes are taken, or fewer if the file ends
  // sooner.
  if (end == text.end()) end = text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), namecut));
  car.name.assign(text.begin(), end);
}

}  // namespace garage
