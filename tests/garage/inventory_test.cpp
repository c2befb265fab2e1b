// Car inventories built from folder listings, and car names read from the
// resource file, short and malformed ones included.
#include <gtest/gtest.h>

#include "garage/config.h"
#include "garage/inventory.h"
#include "tests/garage/carfiles.h"

namespace garagetest {
namespace {

using garage::carentry;

// Each test gets two empty folders of its own. The scan takes no arguments and finds the folders
// through garage::config(), so the configuration must point at them before scancars runs.
class inventory : public testing::Test {
 protected:
  void SetUp() override {
    game = root.path / "game";
    garagefolder = root.path / "garage";
    fs::create_directory(game);
    fs::create_directory(garagefolder);
    // The whole configuration is replaced, so nothing an earlier test put there carries over.
    garage::config() = {game.string(), garagefolder.string(), "coun", {}};
  }
  tempfolder root;
  fs::path game, garagefolder;
};

TEST_F(inventory, filesOfOneCarInTheirListedCaseFillTheirSlots) {
  writefile(game / "CARABCD.RES", carresource("Alpha"));
  writefile(game / "qxdaABCD.vsh", {1});
  writefile(game / "QXDBabcd.PVS", {2});
  writefile(game / "qxabcd.p3s", {3});
  garage::scancars();
  ASSERT_EQ(garage::gamecars().size(), 1u);
  const carentry& car = garage::gamecars()[0];
  // The id comes out in lower case whatever the files use, while the slots keep each name as it
  // stands on the disk. A slot belongs to a kind of file, so absent kinds leave gaps and filecount
  // counts only the four filled ones.
  EXPECT_EQ(car.id, "abcd");
  EXPECT_EQ(car.filecount, 4);
  EXPECT_EQ(car.files, (std::array<std::string, 8>{"CARABCD.RES", "", "qxdaABCD.vsh", "", "", "QXDBabcd.PVS", "",
                                                  "qxabcd.p3s"}));
}

TEST_F(inventory, onlyTheRecognisedNamesArePlainCarFiles) {
  // Several of these are one step from a valid name: five characters where an id has four, an
  // extension with a letter too many, a leading dot, or punctuation or a space inside the id.
  for (const char* name : {"carabcde.res", "carabcd.pre", "qxdaabcd.egs", "qxabcd.3shx", "readme.txt",
                           ".qxabcd.3sh", "car*abc.res", "qxab,d.3sh", "carab d.res", "qx#abc.3sh"}) {
    writefile(game / name, {0});
  }
  // The names of these two would pass, but a folder and a symbolic link are not plain files.
  fs::create_directory(game / "qxdirt.3sh");
  fs::create_symlink(game / "readme.txt", game / "qxlink.3sh");
  writefile(game / "qxwxyz.3sh", {0});
  garage::scancars();
  ASSERT_EQ(garage::gamecars().size(), 1u);
  EXPECT_EQ(garage::gamecars()[0].id, "wxyz");
}

TEST_F(inventory, theSameIdInBothFoldersGivesOneEntryInEach) {
  makecar(game, "abcd", "Alpha");
  makecar(garagefolder, "abcd", "Alpha");
  makecar(garagefolder, "efgh", "Echo", variant::packed);
  garage::scancars();
  ASSERT_EQ(garage::gamecars().size(), 1u);
  ASSERT_EQ(garage::garagecars().size(), 2u);
  EXPECT_EQ(garage::garagecars()[0].id, "abcd");
  EXPECT_EQ(garage::garagecars()[1].filecount, 4);
}

TEST_F(inventory, aFolderWithMoreCarsThanTheListHoldsKeepsTheFirst) {
  // The ids run from c100 to c200, one more than the limit of 100. All have the same width, so
  // sorting by text is sorting by number, and c200 is the one left out.
  for (int i = 0; i < 101; ++i) writefile(game / ("qxc" + std::to_string(100 + i) + ".3sh"), {0});
  testing::internal::CaptureStdout();
  garage::scancars();
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(garage::gamecars().size(), garage::gamecarlimit);
  EXPECT_EQ(garage::gamecars().back().id, "c199");
  EXPECT_EQ(printed, "Warning: " + game.string() + " holds more than 100 cars; the rest are left out\n");
}

struct namecase {
  std::string label;
  bytes resource;
  std::string name;
};

// The text goes in without a terminating zero, so the reader has to find its own end.
bytes withname(const bytes& nametext) {
  bytes out = carresource("x");
  out.resize(38 + 776);  // keep "simd"; the name item follows it
  out.insert(out.end(), nametext.begin(), nametext.end());
  return out;
}

bytes cut(bytes data, size_t size) {
  data.resize(size);
  return data;
}

// The bytes from at onwards must already exist, because the index is not checked and the data does
// not grow.
bytes patched(bytes data, size_t at, std::initializer_list<uint8_t> values) {
  for (uint8_t v : values) data[at++] = v;
  return data;
}

class carname : public inventory, public testing::WithParamInterface<namecase> {};

TEST_P(carname, isReadWithinTheFile) {
  writefile(game / "carabcd.res", GetParam().resource);
  // The entry is made by hand with only the resource slot filled, so the reader is tested without
  // a scan.
  carentry car{"abcd", {"carabcd.res"}, 1, ""};
  garage::readcarname(car, game.string());
  EXPECT_EQ(car.name, GetParam().name);
}

const std::string fortyseven = "A name that runs on and on past forty letters!";

// A name that is found but empty stays empty; "Unknown" is for a resource whose name cannot be
// reached. Names without an end are cut to 40 characters. In "hugeentrycount" the file is cut to
// 60 bytes first, then claims 65535 entries.
const namecase names[] = {
    {"plain", carresource("Alpha Bravo"), "Alpha Bravo"},
    {"empty", carresource(""), ""},
    {"noendwithin255", withname(bytes(300, 'n')), std::string(40, 'n')},
    {"noendattheend", withname(bytes(fortyseven.begin(), fortyseven.end())), fortyseven.substr(0, 40)},
    {"shortheader", cut(carresource("Alpha"), 5), "Unknown"},
    {"shortdirectory", cut(carresource("Alpha"), 20), "Unknown"},
    {"nameitempastend", patched(carresource("Alpha"), 26, {0xff, 0xff, 0xff, 0xff}), "Unknown"},
    {"hugeentrycount", patched(cut(carresource("Alpha"), 60), 4, {0xff, 0xff}), "Unknown"},
    {"nonameitem", patched(carresource("Alpha"), 10, {'x'}), "Unknown"},
    {"emptyfile", {}, "Unknown"},
};

INSTANTIATE_TEST_SUITE_P(resources, carname, testing::ValuesIn(names),
                         [](const testing::TestParamInfo<namecase>& info) { return info.param.label; });

TEST_F(inventory, aCarWithoutItsResourceIsUnknown) {
  writefile(game / "qxabcd.3sh", {0});
  garage::scancars();
  ASSERT_EQ(garage::gamecars().size(), 1u);
  garage::readcarname(garage::gamecars()[0], game.string());
  EXPECT_EQ(garage::gamecars()[0].name, "Unknown");
  EXPECT_EQ(garage::gamecars()[0].filecount, 1);
}

}  // namespace
}  // namespace garagetest
