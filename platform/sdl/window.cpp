// The window backend: the emulated display scaled into a 4:3 window, host
// keys turned into set-1 scan codes, the host mouse and joystick, and real
// time. Idle points sleep in SDL's event wait, so a waiting program uses no
// processor time.
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/machinestate.h"
#include "platform/sdl/library.h"
#include "platform/video.h"

namespace pc {
namespace {

using hostclock = std::chrono::steady_clock;
// 1000000 / 70 is 14285 microseconds, so unforced drawing stays at about 70 frames a second at
// most.
constexpr auto frameinterval = std::chrono::microseconds(1000000 / 70);
// A poll that comes sooner than this after the last one returns without asking SDL.
constexpr auto pollinterval = std::chrono::milliseconds(2);

struct keymapping {
  SDL_Scancode host;
  const char* name;
};
// Keys found by their place on the keyboard, whatever the host's layout. The keypad keys must be
// listed because SDL's names for them are longer than the single character machinekey accepts.
constexpr keymapping keymappings[] = {
    {SDL_SCANCODE_ESCAPE, "esc"},       {SDL_SCANCODE_BACKSPACE, "backspace"},
    {SDL_SCANCODE_TAB, "tab"},          {SDL_SCANCODE_RETURN, "enter"},
    {SDL_SCANCODE_LCTRL, "ctrl"},       {SDL_SCANCODE_RCTRL, "rctrl"},
    {SDL_SCANCODE_LSHIFT, "lshift"},    {SDL_SCANCODE_RSHIFT, "rshift"},
    {SDL_SCANCODE_LALT, "alt"},         {SDL_SCANCODE_RALT, "ralt"},
    {SDL_SCANCODE_SPACE, "space"},      {SDL_SCANCODE_CAPSLOCK, "capslock"},
    {SDL_SCANCODE_F1, "f1"},            {SDL_SCANCODE_F2, "f2"},
    {SDL_SCANCODE_F3, "f3"},            {SDL_SCANCODE_F4, "f4"},
    {SDL_SCANCODE_F5, "f5"},            {SDL_SCANCODE_F6, "f6"},
    {SDL_SCANCODE_F7, "f7"},            {SDL_SCANCODE_F8, "f8"},
    {SDL_SCANCODE_F9, "f9"},            {SDL_SCANCODE_F10, "f10"},
    {SDL_SCANCODE_F11, "f11"},          {SDL_SCANCODE_F12, "f12"},
    {SDL_SCANCODE_NUMLOCKCLEAR, "numlock"}, {SDL_SCANCODE_SCROLLLOCK, "scrolllock"},
    {SDL_SCANCODE_KP_ENTER, "kpenter"}, {SDL_SCANCODE_KP_DIVIDE, "kpslash"},
    {SDL_SCANCODE_KP_MINUS, "kpminus"}, {SDL_SCANCODE_HOME, "home"},
    {SDL_SCANCODE_UP, "up"},            {SDL_SCANCODE_PAGEUP, "pageup"},
    {SDL_SCANCODE_LEFT, "left"},        {SDL_SCANCODE_RIGHT, "right"},
    {SDL_SCANCODE_END, "end"},          {SDL_SCANCODE_DOWN, "down"},
    {SDL_SCANCODE_PAGEDOWN, "pagedown"}, {SDL_SCANCODE_INSERT, "insert"},
    {SDL_SCANCODE_DELETE, "delete"},   {SDL_SCANCODE_KP_MULTIPLY, "kpstar"},
    {SDL_SCANCODE_KP_7, "kp7"},         {SDL_SCANCODE_KP_8, "kp8"},
    {SDL_SCANCODE_KP_9, "kp9"},         {SDL_SCANCODE_KP_4, "kp4"},
    {SDL_SCANCODE_KP_5, "kp5"},         {SDL_SCANCODE_KP_6, "kp6"},
    {SDL_SCANCODE_KP_PLUS, "kpplus"},   {SDL_SCANCODE_KP_1, "kp1"},
    {SDL_SCANCODE_KP_2, "kp2"},         {SDL_SCANCODE_KP_3, "kp3"},
    {SDL_SCANCODE_KP_0, "kp0"},         {SDL_SCANCODE_KP_PERIOD, "kpperiod"},
};

// The machine's key for a host key, 0 when it has none.
uint16_t machinekey(const sdl::library& lib, const SDL_Keysym& key) {
  for (const auto& k : keymappings)
    if (k.host == key.scancode) return keynamed(k.name);
  // The character keys by the character the US layout puts on them.
  const char* name = lib.GetKeyName(lib.GetKeyFromScancode(key.scancode));
  // Only one-byte names pass: "A" does, while "Left GUI" or a letter that takes two bytes in UTF-8
  // gives 0.
  if (name && name[0] && !name[1]) return keynamed(name);
  return 0;
}

// Ties the machine to one SDL window. Events from waituntil and poll go through handle to the
// emulated keyboard, mouse and joystick; render brings the screen out and leaves in shown where
// the picture lies, which movemouse needs to map the pointer back.
class window : public backend {
 public:
  window(machine& m, const sdl::library& lib, SDL_Window* w, SDL_Renderer* r)
      : m(m), lib(lib), sdlwindow(w), renderer(r) {
    // Only the first joystick is used; with none the pointer stays null and the destructor skips
    // it.
    if (lib.NumJoysticks() > 0) joystick = lib.JoystickOpen(0);
    lib.ShowCursor(SDL_DISABLE);  // the program draws its own pointer
  }
  // The object owns the SDL window and renderer given to its constructor. The texture goes before
  // the renderer that made it, the renderer before its window, and Quit comes last.
  ~window() override {
    if (joystick) lib.JoystickClose(joystick);
    if (texture) lib.DestroyTexture(texture);
    lib.DestroyRenderer(renderer);
    lib.DestroyWindow(sdlwindow);
    lib.Quit();
  }

