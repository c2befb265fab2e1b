// 3D shape files: the parsed record's layout, the checking loader's refusal
// of items that break the format, items found by key with the bytes they may
// take, and the packed file preferred over the plain one.
#include "engine/shapes3d.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>
#include <fstream>

#include "engine/memory.h"
#include "platform/machine.h"
#include "tests/support/fatalerror.h"
#include "tests/support/shape3ditem.h"
#include "tests/support/storedpack.h"

namespace {

namespace s3 = engine::shapes3d;
using testsupport::bytes3d;
using testsupport::shapeitem;

class Shapes3d : public ::testing::Test {
 protected:
  // The folder must exist before the machine starts in it, and the machine must run before the
  // engine's memory is set up. Both members used here are already initialised when this body runs.
  Shapes3d() {
    pc::machineoptions o;
    o.gamedir = folder;
    o.mirrortext = false;
    std::filesystem::create_directories(folder);
    machine = std::make_unique<pc::scopedmachine>(o);
    engine::memory::initmemory();
  }
  // The machine goes first, so that nothing still uses the folder when it is deleted.
  ~Shapes3d() override {
    machine.reset();
    std::filesystem::remove_all(folder);
  }
  void writefile(const std::string& name, const bytes3d& b) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when a test opens it.
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                          static_cast<std::streamsize>(b.size()));
  }
  // The process id keeps test programs that run at the same time out of each other's folders.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("shapes3d-" + std::to_string(::getpid()));
  std::unique_ptr<pc::scopedmachine> machine;
};

