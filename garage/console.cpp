/*
 * Emulates a fixed-size text screen on a terminal and decodes its key bytes. Printed text passes
 * through visible and lands in a grid of cells; present then sends only the rows marked dirty.
 * Keys travel the other way, from fillpending into a byte buffer that readkeynowait takes apart.
 * openconsole must run first for any of the drawing to show, and until then text goes straight to
 * standard output. closeconsole and the signal handlers give the terminal back its saved settings.
 */
#include "garage/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace garage {

namespace {

struct cell {
  char character = ' ';
  uint8_t colour = 7;
  bool underlined = false;
};

struct consolestate {
  bool open = false;
  std::array<std::array<cell, consolecolumns>, consolerows> cells{};
  std::array<bool, consolerows> dirty{};
  int row = 0;  // 0-based inside
  int column = 0;
  uint8_t colour = 7;
  bool haveterminal = false;
  termios saved{};
  std::string pending;  // key bytes read but not yet decoded
  bool inputended = false;
};
consolestate self;
// Set in a signal handler and acted on later by present, as building strings is not allowed inside
// a handler.
volatile sig_atomic_t redrawwanted = 0;

constexpr int handledsignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// ANSI foreground for the console's 16 colours (0-7 normal, 8-15 bright).
std::string sgr(uint8_t colour, bool underlined) {
  // Colour 4 gives 34 and colour 12 gives 90 + 4 = 94. The leading 0 resets all attributes, so an
  // earlier underline does not carry over.
  int code = colour < 8 ? 30 + colour : 90 + (colour - 8);
  return "\x1b[0;" + std::to_string(code) + ";40" + (underlined ? ";4m" : "m");
}

void writeraw(const char* text, size_t size) {
  while (size > 0) {
    // write may take only part of the text, so the loop sends the remainder. On an error the rest
    // is dropped.
    ssize_t n = ::write(STDOUT_FILENO, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}
void writeraw(const std::string& text) { writeraw(text.data(), text.size()); }

void enterrawmode() {
  if (!self.haveterminal) return;
  termios raw = self.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON | INLCR | IGNCR);
  // ISIG is left on, so Ctrl-C still raises a signal and the handlers can restore the terminal.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

// Only async-signal-safe calls: also runs from the signal handlers.
void restoreterminal() {
  // Resets the colours, shows the cursor and brings back the window title that openconsole saved.
  // The size passed below leaves out the closing zero byte.
  static const char leave[] = "\x1b[0m\x1b[?25h\x1b[23;0t\r\n";
  writeraw(leave, sizeof leave - 1);
  if (self.haveterminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &self.saved);
}

void onsignal(int number) {
  restoreterminal();
  // With the default action back in place, the repeated signal ends the process, and its parent
  // sees the true cause.
  std::signal(number, SIG_DFL);
  std::raise(number);
}

void onstop(int) {
  int saved = errno;
  restoreterminal();
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  // Running again after the stop.
  std::signal(SIGTSTP, onstop);
  enterrawmode();
  redrawwanted = 1;
  errno = saved;
}

void installhandlers(bool on) {
  for (int number : handledsignals) std::signal(number, on ? onsignal : SIG_DFL);
  std::signal(SIGTSTP, on ? onstop : SIG_DFL);
}

void present() {
  std::string out;
  if (redrawwanted) {  // back from a stop: the terminal shows other things now
    // Cleared before drawing, so a stop during the drawing asks for another redraw.
    redrawwanted = 0;
    self.dirty.fill(true);
    out = "\x1b[?25l";
  }
  for (int r = 0; r < consolerows; ++r) {
    if (!self.dirty[r]) continue;
    self.dirty[r] = false;
    out += "\x1b[" + std::to_string(r + 1) + ";1H";
    // No cell has this colour, so each row starts with its own colour sequence and does not depend
    // on what was drawn before it.
    int lastcolour = -1;
    bool lastunderline = false;
    for (const cell& c : self.cells[r]) {
      if (c.colour != lastcolour || c.underlined != lastunderline) {
        out += sgr(c.colour, c.underlined);
        lastcolour = c.colour;
        lastunderline = c.underlined;
      }
      out += c.character;
    }
  }
  writeraw(out);
}

void scrollup() {
  for (int r = 1; r < consolerows; ++r) self.cells[r - 1] = self.cells[r];
  self.cells[consolerows - 1].fill(cell{});
  self.dirty.fill(true);
}

void newline() {
  self.column = 0;
  if (++self.row == consolerows) {
    scrollup();
    self.row = consolerows - 1;
  }
}

void putcharacter(char character) {
  if (character == '\n') return newline();
  cell& c = self.cells[self.row][self.column];
  c = cell{character, self.colour, false};
  self.dirty[self.row] = true;
  // Wrapping at once keeps column within the row for the next write. A text that fills the row
  // exactly and then ends in "\n" therefore moves down two rows.
  if (++self.column == consolecolumns) newline();
}

// Reads what the terminal has ready; notes the end of the input.
void fillpending(int timeoutms) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, timeoutms) <= 0) return;
  char bytes[64];
  ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
  if (got > 0) {
    // Bytes are appended, since an escape sequence can arrive in several reads.
    self.pending.append(bytes, static_cast<size_t>(got));
  } else if (got == 0 || (input.revents & (POLLHUP | POLLERR))) {
    self.inputended = true;
  }
}

