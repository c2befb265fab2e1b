// The menus' music: a tune loaded with retry and started, and faded out
// when the menus are left.
#pragma once

namespace engine::menumusic {

// Loads the voice bank and the song file with retry, prepares the tune and
// starts it.
void loadmusic(const char* song, const char* bank, const char* tune);
// Fades the music out and releases its files with caching.
void freemusic();
bool musicloaded();

}  // namespace engine::menumusic
