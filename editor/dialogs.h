// The toolbar and the dialogs behind it (New, Save, Load), the background
// chooser, the about box and the quit question.
#pragma once

namespace quarvel::dialogs {

void polltoolbar();
void newtrack();
void savedialog();
void loaddialog();
void choosebackground();
void showabout();
// Ends the program when the map has no unsaved changes or the user agrees.
void quiteditor();

}  // namespace quarvel::dialogs
