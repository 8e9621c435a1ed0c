// SPDX-License-Identifier: MIT
#include "session/number_from_text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace rs422 {

namespace {

bool isSkipped(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters of `text` that are not skipped.
std::string significant(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (!isSkipped(c)) kept += c;
  }
  return kept;
}

float wholeNumberInBase(std::string_view digits, int base) {
  double value = 0;
  for (char c : digits) {
    const int lower = std::tolower(static_cast<unsigned char>(c));
    int digit = -1;
    if (lower >= '0' && lower <= '9') digit = lower - '0';
    if (lower >= 'a' && lower <= 'f') digit = lower - 'a' + 10;
    if (digit < 0 || digit >= base) break;
    value = value * base + digit;
  }
  return static_cast<float>(value);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The longest prefix of `text` that forms a decimal number, rewritten for from_chars.
std::string decimalPrefix(std::string_view text) {
  std::size_t i = 0;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  bool anyDigit = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (isDigit(text[i])) {
      anyDigit = true;
      number += text[i];
    } else if (text[i] == '.' && !point) {
      point = true;
      number += '.';
    } else {
      break;
    }
  }
  if (!anyDigit) return {};
  if (i < text.size() && (std::toupper(static_cast<unsigned char>(text[i])) == 'E' ||
                          std::toupper(static_cast<unsigned char>(text[i])) == 'D')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    bool exponentDigit = false;
    for (; j < text.size() && isDigit(text[j]); ++j) {
      exponentDigit = true;
      exponent += text[j];
    }
    if (exponentDigit) number += exponent;
  }
  return number;
}

// The power of ten of the leading digit of a number that decimalPrefix wrote and that is not
// 0 ("-0.0012e5" has 2), saturated far beyond the range of any float.
long long decimalExponent(std::string_view number) {
  constexpr long long kFar = 1'000'000'000;
  const std::size_t exponentAt = number.find('e');
  const std::string_view mantissa = number.substr(0, exponentAt);
  long long exponent = 0;
  if (exponentAt != std::string_view::npos) {
    std::size_t i = exponentAt + 1;
    const bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
    for (; i < number.size(); ++i) exponent = std::min(kFar, exponent * 10 + (number[i] - '0'));
    if (negative) exponent = -exponent;
  }
  // Digits before the point count up from the leading one; leading zeros after it count down.
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t leading = mantissa.find_first_of("123456789");
  if (leading == std::string_view::npos) return -kFar;  // all zeros: as small as can be
  const auto position = leading < point ? static_cast<long long>(point - leading) - 1
                                        : -static_cast<long long>(leading - point);
  return std::clamp(position + exponent, -kFar, kFar);
}

}  // namespace

float numberFromText(std::string_view text) {
  const std::string kept = significant(text);
  if (!kept.empty() && kept[0] == '&') {
    std::string_view rest = std::string_view(kept).substr(1);
    if (!rest.empty() && std::toupper(static_cast<unsigned char>(rest[0])) == 'H') {
      return wholeNumberInBase(rest.substr(1), 16);
    }
    if (!rest.empty() && std::toupper(static_cast<unsigned char>(rest[0])) == 'O') {
      rest = rest.substr(1);
    }
    return wholeNumberInBase(rest, 8);
  }
  const std::string number = decimalPrefix(kept);
  if (number.empty()) return 0.0F;
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond a double: infinite when its magnitude is large, 0 when it is small.
    if (decimalExponent(number) < 0) return 0.0F;
    return number[0] == '-' ? -HUGE_VALF : HUGE_VALF;
  }
  return static_cast<float>(value);
}

}  // namespace rs422
