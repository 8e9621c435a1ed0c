// SPDX-License-Identifier: MIT
#include "cli/usage_message.hpp"

#include <CLI/CLI.hpp>
#include <string_view>

#include "platform/shown_text.hpp"

namespace rs422 {

namespace {

// Rewrites two kinds of CLI11 error by the ending of their text and passes the others on
// unchanged. The patterns must match CLI11's wording exactly, else the original words are shown.
bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string wordsFor(const CLI::ParseError& error) {
  const std::string_view what = error.what();
  // "--baud: 1 required TEXT missing"
  if (endsWith(what, " missing") && what.find(':') != std::string_view::npos) {
    // The example above becomes "--baud: wants a value".
    return std::string(what.substr(0, what.find(':'))) + ": wants a value";
  }
  // "help was given a disallowed flag override"
  constexpr std::string_view kOverride = " was given a disallowed flag override";
  if (endsWith(what, kOverride)) {
    // CLI11 names the option without dashes here, so they are put back: "--help: takes no value".
    return "--" + std::string(what.substr(0, what.size() - kOverride.size())) + ": takes no value";
  }
  return std::string(what);
}

}  // namespace

std::string usageMessage(const CLI::ParseError& error) {
  return shownText(wordsFor(error));
}

std::string leftOverMessage(const std::vector<std::string>& remaining, bool utf8Locale) {
  if (remaining.empty()) return {};
  const std::string& first = remaining.front();
  // A lone "-" is an argument, not an option.
  if (first.size() > 1 && first.front() == '-') {
    // Only the name is shown: "--bad=5" gives "--bad", and without "=" the whole text stays.
    return shownValue(first.substr(0, first.find('=')), utf8Locale) + ": unknown option";
  }
  return shownValue(first, utf8Locale) + ": unexpected argument";
}

}  // namespace rs422
