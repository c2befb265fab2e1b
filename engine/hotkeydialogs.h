// The option dialogs that the game's hot keys open wherever a key is read
// through the dispatching reader, and their registration at start-up.
#pragma once

namespace engine::hotkeydialogs {

// Ctrl+G performance, Ctrl+J joystick, Ctrl+K keyboard, Alt+M music, Ctrl+P
// and p pause, Ctrl+Q and Ctrl+X quit, Ctrl+S sound.
void registerhotkeys();

void performancedialog();
void joystickdialog();
void keyboarddialog();
void musicdialog();
void pausedialog();
void quitdialog();
void sounddialog();

}  // namespace engine::hotkeydialogs
