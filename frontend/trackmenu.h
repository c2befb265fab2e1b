// The track menu: the current track drawn whole in 3D on its scenery, with
// its name and best time, and three buttons: another track from the tracks
// folder, the built-in editor, and back to the main menu.
#pragma once

namespace frontend::trackmenu {

// With `editor` the menu opens the built-in editor first: the road of a
// race does so when the path analysis refuses the track.
void trackmenu(bool editor);

}  // namespace frontend::trackmenu
