// SPDX-License-Identifier: MIT
#include "log/csv_log.hpp"

#include <utility>

#include "log/event_names.hpp"
#include "log/iso_time.hpp"
#include "log/json_text.hpp"
#include "session/response_statistics.hpp"

namespace rs422 {

// Turns each exchange into one CSV row and passes it to the writer as a whole line. Header and
// rows share one write method, which goes quiet after the first failure and keeps a notice until
// takeNotice collects it. The header must be written before the first exchange.
std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

CsvLog::CsvLog(TextWriter write, LocalTimeSource now)
    : write_(std::move(write)), now_(std::move(now)) {}

void CsvLog::writeHeader() {
  write(kCsvHeader);
}

void CsvLog::exchanged(const ExchangeEvent& event) {
  // A single test ignores the event's own attempt number.
  const std::int64_t attempt = event.test == TestKind::single ? ++singles_ : event.attempt;
  std::string row = csvField(isoTime(now_()));
  row += ',';
  row += testName(event.test);
  row += ',' + std::to_string(attempt) + ',';
  // Absent values leave their field empty, but the comma is still written, so the columns stay
  // aligned.
  if (!event.offLine) row += hexBytes(event.sent);
  row += ',';
  if (event.replied) row += hexBytes(event.received);
  row += ',';
  if (event.replied) row += std::to_string(microsecondsOf(event.responseSeconds));
  row += ',';
  row += csvField(verdictName(event.verdict));
  const std::string code = jsonString(event.errorCode);  // the log's escapes, without quotes
  // Drops the first and last characters, the quotes that jsonString puts around its text.
  row += ',' + csvField(std::string_view(code).substr(1, code.size() - 2));
  row += ',' + csvField(event.errorWords);
  row += "\r\n";
  write(row);
}

void CsvLog::write(std::string_view text) {
  if (stopped_) return;
  if (std::optional<std::string> trouble = write_(text)) {
    stopped_ = true;
    notice_ = "CSV file stopped: " + *trouble;
  }
}

std::string CsvLog::takeNotice() {
  return std::exchange(notice_, {});
}

}  // namespace rs422
