// Car resources: each data/src/cars/NAME.txt becomes "car" + id + ".res"
// (and ".pre", packed, when the source asks for it) with the items "simd"
// (the 776-byte car data), "gnam" (name), "gsna" (short name) and "edes"
// (description). The source gives the car's numbers; the torque table and
// the dashboard's needle and marker tables are drawn from a few of them.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "datagen.h"
#include "packer.h"
#include "resources.h"

namespace datagen {
namespace {

constexpr size_t simdbytes = 776;
constexpr int torqueentries = 105;     // one per 128 revolutions per minute
constexpr int speedopairs = 104;
constexpr int revpairs = 128;
constexpr int markerpairs = 31;
constexpr double pi = 3.14159265358979323846;

struct carsource {
  std::map<std::string, std::vector<std::string>> fields;
  std::filesystem::path path;

  const std::vector<std::string>& words(const std::string& key) const {
    auto found = fields.find(key);
    if (found == fields.end()) fail(path.string() + ": no \"" + key + "\" line");
    return found->second;
  }
  std::string text(const std::string& key) const {
    std::string joined;
    for (const std::string& w : words(key)) joined += (joined.empty() ? "" : " ") + w;
    return joined;
  }
  // The line's numbers after its first `skip` words.
  std::vector<int> numbers(const std::string& key, size_t count, size_t skip = 0) const {
    const std::vector<std::string>& all = words(key);
    const std::vector<std::string> w(all.begin() + static_cast<std::ptrdiff_t>(std::min(skip, all.size())), all.end());
    if (w.size() != count) fail(path.string() + ": \"" + key + "\" takes " + std::to_string(count) + " numbers");
    std::vector<int> v;
    for (const std::string& s : w) {
      size_t used = 0;
      int n = 0;
      try {
        n = std::stoi(s, &used);
      } catch (const std::exception&) {
      }
      if (used != s.size()) fail(path.string() + ": \"" + s + "\" in \"" + key + "\" is no number");
      v.push_back(n);
    }
    return v;
  }
  int number(const std::string& key) const { return numbers(key, 1)[0]; }
};

carsource readsource(const std::filesystem::path& path) {
  carsource s;
  s.path = path;
  std::istringstream in(readtext(path));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("##", 0) == 0) continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    std::vector<std::string>& value = s.fields[key];
    for (std::string w; words >> w;) value.push_back(w);
  }
  return s;
}

void check(const carsource& s, bool ok, const std::string& what) {
  if (!ok) fail(s.path.string() + ": " + what);
}

// The torque byte every 128 revolutions per minute, on straight lines
// between the source's points.
std::vector<uint8_t> torquetable(const carsource& s) {
  std::vector<std::pair<int, int>> points;
  for (const std::string& w : s.words("torque")) {
    size_t colon = w.find(':');
    check(s, colon != std::string::npos, "torque points are speed:value");
    points.emplace_back(std::stoi(w.substr(0, colon)), std::stoi(w.substr(colon + 1)));
  }
  check(s, points.size() >= 2 && points.front().first == 0, "the torque curve starts at speed 0");
  std::vector<uint8_t> table;
  for (int i = 0; i < torqueentries; ++i) {
    int rpm = 128 * i;
    size_t k = 1;
    while (k + 1 < points.size() && points[k].first < rpm) ++k;
    auto [x0, y0] = points[k - 1];
    auto [x1, y1] = points[k];
    double v = x1 == x0 ? y1 : y0 + (y1 - y0) * double(std::min(rpm, x1) - x0) / (x1 - x0);
    check(s, v >= 0 && v <= 255, "torque values are bytes");
    table.push_back(static_cast<uint8_t>(std::lround(v)));
  }
  return table;
}

// Needle end points on the dial's arc, evenly from the lowest reading to the
// highest: n is pivot x, y, needle length, entries and optionally the arc's
// two ends in degrees clockwise from straight up (-135 and 135 when absent).
void needle(bytes& b, size_t pivotat, size_t pairsat, int pairs, const std::vector<int>& n) {
  const int x = n[0], y = n[1], radius = n[2], length = n[3];
  const double from = n.size() > 4 ? n[4] : -135, to = n.size() > 4 ? n[5] : 135;
  setle16(b, pivotat, x);
  setle16(b, pivotat + 2, y);
  setle16(b, pivotat + 4, length);
  for (int i = 0; i < pairs; ++i) {
    const double a = pi / 180 * (from + (to - from) * std::min(i, length - 1) / (length - 1));
    b[pairsat + 2 * i] = static_cast<uint8_t>(std::lround(x + radius * std::sin(a)));
    b[pairsat + 2 * i + 1] = static_cast<uint8_t>(std::lround(y - radius * std::cos(a)));
  }
}

