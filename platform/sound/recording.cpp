// The recording driver's entries: each appends one call to the log.
#include "platform/sound/recording.h"

#include <cstdio>

#include "platform/modulestate.h"
#include "platform/sound/drivers.h"

namespace pc::sound::recording {
namespace {

// Nothing in the driver's entries empties the log or puts the result back, so both carry over a
// second initialise until a caller changes them.
struct recorder {
  uint8_t initresult = 8;
  std::vector<call> log;
};
pc::modulestate<recorder> self;

// The records are kept as pointers, not copies: they must outlive the logged call, and reading
// through them later gives their contents at that time, not at the call.
void add(uint8_t entry, std::vector<int32_t> words, const voicerecord* v = nullptr,
         const channelrecord* c = nullptr, farptr far = {}) {
  self.log.push_back({entry, std::move(words), v, c, far});
}

// The numbers must match those the entries below pass to add; one without a case is logged all the
// same and reads "?".
const char* entryname(uint8_t entry) {
  switch (entry) {
    case 0: return "initialise";
    case 3: return "shutdown";
    case 6: return "finishreset";
    case 9: return "noteon";
    case 12: return "noteoff";
    case 15: return "voiceoff";
    case 18: return "volume";
    case 21: return "controller";
    case 24: return "reset";
    case 27: return "pitchbend";
    case 30: return "silence";
    case 33: return "instrument";
    case 36: return "frequency";
    case 39: return "update";
    case 48: return "endoftick";
    case 57: return "datablock";
    case 63: return "midimessage";
    case 66: return "patchlibrary";
    default: return "?";
  }
}

uint8_t initialise() {
  add(0, {});
  return self.initresult;
}
void shutdown() { add(3, {}); }
void finishreset() { add(6, {}); }
// Words are 32 bits wide and signed, so a note of -1 is logged as -1 and a velocity of 65535 stays
// 65535.
void noteon(uint16_t voice, voicerecord* v, channelrecord* c, int16_t note, uint16_t velocity, farptr i) {
  add(9, {voice, note, velocity}, v, c, i);
}
void noteoff(uint16_t voice, voicerecord* v) { add(12, {voice}, v); }
void voiceoff(uint16_t voice, voicerecord* v) { add(15, {voice}, v); }
void volume(uint16_t voice, voicerecord* v, uint16_t level) { add(18, {voice, level}, v); }
void controller(uint16_t voice, voicerecord* v, uint16_t number, uint16_t value) {
  add(21, {voice, number, value}, v);
}
void reset() { add(24, {}); }
void pitchbend(channelrecord* c, int16_t bend, uint16_t midichannel) { add(27, {bend, midichannel}, nullptr, c); }
void silence(uint16_t voice) { add(30, {voice}); }
void instrument(uint16_t voice, voicerecord* v, channelrecord* c, farptr i) { add(33, {voice}, v, c, i); }
void frequency(uint16_t voice, voicerecord* v, uint16_t f) { add(36, {voice, f}, v); }
void updatevoice(uint16_t voice, voicerecord* v, channelrecord* c, farptr i) { add(39, {voice}, v, c, i); }
void endoftick(voicerecord* first) { add(48, {}, first); }
void datablock(uint16_t length, const uint8_t* buffer) {
  // The braces make a vector of one element, the length; parentheses would make that many zeros.
  // The bytes are copied after it, so 2 bytes 7 and 9 give the words 2 7 9.
  std::vector<int32_t> words{length};
  for (uint16_t i = 0; i < length; ++i) words.push_back(buffer[i]);
  add(57, std::move(words));
}
void midimessage(uint16_t length, const uint8_t* message) {
  std::vector<int32_t> words{length};
  for (uint16_t i = 0; i < length; ++i) words.push_back(message[i]);
  add(63, std::move(words));
}
void patchlibrary(farptr library) { add(66, {}, nullptr, nullptr, library); }

}  // namespace

void setinitresult(uint8_t result) { self.initresult = result; }
// This is the live log, so a caller can clear it between checks; a reference to one element may
// dangle once another entry is logged.
std::vector<call>& calls() { return self.log; }

std::string describe(const call& c, const voicerecord* first) {
  std::string text = std::to_string(c.entry) + " " + entryname(c.entry);
  for (int32_t w : c.words) text += " " + std::to_string(w);
  // The subtraction needs first to point into the same array as the logged record.
  if (c.voice) text += " v" + std::to_string(c.voice - first);
  if (c.channel) text += " c" + std::to_string(c.channel->number);
  if (!c.far.isnull()) {
    // The text takes 10 characters and a terminator, as in " 1234:0000".
    char far[16];
    std::snprintf(far, sizeof far, " %04X:%04X", c.far.seg, c.far.off);
    text += far;
  }
  return text;
}

}  // namespace pc::sound::recording

namespace pc::sound {

// The table is filled by position. Neighbours such as noteoff and voiceoff have the same
// signature, so swapping them would still compile but log the wrong entry.
const sounddriver recordingdriver = {
    "rec1", recording::initialise, recording::shutdown, recording::finishreset, recording::noteon,
    recording::noteoff, recording::voiceoff, recording::volume, recording::controller, recording::reset,
    recording::pitchbend, recording::silence, recording::instrument, recording::frequency,
    recording::updatevoice, recording::endoftick, recording::datablock, recording::midimessage,
    recording::patchlibrary};

}  // namespace pc::sound
