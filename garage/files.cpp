/*
 * Changes files so that a failed step leaves earlier data in place. movefiles checks every name
 * first, places each file through linkorcopy and deletes sources only once all are placed;
 * copyfile and rewritefile write a temporary file beside the goal, sync it and then rename it. The
 * lower helpers report failure as false with errno set, and the outer ones turn that into text, so
 * errno is saved before any cleanup call that could change it. One shared state holds the injected
 * faults, which writeall and linkorcopy consult.
 */
#include "garage/files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace garage {

namespace fs = std::filesystem;

namespace {

struct filesstate {
  int writesleft = -1;  // negative: no injected failure
  int writeerror = 0;
  bool otherfilesystem = false;
};
filesstate self;

std::string describe(int error) { return std::strerror(error); }

// One block write, all of it or a failure; honours the injected fault.
bool writeall(int fd, const char* data, size_t size) {
  // Zero is kept until failwritesafter sets a new count, so every later call fails too.
  if (self.writesleft == 0) {
    errno = self.writeerror;
    return false;
  }
  if (self.writesleft > 0) --self.writesleft;
  while (size > 0) {
    // A write may take fewer bytes than asked: if 300 of 512 go out, data advances by 300 and 212
    // remain for the next turn.
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Closing can report a write error that was delayed until then, so its result counts as part of
// the writing.
bool closechecked(int fd) { return ::close(fd) == 0; }

// Puts a finished temporary file under its name; refuses to replace a file.
bool renamenoreplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors mean that the kernel or file system lacks the no-replace flag. Any other
  // error, such as an existing target, is final.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A plain rename replaces its target silently, so existence is tested first and reported with
  // the same errno as above.
  if (fileexists(to)) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// The leading dot hides a leftover from listplainfiles, and staying in the target folder keeps the
// later rename within one file system. For example, "car1234.res" becomes ".car1234.res.bxyd".
std::string temporaryname(const std::string& folder, const std::string& name) {
  return joinpath(folder, "." + name + ".bxyd");
}

// Copies source to target through a temporary file in the target's folder;
// target never exists half written. errno tells why on failure.
bool copyfile(const std::string& source, const std::string& folder, const std::string& name) {
  int in = ::open(source.c_str(), O_RDONLY);
  if (in < 0) return false;
  struct stat info {};
  ::fstat(in, &info);
  std::string temp = temporaryname(folder, name);
  // O_EXCL refuses a file already under the temporary name, and the early return below leaves that
  // file alone.
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, info.st_mode & 0777);
  if (out < 0) {
    int error = errno;
    ::close(in);
    errno = error;
    return false;
  }
  char block[512];
  bool ok = true;
  for (;;) {
    ssize_t got = ::read(in, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // Zero bytes means the end of the source, a negative count a read error.
      ok = got == 0;
      break;
    }
    if (!writeall(out, block, static_cast<size_t>(got))) {
      ok = false;
      break;
    }
  }
  int error = errno;
  ::close(in);
  // The data must reach the disk before the final name appears, because movefiles deletes the
  // source afterwards.
  if (ok) ok = ::fsync(out) == 0;
  if (!ok) error = errno;
  // The descriptor is closed in every case, but a close error is recorded only if nothing failed
  // before, so the first reason survives.
  if (!closechecked(out) && ok) {
    ok = false;
    error = errno;
  }
  if (ok && !renamenoreplace(temp, joinpath(folder, name))) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = error;
  }
  return ok;
}

bool linkorcopy(const std::string& from, const std::string& to, const std::string& name) {
  std::string source = joinpath(from, name);
  if (!self.otherfilesystem) {
    if (::link(source.c_str(), joinpath(to, name).c_str()) == 0) return true;
    // With these errors a hard link is impossible here but a copy may still work: another file
    // system, no link support or too many links. The rest, such as an existing target, end the
    // attempt.
    if (errno != EXDEV && errno != EPERM && errno != ENOTSUP && errno != EMLINK) return false;
  }
  return copyfile(source, to, name);
}

// Holds back the signals that end the program while a car's files move, so
// that an interrupt lands before or after the move, never in the middle.
struct signalhold {
  signalhold() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&ending, number);
    ::sigprocmask(SIG_BLOCK, &ending, &previous);
  }
  // A held signal stays pending and is delivered here. Restoring the saved mask, not unblocking
  // the five signals, keeps blocked what the caller had blocked.
  ~signalhold() { ::sigprocmask(SIG_SETMASK, &previous, nullptr); }
  signalhold(const signalhold&) = delete;
  signalhold& operator=(const signalhold&) = delete;
  sigset_t previous;
};

