// The exit list of undo routines and the one way the engine gives up:
// fatalerror. Also the hook that lets the game answer DOS critical errors.
#pragma once

#include <cstdint>

#include "platform/cpu.h"

namespace engine::exitlist {

// An undo routine: puts back one handler, vector or mode. Each checks by
// itself whether its handler is still installed, since the list may run twice.
using routine = void (*)();
// The game's critical-error routine: returns DOS's action code in its low byte
// (0 ignore, 1 retry, 2 end the program, 3 fail the call).
using criticalroutine = uint16_t (*)();

constexpr int exitslots = 10;

// Adds an undo routine unless it is listed already; the 11th distinct routine
// ends the program with "EXIT LIST OVERFLOW\r\n".
void addexitroutine(routine undo);
// Calls every listed routine, last added first. The list stays as it is.
void runexitlist();
// runexitlist, then a normal end with exit code 0.
[[noreturn]] void exitprogram();
// Shows the message, waits for a key, runs the exit list, shows the message
// again on the restored screen and ends abnormally with exit code 3.
[[noreturn]] void fatalerror(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Points interrupt 24h at criticalinterrupt, which calls the given routine.
void setcriticalhandler(criticalroutine handler);
// The interrupt 24h service routine: AX returns the stored routine's result.
void criticalinterrupt(pc::regs& r);
// What DOS said of the critical error being answered (AH): bit 0 a write,
// bit 3 the call may fail, bit 4 it may be retried, bit 5 it may be ignored.
uint8_t criticalerrorflags();
constexpr uint8_t criticalwrite = 0x01, criticalmayfail = 0x08;
// Puts back the interrupt 24h vector saved by setcriticalhandler, if it ran.
void restorecriticalhandler();

}  // namespace engine::exitlist
