// The generator's byte and file helpers, shared by every writer, the packer
// and the tests and benchmarks that use the packer.
#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "datagen.h"
#include "platform/dos.h"

namespace datagen {

bytes readfile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  // Takes the bytes unchanged up to the end; an empty file gives an empty vector.
  return bytes(std::istreambuf_iterator<char>(in), {});
}

std::string readtext(const std::filesystem::path& path) {
  bytes b = readfile(path);
  return std::string(b.begin(), b.end());
}

void writefile(const context& c, const std::string& name, const bytes& data) {
  // The game sees its folder through DOS: a longer name would be invisible.
  if (!pc::isdosname(name)) fail("\"" + name + "\" is no DOS file name (8 characters, a dot and 3 at most)");
  std::filesystem::path path = c.output / name;
  // An existing file of that name is replaced.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // A failed open also leaves the stream in error, so this test reports it too.
  if (!out) fail("cannot write " + path.string());
}

std::vector<std::filesystem::path> textsources(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> sources;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".txt") sources.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the writers' order the same on every run.
  std::sort(sources.begin(), sources.end());
  return sources;
}

void putle16(bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// Never grows b: at + 1 must already lie inside it. Negative values arrive wrapped to 16 bits, so
// -2 is stored as FE FF.
void setle16(bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Low half first: 0x12345678 is appended as 78 56 34 12.
void putle32(bytes& b, uint32_t v) {
  putle16(b, static_cast<uint16_t>(v));
  putle16(b, static_cast<uint16_t>(v >> 16));
}

// Throws instead of exiting, so callers' objects are destroyed on the way out.
void fail(const std::string& message) { throw std::runtime_error(message); }

// Unlike words::number, this accepts trailing characters: "12px" gives 12. Text without a leading
// number and values beyond int both end in fail, which never returns, so no value is needed after
// it.
int number(const std::string& value, const std::string& where) {
  try {
    return std::stoi(value);
  } catch (const std::exception&) {
    fail(where + ": a number expected, not \"" + value + "\"");
  }
}

}  // namespace datagen
