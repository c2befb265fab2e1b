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
consolestate state;
volatile sig_atomic_t redrawwanted = 0;

constexpr int handledsignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// ANSI foreground for the console's 16 colours (0-7 normal, 8-15 bright).
std::string sgr(uint8_t colour, bool underlined) {
  int code = colour < 8 ? 30 + colour : 90 + (colour - 8);
  return "\x1b[0;" + std::to_string(code) + ";40" + (underlined ? ";4m" : "m");
}

void writeraw(const char* text, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(STDOUT_FILENO, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}
void writeraw(const std::string& text) { writeraw(text.data(), text.size()); }

void enterrawmode() {
  if (!state.haveterminal) return;
  termios raw = state.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON | INLCR | IGNCR);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

// Only async-signal-safe calls: also runs from the signal handlers.
void restoreterminal() {
  static const char leave[] = "\x1b[0m\x1b[?25h\x1b[23;0t\r\n";
  writeraw(leave, sizeof leave - 1);
  if (state.haveterminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &state.saved);
}

void onsignal(int number) {
  restoreterminal();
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
    redrawwanted = 0;
    state.dirty.fill(true);
    out = "\x1b[?25l";
  }
  for (int r = 0; r < consolerows; ++r) {
    if (!state.dirty[r]) continue;
    state.dirty[r] = false;
    out += "\x1b[" + std::to_string(r + 1) + ";1H";
    int lastcolour = -1;
    bool lastunderline = false;
    for (const cell& c : state.cells[r]) {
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
  for (int r = 1; r < consolerows; ++r) state.cells[r - 1] = state.cells[r];
  state.cells[consolerows - 1].fill(cell{});
  state.dirty.fill(true);
}

void newline() {
  state.column = 0;
  if (++state.row == consolerows) {
    scrollup();
    state.row = consolerows - 1;
  }
}

void putcharacter(char character) {
  if (character == '\n') return newline();
  cell& c = state.cells[state.row][state.column];
  c = cell{character, state.colour, false};
  state.dirty[state.row] = true;
  if (++state.column == consolecolumns) newline();
}

// Reads what the terminal has ready; notes the end of the input.
void fillpending(int timeoutms) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, timeoutms) <= 0) return;
  char bytes[64];
  ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
  if (got > 0) {
    state.pending.append(bytes, static_cast<size_t>(got));
  } else if (got == 0 || (input.revents & (POLLHUP | POLLERR))) {
    state.inputended = true;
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
  if (state.pending.size() == 1) fillpending(30);
  if (state.pending.size() == 1) {
    state.pending.clear();
    return {keykind::escape, 0};
  }
  char introducer = state.pending[1];
  if (introducer == 'O' && state.pending.size() < 3) fillpending(30);
  if (introducer == 'O' && state.pending.size() >= 3) {
    char final = state.pending[2];
    state.pending.erase(0, 3);
    return {finalkey(final), 0};
  }
  if (introducer != '[') {
    state.pending.erase(0, 2);
    return {keykind::other, 0};
  }
  size_t end = 2;
  while (end < state.pending.size() && (state.pending[end] < 0x40 || state.pending[end] > 0x7e)) ++end;
  if (end == state.pending.size()) {  // incomplete: let the rest arrive
    fillpending(30);
    end = 2;
    while (end < state.pending.size() && (state.pending[end] < 0x40 || state.pending[end] > 0x7e)) ++end;
    if (end == state.pending.size()) {
      state.pending.clear();
      return {keykind::other, 0};
    }
  }
  std::string parameter = state.pending.substr(2, end - 2);
  char final = state.pending[end];
  state.pending.erase(0, end + 1);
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
      shown += static_cast<char>(code ^ 0x40);
    } else {
      shown += character;
    }
  }
  return shown;
}

void emit(const std::string& text) {
  if (!state.open) {
    std::cout << text << std::flush;
    return;
  }
  for (char character : text) putcharacter(character);
  present();
}

}  // namespace

void print(const std::string& text) { emit(visible(text)); }

void printline(const std::string& text) { emit(visible(text) + "\n"); }

void openconsole() {
  state.haveterminal = ::tcgetattr(STDIN_FILENO, &state.saved) == 0;
  installhandlers(true);
  enterrawmode();
  state.open = true;
  for (auto& row : state.cells) row.fill(cell{});
  state.row = state.column = 0;
  writeraw("\x1b[22;0t\x1b[?25l\x1b[0m\x1b[2J");
  state.dirty.fill(true);
  present();
}

void closeconsole() {
  if (!state.open) return;
  state.open = false;
  writeraw("\x1b[" + std::to_string(state.row + 1) + ";1H");
  restoreterminal();
  installhandlers(false);
}

void setwindowtitle(const std::string& title) {
  if (state.open) writeraw("\x1b]0;" + title + "\x07");
}

void settextcolour(uint8_t colour) { state.colour = colour & 15; }

int textrow() { return state.row + 1; }
int textcolumn() { return state.column + 1; }

void settextposition(int row, int column) {
  if (row >= 1 && row <= consolerows) state.row = row - 1;
  if (column >= 1 && column <= consolecolumns) state.column = column - 1;
}

void drawline(int x0, int x1, int y) {
  int row = y / cellheight;
  if (row < 0 || row >= consolerows) return;
  for (int column = x0 / cellwidth; column <= x1 / cellwidth; ++column) {
    if (column < 0 || column >= consolecolumns) continue;
    state.cells[row][column].underlined = true;
  }
  state.dirty[row] = true;
  if (state.open) present();
}

keypress readkeynowait() {
  if (state.pending.empty()) {
    if (state.inputended) return {keykind::closed, 0};
    fillpending(0);
    if (redrawwanted) present();
    if (state.pending.empty()) return {state.inputended ? keykind::closed : keykind::none, 0};
  }
  unsigned char first = static_cast<unsigned char>(state.pending[0]);
  if (first == 0x1b) return decodeescape();
  state.pending.erase(0, 1);
  if (first == '\r' || first == '\n') return {keykind::enter, 0};
  if (first == 0x7f || first == 0x08) return {keykind::backspace, 0};
  if (first >= ' ' && first <= '~') return {keykind::character, static_cast<char>(first)};
  return {keykind::other, 0};
}

void waitforinput() {
  if (!state.pending.empty() || state.inputended) return;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  ::poll(&input, 1, 100);
}

}  // namespace garage
