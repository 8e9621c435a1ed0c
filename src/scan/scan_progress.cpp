// SPDX-License-Identifier: MIT
#include "scan/scan_progress.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "protocol/message_framing.hpp"

namespace rs422 {

// Rounds to whole seconds, a negative time counting as 0; the hours are not wrapped into days.
// 2376 s gives "0:39:36": 0 hours, 2376 / 60 % 60 = 39 minutes, 36 seconds.
std::string scanDurationText(double seconds) {
  const auto whole = static_cast<unsigned long long>(std::llround(std::max(seconds, 0.0)));
  char text[48];
  std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

// Call it once a probe has been counted: the place in the plan is worked out from `probes - 1`,
// which needs at least one.
std::string ScanProgress::after(const ScanOutcome& outcome, int columns) {
  const std::uint64_t planned = plannedProbes(plan_);
  // The counts are unsigned, so the smaller one is subtracted; left would wrap round otherwise.
  const std::uint64_t left = planned - std::min(planned, outcome.probes);
  std::uint64_t answers = 0;
  for (const Probe& probe : outcome.finds) answers += probe.finding == ProbeFinding::answer ? 1 : 0;
  // The last probe's index, split by the number of addresses, gives its link setting and its
  // address, as addresses run inside link settings. With 99 addresses, probe 100 has index 99:
  // link setting 1, address index 0, the first address at the second setting.
  const std::size_t linkIndex =
      plan_.addresses.empty() ? 0 : (outcome.probes - 1) / plan_.addresses.size();
  const std::size_t addressIndex =
      plan_.addresses.empty() ? 0 : (outcome.probes - 1) % plan_.addresses.size();
  const LinkSetting& link = plan_.links[std::min(linkIndex, plan_.links.size() - 1)];
  char text[256];
  // At most 79 columns: 4752/4752, the longest plan, fits an 80-column terminal.
  std::snprintf(
      text, sizeof text, "%llu/%llu  %s,%s,%s %s%s  address %02d  found %llu  noise %llu  %s left",
      static_cast<unsigned long long>(outcome.probes), static_cast<unsigned long long>(planned),
      link.baudText.c_str(), link.parityLetter.c_str(), link.dataBitsText().c_str(),
      std::string(protocolName(link.protocolNumber)).c_str(), link.blockCheck ? " check" : "",
      plan_.addresses[addressIndex], static_cast<unsigned long long>(answers),
      static_cast<unsigned long long>(outcome.finds.size() - answers),
      scanDurationText(static_cast<double>(left) * plan_.probeWaitSeconds).c_str());
  return line_.draw(text, columns);
}

std::string ScanProgress::erase(int columns) const {
  return line_.erase(columns);
}

}  // namespace rs422