// The smallest useful item: three vertices and one primitive of type 3 with a material for each of
// two paint sets.
shapeitem triangle() {
  return {{{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, {{3, {0, 1, 2}, {20, 21}}}, 2};
}

// A resource directory of items, as a 3D shape file holds them.
bytes3d shapefile(const std::vector<std::pair<std::string, bytes3d>>& items) {
  bytes3d names, offsets, data;
  for (const auto& [key, item] : items) {
    // Names take exactly four bytes, and shorter keys are filled up with spaces.
    for (size_t i = 0; i < 4; ++i) names.push_back(i < key.size() ? static_cast<uint8_t>(key[i]) : ' ');
    // Offsets count from the start of the data area, low byte first. Each is taken before its item
    // is appended, so the first is 0 and the second equals the first item's size.
    for (int k = 0; k < 4; ++k) offsets.push_back(static_cast<uint8_t>(data.size() >> (8 * k)));
    data.insert(data.end(), item.begin(), item.end());
  }
  bytes3d b(6, 0);
  // Only the low byte of the count is written, so the helper holds at most 255 items.
  b[4] = static_cast<uint8_t>(items.size());
  b.insert(b.end(), names.begin(), names.end());
  b.insert(b.end(), offsets.begin(), offsets.end());
  b.insert(b.end(), data.begin(), data.end());
  // The size in the first four bytes includes the directory, so it can be filled in only when
  // everything else is in place.
  for (int k = 0; k < 4; ++k) b[k] = static_cast<uint8_t>(b.size() >> (8 * k));
  return b;
}

TEST_F(Shapes3d, TheRecordPointsIntoTheItem) {
  shapeitem s = triangle();
  s.vertices.push_back({5, 6, 7});
  s.primitives.push_back({2, {0, 3}, {30, 31}});
  const bytes3d b = s.encode();
  const pc::farptr item = testsupport::placebytes(b);
  s3::shape3drecord r;
  s3::parseshape3d(item, r);
  EXPECT_EQ(r.vertexcount, 4);
  EXPECT_EQ(r.primitivecount, 2);
  EXPECT_EQ(r.paintsets, 2);
  EXPECT_EQ(r.vertices, item + 4);
  // Behind the four header bytes come six bytes for each vertex, then two mask tables of four
  // bytes for each primitive. With four vertices and two primitives the tables start at 28 and 36,
  // and the primitives at 44.
  EXPECT_EQ(r.masksa, item + 4 + 6 * 4);
  EXPECT_EQ(r.masksb, item + 4 + 6 * 4 + 4 * 2);
  EXPECT_EQ(r.primitives, item + 4 + 6 * 4 + 8 * 2);
  // Two material bytes a primitive: the second paint set's comes second.
  EXPECT_EQ(pc::peek8(r.primitives + 3), 21);
  // The first primitive takes two leading bytes, two materials and three indices, seven bytes in
  // all. The second one's first material is two bytes into it, at 9.
  EXPECT_EQ(pc::peek8(r.primitives + 2 + 2 + 3 + 2), 30);
}

// Items that break the format are refused and the record is left alone.
TEST_F(Shapes3d, TheCheckingLoaderRefusesBrokenItems) {
  struct broken {
    const char* what;
    std::function<void(bytes3d&)> damage;
  };
  // Four header bytes, 18 of vertices and 8 of masks put it at 30. Its materials are at 32 and 33
  // and its vertex indices at 34 to 36.
  const size_t first = 4 + 6 * 3 + 8;  // the triangle's first primitive
  // The damaged values lie just past what is allowed: index 3 with vertices 0 to 2, type 14 and
  // material 129. The cut to 10 bytes leaves the header and one of three vertices, and the cut to
  // 3 does not even leave a full header.
  const broken cases[] = {
      {"a vertex index past the vertices", [&](bytes3d& b) { b[first + 2 + 2 + 2] = 3; }},
      {"a type past 13", [&](bytes3d& b) { b[first] = 14; }},
      {"no end byte", [](bytes3d& b) { b.pop_back(); }},
      {"an item cut inside its vertices", [](bytes3d& b) { b.resize(10); }},
      {"more primitives than masks", [](bytes3d& b) { b[1] = 0; }},
      {"no paint set", [](bytes3d& b) { b[2] = 0; }},
      {"a material past 128", [&](bytes3d& b) { b[first + 3] = 129; }},
      {"a header only", [](bytes3d& b) { b.resize(3); }},
  };
  for (const broken& c : cases) {
    // Encoded anew for each case, so one case's damage cannot make the next one fail.
    bytes3d b = triangle().encode();
    c.damage(b);
    s3::shape3drecord r;
    // The marker shows that a refused item leaves the caller's record unwritten, not half filled.
    r.vertexcount = 77;
    EXPECT_FALSE(s3::checkshape3d(testsupport::placebytes(b), static_cast<uint32_t>(b.size()), r)) << c.what;
    EXPECT_EQ(r.vertexcount, 77) << c.what;
  }
  const bytes3d good = triangle().encode();
  s3::shape3drecord r;
  // The undamaged item passes, so the refusals above come from the damage alone.
  EXPECT_TRUE(s3::checkshape3d(testsupport::placebytes(good), static_cast<uint32_t>(good.size()), r));
}

TEST_F(Shapes3d, AWheelNeedsItsThreeMaterials) {
  // The wheel names one material but uses three in a row, so 126 reaches 128, the last allowed.
  // Starting at 127 would need 129 and is refused.
  shapeitem wheel{{{0, 0, 0}, {0, 10, 0}, {0, 0, 10}, {8, 0, 0}, {8, 10, 0}, {8, 0, 10}}, {{12, {0, 1, 2, 3, 4, 5}, {126}}}};
  s3::shape3drecord r;
  bytes3d b = wheel.encode();
  EXPECT_TRUE(s3::checkshape3d(testsupport::placebytes(b), static_cast<uint32_t>(b.size()), r));
  wheel.primitives[0].materials = {127};
  b = wheel.encode();
  EXPECT_FALSE(s3::checkshape3d(testsupport::placebytes(b), static_cast<uint32_t>(b.size()), r));
}

TEST_F(Shapes3d, AnItemTakesTheBytesUpToTheNextItemsData) {
  const bytes3d a = triangle().encode(), b = triangle().encode();
  // Stored out of key order: "zzzz" before "aaaa".
  const bytes3d file = shapefile({{"zzzz", a}, {"aaaa", b}});
  const pc::farptr block = testsupport::placebytes(file);
  uint32_t size = 0;
  EXPECT_FALSE(s3::locateshape3d(block, "aaaa", size).isnull());
  // This item's data is last, so it may take everything up to the end of the block, which can be
  // longer than the file. The other item ends exactly where this one begins.
  EXPECT_GE(size, b.size());
  EXPECT_FALSE(s3::locateshape3d(block, "zzzz", size).isnull());
  EXPECT_EQ(size, a.size());
  EXPECT_TRUE(s3::locateshape3d(block, "none", size).isnull());
  // The size still held the last item's length, so the zero shows that a failed search resets it.
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(s3::hasshape3d(block, "aaaa"));
  EXPECT_FALSE(s3::hasshape3d(block, "none"));
}

TEST_F(Shapes3d, AMissingOrBadShapeEndsTheProgram) {
  bytes3d bad = triangle().encode();
  bad[1] = 0;
  const pc::farptr block = testsupport::placebytes(shapefile({{"good", triangle().encode()}, {"bad", bad}}));
  s3::shape3drecord r;
  EXPECT_FATAL(s3::loadshape3d(block, "none", "game1", r), "locateshape - none SHAPE NOT FOUND");
  // The message gives the key at its full width of four, which is why two spaces follow "bad".
  EXPECT_FATAL(s3::loadshape3d(block, "bad", "game1", r), "game1 - bad  BAD 3D SHAPE");
}

TEST_F(Shapes3d, ThePackedFileComesFirst) {
  writefile("both.3sh", shapefile({{"plai", triangle().encode()}}));
  // The two files hold different keys, so finding "pack" proves that the packed one was opened.
  writefile("both.p3s", testsupport::storedpack(shapefile({{"pack", triangle().encode()}})));
  writefile("only.3sh", shapefile({{"plai", triangle().encode()}}));
  EXPECT_TRUE(s3::hasshape3d(s3::open3dshapes("both"), "pack"));
  EXPECT_TRUE(s3::hasshape3d(s3::open3dshapes("only"), "plai"));
}

}  // namespace
