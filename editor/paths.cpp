/*
 * Turns editor paths into host paths and does the file work on them. hostpath gets a drive
 * letter's folder from drivefolder, which picks it from the list mountpoints reads afresh at each
 * call, so a letter can change its folder when something is mounted or unmounted. The functions
 * that test, read, replace or list files pass their argument through hostpath themselves. Failure
 * comes back in the return value.
 */
#include "editor/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/words.h"

namespace quarvel::paths {

namespace fs = std::filesystem;

namespace {

// File systems that hold no files of the user's: left out of the drives.
bool userfilesystem(const std::string& device, const std::string& type) {
  // Network mounts are known by type, since their device is usually a server's name and not a /dev
  // path.
  static const char* const network[] = {"nfs", "nfs4", "cifs", "smb3", "9p", "virtiofs"};
  for (const char* n : network)
    if (type == n) return true;
  if (type.rfind("fuse.", 0) == 0 && type != "fuse.portal") return true;
  // What is left must sit on a /dev device, which drops memory and kernel file systems such as
  // tmpfs.
  return device.rfind("/dev/", 0) == 0 && type != "squashfs" && type != "swap";
}

// Mount points in the order the system lists them, the root first.
std::vector<std::string> mountpoints() {
  std::vector<std::string> points{"/"};
  std::ifstream mounts("/proc/self/mounts");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream words(line);
    std::string device, point, type;
    if (!(words >> device >> point >> type) || point == "/") continue;
    // /boot is tested by place because it can be a /dev partition that userfilesystem would
    // accept.
    if (point.rfind("/proc", 0) == 0 || point.rfind("/sys", 0) == 0 || point.rfind("/dev", 0) == 0 ||
        point.rfind("/boot", 0) == 0 || point.rfind("/snap", 0) == 0)
      continue;
    if (!userfilesystem(device, type) || ::access(point.c_str(), R_OK | X_OK) != 0) continue;
    // Stacked mounts list one point several times; a repeat would use up a second letter.
    bool seen = false;
    for (const std::string& p : points) seen |= p == point;
    if (!seen) points.push_back(point);
  }
  return points;
}

}  // namespace

bool isseparator(char c) { return c == '\\' || c == '/'; }
bool endsinseparator(const std::string& path) { return !path.empty() && isseparator(path.back()); }

std::string filename(const std::string& path) {
  size_t last = path.find_last_of("\\/");
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::string drivefolder(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  if (letter < 'C' || letter > 'Z') return "";
  std::vector<std::string> points = mountpoints();
  // C is index 0, the root; "e" becomes E, index 2, the second mount after the root.
  size_t index = static_cast<size_t>(letter - 'C');
  return index < points.size() ? points[index] : "";
}

std::string hostpath(const std::string& path) {
  std::string host = path;
  if (host.size() >= 2 && host[1] == ':' && std::isalpha(static_cast<unsigned char>(host[0]))) {
    std::string root = drivefolder(host[0]);
    // With an empty root the join below would land in the root file system, so an unknown letter
    // leads to a made-up folder instead.
    if (root.empty()) root = "/nonexistent-drive-" + std::string(1, host[0]);
    std::string rest = host.substr(2);
    // Leading separators go, so the join puts exactly one: with D: at /mnt/disk, "D:\maps\a"
    // becomes /mnt/disk/maps/a.
    size_t start = rest.find_first_not_of("\\/");
    rest = start == std::string::npos ? "" : rest.substr(start);
    host = root == "/" ? "/" + rest : root + "/" + rest;
  }
  for (char& c : host)
    if (c == '\\') c = '/';
  return host;
}

std::string currentfolder() {
  std::error_code error;
  std::string folder = fs::current_path(error).string();
  if (error) folder = ".";
  return endsinseparator(folder) ? folder : folder + "\\";
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool fileexists(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(hostpath(path), error);
}

bool folderexists(const std::string& path) {
  std::error_code error;
  return fs::is_directory(hostpath(path), error);
}

bool creatable(const std::string& path) {
  std::string host = hostpath(path);
  // O_EXCL fails on a name already there, so the unlink below removes only the file made here.
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(host.c_str());
  return true;
}

bool readwhole(const std::string& path, std::vector<uint8_t>& bytes, size_t limit) {
  if (!fileexists(path)) return false;
  std::ifstream in(hostpath(path), std::ios::binary);
  if (!in) return false;
  bytes.assign(limit, 0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
  // A file shorter than the limit sets the end and fail flags but not bad, so it still counts as
  // read; gcount then trims the buffer.
  if (in.bad()) return false;
  bytes.resize(static_cast<size_t>(in.gcount()));
  return true;
}

std::string replacefile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string host = hostpath(path);
  // A name of its own beside the old file, so no file of the user's is touched.
  std::string temporary = host + ".XXXXXX";
  // mkstemp fills in the X's within the string and makes the file accessible to its owner only,
  // hence the permissions copied below.
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return std::strerror(errno);
  size_t done = 0;
  errno = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // A write that returns 0 leaves errno cleared and is reported as a full disk.
  int problem = done < bytes.size() ? (errno ? errno : ENOSPC) : 0;
  // The data must reach the disk before the rename, or a crash could leave the name on an
  // incomplete file.
  if (!problem && ::fsync(fd) != 0) problem = errno;
  if (::close(fd) != 0 && !problem) problem = errno;
  std::error_code error;
  if (!problem) {
    // The new file takes the old one's permissions.
    fs::perms kept = fs::status(host, error).permissions();
    if (!error) fs::permissions(temporary, kept, error);
    if (::rename(temporary.c_str(), host.c_str()) != 0) problem = errno;
  }
  if (!problem) return "";
  fs::remove(temporary, error);
  return std::strerror(problem);
}

std::vector<folderentry> listfolder(const std::string& path) {
  std::vector<folderentry> entries;
  std::error_code error;
  std::string host = hostpath(path);
  // Resolving links and ".." first means that "/home/.." counts as the root and gets no parent
  // entry.
  fs::path canonical = fs::weakly_canonical(host, error);
  if (!error && canonical != canonical.root_path()) entries.push_back({"..", true});
  for (fs::directory_iterator it(host, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code kind;
    if (it->is_directory(kind)) entries.push_back({name, true});
    else if (it->is_regular_file(kind)) entries.push_back({name, false});
  }
  // The file system keeps no order of its own: in name order, a list cut
  // short still shows the first names.
  auto from = entries.begin();
  // ".." stays out of the sort, where a name such as "#a" would come before it.
  if (from != entries.end() && from->name == "..") ++from;
  std::sort(from, entries.end(),
            [](const folderentry& a, const folderentry& b) { return words::lower(a.name) < words::lower(b.name); });
  return entries;
}

}  // namespace quarvel::paths
