// Writes the font files from their pixel-art sources in data/src/fonts: a
// header of metrics, a table of 256 glyph offsets, then the glyphs, each row
// of bits most significant first (proportional glyphs lead with their width).
#include <map>
#include <sstream>

#include "datagen.h"
#include "fonts.h"

namespace datagen {

namespace {

// Symbol names are tried before single characters. A UTF-8 letter beyond ASCII takes several
// bytes, so it can only be named through the symbols.
uint8_t glyphcode(const std::string& name, const std::string& where) {
  if (name == "space") return ' ';
  for (const symbol& s : symbols)
    if (name == s.name) return s.code;
  if (name.size() != 1) fail(where + ": a glyph is named by one character, \"space\" or a symbol's name");
  return static_cast<uint8_t>(name[0]);
}

}  // namespace

// The height line must come before the first glyph, because it tells how many of the following
// lines belong to each glyph.
fontsource readfont(const std::filesystem::path& path) {
  std::istringstream in(readtext(path));
  fontsource f;
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    std::string where = path.filename().string() + " line " + std::to_string(lineno);
    if (line.empty() || line.rfind("##", 0) == 0) continue;
    std::istringstream words(line);
    std::string word, value;
    words >> word >> value;
    if (word == "file") f.file = value;
    else if (word == "height") f.height = number(value, where);
    else if (word == "lineheight") f.lineheight = number(value, where);
    else if (word == "advance") f.advance = number(value, where);
    else if (word == "spacing") f.spacing = number(value, where);
    else if (word == "proportional") f.proportional = value == "yes";
    else if (word == "glyph") {
      uint8_t code = glyphcode(value, where);
      std::string equals, other;
      // Two more words make the line an alias with no rows after it. Its target is checked in
      // fontfile(), so it may be drawn later in the source.
      if (words >> equals >> other) {
        if (equals != "=") fail(where + ": expected \"glyph X = Y\"");
        f.aliases[code] = glyphcode(other, where);
        continue;
      }
      std::vector<std::string> rows;
      for (int r = 0; r < f.height; ++r) {
        // Rows are read here and not by the outer loop, so a row beginning with "##" is not
        // skipped as a comment.
        if (!std::getline(in, line)) fail(where + ": the glyph has fewer rows than the height");
        ++lineno;
        // Equal, non-empty rows are what lets fontfile() take the first row's length as the
        // glyph's width.
        if (line.empty() || line.find_first_not_of(".#") != std::string::npos ||
            (!rows.empty() && line.size() != rows[0].size()))
          fail(path.filename().string() + " line " + std::to_string(lineno) +
               ": glyph rows are '.' and '#', all of one width");
        rows.push_back(line);
      }
      // A glyph drawn twice keeps the later rows.
      f.glyphs[code] = rows;
    } else {
      fail(where + ": unknown line \"" + line + "\"");
    }
  }
  if (f.file.empty() || f.height <= 0 || f.lineheight <= 0 || (!f.proportional && f.advance <= 0))
    fail(path.filename().string() + ": file, height, lineheight and advance (or proportional) are needed");
  return f;
}

namespace {

// Columns past the end of a row become zero bits, which pads the last byte: "#..#" in one byte is
// 0x90.
bytes glyphbytes(const std::vector<std::string>& rows, size_t bytesperrow) {
  bytes out;
  for (const std::string& row : rows)
    for (size_t b = 0; b < bytesperrow; ++b) {
      uint8_t bits = 0;
      for (size_t k = 0; k < 8; ++k)
        if (8 * b + k < row.size() && row[8 * b + k] == '#') bits |= static_cast<uint8_t>(0x80 >> k);
      out.push_back(bits);
    }
  return out;
}

bytes fontfile(const fontsource& f) {
  size_t widest = 0;
  for (const auto& [code, rows] : f.glyphs) widest = std::max(widest, rows[0].size());
  // Rounds up to whole bytes, so a widest glyph of 9 pixels needs 2 per row; a font without glyphs
  // still gets 1.
  size_t fixedbytes = (std::max<size_t>(widest, 1) + 7) / 8;
  bytes out;
  putle16(out, 15);  // foreground
  putle16(out, 0);   // background
  putle16(out, 0);   // left margin
  putle16(out, 0);
  putle16(out, 0);  // cursor
  putle16(out, 0);
  putle16(out, static_cast<uint16_t>(fixedbytes));
  putle16(out, static_cast<uint16_t>(f.height));
  putle16(out, static_cast<uint16_t>(f.proportional ? widest + f.spacing : f.advance));
  putle16(out, static_cast<uint16_t>(f.lineheight));
  out.push_back(f.proportional ? 1 : 0);
  out.push_back(0);
  // The header takes 22 bytes and the table 512, so glyphs start at offset 534. A table entry left
  // at 0 therefore cannot be mistaken for a glyph.
  size_t table = out.size();
  out.resize(table + 512, 0);
  std::map<uint8_t, uint16_t> at;
  for (const auto& [code, rows] : f.glyphs) {
    // Offsets are 16 bits from the start of the file, so the start of each glyph is checked before
    // the cast could cut it short.
    if (out.size() > 0xFFFF) fail(f.file + ": the font does not fit one segment");
    at[code] = static_cast<uint16_t>(out.size());
    bytes g;
    if (f.proportional) {
      // The spacing counts as part of the width and becomes blank columns: 7 pixels with a spacing
      // of 2 give a width of 9 and two bytes per row.
      size_t width = rows[0].size() + static_cast<size_t>(f.spacing);
      out.push_back(static_cast<uint8_t>(width));
      g = glyphbytes(rows, (width + 7) / 8);
    } else {
      g = glyphbytes(rows, fixedbytes);
    }
    out.insert(out.end(), g.begin(), g.end());
  }
  // Aliases share the drawn glyph's offset and add no bytes, so they must wait until the drawn
  // ones are placed. An alias of another alias resolves only if that one has the lower code.
  for (const auto& [code, other] : f.aliases) {
    if (!at.count(other)) fail(f.file + ": glyph alias of a glyph that is not drawn");
    at[code] = at[other];
  }
  // Two bytes per code: the entry for 'A', code 65, is at 22 + 130 = 152.
  for (const auto& [code, offset] : at) setle16(out, table + 2 * code, offset);
  return out;
}

writer fonts("fonts", 20, [](const context& c) {
  for (const char* source : {"fontdef.txt", "fontn.txt", "fontled.txt"}) {
    fontsource f = readfont(c.sources / "fonts" / source);
    writefile(c, f.file, fontfile(f));
  }
});

}  // namespace
}  // namespace datagen
