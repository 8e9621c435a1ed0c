// SPDX-License-Identifier: MIT
#include "app/command_line.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "app/config_file.hpp"
#include "cli/usage_message.hpp"
#include "platform/port_settings.hpp"
#include "platform/shown_text.hpp"
#include "project_version.hpp"
#include "scan/address_list.hpp"
#include "session/number_from_text.hpp"

namespace rs422 {

namespace {

// A start setting: its option (and name in a config file) and where it goes.
struct SettingOption {
  // Without dashes: addValue puts them in front, while fieldNamed compares a config entry with the
  // name as it stands.
  std::string_view name;
  // A pointer to a member rather than to a value, so one row serves the command line's
  // StartSettings and the config file's alike.
  std::optional<GivenValue> StartSettings::*field;
  std::string_view typeName;
  std::string_view description;
};

// Defining the options, looking up config entries and merging both sources all walk this table, so
// a new row takes part in all three. The size must match the rows: a row left out would be filled
// with an empty name and a null member pointer, which those loops would then follow.
constexpr std::array<SettingOption, 11> kSettingOptions{{
    {"port", &StartSettings::port, "com1..com4", "port"},
    {"baud", &StartSettings::baud, "1200|2400|4800|9600", "baud rate"},
    {"parity", &StartSettings::parity, "N|O|E", "parity: N with 8 data bits, O, E with 7"},
    {"protocol", &StartSettings::protocol, "ascii|altc", "protocol: ASCII or Alt.C."},
    {"block-check", &StartSettings::blockCheck, "on|off", "block check"},
    {"address", &StartSettings::address, "1..99", "controller address"},
    {"command", &StartSettings::command, "read|write", "command; write comes with SP"},
    {"mnemonic", &StartSettings::mnemonic, "MN", "WH IS PV SP OP (read), SP OP MM AM (write)"},
    {"value", &StartSettings::value, "DATA", "data value of a write, as typed after V"},
    {"mode", &StartSettings::mode, "single|repeat", "what the space bar runs"},
    {"expect", &StartSettings::expect, "DATA", "data the repeated test expects, up to 8"},
}};

// The values of a batch run, as the command line or a config file gave them; --json and
// --quiet also serve a scan. The choice of --batch itself stays on the command line.
struct BatchValues {
  // Kept as text with its origin until batchJob converts it, so a refusal can quote what was typed
  // and where.
  std::optional<GivenValue> count;
  std::optional<GivenValue> minPassRate;
  std::optional<GivenValue> junit;
  std::optional<GivenValue> report;
  std::optional<GivenValue> json;  // a flag: "true" from the command line
  std::optional<GivenValue> quiet;
  std::optional<GivenValue> initTries;
  std::optional<GivenValue> lateGrace;
  std::optional<GivenValue> reconnect;
};

// A batch value: its option (and name in a config file) and where it goes.
struct BatchOption {
  std::string_view name;
  std::optional<GivenValue> BatchValues::*field;
  // The empty text also decides how defineBatchOptions registers the option: as a flag without an
  // argument or as one that takes a value.
  std::string_view typeName;  // empty for a flag
  std::string_view description;
};

// Serves defineBatchOptions, fieldNamed, merged and batchOnlyError. The checks of each value are
// not in the table; they stand in batchJob and outputFlags.
constexpr std::array<BatchOption, 9> kBatchOptions{{
    {"count", &BatchValues::count, "N", "exchanges to run, from 1 (1 unless given)"},
    {"min-pass-rate", &BatchValues::minPassRate, "P", "exit 0 from this pass rate in % (100)"},
    {"json", &BatchValues::json, "", "print the summary as one JSON object"},
    {"junit", &BatchValues::junit, "FILE", "write a JUnit XML report to FILE"},
    {"report", &BatchValues::report, "FILE", "write the run's HTML report to FILE"},
    {"quiet", &BatchValues::quiet, "", "no progress line on a terminal"},
    {"init-tries", &BatchValues::initTries, "N", "initialization messages to go on-line (3)"},
    {"late-grace", &BatchValues::lateGrace, "S",
     "seconds listened to after a missing reply for a late one, 0 to 9.999 (1)"},
    {"reconnect", &BatchValues::reconnect, "S",
     "after the device went away, wait up to S seconds for it to come back"},
}};

// What the arguments, or a config file, gave.
struct Given {
  // One Given is filled by CLI11 and another by readConfig; merged then lays the first over the
  // second.
  StartSettings settings;
  // Index 0 is COM1, as deviceName counts.
  std::array<std::optional<GivenValue>, 4> devices;
  std::optional<GivenValue> log;
  std::optional<GivenValue> csv;
  BatchValues batch;
};

struct BatchFlags {
  bool batch = false;
};

// The options of a scan, as given; --json and --quiet are the batch run's.
struct ScanFlags {
  bool scan = false;
  // Empty means not given, and scanJob then picks the addresses itself: the start address with
  // --scan-links, otherwise 1 to 99.
  std::optional<std::string> addresses;
  bool links = false;
  std::optional<std::string> probeWait;
  bool first = false;
};

// The options that defineOptions registers write straight into these members by reference, so the
// object has to stay in place until the parse is over.
struct Flags {
  Given given;
  BatchFlags batch;
  ScanFlags scan;
  std::optional<std::string> device;
  std::optional<std::string> config;
  bool help = false;
  bool version = false;
  bool list = false;
};

// Digits only, within 64 bits.
std::optional<std::uint64_t> wholeNumber(std::string_view text) {
  // The largest 64-bit number has 20 digits. Longer text is refused by length alone, even if it
  // only has leading zeros.
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying, since unsigned arithmetic would wrap silently. With
    // value 1844674407370955161 a next digit 5 gives a limit of that same number and passes,
    // reaching UINT64_MAX; a digit 6 gives a limit one lower and is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Takes an index from 0: index 0 gives "com1". The result is both the option's name and the config
// file's.
std::string deviceName(std::size_t index) {
  return "com" + std::to_string(index + 1);
}

// The value that a config file entry named `name` goes to; nullptr for an unknown name.
std::optional<GivenValue>* fieldNamed(Given& given, std::string_view name) {
  // The match is exact, so a config entry "Baud" finds nothing. The pointer returned points into
  // `given` and is good only as long as that object is.
  for (const SettingOption& option : kSettingOptions) {
    if (option.name == name) return &(given.settings.*option.field);
  }
  for (std::size_t i = 0; i < given.devices.size(); ++i) {
    if (deviceName(i) == name) return &given.devices[i];
  }
  if (name == "log") return &given.log;
  if (name == "csv") return &given.csv;
  for (const BatchOption& option : kBatchOptions) {
    if (option.name == name) return &(given.batch.*option.field);
  }
  return nullptr;
}

// The callback keeps a reference to `target`, which must therefore outlive the parse, and its own
// copy of the option text, a local here. When an option is repeated the last one counts: --baud
// 1200 --baud 9600 gives 9600, where CLI11 would otherwise refuse a second value.
CLI::Option* addValue(CLI::App& app, std::string_view name, std::optional<GivenValue>& target,
                      std::string_view description) {
  const std::string option = "--" + std::string(name);
  return app
      .add_option_function<std::string>(
          option,
          [&target, option](const std::string& text) {
            // The option's name is stored as the origin, so a later refusal can begin with it.
            // Empty text is stored as well and counts as given.
            target = GivenValue{text, option};
          },
          std::string(description))
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

constexpr std::string_view kConfigFileHelp =
    R"(The config file holds NAME = VALUE lines, NAME an option above without its
dashes (port, baud, ..., com1, log, csv); ";" or "#" begins a comment; a value
with spaces goes in quotes. Options on the command line win over the file. A
batch run's values (count, min-pass-rate, junit, report, json, quiet,
init-tries, reconnect) go there
too, json and quiet as true or false; --batch or --scan stays on the command
line.)";

void defineBatchOptions(CLI::App& app, BatchFlags& batch, BatchValues& values) {
  const std::string group = "Batch run (no form, no terminal)";
  // Without disable_flag_override CLI11 would also accept forms such as --batch=false; the flag is
  // either there or not.
  app.add_flag("--batch", batch.batch, "run the exchanges without the form, then a summary")
      ->disable_flag_override()
      ->group(group);
  for (const BatchOption& option : kBatchOptions) {
    // Refers to a member of `values`, not to something local to the loop, so the callbacks can
    // still write to it once this function has returned.
    std::optional<GivenValue>& target = values.*option.field;
    const std::string flag = "--" + std::string(option.name);
    if (option.typeName.empty()) {
      app.add_flag_callback(
             flag,
             [&target, flag] {
               // A config file spells this value out, so the flag stores the same kind of text and
               // flagValue can read both.
               target = GivenValue{"true", flag};
             },
             std::string(option.description))
          ->disable_flag_override()
          ->group(group);
    } else {
      addValue(app, option.name, target, option.description)
          ->type_name(std::string(option.typeName))
          ->group(group);
    }
  }
}

// These go straight into ScanFlags without a GivenValue, because no config entry leads to them:
// fieldNamed does not know their names. Their texts are checked later, in scanJob.
void defineScanOptions(CLI::App& app, ScanFlags& scan) {
  const std::string group = "Scan (find the controller; --json and --quiet as above)";
  app.add_flag("--scan", scan.scan, "send the initialization to each address, print who answered")
      ->disable_flag_override()
      ->group(group);
  app.add_option("--addresses", scan.addresses, "numbers and ranges: 1-10,42 (1-99)")
      ->type_name("LIST")
      ->group(group);
  app.add_flag("--scan-links", scan.links, "also every rate, parity, protocol and block check")
      ->disable_flag_override()
      ->group(group);
  app.add_option("--probe-wait", scan.probeWait, "seconds each probe waits, up to 2 (0.5)")
      ->type_name("S")
      ->group(group);
  app.add_flag("--first", scan.first, "stop at the first answer")
      ->disable_flag_override()
      ->group(group);
}

// Both the parse and the help text are built here, so the help lists the options that are really
// accepted. `help` changes only descriptions and the footer, not which options exist.
void defineOptions(CLI::App& app, Flags& flags, const SystemHelp& help = kPosixHelp) {
  // Removes CLI11's own help flag, which would leave the parse by an exception; --help then
  // becomes an ordinary flag that parseCommandLine looks at.
  app.set_help_flag();
  // Unknown arguments are collected in app.remaining() instead of ending the parse, so --help
  // still works beside them and leftOverMessage words the refusal.
  app.allow_extras();
  app.allow_windows_style_options(false);  // a path such as /dev/ttyUSB0 is no option anywhere
  app.get_formatter()->column_width(28);
  app.add_flag("-h,--help", flags.help, "print this help and exit")->disable_flag_override();
  app.add_flag("--version", flags.version, "print name and version and exit")
      ->disable_flag_override();
  app.add_flag("--list", flags.list, "print the serial devices and exit (opens none)")
      ->disable_flag_override();
  // A name without dashes makes this a positional argument. It is kept apart from --com1 so that
  // parseCommandLine can notice when both are given.
  app.add_option("DEVICE", flags.device, "the device of COM1, as --com1")->type_name("");
  for (std::size_t i = 0; i < flags.given.devices.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    addValue(app, deviceName(i), flags.given.devices[i],
             "the device of COM" + n + ", in place of " + help.variable("RS422_COM" + n))
        ->type_name("PATH");
  }
  app.add_option("--config", flags.config, "read settings and devices from an INI file")
      ->type_name("FILE");
  addValue(app, "log", flags.given.log, "append a JSON line for every event to FILE")
      ->type_name("FILE");
  addValue(app, "csv", flags.given.csv, "write a CSV row for every exchange to FILE")
      ->type_name("FILE");
  for (const SettingOption& setting : kSettingOptions) {
    addValue(app, setting.name, flags.given.settings.*setting.field, setting.description)
        ->type_name(std::string(setting.typeName))
        ->group("Start settings");
  }
  defineBatchOptions(app, flags.batch, flags.given.batch);
  defineScanOptions(app, flags.scan);
  app.footer(std::string(help.devices) + "\n\n" + std::string(kConfigFileHelp) + "\n\n" +
             std::string(help.batchRun) + "\n\n" + std::string(help.exitStatus));
}

// A config file's entries, each into its field.
std::string readConfig(const std::string& path, Given& fromFile) {
  // Returns the refusal, or empty text on success. Entries before a bad one are already stored by
  // then, so `fromFile` is of use only after success.
  const ConfigRead read = readConfigFile(path);
  if (!read.error.empty()) return "--config " + read.error;
  for (const ConfigEntry& entry : read.entries) {
    // Becomes the start of the value's origin, for example "--config bench.ini:3: baud", so a
    // value refused much later still points to its line in the file.
    const std::string at = "--config " + path + ":" + std::to_string(entry.line) + ": ";
    std::optional<GivenValue>* field = fieldNamed(fromFile, entry.name);
    if (field == nullptr) return at + entry.name + ": no such setting";
    *field = GivenValue{entry.value, at + entry.name};
  }
  return {};
}

// Only a missing value takes the fallback; an empty text given on the command line still wins over
// the file.
void fillFrom(std::optional<GivenValue>& value, const std::optional<GivenValue>& fallback) {
  if (!value) value = fallback;
}

// The command line's values, and where it has none those of the file.
Given merged(Given flags, const Given& file) {
  // `flags` is a copy, so the caller's own values stay as typed. parseCommandLine relies on that
  // when it later asks whether --csv or --mode came from the command line.
  for (const SettingOption& option : kSettingOptions) {
    fillFrom(flags.settings.*option.field, file.settings.*option.field);
  }
  for (std::size_t i = 0; i < flags.devices.size(); ++i)
    fillFrom(flags.devices[i], file.devices[i]);
  fillFrom(flags.log, file.log);
  fillFrom(flags.csv, file.csv);
  for (const BatchOption& option : kBatchOptions) {
    fillFrom(flags.batch.*option.field, file.batch.*option.field);
  }
  return flags;
}

// Runs on the merged values, so it covers the file's entries too, each named by its origin. The
// junit and report paths are checked in batchJob instead.
std::string emptyPathError(const Given& given) {
  for (const std::optional<GivenValue>& device : given.devices) {
    if (device && device->text.empty()) return device->origin + ": wants a device path";
  }
  for (const std::optional<GivenValue>* file : {&given.log, &given.csv}) {
    if (*file && (*file)->text.empty()) return (*file)->origin + ": wants a file name";
  }
  return {};
}

// The command line's batch values without --batch: --json and --quiet serve a scan too.
std::string batchOnlyError(const BatchValues& given, bool batch, bool scan) {
  // Gets the values before the merge. A config file may therefore hold batch values while the form
  // runs, but the same values typed without --batch are refused.
  if (batch) return {};
  for (const BatchOption& option : kBatchOptions) {
    // Compares which member the row points to, so the exception for a scan does not depend on the
    // option's name.
    const bool scanToo = option.field == &BatchValues::json || option.field == &BatchValues::quiet;
    if ((given.*option.field).has_value() && !(scan && scanToo)) {
      return "--" + std::string(option.name) + ": only with --batch";
    }
  }
  return {};
}

// A flag's value: the command line's "true", or a config file's.
std::optional<bool> flagValue(const std::string& text) {
  // Only these exact lower-case words count; "True" or an empty text gives nullopt, which
  // outputFlags turns into a refusal.
  if (text == "true" || text == "yes" || text == "on" || text == "1") return true;
  if (text == "false" || text == "no" || text == "off" || text == "0") return false;
  return std::nullopt;
}

// --json and --quiet, checked; the line that refuses them, or empty.
std::string outputFlags(const BatchValues& values, bool utf8Locale, bool& json, bool& quiet) {
  // The pairs hold pointers, so the assignment below reaches the caller's variables. A value that
  // was not given leaves its variable as it was.
  for (auto [given, flag] : {std::pair{&values.json, &json}, std::pair{&values.quiet, &quiet}}) {
    if (!*given) continue;
    const std::optional<bool> on = flagValue((*given)->text);
    if (!on) {
      return (*given)->origin + " " + shownValue((*given)->text, utf8Locale) +
             ": not true or false";
    }
    *flag = *on;
  }
  return {};
}

// Seconds with at most three decimals and at most `wholeDigits` digits before the point, in
// thousandths.
std::optional<std::int64_t> thousandthsOf(std::string_view text, std::size_t wholeDigits) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Without a point, substr takes the whole text as `whole`. A digit is wanted on both sides of a
  // point that is there, so ".5" and "1." are refused, as is "1.2345" for its fourth decimal.
  if (whole.empty() || whole.size() > wholeDigits || fraction.size() > 3 ||
      (point != std::string_view::npos && fraction.empty())) {
    return std::nullopt;
  }
  std::int64_t thousandths = 0;
  // Padding the fraction to three places turns seconds into thousandths without rounding: "0.5"
  // becomes "0500" and gives 500, "2" becomes "2000". A sign or a second point fails the digit
  // test.
  for (const char c :
       std::string(whole) + std::string(fraction) + std::string(3 - fraction.size(), '0')) {
    if (c < '0' || c > '9') return std::nullopt;
    thousandths = thousandths * 10 + (c - '0');
  }
  return thousandths;
}

// A batch run's reconnect time: seconds above 0, at most a day, with at most three decimals.
std::optional<double> reconnectSecondsOf(std::string_view text) {
  // In thousandths, the unit of the comparison below: "86400" gives 86400000 and passes,
  // "86400.001" gives one more and is refused.
  constexpr std::int64_t kDay = 86400 * 1000;
  const std::optional<std::int64_t> thousandths = thousandthsOf(text, 5);
  if (!thousandths || *thousandths == 0 || *thousandths > kDay) return std::nullopt;
  return static_cast<double>(*thousandths) / 1000.0;
}

// The batch values, from the command line or the config file, checked, to the job; the line
// that refuses them, or empty.
std::optional<float> secondsUpTo(std::string_view text, int most, bool zero = false);

// `values` are the merged ones, but `given` holds only the command line's settings, so a config
// file's mode does not stop a batch run. The job is filled step by step and may be partly set when
// a refusal comes back.
std::string batchJob(const BatchValues& values, bool list, const StartSettings& given,
                     bool utf8Locale, BatchJob& job) {
  if (list) return "--list: not with --batch";
  if (given.mode) return "--mode: the form's setting; --batch runs the repeated exchange";
  // As with the other values here, one that was not given leaves the job's own default in place.
  if (values.count) {
    const std::optional<std::uint64_t> count = wholeNumber(values.count->text);
    // The range is tested on the 64-bit number, before it goes into the job.
    if (!count || *count < 1 || *count > kMostBatchAttempts) {
      return values.count->origin + " " + shownValue(values.count->text, utf8Locale) +
             ": not a whole number from 1 to " + std::to_string(kMostBatchAttempts);
    }
    job.count = *count;
  }
  if (values.minPassRate) {
    const std::optional<PassRateMinimum> minimum = parsePassRate(values.minPassRate->text);
    if (!minimum) {
      return values.minPassRate->origin + " " + shownValue(values.minPassRate->text, utf8Locale) +
             ": not a number from 0 to 100 with at most 6 decimals";
    }
    job.minimum = *minimum;
  }
  if (values.initTries) {
    const std::optional<std::uint64_t> tries = wholeNumber(values.initTries->text);
    // Tested before the cast to int below: the limit is itself an int, so a number that passes
    // keeps its value.
    if (!tries || *tries < 1 || *tries > static_cast<std::uint64_t>(kMostInitTries)) {
      return values.initTries->origin + " " + shownValue(values.initTries->text, utf8Locale) +
             ": not a whole number from 1 to " + std::to_string(kMostInitTries);
    }
    job.initTries = static_cast<int>(*tries);
  }
  if (values.lateGrace) {
    const std::optional<float> grace = secondsUpTo(values.lateGrace->text, 9, true);
    if (!grace) {
      return values.lateGrace->origin + " " + shownValue(values.lateGrace->text, utf8Locale) +
             ": not seconds from 0 to 9.999 with at most 3 decimals";
    }
    job.lateGraceSeconds = *grace;
  }
  if (values.reconnect) {
    const std::optional<double> seconds = reconnectSecondsOf(values.reconnect->text);
    if (!seconds) {
      return values.reconnect->origin + " " + shownValue(values.reconnect->text, utf8Locale) +
             ": not seconds above 0 and up to 86400, at most 3 decimals";
    }
    // Stays unset when no time was given; zero cannot stand for that, as reconnectSecondsOf
    // refuses it.
    job.reconnectSeconds = seconds;
  }
  if (values.junit) {
    // Checked here because emptyPathError looks only at the devices, the log and the csv.
    if (values.junit->text.empty()) return values.junit->origin + ": wants a file name";
    job.junitPath = values.junit->text;
  }
  if (values.report) {
    if (values.report->text.empty()) return values.report->origin + ": wants a file name";
    job.reportPath = values.report->text;
  }
  return outputFlags(values, utf8Locale, job.json, job.quiet);
}

// Seconds with at most three decimals, above 0 (or 0 itself where `zero`) and not above
// `most`.
std::optional<float> secondsUpTo(std::string_view text, int most, bool zero) {
  // Allows a single digit before the point, so "10" is refused whatever `most` is. With `most` 2,
  // "2" gives 2000 and passes while "2.001" gives 2001 and does not.
  const std::optional<std::int64_t> thousandths = thousandthsOf(text, 1);
  if (!thousandths || (*thousandths == 0 && !zero) || *thousandths > most * 1000) {
    return std::nullopt;
  }
  return static_cast<float>(*thousandths) / 1000.0F;
}

// The scan flags, checked, to the job; the line that refuses them, or empty. `address` is
// the one the settings start from, for --scan-links without --addresses.
std::string scanJob(const ScanFlags& flags, const Flags& all, const Given& merged, int address,
                    bool utf8Locale, ScanJob& job) {
  // The command line's settings, not the merged ones: a mode in the config file belongs to the
  // form and must not refuse a scan.
  const StartSettings& given = all.given.settings;
  // The function runs for every action, so a scan option typed without --scan is caught here. The
  // first one in the list is named and the job stays untouched.
  if (!flags.scan) {
    const std::pair<bool, std::string_view> scanOnly[] = {
        {flags.addresses.has_value(), "--addresses"},
        {flags.links, "--scan-links"},
        {flags.probeWait.has_value(), "--probe-wait"},
        {flags.first, "--first"},
    };
    for (const auto& [given, name] : scanOnly) {
      if (given) return std::string(name) + ": only with --scan";
    }
    return {};
  }
  if (all.batch.batch) return "--scan: not with --batch";
  if (all.list) return "--list: not with --scan";
  if (given.mode) return "--mode: the form's setting; --scan sends initializations only";
  if (flags.addresses) {
    AddressList list = parseAddressList(*flags.addresses);
    if (!list.error.empty()) {
      // The refusal quotes the whole list as typed, followed by the parser's own reason.
      return "--addresses " + shownValue(*flags.addresses, utf8Locale) + ": " + list.error;
    }
    job.addresses = std::move(list.addresses);
  } else if (flags.links) {
    // Each address would be tried with every link setting, so without a list only the start
    // address is scanned.
    job.addresses = {address};
  } else {
    // The default goes through the same parser as a typed list, so both give the job addresses of
    // the same form.
    job.addresses = parseAddressList("1-99").addresses;
  }
  if (flags.probeWait) {
    const std::optional<float> seconds = secondsUpTo(*flags.probeWait, 2);
    if (!seconds) {
      // The option's name is written out because scan values carry no origin; they come only from
      // the command line.
      return "--probe-wait " + shownValue(*flags.probeWait, utf8Locale) +
             ": not seconds above 0 and up to the 2 s reply limit, at most 3 decimals";
    }
    job.probeWaitSeconds = *seconds;
  }
  job.links = flags.links;
  job.first = flags.first;
  // Takes the merged values, so json and quiet from a config file serve a scan as well.
  return outputFlags(merged.batch, utf8Locale, job.json, job.quiet);
}

// A refusal is one line for the terminal: a control code that an argument brought in shows
// as "?".
ParsedCommandLine refused(std::string error) {
  // The command line inside stays at its defaults; a caller has to look at the error before using
  // it.
  ParsedCommandLine parsed;
  parsed.error = shownText(std::move(error));
  return parsed;
}

}  // namespace

