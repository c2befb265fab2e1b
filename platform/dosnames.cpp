// DOS's 8.3 names and the listings of the host folders that hold them. A
// folder is listed again only when its times say it may have changed, so a
// program that opens many files does not read the whole folder each time.
#include "platform/dosnames.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>

#include "platform/dos.h"

namespace pc::dosnames {
namespace fs = std::filesystem;

namespace {

// Folds seconds and nanoseconds into one 64-bit count, so file times and the clock can be compared
// and subtracted directly.
int64_t nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// A folder that cannot be opened yields an empty list, since the iterator reports through error
// and starts at its end. Host names with no 8.3 form are left out, so DOS searches never see them.
std::vector<folderentry> readfolder(const fs::path& folder) {
  std::vector<folderentry> entries;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (auto name = fcbname(entry.path().filename().string())) entries.push_back({std::move(*name), entry.path()});
  }
  // findentry's binary search depends on this order. The path breaks ties, so "A.TRK" comes before
  // "a.trk" whatever order the host lists them in.
  std::sort(entries.begin(), entries.end(),
            [](const folderentry& a, const folderentry& b) { return a.fcb != b.fcb ? a.fcb < b.fcb : a.path < b.path; });
  return entries;
}

}  // namespace

std::string upper(std::string_view text) {
  std::string result(text);
  // toupper is undefined for negative values, which a plain char above 127 can be, hence the
  // unsigned cast.
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

std::optional<std::string> fcbname(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  // An empty base refuses names such as ".profile". "A." passes with an empty extension and gives
  // the same result as "A".
  if (base.empty() || base.size() > 8 || extension.size() > 3 ||
      extension.find('.') != std::string_view::npos)
    return std::nullopt;
  std::string result = upper(base);
  result.resize(8, ' ');
  result += upper(extension);
  result.resize(11, ' ');
  return result;
}

std::optional<std::string> requestedname(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos || name == "." || name == "..") return fcbname(name.substr(0, 8));
  std::string cut(name.substr(0, std::min<size_t>(dot, 8)));
  cut += '.';
  std::string_view extension = name.substr(dot + 1);
  cut += extension.substr(0, std::min<size_t>(extension.size(), 3));
  // Tested on the uncut extension: "a.trk.bak" has already been cut to "a.trk" and would otherwise
  // open A.TRK.
  if (extension.find('.') != std::string_view::npos) return std::nullopt;
  return fcbname(cut);
}

std::string fcbtoname(const std::string& fcb) {
  std::string base = fcb.substr(0, 8), extension = fcb.substr(8);
  // For an all-blank part find_last_not_of gives npos, and adding 1 wraps to 0, so the whole part
  // is erased.
  base.erase(base.find_last_not_of(' ') + 1);
  extension.erase(extension.find_last_not_of(' ') + 1);
  return extension.empty() ? base : base + "." + extension;
}

std::optional<std::string> fcbpattern(std::string_view pattern) {
  size_t dot = pattern.find('.');
  auto part = [](std::string_view text, size_t width) {
    std::string result;
    for (char c : text) {
      if (result.size() == width) break;
      if (c == '*') {
        result.resize(width, '?');
        break;
      }
      result.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    result.resize(width, ' ');
    return result;
  };
  std::string_view base = pattern.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : pattern.substr(dot + 1);
  if (base.empty() && extension.empty()) return std::nullopt;
  return part(base, 8) + part(extension, 3);
}

// Both strings must hold 11 characters. A "?" also accepts padding, so "A?" finds "A".
bool matches(const std::string& pattern, const std::string& name) {
  for (size_t i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

// The result refers to the listing kept in dos, which a later call for the same folder can refill.
const std::vector<folderentry>& listfolder(dosstate& dos, const fs::path& folder) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);  // before the folder's times are read
  folderlisting& listing = dos.listings[folder.string()];
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    listing = {};
    return listing.entries;
  }
  const int64_t modified = nanoseconds(info.st_mtim), changed = nanoseconds(info.st_ctim);
  // Device and inode catch another folder put in place under the same path.
  if (listing.reusable && listing.device == info.st_dev && listing.inode == info.st_ino &&
      listing.modified == modified && listing.changed == changed)
    return listing.entries;
  // The times stored below were taken before this read, so a change made during it shows up as a
  // difference on the next call.
  listing.entries = readfolder(folder);
  listing.device = info.st_dev;
  listing.inode = info.st_ino;
  listing.modified = modified;
  listing.changed = changed;
  // A change soon after this one may leave the same times behind.
  listing.reusable = nanoseconds(now) - std::max(modified, changed) >
                     std::chrono::nanoseconds(foldersettling).count();
  return listing.entries;
}

// fcb must be in the padded upper-case form that fcbname returns. The path is returned as a copy,
// so it outlives a refill of the listing.
std::optional<fs::path> findentry(dosstate& dos, const fs::path& folder, const std::string& fcb) {
  const std::vector<folderentry>& entries = listfolder(dos, folder);
  auto found = std::lower_bound(entries.begin(), entries.end(), fcb,
                                [](const folderentry& e, const std::string& name) { return e.fcb < name; });
  if (found == entries.end() || found->fcb != fcb) return std::nullopt;
  return found->path;
}

}  // namespace pc::dosnames
