// Sound files: songs, effects, voice banks and sample libraries, each a
// resource directory loaded whole into a named block; the search for a file
// under the driver's prefix, the name lookup inside them, and the one-time
// preparation that links a song or effect to its instruments and turns the
// names inside its tracks into pointers.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace engine::sound {

// name's directory part, then the prefix, then the rest of name, then "."
// and the extension unless the name ends in a three-letter extension
// already. The result lives in a buffer that the next call overwrites.
const char* buildsoundname(const char* name, const char* extension, const char* prefix);
// The first of: prefix+name.ext, its packed form (.P + two letters of ext),
// the same with the prefix "ge", the same with no prefix, name as given.
pc::farptr loadsoundfile(const char* name, const char* extension, const char* prefix);
pc::farptr loadsfx(const char* name);
pc::farptr loadsong(const char* name);
pc::farptr loadvoices(const char* name);
pc::farptr loadsamples(const char* name);
// With the switch on, a file that none of the names finds is fatal.
void setsoundloadfatal(bool fatal);

// The header ("hdr1") of the named song or effect, linked to the bank's
// instruments on first use; 0 when the entry or header is missing or does
// not hold together.
pc::farptr preparesound(pc::farptr file, pc::farptr bank, const char* name);
// Links the sampled instruments of a bank to the library's samples.
void linksamples(pc::farptr bank, pc::farptr library);

// The named entry's data in a directory, or 0. Names match on at most four
// characters, letters in either case; a NUL in either name ends the match.
pc::farptr soundlookup(pc::farptr directory, const char* name);
bool namesequal(bool exact, const char* a, const char* b, int count);

}  // namespace engine::sound
