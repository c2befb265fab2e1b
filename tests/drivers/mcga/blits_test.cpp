// Shape blits against a per-pixel model: each table row places a shape across
// the clip edges and byte boundaries of a small window.
#include "tests/support/mcgafixture.h"

#include <algorithm>

namespace mcgatest {
namespace {

enum class op { andop, copy, orop };

// The model: pixel (X + c, Y + r) of the window takes shape byte (r, c),
// combined by the operation, where it lies inside the clip (or anywhere when
// unclipped); keyed skips 255.
image model(image before, int X, int Y, int w, int h, const bytes& data, op o, bool clip,
            const driver::window& win, bool keyed = false) {
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      int x = X + c, y = Y + r;
      bool inside = x >= win.clipleft && x < win.clipright && y >= win.cliptop && y < win.clipbottom;
      if (clip && !inside) continue;
      uint8_t b = data[static_cast<size_t>(r) * w + c];
      if (keyed && b == 255) continue;
      uint8_t& d = before.at(x, y);
      d = o == op::andop ? (d & b) : o == op::orop ? (d | b) : b;
    }
  return before;
}

struct placement {
  int16_t x, y;
};

// Positions across every clip edge of the window's clip (4..36, 3..21).
const placement placements[] = {{10, 8}, {4, 3}, {1, 1}, {-3, 5}, {30, 5}, {33, 18}, {10, -2}, {10, 19},
                                {-20, 5}, {40, 5}, {10, 30}, {2, 20}, {35, 0}, {-7, -7}};

class Blits : public Mcga {
 protected:
  void SetUp() override {
    makewindow(40, 24);
    driver::shared::setclip(4, 36, 3, 21);
  }
};

using rawentry = void (*)(farptr, int16_t, int16_t);

TEST_F(Blits, RawAndPackedShapesMatchTheModelAtEveryPlacing) {
  struct family {
    const char* name;
    op o;
    bool clip;
    bool packed;
    rawentry xy, hot;
    void (*pos)(farptr);
  };
  const family families[] = {
      {"andshapeclip", op::andop, true, false, mcga::andshapeclipxy, mcga::andshapecliphot, mcga::andshapeclippos},
      {"putshapeclip", op::copy, true, false, mcga::putshapeclipxy, mcga::putshapecliphot, mcga::putshapeclippos},
      {"orshapeclip", op::orop, true, false, mcga::orshapeclipxy, mcga::orshapecliphot, mcga::orshapeclippos},
      {"andshape", op::andop, false, false, mcga::andshapexy, mcga::andshapehot, mcga::andshapepos},
      {"putshape", op::copy, false, false, mcga::putshapexy, mcga::putshapehot, mcga::putshapepos},
      {"orshape", op::orop, false, false, mcga::orshapexy, mcga::orshapehot, mcga::orshapepos},
      {"andpacked", op::andop, false, true, mcga::andpackedxy, mcga::andpackedhot, mcga::andpackedpos},
      {"putpackedclip", op::copy, true, true, mcga::putpackedclipxy, mcga::putpackedcliphot, mcga::putpackedclippos},
      {"putpacked", op::copy, false, true, mcga::putpackedxy, mcga::putpackedhot, mcga::putpackedpos},
      {"orpacked", op::orop, false, true, mcga::orpackedxy, mcga::orpackedhot, mcga::orpackedpos},
  };
  struct size {
    uint16_t w, h;
  };
  for (size sz : {size{7, 5}, size{1, 4}, size{12, 3}}) {
    // Runs that cross row ends and literal stretches, so the packed form
    // exercises both codes.
    bytes data(static_cast<size_t>(sz.w) * sz.h);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 9 < 5 ? 0xC3 : 0x10 + i);
    farptr raw = makeshape(sz.w, sz.h, data, 2, 1);
    bytes packed(data.size() * 2 + 2);
    int32_t n = driver::shared::packbytes(data.data(), static_cast<uint32_t>(data.size()), packed.data(),
                                          static_cast<uint32_t>(packed.size()));
    packed.resize(static_cast<size_t>(n));
    farptr pk = makeshape(static_cast<uint16_t>(n), 1, packed);
    pc::poke16(pk, sz.w);
    pc::poke16(pk + 2, sz.h);
    pc::poke16(pk + 4, 2);
    pc::poke16(pk + 6, 1);
    for (const family& f : families) {
      farptr s = f.packed ? pk : raw;
      for (placement p : placements) {
        bool inside = p.x >= 0 && p.y >= 0 && p.x + sz.w <= 40 && p.y + sz.h <= 24;
        if (!f.clip && !inside) continue;  // unclipped entries need the figure inside the window
        for (int how = 0; how < 3; ++how) {
          scribble();
          image before = capture();
          const driver::window& win = driver::current->currentwindow();
          int X = p.x, Y = p.y;
          if (how == 0) f.xy(s, p.x, p.y);
          if (how == 1) {
            f.hot(s, static_cast<int16_t>(p.x + 2), static_cast<int16_t>(p.y + 1));
          }
          if (how == 2) {
            pc::poke16(s + 8, static_cast<uint16_t>(p.x));
            pc::poke16(s + 10, static_cast<uint16_t>(p.y));
            f.pos(s);
          }
          EXPECT_EQ(capture(), model(before, X, Y, sz.w, sz.h, data, f.o, f.clip, win))
              << f.name << " " << sz.w << "x" << sz.h << " at " << p.x << "," << p.y << " placing " << how;
        }
      }
    }
  }
  expectguards();
}

