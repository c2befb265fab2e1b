/*
 * Reads, writes and searches files through DOS interrupt 21h, with names and small records passed
 * in a fixed work area of emulated memory. The helpers turn each call into a reply, whose error is
 * 0 on success. Loading goes in pieces into a given address or a named memory block, and a block
 * already in memory is used again without reading the file. Saving writes a temporary file and
 * swaps it in by renaming. A search keeps its state in the work area and in self, so findfirstfile
 * must come before findnextfile and only one search can run at a time.
 */
#include "engine/files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "engine/exitlist.h"
#include "engine/memory.h"
#include "engine/packedfile.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/modulestate.h"

namespace engine::files {
namespace {

// DOS takes names and its search record in conventional memory: a small
// work area of the engine's own, below the arena.
constexpr uint16_t worksegment = 0x0060;
// The areas must not overlap: each name area has 128 bytes, and the 43-byte search record ends at
// 12Ah, before the head area at 130h.
constexpr pc::farptr namearea{worksegment, 0x000};
constexpr pc::farptr secondnamearea{worksegment, 0x080};
constexpr pc::farptr searchrecord{worksegment, 0x100};  // 43 bytes
constexpr pc::farptr headarea{worksegment, 0x130};
// With its NUL, the longest name exactly fills one 128-byte name area.
constexpr size_t maxname = 127;
constexpr uint16_t searchattributes = 0x06;  // hidden and system, normal files too
// The found name is the last field of the search record: 13 bytes from offset 30 make up the 43.
constexpr uint16_t foundnameoffset = 30;
constexpr size_t findbufferbytes = 100;
// 87 directory characters, a 12-character name and the NUL fill the 100 bytes of found.
constexpr size_t finddirectorylimit = 87;
constexpr size_t pathlimit = 79;  // the path buffer holds 80 bytes with the NUL
constexpr uint8_t openreadonly = 0;
constexpr uint8_t openwriteonly = 1;
constexpr uint16_t shortwrite = 1;

// The path handed out by a search: findfirstfile writes the directory and foundentry the name
// behind it. Callers get a pointer into found, so the next search overwrites what they hold.
struct filesstate {
  char found[findbufferbytes] = {};
  size_t directorylength = 0;
};

pc::modulestate<filesstate> self;

// A DOS call's outcome: the value in AX (and DX), or DOS's error code.
struct reply {
  uint16_t error = 0;
  uint16_t ax = 0;
  uint16_t dx = 0;
};

reply dos(pc::regs r) {
  pc::intr(0x21, r);
  // A failure that comes with AX at 0 is reported as 1, since an error of 0 means success to all
  // callers.
  if (r.carry) return {r.ax ? r.ax : uint16_t{1}, 0, 0};
  return {0, r.ax, r.dx};
}

bool putname(pc::farptr at, const char* name) {
  const size_t n = std::strlen(name);
  if (n > maxname) return false;
  pc::write(at, name, static_cast<uint32_t>(n + 1));
  return true;
}

// Carries out the calls that take a name in DS:DX. A name too long for the area gives "path not
// found" without asking DOS. Each call overwrites the name area.
reply namecall(uint8_t function, uint8_t al, const char* name, uint16_t cx = 0) {
  if (!putname(namearea, name)) return {pc::doserror::pathnotfound};
  pc::regs r;
  r.ah = function;
  r.al = al;
  r.cx = cx;
  r.ds = namearea.seg;
  r.dx = namearea.off;
  return dos(r);
}

reply openfile(const char* name) { return namecall(0x3D, openreadonly, name); }
// Creating also empties a file that exists, with normal attributes as cx is 0.
reply createfile(const char* name) { return namecall(0x3C, 0, name); }
reply deletefile(const char* name) { return namecall(0x41, 0, name); }

// DOS needs both names in memory at once, the old one in DS:DX and the new one in ES:DI, hence the
// second area.
reply renamefile(const char* from, const char* to) {
  if (!putname(secondnamearea, to)) return {pc::doserror::pathnotfound};
  if (!putname(namearea, from)) return {pc::doserror::pathnotfound};
  pc::regs r;
  r.ah = 0x56;
  r.ds = namearea.seg;
  r.dx = namearea.off;
  r.es = secondnamearea.seg;
  r.di = secondnamearea.off;
  return dos(r);
}

reply handlecall(uint8_t function, uint16_t handle, pc::farptr buffer = {}, uint16_t count = 0) {
  pc::regs r;
  r.ah = function;
  r.bx = handle;
  r.cx = count;
  r.ds = buffer.seg;
  r.dx = buffer.off;
  return dos(r);
}

void closefile(uint16_t handle) { handlecall(0x3E, handle); }
reply readfile(uint16_t handle, pc::farptr to, uint16_t n) { return handlecall(0x3F, handle, to, n); }
reply writefile(uint16_t handle, pc::farptr from, uint16_t n) { return handlecall(0x40, handle, from, n); }

// Moves to the end of the file; the new position in DX:AX is the file's length.
reply seekend(uint16_t handle) {
  pc::regs r;
  r.ah = 0x42;
  r.al = 2;
  r.bx = handle;
  return dos(r);
}

// Rounds up to whole 16-byte paragraphs: 16 bytes give 1, 17 give 2, and 0 stays 0.
uint16_t paragraphsof(uint32_t bytes) { return static_cast<uint16_t>((bytes + 15) / 16); }

[[noreturn]] void fileerror(const char* format, const char* name) { exitlist::fatalerror(format, name); }

// The same name with the extension replaced, in the same directory; the
// second extension when the first would give the name itself.
std::string withextension(const char* name, const char* extension, const char* otherwise) {
  std::string path(name);
  // The search for the dot starts behind the last separator, so a dot in a directory name is left
  // alone: "A.B\CAR.TRK" has the stem "A.B\CAR".
  const size_t base = path.find_last_of(":\\") == std::string::npos ? 0 : path.find_last_of(":\\") + 1;
  const std::string stem = path.substr(0, path.find('.', base));
  const std::string result = stem + extension;
  // Compared without regard to case, because DOS takes names differing only in case as the same
  // file.
  const bool same = std::equal(result.begin(), result.end(), path.begin(), path.end(),
                               [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) ==
                                                           std::toupper(static_cast<unsigned char>(b)); });
  return same ? stem + otherwise : result;
}

// Writes the whole data to an open file: 0, DOS's error or 1 when short.
uint16_t writepieces(uint16_t handle, pc::farptr data, uint32_t length) {
  while (length > 0) {
    const uint16_t piece = static_cast<uint16_t>(std::min(length, piecebytes));
    const reply w = writefile(handle, data, piece);
    if (w.error) return w.error;
    // DOS reports a full disk as a success with a smaller count, so the count has to be checked
    // too.
    if (w.ax < piece) return shortwrite;
    length -= piece;
    data.seg = static_cast<uint16_t>(data.seg + piecesegments);
  }
  return 0;
}

// Puts the finished temporary file in place of `name`: the old file is
// moved aside first and comes back when the new one cannot take its name.
uint16_t replacefile(const std::string& temporary, const char* name) {
  const std::string aside = withextension(name, ".$$B", ".$$C");
  // A leftover from an earlier save would block the rename, as DOS does not rename onto an
  // existing name.
  deletefile(aside.c_str());
  const reply moved = renamefile(name, aside.c_str());
  // Without an old file this is false, which is normal. If the old file exists but could not be
  // moved, the next rename fails on the taken name and the old file stays where it is.
  const bool hadold = !moved.error;
  const reply placed = renamefile(temporary.c_str(), name);
  if (placed.error) {
    if (hadold) renamefile(aside.c_str(), name);
    deletefile(temporary.c_str());
    return placed.error;
  }
  if (hadold) deletefile(aside.c_str());
  return 0;
}

const char* foundentry(size_t at) {
  const std::string name = pc::peekstring(searchrecord + foundnameoffset, 13);
  // At most 12 characters go in, which the limit on the directory part leaves room for.
  const size_t n = std::min<size_t>(name.size(), 12);
  std::memcpy(self.found + at, name.data(), n);
  self.found[at + n] = '\0';
  return self.found;
}

// Sets the transfer address before each step, because DOS keeps a single one per program and
// continues a search from the record found there. Without a pattern the call takes no name and
// carries on from that record.
reply search(uint8_t function, const char* pattern) {
  pc::regs dta;
  dta.ah = 0x1A;
  dta.ds = searchrecord.seg;
  dta.dx = searchrecord.off;
  dos(dta);
  if (pattern) return namecall(function, 0, pattern, searchattributes);
  pc::regs r;
  r.ah = function;
  return dos(r);
}

}  // namespace