bool isplainfile(const fs::directory_entry& entry) {
  std::error_code error;
  // is_regular_file follows a symbolic link to its target, so links need their own test.
  return entry.is_regular_file(error) && !entry.is_symlink(error) &&
         entry.path().filename().string().front() != '.';
}

}  // namespace

std::string joinpath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::vector<std::string> listplainfiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator it(folder, error), end;
  for (; !error && it != end; it.increment(error)) {
    if (isplainfile(*it)) names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified; sorting makes the inventory order, and which cars fall past
  // its limit, repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool fileexists(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a dangling symbolic link still counts as a taken name.
  return ::lstat(path.c_str(), &info) == 0;
}

bool createfolder(const std::string& folder) {
  return ::mkdir(folder.c_str(), 0777) == 0;
}

bool samefolder(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
  fs::path first = fs::weakly_canonical(fs::absolute(a, error), error);
  fs::path second = fs::weakly_canonical(fs::absolute(b, error), error);
  return first.lexically_normal() == second.lexically_normal();
}

bool writetest(const std::string& folder) {
  std::string path = joinpath(folder, "test981");
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0 && errno == EEXIST) {
    path = joinpath(folder, "test981.XXXXXX");
    // mkstemp replaces the X characters inside path itself, so the unlink below removes the file
    // really created.
    fd = ::mkstemp(path.data());
  }
  if (fd < 0) return false;
  bool ok = closechecked(fd) && fileexists(path);
  ::unlink(path.c_str());
  return ok;
}

std::vector<uint8_t> readfilepart(const std::string& path, uint64_t offset, size_t count) {
  std::vector<uint8_t> bytes(count);
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return {};
  size_t got = 0;
  while (got < count) {
    ssize_t n = ::pread(fd, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the loop like the end of the file, and the bytes read so far are returned.
    // Callers must check the size.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
}

bool rewritefile(const std::string& path, const std::string& text, std::string& error) {
  std::string temp = path + ".new";
  // Unlike in copyfile, a leftover temporary file is simply overwritten.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    error = describe(errno);
    return false;
  }
  bool ok = writeall(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  int code = errno;
  if (!closechecked(fd) && ok) {
    ok = false;
    code = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = describe(code);
  }
  return ok;
}

moveoutcome movefiles(const std::string& from, const std::string& to,
                      const std::vector<std::string>& names) {
  moveoutcome outcome;
  // Without this test the loop below would blame an existing file instead of the real cause.
  if (samefolder(from, to)) {
    outcome.problem = "the Vortag and garage directories are the same folder";
    return outcome;
  }
  for (const std::string& name : names) {
    if (!fileexists(joinpath(from, name))) {
      outcome.problem = name + " is missing from " + from;
      return outcome;
    }
    if (fileexists(joinpath(to, name))) {
      outcome.problem = name + " already exists in " + to;
      return outcome;
    }
  }
  // The hold lasts until return, so it covers placing, deleting and the undo.
  signalhold hold;
  std::vector<std::string> placed;
  for (const std::string& name : names) {
    if (!linkorcopy(from, to, name)) {
      outcome.problem = "cannot write " + joinpath(to, name) + ": " + describe(errno);
      // placed lists only files this call created, so the undo cannot remove anything else.
      for (const std::string& done : placed) ::unlink(joinpath(to, done).c_str());
      return outcome;
    }
    placed.push_back(name);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (::unlink(joinpath(from, names[i]).c_str()) == 0) continue;
    std::string reason = describe(errno);
    // The first deletion decides. With three files, a failure at index 0 undoes everything; a
    // failure at index 1 comes after a source is gone, so the destination is kept and the third
    // deletion is still tried.
    if (i == 0) {  // nothing gone yet: undo, the car stays where it was
      for (const std::string& done : placed) ::unlink(joinpath(to, done).c_str());
      outcome.problem = "cannot delete " + joinpath(from, names[i]) + ": " + reason;
      return outcome;
    }
    // The car is whole in the destination; the copy left behind loses nothing.
    outcome.problem = "cannot delete " + joinpath(from, names[i]) + ": " + reason;
  }
  // moved can be true with problem filled in, so callers need to look at both.
  outcome.moved = true;
  return outcome;
}

// Counts calls of writeall, not bytes: copying 1000 bytes takes two (512 and 488), so a count of 1
// fails that copy at its second block.
void failwritesafter(int writes, int error) {
  self.writesleft = writes;
  self.writeerror = error;
}

void simulateotherfilesystem(bool on) { self.otherfilesystem = on; }

}  // namespace garage
