// SPDX-License-Identifier: MIT
#include "sim_options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <string_view>

#include "cli/usage_message.hpp"
#include "controller.hpp"
#include "platform/shown_text.hpp"
#include "project_version.hpp"

namespace rs422 {
namespace {

// The refusal texts for milliseconds spell this limit out, so they must change with it.
constexpr long kLongestMs = 600000;
constexpr std::array kBauds{1200, 2400, 4800, 9600, 19200, 38400};
// In bytes, not characters; the refusal text in setValue() names the same number.
constexpr std::size_t kLongestValue = 8;

// True only when the whole text is a number within [low, high]. "12x" fails because parsing stops
// before the end, and " 12" and "+12" fail because from_chars takes neither a leading space nor a
// plus. A number too large for long is an error as well. `out` may have been written even when the
// result is false, for example with a value out of range.
bool parseWhole(std::string_view text, long low, long high, long& out) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, out);
  return error == std::errc() && at == end && !text.empty() && out >= low && out <= high;
}

// Same rules as parseWhole(), for fractions such as "2.5". "nan" does parse, but it fails both
// comparisons and is refused. As there, `out` can hold a refused number.
bool parsePercent(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, out);
  return error == std::errc() && at == end && !text.empty() && out >= 0.0 && out <= 100.0;
}

// Sets a value; returns an error text, empty when the value is good.
using Setter = std::function<std::string(SimOptions&, const std::string&)>;

// Builds a setter for one field of the fault settings, so that several options share the same
// check. The limit of 600000 fits an int, so the cast loses nothing.
Setter milliseconds(int FaultSettings::*field) {
  return [field](SimOptions& o, const std::string& v) -> std::string {
    long ms = 0;
    if (!parseWhole(v, 0, kLongestMs, ms)) return "wants milliseconds 0 to 600000";
    o.faults.*field = static_cast<int>(ms);
    return "";
  };
}

// Parses straight into the field, so a number out of range such as 150 is stored and then refused.
// The refusal makes the whole parse fail.
Setter percent(double FaultSettings::*field) {
  return [field](SimOptions& o, const std::string& v) -> std::string {
    if (!parsePercent(v, o.faults.*field)) return "wants a percentage 0 to 100";
    return "";
  };
}

std::string setValue(SimOptions& o, const std::string& v) {
  // Splits at the first '=', so the text may hold more of them: "PV=1=2" gives PV the text "1=2".
  // "PV=" is accepted and gives an empty text.
  std::size_t equals = v.find('=');
  if (equals == std::string::npos) return "wants MN=TEXT";
  std::string mnemonic = v.substr(0, equals);
  std::string text = v.substr(equals + 1);
  if (!isKnownMnemonic(mnemonic)) return "knows WH, IS, PV, SP, OP, MM and AM";
  if (text.size() > kLongestValue) return "takes at most 8 characters";
  // Appends, so repeated options are kept in the order given, even for the same mnemonic.
  o.values.emplace_back(mnemonic, text);
  return "";
}

std::string setBaud(SimOptions& o, const std::string& v) {
  long baud = 0;
  // The range check only turns away text that is no usable number; the list decides. 14400, for
  // instance, passes the range and is then refused.
  if (!parseWhole(v, 1, 38400, baud) ||
      std::find(kBauds.begin(), kBauds.end(), baud) == kBauds.end()) {
    return "wants 1200, 2400, 4800, 9600, 19200 or 38400";
  }
  o.baud = static_cast<int>(baud);
  return "";
}

std::string setParity(SimOptions& o, const std::string& v) {
  // Exactly one capital letter; "n" or "Even" is refused, so v[0] below is the whole value.
  if (v != "N" && v != "O" && v != "E") return "wants N, O or E";
  o.parity = v[0];
  return "";
}

std::string setDataBits(SimOptions& o, const std::string& v) {
  if (v != "7" && v != "8") return "wants 7 or 8";
  // v is known to be "7" or "8" here, so subtracting '0' gives the number 7 or 8.
  o.dataBits = v[0] - '0';
  return "";
}

// Checks the length alone, in bytes; the two need not be digits.
std::string setAddress(SimOptions& o, const std::string& v) {
  if (v.size() != 2) return "wants two characters";
  o.address = v;
  return "";
}

