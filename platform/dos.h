// What the machine's DOS offers the host side: where its current folder is,
// the file attributes the host's file system cannot hold, and faults a test
// can inject into the disk.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace pc {

namespace attribute {
constexpr uint8_t readonly = 0x01;
constexpr uint8_t hidden = 0x02;
constexpr uint8_t system = 0x04;
constexpr uint8_t directory = 0x10;
constexpr uint8_t archive = 0x20;
}  // namespace attribute

// DOS error codes returned in AX with the carry flag set.
namespace doserror {
constexpr uint16_t invalidfunction = 0x01;
constexpr uint16_t filenotfound = 0x02;
constexpr uint16_t pathnotfound = 0x03;
constexpr uint16_t toomanyfiles = 0x04;
constexpr uint16_t accessdenied = 0x05;
constexpr uint16_t invalidhandle = 0x06;
constexpr uint16_t outofmemory = 0x08;
constexpr uint16_t invalidblock = 0x09;
constexpr uint16_t invalidaccess = 0x0C;
constexpr uint16_t nomorefiles = 0x12;
constexpr uint16_t failoncritical = 0x53;
}  // namespace doserror

// The current machine's DOS folder (the program's current directory).
std::filesystem::path gamefolder();

// Whether a file name is one DOS can hold: at most 8 characters, a dot and
// at most 3, each a letter, a digit or one of !#$%&'()-@^_`{}~.
bool isdosname(std::string_view name);

// DOS keeps each folder's listing until the folder changes. File systems
// stamp changes with a coarse clock (some to two seconds), so a listing read
// less than this long after the folder's last change is read again next time.
inline constexpr std::chrono::milliseconds foldersettling{2500};

// The host file a DOS path names ("C:\\TRACKS\\A.TRK", "a.trk"), found
// case-insensitively; nullopt when it climbs out of the folder or does not exist.
std::optional<std::filesystem::path> hostfile(std::string_view dospath);

// Hidden, system and read-only bits for a file, kept by the machine.
void setfileattributes(std::string_view dospath, uint8_t attributes);

// The next n disk accesses fail with "drive not ready", each going through
// the critical-error interrupt 24h.
void injectdiskerrors(int n);

// The first segment DOS hands out and the top of conventional memory.
constexpr uint16_t arenastart = 0x1000;
constexpr uint16_t arenaend = 0xA000;

}  // namespace pc
