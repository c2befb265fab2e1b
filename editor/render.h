// The map and the side panel, put together from 16 x 16 cells of the atlas:
// terrain, tiles and the fillers' quarters, and the warning markers that show
// where the game would not take the track.
#pragma once

namespace quarvel::render {

// Screen layout.
constexpr int cellsize = 16;
constexpr int mapleft = 160, panelwidth = 160;
constexpr unsigned panelcolour = 0xFF1E1E32;

void drawatlascell(int column, int row, int x, int y);
// Map cell column, row (1 to 30).
void drawcell(int column, int row);
void drawmap();
void drawpanel();

}  // namespace quarvel::render
