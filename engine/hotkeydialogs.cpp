#include "engine/hotkeydialogs.h"

#include "engine/exitlist.h"
#include "engine/keyboard.h"

namespace engine::hotkeydialogs {

void registerhotkeys() {
  using keyboard::sethotkey;
  sethotkey(0x07, performancedialog);  // Ctrl+G
  sethotkey(0x0A, joystickdialog);     // Ctrl+J
  sethotkey(0x0B, keyboarddialog);     // Ctrl+K
  sethotkey(0x3200, musicdialog);      // Alt+M
  sethotkey(0x10, pausedialog);        // Ctrl+P
  sethotkey('p', pausedialog);
  sethotkey(0x11, quitdialog);         // Ctrl+Q
  sethotkey(0x13, sounddialog);        // Ctrl+S
  sethotkey(0x18, quitdialog);         // Ctrl+X
}

// The dialog boxes come with the dialog toolkit; until it exists these hot
// keys are taken and do nothing.
void performancedialog() {}
void joystickdialog() {}
void keyboarddialog() {}
void musicdialog() {}
void pausedialog() {}
void sounddialog() {}

// Without the "dos" question box yet, the quit keys take the answer yes.
void quitdialog() { exitlist::exitprogram(); }

}  // namespace engine::hotkeydialogs
