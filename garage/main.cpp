// Boxyard, the car garage tool: one command from the command line (batch
// mode), or an interactive prompt on the terminal.
#include <array>
#include <exception>
#include <string>

#include "garage/commands.h"
#include "garage/config.h"
#include "garage/console.h"
#include "garage/files.h"
#include "garage/inventory.h"
#include "garage/program.h"

namespace garage {
namespace {

constexpr const char* banner = "Boxyard 1.0";
constexpr size_t historysize = 10;
// After the two-character prompt, typing starts at column 3, so 70 characters end at column 72 and
// the cursor stays on the 80-column row.
constexpr size_t linelimit = 70;
constexpr uint8_t promptcolour = 10, typedcolour = 15, outputcolour = 7;  // on black

// A start-up problem the tool cannot go on with, or a batch command that
// failed. The exit code is nonzero so that a script sees the failure.
constexpr int failurecode = 1;

struct mainstate {
  std::array<std::string, historysize> commandhistory;  // [0] the newest
};
mainstate self;

// Leaves by throwing, so code after a call in startgarage can rely on the check having passed.
[[noreturn]] void fail(std::initializer_list<const char*> lines) {
  printline("");
  for (const char* line : lines) printline(line);
  printline("");
  endprogram(failurecode);
}

void startgarage() {
  loadconfig();
  const garageconfig& c = config();
  // The empty tests come first, so samefolder is not asked about an undefined folder.
  if (c.gamedir.empty() || c.garagedir.empty() || samefolder(c.gamedir, c.garagedir)) {
    fail({"Error: Vortag and garage directory are the same or undefined!",
          "       Edit bxyd.cfg to set them correctly."});
  }
  if (!writetest(c.gamedir)) {
    fail({"Error: Vortag directory not properly configured",
          "       Edit bxyd.cfg to select the right directory for it"});
  }
  if (!writetest(c.garagedir)) {
    // The result is not needed, because the second write test decides whether the folder is
    // usable.
    createfolder(c.garagedir);
    if (!writetest(c.garagedir)) {
      fail({"Error: The current garage directory is not accessible and could",
            "       not be created. Please edit bxyd.cfg to select a garage",
            "       directory that can be used"});
    }
    printline("");
    printline("Created garage directory at " + c.garagedir);
    printline("");
  }
  // The scan must come before the names, which are read from the files it finds.
  scancars();
  for (carentry& car : gamecars()) readcarname(car, c.gamedir);
  for (carentry& car : garagecars()) readcarname(car, c.garagedir);
}

void pushhistory(const std::string& line) {
  // Runs from the oldest entry down, so each line is copied before it is overwritten; the tenth
  // drops out.
  for (size_t i = historysize - 1; i > 0; --i) self.commandhistory[i] = self.commandhistory[i - 1];
  self.commandhistory[0] = line;
}

void redraw(const std::string& line, size_t cursor, int startrow, int startcolumn) {
  settextposition(startrow, startcolumn);
  // The blanks wipe the rest of a longer earlier line and its underline. A 10-character line from
  // column 3 gets 80 - 10 - 3 = 67 blanks, up to column 79.
  int blanks = consolecolumns - static_cast<int>(line.size()) - startcolumn;
  print(line + std::string(static_cast<size_t>(std::max(blanks, 0)), ' '));
  // Columns and cursor both count from 1, hence the 2: start column 3 with cursor 1 gives x = 16
  // to 23. On row 5 the line lies at y = 77, within the row's pixels 64 to 79.
  int x = (startcolumn + static_cast<int>(cursor) - 2) * cellwidth;
  drawline(x, x + cellwidth - 1, startrow * cellheight - 3);
}

// One key's edit of the line; false when the key changed nothing.
bool edit(const keypress& key, std::string& line, size_t& cursor, size_t& historyindex, size_t maximum) {
  // Index 0 stands for an empty line, so text typed before browsing is not brought back. The
  // cursor goes one past the end; it stays between 1 and line.size() + 1 throughout.
  auto fromhistory = [&](size_t index) {
    line = index == 0 ? "" : self.commandhistory[index - 1];
    cursor = line.size() + 1;
  };
  switch (key.kind) {
    case keykind::character:
      if (line.size() >= maximum) return true;
      line.insert(cursor - 1, 1, key.character);
      ++cursor;
      return true;
    case keykind::backspace:
      // With "abc" and the cursor at 3, the cursor becomes 2 and index 1, the 'b', is erased.
      if (cursor > 1) line.erase(--cursor - 1, 1);
      return true;
    case keykind::right:
      if (cursor <= line.size()) ++cursor;
      return true;
    case keykind::left:
      if (cursor > 1) --cursor;
      return true;
    case keykind::del:
      if (cursor <= line.size()) line.erase(cursor - 1, 1);
      return true;
    case keykind::home: cursor = 1; return true;
    case keykind::end: cursor = line.size() + 1; return true;
    case keykind::up:
      if (historyindex < historysize) fromhistory(++historyindex);
      return true;
    case keykind::down:
      if (historyindex > 0) fromhistory(--historyindex);
      return true;
    case keykind::escape:
      line.clear();
      cursor = 1;
      return true;
    default: return false;
  }
}

std::string readcommand(size_t maximum) {
  int startcolumn = textcolumn();
  int startrow = textrow();
  std::string line;
  size_t cursor = 1;
  size_t historyindex = 0;
  // Starts true so that the cursor is drawn before the first key.
  bool redrawdue = true;
  for (;;) {
    if (redrawdue) redraw(line, cursor, startrow, startcolumn);
    keypress key = readkeynowait();
    if (key.kind == keykind::enter) break;
    if (key.kind == keykind::closed) endprogram(0);  // no more keys will come
    redrawdue = edit(key, line, cursor, historyindex, maximum);
    // Sleeps only once no key is left, so keys that arrive together are handled without a pause.
    if (key.kind == keykind::none) waitforinput();
  }
  settextposition(startrow, startcolumn);
  // Reprinting removes the underline; the extra blanks cover the cursor cell just past the text.
  printline(line + "  ");
  return line;
}

int batchmode(const std::string& tail) {
  startgarage();
  printline(banner);
  printline("");
  runcommand(tail);
  return commandfailed() ? failurecode : 0;
}

[[noreturn]] void interactivemode() {
  // Opened before startgarage so that start-up messages appear on the console too.
  openconsole();
  setwindowtitle(banner);
  settextcolour(typedcolour);
  printline(banner);
  printline("");
  startgarage();
  // Only an exception ends this loop, such as the programend thrown when the input closes.
  for (;;) {
    settextcolour(promptcolour);
    print("@>");
    settextcolour(typedcolour);
    std::string line = readcommand(linelimit);
    settextcolour(outputcolour);
    runcommand(line);
    // Recorded after the run, so a command that throws never enters the history; empty lines do.
    pushhistory(line);
  }
}

}  // namespace
}  // namespace garage

int main(int argc, char** argv) {
  std::string tail;
  // Arguments are joined with single blanks, so shell quoting is lost: a "b c" arrives as a b c.
  for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);
  int code = 0;
  try {
    // interactivemode never returns; the 0 only gives both branches the type int.
    code = tail.empty() ? (garage::interactivemode(), 0) : garage::batchmode(tail);
  } catch (const garage::programend& end) {
    code = end.code;
  } catch (const std::exception& problem) {  // out of memory and the like
    garage::printline(std::string("Error: ") + problem.what());
    code = 1;
  }
  // Both handlers fall through to here, so the console is closed before the exit code is returned.
  garage::closeconsole();
  return code;
}
