// Resource files and texts: a file whose whole content is one resource
// directory of items, loaded into a block named after the file (plain ".res"
// first, then packed ".pre"), and texts found in it by the current language
// letter followed by a three-character key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory.h"

namespace engine::texts {

// Loads name + ".res", else name + ".pre"; while neither loads, the
// disk-error box asks for the disk and both are tried again. Before a box can
// be shown (no main resource or font yet) a resource in neither form ends
// the program ("%s FILE ERROR\r" with the plain name).
pc::farptr openresource(const char* name);
// Releases the block with caching, so a later open finds it in memory.
void closeresource(pc::farptr resource);

// The item's data; a missing item ends the program (as locateshape does).
pc::farptr locateitem(pc::farptr resource, const char* key);
// The text of the language letter followed by the three-character key. A
// text must end (its NUL) inside the resource: one that runs past it ends
// the program ("locatetext - %-4.4s TEXT NOT ENDED\r\n").
pc::farptr locatetext(pc::farptr resource, const char* key);
// Copies the text and its NUL into the buffer, cut to fit `size` bytes.
void copytext(char* buffer, size_t size, pc::farptr text);

// The main resource: the game's dialog texts, opened once and kept.
void setmainresource(pc::farptr resource);
pc::farptr mainresource();

void setlanguage(char letter);  // 'e' at start-up
char language();

}  // namespace engine::texts
