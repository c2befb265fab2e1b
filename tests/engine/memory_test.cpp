/*
 * Tests an allocator that hands out paragraphs of 16 bytes and records its blocks in a fixed table
 * of slots. Blocks in use stack up from the arena's start and take slots from 1 upward. A released
 * block may live on as a named copy, packed against the arena's end in the slots from the top
 * down, until its name is recalled or a new block needs its space or slot. The free room lies
 * between both groups. Single rules are tested first on a small arena, then a random mix checks
 * the whole table after every step that changes it.
 */
#include "engine/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "tests/support/fatalerror.h"

namespace {

using namespace engine::memory;
using pc::farptr;

constexpr uint16_t arenaparagraphs = 1000;

// A small arena of 1000 paragraphs, so that limits are quick to reach.
class Memory : public ::testing::Test {
 protected:
  // The first call finds where the memory starts; the second sets up the table again with the same
  // start but an end only 1000 paragraphs above it.
  void SetUp() override {
    initmemory();
    base = arena().start;
    initarena(static_cast<uint16_t>(base + arenaparagraphs));
  }
  // Lower case without leading zeros, as the fatal messages print their numbers.
  static std::string hex(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
  }
  // Turns a paragraph counted from the arena's start into a real segment, so that the tests can
  // speak of positions 0 to 1000.
  uint16_t at(uint16_t paragraph) const { return static_cast<uint16_t>(base + paragraph); }
  static void fillblock(farptr block, uint16_t paragraphs, uint8_t value) {
    pc::fill(block, value, uint32_t{paragraphs} * 16);
  }
  static bool holds(farptr block, uint16_t paragraphs, uint8_t value) {
    for (uint32_t i = 0; i < uint32_t{paragraphs} * 16; ++i) {
      if (pc::peek8(pc::huge(block, static_cast<int32_t>(i))) != value) return false;
    }
    return true;
  }
  // The cached blocks, lowest first, as name@paragraph.
  std::vector<std::string> cache() const {
    std::vector<std::string> names;
    // With nothing cached, cachebottom is one past lastblockslot and the loop does not run.
    for (int i = arena().cachebottom; i <= lastblockslot; ++i) {
      const memoryslot s = slot(i);
      // A name of the full twelve bytes has no NUL behind it, so its length must be bounded here.
      names.push_back(std::string(s.name, strnlen(s.name, namelength)) + "@" +
                      std::to_string(s.segment - base));
    }
    return names;
  }

  pc::scopedmachine machine;
  uint16_t base = 0;
};

TEST_F(Memory, TakesConventionalMemoryFromDos) {
  initmemory();
  EXPECT_EQ(arena().start, pc::arenastart);
  EXPECT_EQ(arena().end, pc::arenaend);
  initmemoryspare(0x400);
  EXPECT_EQ(arena().end, pc::arenaend - 0x400);
  initmemoryspare(0x400);  // from the top again, not a further 400h
  EXPECT_EQ(arena().end, pc::arenaend - 0x400);
  EXPECT_EQ(freeparagraphs(), pc::arenaend - 0x400 - pc::arenastart);
}

TEST_F(Memory, BlocksStackUpBehindEachOther) {
  const farptr a = reservememory("first", 10);
  // 32 bytes are two whole paragraphs, and one is always added, which makes 3. By the same rule 0
  // bytes still take 1, so the three blocks use 10 + 3 + 1 = 14.
  const farptr b = reservebytes("second", 32);
  const farptr c = reservebytes("third", 0);
  EXPECT_EQ(a, farptr(at(0), 0));
  EXPECT_EQ(b, farptr(at(10), 0));
  EXPECT_EQ(blocksize(b), 3);  // one paragraph more than the whole ones
  EXPECT_EQ(c, farptr(at(13), 0));
  EXPECT_EQ(blockbytes(c), 16u);
  EXPECT_EQ(freeparagraphs(), arenaparagraphs - 14);
  EXPECT_EQ(largestfreebytes(), uint32_t{arenaparagraphs - 14} * 16);
}

TEST_F(Memory, NamesLoseTheirDirectoryAndKeepTwelveBytes) {
  reservememory("c:\\games\\vortag\\car.res", 1);
  reservememory("averyverylongname.ext", 1);
  EXPECT_STREQ(slot(1).name, "car.res");
  // All twelve bytes are used and no NUL follows, so the string is built with an explicit length.
  EXPECT_EQ(std::string(slot(2).name, namelength), "averyverylon");
}

TEST(StripDirectory, TakesTheNameBehindTheLastSeparator) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"c:\\games\\vortag\\track.trk", "track.trk"},
      {"a:track.trk", "track.trk"},
      {"track.trk", "track.trk"},
      {"dir\\", ""},
      {"", ""},
      {"tracks/a.trk", "tracks/a.trk"},  // DOS paths use backslashes
  };
  for (const auto& c : cases) EXPECT_STREQ(stripdirectory(c.path), c.name) << c.path;
}

