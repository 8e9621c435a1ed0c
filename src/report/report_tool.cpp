// SPDX-License-Identifier: MIT
#include "report/report_tool.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/usage_message.hpp"
#include "platform/user_files.hpp"
#include "project_version.hpp"
#include "report/log_reading.hpp"
#include "report/report_builder.hpp"
#include "report/report_page.hpp"

namespace rs422 {

namespace {

// Turns a command line into one HTML report. The arguments are parsed into the options, each log
// is read in the order given into one shared builder, and the finished runs become a page held in
// memory that is then written to disk. A refused log ends the work before the output is touched,
// so a report already there stays as it was. Warnings go both to the error stream and onto the
// page.
struct ReportOptions {
  std::vector<std::string> logs;
  std::string output;
  bool help = false;
  bool version = false;
};

constexpr std::string_view kFooter = R"(
A run is a batch run, or one repeated test of the form, from its first exchange to
its repeat-end or to the failure or end that cut it; the single tests of a form
session are one run of their own. The page needs nothing beside it: it opens
offline in any browser.

Exit status: 0 the report was written; 1 a log was refused (the file and line on
standard error) or the report could not be written; 2 the command line is refused.)";

void defineOptions(CLI::App& app, ReportOptions& options) {
  // Called without a name, this removes CLI11's own help flag. That flag would throw from parse
  // and land in the handler that returns 2; the plain flag below lets help end with 0.
  app.set_help_flag();
  app.allow_windows_style_options(false);  // a log's path such as /tmp/run.jsonl is no option
  app.description(
      "rs422report: rs422test's exchange logs as one HTML report, with plots of "
      "every run,\nruns side by side.");
  app.footer(std::string(kFooter));
  app.get_formatter()->column_width(26);
  // With the override disabled, a value given to the flag, such as --help=false, is refused as a
  // parse error.
  app.add_flag("-h,--help", options.help, "this text")->disable_flag_override();
  app.add_flag("--version", options.version, "print name and version")->disable_flag_override();
  app.add_option("-o,--output", options.output, "the report's file (written whole)")
      ->type_name("FILE");
  // No dash in the name makes this a positional argument. Neither it nor -o is marked as required,
  // so that -h or --version parses alone; runReportTool checks for both afterwards.
  app.add_option("LOG", options.logs, "exchange logs of rs422test (JSON Lines), in order")
      ->type_name("LOG.jsonl");
}

// The page under a temporary name beside `path`, then renamed to it.
std::optional<std::string> writeWhole(const std::string& path, const std::string& page) {
  const std::optional<std::filesystem::path> target = filePath(path);
  if (!target) return path + ": cannot be written";
  // The suffix goes after the whole name, so report.html is written as report.html.part. Being in
  // the same directory keeps the later replacement within one file system.
  const std::filesystem::path temporary = std::filesystem::path(*target) += ".part";
  std::FILE* file = openFile(temporary, "wb");
  if (file == nullptr) return path + ": cannot be written";
  const bool written = std::fwrite(page.data(), 1, page.size(), file) == page.size();
  // Closing flushes what is still buffered, so a full disk may show only here. The file is closed
  // even after a short write, before it is removed.
  const bool closed = std::fclose(file) == 0;
  std::error_code ignored;
  if (!written || !closed) {
    // The error code overload does not throw, and its result is dropped so that the message tells
    // of the write that failed.
    std::filesystem::remove(temporary, ignored);
    return path + ": the report could not be written whole";
  }
  const std::error_code trouble = replaceFile(temporary, *target);
  if (trouble) {
    std::filesystem::remove(temporary, ignored);
    return path + ": " + trouble.message();
  }
  return std::nullopt;
}

}  // namespace

int runReportTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  ReportOptions options;
  CLI::App app("", "rs422report");
  defineOptions(app, options);
  // CLI11 takes a vector of arguments from its back, so "a.jsonl -o r.html" must be passed as
  // "r.html", "-o", "a.jsonl".
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    err << "rs422report: " << usageMessage(error) << "\n";
    return 2;
  }
  if (options.help) {
    out << app.help();
    return 0;
  }
  if (options.version) {
    out << "rs422report " << kProjectVersion << "\n";
    return 0;
  }
  // This comes after help and version, which need neither a log nor an output file.
  if (options.logs.empty() || options.output.empty()) {
    err << "rs422report: " << (options.logs.empty() ? "no log named" : "-o FILE is missing")
        << "; usage: rs422report LOG.jsonl [LOG2.jsonl ...] -o report.html\n";
    return 2;
  }
  ReportBuilder builder;
  ReportSources sources;
  sources.generator = "rs422report " + std::string(kProjectVersion);
  for (const std::string& log : options.logs) {
    LogReading reading = readLog(log, builder);
    // Warnings are printed before the error is looked at, so those of a refused log are shown too.
    for (const std::string& warning : reading.warnings) {
      err << "rs422report: warning: " << warning << "\n";
      sources.warnings.push_back(warning);
    }
    if (reading.error) {
      err << "rs422report: " << *reading.error << "\n";
      return 1;
    }
    sources.logs.push_back(log);
  }
  // The runs are taken once, after the last log has been read into the builder.
  const std::vector<RunFigures> runs = builder.finish();
  if (std::optional<std::string> trouble = writeWhole(options.output, reportPage(runs, sources))) {
    err << "rs422report: " << *trouble << "\n";
    return 1;
  }
  return 0;
}

}  // namespace rs422
