// The Tandy forms of our 256-colour pictures: two pixels a byte, each pair
// taking the colours of the EGA build's colour map "!eg0" in a checkerboard
// whose phase is the parity of the row counted from the stored y, exactly as
// the Tandy build converts a 256-colour file when it loads one.
#pragma once

#include "datagen.h"

namespace datagen::tandyshapes {

// A 256-colour shape item (16-byte header, then width x height indices, the
// width even) as a Tandy shape in rows.
bytes convert(const bytes& item, const bytes& map);

}  // namespace datagen::tandyshapes
