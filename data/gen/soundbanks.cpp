// Writes the voice banks from their instrument sources in data/src/sound, in
// the form each sound driver needs: "pc" for the speaker (which voices an
// instrument may use at all), "ad" with the FM patches, "ge" with the
// General MIDI programs; and the driver files and the MIDI patch library.
#include <array>
#include <sstream>

#include "datagen.h"
#include "resources.h"

namespace datagen {
namespace {

constexpr size_t instrumentbytes = 70;  // what the game reads, and the MIDI program and bank
constexpr int fmvoices = 9;

// One instrument as its source lines describe it. The defaults stand for lines that are left out,
// so an instrument with no pc or ad line gets a zero voice mask in that form.
struct instrument {
  std::string name;
  std::array<int, 6> envelope{0, 4096, 4096, 0, 4096, 4096};  // start peak attack decay sustain release
  std::array<int, 6> vibrato{};   // delay interval depth step mode duration
  std::array<int, 11> cycle{};    // delay duration interval, table of 8
  int divisor = 0, base = 0, transpose = 0, kind = 0;
  int speakermask = 0, fmmask = 0;
  std::array<int, 11> patch{};
  int program = 0, bank = 0, midichannel = 255;
};

// Fills the whole array or fails when a word is missing; words beyond the last are not looked at.
// The word endless becomes 0x7FFF, the largest positive 16-bit value, even among hex numbers.
template <size_t n>
void numbers(std::istringstream& words, std::array<int, n>& into, const std::string& where, bool hex = false) {
  for (int& v : into) {
    std::string w;
    if (!(words >> w)) fail(where + ": " + std::to_string(n) + " numbers expected");
    v = w == "endless" ? 0x7FFF : hex ? static_cast<int>(std::stoul(w, nullptr, 16)) : number(w, where);
  }
}

// Each instrument line opens a new record, and the lines after it fill that record in whatever
// order they come. The records keep the file's order, which writebank carries into the bank.
std::vector<instrument> readinstruments(const std::filesystem::path& path) {
  std::vector<instrument> out;
  std::istringstream in(readtext(path));
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (size_t hash = line.find("##"); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string key;
    if (!(words >> key)) continue;
    const std::string where = path.filename().string() + ":" + std::to_string(n);
    if (key == "instrument") {
      out.emplace_back();
      words >> out.back().name;
      continue;
    }
    if (out.empty()) fail(where + ": an instrument first");
    // Taken anew for every line, because emplace_back can move the vector's elements and leave an
    // older reference dangling.
    instrument& i = out.back();
    std::string value;
    if (key == "envelope") numbers(words, i.envelope, where);
    else if (key == "vibrato") numbers(words, i.vibrato, where);
    else if (key == "cycle") numbers(words, i.cycle, where);
    else if (key == "engine") words >> i.divisor >> i.base;
    else if (key == "transpose") words >> i.transpose;
    else if (key == "drumkit") i.kind = 5;
    else if (key == "pc") words >> i.speakermask;
    else if (key == "ad") {
      words >> i.fmmask;
      numbers(words, i.patch, where, true);
    } else if (key == "ge") {
      words >> i.program >> i.bank >> value;
      i.midichannel = value == "-" ? 255 : number(value, where);
    } else {
      fail(where + ": unknown line \"" + key + "\"");
    }
  }
  return out;
}

enum class form { speaker, fm, midi };

// Lays one instrument out as a 70-byte record, the same for all three forms except for the voice
// mask at offset 12. Offsets that are not written, such as 50 and 51, stay zero from the buffer's
// start.
bytes instrumentdata(const instrument& i, form f) {
  bytes b(instrumentbytes, 0);
  auto put = [&](size_t at, int v) { setle16(b, at, static_cast<uint16_t>(v)); };
  put(0, static_cast<int>(instrumentbytes));
  b[5] = static_cast<uint8_t>(i.kind);
  // Nine FM voices give the mask 0x1FF, so higher bits in the source are dropped; the MIDI form
  // sets all sixteen bits whatever the source says.
  put(12, f == form::speaker ? i.speakermask : f == form::fm ? i.fmmask & ((1 << fmvoices) - 1) : 0xFFFF);
  b[14] = static_cast<uint8_t>(i.divisor);
  b[15] = static_cast<uint8_t>(i.base);
  b[16] = static_cast<uint8_t>(i.transpose);
  for (size_t k = 0; k < i.patch.size(); ++k) b[17 + k] = static_cast<uint8_t>(i.patch[k]);
  for (size_t k = 0; k < 6; ++k) put(28 + 2 * k, i.envelope[k]);
  // A depth of zero marks vibrato as off. The values are written all the same, but in another
  // order than on the source line: interval, delay, duration, depth, step, mode.
  const bool vibrato = i.vibrato[2] != 0;
  b[40] = vibrato;
  b[41] = static_cast<uint8_t>(i.vibrato[1]);
  put(42, i.vibrato[0]);
  put(44, i.vibrato[5]);
  put(46, i.vibrato[2]);
  put(48, i.vibrato[3]);
  b[52] = static_cast<uint8_t>(i.vibrato[4]);
  // The cycle's flag follows its duration, so a table without one is stored but marked as off.
  b[53] = i.cycle[1] != 0;
  put(54, i.cycle[0]);
  put(56, i.cycle[1]);
  b[58] = static_cast<uint8_t>(i.cycle[2]);
  for (size_t k = 0; k < 8; ++k) b[59 + k] = static_cast<uint8_t>(i.cycle[3 + k]);
  b[67] = static_cast<uint8_t>(i.midichannel);
  b[68] = static_cast<uint8_t>(i.program);
  b[69] = static_cast<uint8_t>(i.bank);
  return b;
}

void writebank(const context& c, const std::string& bank) {
  const std::vector<instrument> instruments = readinstruments(c.sources / "sound" / (bank + ".txt"));
  const std::pair<const char*, form> forms[] = {{"pc", form::speaker}, {"ad", form::fm}, {"ge", form::midi}};
  for (auto [prefix, f] : forms) {
    std::vector<resources::item> items;
    for (const instrument& i : instruments) items.push_back({i.name, instrumentdata(i, f)});
    writefile(c, prefix + bank + ".vce", resources::resourcedir(items));
  }
}

// A driver file names one of the game's built-in drivers.
void writedriver(const context& c, const std::string& code) {
  const std::string text = "VORTAG SOUND DRIVER " + code + "\r\n";
  writefile(c, code + ".drv", bytes(text.begin(), text.end()));
}

// "VPLB", a count, then per MIDI channel: channel, program, bank, reverb, chorus.
void writepatches(const context& c) {
  std::istringstream in(readtext(c.sources / "sound" / "mt32.txt"));
  // The last of these five bytes is the count; it starts at zero and goes up by one for each entry
  // appended, with room for 255 in its single byte.
  bytes b{'V', 'P', 'L', 'B', 0};
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (size_t hash = line.find("##"); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::array<int, 5> entry{};
    std::string first;
    if (!(words >> first)) continue;
    entry[0] = number(first, "mt32.txt:" + std::to_string(n));
    // Fields missing at the end of a line stay zero, since entry is cleared for each line.
    for (size_t k = 1; k < 5; ++k) words >> entry[k];
    for (int v : entry) b.push_back(static_cast<uint8_t>(v));
    ++b[4];
  }
  writefile(c, "mt32.plb", b);
}

const writer banks("voice banks", 60, [](const context& c) {
  writebank(c, "plovms");
  writebank(c, "eng1");
  for (const char* code : {"pc15", "ad15", "mt15"}) writedriver(c, code);
  writepatches(c);
});

}  // namespace
}  // namespace datagen