// Streams made by hand, drawn where their rows lie whole in the window:
// runs and literals of every length class up to the longest, a run that ends
// on the row's end, one that crosses it, and an end code inside a row, after
// which the rest of the shape keeps what was there.
TEST_F(Blits, HandPackedStreamsDrawTheirBytesUpToTheEndCode) {
  struct packer {
    bytes stream, decoded;
    void run(int n, uint8_t b) {
      stream.push_back(static_cast<uint8_t>(n));
      stream.push_back(b);
      decoded.insert(decoded.end(), static_cast<size_t>(n), b);
    }
    void copy(int n, uint8_t first) {
      stream.push_back(static_cast<uint8_t>(-n));
      for (int i = 0; i < n; ++i) stream.push_back(static_cast<uint8_t>(first + i));
      for (int i = 0; i < n; ++i) decoded.push_back(static_cast<uint8_t>(first + i));
    }
  };
  packer shortruns, longruns;
  {
    packer& k = shortruns;  // rows of 36
    k.run(1, 0x11), k.copy(2, 0x20), k.run(5, 0x12), k.copy(9, 0x30), k.run(19, 0x13);  // row 0 ends with the run
    k.copy(17, 0x40), k.run(33, 0x14);                                                   // crosses into row 2
    k.copy(4, 0x60);
  }
  {
    packer& k = longruns;  // rows of 270
    k.copy(64, 0x10), k.run(65, 0x15), k.copy(127, 0x80), k.run(14, 0x16);  // row 0 ends with the run
    k.run(127, 0x17), k.copy(65, 0x20), k.run(64, 0x18), k.copy(33, 0x70);  // crosses into row 2
    k.copy(32, 0x90), k.run(32, 0x19);
  }
  const struct {
    packer& k;
    uint16_t w, h, windowwidth;
  } cases[] = {{shortruns, 36, 3, 40}, {longruns, 270, 3, 280}};
  for (const auto& t : cases) {
    makewindow(t.windowwidth, 24);
    driver::shared::setclip(0, static_cast<int16_t>(t.windowwidth), 0, 24);
    bytes stream = t.k.stream;
    stream.push_back(static_cast<uint8_t>(driver::packedend));
    farptr s = makeshape(static_cast<uint16_t>(stream.size()), 1, stream);
    pc::poke16(s, t.w);
    pc::poke16(s + 2, t.h);
    for (auto put : {mcga::putpackedxy, mcga::putpackedclipxy}) {
      scribble();
      image expected = capture();
      for (size_t i = 0; i < t.k.decoded.size(); ++i)
        expected.at(2 + static_cast<int>(i % t.w), 5 + static_cast<int>(i / t.w)) = t.k.decoded[i];
      put(s, 2, 5);
      EXPECT_EQ(capture(), expected) << t.w;
    }
  }
  expectguards();
}

