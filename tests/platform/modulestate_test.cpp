// Module state lasts as long as a program, and booting a machine starts one.
#include "platform/modulestate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.h"

namespace {

struct samplestate {
  int count = 7;
  std::string name = "first";
  std::vector<int> seen;
};
pc::modulestate<samplestate> self;

TEST(ModuleState, StaysWhileTheMachineRunsAndStartsAfreshOnTheNextBoot) {
  {
    pc::scopedmachine first;
    self.count = 9;
    self.name = "changed";
    self.seen.push_back(1);
    EXPECT_EQ(self.count, 9);
    EXPECT_EQ(self.name, "changed");
  }
  EXPECT_EQ(self.count, 9) << "a machine's end changes nothing";
  pc::scopedmachine second;
  EXPECT_EQ(self.count, 7);
  EXPECT_EQ(self.name, "first");
  EXPECT_TRUE(self.seen.empty());
}

}  // namespace