keykind tildekey(const std::string& parameter) {
  if (parameter == "1" || parameter == "7") return keykind::home;
  if (parameter == "4" || parameter == "8") return keykind::end;
  if (parameter == "3") return keykind::del;
  return keykind::other;
}

keykind finalkey(char final) {
  switch (final) {
    case 'A': return keykind::up;
    case 'B': return keykind::down;
    case 'C': return keykind::right;
    case 'D': return keykind::left;
    case 'H': return keykind::home;
    case 'F': return keykind::end;
    default: return keykind::other;
  }
}

// Decodes one escape sequence at the front of the pending bytes: CSI
// (parameters, then a final byte) or SS3 (one final byte). A lone Esc is the
// Esc key once no more bytes follow shortly.
keypress decodeescape() {
  if (self.pending.size() == 1) fillpending(30);
  if (self.pending.size() == 1) {
    self.pending.clear();
    return {keykind::escape, 0};
  }
  char introducer = self.pending[1];
  if (introducer == 'O' && self.pending.size() < 3) fillpending(30);
  if (introducer == 'O' && self.pending.size() >= 3) {
    char final = self.pending[2];
    self.pending.erase(0, 3);
    return {finalkey(final), 0};
  }
  if (introducer != '[') {
    self.pending.erase(0, 2);
    return {keykind::other, 0};
  }
  // Looks for the final byte, 0x40 to 0x7e. In "\x1b[3~" the "3" is passed over and "~" is found
  // at 3, so the parameter is "3" and four bytes are removed.
  size_t end = 2;
  while (end < self.pending.size() && (self.pending[end] < 0x40 || self.pending[end] > 0x7e)) ++end;
  if (end == self.pending.size()) {  // incomplete: let the rest arrive
    fillpending(30);
    end = 2;
    while (end < self.pending.size() && (self.pending[end] < 0x40 || self.pending[end] > 0x7e)) ++end;
    if (end == self.pending.size()) {
      self.pending.clear();
      return {keykind::other, 0};
    }
  }
  std::string parameter = self.pending.substr(2, end - 2);
  char final = self.pending[end];
  self.pending.erase(0, end + 1);
  if (final == '~') return {tildekey(parameter), 0};
  return {finalkey(final), 0};
}

