// SDL reached through the dynamic loader: the functions the window and sound
// backends use, looked up in libSDL2 the first time a program chooses SDL,
// so that a program that runs headless never loads it, nor the display and
// sound-server libraries it brings along. Only SDL's types and constants come
// from its header.
#pragma once

#include <SDL.h>

namespace pc::sdl {

#define VORTAG_SDL_FUNCTIONS(X)                                                                          \
  X(Init) X(InitSubSystem) X(Quit) X(QuitSubSystem) X(GetCurrentVideoDriver) X(CreateWindow)             \
  X(DestroyWindow) X(ShowWindow) X(SetWindowTitle) X(CreateRenderer) X(DestroyRenderer)                  \
  X(GetRendererOutputSize) X(RenderSetLogicalSize) X(SetRenderDrawColor) X(RenderClear) X(RenderCopy)     \
  X(RenderPresent) X(CreateTexture) X(DestroyTexture) X(UpdateTexture) X(PollEvent) X(WaitEventTimeout)  \
  X(GetKeyName) X(GetKeyFromScancode) X(GetModState) X(StartTextInput) X(ShowCursor) X(NumJoysticks)     \
  X(JoystickOpen) X(JoystickClose) X(OpenAudioDevice) X(PauseAudioDevice) X(CloseAudioDevice)

// SDL's functions by their names without the "SDL_".
struct library {
#define VORTAG_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
  VORTAG_SDL_FUNCTIONS(VORTAG_SDL_POINTER)
#undef VORTAG_SDL_POINTER
};

// The library, loaded on the first call and kept for the process's life; nullptr
// when it or one of its functions cannot be found.
const library* load();

}  // namespace pc::sdl
