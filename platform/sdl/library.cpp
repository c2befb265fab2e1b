// libSDL2 opened and its functions looked up by name.
#include "platform/sdl/library.h"

#include <dlfcn.h>

namespace pc::sdl {
namespace {

// Opens libSDL2 and fills a table of function pointers by name, once, on the first call of load.
// The table is handed out only when every listed function was found, so callers need not check
// single pointers; a failed first attempt is remembered and not repeated.
constexpr const char* libraryname = "libSDL2-2.0.so.0";

template <class F>
bool find(void* handle, F& f, const char* name) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  return f != nullptr;
}

bool loadinto(library& l) {
  void* handle = dlopen(libraryname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  bool found = true;
#define VORTAG_SDL_FIND(name) found = found && find(handle, l.name, "SDL_" #name);
  VORTAG_SDL_FUNCTIONS(VORTAG_SDL_FIND)
#undef VORTAG_SDL_FIND
  return found;
}

}  // namespace

const library* load() {
  static library l;
  static const bool loaded = loadinto(l);
  return loaded ? &l : nullptr;
}

}  // namespace pc::sdl
