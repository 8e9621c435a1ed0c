// SPDX-License-Identifier: MIT
#include "batch/junit_report.hpp"

#include <cstdio>
#include <utility>
#include <vector>

#include "batch/batch_summary.hpp"
#include "batch/xml_text.hpp"
#include "protocol/message_framing.hpp"

namespace rs422 {

namespace {

using Property = std::pair<std::string, std::string>;

// The values are raw here, control bytes included; junitReport escapes names and values alike when
// it writes them. Escaping here as well would do it twice.
std::vector<Property> properties(const BatchReport& r) {
  const ExchangeTally& t = r.tally;
  const SessionState& s = r.session;
  std::vector<Property> list = {
      {"outcome", std::string(endingName(r.ending.end))},
      {"port", r.portSettings},
      {"device", r.device},
      {"protocol", std::string(protocolName(s.protocolNumber))},
      {"block_check", s.blockCheckOn != 0 ? "on" : "off"},
      {"address", s.addressText},
      {"command", commandWords(s)},
      {"expected_reply", s.expectedReply},
      {"count", std::to_string(r.count)},
      {"attempts", std::to_string(t.attempts)},
      {"passes", std::to_string(t.passes)},
      {"failures", std::to_string(t.failures)},
      {"no_replies", std::to_string(t.noReplies)},
      {"late_replies", std::to_string(t.lateReplies)},
      {"io_errors", std::to_string(t.ioErrors)},
      {"overflows", std::to_string(t.overflows)},
  };
  for (const auto& [code, count] : t.errorReplies) {
    // The code becomes part of the property's name, which is why names need escaping too.
    list.emplace_back("error_reply_" + code, std::to_string(count));
  }
  // A run without outages has none of these properties. The outages are numbered from 1, in the
  // order they happened.
  if (!r.ending.outages.empty()) {
    double seconds = 0;
    for (const BatchOutage& outage : r.ending.outages) seconds += outage.seconds;
    char total[48];
    std::snprintf(total, sizeof total, "%.3f", seconds);
    list.emplace_back("outages", std::to_string(r.ending.outages.size()));
    list.emplace_back("outage_seconds", total);
    for (std::size_t i = 0; i < r.ending.outages.size(); ++i) {
      list.emplace_back("outage_" + std::to_string(i + 1), outageWords(r.ending.outages[i]));
    }
  }
  // Left out when no attempt ran, as there is no rate then; the minimum is written in any case.
  if (t.attempts != 0) list.emplace_back("pass_rate", passRateText(t.passes, t.attempts));
  list.emplace_back("min_pass_rate", r.minimum.text);
  const ResponseSummary times = t.responses.summary();
  list.emplace_back("response_us_count", std::to_string(times.count));
  // The count is written even at 0, which tells a reader why the other times are missing. They are
  // in microseconds, whole but for the mean.
  if (times.count != 0) {
    char mean[48];
    std::snprintf(mean, sizeof mean, "%.1f", times.mean);
    list.emplace_back("response_us_min", std::to_string(times.minimum));
    list.emplace_back("response_us_mean", mean);
    list.emplace_back("response_us_median", std::to_string(times.median));
    list.emplace_back("response_us_p95", std::to_string(times.percentile95));
    list.emplace_back("response_us_p99", std::to_string(times.percentile99));
    list.emplace_back("response_us_max", std::to_string(times.maximum));
  }
  return list;
}

// The case's verdict: a <failure>, an <error> or nothing.
std::string verdictElement(const BatchReport& r) {
  // A run that did not complete is an error whatever its pass rate: 57 passes in 57 of 100
  // attempts still give an <error>.
  if (r.ending.end != BatchEnd::completed) {
    const std::string words = endingWords(r.ending) + " after " + std::to_string(r.tally.attempts) +
                              " of " + std::to_string(r.count) + " attempts";
    return "      <error type=\"" + std::string(endingName(r.ending.end)) + "\" message=\"" +
           xmlAttribute(words) + "\"/>\n";
  }
  // The order of the two tests matches the flags in junitReport, so the element written here
  // agrees with the counts in the suite's attributes. A pass adds no element.
  if (reachedMinimum(r)) return {};
  const std::string words = "pass rate " + passRateText(r.tally.passes, r.tally.attempts) +
                            " % below the minimum of " + r.minimum.text + " %";
  return "      <failure type=\"pass-rate\" message=\"" + xmlAttribute(words) + "\"/>\n";
}

}  // namespace

std::string junitReport(const BatchReport& r, const std::string& timestamp) {
  // The two exclude each other, so the single case is never counted both as an error and as a
  // failure.
  const bool error = r.ending.end != BatchEnd::completed;
  const bool failure = !error && !reachedMinimum(r);
  char seconds[48];
  std::snprintf(seconds, sizeof seconds, "%.3f", runSeconds(r));
  // Both the outer and the inner suite take this one string, so their totals cannot differ. It
  // begins with a space because it follows the name attribute directly.
  const std::string counts = std::string(" tests=\"1\" failures=\"") + (failure ? "1" : "0") +
                             "\" errors=\"" + (error ? "1" : "0") + "\" time=\"" + seconds + "\"";
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<testsuites name=\"rs422test\"" + counts + ">\n";
  xml += "  <testsuite name=\"rs422test.batch\"" + counts + " skipped=\"0\" timestamp=\"" +
         xmlAttribute(timestamp) + "\">\n";
  xml += "    <properties>\n";
  // Addresses, replies and device names may hold quotes, ampersands or control bytes, which would
  // break the document if written as they are.
  for (const auto& [name, value] : properties(r)) {
    xml += "      <property name=\"" + xmlAttribute(name) + "\" value=\"" + xmlAttribute(value) +
           "\"/>\n";
  }
  xml += "    </properties>\n";
  // Made of settings only, with no figure of the run, so that a CI server can follow the same case
  // from one run to the next.
  const std::string caseName = r.portSettings + " " + commandWords(r.session);
  xml += "    <testcase classname=\"rs422test.batch\" name=\"" + xmlAttribute(caseName) +
         "\" time=\"" + seconds + "\">\n";
  xml += verdictElement(r);
  // The histogram is asked for without block characters, whatever the terminal can show. The whole
  // summary is escaped at once, after it is composed.
  xml += "      <system-out>" + xmlText(summaryText(r, false)) + "</system-out>\n";
  xml += "    </testcase>\n  </testsuite>\n</testsuites>\n";
  return xml;
}

}  // namespace rs422
