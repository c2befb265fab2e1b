// Spot checks of the four builds' colour tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "drivers/mcga/colourtables.h"
#include "drivers/mcga/mcga.h"

namespace {

namespace colours = driver::colourdata;
using colours::buildcolours;
// References, not copies, so the address comparison with tandy in the first test really compares
// the tables themselves.
const buildcolours& mcgac = colours::mcga;
const buildcolours& ega = colours::ega;
const buildcolours& cga = colours::cga;

// Walks the whole materialkind array, so a count also catches a material added, lost or moved to
// another kind outside the spot-checked indices.
int countkind(const buildcolours& c, uint16_t kind) {
  return static_cast<int>(std::count(std::begin(c.materialkind), std::end(c.materialkind), kind));
}

TEST(ColourTables, MaterialsOfTheBuilds) {
  EXPECT_EQ(mcgac.materialcolour[25], 200);
  EXPECT_EQ(mcgac.materialkind[25], driver::materialsolid);
  EXPECT_EQ(ega.materialcolour[25], 6);
  // Material 26 mixes colours 6 and 4 through AA55h, whose two bytes are complements: AAh is
  // 10101010, 55h is 01010101.
  EXPECT_EQ(ega.materialkind[26], driver::materialdithered);
  EXPECT_EQ(ega.materialpattern[26], 0xAA55);
  EXPECT_EQ(ega.materialsecond[26], 4);
  EXPECT_EQ(ega.materialcolour[26], 6);
  // The stippled materials must agree in the three builds, even where their colours differ. A
  // pattern of 0 at 118 still counts as stippled.
  for (const buildcolours* c : {&mcgac, &ega, &cga}) {
    EXPECT_EQ(c->materialkind[118], driver::materialstippled);
    EXPECT_EQ(c->materialpattern[118], 0);
    EXPECT_EQ(c->materialpattern[121], 0xB66D);
    EXPECT_EQ(countkind(*c, driver::materialstippled), 14);
  }
  EXPECT_EQ(countkind(mcgac, driver::materialdithered), 0);
  EXPECT_EQ(countkind(ega, driver::materialdithered), 37);
  EXPECT_EQ(mcgac.materialcolour[128], 17);
  EXPECT_EQ(ega.materialcolour[128], 15);
  EXPECT_EQ(cga.materialcolour[6], 0x1889);
  EXPECT_EQ(cga.materialcolour[128], 0xFFFF);
  // Compares addresses: tandy has to be the ega table, and a copy with equal contents would fail.
  EXPECT_EQ(&colours::tandy, &ega);
}

TEST(ColourTables, LogicalAndElementColours) {
  EXPECT_EQ(mcgac.logicalcolours[14], 15);
  // The EGA and CGA entries repeat a pixel value through the word, 1111h being four nibbles of 1,
  // while the MCGA entries are plain colour numbers.
  EXPECT_EQ(ega.logicalcolours[0], 0x1111);
  EXPECT_EQ(cga.colourcount, 4);
  EXPECT_EQ(mcgac.colourcount, 16);
  EXPECT_EQ(ega.elementcolours[1], 0xEEEE);
  EXPECT_EQ(mcgac.elementcolours[26], 4);
  EXPECT_EQ(cga.elementcolours[3], 0xFFFF);
  EXPECT_EQ(cga.elementcolours[26], 0xAAAA);
  // The MCGA build hands its colour table in place of a second-colour table.
  EXPECT_EQ(::mcga::table.colours.materialsecond, ::mcga::table.colours.materialcolour);
  EXPECT_EQ(colours::view(ega, true).materialsecond, ega.materialsecond);
}

}  // namespace