// In quiet mode 0 stands for a missing file as well as an empty one. A failed seek also gives 0,
// even when fatal is set.
uint32_t filebytes(const char* name, bool fatal) {
  const reply opened = openfile(name);
  if (opened.error) {
    if (fatal) fileerror("%s FILE ERROR", name);
    return 0;
  }
  const reply end = seekend(opened.ax);
  closefile(opened.ax);
  if (end.error) return 0;
  // DX holds the high half: DX 1 and AX 86A0h make 186A0h, or 100,000 bytes.
  return end.ax | (static_cast<uint32_t>(end.dx) << 16);
}

uint16_t fileparagraphs(const char* name, bool fatal) { return paragraphsof(filebytes(name, fatal)); }

// Reads only the head of the file, which tells the unpacked size. A file shorter than the head is
// treated like one that cannot be read.
uint16_t packedparagraphs(const char* name, bool fatal) {
  const reply opened = openfile(name);
  reply got;
  if (!opened.error) {
    got = readfile(opened.ax, headarea, packedfile::headbytes);
    closefile(opened.ax);
  }
  if (opened.error || got.error || got.ax < packedfile::headbytes) {
    if (fatal) fileerror("%s FILE ERROR", name);
    return 0;
  }
  uint8_t head[packedfile::headbytes];
  pc::read(headarea, head, sizeof head);
  return paragraphsof(packedfile::unpackedsize(head));
}

