/*
 * Keeps one shared editorstate; resetting assigns in place, so references stay valid.
 */
#include "editor/state.h"

namespace quarvel {

namespace {

struct statestore {
  editorstate current;
};
statestore state;

}  // namespace

editorstate& editor() { return state.current; }
void reseteditor() { state.current = editorstate{}; }

}  // namespace quarvel
