// The marker of the first game disk: the game asks for a disk until a file
// of it is found, so a folder that holds every file never asks. The markers
// of the other disks are files of their own (the title pictures, the
// editor's resource, the first opponent). Disk 1's marker is the set-up
// program's place; ours is a small DOS program that says the game is ready.
#include <string>

#include "datagen.h"

namespace datagen {
namespace {

bytes setupprogram() {
  const std::string message = "Vortag is installed and ready: start it with VORTAG.\r\n$";
  // push cs; pop ds; mov dx, message; mov ah, 9; int 21h; mov ax, 4C00h; int 21h
  bytes code = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x00, 0x4C, 0xCD, 0x21};
  code.insert(code.end(), message.begin(), message.end());
  constexpr uint16_t headerparagraphs = 2;
  const auto total = static_cast<uint32_t>(16 * headerparagraphs + code.size());
  bytes exe = {'M', 'Z'};
  putle16(exe, static_cast<uint16_t>(total % 512));        // bytes in the last page
  putle16(exe, static_cast<uint16_t>((total + 511) / 512));  // pages
  putle16(exe, 0);                                           // relocations
  putle16(exe, headerparagraphs);
  putle16(exe, 0x10);    // paragraphs needed beyond the image: the stack
  putle16(exe, 0xFFFF);  // paragraphs wanted
  putle16(exe, 0);       // SS
  putle16(exe, static_cast<uint16_t>((code.size() + 0x100) & ~1u));  // SP, at the top of those
  putle16(exe, 0);       // checksum
  putle16(exe, 0);       // IP
  putle16(exe, 0);       // CS
  putle16(exe, 0x1C);    // relocation table
  putle16(exe, 0);       // overlay
  exe.resize(16 * headerparagraphs, 0);
  exe.insert(exe.end(), code.begin(), code.end());
  return exe;
}

const writer diskmarkers("disk markers", 90, [](const context& c) { writefile(c, "setup.exe", setupprogram()); });

}  // namespace
}  // namespace datagen
