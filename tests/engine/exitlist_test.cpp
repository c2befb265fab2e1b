// The exit list only grows and lives for the whole program, which lasts as
// long as its machine: each case boots its own.
#include "engine/exitlist.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fatalerror.h"

namespace {

using namespace engine::exitlist;

std::string calls;

template <char name>
void undo() {
  calls += name;
}

// Each case starts with an empty log and a machine of its own.
class ExitList : public ::testing::Test {
 protected:
  ExitList() { calls.clear(); }
  pc::scopedmachine machine;
};

TEST_F(ExitList, RunsEachRoutineOnceLastAddedFirstAndStaysForASecondRun) {
  runexitlist();
  EXPECT_EQ(calls, "");
  addexitroutine(undo<'a'>);
  addexitroutine(undo<'b'>);
  addexitroutine(undo<'a'>);
  addexitroutine(undo<'c'>);
  runexitlist();
  EXPECT_EQ(calls, "cba");
  runexitlist();
  EXPECT_EQ(calls, "cbacba");
}

TEST_F(ExitList, TheEleventhRoutineOverflows) {
  addexitroutine(undo<'0'>);
  addexitroutine(undo<'1'>);
  addexitroutine(undo<'2'>);
  addexitroutine(undo<'3'>);
  addexitroutine(undo<'4'>);
  addexitroutine(undo<'5'>);
  addexitroutine(undo<'6'>);
  addexitroutine(undo<'7'>);
  addexitroutine(undo<'8'>);
  addexitroutine(undo<'9'>);
  addexitroutine(undo<'9'>);  // listed already: no overflow
  EXPECT_EQ(calls, "");
  EXPECT_FATAL(addexitroutine(undo<'x'>), "EXIT LIST OVERFLOW");
  EXPECT_EQ(calls, "9876543210");  // the fatal error ran the ten listed ones
}

TEST_F(ExitList, ANewMachineStartsAProgramWithAnEmptyList) {
  {
    pc::scopedmachine first;
    for (auto r : {undo<'0'>, undo<'1'>, undo<'2'>, undo<'3'>, undo<'4'>}) addexitroutine(r);
  }
  pc::scopedmachine second;
  runexitlist();
  EXPECT_EQ(calls, "");
  for (auto r : {undo<'5'>, undo<'6'>, undo<'7'>, undo<'8'>, undo<'9'>, undo<'a'>}) addexitroutine(r);
  runexitlist();  // ten slots: the first program's five are not taking any
  EXPECT_EQ(calls, "a98765");
}

TEST_F(ExitList, ExitProgramRunsTheListAndEndsWithCodeZero) {
  addexitroutine(undo<'a'>);
  int code = -1;
  try {
    exitprogram();
  } catch (const pc::programexit& end) {
    code = end.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(calls, "a");
}

uint16_t criticalanswer = 0;
int criticalcalls = 0;
uint16_t answer() {
  ++criticalcalls;
  return criticalanswer;
}
void othercritical(pc::regs& r) { r.ax = 0x99; }

TEST(CriticalHandler, AnswersInterrupt24hWithTheRoutinesResultUntilRestored) {
  pc::scopedmachine machine;
  pc::setvector(0x24, othercritical);
  const pc::farptr dos = pc::getvector(0x24);
  restorecriticalhandler();  // before set-up: nothing to put back
  EXPECT_EQ(pc::getvector(0x24), dos);

  setcriticalhandler(answer);
  setcriticalhandler(answer);  // a second set-up keeps the vector of DOS
  for (uint16_t action : {0x0001, 0x0203, 0x0000}) {
    criticalanswer = action;
    pc::regs r;
    r.ax = 0x1A00;
    r.di = 0x0002;
    r.bp = 0x1234;
    pc::intr(0x24, r);
    EXPECT_EQ(r.ax, action);
    EXPECT_EQ(r.di, 0x0002);
    EXPECT_EQ(r.bp, 0x1234);
  }
  EXPECT_EQ(criticalcalls, 3);
  runexitlist();  // restorecriticalhandler was listed
  EXPECT_EQ(pc::getvector(0x24), dos);
}

}  // namespace
