// The menus' music and every call that the toolkit and the option dialogs
// make on the sound module: loading a tune with retry and starting it,
// fading it out, pausing and switching music and effects.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace engine::menumusic {

// Loads the voice bank and the song file with retry, prepares the tune and
// starts it.
void loadmusic(const char* song, const char* bank, const char* tune);
// Fades the music out and releases its files with caching.
void freemusic();
bool musicloaded();

// The sound module's operations as the toolkit uses them.
void pausesound();
void resumesound();
int16_t togglemusic();  // 1 when music is now on
int16_t togglesfx();    // 1 when effects are now on
// A song file, voice bank or effects file (loading kinds 4, 5, 6), or 0.
pc::farptr loadsoundfile(int kind, const char* name);

}  // namespace engine::menumusic