TEST_F(Memory, ReservingPastTheArenaIsFatal) {
  // 900 + 101 is one paragraph too many for the arena of 1000. The message gives the request in
  // hex, 65 for 101.
  reservememory("big", 900);
  // The high-water mark already includes the failed request.
  EXPECT_FATAL(reservememory("more", 101),
               "reservememory - OUT OF MEMORY RESERVING more P=65 HW=" + hex(at(1001)));
}

TEST_F(Memory, AHugeByteCountFailsInsteadOfWrapping) {
  // 0x100000 bytes need 0x10001 paragraphs. Cut to 16 bits that would be 1, and a tiny block would
  // be handed out; the count is held at ffff instead, which cannot fit.
  EXPECT_FATAL(reservebytes("huge", 0x100000), "reservememory - OUT OF MEMORY RESERVING huge P=ffff");
}

TEST_F(Memory, TheFortyNinthBlockNeedsACachedOneToGiveUp) {
  for (int i = 0; i < 47; ++i) reservememory("block", 1);
  const farptr last = reservememory("last", 1);
  EXPECT_EQ(arena().inusetop, 48);
  releasememory(last);  // the top block: cached in its own slot
  ASSERT_EQ(cache(), std::vector<std::string>{"last@999"});
  // All 48 slots are taken, 47 by blocks and one by the cached copy. The copy gives up its slot
  // for this block, and after that there is nothing left to give up.
  reservememory("again", 1);
  EXPECT_TRUE(cache().empty());
  EXPECT_FATAL(reservememory("onemore", 1), "reservememory - OUT OF MEMORY SLOTS RESERVING onemore");
}

TEST_F(Memory, ReleasingTheTopBlockCachesItAtTheArenaEnd) {
  reservememory("below", 10);
  const farptr top = reservememory("tracks\\top.trk", 20);
  fillblock(top, 20, 0x5A);
  const farptr copy = releasememory(top);
  EXPECT_EQ(copy, farptr(at(arenaparagraphs - 20), 0));
  EXPECT_TRUE(holds(copy, 20, 0x5A));
  EXPECT_EQ(arena().inusetop, 1);
  EXPECT_EQ(freeparagraphs(), arenaparagraphs - 10);  // cached blocks count as free
  EXPECT_EQ(iscached("top"), 1);
  // Wipes the place where the block used to be, so that the bytes found after the recall can only
  // come from the cached copy.
  fillblock(top, 20, 0);
  const farptr back = recallmemory("a:\\top.trk");
  EXPECT_EQ(back, top);
  EXPECT_TRUE(holds(back, 20, 0x5A));
  EXPECT_TRUE(cache().empty());
  EXPECT_STREQ(slot(2).name, "top.trk");
}

TEST_F(Memory, ACachedCopyMayOverlapTheBlockItCopies) {
  const farptr big = reservememory("big", 600);
  // Each paragraph is stamped with the low byte of its number. The copy goes from 0..599 to
  // 400..999, so the two share 400..599. Copied from the bottom up, paragraph 400 would be
  // overwritten with 0 before it was read, and its copy would hold 0 instead of 144.
  for (uint16_t p = 0; p < 600; ++p) pc::fill(farptr(at(p), 0), static_cast<uint8_t>(p), 16);
  const farptr copy = releasememory(big);
  ASSERT_EQ(copy, farptr(at(400), 0));
  for (uint16_t p = 0; p < 600; ++p) {
    ASSERT_TRUE(holds(farptr(at(400 + p), 0), 1, static_cast<uint8_t>(p))) << p;
  }
}

