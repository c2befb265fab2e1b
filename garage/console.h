// Boxyard's console. Batch mode prints plain lines on standard output. The
// interactive console is an 80 by 30 cell screen drawn on the terminal with
// ANSI sequences: text colours, the window title, an underline cursor drawn
// as a line under a cell, and raw keys read without waiting. The terminal is
// put back on every way out, signals included.
#pragma once

#include <cstdint>
#include <string>

namespace garage {

inline constexpr int consolecolumns = 80;
inline constexpr int consolerows = 30;
inline constexpr int cellwidth = 8;    // pixels, for the line drawing
inline constexpr int cellheight = 16;

// Output of every module: on the console when it is open, else on stdout;
// control characters come out as "^" and a character.
void print(const std::string& text);  // no line end
void printline(const std::string& text);

void openconsole();
void closeconsole();
void setwindowtitle(const std::string& title);
void settextcolour(uint8_t colour);  // 7 light grey, 10 light green, 15 white

// 1-based text position of the console.
int textrow();
int textcolumn();
void settextposition(int row, int column);

// A horizontal line of pixels x0..x1 on pixel row y in the current text
// colour; on the terminal it underlines the cells it crosses. Printing over a
// cell removes it.
void drawline(int x0, int x1, int y);

enum class keykind {
  none, character, backspace, left, right, up, down, home, end, del, escape, enter,
  other, closed  // closed: the input has ended and no key will come
};
struct keypress {
  keykind kind = keykind::none;
  char character = 0;
};

// The next key if one is there; never waits.
keypress readkeynowait();
// The idle point of a polling loop: sleeps until a key may be there.
void waitforinput();

}  // namespace garage
