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
#include <filesystem>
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
  WholeFile(std::FILE* file, std::string path, std::filesystem::path target,
            std::filesystem::path part)
      : file_(file), path_(std::move(path)), target_(std::move(target)), part_(std::move(part)) {}
  void removePart() const;

  std::FILE* file_;
  std::string path_;              // as the user gave it, for the messages
  std::filesystem::path target_;  // the system's spelling of it
  std::filesystem::path part_;    // PATH.part
  bool failed_ = false;
};

}  // namespace rs422
