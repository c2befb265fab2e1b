/*
 * Brings the editor up and turns its end into an exit code. run asks the search for a folder, lets
 * start prepare state, window, data and first picture, then shows the about box and enters the
 * loop. The loop does not return, so from there run is left through an exception; gfx::programend
 * carries the exit code.
 */
#include "editor/startup.h"

#include <cstdio>
#include <exception>

#include "editor/atlas.h"
#include "editor/catalogue.h"
#include "editor/config.h"
#include "editor/dialogs.h"
#include "editor/gfx/backend.h"
#include "editor/gfx/input.h"
#include "editor/gfx/screen.h"
#include "editor/mainloop.h"
#include "editor/paths.h"
#include "editor/render.h"
#include "editor/state.h"
#include "editor/toolkit.h"
#include "editor/trackmap.h"

namespace quarvel::startup {

namespace {

constexpr const char* caption = "Quarvel 2.1";

// A data file the editor cannot work without: the message in a box (and on
// the terminal), then the end.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "quarvel: %s\n", message.c_str());
  // toolkit::showerror would not do here: it ends by redrawing the map, and the atlas or catalogue
  // may not be loaded.
  toolkit::drawerror(message);
  toolkit::clearbuttons();
  toolkit::addbutton(360, 270, "   OK   ", 1);
  while (toolkit::pollbuttons() == 0 && gfx::pollkey() == gfx::nokey) {
  }
  gfx::terminate(1);
}

}  // namespace

std::string userfolder() {
  std::string appdata = paths::environment("APPDATA");
  if (!appdata.empty()) return appdata + "\\quarvel\\";
  std::string base = paths::environment("XDG_CONFIG_HOME");
  if (base.empty()) base = paths::environment("HOME") + "/.config";
  return base + "/quarvel/";
}

std::optional<std::string> findconfigfolder() {
  // An empty string is a folder that was found, the current one; only nullopt means none.
  if (paths::fileexists(config::filename)) return "";
  std::string folder = userfolder();
  if (paths::fileexists(folder + config::filename)) return folder;
  return std::nullopt;
}

void start(const std::string& configfolder, bool withcaption) {
  // The reset comes first, as it would wipe the folders set below.
  reseteditor();
  trackmap::newmap();
  editorstate& e = editor();
  e.configfolder = configfolder;
  e.tracksfolder = paths::currentfolder();
  gfx::openscreen();
  gfx::lockscreen();
  gfx::fillbox(0, 0, gfx::screenwidth - 1, gfx::screenheight - 1, render::panelcolour);
  gfx::unlockscreen();
  if (withcaption) gfx::setcaption(caption);
  e.atlasname = "qrvlgfx";
  // The default atlas name is set before the configuration is read and used only after it. Drawing
  // has to wait for all three reads.
  if (std::string problem = config::readconfig(); !problem.empty()) fail(problem);
  if (std::string problem = atlas::loadatlas(e.atlasname); !problem.empty()) fail(problem);
  if (std::string problem = catalogue::readcatalogue(); !problem.empty()) fail(problem);
  render::drawmap();
  render::drawpanel();
}

int run(const configsearch& search, bool withcaption) {
  try {
    std::optional<std::string> folder = search();
    // This returns before the window is opened.
    if (!folder) return 1;
    start(*folder, withcaption);
    dialogs::showabout();
    mainloop::mainloop();
  } catch (const gfx::programend& end) {
    return end.code;
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "quarvel: %s\n", problem.what());
    return 1;
  }
}

}  // namespace quarvel::startup
