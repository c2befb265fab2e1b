// The cars of the game directory and of the garage directory, recognised by
// the names of their files, with the display name from each car's resource.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace garage {

inline constexpr size_t gamecarlimit = 100;
inline constexpr size_t garagecarlimit = 300;
inline constexpr size_t fileslots = 8;
inline constexpr size_t idlength = 4;

struct carentry {
  std::string id;                            // lower case, 4 characters
  std::array<std::string, fileslots> files;  // slots 1 to 8 at 0 to 7; empty when absent
  uint8_t filecount = 0;
  std::string name;
};

std::vector<carentry>& gamecars();
std::vector<carentry>& garagecars();

// Builds both inventories from the configured folders.
void scancars();
// Sets the entry's name from its resource file in the folder.
void readcarname(carentry& car, const std::string& folder);

// The 1-based file slot of a car file name and its id, or 0 when the name is
// no car file.
int carfileslot(const std::string& filename, std::string& id);

// Index of the car with that id in the inventory, or -1.
int findcar(const std::vector<carentry>& cars, const std::string& id);

}  // namespace garage
