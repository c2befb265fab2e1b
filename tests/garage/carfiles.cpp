/*
 * Creates throwaway folders and fake car files, then compares what two folders hold before and
 * after a move. Contents are derived from names, so the same call gives the same bytes on each run
 * while different files differ. A test takes its record with together, runs the move, and hands
 * the record to expectunchanged or expectallonce, which read the disk again through snapshot.
 */
#include "tests/garage/carfiles.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

namespace garagetest {

tempfolder::tempfolder(const std::string& base) {
  // mkdtemp overwrites the six X characters in place, so the path can be taken from pattern only
  // after the call.
  std::string pattern = base + "/boxyard-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

tempfolder::~tempfolder() {
  std::error_code error;
  // Tests may leave folders read-only. The top folder gets its owner rights back first, because it
  // must be readable before its entries can be walked and deleted.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
  for (auto& entry : fs::recursive_directory_iterator(path, error)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::remove_all(path, error);
}

void writefile(const fs::path& path, const bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

void writetext(const fs::path& path, const std::string& text) {
  writefile(path, bytes(text.begin(), text.end()));
}

bytes readfile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), {});
}

std::string readtext(const fs::path& path) {
  bytes data = readfile(path);
  return std::string(data.begin(), data.end());
}

namespace {

// Stores the lowest byte first: 850 (0x352) becomes 52 03 00 00. The four bytes at that position
// must already exist in out.
void put32(bytes& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

bytes textitem(const std::string& text) {
  bytes item(text.begin(), text.end());
  item.push_back(0);
  return item;
}

// Bytes that differ from file to file and run over several 512-byte blocks.
bytes filler(const std::string& seed, size_t size) {
  bytes data(size);
  uint32_t x = 2166136261u;
  for (char c : seed) x = (x ^ static_cast<uint8_t>(c)) * 16777619u;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    // The lowest byte of x repeats every 256 steps, which would make all 512-byte blocks alike;
    // bits 16 to 23 repeat far later.
    b = static_cast<uint8_t>(x >> 16);
  }
  return data;
}

}  // namespace

bytes carresource(const std::string& name) {
  std::vector<std::pair<std::string, bytes>> items = {
      {"simd", filler("simd" + name, 776)},
      {"gnam", textitem(name)},
      {"gsna", textitem(name.substr(0, 4))},
      {"edes", textitem("A car called " + name)},
  };
  // The header takes 6 + 8 * 4 = 38 bytes: total size, item count, four names from byte 6, four
  // offsets from byte 22. Offsets count from the end of the header, so for "Pace Car" they are 0,
  // 776, 785 and 790.
  bytes out(6 + 8 * items.size());
  out[4] = static_cast<uint8_t>(items.size());
  uint32_t offset = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    std::copy(items[i].first.begin(), items[i].first.end(), out.begin() + 6 + 4 * i);
    put32(out, 6 + 4 * items.size() + 4 * i, offset);
    offset += static_cast<uint32_t>(items[i].second.size());
  }
  for (auto& item : items) out.insert(out.end(), item.second.begin(), item.second.end());
  // Written last, when the items are in and the size is final.
  put32(out, 0, static_cast<uint32_t>(out.size()));
  return out;
}

std::vector<std::string> makecar(const fs::path& folder, const std::string& id, const std::string& name,
                                 variant kind, bool withseconddashboard) {
  bool packed = kind == variant::packed;
  std::vector<std::string> names = {"car" + id + ".res", "qxda" + id + (packed ? ".pvs" : ".vsh")};
  if (withseconddashboard) names.push_back("qxdb" + id + (packed ? ".pvs" : ".vsh"));
  names.push_back("qx" + id + (packed ? ".p3s" : ".3sh"));
  writefile(folder / names[0], carresource(name));
  // The index makes the sizes differ too: 1597, 1694 and 1791 bytes.
  for (size_t i = 1; i < names.size(); ++i) writefile(folder / names[i], filler(names[i], 1500 + 97 * i));
  return names;
}

filemap snapshot(const fs::path& folder) {
  filemap files;
  for (auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = readfile(entry.path());
  }
  return files;
}

filemap together(const fs::path& first, const fs::path& second) {
  filemap all = snapshot(first);
  for (auto& [name, data] : snapshot(second)) all["garage/" + name] = data;
  return all;
}

void expectunchanged(const filemap& before, const fs::path& first, const fs::path& second) {
  filemap now = together(first, second);
  for (auto& [name, data] : before) {
    EXPECT_TRUE(now.count(name) && now[name] == data) << name << " is gone or changed";
  }
  for (auto& [name, data] : now) EXPECT_TRUE(before.count(name)) << "unexpected file " << name;
}

void expectallonce(const filemap& before, const fs::path& first, const fs::path& second) {
  filemap a = snapshot(first);
  filemap b = snapshot(second);
  for (auto& [key, data] : before) {
    // Folder prefixes are dropped, since a car may have changed sides. A name held by both folders
    // beforehand would therefore count as two copies.
    std::string name = key.rfind("garage/", 0) == 0 ? key.substr(7) : key;
    int copies = static_cast<int>(a.count(name)) + static_cast<int>(b.count(name));
    EXPECT_EQ(copies, 1) << name;
    // For a name in neither folder, b[name] adds an empty entry; the erase below removes it again,
    // so it is not reported as unexpected.
    const bytes& now = a.count(name) ? a[name] : b[name];
    EXPECT_TRUE(now == data) << name << " changed";
    a.erase(name);
    b.erase(name);
  }
  for (auto& leftover : a) ADD_FAILURE() << "unexpected file " << leftover.first;
  for (auto& leftover : b) ADD_FAILURE() << "unexpected file " << leftover.first;
}

}  // namespace garagetest