// Reads until a piece comes back short, which marks the end of the file, or until limit is used
// up; limit keeps the read inside the caller's memory. An empty file still counts as loaded. After
// a read error the memory may already hold part of the file.
pc::farptr loadfileatchoice(const char* name, pc::farptr address, uint32_t limit, bool fatal) {
  const reply opened = openfile(name);
  bool ok = !opened.error;
  if (ok) {
    pc::farptr to = address;
    for (uint32_t left = limit; left > 0;) {
      const uint16_t piece = static_cast<uint16_t>(std::min(left, piecebytes));
      const reply got = readfile(opened.ax, to, piece);
      if (got.error) {
        ok = false;
        break;
      }
      if (got.ax < piecebytes) break;
      left -= piece;
      // Only the segment advances, so the offset stays the same for each piece.
      to.seg = static_cast<uint16_t>(to.seg + piecesegments);
    }
    // Closed before any error report, because fileerror does not return.
    closefile(opened.ax);
  }
  if (ok) return address;
  if (fatal) fileerror("%s FILE ERROR\r", name);
  return {};
}

pc::farptr loadfileat(const char* name, pc::farptr address, uint32_t limit) {
  return loadfileatchoice(name, address, limit, true);
}

pc::farptr loadfileatquiet(const char* name, pc::farptr address, uint32_t limit) {
  return loadfileatchoice(name, address, limit, false);
}

// Gives the block already held under this name, if there is one. Otherwise a block of the file's
// size in paragraphs is reserved under the name and filled. An empty file gives a null pointer,
// and so does a failure in quiet mode.
pc::farptr loadfile(const char* name, bool fatal) {
  if (const pc::farptr cached = memory::recallmemory(name); !cached.isnull()) return cached;
  const uint16_t paragraphs = fileparagraphs(name, fatal);
  if (paragraphs == 0) return {};
  const pc::farptr block = memory::reservememory(name, paragraphs);
  if (loadfileatchoice(name, block, static_cast<uint32_t>(paragraphs) * 16, fatal).isnull()) {
    // Reached only in quiet mode, since a fatal load error has already ended the program.
    memory::freememory(block);
    return {};
  }
  return block;
}

pc::farptr loadfilequiet(const char* name) { return loadfile(name, false); }

