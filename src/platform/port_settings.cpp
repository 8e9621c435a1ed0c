// SPDX-License-Identifier: MIT
#include "platform/port_settings.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

#include "platform/failure.hpp"

namespace rs422 {

namespace {

// The rates that every termios driver names with a B constant.
constexpr std::array kAcceptedRates{50,   75,   110,  134,  150,   200,   300,   600,   1200,
                                    1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

[[noreturn]] void reject(const std::string& text, std::string_view what) {
  throw PlatformFailure(Failure::badPortSettings, "\"" + text + "\": " + std::string(what));
}

std::string upperCase(std::string_view text) {
  std::string result(text);
  // std::toupper is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// Empty items are kept, so positions stay fixed: "9600,,8" gives three items, and an empty text
// gives one empty item.
std::vector<std::string> splitAtCommas(std::string_view text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // At the last item comma is npos, and the huge count that results is cut by substr to the end
    // of the text.
    items.push_back(upperCase(text.substr(start, comma - start)));
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

// A whole item of decimal digits as a number, -1 for anything else.
int decimalValue(const std::string& item) {
  // Seven digits at most keep the value at 9999999 or below, so the sum cannot overflow an int.
  if (item.empty() || item.size() > 7) return -1;
  int value = 0;
  for (char c : item) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

int portNumberOf(const std::string& text, std::string_view name) {
  const int number = comNumberOf(name);
  if (number == 0) reject(text, "no such port name");
  return number;
}

}  // namespace

int comNumberOf(std::string_view name) {
  const std::string upper = upperCase(name);
  // The exact length refuses names such as "COM10", which would otherwise pass as COM1.
  if (upper.size() == 4 && upper.starts_with("COM") && upper[3] >= '1' && upper[3] <= '4') {
    return upper[3] - '0';
  }
  return 0;
}

std::string deviceOfPort(const std::array<std::string, 4>& devices, std::string_view name) {
  const int number = comNumberOf(name);
  return number == 0 ? std::string() : devices[static_cast<std::size_t>(number - 1)];
}

// The checks run from left to right and the first one that fails throws, so only one reason is
// reported. Spaces are not trimmed: " 8" is no number and is refused.
PortSettings parsePortSettings(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) reject(text, "no port name");
  PortSettings result;
  result.portNumber = portNumberOf(text, std::string_view(text).substr(0, colon));

  const std::vector<std::string> items = splitAtCommas(std::string_view(text).substr(colon + 1));
  if (items.size() < 4) reject(text, "rate, parity, data bits and stop bits wanted");

  result.baudRate = decimalValue(items[0]);
  // A rate that is not a number arrives as -1, which is not in the list, so it is refused here as
  // well.
  if (std::find(kAcceptedRates.begin(), kAcceptedRates.end(), result.baudRate) ==
      kAcceptedRates.end()) {
    reject(text, "rate not accepted");
  }
  if (items[1] != "N" && items[1] != "O" && items[1] != "E") reject(text, "parity not accepted");
  result.parity = items[1][0];
  result.dataBits = decimalValue(items[2]);
  if (result.dataBits != 7 && result.dataBits != 8) reject(text, "data bits not accepted");
  // 7 data bits go with a parity bit, 8 without one.
  if ((result.dataBits == 8) != (result.parity == 'N')) {
    reject(text, "data bits and parity do not go together");
  }
  result.stopBits = decimalValue(items[3]);
  if (result.stopBits != 1 && result.stopBits != 2) reject(text, "stop bits not accepted");

  // Options may come in either order, and a repeated one changes nothing. A comma at the end
  // leaves an empty item, which is refused.
  for (std::size_t i = 4; i < items.size(); ++i) {
    if (items[i] == "RS") {
      result.requestToSendOff = true;
    } else if (items[i] == "LF") {
      result.lineFeedAfterReturn = true;
    } else {
      reject(text, "option not accepted");
    }
  }
  return result;
}

std::string devicePathFor(
    int portNumber,
    const std::function<std::optional<std::string>(const std::string&)>& environment) {
  const std::optional<std::string> named = environment("RS422_COM" + std::to_string(portNumber));
  // A variable that is set but empty counts as unset, so COM2 then falls back to /dev/ttyS1.
  if (named && !named->empty()) return *named;
  return "/dev/ttyS" + std::to_string(portNumber - 1);
}

std::string wireBytes(const std::string& text, const PortSettings& settings) {
  if (!settings.lineFeedAfterReturn) return text;
  std::string expanded;
  // Counting the carriage returns first gives the exact final size, so the loop does not
  // reallocate.
  expanded.reserve(text.size() +
                   static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')));
  for (char c : text) {
    expanded.push_back(c);
    if (c == '\r') expanded.push_back('\n');
  }
  return expanded;
}

double wireSeconds(std::size_t bytes, const PortSettings& settings) {
  // The leading 1 is the start bit. With 8 data bits, no parity and 1 stop bit a character takes
  // 10 bits, so 960 bytes at 9600 take 1 second.
  const int bitsPerCharacter =
      1 + settings.dataBits + (settings.parity == 'N' ? 0 : 1) + settings.stopBits;
  return static_cast<double>(bytes) * bitsPerCharacter / static_cast<double>(settings.baudRate);
}

}  // namespace rs422
