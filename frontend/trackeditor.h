// The game's own track editor: the current track edited in place on a map
// of 12 by 11 cells with a palette of pieces in pages, a check that runs
// the path analysis and walks the cursor to where the track breaks, and
// buttons for the scenery, a new track, loading, saving and leaving.
#pragma once

#include <cstdint>

namespace frontend::trackeditor {

// Edits the track of trakdata. A nonzero verdict of the path analysis (the
// reason the editor was opened) is shown first; the cursor starts on the
// cell the analysis left for the editor.
void trackeditor(uint16_t verdict);

// The text key of a verdict: 0 to 11 the path analysis, 12 to 14 the
// placement check.
const char* verdictkey(uint16_t verdict);

}  // namespace frontend::trackeditor