std::string setProtocol(SimOptions& o, const std::string& v) {
  if (v != "1" && v != "2") return "wants 1 or 2";
  o.protocol = v[0] - '0';
  return "";
}

std::string setBlockCheck(SimOptions& o, const std::string& v) {
  if (v != "on" && v != "off") return "wants on or off";
  o.blockCheck = v == "on";
  return "";
}

std::string setError(SimOptions& o, const std::string& v) {
  long code = 0;
  // The number is parsed only as a check. The text itself is stored, so "07" keeps its zero, and
  // "7" is refused for its length.
  if (v.size() != 2 || !parseWhole(v, 0, 99, code)) return "wants a two-digit code";
  o.errorCode = v;
  return "";
}

std::string setSeed(SimOptions& o, const std::string& v) {
  long seed = 0;
  // The limit is the largest 32-bit unsigned number, so the cast below keeps the whole seed.
  if (!parseWhole(v, 0, 4294967295L, seed)) return "wants a number 0 to 4294967295";
  o.faults.seed = static_cast<std::uint32_t>(seed);
  return "";
}

std::string setFlood(SimOptions& o, const std::string& v) {
  long bytes = 0;
  // 0 is allowed and means no flood.
  if (!parseWhole(v, 0, 1000000, bytes)) return "wants a byte count 0 to 1000000";
  o.floodBytes = static_cast<int>(bytes);
  return "";
}

std::string setFloodEvery(SimOptions& o, const std::string& v) {
  long ms = 0;
  // 0 is refused here because a period of 0 stands for flooding after initializations, which is
  // what happens when this option is absent.
  if (!parseWhole(v, 1, kLongestMs, ms)) return "wants milliseconds 1 to 600000";
  o.floodEveryMs = static_cast<int>(ms);
  return "";
}

std::string setPid(SimOptions& o, const std::string& v) {
  // Parsed directly into the option; the limit is the largest 32-bit signed number. Whether such a
  // process exists isn't checked.
  if (!parseWhole(v, 1, 2147483647L, o.exitWithPid)) return "wants a process id";
  return "";
}

// Builds a setter for one path. An empty path is refused because parseOptions() takes an empty
// field to mean that the option wasn't given.
Setter text(std::string SimOptions::*field) {
  return [field](SimOptions& o, const std::string& v) -> std::string {
    if (v.empty()) return "wants a path";
    o.*field = v;
    return "";
  };
}

// One row of the option table. The views don't own their text, so they must point to string
// literals or other text that lives as long as the table.
struct ValueOption {
  std::string_view name;
  std::string_view typeName;
  Setter set;
  std::string_view description;
  // The heading in the help; empty for the general options, for which defineOptions() puts in a
  // name.
  std::string_view group;
};

// Rows with the same group text are listed under one heading, so this text is shared, not
// repeated.
constexpr std::string_view kFaults =
    "Faults (all choices come from one generator seeded with --seed)";