TEST_F(Memory, ABlockBelowTheTopIsCachedOnlyWhenTheGapHoldsIt) {
  const farptr small = reservememory("small", 100);
  const farptr large = reservememory("large", 500);
  reservememory("top", 300);
  // The gap is 100 paragraphs: enough for small, not for large.
  EXPECT_EQ(releasememory(large).seg, 0);
  EXPECT_EQ(releasememory(small), farptr(at(900), 0));
  EXPECT_EQ(freeparagraphs(), 100);  // the holes are not reused
  const farptr next = reservememory("next", 50);
  // Blocks are placed directly above the top one, here at 900, and never in the holes at 0 and
  // 100.
  EXPECT_EQ(next, farptr(at(900), 0));
  EXPECT_TRUE(cache().empty());  // small was given up for the space
  freememory(next);
  // This frees "top". The slots below it are already free, so the top falls to slot 0, which
  // stands below all blocks.
  freememory(farptr(at(600), 0));
  EXPECT_EQ(arena().inusetop, 0);  // the top moved down past both holes
  EXPECT_EQ(freeparagraphs(), arenaparagraphs);
}

TEST_F(Memory, NoCopyWithoutAFreeSlotBelowTheCache) {
  for (int i = 0; i < 47; ++i) reservememory("block", 1);
  const farptr below = farptr(at(46), 0);  // slot 47
  reservememory("top", 1);                 // slot 48, right below the cache
  // There is ample space, but a block that is not on top needs a second slot for its copy, and
  // none lies between slot 48 and the cache. Only the top block can reuse its own.
  EXPECT_EQ(releasememory(below).seg, 0);
}

TEST_F(Memory, FreeingKeepsNoCopy) {
  const farptr block = reservememory("gone", 10);
  freememory(block);
  EXPECT_TRUE(cache().empty());
  EXPECT_EQ(recallmemory("gone").seg, 0);
}

TEST_F(Memory, RecallMatchesTheNameUpToItsExtension) {
  // An extension may be left out of the asked name but must match if given. Case counts, and only
  // the first twelve bytes are compared.
  const struct {
    const char* cached;
    const char* asked;
    bool found;
  } cases[] = {
      {"car.res", "car", true},
      {"car.res", "car.res", true},
      {"car", "car", true},
      {"car.res", "c:\\cars\\car", true},
      {"car.res", "CAR", false},
      {"car.res", "car.pre", false},
      {"car.res", "ca", false},
      {"car", "car.res", false},
      {"abcdefghijkl.res", "abcdefghijkl", true},      // twelve bytes equal
      {"abcdefghijkl.res", "abcdefghijklmno", true},
      {"abcdefghijk", "abcdefghijkx", false},
  };
  for (const auto& c : cases) {
    // Empties the table, so that a copy left by the case before cannot match.
    initarena(at(arenaparagraphs));
    releasememory(reservememory(c.cached, 5));
    // Asking comes before recalling, because a recall takes the copy out of the cache.
    EXPECT_EQ(iscached(c.asked), c.found ? 1 : 0) << c.cached << " / " << c.asked;
    EXPECT_EQ(recallmemory(c.asked).seg != 0, c.found) << c.cached << " / " << c.asked;
  }
}

TEST_F(Memory, RecallFindsTheMostRecentlyCachedMatchFirst) {
  const farptr a = reservememory("font.fnt", 5);
  fillblock(a, 5, 1);
  releasememory(a);
  const farptr b = reservememory("font.pre", 5);
  fillblock(b, 5, 2);
  releasememory(b);
  // Both names match "font". The later copy lies lower, at 990 against 995, and the search begins
  // with the lowest.
  EXPECT_TRUE(holds(recallmemory("font"), 5, 2));
}

