// The engine's file routines: size queries, whole files read into memory
// (at an address, or into a block named after the file, through the cache),
// packed files unpacked in their own block, files written whole, and
// directory searches. All through DOS, 16 KB a call. File names are paths
// that may hold a drive and directories.
//
// Routines that can fail come as entries of one body: a quiet entry that
// returns 0, a fatal entry that ends in fatalerror, and an entry that takes
// the choice as its last argument (fatal = true).
#pragma once

#include <cstdint>
#include <string>

#include "platform/memory.h"

namespace engine::files {

constexpr uint32_t piecebytes = 16384;  // bytes per DOS read or write
constexpr uint16_t piecesegments = 0x400;

// A file's length in paragraphs, rounded up; 0 for a missing or empty file
// (a missing one is fatal with the flag: "%s FILE ERROR").
uint16_t fileparagraphs(const char* name, bool fatal);
// The same in bytes.
uint32_t filebytes(const char* name, bool fatal);
// The unpacked size of a packed file in paragraphs; 0 for a missing file or
// one shorter than its 4-byte head (fatal with the flag: "%s FILE ERROR").
uint16_t packedparagraphs(const char* name, bool fatal);

// Reads the file to the address in 16 KB pieces (the segment advancing by
// 400h a piece), at most `limit` bytes: the room the caller has there; the
// rest of a longer file is not read. Returns the address, or 0 / fatal
// "%s FILE ERROR\r" when the file cannot be opened or read.
pc::farptr loadfileat(const char* name, pc::farptr address, uint32_t limit);
pc::farptr loadfileatquiet(const char* name, pc::farptr address, uint32_t limit);
pc::farptr loadfileatchoice(const char* name, pc::farptr address, uint32_t limit, bool fatal);

// A plain file in a memory block named after it; a cached block of that
// name is returned without reading the disk.
pc::farptr loadfile(const char* name, bool fatal);
pc::farptr loadfilequiet(const char* name);
// A packed file unpacked in a block named after it, or 0 / fatal
// "%s INVALID PACK TYPE\r" when it does not unpack.
pc::farptr loadpackedfile(const char* name, bool fatal);
pc::farptr loadpackedfilequiet(const char* name);

// Writes the file whole: 0, DOS's error code, or 1 for a short write (disk
// full). The data goes to a new file first; the old file is replaced only
// when the new one is complete, so a failure leaves the old one as it was.
uint16_t savefile(const char* name, pc::farptr data, uint32_t length);

// DOS find first / find next (hidden and system files included). The result
// is the pattern's directory part followed by the name found, in a buffer
// that the next call overwrites; nullptr when nothing (more) matches.
const char* findfirstfile(const char* pattern);
const char* findnextfile();

// A file name from its parts: the folder (none or empty: the current one),
// a backslash unless the folder ends in ":" or "\", the name and the extension.
std::string makepath(const char* folder, const char* name, const char* extension);
// A found name without its directory and extension: the part after the last
// "\" or ":", up to the dot.
std::string basename(const char* path);
// The searches of the path makepath builds; a path longer than DOS's 79
// characters of a path matches nothing. findclosepath ends a search (DOS
// needs nothing more); callers call it after every search.
const char* findfirstpath(const char* folder, const char* name, const char* extension);
const char* findnextpath();
void findclosepath();

}  // namespace engine::files
