// SPDX-License-Identifier: MIT
// The report's reading of a log: any bytes, as lines after rs422test's start line, are taken
// or refused without harm, and the page made of what was taken has its own three scripts and
// no other.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "report/log_events.hpp"
#include "report/report_builder.hpp"
#include "report/report_page.hpp"

namespace {

constexpr std::string_view kStart =
    R"({"event":"start","time":"2026-12-22T18:00:00.000000+01:00","program":"rs422test",)"
    R"("version":"1.0.0","settings":{"protocol":"ASCII"},"devices":{"COM1":"/dev/ttyS0"}})";

std::size_t occurrences(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  rs422::ReportBuilder builder;
  rs422::LogEvents events(builder, "fuzz.jsonl");
  FUZZ_CHECK(!events.line(kStart));
  std::size_t at = 0;
  while (at <= input.size()) {
    const std::size_t end = std::min(input.find('\n', at), input.size());
    if (events.line(input.substr(at, end - at))) break;  // refused: the report stops there
    at = end + 1;
  }
  const std::string page = rs422::reportPage(builder.finish(), {{"fuzz.jsonl"}, {}, "fuzz"});
  FUZZ_CHECK(occurrences(page, "<script") == 3);
  FUZZ_CHECK(occurrences(page, "</script") == 3);
  return 0;
}
