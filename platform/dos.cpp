// DOS (interrupt 21h) over the host file system: the game folder is the
// current directory, names are matched case-insensitively as 8.3 names, and
// every buffer is in emulated memory. Memory blocks are handed out from an
// arena behind the program up to the top of conventional memory.
#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/dosnames.h"
#include "platform/machinestate.h"

namespace pc {
namespace fs = std::filesystem;

namespace {

// Handles 0 to 4 are the standard devices and never enter the file table, so at most 15 files
// (handles 5 to 19) are open at once.
constexpr uint16_t firsthandle = 5;
constexpr uint16_t handlelimit = 20;
constexpr uint16_t pspsegment = arenastart - 0x10;
constexpr uint8_t drivenotready = 2;

// A DOS call's failure: the error code for AX.
struct doscallerror {
  // dosservice turns this into a set carry flag with the code in AX; registers changed before the
  // throw keep their new values, which allocatefunction and resizefunction use to return BX.
  uint16_t code;
};

using dosnames::fcbname;
using dosnames::requestedname;

struct splitpath {
  fs::path folder;    // host folder of the directory part
  std::string last;   // the final component as written
};

// Resolves the directory part of a DOS path; the drive letter and a leading
// "\" both mean the game folder, and ".." may not climb out of it.
splitpath resolvefolder(machine& m, std::string_view dospath) {
  if (dospath.size() >= 2 && dospath[1] == ':') dospath.remove_prefix(2);
  std::vector<std::string> parts;
  std::string part;
  for (char c : dospath) {
    // Only a separator closes a part, so the final component is left over in "part" and is
    // returned unresolved: "A\B\*.DAT" walks through A and B and returns "*.DAT". A path ending in
    // a separator returns an empty last component.
    if (c == '\\' || c == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  fs::path folder = m.dos.gamedir;
  int depth = 0;
  for (const std::string& name : parts) {
    // A leading or doubled separator yields an empty part; skipping it makes "\SAVE\X" and
    // "SAVE\X" the same path.
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // The depth counts the folders entered below the game folder: in "A\..\..\X" it goes 1, 0,
      // and the second ".." fails.
      if (depth == 0) throw doscallerror{doserror::pathnotfound};
      folder = folder.parent_path();
      --depth;
      continue;
    }
    auto fcb = requestedname(name);
    auto entry = fcb ? dosnames::findentry(m.dos, folder, *fcb) : std::nullopt;
    if (!entry || !fs::is_directory(*entry)) throw doscallerror{doserror::pathnotfound};
    folder = *entry;
    ++depth;
  }
  return {folder, part};
}

// The host path of an existing file or folder.
fs::path existing(machine& m, std::string_view dospath) {
  // A missing folder on the way fails here with "path not found", a missing last component below
  // with "file not found".
  splitpath split = resolvefolder(m, dospath);
  auto fcb = requestedname(split.last);
  auto entry = fcb ? dosnames::findentry(m.dos, split.folder, *fcb) : std::nullopt;
  if (!entry) throw doscallerror{doserror::filenotfound};
  return *entry;
}

// The host path for a file to create: the existing one, or a new lower-case name.
fs::path creatable(machine& m, std::string_view dospath) {
  splitpath split = resolvefolder(m, dospath);
  auto fcb = requestedname(split.last);
  // Wildcards are refused before the lookup, because a file to create needs one definite name;
  // existing() makes no such check.
  if (!fcb || split.last.find_first_of("*?") != std::string::npos)
    throw doscallerror{doserror::pathnotfound};
  // Returning the entry as the host spells it keeps a second file that differs only in case from
  // being created beside it.
  if (auto entry = dosnames::findentry(m.dos, split.folder, *fcb)) return *entry;
  std::string name = dosnames::fcbtoname(*fcb);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return split.folder / name;
}

// The read-only, hidden and system bits live in a table keyed by the host path string, not in the
// host's file system. The path need not exist: a new name counts as a plain file with the archive
// bit, which createfunction relies on.
uint8_t attributesof(machine& m, const fs::path& path) {
  auto known = m.dos.attributes.find(path.string());
  uint8_t extra = known == m.dos.attributes.end() ? 0 : known->second;
  return fs::is_directory(path) ? static_cast<uint8_t>(attribute::directory | extra)
                                : static_cast<uint8_t>(attribute::archive | extra);
}

uint16_t hosterror(int error) {
  switch (error) {
    case ENOENT: return doserror::filenotfound;
    case EMFILE: case ENFILE: return doserror::toomanyfiles;
    default: return doserror::accessdenied;
  }
}

// A disk access that may meet an injected "drive not ready": asks the
// critical-error handler and honours its answer. True = go on with the
// access; false = it was ignored and does nothing.
bool diskready(machine& m, bool writing, bool ignorable) {
  // Each turn uses up one injected error and asks the handler again. With two errors pending and a
  // handler that answers retry, it is called twice and the access then goes on.
  while (m.dos.injectederrors > 0) {
    --m.dos.injectederrors;
    regs r;
    // Bit 0 tells a write from a read; 08h, 10h and 20h say that fail, retry and ignore are
    // allowed. An ignorable write thus passes 39h, a read that may not be ignored 18h.
    r.ah = static_cast<uint8_t>((writing ? 0x01 : 0) | 0x08 | 0x10 | (ignorable ? 0x20 : 0));
    r.al = drivenotready;  // drive C:
    r.di = drivenotready;
    sti();
    callhandler(getvector(0x24), r);
    switch (r.al) {
      case 0:
        // Ignore counts as fail where it is not allowed, so callers that pass ignorable as false
        // can disregard the result: they get true or an exception.
        if (ignorable) return false;
        throw doscallerror{doserror::failoncritical};
      case 1: continue;
      // Abort unwinds with programexit, which dosservice does not catch, so the whole program ends
      // with code 3.
      case 2: terminate(3);
      default: throw doscallerror{doserror::failoncritical};
    }
  }
  return true;
}

// Pending interrupts arrive while DOS works, on DOS's own stack.
void servicepause(machine& m) {
  // callhandler enters the service with interrupts off, so safepoint() would deliver nothing
  // without the sti(); the cli() puts that state back for the rest of the call.
  foreignstackscope scope(m);
  sti();
  safepoint();
  cli();
}

openfile& handlefile(machine& m, uint16_t handle) {
  auto found = m.dos.files.find(handle);
  if (found == m.dos.files.end()) throw doscallerror{doserror::invalidhandle};
  return found->second;
}

uint16_t freehandle(machine& m) {
  for (uint16_t handle = firsthandle; handle < handlelimit; ++handle)
    if (!m.dos.files.count(handle)) return handle;
  throw doscallerror{doserror::toomanyfiles};
}

uint16_t openhost(machine& m, const fs::path& path, int flags) {
  // The handle is chosen before the host file is touched: with a full table the call fails without
  // leaking a descriptor or truncating the file. The table then owns the descriptor until
  // closefunction or the destructor closes it.
  uint16_t handle = freehandle(m);
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) throw doscallerror{hosterror(errno)};
  m.dos.files[handle] = openfile{fd, path.string()};
  return handle;
}

void openfunction(machine& m, regs& r) {
  std::string name = peekstring(farptr(r.ds, r.dx), 128);
  diskready(m, false, false);
  fs::path path = existing(m, name);
  if (fs::is_directory(path)) throw doscallerror{doserror::accessdenied};
  static constexpr int modes[] = {O_RDONLY, O_WRONLY, O_RDWR};
  // Only the low three bits choose the access, and this check must come before they index the
  // three modes.
  if ((r.al & 7) > 2) throw doscallerror{doserror::invalidaccess};
  if ((r.al & 7) != 0 && (attributesof(m, path) & attribute::readonly))
    throw doscallerror{doserror::accessdenied};
  r.ax = openhost(m, path, modes[r.al & 7]);
}

void createfunction(machine& m, regs& r) {
  std::string name = peekstring(farptr(r.ds, r.dx), 128);
  diskready(m, true, false);
  fs::path path = creatable(m, name);
  if (fs::is_directory(path)) throw doscallerror{doserror::accessdenied};
  if (attributesof(m, path) & attribute::readonly) throw doscallerror{doserror::accessdenied};
  r.ax = openhost(m, path, O_RDWR | O_CREAT | O_TRUNC);
  // The attributes are noted after the file is open, so a file created read-only can still be
  // written through this handle, while a later open for writing is refused.
  if (r.cx & (attribute::readonly | attribute::hidden | attribute::system))
    m.dos.attributes[path.string()] = static_cast<uint8_t>(r.cx & 7);
}

void consolewrite(machine& m, std::span<const uint8_t> text) {
  for (uint8_t c : text) teletype(m, c, 7);
}

void readfunction(machine& m, regs& r) {
  auto buffer = bytes(farptr(r.ds, r.dx), r.cx);
  if (r.bx < firsthandle) {
    if (r.bx > 4) throw doscallerror{doserror::invalidhandle};
    r.ax = 0;  // the console gives nothing: input comes through the keyboard
    return;
  }
  int fd = handlefile(m, r.bx).fd;
  servicepause(m);
  // An ignored error reads as zero bytes with carry clear, the same answer as at the end of the
  // file.
  if (!diskready(m, false, true)) {
    r.ax = 0;
    return;
  }
  ssize_t got = ::read(fd, buffer.data(), buffer.size());
  if (got < 0) throw doscallerror{doserror::accessdenied};
  r.ax = static_cast<uint16_t>(got);
}

void writefunction(machine& m, regs& r) {
  auto buffer = bytes(farptr(r.ds, r.dx), r.cx);
  // Writes to the standard handles report full success, but only 1 and 2 reach the screen.
  if (r.bx < firsthandle) {
    if (r.bx == 1 || r.bx == 2) consolewrite(m, buffer);
    r.ax = r.cx;
    return;
  }
  int fd = handlefile(m, r.bx).fd;
  servicepause(m);
  if (!diskready(m, true, true)) {
    r.ax = 0;
    return;
  }
  // The file can also grow this way: at position 100 it becomes exactly 100 bytes long, whether it
  // was longer or shorter.
  if (r.cx == 0) {  // a write of nothing cuts the file at the position
    off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (::ftruncate(fd, position) != 0) throw doscallerror{doserror::accessdenied};
    r.ax = 0;
    return;
  }
  // A full disk takes what fits: DOS reports it as a short write, no error.
  size_t put = 0;
  // The host may take a buffer in pieces, so the loop goes on from what was put. If 200 of 512
  // bytes fit on the disk, the caller gets AX = 200 and no carry.
  while (put < buffer.size()) {
    ssize_t n = ::write(fd, buffer.data() + put, buffer.size() - put);
    if (n > 0) {
      put += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
    throw doscallerror{doserror::accessdenied};
  }
  r.ax = static_cast<uint16_t>(put);
}

// Commit file: what was written goes to the disk itself.
void commitfunction(machine& m, regs& r) {
  int fd = handlefile(m, r.bx).fd;
  // EINVAL means the descriptor does not support syncing, which is not counted as a failure.
  if (::fsync(fd) != 0 && errno != EINVAL) throw doscallerror{hosterror(errno)};
}

void seekfunction(machine& m, regs& r) {
  int fd = handlefile(m, r.bx).fd;
  if (r.al > 2) throw doscallerror{doserror::invalidfunction};
  static constexpr int origins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // CX:DX is one signed number: FFFFh:FFF0h is -16, which with AL = 2 goes to 16 bytes before the
  // end.
  int32_t offset = static_cast<int32_t>(static_cast<uint32_t>(r.cx) << 16 | r.dx);
  off_t position = ::lseek(fd, offset, origins[r.al]);
  if (position < 0) throw doscallerror{doserror::accessdenied};
  // The new position goes back in DX:AX, so 12345h gives DX = 1 and AX = 2345h.
  r.ax = static_cast<uint16_t>(position);
  r.dx = static_cast<uint16_t>(position >> 16);
}

void closefunction(machine& m, regs& r) {
  if (r.bx < firsthandle) return;
  ::close(handlefile(m, r.bx).fd);
  // The entry must go once its descriptor is closed, or the destructor would close that number
  // again.
  m.dos.files.erase(r.bx);
}

void deletefunction(machine& m, regs& r) {
  std::string name = peekstring(farptr(r.ds, r.dx), 128);
  diskready(m, true, false);
  fs::path path = existing(m, name);
  if (fs::is_directory(path) || (attributesof(m, path) & attribute::readonly))
    throw doscallerror{doserror::accessdenied};
  // The error-code form keeps file system exceptions from escaping, as dosservice catches only
  // doscallerror.
  std::error_code error;
  if (!fs::remove(path, error)) throw doscallerror{doserror::accessdenied};
  // Otherwise a later file of the same name would inherit the deleted one's attributes.
  m.dos.attributes.erase(path.string());
}

void renamefunction(machine& m, regs& r) {
  std::string from = peekstring(farptr(r.ds, r.dx), 128);
  std::string to = peekstring(farptr(r.es, r.di), 128);
  diskready(m, true, false);
  fs::path source = existing(m, from);
  fs::path target = creatable(m, to);
  // creatable() also returns existing entries, and the host's rename would replace such a target
  // without asking.
  if (fs::exists(target)) throw doscallerror{doserror::accessdenied};
  std::error_code error;
  fs::rename(source, target, error);
  if (error) throw doscallerror{doserror::accessdenied};
}

// The search record in the DTA: 21 bytes of DOS's own, then the attribute,
// time, date, size and the name of the entry found.
void fillrecord(machine& m, const fs::path& path) {
  farptr dta = m.dos.dta;
  struct stat info {};
  ::stat(path.c_str(), &info);
  std::tm local{};
  ::localtime_r(&info.st_mtime, &local);
  // Hours start at bit 11, minutes at bit 5, and seconds are halved to fit five bits: 13:45:30
  // becomes 6DAFh.
  uint16_t time = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  // Years count from 1980 while tm_year counts from 1900; earlier years are raised to 1980 to keep
  // the field from going negative.
  uint16_t date = static_cast<uint16_t>(std::max(local.tm_year - 80, 0) << 9 | (local.tm_mon + 1) << 5 |
                                        local.tm_mday);
  bool folder = fs::is_directory(path);
  poke8(dta + 21, attributesof(m, path));
  poke16(dta + 22, time);
  poke16(dta + 24, date);
  poke32(dta + 26, folder ? 0 : static_cast<uint32_t>(info.st_size));
  std::string name = dosnames::upper(path.filename().string());
  // Thirteen bytes hold an 8.3 name of up to 12 characters and its closing zero; clearing them all
  // removes the rest of a longer previous name.
  fill(dta + 30, 0, 13);
  write(dta + 30, name.data(), static_cast<uint32_t>(std::min<size_t>(name.size(), 12)));
}

void findnext(machine& m, regs& r) {
  // The position is kept outside the DTA, under its linear address. Searches at different DTAs can
  // therefore run side by side, and each continues only while the DTA is set to the address where
  // it began.
  auto search = m.dos.searches.find(linear(m.dos.dta));
  if (search == m.dos.searches.end() || search->second.next >= search->second.matches.size())
    throw doscallerror{doserror::nomorefiles};
  fillrecord(m, search->second.matches[search->second.next++]);
  r.ax = 0;
}

void findfirst(machine& m, regs& r) {
  std::string pattern = peekstring(farptr(r.ds, r.dx), 128);
  diskready(m, false, false);
  // The record takes 43 bytes: 30 up to the name and 13 for the name itself.
  bytes(m.dos.dta, 43);
  splitpath split = resolvefolder(m, pattern);
  auto wanted = dosnames::fcbpattern(split.last);
  if (!wanted) throw doscallerror{doserror::nomorefiles};
  uint8_t allowed = static_cast<uint8_t>(r.cx & (attribute::hidden | attribute::system | attribute::directory));
  searchstate search;
  const std::string* previous = nullptr;  // the listing is sorted by name and host path
  for (const folderentry& entry : dosnames::listfolder(m.dos, split.folder)) {
    if (!dosnames::matches(*wanted, entry.fcb)) continue;
    uint8_t special = attributesof(m, entry.path) & (attribute::hidden | attribute::system | attribute::directory);
    // The caller's attributes widen the search and do not narrow it: with CX = 10h both folders
    // and plain files match, but a hidden folder is still left out.
    if ((special & ~allowed) != 0) continue;
    // Host names that differ only in case are one DOS name: the first one counts.
    if (previous && *previous == entry.fcb) continue;
    search.matches.push_back(entry.path);
    previous = &entry.fcb;
  }
  const bool found = !search.matches.empty();
  // The result is stored even when empty, so an earlier search at the same DTA cannot be continued
  // by mistake.
  m.dos.searches[linear(m.dos.dta)] = std::move(search);
  if (!found) throw doscallerror{doserror::nomorefiles};
  findnext(m, r);
}

// Memory: blocks kept sorted by segment; the gap behind each is free.
uint16_t gapafter(machine& m, size_t index) {
  // The result runs from the block's own start to the next block or the arena's end, so it
  // includes the block's present size: it is the most the block can grow to.
  auto& blocks = m.dos.blocks;
  uint16_t top = index + 1 < blocks.size() ? blocks[index + 1].segment : arenaend;
  return static_cast<uint16_t>(top - blocks[index].segment);
}

void allocatefunction(machine& m, regs& r) {
  auto& blocks = m.dos.blocks;
  uint16_t start = arenastart;
  uint16_t largest = 0;
  // First fit: "start" is the end of the previous block, and the extra last turn looks at the
  // space up to the arena's end. Inserting at i keeps the list sorted, which gapafter() depends
  // on.
  for (size_t i = 0; i <= blocks.size(); ++i) {
    uint16_t top = i < blocks.size() ? blocks[i].segment : arenaend;
    uint16_t gap = static_cast<uint16_t>(top - start);
    if (gap >= r.bx) {
      blocks.insert(blocks.begin() + static_cast<ptrdiff_t>(i), memoryblock{start, r.bx});
      r.ax = start;
      return;
    }
    largest = std::max(largest, gap);
    if (i < blocks.size()) start = static_cast<uint16_t>(blocks[i].segment + blocks[i].paragraphs);
  }
  // A program can ask for more than there is, such as FFFFh paragraphs, to learn the largest free
  // block.
  r.bx = largest;
  throw doscallerror{doserror::outofmemory};
}

void resizefunction(machine& m, regs& r) {
  auto& blocks = m.dos.blocks;
  auto block = std::find_if(blocks.begin(), blocks.end(), [&](auto& b) { return b.segment == r.es; });
  if (block == blocks.end()) throw doscallerror{doserror::invalidblock};
  uint16_t room = gapafter(m, static_cast<size_t>(block - blocks.begin()));
  // A block never moves; if the space up to its neighbour is too small, it keeps its size and BX
  // reports the room.
  if (r.bx > room) {
    r.bx = room;
    throw doscallerror{doserror::outofmemory};
  }
  block->paragraphs = r.bx;
}

void dosservice(regs& r) {
  machine& m = current();
  r.carry = false;
  try {
    switch (r.ah) {
      case 0x1A: m.dos.dta = farptr(r.ds, r.dx); break;
      case 0x25: setvector(r.al, farptr(r.ds, r.dx)); break;
      case 0x2F: r.es = m.dos.dta.seg; r.bx = m.dos.dta.off; break;
      case 0x30: r.ax = 0x0005; r.bx = 0; r.cx = 0; break;  // DOS 5.0
      case 0x35: {
        farptr vector = getvector(r.al);
        r.es = vector.seg;
        r.bx = vector.off;
        break;
      }
      case 0x3C: createfunction(m, r); break;
      case 0x3D: openfunction(m, r); break;
      case 0x3E: closefunction(m, r); break;
      case 0x3F: readfunction(m, r); break;
      case 0x40: writefunction(m, r); break;
      case 0x41: deletefunction(m, r); break;
      case 0x42: seekfunction(m, r); break;
      case 0x48: allocatefunction(m, r); break;
      case 0x4A: resizefunction(m, r); break;
      case 0x4C: terminate(r.al);
      case 0x4E: findfirst(m, r); break;
      case 0x4F: findnext(m, r); break;
      case 0x56: renamefunction(m, r); break;
      case 0x68: commitfunction(m, r); break;
      default: throw doscallerror{doserror::invalidfunction};
    }
  } catch (const doscallerror& error) {
    r.ax = error.code;
    r.carry = true;
  }
}

// diskready() treats any answer but 0, 1 and 2 as fail.
void defaultcritical(regs& r) { r.al = 3; }  // fail the call

}  // namespace

void bootdos(machine& m) {
  setvector(0x21, dosservice);
  setvector(0x24, defaultcritical);
  // From offset 80h the prefix has 128 bytes left, enough for a search record.
  m.dos.dta = farptr(pspsegment, 0x80);  // in the program's prefix, just below the arena
}

fs::path gamefolder() { return current().dos.gamedir; }

bool isdosname(std::string_view name) {
  constexpr std::string_view punctuation = "!#$%&'()-@^_`{}~";
  bool characters = std::all_of(name.begin(), name.end(), [&](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || punctuation.find(c) != std::string_view::npos || c == '.';
  });
  return characters && fcbname(name).has_value();
}

std::optional<fs::path> hostfile(std::string_view dospath) {
  // Callers outside interrupt 21h have no handler for doscallerror, so a failed lookup becomes an
  // empty result here. No injected disk error is used up.
  try {
    return existing(current(), dospath);
  } catch (const doscallerror&) {
    return std::nullopt;
  }
}

dosstate::~dosstate() {
  for (auto& [handle, file] : files) ::close(file.fd);
}

void setfileattributes(std::string_view dospath, uint8_t attributes) {
  machine& m = current();
  auto path = hostfile(dospath);
  if (!path) throw std::invalid_argument("no file " + std::string(dospath));
  // The new bits replace the earlier ones; passing 0 clears them all.
  m.dos.attributes[path->string()] =
      static_cast<uint8_t>(attributes & (attribute::readonly | attribute::hidden | attribute::system));
}

// This sets the count and does not add to it; diskready() uses the errors up one by one.
void injectdiskerrors(int n) { current().dos.injectederrors = n; }

}  // namespace pc
