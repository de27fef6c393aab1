/*
 * Reads, replaces, sets aside and appends to files through POSIX calls, reporting failure by
 * return value with the reason in `error`. An atomic write fills a temporary file beside the
 * destination, syncs and closes it, and only then renames it, so the destination name leads to
 * either the old content or the complete new one. Folders are made on the way for writes and
 * appends, but not for reads.
 */
#include "engine/detail/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine::detail {

namespace {

// Reads errno, so it must run before another call can change it.
std::string Errno(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

// Appends to the full name rather than replacing the extension: "a.json" becomes "a.json.tmp".
// Staying in the same folder keeps the rename within one filesystem.
std::filesystem::path TempPathFor(const std::filesystem::path& file) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  return temp;
}

// Walks from the first path part down, since mkdir makes one level at a time. Folders that already
// exist keep their mode, and an empty path succeeds.
bool MakeOwnerDirs(const std::filesystem::path& dir, std::string& error) {
  if (dir.empty()) return true;
  std::filesystem::path current;
  for (const auto& part : dir) {
    current /= part;
    struct stat st {};
    if (::stat(current.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        error = current.string() + " is not a folder";
        return false;
      }
      continue;
    }
    // EEXIST is accepted because another process may make the folder between the stat and the
    // mkdir.
    if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST) {
      error = Errno(("cannot make " + current.string()).c_str());
      return false;
    }
  }
  return true;
}

bool ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string& error) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = Errno("open");
    return false;
  }
  std::string data;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A signal interrupted the call before any data arrived; try again.
      if (errno == EINTR) continue;
      error = Errno("read");
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  // Assigned only after a complete read, so a failure leaves the caller's `out` as it was.
  out = std::move(data);
  return true;
}

bool WriteAll(int fd, const std::string& data, std::string& error) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = Errno("write");
      return false;
    }
    // A write may take only part of the data; the next round continues from there.
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& data,
                         const std::function<void()>& beforeRename, std::string& error) {
  if (!MakeOwnerDirs(file.parent_path(), error)) return false;
  std::filesystem::path temp = TempPathFor(file);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = Errno(("cannot create " + temp.string()).c_str());
    return false;
  }
  // The Errno argument is built before this runs, so the close and unlink cannot replace the
  // reported cause.
  auto fail = [&](std::string why) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    error = std::move(why);
    return false;
  };
  // The mode given to open applies only to a new file; a leftover temporary file may have another.
  if (::fchmod(fd, 0600) != 0) return fail(Errno("fchmod"));
  std::string why;
  if (!WriteAll(fd, data, why)) return fail(why);
  // Data must reach the disk before the rename, or a crash could leave the new name on incomplete
  // content.
  if (::fsync(fd) != 0) return fail(Errno("fsync"));
  int closing = fd;
  // Cleared first so that `fail` does not close the descriptor a second time.
  fd = -1;
  if (::close(closing) != 0) return fail(Errno("close"));
  try {
    // An exception here cancels the replacement while the old file is still in place.
    if (beforeRename) beforeRename();
  } catch (const std::exception& e) {
    return fail(std::string("interrupted: ") + e.what());
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) return fail(Errno("rename"));
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);  // best effort: the rename itself is already done
    ::close(dirFd);
  }
  return true;
}

std::filesystem::path MoveAside(const std::filesystem::path& file, const std::string& suffix,
                                std::string& error) {
  // Tries the plain suffix, then ".1" to ".999". Only a taken name moves on to the next; other
  // errors end the search.
  for (int i = 0; i < 1000; ++i) {
    std::filesystem::path aside = file;
    aside += suffix;
    if (i > 0) {
      aside += ".";
      aside += std::to_string(i);
    }
    // Never over an existing file: an earlier damaged file stays where it is.
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
      return aside;
    if (errno == EEXIST) continue;
    error = Errno("rename");
    return {};
  }
  error = "no free name to move it to";
  return {};
}

// The caller owns the returned descriptor and must close it. O_APPEND places each write at the
// current end of the file.
int OpenForAppend(const std::filesystem::path& file, std::string& error) {
  if (!MakeOwnerDirs(file.parent_path(), error)) return -1;
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) error = Errno(("cannot open " + file.string()).c_str());
  return fd;
}

}  // namespace engine::detail
