// The sample game folder in the Tandy build: the main shape file's own form,
// which must be what the build makes of the 256-colour form, the pointer's
// windows, and a golden scene.
#include "tests/drivers/tandy/tandy.h"
#include "tests/support/multipixelgolden.h"

namespace tandytest {
namespace {

class SampleData : public drawing {
 protected:
  SampleData() : drawing(tandy::select, tandy::banks, true) {}
};

TEST_F(SampleData, TheOwnFormIsTheConversionOfTheColourForm) { expectsampleshapes(".PTS"); }
TEST_F(SampleData, ThePointerWindowsHoldThePictureAndItsMask) { expectpointerwindows(); }
TEST_F(SampleData, GoldenSceneOfTextPointerFlagAndPolygons) { EXPECT_EQ(goldenscene("tandy-samples"), 2234540018u); }

}  // namespace
}  // namespace tandytest
