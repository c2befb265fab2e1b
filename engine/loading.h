// Loading with retry: the game runs from floppy disks as well as from a hard
// disk, so a file that cannot be read opens the disk-error box and is tried
// again until it loads. The same box answers DOS's critical errors, and
// before screens that need a particular disk the game asks for it until its
// marker file is found.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace engine::loading {

// Kinds of loadwithretry and loadintowithretry; "once" kinds never retry.
enum kind : int {
  plainfile = 0,        // into a block named after the file
  plainonce = 1,
  shapefile = 2,        // the build's shape loader
  packedshapefile = 3,  // shapes kept run-length packed in memory
  songfile = 4,
  voicebank = 5,
  effectsfile = 6,
  packedonce = 7,       // a packed file into a named block
  chunkyshapefile = 8,  // one byte a pixel in every build
  intoaddress = 9,      // a whole file to a given address
  intoaddressonce = 10,
};

// The loaded block; 0 only from a kind that does not retry. Before a box can
// be shown (no main resource or font yet) a file that will not load ends the
// program ("%s FILE ERROR\r").
pc::farptr loadwithretry(int kind, const char* name);
// The address (at most `limit` bytes read there); 0 only from kind 10.
pc::farptr loadintowithretry(int kind, const char* name, pc::farptr address, uint32_t limit);

// Set by callers whose failures the player may decline (high scores, saving a
// track); it makes the box a question.
void setaskflag(bool on);
bool askflag();

// The disk-error box: 1 retry, 0 ignore (only when asked and declined).
uint16_t diskerrorbox();
// The DOS critical-error routine: retry, or the player's "ignore" answered
// as "fail" wherever DOS lets the call fail, so that a read or write that did
// not happen is not reported as done. Fails the call while no box can be shown.
uint16_t criticalerror();

// Asks for disk 1 to 4 until its marker file is found.
void askdisk(int disk);

}  // namespace engine::loading