TEST_F(Memory, RecallGivesUpWhatItCoversAndCompactsTheRest) {
  reservememory("x", 5);
  const farptr a = reservememory("a", 10);
  const farptr b = reservememory("b", 10);
  const farptr c = reservememory("c", 10);
  fillblock(a, 10, 0xA);
  fillblock(b, 10, 0xB);
  fillblock(c, 10, 0xC);
  // Released from the top down, each block is the top one in its turn and gets its copy just below
  // the previous one.
  releasememory(c);
  releasememory(b);
  releasememory(a);
  ASSERT_EQ(cache(), (std::vector<std::string>{"a@970", "b@980", "c@990"}));
  // The copy goes on top of "x", at 5. Its old place at 980 would leave a gap in the cache, so "a"
  // moves up from 970 to fill it.
  const farptr back = recallmemory("b");
  EXPECT_EQ(back, farptr(at(5), 0));
  EXPECT_TRUE(holds(back, 10, 0xB));
  EXPECT_EQ(cache(), (std::vector<std::string>{"a@980", "c@990"}));  // a moved up
  EXPECT_TRUE(holds(farptr(at(980), 0), 10, 0xA));
  EXPECT_TRUE(holds(farptr(at(990), 0), 10, 0xC));

  reservememory("wide", 970);  // ends at 985: a is given up, c stays
  EXPECT_EQ(cache(), std::vector<std::string>{"c@990"});
  freememory(farptr(at(15), 0));
  // Bringing c back below a block ending at 5 + 10: nothing left to compact.
  EXPECT_TRUE(holds(recallmemory("c"), 10, 0xC));
}

TEST_F(Memory, RecallIntoAFullTableLosesTheLowestCachedBlock) {
  for (int i = 0; i < 46; ++i) reservememory("block", 1);
  const farptr kept = reservememory("kept", 1);  // slot 47
  const farptr lost = reservememory("lost", 1);  // slot 48
  releasememory(lost);                           // cached in slot 48
  releasememory(kept);                           // cached in slot 47, the lowest
  ASSERT_EQ(cache(), (std::vector<std::string>{"kept@998", "lost@999"}));
  reservememory("fill", 1);  // no free slot: takes slot 47 and gives up "kept"
  ASSERT_EQ(cache(), std::vector<std::string>{"lost@999"});
  // The table is full again, with 47 blocks and this one copy, so the recalled block has to take
  // over the copy's own slot.
  EXPECT_EQ(recallmemory("lost"), farptr(at(47), 0));
  EXPECT_TRUE(cache().empty());
  EXPECT_EQ(arena().inusetop, 48);
}

TEST_F(Memory, ResizeShrinksAnyBlockAndGrowsOnlyTheTop) {
  const farptr a = reservememory("a", 10);
  const farptr b = reservememory("b", 10);
  resizememory(b, 10);
  EXPECT_EQ(blocksize(b), 10);
  EXPECT_EQ(freeparagraphs(), arenaparagraphs - 20);
  // Free space is counted from the end of the top block, so the 6 paragraphs cut off here do not
  // add to it.
  resizememory(a, 4);
  EXPECT_EQ(blocksize(a), 4);
  EXPECT_EQ(freeparagraphs(), arenaparagraphs - 20);  // the tail below the top is lost
  resizememory(b, 50);
  EXPECT_EQ(freeparagraphs(), arenaparagraphs - 60);
  // The 6 paragraphs behind the block are unused, yet growing by even one is refused, since only
  // the top block may grow.
  EXPECT_FATAL(resizememory(a, 5), "resizememory - CANNOT EXPAND BLOCK NOT AT TOP");
}

TEST_F(Memory, GrowingTheTopGivesUpCachedBlocks) {
  const farptr a = reservememory("a", 10);
  releasememory(reservememory("cached", 10));
  ASSERT_EQ(cache().size(), 1u);
  // The cached copy starts at 990. A block from 0 to 995 would run into it, so the copy is
  // dropped.
  resizememory(a, 995);
  EXPECT_TRUE(cache().empty());
  EXPECT_FATAL(resizememory(a, 1001), "resizememory - NO MEMORY LEFT TO EXPAND HW=" + hex(at(1001)));
}

TEST_F(Memory, UnknownBlocksAreFatal) {
  reservememory("a", 10);
  EXPECT_FATAL(releasememory(farptr(0x1234, 0)), "memory manager - BLOCK NOT FOUND at SEG= 1234");
  // Paragraph 10 is where the block ends. A block is found only by the segment at which it starts.
  EXPECT_FATAL(blocksize(farptr(at(10), 0)), "BLOCK NOT FOUND");
}

