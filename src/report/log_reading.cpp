// SPDX-License-Identifier: MIT
#include "report/log_reading.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/user_files.hpp"
#include "report/log_events.hpp"

namespace rs422 {

namespace {

constexpr std::size_t kChunk = 1 << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Takes off a single carriage return, so a log with CR LF line ends reads like one with LF; the
// split in readLog removes only the line feed.
std::string_view withoutReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool blank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

LogReading readLog(const std::string& path, ReportBuilder& builder) {
  LogReading reading;
  std::unique_ptr<std::FILE, FileCloser> file(openFile(path, "rb"));
  if (!file) {
    reading.error = path + ": " + std::strerror(errno);
    return reading;
  }
  LogEvents events(builder, path);
  std::uint64_t number = 0;
  // Returns false to stop the reading, with the error already set. A blank line is counted before
  // it is skipped, so the number in a message matches the line in the file.
  auto take = [&](std::string_view line) {
    ++number;
    if (blank(line)) return true;
    if (std::optional<std::string> trouble = events.line(withoutReturn(line))) {
      reading.error = path + ":" + std::to_string(number) + ": " + *trouble;
      return false;
    }
    return true;
  };
  std::string carried;  // the start of a line that goes on in the next chunk
  std::unique_ptr<char[]> chunk(new char[kChunk]);
  for (;;) {
    const std::size_t got = std::fread(chunk.get(), 1, kChunk, file.get());
    // A short read is not the end; a read of nothing is, and ferror then tells a failure from the
    // end of the file.
    if (got == 0) {
      if (std::ferror(file.get())) {
        reading.error = path + ": " + std::strerror(errno);
        return reading;
      }
      break;
    }
    std::string_view rest(chunk.get(), got);
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;) {
      bool good;
      // A line that lies whole in the chunk is passed as a view without a copy. One split over
      // chunks is joined in carried first, and carried is cleared only after take has read from
      // it.
      if (carried.empty()) {
        good = take(rest.substr(0, end));
      } else {
        carried.append(rest.substr(0, end));
        good = take(carried);
        carried.clear();
      }
      if (!good) return reading;
      rest.remove_prefix(end + 1);
    }
    carried.append(rest);
  }
  if (!carried.empty() && !blank(carried)) {
    // The last line has no line end: the run that wrote it may have been killed mid-line.
    if (!events.isJson(withoutReturn(carried))) {
      // One is added because take, which does the counting, has not seen this line.
      reading.warnings.push_back(path + ":" + std::to_string(number + 1) +
                                 ": the last line is cut short and was passed over");
    } else if (!take(carried)) {
      return reading;
    }
  }
  if (number == 0 && carried.empty()) {
    reading.error = path + ": empty, not an exchange log of rs422test";
  }
  // Reached only when the whole log was read, since a refused line returns earlier.
  if (events.unknownLines() > 0) {
    reading.warnings.push_back(path + ": " + std::to_string(events.unknownLines()) +
                               " lines of events this report does not know were passed over");
  }
  return reading;
}

}  // namespace rs422
