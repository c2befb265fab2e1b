// Which built-in driver a ".drv" file names.
#include "platform/sound/drivers.h"

#include <algorithm>

namespace pc::sound {
namespace {

// Finds the built-in driver that a driver file names. The file must begin with the mark, and the
// text after it, up to a line end, a zero byte or the end of the file, must equal a driver's code
// exactly; driverfile writes text in that form.
constexpr const sounddriver* builtin[] = {&speakerdriver, &fmdriver, &mididriver, &recordingdriver};
constexpr size_t longestcode = 8;

}  // namespace

const sounddriver* drivernamed(std::span<const uint8_t> file) {
  if (file.size() < drivermark.size() || !std::equal(drivermark.begin(), drivermark.end(), file.begin()))
    return nullptr;
  std::string code;
  // Takes up to nine characters, one more than longestcode, so that an overlong code fails to
  // match instead of being cut down to a valid one.
  for (size_t i = drivermark.size(); i < file.size() && code.size() <= longestcode; ++i) {
    char c = static_cast<char>(file[i]);
    if (c == '\r' || c == '\n' || c == '\0') break;
    code.push_back(c);
  }
  for (const sounddriver* driver : builtin)
    if (code == driver->code) return driver;
  return nullptr;
}

std::string driverfile(std::string_view code) { return std::string(drivermark) + std::string(code) + "\r\n"; }

}  // namespace pc::sound
