// SPDX-License-Identifier: MIT
// The symbolic link to the simulator's device (--link), held by one simulator at a time.
//
// The hold is an flock on a lock file beside the link ("<link>.lock", holding the holder's
// process id), so it ends with the process that holds it, however that ends. A link that a
// live simulator holds is refused; a link left by one that died is replaced. At the end the
// link goes only while it is still the one made here (the same symbolic link, to the same
// target), and the lock file goes with it.
//
//   take - holds `link` and makes it lead to `target`; empty, with the reason in `error`,
//          when another simulator holds it or the link or its lock cannot be made
#pragma once

#include <sys/types.h>
#include <time.h>

#include <memory>
#include <string>

namespace rs422 {

class HeldLink {
 public:
  static std::unique_ptr<HeldLink> take(const std::string& link, const std::string& target,
                                        std::string& error);
  ~HeldLink();
  HeldLink(const HeldLink&) = delete;
  HeldLink& operator=(const HeldLink&) = delete;

 private:
  HeldLink(std::string link, std::string target, int lockFd)
      : link_(std::move(link)), target_(std::move(target)), lockFd_(lockFd) {}

  std::string link_;
  std::string target_;
  int lockFd_;
  // The symbolic link made, to know it again at the end: a link made anew in its place may
  // get its inode again, not its change time.
  dev_t device_ = 0;
  ino_t inode_ = 0;
  timespec changed_{};
};

}  // namespace rs422
