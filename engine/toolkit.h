// The small drawing routines that the front end's screens, the race's panels
// and the dialogs share: drawing targets and the reveal of a prepared picture,
// shadowed and outlined text, the dialog font, one-line text entry, bevelled
// frames, buttons, scroll bars, the blinking selection, and waiting.
#pragma once

#include <cstdint>
#include <span>

#include "engine/keyboard.h"
#include "engine/menuinput.h"
#include "platform/memory.h"

namespace engine::toolkit {

using keyboard::keycode;

// Screen-element colours of the buttons.
constexpr int buttonlight = 19, buttondark = 20, buttonfill = 21;

// Drawing targets: the displayed screen, or the current screen's picture
// window (320 by 200, off screen), each also cleared to colour 0.
void drawtoscreen();
void drawtoscreenclear();
void drawtobuffer();
void drawtobufferclear();
void setpicturewindow(pc::farptr window);
pc::farptr picturewindow();

// Puts a picture window on the screen at its stored position: at once, or in
// four dissolve passes that a key cuts short (the whole picture then appears
// at once); returns that key, or 0.
constexpr int16_t revealatonce = -2;
keycode flashsprite(pc::farptr window, int16_t mode);

// Text in the current font. The rectangle of the last shadowed or outlined
// text is kept for the callers that redraw under it.
struct textrect {
  int16_t left, right, top, bottom;
};
int16_t centrex(const char* text);
textrect shadowtext(const char* text, int16_t x, int16_t y, uint16_t colour, uint16_t shadow);
void outlinetext(const char* text, int16_t x, int16_t y, uint16_t colour, uint16_t outline);
textrect lasttextrect();

// The dialog font: made current, its glyph height kept for the dialogs'
// line height. The default font is "fontdef.fnt", loaded on first use.
void usefont(pc::farptr font);
void usedefaultfont();
uint16_t dialogglyphheight();

// One line of text typed at (x, y): up to `maximum` characters in a buffer
// of maximum + 1 bytes, trailing blanks removed. Returns the ending key (0
// when `timeout` ticks passed without a key; 0 ticks: no time-out).
keycode inputtext(char* buffer, uint16_t maximum, int16_t x, int16_t y, uint32_t timeout);

// Three nested outlines: the outer two lit at the top and left, dark at the
// bottom and right; the innermost in the middle colour.
void bevelframe(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t light, uint16_t middle,
                uint16_t dark);
// A filled button with three lit and dark outlines and its text (lines
// parted by "]") centred, 8 rows a line. Returns the text's length + 1, or
// 0 without text.
uint16_t drawbutton(const char* text, int16_t x, int16_t y, int16_t width, int16_t height, uint16_t light,
                    uint16_t dark, uint16_t fill, uint16_t textcolour);
// A scroll bar, vertical when it is at least as high as wide. Mode 0 draws
// it; mode 1 follows a mouse press on it (a step before or after the thumb,
// or a drag of the thumb) and draws it at the position it returns.
int16_t drawscrollbar(int mode, int16_t x, int16_t width, int16_t y, int16_t height, int16_t position,
                      int16_t visible, int16_t total);

// The blinking outline of a selected area: the second colour for the first
// half of each 60-tick period, the first for the second half. Advances the
// menus' idle count with the elapsed ticks it returns.
void resetblink();
uint16_t blinkrect(int index, std::span<const menuinput::area> areas, const uint16_t colours[2]);
uint32_t idleticks();

// 100 Hz ticks since the previous call (at most 65535).
uint16_t elapsedticks();
// Polls the input until the ticks have passed; a key ends it early.
keycode delayticks(uint16_t ticks);

}  // namespace engine::toolkit
