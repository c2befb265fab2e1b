// Finding, loading and preparing sound files. Preparation writes far
// pointers into the file's block; the module remembers what it replaced, so
// a block that the cache moved is linked again at its new place, and a
// header that claims to be prepared without having been prepared here is
// refused rather than followed.
#include "engine/soundfiles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/exitlist.h"
#include "engine/files.h"
#include "engine/resources.h"
#include "engine/sequencer.h"
#include "engine/soundstate.h"
#include "platform/modulestate.h"

namespace engine::sound {
namespace {

constexpr char headername[] = "hdr1";
constexpr char drumnames[drumcount][5] = {"BASD", "SNAR", "TOMM", "RIDE", "CRSH", "CHHT", "OHHT"};
constexpr size_t namebufferbytes = 128;
constexpr size_t recordlimit = 64;
constexpr uint32_t headerfixed = 8;  // length, song byte, prepared byte, instrument count, track count
constexpr uint32_t trackreference = 5;
constexpr uint8_t maxtracks = 16;
constexpr uint8_t linked = 0xFF;

struct savedname {
  uint32_t offset;  // from the sound entry's start
  std::array<uint8_t, 4> bytes;
};

// One prepared song or effect.
struct prepared {
  uint32_t header = 0;
  uint32_t begin = 0, end = 0;
  uint32_t inblock = 0;  // the sound entry's offset in its block
  blockref file, bank;
  std::vector<savedname> names;
};

struct filesstate {
  char namebuffer[namebufferbytes] = {};
  bool loadfatal = false;
  std::vector<prepared> records;
};
pc::modulestate<filesstate> self;

uint8_t peekat(uint32_t a) { return pc::peek8(pc::tofar(a)); }
uint16_t peek16at(uint32_t a) { return pc::peek16(pc::tofar(a)); }
uint32_t peek32at(uint32_t a) { return pc::peek32(pc::tofar(a)); }

uint32_t blockend(const blockref& b) { return b.slot < 0 ? 0 : (uint32_t{b.segment} + b.size) << 4; }

bool sameplace(const blockref& a, const blockref& b) {
  return a.slot == b.slot && a.segment == b.segment && a.size == b.size;
}

// The index of the name among count four-character names at `names`, or -1.
int findname(uint16_t count, const char* name, uint32_t names) {
  for (uint16_t i = 0; i < count; ++i) {
    char stored[4];
    for (int k = 0; k < 4; ++k) stored[k] = static_cast<char>(peekat(names + 4u * i + k));
    if (namesequal(false, name, stored, 4)) return i;
  }
  return -1;
}

// The directory at dir, trusted only below limit and its own size.
struct directory {
  uint16_t count = 0;
  uint32_t names = 0, offsets = 0, data = 0, limit = 0;
};
directory readdirectory(uint32_t dir, uint32_t limit) {
  directory d;
  if (dir + resources::namesoffset > limit) return d;
  const uint32_t size = peek32at(dir);
  if (size < limit - dir) limit = dir + size;
  const uint16_t count = peek16at(dir + resources::countoffset);
  const uint32_t data = dir + resources::namesoffset + 8u * count;
  if (data > limit) return d;
  return {count, dir + resources::namesoffset, dir + resources::namesoffset + 4u * count, data, limit};
}

// Entry i's data, 0 when it starts outside the directory.
uint32_t entrydata(const directory& d, uint16_t i) {
  const uint32_t offset = peek32at(d.offsets + 4u * i);
  return offset < d.limit - d.data ? d.data + offset : 0;
}

uint32_t lookupin(uint32_t dir, uint32_t limit, const char* name) {
  directory d = readdirectory(dir, limit);
  int i = findname(d.count, name, d.names);
  return i < 0 ? 0 : entrydata(d, static_cast<uint16_t>(i));
}

// An instrument of the bank that holds at least what the game reads.
pc::farptr instrumentnamed(pc::farptr bank, const char* name) {
  const uint32_t end = blockend(blockholding(bank));
  const uint32_t at = bank.isnull() ? 0 : lookupin(pc::linear(bank), end, name);
  if (at == 0 || end - at < pc::sound::instrument::gamebytes) return {};
  const uint32_t length = peek32at(at);
  if (length < pc::sound::instrument::gamebytes || length > end - at) return {};
  return pc::tofar(at);
}

void replacename(prepared& r, uint32_t at, pc::farptr pointer) {
  savedname saved{at - r.begin, {}};
  for (int k = 0; k < 4; ++k) saved.bytes[k] = peekat(at + k);
  r.names.push_back(saved);
  pc::pokefar(pc::tofar(at), pointer);
}

void linkinstruments(prepared& r, pc::farptr bank) {
  const uint8_t count = peekat(r.header + 6);
  for (uint8_t i = 0; i < count; ++i) {
    const uint32_t at = r.header + 7 + 4u * i;
    char name[5] = {};
    for (int k = 0; k < 4; ++k) name[k] = static_cast<char>(peekat(at + k));
    replacename(r, at, instrumentnamed(bank, name));
  }
  soundmodule& m = module();
  for (int d = 0; d < drumcount; ++d) m.drums[d] = instrumentnamed(bank, drumnames[d]);
  m.drumbank = blockholding(bank);
}

// The entry of the sound entry whose name is at `at`, as a far pointer.
void linkname(prepared& r, const directory& d, uint32_t at) {
  char name[4];
  for (int k = 0; k < 4; ++k) name[k] = static_cast<char>(peekat(at + k));
  int i = findname(d.count, name, d.names);
  if (i < 0) return;  // unfound names stay as they are
  if (uint32_t target = entrydata(d, static_cast<uint16_t>(i))) replacename(r, at, pc::tofar(target));
}

void linktrack(prepared& r, const directory& d, uint32_t p, uint32_t end) {
  for (p += 4; p < end;) {
    trackevent e;
    if (!readevent(e, pc::tofar(p), end)) return;
    if (e.code == patterncall) linkname(r, d, p + e.length - 4);
    p += e.length;
  }
}

void songprepare(prepared& r) {
  directory d = readdirectory(r.begin, r.end);
  for (uint16_t i = 0; i < d.count; ++i) {
    const uint32_t p = entrydata(d, i);
    if (p == 0 || d.limit - p < 4) continue;
    const uint32_t end = p + std::min(peek32at(p), d.limit - p);
    if (p == r.header) {
      const uint8_t n = peekat(p + 6);
      const uint8_t tracks = peekat(p + 7 + 4u * n);
      for (uint8_t k = 0; k < tracks; ++k) linkname(r, d, p + headerfixed + 4u * n + trackreference * k);
    } else {
      linktrack(r, d, p, end);
    }
  }
}

// Whether the header's fixed part, instrument names and track references
// lie inside the header and the header inside the sound entry.
bool headerfits(uint32_t header, uint32_t end) {
  if (end - header < headerfixed) return false;
  const uint32_t length = peek32at(header);
  if (length > end - header) return false;
  const uint32_t n = peekat(header + 6);
  if (length < headerfixed + 4 * n) return false;
  const uint32_t tracks = peekat(header + 7 + 4 * n);
  return tracks <= maxtracks && length >= headerfixed + 4 * n + trackreference * tracks;
}

void keep(prepared&& r) {
  if (self.records.size() == recordlimit) self.records.erase(self.records.begin());
  self.records.push_back(std::move(r));
}

// Puts back the names an earlier preparation replaced, at the entry's new place.
void restorenames(const prepared& old, uint32_t begin) {
  for (const savedname& s : old.names)
    for (int k = 0; k < 4; ++k) pc::poke8(pc::tofar(begin + s.offset + k), s.bytes[k]);
}

pc::farptr loadpair(const char* name, const char* extension, const char* packed, const char* prefix) {
  pc::farptr p = files::loadfilequiet(buildsoundname(name, extension, prefix));
  return p.isnull() ? files::loadpackedfilequiet(buildsoundname(name, packed, prefix)) : p;
}

pc::farptr loadkind(const char* name, const char* digital, const char* plain, const char* message) {
  pc::farptr p;
  if (digital && module().digitalrequest) p = loadsoundfile(name, digital, module().prefix);
  if (p.isnull()) p = loadsoundfile(name, plain, module().prefix);
  if (p.isnull() && self.loadfatal) exitlist::fatalerror(message, name);
  return p;
}

}  // namespace

bool namesequal(bool exact, const char* a, const char* b, int count) {
  for (int k = 0; k < count; ++k) {
    char x = a[k], y = b[k];
    if (x == '\0' || y == '\0') return true;
    if (!exact) {
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    }
    if (x != y) return false;
  }
  return true;
}

const char* buildsoundname(const char* name, const char* extension, const char* prefix) {
  const char* slash = std::strrchr(name, '\\');
  const size_t folder = slash ? static_cast<size_t>(slash - name + 1) : 0;
  std::string built(name, folder);
  built += prefix;
  built += name + folder;
  if (!(built.size() > 4 && built[built.size() - 4] == '.')) built += std::string(".") + extension;
  // A name longer than the buffer is cut, never written past it.
  std::strncpy(self.namebuffer, built.c_str(), namebufferbytes - 1);
  self.namebuffer[namebufferbytes - 1] = '\0';
  return self.namebuffer;
}

pc::farptr loadsoundfile(const char* name, const char* extension, const char* prefix) {
  const char packed[4] = {'P', extension[0], extension[0] ? extension[1] : '\0', '\0'};
  for (const char* p : {prefix, "ge", ""}) {
    pc::farptr found = loadpair(name, extension, packed, p);
    if (!found.isnull()) return found;
  }
  return files::loadfilequiet(name);
}

pc::farptr loadsfx(const char* name) { return loadkind(name, "dsf", "sfx", "cannot load sfx file %s"); }
pc::farptr loadsong(const char* name) { return loadkind(name, nullptr, "sng", "cannot load song file %s"); }
pc::farptr loadvoices(const char* name) { return loadkind(name, "dvc", "vce", "cannot load voice file %s"); }
pc::farptr loadsamples(const char* name) { return loadkind(name, nullptr, "slb", "cannot load sample file %s"); }
void setsoundloadfatal(bool fatal) { self.loadfatal = fatal; }

pc::farptr soundlookup(pc::farptr dir, const char* name) {
  if (dir.isnull()) return {};
  const uint32_t at = lookupin(pc::linear(dir), blockend(blockholding(dir)), name);
  return at ? pc::tofar(at) : pc::farptr();
}

pc::farptr preparesound(pc::farptr file, pc::farptr bank, const char* name) {
  const blockref fileblock = blockholding(file);
  const uint32_t entry = file.isnull() ? 0 : lookupin(pc::linear(file), blockend(fileblock), name);
  if (entry == 0) return {};
  directory d = readdirectory(entry, blockend(fileblock));
  const uint32_t header = lookupin(entry, d.limit, headername);
  if (header == 0 || !headerfits(header, d.limit)) return {};
  const uint32_t inblock = entry - (uint32_t{fileblock.segment} << 4);
  auto old = std::find_if(self.records.begin(), self.records.end(), [&](const prepared& r) {
    return r.inblock == inblock && std::memcmp(r.file.name, fileblock.name, sizeof r.file.name) == 0;
  });
  pc::farptr result = pc::tofar(header);
  const bool marked = peekat(header + 5) == 1;
  if (marked && old != self.records.end() && sameplace(old->file, fileblock) &&
      (old->bank.slot < 0 || stillthere(old->bank)))
    return result;  // prepared already: nothing more
  // A header marked prepared that was not prepared here holds pointers of
  // unknown origin; one whose block moved gets its names back first. An
  // entry of another length under the same name is another file.
  if (marked && (old == self.records.end() || old->end - old->begin != d.limit - entry)) return {};
  if (marked) restorenames(*old, entry);
  if (old != self.records.end()) self.records.erase(old);
  prepared r;
  r.header = header;
  r.begin = entry;
  r.end = d.limit;
  r.inblock = inblock;
  r.file = fileblock;
  r.bank = blockholding(bank);
  linkinstruments(r, bank);
  songprepare(r);
  pc::poke8(pc::tofar(header + 5), 1);
  keep(std::move(r));
  return result;
}

void forgetprepared() { self.records.clear(); }

bool preparedsource(pc::farptr header, channelsource& source) {
  if (header.isnull()) return false;
  const uint32_t at = pc::linear(header);
  for (const prepared& r : self.records) {
    if (r.header != at) continue;
    if (!stillthere(r.file) || (r.bank.slot >= 0 && !stillthere(r.bank)) || peekat(at + 5) != 1) return false;
    source = {r.begin, r.end, r.file, r.bank};
    return true;
  }
  return false;
}

void linksamples(pc::farptr bank, pc::farptr library) {
  const blockref b = blockholding(bank);
  directory d = bank.isnull() ? directory{} : readdirectory(pc::linear(bank), blockend(b));
  namespace ins = pc::sound::instrument;
  for (uint16_t i = 0; i < d.count; ++i) {
    const uint32_t at = entrydata(d, i);
    if (at == 0 || d.limit - at < ins::gamebytes) continue;
    const uint8_t kind = peekat(at + ins::kind);
    if ((kind != 3 && kind != 6) || peekat(at + ins::samplelinked) != 0) continue;
    char name[5] = {};
    for (int k = 0; k < 4; ++k) name[k] = static_cast<char>(peekat(at + ins::samplename + k));
    pc::farptr sample = resources::locateentry(library, name);
    if (sample.isnull()) continue;
    pc::pokefar(pc::tofar(at + ins::samplename), sample);
    pc::poke8(pc::tofar(at + ins::samplelinked), linked);
  }
}

}  // namespace engine::sound
