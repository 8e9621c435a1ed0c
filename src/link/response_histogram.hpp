// SPDX-License-Identifier: MIT
// The response times of a run as a histogram in text: a row for each range of times, with
// its count and a bar scaled so that the longest bar ends at column 80. The ranges are runs
// of the statistics' own buckets (1 us wide below 128 us, 1 % wide above), at most 16 rows
// from the shortest time to the longest. Bars are block characters in eighths, or "#" with
// "+" for a half where the locale has no UTF-8.
//
//   histogramRows   - the rows; none without a sample
//   histogramLines  - the rows as lines of at most `width` columns, a heading first
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/response_statistics.hpp"

namespace rs422 {

struct HistogramRow {
  double fromMicroseconds = 0.0;
  double toMicroseconds = 0.0;  // the next row's start
  std::uint64_t count = 0;
};

inline constexpr std::size_t kHistogramRows = 16;

std::vector<HistogramRow> histogramRows(const ResponseStatistics& statistics,
                                        std::size_t mostRows = kHistogramRows);
std::vector<std::string> histogramLines(const std::vector<HistogramRow>& rows, bool blockGlyphs,
                                        int width = 80);

}  // namespace rs422
