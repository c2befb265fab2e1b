// The built-in track editor's resource "tedit.res": the texts of
// data/src/tedit/texts.txt, a name text for every tile code (from the piece
// list), the palette pages "pbox", the keys of each code's picture, mask and
// name ("snam", "mnam", "tnam") and the terrain templates "ter0" to "ter4".
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "datagen.h"
#include "piecenames.h"
#include "race/piecetable.h"
#include "resources.h"
#include "tedit.h"
#include "tilelist.h"

namespace datagen::tedit {
namespace {

namespace pt = race::piecetable;

constexpr int side = 6, pages = 11, grid = 30;
// Stored for the word x on the terrain page, where 0 is already the first terrain character.
constexpr uint8_t nocode = 255;

std::string where(const std::filesystem::path& path, int line) {
  return path.filename().string() + " line " + std::to_string(line);
}

// A palette word: a terrain character on page 0, else a piece name, a
// code, "." (the empty tile) or "-" (a further cell, 0 for now).
uint8_t codeof(const std::string& word, int page, const std::string& at) {
  // Page 0 yields positions in terraincharacters and the later pages yield piece codes, so the
  // same byte means different things by page.
  if (page == 0) {
    if (word == "x") return nocode;
    // strchr also matches the closing zero of the string, so a hit on that zero is refused as
    // well.
    const char* t = word.size() == 1 ? std::strchr(terraincharacters, word[0]) : nullptr;
    if (t == nullptr || *t == 0) fail(at + ": no terrain \"" + word + "\"");
    return static_cast<uint8_t>(t - terraincharacters);
  }
  if (word == "." || word == "-") return 0;
  if (auto found = piecenames().find(word); found != piecenames().end()) return found->second;
  const int code = number(word, at);
  if (code < 1 || code > lastcode) fail(at + ": no piece \"" + word + "\"");
  return static_cast<uint8_t>(code);
}

// The further cells of each larger piece become the fillers a track holds.
void placefillers(uint8_t (&page)[side][side], const std::vector<std::string>& words, const std::string& at) {
  // Works on a page whose codes are already in place and overwrites only cells written as a dash.
  // A piece with two rows and two columns at row 2, column 3 puts fillerbelow at 3,3, fillerright
  // at 2,4 and fillerdiagonal at 3,4.
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      const uint8_t code = page[r][c];
      if (code == 0 || code >= pt::piececount) continue;
      const uint8_t cells = pt::piece(code).cells;
      auto cover = [&](int dr, int dc, uint8_t filler) {
        // The edge tests come first, since words must not be indexed past the page.
        if (r + dr >= side || c + dc >= side || words[(r + dr) * side + c + dc] != "-")
          fail(at + ": " + words[r * side + c] + " needs \"-\" in its further cells");
        page[r + dr][c + dc] = filler;
      };
      if (cells & pt::tworows) cover(1, 0, pt::fillerbelow);
      if (cells & pt::twocolumns) cover(0, 1, pt::fillerright);
      if ((cells & pt::tworows) && (cells & pt::twocolumns)) cover(1, 1, pt::fillerdiagonal);
    }
  // A dash starts as 0 and a covered one holds a filler code, so one still under fillerdiagonal
  // was claimed by no piece. This needs fillerdiagonal to be the lowest of the three filler codes.
  for (int i = 0; i < side * side; ++i)
    if (words[i] == "-" && page[i / side][i % side] < pt::fillerdiagonal)
      fail(at + ": a \"-\" that belongs to no piece");
}

// Gathers words until the next page line or the end of the file, then turns them into 36 bytes.
// Eleven pages make 396 bytes, row by row, with the terrain page first.
bytes readpalette(const std::filesystem::path& path) {
  std::istringstream in(readtext(path));
  bytes out;
  std::vector<std::string> words;
  int page = -1, lineno = 0, pagestart = 0;
  auto finish = [&] {
    if (page < 0) return;
    if (words.size() != side * side) fail(where(path, pagestart) + ": a page has six rows of six");
    uint8_t cells[side][side];
    for (int i = 0; i < side * side; ++i) cells[i / side][i % side] = codeof(words[i], page, where(path, pagestart));
    if (page > 0) placefillers(cells, words, where(path, pagestart));
    for (const auto& row : cells) out.insert(out.end(), row, row + side);
    words.clear();
  };
  for (std::string line; std::getline(in, line);) {
    ++lineno;
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("page", 0) == 0) {
      // Must run before page and pagestart change, because it closes the page that has just ended
      // and uses both.
      finish();
      ++page;
      pagestart = lineno;
      continue;
    }
    std::istringstream split(line);
    for (std::string w; split >> w;) words.push_back(w);
  }
  finish();
  if (page + 1 != pages) fail(path.filename().string() + ": the terrain page and ten pages of pieces");
  // The first 36 bytes are left out because they are terrain positions, which would otherwise
  // count as piece codes.
  std::set<uint8_t> offered(out.begin() + side * side, out.end());
  for (int code = 1; code <= lastcode; ++code)
    if (!offered.count(static_cast<uint8_t>(code))) fail(path.filename().string() + ": piece " + std::to_string(code) + " is on no page");
  return out;
}

