// The option dialogs that the game's hot keys open wherever a key is read
// through the dispatching reader: input device, pause, music, sound effects,
// quit and performance. While one is open the game's time stands still (the
// timer is held) and, except for the music and sound switches, so does the
// sound.
#pragma once

namespace engine::hotkeydialogs {

// Ctrl+G performance, Ctrl+J joystick, Ctrl+K keyboard, Alt+M music, Ctrl+P
// and p pause, Ctrl+Q and Ctrl+X quit, Ctrl+S sound.
void registerhotkeys();

void performancedialog();
void joystickdialog();
void keyboarddialog();
void mousedialog();  // no hot key: the options menu and the race's M key
void musicdialog();
void pausedialog();
void quitdialog();
void sounddialog();

}  // namespace engine::hotkeydialogs
