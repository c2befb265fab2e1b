// Voices: up to sixteen sounding notes on the driver's voices. Notes get
// voices by priority and age; each voice counts its note's duration and runs
// an envelope, a pitch modulation and a value cycle on every timer tick,
// handing the results to the driver.
#pragma once

#include <cstdint>

#include "engine/sequencer.h"
#include "platform/sounddriver.h"

namespace engine::sound {

// Resets all 24 channels and every voice, under the busy flag.
void initvoices();
// Starts the event's note on the channel: the voice, or -1.
int16_t startnote(const trackevent& e, int channel);
int16_t allocatevoice(pc::farptr instrument, int channel);
void voicetimers();
void voicetimerstep(int voice);
void envelopestep();
void silencechannels(int first, int last);
// An endless tone in frequency mode on the channel, with its instrument.
int16_t playtone(uint16_t frequency, int channel);
void setvoicepitch(int voice, uint16_t frequency);
// Ends the voice's note on the second following duration step; nullptr for
// no such voice.
pc::sound::voicerecord* endvoice(int voice);

// The drum a note number on a drum-kit channel plays (0 BASD ... 6 OHHT).
int drumfor(uint8_t note);

}  // namespace engine::sound
