/*
 * Turns a typed line into work on the car inventory or the configuration and prints the outcome.
 * runcommand splits the line with parseline, looks the word up in commandtable and calls the
 * handler with the arguments. Handlers that need a fixed number of arguments check it with usage
 * first, and car lists are expanded through idsof. Handlers return nothing: failures gather in one
 * shared state that commandfailed reads afterwards. Those that change groups or locks edit
 * config() in place and then call save, while groupthese and sweep do their work by running
 * further command lines.
 */
#include "garage/commands.h"

#include <functional>
#include <map>

#include "garage/cars.h"
#include "garage/config.h"
#include "garage/console.h"
#include "garage/inventory.h"
#include "garage/program.h"
#include "garage/text.h"

namespace garage {

namespace {

constexpr size_t namecolumn = 30;

using arguments = std::vector<std::string>;

// Shared by all handlers. Nothing sets failed back to false, so an early failure still shows after
// later commands have succeeded.
struct commandstate {
  bool failed = false;    // a command could not do what it was asked
  bool sweeping = false;  // "only" is moving cars: a locked car stays by design
};
commandstate self;

void fail() { self.failed = true; }

// saveconfig has already printed the reason, so only the flag is added here. The change stays in
// memory even when the write fails.
void save() {
  if (!saveconfig()) fail();
}

// Lets a command run without arguments: the list commands fall back to "*", help and resolve to an
// empty string. Arguments after the first are ignored.
std::string firstor(const arguments& args, const std::string& fallback) {
  return args.empty() ? fallback : args[0];
}

// Takes off one leading "#", so that a group can be named as it is in car lists: "#mycars" and
// "mycars" both give "mycars".
std::string withouthash(const std::string& name) {
  return !name.empty() && name.front() == '#' ? name.substr(1) : name;
}

// The ids of a resolved car list; once the empty id when there is none,
// so that every command reports on it.
std::vector<std::string> idsof(const std::string& carlist) {
  // Filled completely before a command starts its loop, so cars moved or groups changed by that
  // loop do not alter the ids it goes through.
  std::vector<std::string> ids;
  for (const std::string& part : splitcommas(resolvecars(carlist))) ids.push_back(trim(part));
  return ids;
}

// The group's index, or -1 once the user has been told there is none.
int knowngroup(const std::string& name) {
  // Callers must return on a negative result, because they use the index directly in grouplist[].
  // The message and the failure flag are already dealt with here.
  int index = findgroup(name);
  if (index < 0) {
    printline("Group not found: " + name);
    printline("");
    fail();
  }
  return index;
}

// Returns true when the count is wrong, so callers leave on true. It has to run before args[0] or
// args[1] is read, as a short vector has no such element.
bool usage(const arguments& args, size_t wanted, const std::string& line) {
  if (args.size() == wanted) return false;
  printline(line);
  printline("");
  fail();
  return true;
}

// 1 gives "1 group", while 0 and 2 give "0 groups" and "2 groups".
std::string plural(size_t n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string packedmark(const std::string& file) {
  // Lower-cased first, so "A.PVS" counts as packed just like "a.pvs".
  std::string name = lower(file);
  for (const char* extension : {".pvs", ".p3s", ".pre"}) {
    if (endswith(name, extension)) return " (packed)";
  }
  return " (unpacked)";
}

std::string groupsholding(const std::string& id) {
  std::string names;
  for (const groupentry& group : config().grouplist) {
    if (!contains(lower(group.cars), id)) continue;
    if (!names.empty()) names += ", ";
    names += group.name;
  }
  return names.empty() ? "None" : names;
}

void showcar(const carentry& car, const std::string& place) {
  printline("Car name: " + car.name);
  printline("Car ID:   " + upper(car.id));
  printline("Found in: " + place);
  printline("Groups:   " + groupsholding(car.id));
  printline("Files:    " + std::to_string(car.filecount));
  for (const std::string& file : car.files) {
    // Empty names are passed over. The number printed above comes from filecount, not from this
    // loop.
    if (!file.empty()) printline("  - " + file + packedmark(file));
  }
  printline("");
}

void cars(const arguments&) {
  printline(std::to_string(gamecars().size()) + " cars ready for Vortag");
  printline(std::to_string(garagecars().size()) + " cars parked");
  // A car present in both places counts twice in this total.
  printline(std::to_string(gamecars().size() + garagecars().size()) + " total cars");
  const std::string& list = config().lockedlist;
  if (!list.empty()) {
    // One more than the number of commas: "coun,jagu" has one comma and gives 2. The empty list is
    // kept out by the test above, since it would give 1.
    printline(std::to_string(std::count(list.begin(), list.end(), ',') + 1) + " locked");
  }
  printline("");
}

void dirs(const arguments&) {
  printline("Vortag directory: " + config().gamedir);
  printline("Garage directory: " + config().garagedir);
  printline("");
}

void car(const arguments& args) {
  if (usage(args, 1, "Use: car <carid>")) return;
  const std::string& a = args[0];
  if (a.find(',') != std::string::npos) {
    printline("Only a single car ID allowed for this command");
    printline("");
    return fail();
  }
  // Vortag is searched first, so a car present in both places is shown only as the one found
  // there.
  if (int i = findcar(gamecars(), a); i >= 0) return showcar(gamecars()[i], "Vortag");
  if (int i = findcar(garagecars(), a); i >= 0) return showcar(garagecars()[i], "Garage");
  printline("Car not found: " + a);
  printline("");
  fail();
}

std::string listline(const carentry& car, const std::string& place) {
  std::string name = car.name;
  // Pads short names so that the ids line up. A longer name is not cut; it pushes its id to the
  // right.
  if (name.size() < namecolumn) name.resize(namecolumn, ' ');
  // The "!" marks a car whose file count is anything other than 4.
  return name + upper(car.id) + (car.filecount == 4 ? "   " : "!  ") + place;
}

void listcars(const arguments& args, bool game, bool garage) {
  size_t found = 0;
  for (const std::string& id : idsof(firstor(args, "*"))) {
    // When both places are searched, a car present in both gives one line, the Vortag one, and
    // adds 1 to found. With game false, the garage is tried even if the car is also in Vortag.
    if (int i = findcar(gamecars(), id); game && i >= 0) {
      printline(listline(gamecars()[i], "Vortag"));
    } else if (int j = findcar(garagecars(), id); garage && j >= 0) {
      printline(listline(garagecars()[j], "Garage"));
    } else {
      continue;
    }
    ++found;
  }
  if (found == 0) printline("No cars found");
  else if (found == 1) printline("1 car found");
  else printline(std::to_string(found) + " cars found");
  printline("");
}

// Calls movecar with one id at a time, so each car gets its own result line and a failure does not
// keep the remaining cars from being tried.
void move(const arguments& args, int direction, const std::string& usageline) {
  if (usage(args, 1, usageline)) return;
  bool parking = direction == parkdirection;
  for (const std::string& id : idsof(args[0])) {
    int result = movecar(id, direction);
    // A locked car is a failure when the user asked for the move directly. During "only" its
    // message is still printed below, but the flag is left alone.
    if (result != moved && !(result == locked && self.sweeping)) fail();
    switch (result) {
      case moved: printline((parking ? "Successfully parked " : "Successfully retrieved ") + id); break;
      case notfound: printline("Car not found: " + id); break;
      case somefailed: printline(parking ? "Some cars parked" : "Some cars retrieved"); break;
      case locked:
        printline((parking ? "Car is locked and cannot be parked: " : "Car is locked and cannot be retrieved: ") + id);
        break;
      case movefailed: break;  // the reason is printed already
      default: printline("Unknown error");
    }
  }
  printline("");
}

void groups(const arguments&) {
  for (const groupentry& group : config().grouplist) printline(group.name);
  printline("");
  printline(plural(config().grouplist.size(), "group"));
  printline("");
}

void group(const arguments& args) {
  if (usage(args, 1, "Please specify a group name")) return;
  std::string g = withouthash(args[0]);
  int index = knowngroup(g);
  if (index < 0) return;
  size_t found = 0;
  for (const std::string& part : splitcommas(config().grouplist[index].cars)) {
    std::string entry = lower(trim(part));
    int ingame = findcar(gamecars(), entry);
    // Both places are looked up independently. A car found in both prints two lines, adds 2 to
    // found and brings up the warning.
    int ingarage = findcar(garagecars(), entry);
    if (ingame >= 0) {
      printline(gamecars()[ingame].name + " (" + upper(entry) + ") - Found in Vortag");
      ++found;
    }
    if (ingarage >= 0) {
      printline(garagecars()[ingarage].name + " (" + upper(entry) + ") - Found in garage");
      ++found;
    }
    if (ingame >= 0 && ingarage >= 0) printline("Warning: Car duplicated!!!");
    if (ingame < 0 && ingarage < 0) printline(upper(entry) + " - Car not found");
  }
  printline("");
  printline(std::to_string(found) + " cars found");
  printline("");
}

// False, with the reason printed, when no group of that name can be made.
bool cancreategroup(const std::string& g) {
  if (!groupnamewritable(g)) {
    printline("Invalid group name: " + g);
    return false;
  }
  // With 50 groups stored, another is refused here, because addgroup would leave it out when the
  // file is next loaded.
  if (config().grouplist.size() >= grouplimit) {
    printline("Too many groups, cannot create group " + g);
    return false;
  }
  return true;
}

void addto(const arguments& args) {
  if (usage(args, 2, "Use: addto <group> <carid>")) return;
  const std::string& g = args[0];
  // Unlike in removefrom, -1 does not end the command: the first valid id then creates the group.
  int index = findgroup(g);
  for (const std::string& id : idsof(args[1])) {
    // The empty id that idsof gives for a list matching nothing also ends here, so the user sees a
    // message instead of silence.
    if (id.size() != idlength || hascontrol(id)) {
      printline("invalid car id: " + id);
      fail();
    } else if (index >= 0 && contains(lower(config().grouplist[index].cars), id)) {
      printline("Car " + id + " is already present in group " + g);
    } else if (index >= 0) {
      config().grouplist[index].cars += "," + lower(id);
      printline("Added " + id + " to " + g);
    } else if (cancreategroup(g)) {
      config().grouplist.push_back({lower(g), lower(id)});
      // Points at the group just made, so the remaining ids join it. For ids "pmin" and "jagu" and
      // a new group, the first pass creates it with "pmin" and the second appends, leaving
      // "pmin,jagu".
      index = static_cast<int>(config().grouplist.size()) - 1;
      printline("Created group " + g + " with car " + id);
    } else {
      fail();
    }
  }
  printline("");
  // Written once after the loop rather than for each id, and also when nothing was added.
  save();
}

// Rebuilds the list from the entries that differ from the id as a whole, so repeated entries of
// that id go too. The kept entries come out trimmed and in lower case. An empty result tells
// removefrom that the group has no cars left.
std::string without(const std::string& list, const std::string& id) {
  std::vector<std::string> kept;
  for (const std::string& part : splitcommas(list)) {
    std::string entry = lower(trim(part));
    if (entry != id) kept.push_back(entry);
  }
  return joincommas(kept);
}

void removefrom(const arguments& args) {
  if (usage(args, 2, "Use: removefrom/rf <group> <carid>")) return;
  const std::string& g = args[0];
  int index = knowngroup(g);
  if (index < 0) return;
  for (const std::string& id : idsof(args[1])) {
    // Taken afresh on each pass. After the erase below, this reference no longer stands for the
    // group, so it must not be used again.
    std::string& list = config().grouplist[index].cars;
    if (id.size() != idlength) {
      printline("invalid car id: " + id);
      fail();
    } else if (!contains(lower(list), id)) {
      printline("Car " + id + " was not in that group");
    } else if (std::string rest = without(list, id); rest.empty()) {
      config().grouplist.erase(config().grouplist.begin() + index);
      printline("Removed group " + g);
      // The index now belongs to the next group or lies past the end, so the remaining ids must
      // not be handled.
      break;
    } else {
      list = rest;
      printline("Removed " + id + " from group " + g);
    }
  }
  printline("");
  save();
}

void delgroup(const arguments& args) {
  if (usage(args, 1, "Use: delgroup|rmgroup <group>")) return;
  std::string g = withouthash(args[0]);
  int index = knowngroup(g);
  if (index < 0) return;
  // Later groups move up one place, which makes index useless from here on.
  config().grouplist.erase(config().grouplist.begin() + index);
  save();
  printline("Removed group " + g);
  printline("");
}

void groupthese(const arguments& args) {
  if (usage(args, 1, "Use: groupthese|gs <group>")) return;
  if (gamecars().empty()) {
    printline("No cars to add to group");
    printline("");
    return;
  }
  std::vector<std::string> ids;
  // The ids are copied out first, so the loop below does not walk the inventory itself while other
  // commands run.
  for (const carentry& car : gamecars()) ids.push_back(car.id);
  // The first of these creates the group if it does not exist yet, with the name and limit checks
  // of addto. Cars already in the group only get a message.
  for (const std::string& id : ids) runcommand("addto " + args[0] + " " + id);
  save();
}

// Runs the command for every car of the inventory whose membership in the
// list is as wanted; a car that leaves the inventory lets the next one move
// into its place, so each car is looked at once.
void sweep(std::vector<carentry>& cars, const std::string& list, bool members, const std::string& command) {
  size_t place = 0;
  while (place < cars.size()) {
    std::string id = cars[place].id;
    if (contains(list, id) != members) {
      ++place;
      continue;
    }
    runcommand(command + " " + id);
    // Say place 1 holds b and c follows. If b is moved, c now stands at place 1 and place must not
    // advance. If b stays, for instance because it is locked, its id is still there and place goes
    // on to 2; without this step the loop would try b forever.
    if (place < cars.size() && cars[place].id == id) ++place;
  }
}

void only(const arguments& args) {
  if (usage(args, 1, "Use: only <group>")) return;
  std::string g = withouthash(args[0]);
  int index = knowngroup(g);
  if (index < 0) return;
  std::string list = lower(config().grouplist[index].cars);
  // Has to be false again at the end, or a later "park" of a locked car would not count as a
  // failure.
  self.sweeping = true;
  // The cars parked here are not in the list, so the second sweep, which brings only members,
  // leaves them in the garage.
  sweep(gamecars(), list, false, "park");
  sweep(garagecars(), list, true, "bring");
  self.sweeping = false;
}

// The checks lock and unlock share; false when a message was printed.
bool lockable(const std::string& a) {
  // Tested before the length, so that a comma list gets its own message and not the one about an
  // invalid id.
  if (a.find(',') != std::string::npos) {
    printline("Only one car ID allowed for this command");
  } else if (a.size() != idlength || hascontrol(a)) {
    printline("Invalid car ID: " + upper(a));
  } else {
    return true;
  }
  printline("");
  fail();
  return false;
}

void lock(const arguments& args) {
  if (usage(args, 1, "Use: lock <carID>")) return;
  // Lower-cased before the search and the append, because lockedlist is kept in lower case.
  std::string a = lower(trim(args[0]));
  if (!lockable(a)) return;
  std::string& list = config().lockedlist;
  if (contains(list, a)) {
    printline("Car already locked: " + upper(a));
    printline("");
    return;
  }
  // The comma is added only between entries: an empty list becomes "pmin", while "coun" becomes
  // "coun,pmin".
  list += (list.empty() ? "" : ",") + a;
  printline("Locked " + upper(a));
  printline("");
  save();
}

void unlock(const arguments& args) {
  if (usage(args, 1, "Use: lock <carID>")) return;
  std::string a = lower(trim(args[0]));
  if (!lockable(a)) return;
  std::string& list = config().lockedlist;
  if (!contains(list, a)) {
    printline("Car already unlocked: " + upper(a));
    printline("");
    return;
  }
  list.erase(list.find(a), a.size());
  // Erasing the id leaves its commas behind. Taking jagu out of "coun,jagu,fgto" gives
  // "coun,,fgto", and one comma goes here. The next two lines handle an id that stood last,
  // leaving "coun,", or first, leaving ",fgto".
  if (size_t doubled = list.find(",,"); doubled != std::string::npos) list.erase(doubled, 1);
  if (!list.empty() && list.back() == ',') list.pop_back();
  if (!list.empty() && list.front() == ',') list.erase(0, 1);
  printline("Unlocked car: " + upper(a));
  printline("");
  save();
}

void lockedcars(const arguments&) {
  const std::string& list = config().lockedlist;
  printline(list.empty() ? "No cars locked" : "Locked cars: " + list);
  printline("");
}

void version(const arguments&) {
  printline("Boxyard v1.1 - the Vortag car garage, by the Vortag team");
  printline("");
}

void resolve(const arguments& args) {
  printline(resolvecars(firstor(args, "")));
  printline("");
}

constexpr const char* filterhelp[] = {
    "Most commands in which a car o more can be specified,",
    "where you see a parameter like <car(s)> can use any of",
    "the following:",
    "",
    "- A single car ID, e.g.: pmin",
    "- A group preceeded by a # sign, e.g.: #mycars",
    "- A filter such as: Porsche*",
    "- A comma-separated list of any of the above: jagu,*n,#orig,fgto",
    "",
    "Comma-separated lists are called ad-hoc groups in contrast",
    "to referenced groups, which are preceeded by a #.",
    "Filters can be of either of the forms:",
    "",
    "*xyz - ending in xyz",
    "xyz* - beginning with xyz",
    "*xyz* - containing xyz",
    "xyz - also containing xyz (as long as length is not 4)",
    "",
    "Four characters in a row will be assumed to be a car ID",
};

// Plain text with no tie to commandtable: a command added to the table shows up in the help only
// when a line is added here as well.
constexpr const char* commandhelp[] = {
    "addto <group> <car(s)> - Add car(s) to group",
    "car <carID> - Display information about a car",
    "cars - Display number of cars in Vortag & garage",
    "delgroup|rmgroup <group> - Delete a group",
    "dirs - Display current directories",
    "exit|quit - Leave Boxyard",
    "group|g <group> - List cars in group",
    "groups|gs - List groups",
    "groupthese|gt <group> - Add all cars currently in Vortag to group",
    "lg|lp <car(s)> - List cars among the ones in the garage",
    "list|l <car(s)> - List cars among all available",
    "lock <carID> - Lock car",
    "locked - List locked car IDs",
    "ls <car(s)> - List cars among those ready in Vortag",
    "only <group> - Bring all cars in group and park all others",
    "park <car(s)> - Park car(s) in garage",
    "removefrom|rf <group> <car(s)> - Remove car(s) from group",
    "retrieve|bring <car(s)> - Bring car(s) back to Vortag",
    "unlock <carID> - Unlock car",
};

void help(const arguments& args) {
  if (lower(firstor(args, "")) == "filters") {
    for (const char* line : filterhelp) printline(line);
    printline("");
    return;
  }
  for (const char* line : commandhelp) printline(line);
  printline("");
  printline("Type 'help filters' for more information on car lists");
  printline("");
}

void leave(const arguments&) { endprogram(0); }

using command = std::function<void(const arguments&)>;

// Built at the first call and then kept. Keys must be lower case, because parseline lower-cases
// the word before the lookup. An alias is an entry of its own, and the lambdas supply the extra
// parameters of listcars and move.
const std::map<std::string, command>& commandtable() {
  static const std::map<std::string, command> table = {
      {"cars", cars},
      {"dirs", dirs},
      {"car", car},
      {"list", [](const arguments& a) { listcars(a, true, true); }},
      {"l", [](const arguments& a) { listcars(a, true, true); }},
      {"ls", [](const arguments& a) { listcars(a, true, false); }},
      {"lp", [](const arguments& a) { listcars(a, false, true); }},
      {"lg", [](const arguments& a) { listcars(a, false, true); }},
      {"park", [](const arguments& a) { move(a, parkdirection, "Use: park <carID>"); }},
      {"retrieve", [](const arguments& a) { move(a, 1, "Use: retrieve|bring <carID>"); }},
      {"bring", [](const arguments& a) { move(a, 1, "Use: retrieve|bring <carID>"); }},
      {"groups", groups},
      {"gs", groups},
      {"group", group},
      {"g", group},
      {"addto", addto},
      {"removefrom", removefrom},
      {"rf", removefrom},
      {"delgroup", delgroup},
      {"rmgroup", delgroup},
      {"groupthese", groupthese},
      {"gt", groupthese},
      {"only", only},
      {"lock", lock},
      {"unlock", unlock},
      {"locked", lockedcars},
      {"version", version},
      {"ver", version},
      {"resolve", resolve},
      {"help", help},
      {"exit", leave},
      {"quit", leave},
  };
  return table;
}

std::string trimend(const std::string& s) {
  size_t last = s.find_last_not_of(' ');
  return last == std::string::npos ? "" : s.substr(0, last + 1);
}

std::string trimstart(const std::string& s) {
  size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first);
}

}  // namespace

parsedline parseline(const std::string& line) {
  parsedline parsed;
  size_t blank = line.find(' ');
  if (blank == std::string::npos) {
    parsed.word = lower(trim(line));
    return parsed;
  }
  parsed.word = lower(trim(line.substr(0, blank)));
  std::string rest = trim(line.substr(blank + 1));
  // Words beyond the fifth are dropped without a message. Since a space ends an argument, a comma
  // list must be typed without spaces: "park jagu, pmin" yields two arguments and gets the usage
  // line.
  while (!rest.empty() && parsed.arguments.size() < argumentlimit) {
    size_t next = rest.find(' ');
    if (next == std::string::npos) {
      parsed.arguments.push_back(rest);
      break;
    }
    parsed.arguments.push_back(trimend(rest.substr(0, next)));
    // Makes a run of spaces act as one separator. With "mygroup  pmin" the cut leaves " pmin",
    // which becomes "pmin" here, so no empty argument arises.
    rest = trimstart(rest.substr(next + 1));
  }
  return parsed;
}

// Also called from inside running handlers, so a handler must not count on the inventory or the
// configuration being unchanged after such a call.
void runcommand(const std::string& line) {
  parsedline parsed = parseline(line);
  // A blank line does nothing and does not count as a failure.
  if (parsed.word.empty()) return;
  auto found = commandtable().find(parsed.word);
  if (found == commandtable().end()) {
    printline("Uknown command: " + parsed.word);
    printline("");
    return fail();
  }
  found->second(parsed.arguments);
}

bool commandfailed() { return self.failed; }

}  // namespace garage