TEST_F(Memory, MoveDownClosesTheHoleBelow) {
  const farptr a = reservememory("a", 10);
  const farptr hole = reservememory("hole", 20);
  const farptr c = reservememory("c", 10);
  fillblock(c, 10, 0xC);
  EXPECT_EQ(movememorydown(c), c);  // nothing to close yet
  freememory(hole);
  // Moving changes the address, so the caller must go on with the returned pointer. The freed slot
  // goes too: two blocks remain, in slots 1 and 2.
  const farptr moved = movememorydown(c);
  EXPECT_EQ(moved, farptr(at(10), 0));
  EXPECT_TRUE(holds(moved, 10, 0xC));
  EXPECT_EQ(arena().inusetop, 2);
  EXPECT_EQ(freeparagraphs(), arenaparagraphs - 20);
  EXPECT_EQ(movememorydown(a), a);
}

// A long random mix of every operation on a small arena, with the table's
// invariants and every block's contents checked after each step.
class MemoryMix : public Memory {
 protected:
  struct block {
    std::string name;
    uint16_t segment, size;
    uint8_t fill;
  };

  // Walks the table from bottom to top: blocks in use rise without overlap, perhaps with freed
  // slots among them; the slots between them and the cache are free; cached copies follow each
  // other without a gap.
  void checkinvariants() {
    const arenastate a = arena();
    ASSERT_EQ(slot(0).flags, slotinuse);
    // The top slot is in use even when no block is left, because it is then slot 0.
    ASSERT_EQ(slot(a.inusetop).flags, slotinuse);
    uint32_t end = a.start;
    for (int i = 1; i <= a.inusetop; ++i) {
      const memoryslot s = slot(i);
      ASSERT_NE(s.flags, slotcached) << i;
      if (s.flags == slotinuse) {
        ASSERT_GE(s.segment, end) << "slot " << i << " overlaps the block below";
        end = uint32_t{s.segment} + s.size;
      }
    }
    ASSERT_LE(end, slot(a.cachebottom).segment);
    for (int i = a.inusetop + 1; i < a.cachebottom; ++i) ASSERT_EQ(slot(i).flags, slotfree) << i;
    for (int i = a.cachebottom; i <= lastblockslot; ++i) {
      ASSERT_EQ(slot(i).flags, slotcached) << i;
      // For the last cached slot the next one is no block but the mark of the arena's end, so the
      // copies must reach right up to it.
      ASSERT_EQ(slot(i).segment + slot(i).size, slot(i + 1).segment) << "cached slot " << i;
    }
    ASSERT_EQ(slot(slotcount - 1).segment, a.end);
  }

  bool intact(uint16_t segment, uint16_t size, uint8_t fill) {
    for (uint8_t b : pc::bytes(farptr(segment, 0), uint32_t{size} * 16)) {
      if (b != fill) return false;
    }
    return true;
  }

  // Cached copies are looked up through the table, not through a list of the test's own, because a
  // release may or may not leave one.
  void checkcontents() {
    for (const block& b : live) ASSERT_TRUE(intact(b.segment, b.size, b.fill)) << b.name;
    for (int i = arena().cachebottom; i <= lastblockslot; ++i) {
      const memoryslot s = slot(i);
      const std::string name(s.name, strnlen(s.name, namelength));
      ASSERT_TRUE(fills.count(name)) << name;
      ASSERT_TRUE(intact(s.segment, s.size, fills[name])) << "cached " << name;
    }
  }

  std::vector<block> live;
  // Entries stay after a release, since a cached copy is still checked by its name. Names are
  // never used twice, so each has one fill value.
  std::map<std::string, uint8_t> fills;
};