// The table is built on the first call and then kept, since its setters can't be compile-time
// constants. Its order is the order in which the options are added. A new option needs a row here,
// and a setter if none of the existing ones fits.
const std::vector<ValueOption>& valueOptions() {
  static const std::vector<ValueOption> options{
      {"--address", "AA", setAddress, "own address, two characters (default 01)", ""},
      {"--value", "MN=TEXT", setValue, "start value of a parameter, up to 8 bytes (repeats)", ""},
      {"--link", "PATH", text(&SimOptions::linkPath),
       "a symbolic link to the pty, one simulator's at a time, removed at the end", ""},
      {"--device", "PATH", text(&SimOptions::devicePath),
       "serve this serial port (raw, CLOCAL, 1 stop bit)", ""},
      {"--baud", "N", setBaud, "1200 2400 4800 9600 19200 38400 (default 9600)", ""},
      {"--parity", "N|O|E", setParity, "parity of --device (default N)", ""},
      {"--data-bits", "7|8", setDataBits, "data bits of --device (default 8)", ""},
      {"--protocol", "1|2", setProtocol, "answer only this framing (default both)", ""},
      {"--block-check", "on|off", setBlockCheck,
       "only messages with a block check (on; replies carry one) or without", ""},
      {"--log", "FILE", text(&SimOptions::logPath),
       "write the log there instead of standard output", ""},
      {"--exit-with-pid", "PID", setPid, "end when process PID has gone (looked at every 1 s)", ""},
      {"--seed", "N", setSeed, "seed of the fault choices (default 1)", kFaults},
      {"--delay", "MS", milliseconds(&FaultSettings::delayMs), "every reply waits MS milliseconds",
       kFaults},
      {"--jitter", "MS", milliseconds(&FaultSettings::jitterMs),
       "plus 0 to MS milliseconds, uniform", kFaults},
      {"--drop", "PERCENT", percent(&FaultSettings::dropPercent), "share of replies not sent",
       kFaults},
      {"--garble", "PERCENT", percent(&FaultSettings::garblePercent),
       "share of replies with one bit of one byte flipped", kFaults},
      {"--split", "MS", milliseconds(&FaultSettings::splitMs),
       "send each reply in two halves, the second MS later", kFaults},
      {"--late", "MS", milliseconds(&FaultSettings::lateMs),
       "late replies go MS after their message, not the delay", kFaults},
      {"--late-percent", "PERCENT", percent(&FaultSettings::latePercent),
       "share of replies late with --late (default 100)", kFaults},
      {"--error", "EE", setError, "answer every command (not inits) with error EE", kFaults},
      {"--flood", "BYTES", setFlood, "unsolicited capitals and digits after each init answer",
       kFaults},
      {"--flood-every", "MS", setFloodEvery, "flood every MS milliseconds instead", kFaults},
  };
  return options;
}

// A raw string, so the backslashes of protocol 2 stand as they are and line breaks are kept. It
// ends at the first closing parenthesis followed directly by a double quote, so the text must not
// contain that pair.
constexpr std::string_view kDescription =
    R"(rs422sim: plays the 7K2T controller on a pseudo-terminal (its path is printed on the
first line of standard output) or, with --device, on a serial port. Answers both framings:
  protocol 1 (ASCII)   init   ^D^B AA ^E ^C x        command  ^B L MN 1 [+DATA] ^C x
  protocol 2 (Alt.C.)  init   *\ AA ? CR x           command  \ L MN 1 [+DATA] CR x
where x is the block check (sum of the byte codes mod 128) or "b" / a line feed without one.
The marks are printable: ^B is caret and B, CR the letters C and R. A line feed after a
block check of 13 (a carriage return) is dropped. Bytes outside a message are skipped.

Answers (AA the address, MN the mnemonic, V its value, EE an error code; no block check):
  init for own address  protocol 1  :AA            protocol 2  AA <ACK>
  read or write         protocol 1  :AA MN V       protocol 2  AA MN V <ACK>
  error                 protocol 1  ?AA EE         protocol 2  AA EE <NAK>
Initializations for another address get no answer; every command is answered.
--protocol and --block-check answer only that framing (the rest gets no answer), and with
--block-check on every reply ends with its own block check.
Reads: WH IS PV SP OP.  Writes: SP OP MM AM; a write stores its value and answers with it.
Start values: WH 7K2T, IS 01, PV 123, SP 100, OP 50, MM M, AM A.
Error codes: 01 command letter not R or W, or no "1" after the mnemonic; 02 unknown read
  mnemonic; 03 unknown write mnemonic; 04 data after a read; 07 write without "+";
  20 nothing after "+"; 23 more than 5 data characters; for SP and OP (a sign, digits and
  one decimal point): 10 other character, 21 more than one point, 22 nothing after the
  point; 15 block check does not match (also for an init to the own address).)";

// Kept apart from the description because the help prints it after the options.
constexpr std::string_view kFooter =
    R"(Pacing: a character takes its time at --baud (start, data, parity and stop
bits: 10 for 8N1). A late reply beyond 2000 ms comes after the tool has given
up on it, and the tool's next exchange finds it.

With --strict-link the simulator reads the rate that the tool set on its side of
the pty and answers as a UART at --baud: at another rate the tool gets the bytes
its own UART would sample of the reply. A pty keeps 8 data bits and no parity, so
only the rate differs there; on --device the two UARTs see every setting.

The log has one line per message received: time, rx bytes, and what was sent,
with control bytes written <hh>; at the end a summary line. SIGINT and SIGTERM
end it cleanly.)";

