// SPDX-License-Identifier: MIT
// The fixed values of the settings that the editors step through. Each cycle lists its
// members in order; a step names a member, the member after it, and the companion value
// that goes with that next member (data bits with a parity, a device with a port name).
//
//   stepInto    - the step that leads to a value, so its companion; nullptr off the cycle
//   memberList  - the members in order as "1200, 2400, 4800, 9600", for messages
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rs422 {

struct Step {
  std::string_view current;
  std::string_view next;
  std::string_view companion;
};

inline constexpr std::array<Step, 4> kBaudCycle{
    {{"1200", "2400", ""}, {"2400", "4800", ""}, {"4800", "9600", ""}, {"9600", "1200", ""}}};
inline constexpr std::array<Step, 2> kModeCycle{
    {{"Single", "Repeat", ""}, {"Repeat", "Single", ""}}};
// A switch of command sets the first mnemonic of the new command's list that it offers.
inline constexpr std::array<Step, 2> kCommandCycle{{{"W", "R", "PV"}, {"R", "W", "SP"}}};
inline constexpr std::array<Step, 5> kReadMnemonics{
    {{"WH", "IS", ""}, {"IS", "PV", ""}, {"PV", "SP", ""}, {"SP", "OP", ""}, {"OP", "WH", ""}}};
inline constexpr std::array<Step, 4> kWriteMnemonics{
    {{"SP", "OP", ""}, {"OP", "MM", ""}, {"MM", "AM", ""}, {"AM", "SP", ""}}};
inline constexpr std::array<Step, 3> kParityCycle{
    {{"N", "O", "7"}, {"O", "E", "7"}, {"E", "N", "8"}}};
inline constexpr std::array<Step, 4> kPortCycle{{{"com1", "com2", "COM2"},
                                                 {"com2", "com3", "COM3"},
                                                 {"com3", "com4", "COM4"},
                                                 {"com4", "com1", "COM1"}}};

template <std::size_t N>
constexpr const Step* stepInto(const std::array<Step, N>& cycle, std::string_view value) {
  for (const Step& step : cycle) {
    if (step.next == value) return &step;
  }
  return nullptr;
}

template <std::size_t N>
std::string memberList(const std::array<Step, N>& cycle) {
  std::string list;
  for (const Step& step : cycle) {
    if (!list.empty()) list += ", ";
    list += step.current;
  }
  return list;
}

}  // namespace rs422
