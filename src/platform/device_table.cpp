// SPDX-License-Identifier: MIT
#include "platform/device_table.hpp"

#include <algorithm>
#include <tuple>

namespace rs422 {
namespace {

std::string shown(const std::string& entry) {
  return entry.empty() ? "-" : entry;
}

}  // namespace

bool deviceNameOrder(const std::string& a, const std::string& b) {
  const auto key = [](const std::string& name) {
    // For a name of digits alone the search gives npos, and adding 1 wraps to 0: the whole name is
    // the number.
    const std::size_t digits = name.find_last_not_of("0123456789") + 1;
    const std::string number = name.substr(digits);
    // The digit count is compared before the digits, so 2 comes before 10 without a conversion
    // that could overflow.
    return std::make_tuple(name.substr(0, digits), number.size(), number);
  };
  return key(a) < key(b);
}

std::string deviceTableLines(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const std::vector<std::string>& row : rows) {
    // Rows may differ in length; widths only grows, new columns starting at 0.
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], shown(row[i]).size());
    }
  }
  std::string lines;
  for (const std::vector<std::string>& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::string entry = shown(row[i]);
      lines += entry;
      if (i + 1 < row.size()) lines += std::string(widths[i] - entry.size() + 2, ' ');
    }
    lines += "\n";
  }
  return lines;
}

}  // namespace rs422