TEST_F(MemoryMix, KeepsTheTableAndTheContentsSound) {
  // The fixed seed gives the same sequence on every run, so a failing step can be reached again.
  std::mt19937 random(7);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  int made = 0;
  for (int step = 0; step < 3000; ++step) {
    const int operation = static_cast<int>(pick(6));
    if (operation == 0 || live.empty()) {
      const auto size = static_cast<uint16_t>(1 + pick(60));
      // A new block needs a free slot below the cache or a cached copy to give up. With 48 blocks
      // and an empty cache there is neither, and reserving would be fatal, so the step is skipped.
      const bool slotleft = arena().inusetop + 1 < arena().cachebottom || arena().cachebottom < lastblockslot + 1;
      if (freeparagraphs() < size || !slotleft) continue;
      const std::string name = "b" + std::to_string(++made);
      const farptr p = reservememory(name.c_str(), size);
      const auto fill = static_cast<uint8_t>(made);
      fillblock(p, size, fill);
      live.push_back({name, p.seg, size, fill});
      fills[name] = fill;
    } else {
      const size_t index = pick(live.size());
      block& b = live[index];
      if (operation == 1) {
        releasememory(farptr(b.segment, 0));
        live.erase(live.begin() + static_cast<long>(index));
      } else if (operation == 2) {
        freememory(farptr(b.segment, 0));
        live.erase(live.begin() + static_cast<long>(index));
      } else if (operation == 3) {
        b.segment = movememorydown(farptr(b.segment, 0)).seg;
      } else if (operation == 4) {
        // Only the top block may grow, up to its size plus the free space and at most 90. Any
        // other is given between 1 paragraph and its present size.
        const bool top = b.segment == slot(arena().inusetop).segment;
        const auto size = static_cast<uint16_t>(top ? 1 + pick(std::min<int>(b.size + freeparagraphs(), 90))
                                                    : 1 + pick(b.size));
        resizememory(farptr(b.segment, 0), size);
        b.size = size;
        // A grown block ends in whatever bytes lay there before, so it is filled anew to keep the
        // contents check valid.
        fillblock(farptr(b.segment, 0), size, b.fill);
      } else {
        // At most one copy is brought back, the lowest. About one time in three the draw ends the
        // loop first and nothing is recalled.
        for (int i = arena().cachebottom; i <= lastblockslot && pick(3) != 0; ++i) {
          // Name and size are taken before the recall, which changes the slots.
          const memoryslot s = slot(i);
          const std::string name(s.name, strnlen(s.name, namelength));
          const farptr p = recallmemory(name.c_str());
          ASSERT_FALSE(p.isnull()) << name;
          live.push_back({name, p.seg, s.size, fills[name]});
          break;
        }
      }
    }
    // A failed ASSERT inside a helper leaves only that helper, so this wrapper is needed to stop
    // the run at the first bad step.
    ASSERT_NO_FATAL_FAILURE(checkinvariants()) << "step " << step;
    ASSERT_NO_FATAL_FAILURE(checkcontents()) << "step " << step;
  }
}

TEST(CopyParagraphs, CopiesAnyCountInBothDirections) {
  pc::scopedmachine machine;
  const uint16_t source = 0x2000;
  // The second term changes every 4 KB, so bytes that come from 4 KB away are noticed: offset 0
  // holds 0, offset 0x1000 holds 1.
  for (uint32_t i = 0; i < 0x20000; ++i) pc::poke8(pc::tofar(0x20000 + i), static_cast<uint8_t>(i * 7 + (i >> 12)));
  // Works out the expected bytes afresh, because the overlapping copies overwrite part of their
  // own source.
  auto same = [&](uint16_t destination, uint32_t paragraphs, uint32_t shift) {
    for (uint32_t i = 0; i < paragraphs * 16; ++i) {
      const uint32_t j = i + shift;
      if (pc::peek8(pc::tofar(uint32_t{destination} * 16 + i)) != static_cast<uint8_t>(j * 7 + (j >> 12))) return false;
    }
    return true;
  };
  copyparagraphs(source, 0x5000, 0);
  EXPECT_EQ(pc::peek8(pc::farptr(0x5000, 0)), 0);
  // 0x1F00 paragraphs are 124 KB, more than one segment spans. The target lies above the source,
  // so the copy must start at the far end or it would destroy bytes not yet read.
  copyparagraphsback(source, 0x2100, 0x1F00);  // up by 4 KB, overlapping, past 64 KB
  EXPECT_TRUE(same(0x2100, 0x1F00, 0));
  copyparagraphs(0x2100, 0x2000, 0x1F00);  // and down again
  EXPECT_TRUE(same(0x2000, 0x1F00, 0));
}

TEST(FarPointers, ConvertToAndFromLinear) {
  EXPECT_EQ(farptrtolinear(farptr(0x1234, 0x5678)), 0x179B8u);
  // The offset comes back as 0 to 15 with the rest in the segment, so 1234:5678 returns as
  // 179B:0008, another name for the same byte.
  EXPECT_EQ(lineartofarptr(0x179B8), farptr(0x179B, 8));
  EXPECT_EQ(farptrtolinear(farptr(0xFFFF, 0xFFFF)), 0x10FFEFu);  // no wrap at 1 MiB
}

}  // namespace
