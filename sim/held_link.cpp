// SPDX-License-Identifier: MIT
#include "held_link.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "platform/shown_text.hpp"

namespace rs422 {

namespace {

// A lock file that its holder removed and made anew between open and lock is taken again.
constexpr int kLockTries = 10;

std::string lockPathOf(const std::string& link) {
  return link + ".lock";
}

std::string reasonOf(const std::string& what, const std::string& path, int error) {
  return what + " " + shownText(path) + ": " + std::strerror(error);
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The process id that a lock file holds, or 0.
long holderOf(int fd) {
  char text[24] = {};
  const ssize_t got = pread(fd, text, sizeof text - 1, 0);
  long pid = 0;
  if (got > 0) std::from_chars(text, text + got, pid);
  return pid;
}

// The lock file held, its process id written; -1 with `error` set when it cannot be.
int takeLock(const std::string& link, std::string& error) {
  const std::string path = lockPathOf(link);
  for (int tries = 0; tries < kLockTries; ++tries) {
    // Never through a symbolic link: the lock file is written.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      error = reasonOf("lock", path, errno);
      return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int saved = errno;
      const long holder = holderOf(fd);
      close(fd);
      if (saved != EWOULDBLOCK) {
        error = reasonOf("lock", path, saved);
      } else {
        error = shownText(link) + " is held by another rs422sim" +
                (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string());
      }
      return -1;
    }
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && sameFile(held, named)) {
      const std::string pid = std::to_string(getpid()) + "\n";
      if (ftruncate(fd, 0) != 0 ||
          pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        error = reasonOf("lock", path, errno);
        close(fd);
        return -1;
      }
      return fd;
    }
    close(fd);
  }
  error = "lock " + shownText(path) + ": replaced while being taken";
  return -1;
}

// Releases the lock, removing its file while it is still the one held.
void releaseLock(const std::string& link, int fd) {
  const std::string path = lockPathOf(link);
  struct stat held {};
  struct stat named {};
  if (fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && sameFile(held, named)) {
    unlink(path.c_str());
  }
  close(fd);
}

std::string linkTarget(const std::string& link) {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
  if (length < 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::unique_ptr<HeldLink> HeldLink::take(const std::string& link, const std::string& target,
                                         std::string& error) {
  const int lockFd = takeLock(link, error);
  if (lockFd < 0) return nullptr;
  std::unique_ptr<HeldLink> held(new HeldLink(link, target, lockFd));
  struct stat info {};
  if (lstat(link.c_str(), &info) == 0) {
    if (!S_ISLNK(info.st_mode)) {
      error = shownText(link) + " exists and is not a symbolic link";
      return nullptr;
    }
    // Nobody holds it: a simulator that made it has died.
    unlink(link.c_str());
  }
  if (symlink(target.c_str(), link.c_str()) != 0 || lstat(link.c_str(), &info) != 0) {
    error = reasonOf("symlink", link, errno);
    return nullptr;
  }
  held->device_ = info.st_dev;
  held->inode_ = info.st_ino;
  held->changed_ = info.st_ctim;
  return held;
}

HeldLink::~HeldLink() {
  struct stat info {};
  if (inode_ != 0 && lstat(link_.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
      info.st_dev == device_ && info.st_ino == inode_ && info.st_ctim.tv_sec == changed_.tv_sec &&
      info.st_ctim.tv_nsec == changed_.tv_nsec && linkTarget(link_) == target_) {
    unlink(link_.c_str());
  }
  releaseLock(link_, lockFd_);
}

}  // namespace rs422
