#include "sim_options.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <optional>
#include <string_view>

#include "controller.hpp"

namespace rs422 {
namespace {

constexpr long kLongestMs = 600000;
constexpr std::array kBauds{1200, 2400, 4800, 9600, 19200, 38400};
constexpr std::size_t kLongestValue = 8;

bool parseWhole(std::string_view text, long low, long high, long& out) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, out);
  return error == std::errc() && at == end && !text.empty() && out >= low && out <= high;
}

bool parsePercent(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, out);
  return error == std::errc() && at == end && !text.empty() && out >= 0.0 && out <= 100.0;
}

using Setter = std::function<std::string(SimOptions&, const std::string&)>;

struct OptionRule {
  std::string_view name;
  bool takesValue;
  Setter set;  // returns an error text, empty when the value is good
};

Setter milliseconds(int FaultSettings::*field) {
  return [field](SimOptions& o, const std::string& v) -> std::string {
    long ms = 0;
    if (!parseWhole(v, 0, kLongestMs, ms)) return "wants milliseconds 0 to 600000";
    o.faults.*field = static_cast<int>(ms);
    return "";
  };
}

Setter percent(double FaultSettings::*field) {
  return [field](SimOptions& o, const std::string& v) -> std::string {
    if (!parsePercent(v, o.faults.*field)) return "wants a percentage 0 to 100";
    return "";
  };
}

std::string setValue(SimOptions& o, const std::string& v) {
  std::size_t equals = v.find('=');
  if (equals == std::string::npos) return "wants MN=TEXT";
  std::string mnemonic = v.substr(0, equals);
  std::string text = v.substr(equals + 1);
  if (!isKnownMnemonic(mnemonic)) return "knows WH, IS, PV, SP, OP, MM and AM";
  if (text.size() > kLongestValue) return "takes at most 8 characters";
  o.values.emplace_back(mnemonic, text);
  return "";
}

std::string setBaud(SimOptions& o, const std::string& v) {
  long baud = 0;
  if (!parseWhole(v, 1, 38400, baud) ||
      std::find(kBauds.begin(), kBauds.end(), baud) == kBauds.end()) {
    return "wants 1200, 2400, 4800, 9600, 19200 or 38400";
  }
  o.baud = static_cast<int>(baud);
  return "";
}

std::string setParity(SimOptions& o, const std::string& v) {
  if (v != "N" && v != "O" && v != "E") return "wants N, O or E";
  o.parity = v[0];
  return "";
}

std::string setDataBits(SimOptions& o, const std::string& v) {
  if (v != "7" && v != "8") return "wants 7 or 8";
  o.dataBits = v[0] - '0';
  return "";
}

std::string setAddress(SimOptions& o, const std::string& v) {
  if (v.size() != 2) return "wants two characters";
  o.address = v;
  return "";
}

std::string setError(SimOptions& o, const std::string& v) {
  long code = 0;
  if (v.size() != 2 || !parseWhole(v, 0, 99, code)) return "wants a two-digit code";
  o.errorCode = v;
  return "";
}

std::string setSeed(SimOptions& o, const std::string& v) {
  long seed = 0;
  if (!parseWhole(v, 0, 4294967295L, seed)) return "wants a number 0 to 4294967295";
  o.faults.seed = static_cast<std::uint32_t>(seed);
  return "";
}

std::string setFlood(SimOptions& o, const std::string& v) {
  long bytes = 0;
  if (!parseWhole(v, 0, 1000000, bytes)) return "wants a byte count 0 to 1000000";
  o.floodBytes = static_cast<int>(bytes);
  return "";
}

std::string setFloodEvery(SimOptions& o, const std::string& v) {
  long ms = 0;
  if (!parseWhole(v, 1, kLongestMs, ms)) return "wants milliseconds 1 to 600000";
  o.floodEveryMs = static_cast<int>(ms);
  return "";
}

std::string setPid(SimOptions& o, const std::string& v) {
  if (!parseWhole(v, 1, 2147483647L, o.exitWithPid)) return "wants a process id";
  return "";
}

Setter text(std::string SimOptions::*field) {
  return [field](SimOptions& o, const std::string& v) -> std::string {
    if (v.empty()) return "wants a path";
    o.*field = v;
    return "";
  };
}

