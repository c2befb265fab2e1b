#include "engine/loading.h"

#include "engine/dialogs.h"
#include "engine/exitlist.h"
#include "engine/files.h"
#include "engine/menuinput.h"
#include "engine/shapefiles.h"
#include "engine/soundfiles.h"
#include "engine/texts.h"
#include "platform/cpu.h"
#include "platform/modulestate.h"

namespace engine::loading {
namespace {

constexpr uint16_t retry = 1, ignore = 0, fail = 3;

struct disk {
  const char* text;
  const char* marker;
};
constexpr disk disks[] = {{"id1", "setup.exe"}, {"id2", "zrtitl.*"}, {"id3", "tedit.*"}, {"id4", "opp1.*"}};

struct loadingstate {
  bool ask = false;
};
pc::modulestate<loadingstate> self;

bool retries(int kind) { return kind != plainonce && kind != packedonce && kind != intoaddressonce; }

pc::farptr loadonce(int kind, const char* name) {
  switch (kind) {
    case plainfile:
    case plainonce: return files::loadfilequiet(name);
    case shapefile: return shapefiles::loadshapefilequiet(name);
    case packedshapefile: return shapefiles::loadpackedshapesquiet(name);
    case songfile: return sound::loadsong(name);
    case voicebank: return sound::loadvoices(name);
    case effectsfile: return sound::loadsfx(name);
    case packedonce: return files::loadpackedfilequiet(name);
    case chunkyshapefile: return shapefiles::loadchunkyshapefilequiet(name);
    default: return {};
  }
}

// After a failed load: the box, or the end when no box can be shown.
void afterfailure(const char* name) {
  if (!dialogs::dialogsready()) exitlist::fatalerror("%s FILE ERROR\r", name);
  diskerrorbox();
}

// A box that could not be shown (no memory left to save the screen under
// it) returns at once; the retry then waits a tick instead of spinning.
int16_t shown(int16_t result) {
  if (result < 0) pc::idle();
  return result;
}

int16_t box(int mode, const char* key) {
  return shown(dialogs::showdialog(mode, true, texts::locatetext(texts::mainresource(), key), dialogs::centred,
                                   dialogs::centred, dialogs::elementcolour(dialogs::frameelement)));
}

}  // namespace

pc::farptr loadwithretry(int kind, const char* name) {
  for (;;) {
    const pc::farptr loaded = loadonce(kind, name);
    if (!loaded.isnull() || !retries(kind)) return loaded;
    afterfailure(name);
  }
}

pc::farptr loadintowithretry(int kind, const char* name, pc::farptr address, uint32_t limit) {
  for (;;) {
    const pc::farptr loaded = files::loadfileatquiet(name, address, limit);
    if (!loaded.isnull() || !retries(kind)) return loaded;
    afterfailure(name);
  }
}

void setaskflag(bool on) { self.ask = on; }
bool askflag() { return self.ask; }

uint16_t diskerrorbox() {
  menuinput::pushcursorstate();
  uint16_t answer = retry;
  if (self.ask) answer = box(dialogs::choose, "dea") == 0 ? retry : ignore;
  else box(dialogs::waitinput, "der");
  menuinput::popcursorstate();
  return answer;
}

uint16_t criticalerror() {
  if (!dialogs::dialogsready()) return fail;
  // DOS calls us with interrupts off; the box needs the keyboard and the
  // timer. The flags of the interrupted call come back when we return.
  pc::sti();
  if (diskerrorbox() == retry) return retry;
  return (exitlist::criticalerrorflags() & exitlist::criticalmayfail) ? fail : ignore;
}

void askdisk(int number) {
  if (number < 1 || number > static_cast<int>(std::size(disks))) return;
  const disk& d = disks[number - 1];
  while (files::findfirstfile(d.marker) == nullptr) {
    if (!dialogs::dialogsready()) exitlist::fatalerror("%s FILE ERROR\r", d.marker);
    box(dialogs::waitinput, d.text);
    menuinput::hidecursor();
    menuinput::deactivatemouse();
  }
}

}  // namespace engine::loading
