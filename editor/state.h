// The editor's state: what is selected, which palette page shows, the
// switches of the map view, and the folders and names it works with.
#pragma once

#include <cstdint>
#include <string>

namespace quarvel {

// Palette pages: 0 to 9 tiles, then the terrain page and the terrain tools.
constexpr uint8_t terrainpage = 10, toolpage = 11;

struct editorstate {
  uint8_t selectedtile = 1;
  uint8_t page = 0;
  // On the terrain page the code a click paints; on the tool page 1 to 5
  // pick the water tool and 0 or 6 and above the hill tool.
  uint8_t selectedterrain = 0;
  bool superposition = false;  // placing neither clears nor refuses at the edge
  bool warnings = true;
  bool hexview = false;
  bool autoselect = true;
  bool modified = false;
  uint8_t lastcode = 0, lastcolumn = 0, lastrow = 0;  // the last placement
  bool autoselectdone = false;
  std::string configfolder;  // empty: the current directory
  std::string tracksfolder;  // ends in a separator
  std::string trackname;     // the file last loaded or saved
  std::string atlasname = "qrvlgfx";
};

editorstate& editor();
// Back to the state of a fresh start.
void reseteditor();

// The tool page's two tools.
inline bool watertool(uint8_t code) { return code >= 1 && code <= 5; }

}  // namespace quarvel