// The steps go from the command line alone to the merged values. Checks on what was typed come
// before the config file is read, then the merge, then checks on the values in force. The first
// refusal ends the parse.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments, bool utf8Locale) {
  CLI::App app;
  Flags flags;
  // Ties the options to `flags`, so both objects have to stay in this scope until app.parse has
  // run.
  defineOptions(app, flags);
  // CLI11's parse of a vector takes the arguments from the back, so they must be handed over in
  // reverse order.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    return refused(usageMessage(error));
  }
  ParsedCommandLine parsed;
  CommandLine& result = parsed.commandLine;
  // Comes before the checks below, so --help is answered even beside an unknown option or a bad
  // value. With both flags given, help wins.
  if (flags.help || flags.version) {
    result.action = flags.help ? ProgramAction::showHelp : ProgramAction::showVersion;
    return parsed;
  }
  if (std::string extra = leftOverMessage(app.remaining(), utf8Locale); !extra.empty()) {
    return refused(extra);
  }
  // Only the positional device is refused; a --com1 beside --list passes this test.
  if (flags.list && flags.device) {
    return refused("--list " + shownValue(*flags.device, utf8Locale) +
                   ": --list opens no device and takes none");
  }
  if (flags.device) {
    // Looks at the command line only. A com1 in the config file is no conflict: DEVICE takes its
    // place in the merge.
    if (flags.given.devices[0]) return refused("DEVICE and --com1 both name the device of COM1");
    flags.given.devices[0] = GivenValue{*flags.device, "DEVICE"};
  }

  // Has to run before the merge, or a config file's batch values would be refused whenever the
  // form is started.
  if (std::string error = batchOnlyError(flags.given.batch, flags.batch.batch, flags.scan.scan);
      !error.empty()) {
    return refused(error);
  }

  // Without --config this stays empty, and the merge then changes nothing.
  Given fromFile;
  if (flags.config) {
    if (std::string error = readConfig(*flags.config, fromFile); !error.empty()) {
      return refused(error);
    }
  }
  Given given = merged(flags.given, fromFile);
  // Set after the merge, which copies only the values named in its tables.
  given.settings.utf8Locale = utf8Locale;
  if (std::string error = emptyPathError(given); !error.empty()) return refused(error);
  // A scan makes no exchange: --csv is refused with it, a config file's csv left for the form
  // and batch runs.
  if (given.csv && (flags.scan.scan || flags.list)) {
    // The merged value cannot tell where it came from, so the unmerged one is asked: typed by the
    // user it is an error, from the file it is dropped.
    if (flags.given.csv) {
      return refused(given.csv->origin + ": not with " + (flags.list ? "--list" : "--scan"));
    }
    given.csv.reset();
  }
  // Batch values are converted only for a batch run, so a wrong count in the config file does not
  // keep the form from starting.
  if (flags.batch.batch) {
    if (std::string error =
            batchJob(given.batch, flags.list, flags.given.settings, utf8Locale, result.batch);
        !error.empty()) {
      return refused(error);
    }
  }
  // Starts a session on trial, so a bad setting is refused here with the session's own message.
  // Only the address text is used from it afterwards.
  SessionState scratch;
  if (std::optional<std::string> error = startSession(given.settings, scratch)) {
    return refused(*error);
  }
  // The form's test has let it through: a number from 1 to 99.
  const auto address = static_cast<int>(std::lround(numberFromText(scratch.addressText)));
  // Called without --scan too, since it also refuses scan options that were typed alone. It needs
  // the address from the trial session above.
  if (std::string error = scanJob(flags.scan, flags, given, address, utf8Locale, result.scan);
      !error.empty()) {
    return refused(error);
  }

  // At most one of the three flags is set by now: batchJob refuses --list with --batch, and
  // scanJob refuses --scan with either. With none of them the form runs.
  result.action = flags.list          ? ProgramAction::listDevices
                  : flags.batch.batch ? ProgramAction::runBatch
                  : flags.scan.scan   ? ProgramAction::runScan
                                      : ProgramAction::runForm;
  result.settings = given.settings;
  for (std::size_t i = 0; i < given.devices.size(); ++i) {
    // A port without a device stays unset, which tells portDevicePath to look elsewhere.
    if (given.devices[i]) result.portDevices[i] = given.devices[i]->text;
  }
  if (given.log) result.logPath = given.log->text;
  if (given.csv) result.csvPath = given.csv->text;
  // Taken from the flags, as a config file cannot name another one.
  result.configPath = flags.config;
  return parsed;
}

// Nothing is parsed here. The options need variables to refer to, and `flags` serves only for
// that.
std::string commandLineHelp(const SystemHelp& help) {
  CLI::App app("rs422test " + std::string(kProjectVersion) +
                   ": bench tool for the RS-422 link of the 7K2T process controller",
               "rs422test");
  Flags flags;
  defineOptions(app, flags, help);
  return app.help();
}

std::string versionLine() {
  return "rs422test " + std::string(kProjectVersion);
}

// A device from the command line or the config file wins; only without one is the environment
// consulted, through devicePathFor.
std::string portDevicePath(const CommandLine& commandLine, int portNumber,
                           const EnvironmentLookup& environment) {
  // Ports count from 1. A port number of 0 becomes a huge index, fails the bounds test below and
  // goes on to devicePathFor.
  const auto index = static_cast<std::size_t>(portNumber - 1);
  if (index < commandLine.portDevices.size() && commandLine.portDevices[index]) {
    return *commandLine.portDevices[index];
  }
  return devicePathFor(portNumber, environment);
}

}  // namespace rs422