// Control characters shown as "^" and a character ("^[" for Esc), so that no
// text, a car's name read from its file least of all, can move the cursor or
// send the terminal a command.
std::string visible(const std::string& text) {
  std::string shown;
  for (char character : text) {
    auto code = static_cast<unsigned char>(character);
    if (code < 0x20 || code == 0x7F) {
      shown += '^';
      // Flipping this bit gives the printable partner: 0x1B becomes 0x5B, "[", and 0x7F becomes
      // 0x3F, "?".
      shown += static_cast<char>(code ^ 0x40);
    } else {
      shown += character;
    }
  }
  return shown;
}

void emit(const std::string& text) {
  if (!self.open) {
    std::cout << text << std::flush;
    return;
  }
  for (char character : text) putcharacter(character);
  present();
}

}  // namespace

void print(const std::string& text) { emit(visible(text)); }

// The newline is added after visible, which would otherwise show it as "^J".
void printline(const std::string& text) { emit(visible(text) + "\n"); }

void openconsole() {
  // Must come before enterrawmode, which starts from the saved settings. It fails when the input
  // is not a terminal, and the settings are then left alone.
  self.haveterminal = ::tcgetattr(STDIN_FILENO, &self.saved) == 0;
  installhandlers(true);
  enterrawmode();
  self.open = true;
  for (auto& row : self.cells) row.fill(cell{});
  self.row = self.column = 0;
  writeraw("\x1b[22;0t\x1b[?25l\x1b[0m\x1b[2J");
  self.dirty.fill(true);
  present();
}

void closeconsole() {
  if (!self.open) return;
  self.open = false;
  // Moves the cursor to the current text row, so the line break in restoreterminal puts whatever
  // follows below the text.
  writeraw("\x1b[" + std::to_string(self.row + 1) + ";1H");
  restoreterminal();
  installhandlers(false);
}

void setwindowtitle(const std::string& title) {
  if (self.open) writeraw("\x1b]0;" + title + "\x07");
}

// Keeps the colour within the 0 to 15 that sgr expects; 17 becomes 1.
void settextcolour(uint8_t colour) { self.colour = colour & 15; }

int textrow() { return self.row + 1; }
int textcolumn() { return self.column + 1; }

void settextposition(int row, int column) {
  // Positions count from 1. Each coordinate is checked separately, so (0, 5) changes only the
  // column.
  if (row >= 1 && row <= consolerows) self.row = row - 1;
  if (column >= 1 && column <= consolecolumns) self.column = column - 1;
}

void drawline(int x0, int x1, int y) {
  int row = y / cellheight;
  if (row < 0 || row >= consolerows) return;
  // Pixels become cells by division, and the line is shown as underlining. A character written to
  // such a cell later removes it.
  for (int column = x0 / cellwidth; column <= x1 / cellwidth; ++column) {
    if (column < 0 || column >= consolecolumns) continue;
    self.cells[row][column].underlined = true;
  }
  self.dirty[row] = true;
  if (self.open) present();
}

keypress readkeynowait() {
  if (self.pending.empty()) {
    if (self.inputended) return {keykind::closed, 0};
    fillpending(0);
    if (redrawwanted) present();
    // The end of input is reported only after the buffered bytes are used up, and then on each
    // further call.
    if (self.pending.empty()) return {self.inputended ? keykind::closed : keykind::none, 0};
  }
  unsigned char first = static_cast<unsigned char>(self.pending[0]);
  if (first == 0x1b) return decodeescape();
  self.pending.erase(0, 1);
  if (first == '\r' || first == '\n') return {keykind::enter, 0};
  if (first == 0x7f || first == 0x08) return {keykind::backspace, 0};
  if (first >= ' ' && first <= '~') return {keykind::character, static_cast<char>(first)};
  return {keykind::other, 0};
}

// Waits at most 100 ms, so callers need a loop. Once the input has ended it returns at once, and
// that loop has to stop on keykind::closed.
void waitforinput() {
  if (!self.pending.empty() || self.inputended) return;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  ::poll(&input, 1, 100);
}

}  // namespace garage
