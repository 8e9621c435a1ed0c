// SPDX-License-Identifier: MIT
// The report as one HTML page that needs nothing beside it: dygraphs, its style sheet and
// its licence notice inside, a content security policy that allows no request, the runs'
// figures side by side and, for each run, its response times and pass rate over time, its
// error replies, and one histogram of the response times with every run overlaid.
//
// Every text from a log goes into the page escaped for HTML; the plots' data holds numbers
// and the page's own labels only.
//
//   histogramSeries  - the histogram's rows, shared by every run, and each run's counts
//   reportPage       - the page
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/run_figures.hpp"

namespace rs422 {

inline constexpr std::size_t kHistogramBars = 40;

struct HistogramSeries {
  std::vector<double> fromMicroseconds;            // each row's start
  std::vector<std::vector<std::uint64_t>> counts;  // [run][row]
};

HistogramSeries histogramSeries(const std::vector<RunFigures>& runs);

struct ReportSources {
  std::vector<std::string> logs;      // as named on the command line
  std::vector<std::string> warnings;  // lines passed over, shown on the page too
  std::string generator;              // "rs422report 1.0.0"
};

std::string reportPage(const std::vector<RunFigures>& runs, const ReportSources& sources);

}  // namespace rs422