const std::vector<OptionRule>& optionRules() {
  static const std::vector<OptionRule> rules{
      {"--help", false,
       [](SimOptions& o, const std::string&) {
         o.help = true;
         return std::string();
       }},
      {"--address", true, setAddress},
      {"--value", true, setValue},
      {"--link", true, text(&SimOptions::linkPath)},
      {"--device", true, text(&SimOptions::devicePath)},
      {"--log", true, text(&SimOptions::logPath)},
      {"--baud", true, setBaud},
      {"--parity", true, setParity},
      {"--data-bits", true, setDataBits},
      {"--no-wire-time", false,
       [](SimOptions& o, const std::string&) {
         o.wireTime = false;
         return std::string();
       }},
      {"--seed", true, setSeed},
      {"--delay", true, milliseconds(&FaultSettings::delayMs)},
      {"--jitter", true, milliseconds(&FaultSettings::jitterMs)},
      {"--drop", true, percent(&FaultSettings::dropPercent)},
      {"--garble", true, percent(&FaultSettings::garblePercent)},
      {"--split", true, milliseconds(&FaultSettings::splitMs)},
      {"--late", true, milliseconds(&FaultSettings::lateMs)},
      {"--late-percent", true, percent(&FaultSettings::latePercent)},
      {"--error", true, setError},
      {"--flood", true, setFlood},
      {"--flood-every", true, setFloodEvery},
      {"--exit-with-pid", true, setPid},
  };
  return rules;
}

const OptionRule* ruleFor(std::string_view name) {
  for (const OptionRule& rule : optionRules()) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments) {
  ParsedOptions parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    if (std::size_t equals = name.find('=');
        name.starts_with("--") && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    const OptionRule* rule = ruleFor(name);
    if (rule == nullptr) {
      parsed.error = "unknown option " + arguments[i];
      return parsed;
    }
    if (rule->takesValue && !value) {
      if (i + 1 == arguments.size()) {
        parsed.error = name + " wants a value";
        return parsed;
      }
      value = arguments[++i];
    } else if (!rule->takesValue && value) {
      parsed.error = name + " takes no value";
      return parsed;
    }
    std::string error = rule->set(parsed.options, value.value_or(""));
    if (!error.empty()) {
      parsed.error = name + " " + error;
      return parsed;
    }
  }
  if (!parsed.options.linkPath.empty() && !parsed.options.devicePath.empty()) {
    parsed.error = "--link and --device exclude each other";
  }
  return parsed;
}

std::string helpText() {
  return R"(usage: rs422sim [options]

Plays the 7K2T controller on a pseudo-terminal (its path is printed on the first line of
standard output) or, with --device, on a serial port. Answers both framings at once:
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
Reads: WH IS PV SP OP.  Writes: SP OP MM AM; a write stores its value and answers with it.
Start values: WH 7K2T, IS 01, PV 123, SP 100, OP 50, MM M, AM A.
Error codes: 01 command letter not R or W, or no "1" after the mnemonic; 02 unknown read
  mnemonic; 03 unknown write mnemonic; 04 data after a read; 07 write without "+";
  20 nothing after "+"; 23 more than 5 data characters; for SP and OP (a sign, digits and
  one decimal point): 10 other character, 21 more than one point, 22 nothing after the
  point; 15 block check does not match (also for an init to the own address).

Options:
  --help                 this text
  --address AA           own address, two characters (default 01)
  --value MN=TEXT        start value of a parameter, at most 8 characters (repeatable)
  --link PATH            also make a symbolic link PATH to the pseudo-terminal (removed
                         at the end)
  --device PATH          serve this serial port (raw, CLOCAL, one stop bit) instead
  --baud N               1200 2400 4800 9600 19200 38400 (default 9600)
  --parity N|O|E         parity of --device (default N)
  --data-bits 7|8        data bits of --device (default 8)
  --no-wire-time         send at once; by default output is paced at the time of a
                         character at --baud (start, data, parity, stop bits: 10 for 8N1)
  --log FILE             write the log there instead of standard output
  --exit-with-pid PID    end when process PID has gone (checked once a second)
Faults (all choices come from one generator seeded with --seed, so runs repeat):
  --seed N               seed of the fault choices (default 1)
  --delay MS             every reply waits MS milliseconds
  --jitter MS            plus 0 to MS milliseconds, uniform
  --drop PERCENT         share of replies not sent
  --garble PERCENT       share of replies with one bit of one byte flipped
  --split MS             send each reply in two halves, the second MS later
  --late MS              late replies go MS after their message instead of the delay
                         (beyond 2000 the tool has given up and finds them later)
  --late-percent PERCENT share of replies that are late with --late (default 100)
  --error EE             answer every command with error code EE (inits stay normal)
  --flood BYTES          send BYTES unsolicited capitals and digits after every answer to
                         an initialization, or with --flood-every every MS milliseconds
  --flood-every MS       flood periodically instead

The log has one line per message received: time, rx bytes, and what was sent, with
control bytes written <hh>; at the end a summary line. SIGINT and SIGTERM end it cleanly.
)";
}

}  // namespace rs422
