// SPDX-License-Identifier: MIT
#include "platform/number_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rs422 {

namespace {

constexpr int kSignificantDigits = 7;
constexpr int kPlainExponentLimit = 7;
// A float's exact decimal value has at most 112 significant digits and 149 decimals, so
// these precisions print it whole and printf never rounds.
constexpr int kExactPrecision = 160;

// Adds one to a text of decimal digits; returns true when the carry runs off the front.
bool incrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

// The first `kept` digits, rounded half up on the digit after them.
std::string roundedDigits(const std::string& digits, std::size_t kept, bool& carried) {
  std::string head = digits.substr(0, kept);
  carried = kept < digits.size() && digits[kept] >= '5' && incrementDigits(head);
  if (carried) head.insert(head.begin(), '1');
  return head;
}

// Significant digits d0 d1 ... and the exponent of d0: value = d0.d1... x 10^exponent.
struct ExactDecimal {
  std::string digits;
  int exponent = 0;
};

ExactDecimal exactDecimal(float magnitude) {
  std::array<char, kExactPrecision + 16> text{};
  std::snprintf(text.data(), text.size(), "%.*e", kExactPrecision, static_cast<double>(magnitude));
  ExactDecimal decimal;
  const char* p = text.data();
  for (; *p != 'e'; ++p) {
    if (*p != '.') decimal.digits += *p;
  }
  decimal.exponent = std::atoi(p + 1);
  return decimal;
}

std::string exponentText(int exponent) {
  std::string digits = std::to_string(std::abs(exponent));
  if (digits.size() < 2) digits.insert(digits.begin(), '0');
  return std::string(exponent < 0 ? "E-" : "E+") + digits;
}

// `digits` without trailing zeros, the first standing at 10^exponent.
std::string realDigitsText(const std::string& digits, int exponent) {
  const int count = static_cast<int>(digits.size());
  const int scale = exponent - (count - 1);  // value = digits x 10^scale
  if (scale < -kPlainExponentLimit || scale > kPlainExponentLimit ||
      count + scale > kSignificantDigits) {
    std::string text = digits.substr(0, 1);
    if (count > 1) text += "." + digits.substr(1);
    return text + exponentText(exponent);
  }
  const int whole = count + scale;  // digits before the point
  if (whole <= 0) return "." + std::string(-whole, '0') + digits;
  if (whole >= count) return digits + std::string(whole - count, '0');
  return digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string nonFiniteText(float value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Inf" : "Inf";
}

struct Picture {
  int wholePositions = 0;
  int decimals = 0;
  bool point = false;
};

Picture parsePicture(std::string_view picture) {
  Picture parsed;
  for (char c : picture) {
    if (c == '.') {
      parsed.point = true;
    } else if (c == '#') {
      ++(parsed.point ? parsed.decimals : parsed.wholePositions);
    }
  }
  return parsed;
}

// The magnitude rounded half up to `decimals` places: whole digits without leading zeros
// (empty below 1) and exactly `decimals` decimal digits.
void fixedDigits(float magnitude, int decimals, std::string& whole, std::string& fraction) {
  std::array<char, 64 + kExactPrecision> text{};
  std::snprintf(text.data(), text.size(), "%.*f", kExactPrecision, static_cast<double>(magnitude));
  const std::string exact = text.data();
  const std::size_t point = exact.find('.');
  std::string digits = exact.substr(0, point) + exact.substr(point + 1);
  digits.resize(std::max(digits.size(), point + static_cast<std::size_t>(decimals)), '0');
  bool carried = false;
  std::string kept = roundedDigits(digits, point + static_cast<std::size_t>(decimals), carried);
  const std::size_t wholeCount = point + (carried ? 1 : 0);
  whole = kept.substr(0, wholeCount);
  fraction = kept.substr(wholeCount);
  whole.erase(0, whole.find_first_not_of('0'));
}

}  // namespace

std::string numberText(std::int32_t value) {
  const std::int64_t wide = value;
  return (wide < 0 ? "-" : " ") + std::to_string(wide < 0 ? -wide : wide) + " ";
}

std::string numberText(float value) {
  const std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
  if (!std::isfinite(value)) return " " + nonFiniteText(value) + " ";
  if (value == 0) return " 0 ";
  const ExactDecimal exact = exactDecimal(std::fabs(value));
  bool carried = false;
  std::string digits = roundedDigits(exact.digits, kSignificantDigits, carried);
  const int exponent = exact.exponent + (carried ? 1 : 0);
  digits.erase(digits.find_last_not_of('0') + 1);
  return sign + realDigitsText(digits, exponent) + " ";
}

std::string pictureText(std::string_view picture, float value) {
  const Picture parsed = parsePicture(picture);
  if (!std::isfinite(value)) return "%" + nonFiniteText(value);
  std::string whole;
  std::string fraction;
  fixedDigits(std::fabs(value), parsed.decimals, whole, fraction);
  const bool roundedToZero = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
  // A 0 stands before the point of a value below 1, where the picture has whole positions.
  if (whole.empty() && parsed.wholePositions > 0) whole = "0";
  if (value < 0 && !roundedToZero) whole.insert(whole.begin(), '-');
  const auto positions = static_cast<std::size_t>(parsed.wholePositions);
  std::string text =
      whole.size() > positions ? "%" + whole : std::string(positions - whole.size(), ' ') + whole;
  if (parsed.point) text += "." + fraction;
  return text;
}

}  // namespace rs422
