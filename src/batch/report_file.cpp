// SPDX-License-Identifier: MIT
#include "batch/report_file.hpp"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "platform/user_files.hpp"

namespace rs422 {

namespace {

namespace fs = std::filesystem;

// Holds a report's destination open from the start of a run until its single write. The create
// step looks at what the path names and opens either that pipe or device or a temporary file
// beside the target; write then closes the stream and lets replaceTarget do the rename. An empty
// temporary_ means that no file is left to delete, either because the text went out directly or
// because the rename is done, and the destructor relies on that.
std::string reasonOf(const std::string& path, int error) {
  return path + ": " + (error != 0 ? std::strerror(error) : "write failed");
}

// A name beside the target that no other run picks.
fs::path temporaryBeside(const fs::path& target) {
  // Two draws fill a 64-bit tag. With its dot, 16 hex digits and terminator the suffix takes 18 of
  // the 24 characters, and "report.xml" becomes ".report.xml.<16 digits>.tmp".
  std::random_device random;
  const unsigned long long tag = (static_cast<unsigned long long>(random()) << 32) ^ random();
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%016llx", tag);
  fs::path name = target;
  fs::path filename = ".";
  filename += target.filename();
  filename += suffix;
  filename += ".tmp";
  name.replace_filename(filename);
  return name;
}

}  // namespace

std::unique_ptr<ReportFile> ReportFile::create(const std::string& path, std::string& error) {
  const std::optional<fs::path> named = filePath(path);
  if (!named) {
    error = reasonOf(path, EILSEQ);
    return nullptr;
  }
  std::error_code ec;
  // A status that cannot be read counts as not existing, so such a path goes on to the temporary
  // file.
  const fs::file_status status = fs::status(*named, ec);  // through a symlink
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    std::FILE* file = openFile(*named, "wb");
    if (file == nullptr) {
      error = reasonOf(path, errno);
      return nullptr;
    }
    return std::unique_ptr<ReportFile>(new ReportFile(file, path));
  }
  fs::path target = *named;
  if (fs::exists(status)) {
    // Renaming over a symlink would replace the link itself, so the file it leads to becomes the
    // target.
    target = fs::canonical(*named, ec);
    if (ec) target = *named;
  }
  if (target.filename().empty()) {
    error = path + ": not a file name";
    return nullptr;
  }
  const fs::path temporary = temporaryBeside(target);
  std::FILE* file = openFile(temporary, "wb");
  if (file == nullptr) {
    error = reasonOf(path, errno);
    return nullptr;
  }
  std::unique_ptr<ReportFile> report(new ReportFile(file, path));
  // From here on the destructor deletes the temporary file unless replaceTarget succeeds.
  report->temporary_ = temporary;
  report->target_ = target;
  if (fs::exists(status)) report->mode_ = status.permissions();
  return report;
}

ReportFile::~ReportFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!temporary_.empty()) {
    std::error_code ignored;
    fs::remove(temporary_, ignored);
  }
}

std::optional<std::string> ReportFile::write(std::string_view text) {
  if (file_ == nullptr) return path_ + ": written already";
  // Cleared so that a short write that sets no errno is reported as "write failed", not with a
  // stale reason.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
  const int writeError = errno;
  // Buffered text may reach the disk only at the close, so its result counts too. The write's
  // errno is saved first because fclose can overwrite it.
  const bool closed = std::fclose(file_) == 0;
  const int closeError = errno;
  file_ = nullptr;
  if (!written || !closed) return reasonOf(path_, !written ? writeError : closeError);
  return temporary_.empty() ? std::nullopt : replaceTarget();
}

std::optional<std::string> ReportFile::replaceTarget() {
  std::error_code ec;
  // The mode is set before the rename, so the target never appears with the temporary file's own
  // mode. If setting it fails, the rename is skipped and the old report stays.
  if (mode_) fs::permissions(temporary_, *mode_, ec);
  if (!ec) ec = replaceFile(temporary_, target_);
  if (ec) return path_ + ": " + ec.message();
  temporary_.clear();
  return std::nullopt;
}

}  // namespace rs422