  // Ticks of timerinputhz since this object was made. After 1.5 seconds that is one whole
  // timerinputhz plus 500000000 * timerinputhz / 1000000000, the half.
  uint64_t now() override {
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(hostclock::now() - start);
    uint64_t nanoseconds = static_cast<uint64_t>(elapsed.count());
    // Seconds and the rest apart, so the product cannot overflow.
    return nanoseconds / 1000000000u * timerinputhz + nanoseconds % 1000000000u * timerinputhz / 1000000000u;
  }

  // Sleeps at most once and handles at most one event, so it can return before the target; a
  // caller that needs the full wait must check now and call again.
  void waituntil(uint64_t target) override {
    render(false);
    uint64_t current = now();
    if (target <= current) return;
    // The added millisecond keeps a remainder below one from becoming a timeout of 0, which would
    // turn the caller's waiting into a busy loop.
    int milliseconds = static_cast<int>((target - current) * 1000 / timerinputhz) + 1;
    SDL_Event event;
    if (lib.WaitEventTimeout(&event, milliseconds)) handle(event);
  }

  void framepresented() override { render(false); }

  void poll() override {
    auto time = hostclock::now();
    if (time - lastpoll < pollinterval) return;
    lastpoll = time;
    SDL_Event event;
    while (lib.PollEvent(&event)) handle(event);
  }

  bool realtime() const override { return true; }

 private:
  void handle(const SDL_Event& event) {
    switch (event.type) {
      // There is no break, so this relies on terminate not returning; otherwise control would run
      // on into the key cases.
      case SDL_QUIT: terminate(0);
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (event.key.repeat) break;  // the keyboard's own typematic repeats
        // Key 0 means the machine has no such key, and the event is dropped.
        if (uint16_t key = machinekey(lib, event.key.keysym))
          event.type == SDL_KEYDOWN ? presskey(key) : releasekey(key);
        break;
      case SDL_MOUSEMOTION: movemouse(event.motion.x, event.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Left is bit 0 and right is bit 1. Another button gives 0, which leaves the held buttons
        // as they are.
        uint8_t bit = event.button.button == SDL_BUTTON_LEFT ? 1 : event.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
        setmousebuttons(event.type == SDL_MOUSEBUTTONDOWN ? m.mouse.buttons | bit : m.mouse.buttons & ~bit);
        break;
      }
      case SDL_JOYAXISMOTION:
        // -32768 gives 20, the centre 0 gives 220 and 32767 gives 420.
        if (event.jaxis.axis < 2)  // the stick's range as one-shot polls, about 20 to 420
          setjoystickaxis(event.jaxis.axis, static_cast<uint16_t>(20 + (event.jaxis.value + 32768) * 400 / 65535));
        break;
      case SDL_JOYBUTTONDOWN:
      case SDL_JOYBUTTONUP:
        if (event.jbutton.button < 4) {
          uint8_t bit = static_cast<uint8_t>(1u << event.jbutton.button);
          setjoystickbuttons(static_cast<uint8_t>(event.type == SDL_JOYBUTTONDOWN ? m.joystick.buttons | bit
                                                                                   : m.joystick.buttons & ~bit));
        }
        break;
      // Forced, because the window needs drawing again even when the emulated screen has not
      // changed, and a new size moves the picture.
      case SDL_WINDOWEVENT: render(true); break;  // resized or uncovered
      default: break;
    }
  }

