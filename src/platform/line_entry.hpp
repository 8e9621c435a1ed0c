// SPDX-License-Identifier: MIT
// The line entry of the console: typed and edited at the cursor, checked when Enter ends it.
//
//   readLine       - reads one entry; an invalid one shows "Redo from start" and is typed
//                    again, so the caller sees only accepted text
//   acceptedEntry  - the text of a typed line, or nothing when the line is invalid
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.hpp"

namespace rs422 {

inline constexpr std::size_t kMaxEntryLength = 255;

// `nextKey` waits for a key and returns its text as pollKey does. Keys: typed characters,
// Backspace, Delete, Left, Right, Home, End, Insert (overwrite at the start), Escape
// (erases the entry) and Enter; others are ignored.
std::string readLine(Console& console, const std::function<std::string()>& nextKey);

// Leading spaces and tabs and trailing spaces dropped; a text in double quotes (the closing
// quote may be missing) gives the text between them. Invalid: a comma outside quotes, or
// anything but spaces after the closing quote.
std::optional<std::string> acceptedEntry(std::string_view typed);

}  // namespace rs422
