// The sample game folder in the CGA build: the main shape file's own form,
// which must be what the build makes of the 256-colour form, the pointer's
// windows, and a golden scene.
#include "tests/drivers/cga/cga.h"
#include "tests/support/multipixelgolden.h"

namespace cgatest {
namespace {

class SampleData : public drawing {
 protected:
  SampleData() : drawing(cga::select, cga::banks, true) {}
};

TEST_F(SampleData, TheOwnFormIsTheConversionOfTheColourForm) { expectsampleshapes(".PCS"); }
TEST_F(SampleData, ThePointerWindowsHoldThePictureAndItsMask) { expectpointerwindows(); }
TEST_F(SampleData, GoldenSceneOfTextPointerFlagAndPolygons) { EXPECT_EQ(goldenscene("cga-samples"), 2589496103u); }

}  // namespace
}  // namespace cgatest