// Unpacks within one block: the packed data is read into its high end and unpack works on the
// whole block from there. With 1000 paragraphs unpacked and 600 packed, the block has 1004 and the
// file starts at paragraph 404.
pc::farptr loadpackedfile(const char* name, bool fatal) {
  if (const pc::farptr cached = memory::recallmemory(name); !cached.isnull()) return cached;
  const uint16_t unpacked = packedparagraphs(name, fatal);
  if (unpacked == 0) return {};
  constexpr uint16_t slack = 4;
  // Keeps the sum below within 16 bits: 65,531 paragraphs is the largest size accepted.
  if (unpacked > UINT16_MAX - slack) {
    if (fatal) fileerror("%s INVALID PACK TYPE\r", name);
    return {};
  }
  const uint16_t room = unpacked + slack;
  const pc::farptr block = memory::reservememory(name, room);
  const uint16_t packed = fileparagraphs(name, fatal);
  // A packed file larger than the block would be read in below it.
  const bool fits = packed != 0 && packed <= room;
  // Wraps round when the file is too large, but the address is used only after fits has been
  // tested.
  const pc::farptr at(static_cast<uint16_t>(block.seg + room - packed), 0);
  const bool loaded = fits && !loadfileatchoice(name, at, static_cast<uint32_t>(packed) * 16, fatal).isnull();
  std::optional<uint32_t> size;
  if (loaded)
    size = packedfile::unpack(pc::bytes(block, static_cast<uint32_t>(room) * 16),
                              static_cast<uint32_t>(room - packed) * 16, static_cast<uint32_t>(packed) * 16);
  if (!size) {
    memory::freememory(block);
    if (fatal && packed != 0) fileerror("%s INVALID PACK TYPE\r", name);
    return {};
  }
  // Gives back the extra paragraphs, which were needed only while unpacking.
  memory::resizememory(block, unpacked);
  return block;
}

pc::farptr loadpackedfilequiet(const char* name) { return loadpackedfile(name, false); }

// Returns 0, DOS's error code or 1 for a short write. Until the renaming starts, the old file is
// untouched, and each failure after the temporary file was created deletes that file again.
uint16_t savefile(const char* name, pc::farptr data, uint32_t length) {
  // A file that could not be rewritten in place (read-only, bad path) is
  // refused as creating it would be.
  const reply probe = namecall(0x3D, openwriteonly, name);
  // The probe handle only shows that the file can be opened for writing. A missing file is no
  // obstacle, as it is about to be created.
  if (!probe.error) closefile(probe.ax);
  else if (probe.error != pc::doserror::filenotfound) return probe.error;
  // Kept in the target's directory, because a DOS rename cannot move a file to another drive.
  const std::string temporary = withextension(name, ".$$$", ".$$T");
  const reply created = createfile(temporary.c_str());
  if (created.error) return created.error;
  uint16_t written = writepieces(created.ax, data, length);
  // On the disk before it takes the old file's place, so that a crash or a
  // power cut leaves the old file or the new one, never an empty one.
  if (!written) written = handlecall(0x68, created.ax).error;
  closefile(created.ax);
  if (written) {
    deletefile(temporary.c_str());
    return written;
  }
  return replacefile(temporary, name);
}

// DOS returns bare names, so the pattern's directory is kept to put in front: "TRACKS\*.TRK" keeps
// 7 characters, and a match reads "TRACKS\CAR.TRK". Only separators in the first 87 characters
// count, which bounds the copy into found.
const char* findfirstfile(const char* pattern) {
  const size_t looked = std::min(std::strlen(pattern), finddirectorylimit);
  size_t directory = 0;
  for (size_t i = 0; i < looked; ++i)
    if (pattern[i] == ':' || pattern[i] == '\\') directory = i + 1;
  std::memcpy(self.found, pattern, directory);
  self.directorylength = directory;
  if (search(0x4E, pattern).error) return nullptr;
  return foundentry(directory);
}

// Relies on the directory and search record left by the last findfirstfile; another search in
// between replaces both.
const char* findnextfile() {
  if (search(0x4F, nullptr).error) return nullptr;
  return foundentry(self.directorylength);
}

std::string makepath(const char* folder, const char* name, const char* extension) {
  std::string path = folder ? folder : "";
  // A folder ending in a colon gets no backslash, so "C:" still means the current directory of
  // that drive. A null or empty folder gives the bare name.
  if (!path.empty() && path.back() != ':' && path.back() != '\\') path += '\\';
  return path + name + extension;
}

// Cuts at the first dot behind the last separator: "TRACKS\CAR.TRK" gives "CAR".
std::string basename(const char* path) {
  const std::string p(path);
  const size_t last = p.find_last_of(":\\");
  const std::string name = last == std::string::npos ? p : p.substr(last + 1);
  return name.substr(0, name.find('.'));
}

const char* findfirstpath(const char* folder, const char* name, const char* extension) {
  const std::string path = makepath(folder, name, extension);
  // A path that is too long looks to the caller like a folder without matches.
  if (path.size() > pathlimit) return nullptr;
  return findfirstfile(path.c_str());
}

const char* findnextpath() { return findnextfile(); }

// Nothing to release: the search state is only the record in the work area and self.
void findclosepath() {}

}  // namespace engine::files
