#include "engine/texts.h"

#include <cstring>
#include <string>

#include "engine/exitlist.h"
#include "engine/files.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "platform/modulestate.h"

namespace engine::texts {
namespace {

struct textsstate {
  char language = 'e';
};

pc::modulestate<textsstate> self;

}  // namespace

pc::farptr openresource(const char* name) {
  const std::string plain = std::string(name) + ".res";
  if (const pc::farptr r = files::loadfilequiet(plain.c_str()); !r.isnull()) return r;
  const std::string packed = std::string(name) + ".pre";
  if (const pc::farptr r = files::loadpackedfilequiet(packed.c_str()); !r.isnull()) return r;
  exitlist::fatalerror("%s FILE ERROR\r", plain.c_str());
}

void closeresource(pc::farptr resource) { memory::releasememory(resource); }

pc::farptr locateitem(pc::farptr resource, const char* key) { return resources::locateshape(resource, key); }

pc::farptr locatetext(pc::farptr resource, const char* key) {
  std::string full(1, self.language);
  full.append(key, strnlen(key, 3));
  return locateitem(resource, full.c_str());
}

void copytext(char* buffer, size_t size, pc::farptr text) {
  if (size == 0) return;
  const std::string t = pc::peekstring(text, static_cast<uint32_t>(size - 1));
  t.copy(buffer, t.size());
  buffer[t.size()] = '\0';
}

void setlanguage(char letter) { self.language = letter; }
char language() { return self.language; }

}  // namespace engine::texts
