// SPDX-License-Identifier: MIT
#include "log/whole_file.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/user_files.hpp"

namespace rs422 {

// Collects output in a part file and puts it in place with one replacement at the end. A write
// that fails is remembered, and finish then refuses to replace the target. A null file_ marks the
// object as finished: write and finish report it, and the destructor has nothing left to do.
std::unique_ptr<WholeFile> WholeFile::create(const std::string& path, std::string& error) {
  const std::optional<std::filesystem::path> target = filePath(path);
  std::filesystem::path part;
  if (target) part = std::filesystem::path(*target) += ".part";
  std::FILE* file = target ? openFile(part, "wb") : nullptr;
  if (file == nullptr) {
    // A path that could not be converted never reached openFile, so errno says nothing about it
    // and EILSEQ stands in.
    error = path + ": " + std::strerror(target ? errno : EILSEQ);
    return nullptr;
  }
  return std::unique_ptr<WholeFile>(new WholeFile(file, path, *target, part));
}

void WholeFile::removePart() const {
  std::error_code ignored;
  std::filesystem::remove(part_, ignored);
}

WholeFile::~WholeFile() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  removePart();
}

std::optional<std::string> WholeFile::write(std::string_view text) {
  if (file_ == nullptr) return path_ + ": already finished";
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) == text.size()) return std::nullopt;
  // Stays set for good: a later write that succeeds cannot fill the gap.
  failed_ = true;
  const int error = errno;
  return path_ + ": " + (error != 0 ? std::strerror(error) : "write failed");
}

std::optional<std::string> WholeFile::finish() {
  if (file_ == nullptr) return path_ + ": already finished";
  errno = 0;
  const bool flushed = std::fflush(file_) == 0;
  // Saved before fclose, which may change errno.
  const int flushError = errno;
  const bool closed = std::fclose(file_) == 0;
  // Cleared before the outcome is judged, so that neither a second finish nor the destructor
  // closes the stream again.
  file_ = nullptr;
  if (failed_ || !flushed || !closed) {
    removePart();
    return path_ + ": " + (flushError != 0 ? std::strerror(flushError) : "not written whole");
  }
  const std::error_code trouble = replaceFile(part_, target_);
  if (trouble) {
    removePart();
    return path_ + ": " + trouble.message();
  }
  return std::nullopt;
}

}  // namespace rs422