// A packed shape whose stream lies in the rows it is drawn on: each byte of
// the stream is read after every byte decoded before it has been stored, as
// a decoder going byte by byte reads it, whether the rows lie before the
// stream, on it or after it.
TEST_F(Blits, PackedShapesDrawnOverTheirOwnStreamReadWhatWasStoredBeforeIt) {
  bytes data(36 * 12);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 50 < 30 ? 0xC0 + i / 50 : 0x10 + i * 7);
  bytes stream(data.size() * 2 + 2);
  stream.resize(static_cast<size_t>(driver::shared::packbytes(data.data(), static_cast<uint32_t>(data.size()),
                                                              stream.data(), static_cast<uint32_t>(stream.size()))));
  const driver::window win = driver::current->currentwindow();
  const int streamrow = 10;
  const farptr shape(win.segment, rowoffset(win, streamrow));
  auto lay = [&] {
    scribble();
    const driver::shape header{36, 12, 0, 0, 0, 0, {}};
    pc::write(shape, &header, sizeof header);
    pc::write(shape + driver::shapeheader, stream.data(), static_cast<uint32_t>(stream.size()));
  };
  // The decoding one byte at a time, straight in the window's memory.
  auto bytebybyte = [&](int y, op o) {
    farptr at = shape + driver::shapeheader;
    auto next = [&] {
      const uint8_t b = pc::peek8(at);
      at += 1;
      return b;
    };
    auto put = [&](int n, uint8_t b) {
      farptr d(win.segment, static_cast<uint16_t>(rowoffset(win, y + n / 36) + 2 + n % 36));
      uint8_t old = pc::peek8(d);
      pc::poke8(d, o == op::andop ? (old & b) : o == op::orop ? (old | b) : b);
    };
    for (int n = 0; n < 36 * 12;) {
      const auto code = static_cast<int8_t>(next());
      if (code == 0) return;
      const int count = std::min(code < 0 ? -code : code, 36 * 12 - n);
      const uint8_t b = code > 0 ? next() : 0;
      for (int i = 0; i < count; ++i, ++n) put(n, code > 0 ? b : next());
    }
  };
  const struct {
    rawentry blit;
    op o;
  } entries[] = {{mcga::putpackedxy, op::copy}, {mcga::andpackedxy, op::andop}, {mcga::orpackedxy, op::orop}};
  for (const auto& e : entries)
    for (int y : {4, 7, 9, 10, 11, 12}) {
      lay();
      bytebybyte(y, e.o);
      image expected = capture();
      lay();
      e.blit(shape, 2, static_cast<int16_t>(y));
      EXPECT_EQ(capture(), expected) << "drawn at row " << y;
    }
  expectguards();
}

TEST_F(Blits, KeyedShapesSkip255AfterTheTranslation) {
  bytes data = {1, 255, 3, 255, 5, 6, 255, 8, 9};
  farptr s = makeshape(3, 3, data);
  for (placement p : placements) {
    scribble();
    image before = capture();
    mcga::putkeyedclipxy(s, p.x, p.y);
    EXPECT_EQ(capture(), model(before, p.x, p.y, 3, 3, data, op::copy, true, driver::current->currentwindow(), true))
        << p.x << "," << p.y;
  }
  // Translation: 3 becomes transparent, 5 becomes 77.
  uint8_t part[3] = {255, 4, 77};
  farptr bytesat = makeshape(3, 1, bytes(part, part + 3));
  mcga::settranslationpart(3, 3, bytesat + 16);
  scribble();
  image before = capture();
  mcga::putkeyedxy(s, 10, 10);
  bytes translated = {1, 255, 255, 255, 77, 6, 255, 8, 9};
  EXPECT_EQ(capture(), model(before, 10, 10, 3, 3, translated, op::copy, false, driver::current->currentwindow(), true));
  mcga::resettranslation();
  scribble();
  before = capture();
  mcga::putkeyedclipxy(makeshape(4, 4, bytes(16, 255)), 5, 5);
  EXPECT_EQ(capture(), before);
}

