// What the built-in editor's resource and its pictures agree on: the codes
// that have pictures and the keys of the pictures in "zrtedit".
#pragma once

#include <string>

namespace datagen::tedit {

constexpr int codes = 186;     // tile codes with a picture, a mask and a name
constexpr int lastcode = 181;  // the last code a track stores
constexpr int terraincodes = 19;
constexpr int templates = 5;

// The code whose picture a code shows (the road's slope forms the road's).
int drawncode(int code);
std::string picturekey(int code);  // "p004"
std::string maskkey(int code);     // "m004"

}  // namespace datagen::tedit
