// The same scenes through every build's driver: where the builds must agree
// (shapes at whole bytes, text at whole bytes, spans, polygons, discs,
// rectangles), their screens agree pixel for pixel, each build's pixel being
// what its colour tables make of the first build's logical colour there; and
// the game starts and ends the same in every build.
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <cctype>

#include "engine/files.h"
#include "engine/memory.h"
#include "engine/polygon.h"
#include "engine/primitives.h"
#include "engine/resources.h"
#include "frontend/main.h"
#include "frontend/trakdata.h"
#include "platform/cpu.h"
#include "platform/video.h"
#include "race/tables.h"
#include "tests/drivers/compare/harness.h"
#include "tests/support/samplegame.h"

namespace comparetest {
namespace {

namespace fs = std::filesystem;
using pc::farptr;
using engine::polygon::point;

// Looks the table up on each call, so it follows whichever build was selected last; `drawn` and
// `rungame` null the pointer when they finish, so call it only between selecting a build and that
// point.
const driver::entries& d() { return *driver::current; }

// Bundles are carried as linear addresses, while the lookup wants a far pointer, hence the
// conversion here.
farptr entry(uint32_t bundle, const char* key) {
  return engine::resources::locateshape(pc::tofar(bundle), key);
}

struct namedscene {
  const char* name;
  scene draw;
};
// GoogleTest finds this by argument-dependent lookup and prints the scene's name in a failure, not
// the raw bytes of the struct.
void PrintTo(const namedscene& s, std::ostream* os) { *os << s.name; }

const namedscene scenes[] = {
    {"rectangles",
     [](const scenefiles&) {
       // Columns fall at 0, 40 up to 280 and are 32 wide, so both edges lie on multiples of 8, a
       // whole byte in each adapter's layout. The second eight go 40 rows lower, at row 50.
       for (int i = 0; i < 16; ++i)
         d().fillrect(static_cast<int16_t>(8 * (i % 8) * 5), static_cast<int16_t>(10 + 40 * (i / 8)), 32, 30, colour(i));
       d().xorrect(16, 20, 200, 50, colour(9));
       d().xorrectnc(64, 5, 40, 190, colour(6));
       // The order is left, right, top, bottom, with right and bottom exclusive. 24 and 296 are
       // multiples of 8, so a build that clips by whole byte columns cuts where one that clips by
       // pixels does.
       driver::current->setclip(24, 296, 8, 190);
       d().fillrect(0, 150, 320, 10, colour(12));
       // A CGA pixel takes the low bits of the word: a solid colour agrees.
       d().plotpixel(100, 180, colour(10));
       d().plotpixel(20, 180, colour(10));  // clipped in all
     }},
    {"polygons and discs",
     [](const scenefiles&) {
       point star[] = {{160, 10}, {180, 70}, {240, 70}, {190, 100}, {210, 160}, {160, 125},
                       {110, 160}, {130, 100}, {80, 70}, {140, 70}};
       engine::polygon::solidpolygon(colour(4), 10, star);
       // One corner lies left of the screen and one below it, and the quad further down passes the
       // right and bottom edges, so polygon clipping is compared too.
       point tri[] = {{-40, 150}, {90, 120}, {20, 230}};
       // The pattern word goes through `pattern` because CGA and Tandy need its bytes exchanged:
       // 0xAA55 is passed to them as 0x55AA.
       engine::polygon::ditherpolygon(pattern(0xAA55), colour(1), colour(14), 3, tri);
       point quad[] = {{250, 120}, {340, 110}, {330, 210}, {240, 190}};
       engine::polygon::stipplepolygon(pattern(0xCC33), colour(10), 4, quad);
       for (int i = 0; i < 8; ++i)
         d().drawdisc(static_cast<int16_t>(20 + 35 * i), 185, static_cast<uint16_t>(4 + 6 * i), colour(2 + i));
       engine::primitives::screenwheel w{{270, 40, 270, 15, 290, 40}, 282, 44};
       engine::primitives::drawwheel(&w, 9000, colour(8), colour(15), colour(7));
       engine::primitives::drawrectangle(5, 5, 60, 50, colour(15));
     }},
    {"lines",
     [](const scenefiles&) {
       // The ends form a grid of six columns (10, 70, 130, 190, 250, 310) by four rows (10, 70,
       // 130, 190), all joined to the centre, so steep and flat lines run in all directions. The
       // colour runs from 1 to 15 and is never the background's 0.
       for (int i = 0; i < 24; ++i)
         engine::polygon::drawline(160, 100, static_cast<int16_t>(160 + 150 * (i % 6 - 2.5) / 2.5),
                                   static_cast<int16_t>(100 + 90 * (i / 6 - 1.5) / 1.5), colour(1 + i % 15));
     }},
    {"raw shapes",
     [](const scenefiles& f) {
       farptr blok = entry(f.pictures, "blok"), mask = entry(f.pictures, "mask"), tiny = entry(f.pictures, "tiny");
       d().putshapexy(blok, 8, 4);
       d().putshapehot(blok, 44, 6);
       d().putshapepos(blok);
       d().orshapexy(tiny, 16, 8);
       d().andshapexy(mask, 48, 40);
       d().orshapexy(mask, 80, 40);
       // The steps below cross this window from outside to outside. The first blok covers columns
       // 16 to 39 and rows 20 to 29 and is wholly cut away, the second at (40, 33) is whole, and
       // the last starts at column 280, just past the edge. The tiny shapes at row 168 are three
       // rows high and lose their last row.
       driver::current->setclip(40, 280, 30, 170);
       for (int i = 0; i < 12; ++i) {
         d().putshapeclipxy(blok, static_cast<int16_t>(16 + 24 * i), static_cast<int16_t>(20 + 13 * i));
         d().andshapecliphot(mask, static_cast<int16_t>(272 - 16 * i), static_cast<int16_t>(160 - 11 * i));
         d().orshapeclipxy(tiny, static_cast<int16_t>(24 * i), 168);
       }
       d().putshapeclippos(blok);
     }},
    {"packed shapes",
     [](const scenefiles& f) {
       // The same pictures as in the raw scene, here from the packed bundle, with many of the same
       // positions, so a failure in only one of the two scenes points at the packed or the raw
       // blits.
       farptr blok = entry(f.packed, "blok"), mask = entry(f.packed, "mask"), tiny = entry(f.packed, "tiny");
       d().putpackedxy(blok, 8, 4);
       d().putpackedhot(blok, 44, 6);
       d().putpackedpos(blok);
       d().orpackedxy(tiny, 16, 8);
       d().andpackedxy(mask, 48, 40);
       d().orpackedhot(mask, 84, 42);
       d().andpackedpos(mask);
       driver::current->setclip(40, 280, 30, 170);
       for (int i = 0; i < 12; ++i)
         d().putpackedclipxy(blok, static_cast<int16_t>(16 + 24 * i), static_cast<int16_t>(20 + 13 * i));
       d().putpackedcliphot(tiny, 44, 33);
       d().putpackedclippos(blok);
     }},
    {"keyed and scaled",
     [](const scenefiles& f) {
       farptr keys = entry(f.chunky, "keys"), blok = entry(f.chunky, "blok");
       // A background other than the cleared 0 makes it visible which pixels a keyed blit leaves
       // alone.
       d().fillrect(0, 0, 320, 200, colour(3));
       // Columns 3, 32, 61 and so on are mostly off byte boundaries, unlike the positions in the
       // raw shape scenes; these shapes hold one byte a pixel.
       for (int i = 0; i < 10; ++i) d().putkeyedxy(keys, static_cast<int16_t>(3 + 29 * i), static_cast<int16_t>(5 + 3 * i));
       d().putkeyedhot(keys, 100, 60);
       d().putkeyedpos(keys);
       // The window's edges are off byte boundaries as well. The first shape, at (5, 35), is cut
       // by the left edge at 13 and the top at 41; the last, at (284, 161), loses its rows from
       // 167 on.
       driver::current->setclip(13, 301, 41, 167);
       for (int i = 0; i < 10; ++i)
         d().putkeyedclipxy(keys, static_cast<int16_t>(5 + 31 * i), static_cast<int16_t>(35 + 14 * i));
       d().putkeyedcliphot(keys, 14, 44);
       d().putkeyedclippos(keys);
       d().zoomshapexy(256, blok, 20, 120);
       d().zoomshapexy(512, keys, 60, 110);
       d().zoomshapehot(128, blok, 130, 130);
       d().zoomshapepos(300, keys);
       d().zoomshapeclipxy(700, blok, 250, 140);
       d().zoomshapecliphot(384, keys, 10, 160);
       d().zoomshapeclippos(200, blok);
     }},
    {"dissolves and grabs",
     [](const scenefiles& f) {
       farptr blok = entry(f.pictures, "blok");
       // What a quarter is belongs to the build: only the four together agree.
       for (uint16_t step : {2, 0, 3, 1}) d().dissolvexy(blok, step, 40, 30);
       // Each step from 0 to 3 runs once here too, in another order, so the finished shape must
       // not depend on which quarter comes first.
       for (uint16_t step : {1, 3, 0, 2}) d().dissolvepos(blok, step);
       d().getshapexy(blok, 32, 28);  // grabbed over what it was drawn on, then put again elsewhere
       d().putshapexy(blok, 200, 100);
       // This grab overwrites the picture that the first one stored in the same shape, so the put
       // at (200, 100) has to come before it. Changing the bundle does not affect other runs,
       // because each build loads its own copy on a fresh machine.
       d().getshapepos(blok);
       d().putshapexy(blok, 240, 150);
     }},
    {"text",
     [](const scenefiles&) {
       const char* fonts[] = {"fontdef.fnt", "fontn.fnt", "fontled.fnt"};
       for (int i = 0; i < 3; ++i) {
         d().setfont(engine::files::loadfile(fonts[i], true));
         // Font colours are pixel values: the ones every build shows alike.
         d().setfontcolours(static_cast<uint16_t>(15 - 5 * i), 0);
         d().drawtext("Vortag: drive, race, replay! 0123456789", static_cast<int16_t>(5 + i), static_cast<int16_t>(10 + 30 * i));
         // `drawtextcur` takes no position, so the cursor must be set before it.
         d().settextpos(17, static_cast<int16_t>(24 + 30 * i));
         d().drawtextcur("ON THE LINE\rAND BACK");
       }
       // Opaque cells agree where the cursor and the advance are whole bytes.
       d().setfontcolours(15, 10);
       // The font is still the last one the loop set, fontled.fnt.
       d().drawtextbox("12:34.56 -0", 16, 150);
       d().drawcharbox('7', 120, 170);
     }},
};

// Built on the first call and shared by all scenes through the static. If a step throws, the
// static stays uninitialised and the next call tries again.
const fs::path& folder() {
  static const fs::path made = [] {
    const fs::path game = testsupport::gamedir();
    // `mkdtemp` replaces the six X characters in place, so it needs a writable buffer, and the
    // string holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "vortag-compare-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    fs::path f = pattern;
    writepictures(f);
    for (const char* font : {"fontdef.fnt", "fontn.fnt", "fontled.fnt"}) fs::copy_file(game / font, f / font);
    return f;
  }();
  return made;
}

class Compare : public ::testing::TestWithParam<namedscene> {
 protected:
  // Runs once after the last scene, not after each one, since every build's machine reads its
  // pictures and fonts from this folder.
  static void TearDownTestSuite() { fs::remove_all(folder()); }
};

TEST_P(Compare, EveryBuildDrawsTheSceneAsTheFirst) {
  const namedscene& s = GetParam();
  const build& first = builds().front();
  // The first build sets the standard. `drawagainst` then returns this same image with 254 at each
  // pixel that fails, so plain equality means that every pixel agreed. A 255 here, a pixel of no
  // logical colour, also becomes 254 and fails the later builds.
  logicalimage expected = draw(first, folder(), s.name, s.draw);
  // Without this count a scene that drew nothing would pass, as blank screens agree with each
  // other.
  int drawn = 0;
  for (uint8_t p : expected.pixels) drawn += p != 0;
  EXPECT_GT(drawn, 200) << s.name << " draws little in " << first.name;
  for (size_t i = 1; i < builds().size(); ++i) {
    logicalimage image = drawagainst(builds()[i], expected, folder(), s.name, s.draw);
    EXPECT_EQ(image, expected) << s.name << ": " << builds()[i].name << " against " << first.name << "\n"
                               << differences(image, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Compare, ::testing::ValuesIn(scenes), [](const auto& info) {
  // GoogleTest does not accept spaces in a parameterised test's name, so only letters and digits
  // are kept: "raw shapes" becomes "rawshapes". Two scenes must not shorten to the same name.
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

// What a run of the game program leaves: its exit code, the video mode,
// whether the keyboard, timer and keyboard-service vectors are back, the
// track it loaded, and the conventional memory its arena left to DOS beyond
// what the build keeps free.
struct gamerun {
  int code;
  uint8_t mode;
  bool vectorsback;
  bytes track;
  int leftfordos;
  // Being defaulted, it compares all the fields, so a field added above is compared between the
  // builds as well.
  friend bool operator==(const gamerun&, const gamerun&) = default;
};

gamerun rungame(const build& b) {
  pc::machineoptions options = testsupport::samplegameoptions();
  // The player leaves at the first title picture: Esc, and yes to the question.
  const fs::path script = fs::temp_directory_path() / ("vortag-compare-quit-" + std::to_string(::getpid()));
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the machine is made.
  std::ofstream(script) << "wait 300\nkey Esc\nwait 200\nkey y\n";
  options.script = script.string();
  pc::scopedmachine machine(options);
  b.select();
  const uint8_t vectors[] = {0x08, 0x09, 0x16};
  farptr before[3];
  // Taken after the machine exists but before the program starts, as these are the values it has
  // to put back.
  for (int i = 0; i < 3; ++i) before[i] = pc::getvector(vectors[i]);
  char name[] = "vortag";
  char* argv[] = {name, nullptr};
  gamerun run{};
  try {
    // The program may end by returning or by throwing `programexit` from deeper down; both give
    // the exit code, and the checks below run either way.
    run.code = frontend::startup::main(1, argv);
  } catch (const pc::programexit& end) {
    run.code = end.code;
  }
  run.mode = pc::videomode();
  run.vectorsback = true;
  for (int i = 0; i < 3; ++i) run.vectorsback &= pc::getvector(vectors[i]) == before[i];
  // Counted in 16-byte paragraphs, since 0xA000 is the segment at 640 KB. An arena ending at
  // 0x9F00 in a build that keeps 0x0100 spare gives 0. Subtracting the build's own share makes the
  // figure comparable between builds.
  run.leftfordos = 0xA000 - engine::memory::arena().end - driver::current->startup.sparememory;
  run.track.resize(1802);
  pc::read(race::tables::table(offsetof(frontend::trakdata::layout, tiles)), run.track.data(), 1802);
  // Only now, because the line for the spare memory still reads the current table.
  driver::current = nullptr;
  fs::remove(script);
  return run;
}

TEST(CompareGame, EveryBuildStartsAndEndsAsTheFirst) {
  // The first run is checked against fixed values, with mode 3 being the colour text mode, so the
  // builds cannot all agree on the same wrong ending.
  gamerun first = rungame(builds().front());
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(first.mode, 3);
  EXPECT_TRUE(first.vectorsback);
  for (size_t i = 1; i < builds().size(); ++i) EXPECT_EQ(rungame(builds()[i]), first) << builds()[i].name;
}

}  // namespace
}  // namespace comparetest
