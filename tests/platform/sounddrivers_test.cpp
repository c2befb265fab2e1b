// Our sound drivers as the sound module calls them, on the machine: the
// speaker driver's gate stays true to its voice when the timer interrupt
// updates the voice in the middle of another call.
#include "platform/sound/drivers.h"
#include "tests/platform/fixture.h"

namespace {

using pc::sound::speakerdriver;
using pc::sound::voicerecord;

voicerecord sounding(int16_t level) {
  voicerecord v{};
  v.state = pc::sound::voiceon;
  v.level = level;
  return v;
}

// The timer interrupt's update of the voice, grown too soft to sound.
voicerecord faded;
void fadedupdate(pc::regs&) {
  speakerdriver.updatevoice(0, &faded, nullptr, {});
  pc::outb(0x20, 0x20);
}

using speakerdrivertest = machinetest;

TEST_F(speakerdrivertest, AVoiceUpdatedByTheTimerInsideANoteIsSilencedAfterwards) {
  ASSERT_EQ(speakerdriver.initialise(), 1);
  faded = sounding(0);
  voicerecord loud = sounding(pc::sound::fulllevel);
  pc::setvector(0x08, fadedupdate);
  pc::cli();
  pc::idle();  // a timer interrupt waits for the next port read: the driver's read of the gate
  pc::sti();
  speakerdriver.noteon(0, &loud, nullptr, 69, 127, {});
  speakerdriver.updatevoice(0, &faded, nullptr, {});
  EXPECT_EQ(pc::inb(0x61) & 3, 0) << "the speaker goes on sounding";
}

}  // namespace
