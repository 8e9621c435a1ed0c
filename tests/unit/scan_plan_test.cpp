// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "scan/address_list.hpp"
#include "scan/link_order.hpp"

namespace rs422 {
namespace {

// Checks what a scan goes through: the addresses read from a typed list, and the order in which
// link settings are tried. Lists are parsed into either addresses or an error text, and the tests
// look at both, so a result never passes on one alone. The link order is checked at chosen
// positions and then as a whole for repeats. The helper here writes out 1 to high for the longest
// range.
std::vector<int> upTo(int high) {
  std::vector<int> all;
  for (int a = 1; a <= high; ++a) all.push_back(a);
  return all;
}

// A repeated address keeps its first place. In 3,1-4,2 the range adds 1, 2 and 4 because 3 is
// already there, and the final 2 adds nothing.
TEST(AddressList, TakesNumbersAndRangesInTheOrderWrittenEachOnce) {
  const struct {
    const char* text;
    std::vector<int> addresses;
  } cases[] = {
      {"1-99", upTo(99)},
      {"42", {42}},
      {"01", {1}},
      {"1-10,42", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 42}},
      {"42,1-3", {42, 1, 2, 3}},
      {"5-5", {5}},
      {"3,1-4,2", {3, 1, 2, 4}},
      {"99,98-99", {99, 98}},
  };
  for (const auto& c : cases) {
    const AddressList list = parseAddressList(c.text);
    EXPECT_EQ(list.error, "") << c.text;
    EXPECT_EQ(list.addresses, c.addresses) << c.text;
  }
}

// The message starts with the item as it was typed, spaces and signs included. An empty item has
// nothing to quote and gets a fixed text.
TEST(AddressList, RefusesWhatIsNoAddressNamingTheItem) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "no address"},
      {"0", "0: not an address from 1 to 99 or a range of them"},
      {"100", "100: not an address from 1 to 99 or a range of them"},
      {"1-100", "1-100: not an address from 1 to 99 or a range of them"},
      {"10-2", "10-2: a range runs upwards"},
      {"1,,2", "an empty item in the list"},
      {"1,", "an empty item in the list"},
      {",1", "an empty item in the list"},
      {"1-", "1-: not an address from 1 to 99 or a range of them"},
      {"-3", "-3: not an address from 1 to 99 or a range of them"},
      {"1-2-3", "1-2-3: not an address from 1 to 99 or a range of them"},
      {" 1", " 1: not an address from 1 to 99 or a range of them"},
      {"+1", "+1: not an address from 1 to 99 or a range of them"},
      {"a", "a: not an address from 1 to 99 or a range of them"},
  };
  for (const auto& c : cases) {
    const AddressList list = parseAddressList(c.text);
    EXPECT_EQ(list.error, c.error) << c.text;
    // One bad item empties the whole list: 1,,2 holds two good addresses and still yields none.
    EXPECT_TRUE(list.addresses.empty()) << c.text;
  }
  EXPECT_EQ(addressText(7), "07");
  EXPECT_EQ(addressText(42), "42");
}

TEST(LinkOrder, TheGivenSettingsFirstThenRateParityProtocolAndBlockCheckInTurn) {
  // The values are baud rate, parity letter, protocol number and block check. This setting sits in
  // the middle of the regular order, so moving it to the front leaves a gap to check.
  const LinkSetting given{"2400", "N", 2, true};
  const std::vector<LinkSetting> order = scanLinkOrder(given);
  ASSERT_EQ(order.size(), kLinkSettingCount);
  const std::vector<LinkSetting> head{
      given,
      {"9600", "N", 2, false},
      {"9600", "N", 2, true},
      {"9600", "N", 1, false},
      {"9600", "N", 1, true},
      {"9600", "E", 2, false},
      {"9600", "E", 2, true},
      {"9600", "E", 1, false},
      {"9600", "E", 1, true},
      {"9600", "O", 2, false},
  };
  EXPECT_EQ(std::vector<LinkSetting>(order.begin(), order.begin() + 10), head);
  // Each rate has 3 parities, 2 protocols and 2 block check choices, 12 in all. The given setting
  // at 0 and 9600 at 1 to 12 put 4800 at 13.
  EXPECT_EQ(order[13], (LinkSetting{"4800", "N", 2, false}));
  // 2400 N 2 with the check came first; the rest of 2400 keeps its places.
  EXPECT_EQ(order[25], (LinkSetting{"2400", "N", 2, false}));
  // Without the skip, this place would hold 2400 N 2 with the check again.
  EXPECT_EQ(order[26], (LinkSetting{"2400", "N", 1, false}));
  EXPECT_EQ(order.back(), (LinkSetting{"1200", "O", 1, true}));
  // Each setting becomes a text such as 2400N2+, so a repeated one would make the set smaller than
  // the list.
  std::set<std::string> distinct;
  for (const LinkSetting& s : order) {
    distinct.insert(s.baudText + s.parityLetter + std::to_string(s.protocolNumber) +
                    (s.blockCheck ? "+" : "-"));
  }
  EXPECT_EQ(distinct.size(), kLinkSettingCount) << "each combination once";
}

TEST(LinkOrder, TheFormsStartSettingsLeadAsTheyAre) {
  // The default setting uses protocol 1, and protocol 1 is then tried before 2, the reverse of the
  // order above.
  const std::vector<LinkSetting> order = scanLinkOrder(LinkSetting{});
  ASSERT_EQ(order.size(), kLinkSettingCount);
  EXPECT_EQ(order[0], (LinkSetting{"9600", "N", 1, false}));
  EXPECT_EQ(order[1], (LinkSetting{"9600", "N", 1, true}));
  EXPECT_EQ(order[2], (LinkSetting{"9600", "N", 2, false}));
  // Four settings without parity fill places 0 to 3, so 4 is the first with even parity, which
  // goes with 7 data bits.
  EXPECT_EQ(order[4].dataBitsText(), "7");
  EXPECT_EQ(order[4].parityLetter, "E");
}

}  // namespace
}  // namespace rs422