// Every option of the simulator, each value checked and set on `options` as it is parsed; a
// refusal shows the value refused.
void defineOptions(CLI::App& app, SimOptions& options, bool utf8Locale) {
  // Removes the built-in help flag, which would end parsing by throwing. Help is then an ordinary
  // flag below that sets a field, and the caller decides what to do with it.
  app.set_help_flag();
  app.description(std::string(kDescription));
  app.footer(std::string(kFooter));
  app.get_formatter()->column_width(26);
  // Without the override, "--help=false" is refused instead of being taken as a value for the
  // flag.
  app.add_flag("-h,--help", options.help, "this text")->disable_flag_override();
  app.add_flag("--version", options.version, "print name and version")->disable_flag_override();
  // A callback, because this flag has to clear a field that is otherwise true.
  app.add_flag_callback(
         "--no-wire-time", [&options] { options.wireTime = false; },
         "send at once, unpaced by the character time")
      ->disable_flag_override();
  app.add_flag("--strict-link", options.strictLink,
               "on the pty, answer only at --baud; else garbled as at the wrong rate")
      ->disable_flag_override();
  for (const ValueOption& rule : valueOptions()) {
    const std::string name(rule.name);
    // The check holds `options` by reference and runs during parsing, so the options must outlive
    // the app. The name and the setter are copied into it.
    const auto check = [&options, name, utf8Locale, set = rule.set](const std::string& value) {
      if (std::string error = set(options, value); !error.empty()) {
        // An empty value would leave nothing to see after the name, so the name stands alone.
        const std::string shown = value.empty() ? name : name + " " + shownValue(value, utf8Locale);
        // A kind of ParseError, so it passes out of app.parse() and is caught in parseOptions().
        throw CLI::ValidationError(shown, error);
      }
    };
    CLI::Option* option = nullptr;
    // Matched by name, so renaming this row of the table means changing the text here too;
    // otherwise only the last value given would be used.
    if (rule.name == "--value") {
      // Repeatable: every one in order, each a single argument.
      option = app.add_option_function<std::vector<std::string>>(
                      name,
                      [check](const std::vector<std::string>& values) {
                        // Stops at the first value refused; those before it have already been
                        // stored.
                        for (const std::string& value : values) check(value);
                      },
                      std::string(rule.description))
                   ->expected(1)
                   ->allow_extra_args(false)
                   ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    } else {
      // When an option is repeated, the last one wins: "--baud 1200 --baud 9600" sets 9600. The
      // check sees only that last value.
      option = app.add_option_function<std::string>(name, check, std::string(rule.description))
                   ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
    option->type_name(std::string(rule.typeName));
    // An empty group name would hide the option from the help, so a heading is filled in.
    option->group(rule.group.empty() ? "Options" : std::string(rule.group));
  }
}

}  // namespace

// Errors in the arguments come back as text in `error`, not as exceptions. Look at it first: when
// it isn't empty, the options may be only partly set.
ParsedOptions parseOptions(const std::vector<std::string>& arguments, bool utf8Locale) {
  ParsedOptions parsed;
  CLI::App app("", "rs422sim");
  defineOptions(app, parsed.options, utf8Locale);
  // Unknown arguments are collected instead of refused by the parser, so that leftOverMessage()
  // can word the error.
  app.allow_extras();
  // This form of parse() takes its arguments from the back of the vector, so they go in reversed:
  // "--baud", "9600" is passed as "9600", "--baud".
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    parsed.error = usageMessage(error);
    return parsed;
  }
  parsed.error = leftOverMessage(app.remaining(), utf8Locale);
  // Looked at only when nothing else was wrong, so an earlier error isn't overwritten. The two
  // conflict because the link points to a pty, and with --device there is none.
  if (parsed.error.empty() && !parsed.options.linkPath.empty() &&
      !parsed.options.devicePath.empty()) {
    parsed.error = "--link and --device exclude each other";
  }
  return parsed;
}

std::string helpText() {
  CLI::App app("", "rs422sim");
  // Needed only because the options bind to it; nothing is parsed, so its values are never
  // changed, and the locale passed below has no effect.
  SimOptions options;
  defineOptions(app, options, false);
  return app.help();
}

std::string versionText() {
  return "rs422sim " + std::string(kProjectVersion);
}

}  // namespace rs422
