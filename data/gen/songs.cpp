// Writes the songs and the effects file from their note sources in
// data/src/sound: each song or effect becomes a sound entry (a "hdr1" header,
// one track per channel, and the song's patterns), as the game's sequencer
// reads them. The speaker gets its own arrangement of every song (the tracks
// marked "pc"), under the prefixed name that DOS cuts to eight letters.
#include <algorithm>
#include <map>
#include <sstream>

#include "datagen.h"
#include "packer.h"
#include "resources.h"

namespace datagen {
namespace {

constexpr int stepsperbeat = 12;  // a quarter note
constexpr uint8_t tempoevent = 0xDD, programevent = 0xDC, velocityevent = 0xE4, volumeevent = 0xDE;
constexpr uint8_t returnevent = 0xD9, restartevent = 0xDB, callevent = 0xE6;
constexpr uint8_t loopstartevent = 0xE2, loopendevent = 0xE3;

void putnumber(bytes& b, uint32_t v) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v != 0);
  while (n-- > 0) b.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

void putname(bytes& b, const std::string& name) {
  for (size_t k = 0; k < 4; ++k) b.push_back(k < name.size() ? static_cast<uint8_t>(name[k]) : ' ');
}

// Note numbers: c4 is 60; drum names on a drum-kit channel.
int notenumber(const std::string& name, const std::string& where) {
  static const std::map<std::string, int> drums{{"kick", 24}, {"tom", 25},  {"snare", 26}, {"hat", 30},
                                                {"pedal", 32}, {"open", 34}, {"ride", 37}, {"crash", 39}};
  if (auto d = drums.find(name); d != drums.end()) return d->second;
  static const int letters[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (name.size() < 2 || name[0] < 'a' || name[0] > 'g') fail(where + ": no note \"" + name + "\"");
  int n = letters[name[0] - 'a'];
  size_t at = 1;
  for (; at < name.size() && (name[at] == '#' || name[at] == 'b'); ++at) n += name[at] == '#' ? 1 : -1;
  const int octave = number(name.substr(at), where);
  const int result = 12 * (octave + 1) + n;
  if (result < 0 || result > 127) fail(where + ": note \"" + name + "\" out of range");
  return result;
}

int lengthof(const std::string& text, const std::string& where) {
  static const std::map<char, int> letters{{'w', 48}, {'h', 24}, {'q', 12}, {'e', 6}, {'s', 3}, {'t', 4}};
  if (text.empty()) fail(where + ": a length expected");
  if (auto l = letters.find(text[0]); l != letters.end()) {
    int steps = l->second;
    if (text.size() > 1 && text[1] == '.') steps += steps / 2;
    return steps;
  }
  return number(text, where);
}

// One track being written: events with the steps since the last one.
struct trackwriter {
  bytes events;
  uint32_t pending = 0;  // steps to wait before the next event
  int length = stepsperbeat;
  bool inloop = false;

  void event(std::initializer_list<uint8_t> body) {
    putnumber(events, pending);
    pending = 0;
    events.insert(events.end(), body);
  }
  void note(int n, int gate) {
    putnumber(events, pending);
    pending = 0;
    events.push_back(static_cast<uint8_t>(n));
    putnumber(events, static_cast<uint32_t>(std::max(gate, 1)));
  }
};

struct source {
  std::string where;
  std::vector<std::string> instruments;  // the header's list, in order
  std::map<std::string, bytes> patterns;
  int index(const std::string& instrument) {
    auto at = std::find(instruments.begin(), instruments.end(), instrument);
    if (at != instruments.end()) return static_cast<int>(at - instruments.begin());
    instruments.push_back(instrument);
    return static_cast<int>(instruments.size() - 1);
  }
};

// One word of a note line.
void word(trackwriter& t, source& s, const std::string& w, std::istringstream& rest) {
  const std::string& where = s.where;
  if (w == "loop") return t.event({restartevent});
  if (w == "use") {
    std::string instrument;
    rest >> instrument;
    return t.event({programevent, static_cast<uint8_t>(s.index(instrument))});
  }
  if (w == "call") {
    std::string name;
    rest >> name;
    if (!s.patterns.count(name)) fail(where + ": no pattern " + name + " before this call");
    t.event({callevent, 0});
    putname(t.events, name);
    return;
  }
  if (w[0] == 'x' && w.back() == '{') {
    if (t.inloop) fail(where + ": repeats do not nest; use a pattern");
    t.inloop = true;
    const int times = number(w.substr(1, w.size() - 2), where);
    if (times < 2 || times > 256) fail(where + ": a repeat plays 2 to 256 times");
    return t.event({loopstartevent, static_cast<uint8_t>(times - 1)});
  }
  if (w == "}") {
    if (!t.inloop) fail(where + ": } without a repeat");
    t.inloop = false;
    return t.event({loopendevent});
  }
  if (w.rfind("vol", 0) == 0) return t.event({volumeevent, static_cast<uint8_t>(number(w.substr(3), where))});
  if (w[0] == 'v') return t.event({velocityevent, static_cast<uint8_t>(number(w.substr(1), where))});
  // Notes, chords (c4+e4+g4) and rests, with an optional :length and a
  // gate mark: ~ held for the whole length, ' short.
  std::string body = w;
  int gatekind = 0;
  if (body.back() == '~') gatekind = 1;
  if (body.back() == '\'') gatekind = 2;
  if (gatekind) body.pop_back();
  const size_t colon = body.find(':');
  if (colon != std::string::npos) t.length = lengthof(body.substr(colon + 1), where);
  const std::string notes = body.substr(0, colon);
  const int gate = gatekind == 1 ? t.length : gatekind == 2 ? t.length / 2 : t.length * 7 / 8;
  if (notes != "r") {
    std::istringstream chord(notes);
    for (std::string n; std::getline(chord, n, '+');) t.note(notenumber(n, where), gate);
  }
  t.pending += static_cast<uint32_t>(t.length);
}

struct compiled {
  std::string file, key;
  int bpm = 0;
  struct track {
    bytes events;
    bool speaker;
  };
  std::vector<track> tracks;
  source s;
};

// A sound entry of the tracks (those of the speaker's arrangement only, if asked).
bytes soundentry(const compiled& c, bool speakeronly, bool song) {
  std::vector<resources::item> entries;
  std::vector<std::string> names;
  for (size_t i = 0; i < c.tracks.size(); ++i) {
    if (speakeronly && !c.tracks[i].speaker) continue;
    const std::string name = "TRK" + std::string(1, static_cast<char>('A' + i));
    bytes events = c.tracks[i].events;
    if (song && names.empty()) events.insert(events.begin(), {0, tempoevent, static_cast<uint8_t>(c.bpm / 2)});
    bytes data;
    putle32(data, static_cast<uint32_t>(events.size() + 4));
    data.insert(data.end(), events.begin(), events.end());
    entries.push_back({name, data});
    names.push_back(name);
  }
  if (names.empty() || names.size() > 16) fail(c.s.where + ": 1 to 16 tracks");
  bytes header{0, 0, 0, 0, 0, 0, static_cast<uint8_t>(c.s.instruments.size())};
  for (const auto& i : c.s.instruments) putname(header, i);
  header.push_back(static_cast<uint8_t>(names.size()));
  for (const auto& n : names) {
    putname(header, n);
    header.push_back(0);
  }
  setle16(header, 0, static_cast<uint16_t>(header.size()));
  entries.insert(entries.begin(), {"hdr1", header});
  for (const auto& [name, events] : c.s.patterns) {
    bytes data;
    putle32(data, static_cast<uint32_t>(events.size() + 4));
    data.insert(data.end(), events.begin(), events.end());
    entries.push_back({name, data});
  }
  return resources::resourcedir(entries);
}

// Reads a source of songs or effects: "song FILE KEY" or "effect KEY"
// starts one, "bpm N", "pattern NAME" ... "end", "track INSTRUMENT [pc]"
// and note lines.
std::vector<compiled> readsource(const std::filesystem::path& path) {
  std::vector<compiled> out;
  std::istringstream in(readtext(path));
  trackwriter* current = nullptr;
  trackwriter pattern;
  std::string patternname;
  std::vector<trackwriter> writers;
  auto finish = [&] {
    if (out.empty()) return;
    for (size_t i = 0; i < writers.size(); ++i) {
      if (writers[i].inloop) fail(out.back().s.where + ": a repeat is not closed");
      writers[i].event({returnevent});
      out.back().tracks[i].events = writers[i].events;
    }
    writers.clear();
  };
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (size_t hash = line.find("##"); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    const std::string where = path.filename().string() + ":" + std::to_string(number);
    if (first == "song" || first == "effect") {
      finish();
      compiled c;
      if (first == "song") words >> c.file;
      words >> c.key;
      c.s.where = where;
      out.push_back(c);
      current = nullptr;
    } else if (out.empty()) {
      fail(where + ": a song or effect first");
    } else if (first == "bpm") {
      words >> out.back().bpm;
    } else if (first == "pattern") {
      words >> patternname;
      if (patternname.size() > 4) fail(where + ": pattern names have 1 to 4 letters");
      pattern = {};
      current = &pattern;
    } else if (first == "end") {
      pattern.event({returnevent});
      out.back().s.patterns[patternname] = pattern.events;
      current = writers.empty() ? nullptr : &writers.back();
    } else if (first == "track") {
      std::string instrument, flag;
      words >> instrument >> flag;
      writers.emplace_back();
      out.back().tracks.push_back({{}, flag == "pc"});
      current = &writers.back();
      const int index = out.back().s.index(instrument);
      current->event({programevent, static_cast<uint8_t>(index)});
    } else {
      if (!current) fail(where + ": notes outside a track or pattern");
      out.back().s.where = where;
      word(*current, out.back().s, first, words);
      for (std::string w; words >> w;) word(*current, out.back().s, w, words);
    }
  }
  finish();
  return out;
}

void writesongs(const context& c) {
  for (const auto& path : textsources(c.sources / "sound" / "songs")) {
    for (const compiled& song : readsource(path)) {
      if (song.bpm < 2 || song.bpm > 500) fail(song.s.where + ": bpm 2 to 500");
      writefile(c, song.file + ".sng", resources::resourcedir({{song.key, soundentry(song, false, true)}}));
      // The loader asks for "pc" + the name; DOS cuts that to eight letters.
      writefile(c, "pc" + song.file.substr(0, 6) + ".sng",
                resources::resourcedir({{song.key, soundentry(song, true, true)}}));
    }
  }
}

void writeeffects(const context& c) {
  std::vector<resources::item> effects;
  for (const compiled& effect : readsource(c.sources / "sound" / "eng.txt"))
    effects.push_back({effect.key, soundentry(effect, false, false)});
  // Packed: the loader finds it after the plain names it tries first.
  writefile(c, packer::packedname("eng.sfx"),
            packer::pack(resources::resourcedir(effects), {packer::pass::runlength}));
}

const writer songs("songs", 60, writesongs);
const writer effects("effects", 61, writeeffects);

}  // namespace
}  // namespace datagen
