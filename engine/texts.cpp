/*
 * Opens resource files and finds texts in them by language. openresource gives a block that
 * locateitem and locatetext search, and copytext brings a text found there into an ordinary
 * buffer. The language letter and the main resource are shared state set by callers.
 */
#include "engine/texts.h"

#include <cstring>
#include <string>

#include "engine/dialogs.h"
#include "engine/exitlist.h"
#include "engine/loading.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "platform/modulestate.h"

namespace engine::texts {
namespace {

struct textsstate {
  char language = 'e';
  pc::farptr main;
};

pc::modulestate<textsstate> self;

}  // namespace

pc::farptr openresource(const char* name) {
  const std::string plain = std::string(name) + ".res";
  const std::string packed = std::string(name) + ".pre";
  for (;;) {
    if (const pc::farptr r = loading::loadwithretry(loading::plainonce, plain.c_str()); !r.isnull()) return r;
    if (const pc::farptr r = loading::loadwithretry(loading::packedonce, packed.c_str()); !r.isnull()) return r;
    if (!dialogs::dialogsready()) exitlist::fatalerror("%s FILE ERROR\r", plain.c_str());
    loading::diskerrorbox();
  }
}

void closeresource(pc::farptr resource) { memory::releasememory(resource); }

pc::farptr locateitem(pc::farptr resource, const char* key) { return resources::locateshape(resource, key); }

pc::farptr locatetext(pc::farptr resource, const char* key) {
  // At most three characters of the key are used: language 'e' and key "abcd" look up "eabc".
  std::string full(1, self.language);
  full.append(key, strnlen(key, 3));
  const pc::farptr text = locateitem(resource, full.c_str());
  const uint32_t end = pc::linear(resource) + memory::blockbytes(resource);
  const uint32_t at = pc::linear(text);
  // A text starting at or past the block's end gets no room and fails the test below. Otherwise a
  // string that fills the room has no NUL in it: with 10 bytes left, 9 characters pass and 10 end
  // the program.
  const uint32_t room = at < end ? end - at : 0;
  if (pc::peekstring(text, room).size() >= room)
    exitlist::fatalerror("locatetext - %-4.4s TEXT NOT ENDED\r\n", full.c_str());
  return text;
}

void copytext(char* buffer, size_t size, pc::farptr text) {
  // Without this, size - 1 would wrap to a huge length.
  if (size == 0) return;
  const std::string t = pc::peekstring(text, static_cast<uint32_t>(size - 1));
  t.copy(buffer, t.size());
  buffer[t.size()] = '\0';
}

void setmainresource(pc::farptr resource) { self.main = resource; }
pc::farptr mainresource() { return self.main; }

void setlanguage(char letter) { self.language = letter; }
char language() { return self.language; }

}  // namespace engine::texts
