// SPDX-License-Identifier: MIT
// Every exchange of a run as a row of CSV (RFC 4180: fields with a comma, a quote, a CR or
// an LF quoted, quotes doubled, every line ended by CR LF), for a spreadsheet:
//
//   time,test,attempt,sent_hex,received_hex,response_us,verdict,error_code,error_words
//
// The single tests of the form are numbered in their session from 1; the attempts of a
// repeated test or a batch run are their own numbers. Bytes are hex pairs as in the log;
// an error code's bytes outside printable ASCII are written \u00XX, as the log writes them.
//
//   csvField   - one field, quoted where it must be
//   CsvLog     - the rows, one written as each exchange is recorded; the header first
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.hpp"
#include "session/event_recorder.hpp"

namespace rs422 {

inline constexpr std::string_view kCsvHeader =
    "time,test,attempt,sent_hex,received_hex,response_us,verdict,error_code,error_words\r\n";

std::string csvField(std::string_view text);

class CsvLog final : public EventRecorder {
 public:
  // Writes the text as it is (whole lines with their CR LF); the reason when it could not.
  using TextWriter = std::function<std::optional<std::string>(std::string_view text)>;

  CsvLog(TextWriter write, LocalTimeSource now);

  void writeHeader();
  void exchanged(const ExchangeEvent& event) override;
  // A row is an exchange; no other event makes one.
  void linkChanged(const LinkEvent&) override {}
  void failureHandled(const FailureEvent&) override {}
  void repeatEnded(const RepeatEndEvent&) override {}
  void lateReplied(const LateEvent&) override {}
  void probed(const ProbeEvent&) override {}
  void outageEnded(const OutageEvent&) override {}
  std::string takeNotice() override;

 private:
  void write(std::string_view text);

  TextWriter write_;
  LocalTimeSource now_;
  std::int64_t singles_ = 0;
  bool stopped_ = false;
  std::string notice_;
};

}  // namespace rs422
