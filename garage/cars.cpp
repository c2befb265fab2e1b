/*
 * Turns what a user typed (ids, name patterns, # groups or comma lists of them) into car ids, and
 * moves cars between the game and garage folders. Moving splits a request down to single ids,
 * tests each against the locked list, then moves the files and last the entry in the car lists, so
 * the lists in memory follow the disk. Resolving only reads those lists and the groups.
 */
#include "garage/cars.h"

#include <vector>

#include "garage/config.h"
#include "garage/console.h"
#include "garage/files.h"
#include "garage/inventory.h"
#include "garage/text.h"

namespace garage {

namespace {

// Without a star, or with one at both ends, the text may sit anywhere; "*gt" must end the text and
// "gt*" must begin it. The pattern must not be empty, since its first character is read unchecked.
bool matchesfilter(const std::string& pattern, const std::string& text) {
  if (pattern == "*") return true;
  bool starts = pattern.front() == '*';
  bool ends = pattern.size() > 1 && pattern.back() == '*';
  std::string core = pattern.substr(starts ? 1 : 0, pattern.size() - starts - ends);
  if (starts == ends) return contains(text, core);
  if (starts) return endswith(text, core);
  return text.compare(0, core.size(), core) == 0;
}

// Expects a lowercase pattern. The result carries over between calls, so a car found in both lists
// is named once.
void addmatches(const std::string& pattern, const std::vector<carentry>& cars, std::string& result) {
  for (const carentry& car : cars) {
    if (!matchesfilter(pattern, lower(car.name)) && !matchesfilter(pattern, car.id)) continue;
    if (contains(result, car.id)) continue;
    if (!result.empty()) result += ",";
    result += car.id;
  }
}

// The first of each repeated id keeps its place: "abcd,efgh,abcd" gives "abcd,efgh".
std::string deduplicate(const std::string& list) {
  std::string result;
  std::vector<std::string> kept;
  for (const std::string& part : splitcommas(list)) {
    if (contains(result, part)) continue;
    kept.push_back(part);
    result = joincommas(kept);
  }
  return result;
}

int moveone(const std::string& id, int direction) {
  bool parking = direction == parkdirection;
  std::vector<carentry>& source = parking ? gamecars() : garagecars();
  std::vector<carentry>& destination = parking ? garagecars() : gamecars();
  const std::string& from = parking ? config().gamedir : config().garagedir;
  const std::string& to = parking ? config().garagedir : config().gamedir;
  int index = findcar(source, id);
  if (index < 0) return notfound;
  // The limit is that of the receiving side.
  size_t limit = parking ? garagecarlimit : gamecarlimit;
  if (destination.size() >= limit) {
    printline("Cannot move " + upper(id) + ": " + to + " already holds " + std::to_string(limit) + " cars");
    return movefailed;
  }
  std::vector<std::string> names;
  for (const std::string& file : source[index].files) {
    if (!file.empty()) names.push_back(file);
  }
  // With three files counted but two names known, a move would leave one behind, so it is refused
  // before anything is touched.
  if (names.size() != source[index].filecount) {  // a slot was listed twice, its first file unknown
    printline("Cannot move " + upper(id) + ": " + from + " holds two files of the same kind for it");
    return movefailed;
  }
  moveoutcome outcome = movefiles(from, to, names);
  if (!outcome.moved) {
    printline("Cannot move " + upper(id) + ": " + outcome.problem);
    return movefailed;
  }
  // A problem reported with a completed move is only a warning; the lists must still change.
  if (!outcome.problem.empty()) printline("Warning: " + outcome.problem);
  destination.push_back(source[index]);
  source.erase(source.begin() + index);
  return moved;
}

int movesingle(const std::string& entry, int direction) {
  std::string id = lower(entry);
  // Every move passes here, so entries of groups and lists are checked for locks too.
  if (contains(lower(config().lockedlist), id)) return locked;
  return moveone(id, direction);
}

// The entries of a group's list are car ids only, so a group that names
// itself cannot send the move round in circles.
int movelist(const std::string& list, int direction, bool groupsallowed) {
  // A lone entry returns its own result code; a longer list reports only whether some entry
  // failed.
  if (list.find(',') == std::string::npos) return movesingle(list, direction);
  bool failed = false;
  for (const std::string& part : splitcommas(list)) {
    std::string entry = lower(trim(part));
    int result = groupsallowed ? movecar(entry, direction) : movesingle(entry, direction);
    // A failure does not stop the loop, and cars already moved stay moved.
    failed |= result != moved;
  }
  return failed ? somefailed : moved;
}

}  // namespace

std::string resolvecars(const std::string& s) {
  std::string result;
  // Commas are split first, so each part may be a group, an id or a pattern.
  if (s.find(',') != std::string::npos) {
    std::vector<std::string> parts;
    for (const std::string& part : splitcommas(s)) {
      std::string resolved = resolvecars(part);
      if (!resolved.empty()) parts.push_back(resolved);
    }
    result = joincommas(parts);
  } else if (!s.empty() && s.front() == '#') {
    int group = findgroup(s.substr(1));
    if (group >= 0) return config().grouplist[group].cars;
  } else if (s.size() == idlength && s.find('*') == std::string::npos) {
    // Taken as an id without looking it up, so the car may be in neither list.
    return lower(s);
  } else if (!s.empty()) {
    std::string pattern = lower(s);
    addmatches(pattern, gamecars(), result);
    addmatches(pattern, garagecars(), result);
  }
  return deduplicate(result);
}

int movecar(const std::string& s, int direction) {
  if (!s.empty() && s.front() == '#') {
    int group = findgroup(s.substr(1));
    if (group < 0) return notfound;
    return movelist(config().grouplist[group].cars, direction, false);
  }
  return movelist(s, direction, true);
}

}  // namespace garage
