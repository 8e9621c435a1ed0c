// SPDX-License-Identifier: MIT
// A file that is there whole or not at all: written as it goes under PATH.part beside its
// place, and renamed to PATH only by `finish`, so that memory does not grow with what it
// holds and a reader never sees half of it. Dropped without `finish`, the part is removed.
//
//   create  - the part file, or nullptr with `error` set to "path: reason"
//   write   - appends the text; "path: reason" when that fails
//   finish  - flushes, closes and renames; "path: reason" when that fails (then nothing is
//             left under either name)
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rs422 {

class WholeFile {
 public:
  static std::unique_ptr<WholeFile> create(const std::string& path, std::string& error);
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  std::optional<std::string> write(std::string_view text);
  std::optional<std::string> finish();

 private:
  WholeFile(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  std::string partPath() const { return path_ + ".part"; }

  std::FILE* file_;
  std::string path_;
  bool failed_ = false;
};

}  // namespace rs422