  // The window position mapped into the driver's coordinate ranges.
  void movemouse(int x, int y) {
    // shown is empty until the first render, and the divisions below would then be by zero.
    if (shown.w <= 0 || shown.h <= 0) return;
    const mousestate& mouse = m.mouse;
    // The ranges include both ends, hence the 1: 0 to 639 spans 640 positions. In a picture 960
    // wide starting at 0, a pointer at 480 becomes 480 * 640 / 960 = 320. A pointer on the black
    // borders falls outside the range and is clamped by setmouseposition.
    int spanx = mouse.maxx - mouse.minx + 1, spany = mouse.maxy - mouse.miny + 1;
    setmouseposition(mouse.minx + (x - shown.x) * spanx / shown.w, mouse.miny + (y - shown.y) * spany / shown.h);
  }

  void render(bool force) {
    auto time = hostclock::now();
    if (!force && time - lastframe < frameinterval) return;
    // Set before the comparison below, so an unchanged screen also waits a full interval before it
    // is fetched again.
    lastframe = time;
    screenimage image = screen();
    // An unchanged screen is not drawn again: scaling it costs far more than
    // comparing it, and a game waiting for a key must leave the host idle.
    if (!force && texture && image.width == texturewidth && image.height == textureheight &&
        image.pixels == lastpixels)
      return;
    lastpixels = image.pixels;
    // A texture has a fixed size, so a change of the screen's dimensions needs a new one.
    if (!texture || image.width != texturewidth || image.height != textureheight) {
      if (texture) lib.DestroyTexture(texture);
      texture = lib.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  image.width, image.height);
      texturewidth = image.width;
      textureheight = image.height;
    }
    // The last argument is the length of a row in bytes, four for each pixel.
    lib.UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4);
    int width, height;
    lib.GetRendererOutputSize(renderer, &width, &height);
    // The largest 4:3 rectangle that fits, centred. An output of 1000 by 600 gives min(1000, 800)
    // = 800 by 600 with borders of 100 at the sides; 600 by 720 gives 600 by 450 with 135 above
    // and below.
    shown.w = std::min(width, height * 4 / 3);
    shown.h = shown.w * 3 / 4;
    shown.x = (width - shown.w) / 2;
    shown.y = (height - shown.h) / 2;
    lib.SetRenderDrawColor(renderer, 0, 0, 0, 255);
    lib.RenderClear(renderer);
    lib.RenderCopy(renderer, texture, nullptr, &shown);
    lib.RenderPresent(renderer);
  }

  machine& m;
  const sdl::library& lib;
  SDL_Window* sdlwindow;
  SDL_Renderer* renderer;
  SDL_Texture* texture = nullptr;
  SDL_Joystick* joystick = nullptr;
  int texturewidth = 0, textureheight = 0;
  // The picture last sent to the texture, kept for the comparison in render.
  std::vector<uint32_t> lastpixels;
  SDL_Rect shown{0, 0, 0, 0};
  hostclock::time_point start = hostclock::now();
  hostclock::time_point lastpoll{}, lastframe{};
};

}  // namespace

// Returns nullptr when no visible window can be had. Each failure after a successful Init must
// call Quit itself, since no window object exists yet to do it.
std::unique_ptr<backend> makesdl(machine& m) {
  // Checked first, so that without a display the SDL library is not loaded from here.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return nullptr;
  const sdl::library* found = sdl::load();
  if (!found) return nullptr;
  const sdl::library& lib = *found;
  if (lib.Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) return nullptr;
  // SDL falls back on drivers that show nothing; a player would see no game.
  const char* driver = lib.GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy") {
    lib.Quit();
    return nullptr;
  }
  SDL_Window* w = lib.CreateWindow("Vortag", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                                   SDL_WINDOW_RESIZABLE);
  SDL_Renderer* r = w ? lib.CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (w && !r) r = lib.CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  // r is also null when the window itself failed, so this one test covers both.
  if (!r) {
    if (w) lib.DestroyWindow(w);
    lib.Quit();
    return nullptr;
  }
  return std::make_unique<window>(m, lib, w, r);
}

}  // namespace pc
