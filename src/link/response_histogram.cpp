// SPDX-License-Identifier: MIT
#include "link/response_histogram.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace rs422 {

namespace {

// "    12.345 ms  1234567890 ": the start of the range, its count.
constexpr int kLabelColumns = 26;

// U+2588 FULL BLOCK, then U+258F to U+2589: one eighth to seven eighths.
constexpr std::string_view kFullBlock = "\u2588";
// The index is the number of eighths left over after the full blocks; entry 0 is empty because a
// whole number of columns needs no partial glyph.
constexpr std::array<std::string_view, 8> kEighths = {"",       "\u258F", "\u258E", "\u258D",
                                                      "\u258C", "\u258B", "\u258A", "\u2589"};

// A bar of `units` parts of a column each, at least one part for a count above 0.
std::uint64_t barUnits(std::uint64_t count, std::uint64_t most, int columns, int parts) {
  if (count == 0 || most == 0) return 0;
  // The product is formed in double, so a large count cannot overflow an integer. A count of 1
  // against a most of 3, over 54 columns of 8 parts, gives 144 parts, or 18 columns.
  const double exact = static_cast<double>(count) * columns * parts / static_cast<double>(most);
  // A count of 1 against 10000 comes to 0.04 parts and would round to nothing; the floor of 1
  // keeps it visible.
  return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(exact)));
}

std::string bar(std::uint64_t count, std::uint64_t most, int columns, bool blockGlyphs) {
  std::string text;
  if (blockGlyphs) {
    const std::uint64_t eighths = barUnits(count, most, columns, 8);
    for (std::uint64_t i = 0; i < eighths / 8; ++i) text += kFullBlock;
    text += kEighths[eighths % 8];
  } else {
    const std::uint64_t halves = barUnits(count, most, columns, 2);
    text.assign(halves / 2, '#');
    // An odd half is left over after the division above: 5 halves give "##+".
    if (halves % 2 != 0) text += '+';
  }
  return text;
}

}  // namespace

// Finds the first and last buckets with samples and cuts the span between them into rows of equal
// bucket count. Empty buckets inside the span stay, so a gap in the times shows as rows of count
// 0.
std::vector<HistogramRow> histogramRows(const ResponseStatistics& statistics,
                                        std::size_t mostRows) {
  std::vector<HistogramRow> rows;
  // kBuckets is no valid index, so finding it still here after the loop means there was no sample.
  std::size_t first = ResponseStatistics::kBuckets;
  std::size_t last = 0;
  for (std::size_t b = 0; b < ResponseStatistics::kBuckets; ++b) {
    if (statistics.bucketCount(b) == 0) continue;
    first = std::min(first, b);
    last = b;
  }
  if (first == ResponseStatistics::kBuckets || mostRows == 0) return rows;
  const std::size_t span = last - first + 1;
  // Rounds up so that the rows never exceed mostRows: a span of 40 with 16 rows gives 3 buckets a
  // row, hence 14 rows, the last with one bucket.
  const std::size_t perRow = (span + mostRows - 1) / mostRows;
  for (std::size_t start = first; start <= last; start += perRow) {
    // The end is exclusive and clipped to the last used bucket, which is why the row's upper bound
    // comes from end - 1.
    const std::size_t end = std::min(start + perRow, last + 1);
    HistogramRow row{ResponseStatistics::bucketLow(start), ResponseStatistics::bucketHigh(end - 1),
                     0};
    for (std::size_t b = start; b < end; ++b) row.count += statistics.bucketCount(b);
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> histogramLines(const std::vector<HistogramRow>& rows, bool blockGlyphs,
                                        int width) {
  std::vector<std::string> lines;
  if (rows.empty()) return lines;
  std::uint64_t most = 0;
  for (const HistogramRow& row : rows) most = std::max(most, row.count);
  // A width of 26 or less would leave no room, so the bar keeps at least one column.
  const int columns = std::max(1, width - kLabelColumns);
  lines.emplace_back("   from (ms)       count");
  for (const HistogramRow& row : rows) {
    char label[64];
    // 10, 4 and 11 columns make 25; the space before the bar makes up kLabelColumns.
    std::snprintf(label, sizeof label, "%10.3f ms %11llu", row.fromMicroseconds / 1000.0,
                  static_cast<unsigned long long>(row.count));
    const std::string rowBar = bar(row.count, most, columns, blockGlyphs);
    lines.push_back(rowBar.empty() ? std::string(label) : label + (" " + rowBar));
  }
  return lines;
}

}  // namespace rs422
