// Fatal errors end the program: each case expects a fresh process (CTest runs
// every test on its own).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/mcga/driver.h"
#include "engine/exitlist.h"
#include "tests/support/fatalerror.h"

namespace {

using namespace engine::exitlist;

constexpr const char* message = "SHAPE ZZZZ NOT FOUND";
std::vector<std::string> steps;

// The BIOS key buffer is a ring: equal head and tail mean it is empty.
bool keywaiting() {
  return pc::peek16(pc::farptr(pc::biosdata, pc::bda::keyboardhead)) !=
         pc::peek16(pc::farptr(pc::biosdata, pc::bda::keyboardtail));
}

// Records how often the message is on the screen and whether a key is still unread, so that the
// log shows what happened between two callbacks.
std::string state() {
  return std::to_string(coretest::occurrences(coretest::screentext(), message)) + " shown, " +
         (keywaiting() ? "key waiting" : "no key");
}

void drawvisible() { steps.push_back("drawvisible: " + state()); }
void undovideo() { steps.push_back("exit list: " + state()); }

TEST(FatalError, ShowsWaitsUndoesShowsAgainAndAborts) {
  pc::scopedmachine machine;
  driver::entries fake{};
  // The other entries stay zero; this is the one driver routine the test supplies.
  fake.drawvisible = drawvisible;
  driver::current = &fake;
  addexitroutine(undovideo);
  // Queued beforehand, or the wait for a key would have nothing to end it.
  coretest::queuekey();
  pc::safepoint();  // the BIOS takes the key into its buffer
  ASSERT_TRUE(keywaiting());

  int code = -1;
  try {
    fatalerror("SHAPE %s NOT FOUND\r\n", "ZZZZ");
  } catch (const pc::programexit& end) {
    code = end.code;
  }
  // The pointer refers to a local object, so it is cleared before that object goes.
  driver::current = nullptr;

  EXPECT_EQ(code, 3);
  // Between the two steps the message appeared and the key was used up. The second showing
  // therefore comes after the exit list.
  EXPECT_EQ(steps, (std::vector<std::string>{"drawvisible: 0 shown, key waiting",
                                             "exit list: 1 shown, no key"}));
  EXPECT_EQ(coretest::occurrences(coretest::screentext(), message), 2);
  EXPECT_EQ(coretest::occurrences(coretest::screentext(), "Abnormal program termination"), 1);
}

void failingundo() { fatalerror("UNDO FAILED\r\n"); }

// The undo routine fails while the first error is running the list. Running the list again from
// there would call the same routine without end.
TEST(FatalError, AFatalErrorInsideTheExitListEndsAtOnce) {
  pc::scopedmachine machine;
  addexitroutine(failingundo);
  EXPECT_FATAL(fatalerror("FIRST\r\n"), "UNDO FAILED");
  EXPECT_EQ(coretest::occurrences(coretest::screentext(), "FIRST"), 1);
  EXPECT_EQ(coretest::occurrences(coretest::screentext(), "UNDO FAILED"), 1);
}

TEST(FatalError, WorksBeforeAnyDriverIsChosen) {
  pc::scopedmachine machine;
  EXPECT_FATAL(fatalerror("NO DRIVER %d\r\n", 7), "NO DRIVER 7");
}

TEST(FatalError, ALongMessageIsShownWhole) {
  pc::scopedmachine machine;
  const std::string longtext = std::string(300, 'x') + "END";
  // Only the tail is looked for, since a cut message would lose its END first.
  EXPECT_FATAL(fatalerror("%s\r\n", longtext.c_str()), "xxxxEND");
}

}  // namespace