// "template NAME", "trailing N", then 30 rows of terrain characters.
std::vector<bytes> readtemplates(const std::filesystem::path& path) {
  std::istringstream in(readtext(path));
  std::vector<bytes> out;
  // A full row count stands for no template being open, so the first template line passes the test
  // for an unfinished one.
  int lineno = 0, row = grid;
  for (std::string line; std::getline(in, line);) {
    ++lineno;
    if (line.empty() || line[0] == '#') continue;
    const std::string at = where(path, lineno);
    if (line.rfind("template", 0) == 0) {
      if (row != grid) fail(at + ": the template before has fewer than 30 rows");
      // Holds 900 cells and the trailing byte at index 900, which stays 0 if no trailing line sets
      // it.
      out.emplace_back(grid * grid + 1, 0);
      row = 0;
    } else if (line.rfind("trailing ", 0) == 0 && !out.empty()) {
      const int v = number(line.substr(9), at);
      if (v < 0 || v > 255) fail(at + ": a trailing byte of 0 to 255");
      out.back()[grid * grid] = static_cast<uint8_t>(v);
    } else {
      if (out.empty() || row >= grid || line.size() != grid) fail(at + ": a row of 30 terrain characters");
      for (int c = 0; c < grid; ++c) {
        const char* t = std::strchr(terraincharacters, line[c]);
        if (t == nullptr || *t == 0) fail(at + ": no terrain '" + std::string(1, line[c]) + "'");
        out.back()[row * grid + c] = static_cast<uint8_t>(t - terraincharacters);
      }
      ++row;
    }
  }
  if (out.size() != templates || row != grid) fail(path.filename().string() + ": five templates of 30 rows");
  return out;
}

// Takes codes of up to three digits, 5 giving 005; with a longer number the unsigned subtraction
// would wrap round.
std::string threedigits(int code) {
  std::string s = std::to_string(code);
  return std::string(3 - s.size(), '0') + s;
}

void writeresource(const context& c) {
  const std::filesystem::path folder = c.sources / "tedit";
  std::vector<resources::item> items = resources::readtexts(folder / "texts.txt");
  for (const auto& [code, t] : tilelist::readtiles(c))
    items.push_back({std::string(1, resources::language) + threedigits(code), bytes(t.name.begin(), t.name.end())});
  // Ends every text with a zero unless it has one. This comes before the binary items are added,
  // as pbox and the key lists could otherwise grow by a byte.
  for (auto& i : items)
    if (i.data.empty() || i.data.back() != 0) i.data.push_back(0);
  std::string pictures, masks, names;
  // The lists have no separators: entries are four characters wide for pictures and masks and
  // three for names, so those of code 5 start at 20 and 15. The name keys lack the language letter
  // that the items themselves carry.
  for (int code = 0; code < codes; ++code) {
    pictures += picturekey(code);
    masks += maskkey(code);
    names += code == 0 ? "n00" : code <= lastcode ? threedigits(code) : "nsl";
  }
  items.push_back({"pbox", readpalette(folder / "palette.txt")});
  items.push_back({"snam", bytes(pictures.begin(), pictures.end())});
  items.push_back({"mnam", bytes(masks.begin(), masks.end())});
  items.push_back({"tnam", bytes(names.begin(), names.end())});
  const std::vector<bytes> terrain = readtemplates(folder / "terrain.txt");
  for (size_t t = 0; t < terrain.size(); ++t) items.push_back({"ter" + std::to_string(t), terrain[t]});
  writefile(c, "tedit.res", resources::resourcedir(items));
}

const writer teditwriter("tedit", 42, writeresource);

}  // namespace

std::string picturekey(int code) { return "p" + threedigits(drawncode(code)); }
std::string maskkey(int code) { return "m" + threedigits(drawncode(code)); }

// Codes up to lastcode are drawn as themselves; above it even codes borrow the picture of 4 and
// odd ones that of 5, so their picture keys are p004 and p005.
int drawncode(int code) {
  if (code <= lastcode) return code;
  // The slope forms of the road show the road they are made of.
  return code % 2 == 0 ? 4 : 5;
}

}  // namespace datagen::tedit