// A dial's numbers: four, or six with the arc's ends.
std::vector<int> dial(const carsource& s, const std::string& key) {
  const size_t count = s.words(key).size();
  return s.numbers(key, count == 6 ? 6 : 4);
}

// The speedometer: a needle, or with "digital" the top left corners of its
// three digits in the instrument panel (pivot y 0 tells the race so).
void speedometer(const carsource& s, bytes& b, int topspeed) {
  const std::vector<std::string>& w = s.words("speedometer");
  if (!w.empty() && w[0] == "digital") {
    const std::vector<int> at = s.numbers("speedometer", 6, 1);
    for (int i = 0; i < 6; ++i) b[302 + i] = static_cast<uint8_t>(at[i]);
    return;
  }
  const std::vector<int> speedo = dial(s, "speedometer");
  check(s, speedo[3] > topspeed / 640 && speedo[3] <= speedopairs, "speedometer entries reach the top speed, 104 at most");
  needle(b, 296, 302, speedopairs, speedo);
}

bytes simd(const carsource& s) {
  bytes b(simdbytes, 0);
  const int gears = s.number("gears");
  check(s, gears >= 1 && gears <= 6, "1 to 6 gears");
  const std::vector<int> speeds = s.numbers("enginespeeds", 4);
  check(s, speeds[0] < speeds[1] && speeds[1] < speeds[2] && speeds[2] < speeds[3] && speeds[3] < 128 * torqueentries,
        "engine speeds rise to below the torque table's end");
  setle16(b, 0, gears);
  setle16(b, 2, s.number("mass"));
  setle16(b, 4, s.number("brake"));
  for (int i = 0; i < 4; ++i) setle16(b, 6 + 2 * i, speeds[i]);
  const std::vector<int> ratios = s.numbers("ratios", 7);
  for (int i = 0; i < 7; ++i) setle16(b, 14 + 2 * i, ratios[i]);
  const std::vector<int> knobs = s.numbers("knobs", 14);
  for (int i = 0; i < 14; ++i) setle16(b, 28 + 2 * i, knobs[i]);
  setle16(b, 56, s.number("drag"));
  b[58] = static_cast<uint8_t>(s.number("launch"));
  std::vector<uint8_t> torque = torquetable(s);
  std::copy(torque.begin(), torque.end(), b.begin() + 59);
  setle16(b, 164, s.number("gripfactor") & 0x7fff);
  const std::vector<int> grip = s.numbers("grip", 6);
  for (int i = 0; i < 6; ++i) setle16(b, 180 + 2 * i, grip[i]);
  const std::vector<int> box = s.numbers("box", 4);
  for (int i = 0; i < 4; ++i) setle16(b, 200 + 2 * i, box[i]);
  setle16(b, 208, s.number("eye"));
  const std::vector<int> wheels = s.numbers("wheels", 12);
  for (int i = 0; i < 12; ++i) setle16(b, 210 + 2 * i, wheels[i]);
  const std::vector<int> rim = s.numbers("steering", 3);
  for (int i = 0; i < markerpairs; ++i) {
    double a = pi / 180 * (4 * i);  // from the top of the rim as the wheel turns right; left mirrors it
    b[234 + 2 * i] = static_cast<uint8_t>(std::lround(rim[0] + rim[2] * std::sin(a)));
    b[235 + 2 * i] = static_cast<uint8_t>(std::lround(rim[1] - rim[2] * std::cos(a)));
  }
  check(s, ratios[gears] > 0, "the top gear has a ratio");
  // Top speed: the highest engine speed in the top gear.
  speedometer(s, b, static_cast<int>(int64_t{speeds[3]} * 65536 / ratios[gears]));
  const std::vector<int> revs = dial(s, "revcounter");
  check(s, revs[3] > speeds[3] / 128 && revs[3] <= revpairs, "rev counter entries reach the highest engine speed");
  needle(b, 510, 516, revpairs, revs);
  return b;  // offset 772, the drag table's pointer, is filled at load
}

bytes text(const std::string& s) {
  bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

void writecars(const context& c) {
  for (const auto& path : textsources(c.sources / "cars")) {
    carsource s = readsource(path);
    std::string id = s.text("id");
    check(s, id.size() == 4, "a car id has four characters");
    bytes resource = resources::resourcedir({{"simd", simd(s)},
                                             {"gnam", text(s.text("name"))},
                                             {"gsna", text(s.text("short"))},
                                             {std::string(1, resources::language) + "des", text(s.text("description"))}});
    std::string name = "car" + id;
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    writefile(c, name + ".res", resource);
    if (s.text("pack") == "yes") {
      writefile(c, packer::packedname(name + ".res"), packer::pack(resource, {packer::pass::runlengthsequences, packer::pass::huffman}));
    }
  }
}

const writer cars("cars", 40, writecars);

}  // namespace
}  // namespace datagen
