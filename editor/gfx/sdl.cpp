// The SDL back end: the picture in a window that may be resized (it scales),
// host keys turned into the layer's key codes, the host mouse, real time.
// A poll that finds no event waits up to two milliseconds for one, so the
// editor's polling loops leave the processor mostly idle.
#include <chrono>
#include <thread>

#include "editor/gfx/backend.h"
#include "editor/gfx/input.h"
#include "platform/sdl/library.h"

namespace quarvel::gfx {

namespace {

constexpr int waitmilliseconds = 2;
// Two shows are at least about 8.3 ms apart; a picture presented sooner is marked stale and waits
// for a pump.
constexpr double presentinterval = 1.0 / 120;

// Every member after start uses the window, renderer or texture without a null test, so start must
// have succeeded before the object is handed out.
class sdlwindow final : public backend {
 public:
  explicit sdlwindow(const pc::sdl::library& lib) : lib_(lib) {}
  // Frees in the reverse order of creation; the null tests cover a start that stopped halfway.
  ~sdlwindow() override {
    if (texture_) lib_.DestroyTexture(texture_);
    if (renderer_) lib_.DestroyRenderer(renderer_);
    if (window_) lib_.DestroyWindow(window_);
    lib_.Quit();
  }
  // The window is created hidden, so a start that fails shows nothing before the caller falls
  // back. What was already made is left to the destructor.
  bool start() {
    if (lib_.Init(SDL_INIT_VIDEO) != 0) return false;
    window_ = lib_.CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenwidth,
                               screenheight, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window_) return false;
    renderer_ = lib_.CreateRenderer(window_, -1, 0);
    if (!renderer_) return false;
    // SDL then scales the picture to the window's size and also reports mouse events in 640 x 480
    // coordinates, so handle can pass them on unchanged.
    lib_.RenderSetLogicalSize(renderer_, screenwidth, screenheight);
    texture_ = lib_.CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 screenwidth, screenheight);
    return texture_ != nullptr;
  }
  void open() override {
    lib_.ShowWindow(window_);
    // Characters reach handle as text input events, which this call turns on.
    lib_.StartTextInput();
  }
  void setcaption(const std::string& caption) override { lib_.SetWindowTitle(window_, caption.c_str()); }
  void present(std::span<const colour> pixels) override {
    // The texture takes the new pixels even when showing is put off, so a later show draws the
    // latest picture. A row is 640 * 4 = 2560 bytes.
    lib_.UpdateTexture(texture_, nullptr, pixels.data(), screenwidth * 4);
    // Drawing in a hover loop may present often; the screen needs it only so fast.
    if (now() - lastshown_ >= presentinterval) show();
    else stale_ = true;
  }
  double now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  // Input that arrived during the sleep is taken in before returning; the pump may add its own
  // short wait.
  void sleep(double seconds) override {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    pump();
  }
  void pump() override {
    // Shows a picture that present put off, even if nothing more is drawn.
    if (stale_ && now() - lastshown_ >= presentinterval) show();
    SDL_Event e;
    if (!lib_.WaitEventTimeout(&e, waitmilliseconds)) return;
    // The wait has already taken the first event; the loop then drains the rest without waiting.
    do handle(e);
    while (lib_.PollEvent(&e));
    setshift((lib_.GetModState() & KMOD_SHIFT) != 0);
  }

 private:
  void show() {
    // Clearing also blanks the borders left when the window's proportions differ from the
    // picture's.
    lib_.RenderClear(renderer_);
    lib_.RenderCopy(renderer_, texture_, nullptr, nullptr);
    lib_.RenderPresent(renderer_);
    lastshown_ = now();
    stale_ = false;
  }

  // Gives nokey for plain characters, which would otherwise be queued twice: once here and once as
  // text.
  static int keyof(const SDL_Keysym& key) {
    SDL_Keycode k = key.sym;
    if (k >= SDLK_F1 && k <= SDLK_F12) return functionkey(k - SDLK_F1 + 1);
    switch (k) {
      case SDLK_ESCAPE: return escapekey;
      case SDLK_BACKSPACE: return backspacekey;
      case SDLK_RETURN: case SDLK_KP_ENTER: return enterkey;
      case SDLK_LEFT: return leftkey;
      case SDLK_RIGHT: return rightkey;
      case SDLK_UP: return upkey;
      case SDLK_DOWN: return downkey;
      default: break;
    }
    // Characters come as text input, except with Ctrl, which gives none.
    if ((key.mod & KMOD_CTRL) && k >= SDLK_a && k <= SDLK_z) return controlkey(static_cast<char>(k));
    return nokey;
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: pushkey(closekey); break;
      case SDL_KEYDOWN:
        if (int key = keyof(e.key.keysym); key != nokey) pushkey(key);
        break;
      case SDL_TEXTINPUT:
        // A letter with Ctrl was already queued by its key press.
        if (lib_.GetModState() & KMOD_CTRL) break;
        // Text comes as UTF-8; bytes from 0x80 up are skipped, so a character outside ASCII queues
        // nothing.
        for (const char* c = e.text.text; *c; ++c)
          if (static_cast<unsigned char>(*c) < 0x80) pushkey(*c);
        break;
      case SDL_MOUSEMOTION: setmouseposition(e.motion.x, e.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int bit = e.button.button == SDL_BUTTON_LEFT    ? leftbutton
                  : e.button.button == SDL_BUTTON_RIGHT ? rightbutton
                  : e.button.button == SDL_BUTTON_MIDDLE ? middlebutton : 0;
        // Other buttons have bit 0 and leave the mask as it was. Pressing right while left is held
        // gives 1 | 2 = 3.
        buttons_ = e.type == SDL_MOUSEBUTTONDOWN ? buttons_ | bit : buttons_ & ~bit;
        setmousebuttons(buttons_);
        setmouseposition(e.button.x, e.button.y);
        break;
      }
      // A flipped wheel reports the opposite sign, so it is negated to keep turns away from the
      // user positive.
      case SDL_MOUSEWHEEL: turnwheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y); break;
      // Resizing or uncovering the window can spoil what it shows, so the next due pump draws it
      // again.
      case SDL_WINDOWEVENT: stale_ = true; break;
      default: break;
    }
  }

  const pc::sdl::library& lib_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  // One second before the clock's start, so the first present is shown at once.
  double lastshown_ = -1;
  bool stale_ = false;
  int buttons_ = 0;
};

}  // namespace

std::unique_ptr<backend> sdlbackend() {
  const pc::sdl::library* lib = pc::sdl::load();
  if (!lib) return nullptr;
  auto window = std::make_unique<sdlwindow>(*lib);
  // Destroying the half-started window here also shuts SDL down.
  if (!window->start()) return nullptr;
  return window;
}

}  // namespace quarvel::gfx