TEST_F(Blits, ScaledShapes) {
  bytes data = counting(16 * 8, 1, 10);
  data[5] = 255;
  farptr s = makeshape(16, 8, data, 4, 2);
  auto zoomedmodel = [&](image before, int X, int Y, int W, int H, int k, int step) {
    for (int r = 0; r < H; ++r)
      for (int c = 0; c < W; ++c) {
        int sr = k + r * step / 256, sc = k + c * step / 256;
        uint8_t v = data[static_cast<size_t>(sr) * 16 + sc];
        if (v != 255) before.at(X + c, Y + r) = v;
      }
    return before;
  };
  driver::shared::setclip(0, 40, 0, 24);
  struct testcase {
    uint16_t scale;
    int W, H, k;
  };
  for (testcase t : {testcase{256, 16, 8, 0}, testcase{512, 32, 16, 0}, testcase{128, 8, 4, 1}}) {
    scribble();
    image before = capture();
    mcga::zoomshapexy(t.scale, s, 2, 3);
    EXPECT_EQ(capture(), zoomedmodel(before, 2, 3, t.W, t.H, t.k, 65536 / t.scale)) << t.scale;
  }
  scribble();
  image before = capture();
  mcga::zoomshapecliphot(1, s, 10, 10);
  mcga::zoomshapexy(0, s, 10, 10);
  EXPECT_EQ(capture(), before);
  // Hot: the hotspot is scaled too; clipped at all four sides equals the
  // unclipped picture inside the clip.
  mcga::zoomshapehot(512, s, 12, 8);
  image whole = capture();
  scribble();
  driver::shared::setclip(6, 30, 4, 18);
  mcga::zoomshapecliphot(512, s, 12, 8);
  image clipped = capture();
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x) {
      bool inside = x >= 6 && x < 30 && y >= 4 && y < 18;
      EXPECT_EQ(clipped.at(x, y), inside ? whole.at(x, y) : before.at(x, y)) << x << "," << y;
    }
  expectguards();
}

TEST_F(Blits, FourDissolveStepsInAnyOrderEqualOneCopy) {
  bytes data = counting(16 * 12, 1, 1);
  farptr s = makeshape(16, 12, data, 0, 0, 3, 4);
  mcga::fillrectnc(0, 0, 40, 24, 0);
  image before = capture();
  mcga::putshapexy(s, 3, 4);
  image copied = capture();
  for (auto order : {std::array<int, 4>{0, 1, 2, 3}, std::array<int, 4>{3, 1, 0, 2}}) {
    mcga::fillrectnc(0, 0, 40, 24, 0);  // no shape pixel is 0, so every copy shows
    image sofar = capture();
    for (int step : order) {
      mcga::dissolvepos(s, static_cast<uint16_t>(step));
      image now = capture();
      int changed = 0;
      for (size_t i = 0; i < now.pixels.size(); ++i)
        if (now.pixels[i] != sofar.pixels[i]) {
          ++changed;
          EXPECT_EQ(sofar.pixels[i], before.pixels[i]) << "a pixel drawn twice";
        }
      EXPECT_EQ(changed, 48) << "step " << step;
      sofar = now;
    }
    EXPECT_EQ(sofar, copied);
  }
}

TEST_F(Blits, GrabThenPutRestoresTheArea) {
  scribble();
  image before = capture();
  farptr s = makeshape(9, 5, bytes(45, 0));
  mcga::getshapexy(s, 7, 11);
  EXPECT_EQ(pc::peek16(s + 8), 7);
  EXPECT_EQ(pc::peek16(s + 10), 11);
  mcga::fillrect(0, 0, 40, 24, 0);
  mcga::putshapepos(s);
  for (int y = 11; y < 16; ++y)
    for (int x = 7; x < 16; ++x) EXPECT_EQ(capture().at(x, y), before.at(x, y));
  expectguards();
}

}  // namespace
}  // namespace mcgatest
