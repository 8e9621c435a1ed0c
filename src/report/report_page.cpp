// SPDX-License-Identifier: MIT
#include "report/report_page.hpp"

#include <algorithm>
#include <cstdio>

#include "link/pass_rate.hpp"
#include "link/response_histogram.hpp"
#include "log/iso_time.hpp"
#include "report/dygraphs_asset.hpp"
#include "report/html_text.hpp"

namespace rs422 {

namespace {

// No-reply markers stand just above the run's longest reply, or at the end of the reply
// wait in a run without one, so that they keep the replies' scale.
constexpr double kReplyWaitMs = 2000.0;

// Gives milliseconds from a maximum in microseconds: a longest reply of 12000 puts the markers at
// 13.2.
double noReplyLevel(const RunFigures& run) {
  if (run.tally.responses.count() == 0) return kReplyWaitMs;
  return static_cast<double>(run.tally.responses.maximum()) * 1.1 / 1000.0;
}

// Fixed decimals without an exponent, for the plots' JSON as well as for the text. snprintf cuts
// at the buffer's end; a 13-digit millisecond time with three decimals takes 17 of the 64
// characters.
std::string number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string count(std::uint64_t value) {
  return std::to_string(value);
}

std::string milliseconds(std::int64_t microseconds) {
  return number(static_cast<double>(microseconds) / 1000.0, 3) + " ms";
}

std::string offsetText(int seconds) {
  char text[16];
  // The sign is taken off first, so that division and remainder work on a positive number: -19800
  // gives 330 minutes and "UTC-05:30".
  const int minutes = (seconds < 0 ? -seconds : seconds) / 60;
  std::snprintf(text, sizeof text, "UTC%c%02d:%02d", seconds < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return text;
}

// Both ends are put on the start's offset, so a change of offset during the run does not lengthen
// or shorten it. The end is kept as logged and can lie before the start when the clock was set
// back; that shows as 0.0 s.
std::string durationText(const RunFigures& run) {
  const double ms =
      millisecondsAtOffset(run.end, run.start.utcOffsetSeconds) - localMilliseconds(run.start);
  return number(std::max(ms, 0.0) / 1000.0, 1) + " s";
}

// Runs are indexed from 0 and shown from 1. The table, the sections and the plots' legends share
// this label, so a run has one name throughout the page.
std::string runLabel(std::size_t index) {
  return "Run " + std::to_string(index + 1);
}

// --- The plots' data: numbers and the page's own labels only ---------------------------

std::string markerAt(bool marked, double y) {
  // With customBars a point is low, middle and high. Three equal values draw a point without a
  // band, so 12.5 becomes [12.500,12.500,12.500]; null draws nothing.
  if (!marked) return "null";
  const std::string v = number(y, 3);
  return "[" + v + "," + v + "," + v + "]";
}

// Gives one row for each bucket: time, response, failure, no reply, error reply, late. The order
// must match the labels of the time plot in kScript. In a run whose longest reply is 5000 us, a
// bucket at 1000 ms with replies of 2000, 3000 and 5000 us and one no reply gives
// [1000.000,[2.000,3.000,5.000],null,[5.500,5.500,5.500],null,null].
std::string timeRows(const RunFigures& run) {
  std::string rows = "[";
  const double noReply = noReplyLevel(run);
  for (std::size_t i = 0; i < run.buckets.size(); ++i) {
    const BucketFigures& b = run.buckets[i];
    if (i != 0) rows += ",";
    // Markers sit on the bucket's longest reply. A bucket without replies has no such height, so
    // its markers take the no-reply level.
    const double top = b.replies > 0 ? static_cast<double>(b.maximumUs) / 1000.0 : noReply;
    rows += "[" + number(b.firstMs, 3) + ",";
    if (b.replies > 0) {
      rows += "[" + number(static_cast<double>(b.minimumUs) / 1000.0, 3) + "," +
              number(static_cast<double>(b.medianUs) / 1000.0, 3) + "," +
              number(static_cast<double>(b.maximumUs) / 1000.0, 3) + "]";
    } else {
      rows += "null";
    }
    // Marks only failures beyond the error replies, which have a marker of their own: three
    // failures with three error replies draw no failure marker.
    rows += "," + markerAt(b.failures > b.errorReplies, top);
    rows += "," + markerAt(b.noReplies > 0, noReply);
    rows += "," + markerAt(b.errorReplies > 0, top);
    rows += "," + markerAt(b.late > 0, top);
    rows += "]";
  }
  return rows + "]";
}

// Gives the rate of each bucket by itself, not a running total: 3 passes in 4 attempts give 75.00.
// A bucket without attempts gives 0, which avoids a division by zero.
std::string passRows(const RunFigures& run) {
  std::string rows = "[";
  for (std::size_t i = 0; i < run.buckets.size(); ++i) {
    const BucketFigures& b = run.buckets[i];
    if (i != 0) rows += ",";
    const double rate =
        b.attempts == 0 ? 0.0
                        : 100.0 * static_cast<double>(b.passes) / static_cast<double>(b.attempts);
    rows += "[" + number(b.firstMs, 3) + "," + number(rate, 2) + "]";
  }
  return rows + "]";
}

// Each pair is the start and end in milliseconds on the same clock as the time rows, so that
// shadeOutages in kScript can place the bands on the plot's time axis.
std::string outageRows(const RunFigures& run) {
  std::string rows = "[";
  for (std::size_t i = 0; i < run.outages.size(); ++i) {
    if (i != 0) rows += ",";
    rows += "[" + number(run.outages[i].fromMs, 3) + "," + number(run.outages[i].toMs, 3) + "]";
  }
  return rows + "]";
}

// The first column is the bar's lower edge in milliseconds, then comes one count for each run. The
// number of runs must be that of series.counts, or the index runs past its end. Two runs with 4
// and 7 replies in the bar from 1500 us give the row [1.5000,4,7].
std::string histogramData(const HistogramSeries& series, std::size_t runs) {
  std::string data = "{\"labels\":[\"response (ms)\"";
  for (std::size_t r = 0; r < runs; ++r) data += ",\"" + runLabel(r) + "\"";
  data += "],\"rows\":[";
  for (std::size_t row = 0; row < series.fromMicroseconds.size(); ++row) {
    if (row != 0) data += ",";
    data += "[" + number(series.fromMicroseconds[row] / 1000.0, 4);
    for (std::size_t r = 0; r < runs; ++r) data += "," + count(series.counts[r][row]);
    data += "]";
  }
  return data + "]}";
}

// The keys written here are the ones kScript reads. The text goes unescaped into a script element,
// so keep strings from the log out of it: a closing script tag in one would end the element early.
std::string plotData(const std::vector<RunFigures>& runs) {
  std::string data = "{\"runs\":[";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i != 0) data += ",";
    data += "{\"label\":\"" + runLabel(i) + "\",\"time\":" + timeRows(runs[i]) +
            ",\"passRate\":" + passRows(runs[i]) + ",\"outages\":" + outageRows(runs[i]) + "}";
  }
  data += "],\"histogram\":" + histogramData(histogramSeries(runs), runs.size()) + "}";
  return data;
}

// --- The page's text --------------------------------------------------------------------

struct Figure {
  // Plain text, which figuresTable escapes.
  const char* name;
  // Returns finished HTML, which figuresTable inserts as it is. An entry that shows text from the
  // log must therefore escape it itself. As a plain function pointer it takes only lambdas without
  // captures.
  std::string (*value)(const RunFigures&);
};

// The member pointer picks the figure, so minimum, median, percentiles and maximum share the test
// for a run without timed replies, which shows "none" and not 0 ms.
std::string responseFigure(const RunFigures& run, std::int64_t ResponseSummary::*field) {
  const ResponseSummary summary = run.tally.responses.summary();
  if (summary.count == 0) return "none";
  return milliseconds(summary.*field);
}

// The order here is the order of the table's rows. A new figure needs only an entry, as
// figuresTable walks the list. Strings that come from the log go through htmlBytes.
const Figure kFigures[] = {
    {"Kind", [](const RunFigures& r) { return std::string(runKindName(r.kind)); }},
    {"Log", [](const RunFigures& r) { return htmlBytes(r.source); }},
    {"Session in the log", [](const RunFigures& r) { return std::to_string(r.session); }},
    {"Program version", [](const RunFigures& r) { return htmlBytes(r.version); }},
    {"Port", [](const RunFigures& r) { return htmlBytes(r.port); }},
    {"Device", [](const RunFigures& r) { return htmlBytes(r.device); }},
    {"Settings at the session's start", [](const RunFigures& r) { return htmlBytes(r.settings); }},
    {"Message sent", [](const RunFigures& r) { return "<code>" + htmlBytes(r.sent) + "</code>"; }},
    {"Start", [](const RunFigures& r) { return htmlEscaped(isoTime(r.start)); }},
    {"End", [](const RunFigures& r) { return htmlEscaped(isoTime(r.end)); }},
    {"Duration", [](const RunFigures& r) { return durationText(r); }},
    {"Ended", [](const RunFigures& r) { return htmlBytes(r.ending); }},
    {"Attempts", [](const RunFigures& r) { return count(r.tally.attempts); }},
    {"Passes", [](const RunFigures& r) { return count(r.tally.passes); }},
    {"Failures", [](const RunFigures& r) { return count(r.tally.failures); }},
    {"No replies", [](const RunFigures& r) { return count(r.tally.noReplies); }},
    {"Error replies",
     [](const RunFigures& r) {
       // The tally keeps error replies by code, so the total is summed here; errorTable shows the
       // same counts one by one.
       std::uint64_t errors = 0;
       for (const auto& [code, n] : r.tally.errorReplies) errors += n;
       return count(errors);
     }},
    {"Late replies (discarded, or over 1 s)", [](const RunFigures& r) { return count(r.late); }},
    {"Lost to an overflow", [](const RunFigures& r) { return count(r.tally.overflows); }},
    {"Device I/O errors", [](const RunFigures& r) { return count(r.tally.ioErrors); }},
    {"Link outages", [](const RunFigures& r) { return count(r.linkOutages); }},
    {"Pass rate",
     [](const RunFigures& r) { return passRateText(r.tally.passes, r.tally.attempts) + " %"; }},
    {"Replies timed", [](const RunFigures& r) { return count(r.tally.responses.count()); }},
    {"Minimum", [](const RunFigures& r) { return responseFigure(r, &ResponseSummary::minimum); }},
    {"Mean",
     [](const RunFigures& r) {
       // The mean has its own code for an empty run because it does not go through responseFigure.
       const ResponseSummary s = r.tally.responses.summary();
       return s.count == 0 ? std::string("none") : number(s.mean / 1000.0, 3) + " ms";
     }},
    {"Median", [](const RunFigures& r) { return responseFigure(r, &ResponseSummary::median); }},
    {"95th percentile",
     [](const RunFigures& r) { return responseFigure(r, &ResponseSummary::percentile95); }},
    {"99th percentile",
     [](const RunFigures& r) { return responseFigure(r, &ResponseSummary::percentile99); }},
    {"Maximum", [](const RunFigures& r) { return responseFigure(r, &ResponseSummary::maximum); }},
};

// Rows are figures and columns are runs, so the outer loop goes over kFigures. The links lead to
// the section ids that runSection makes, and both must count from 1.
std::string figuresTable(const std::vector<RunFigures>& runs) {
  std::string html = "<table class=\"figures\"><thead><tr><th></th>";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    html += "<th><a href=\"#run-" + std::to_string(i + 1) + "\">" + runLabel(i) + "</a></th>";
  }
  html += "</tr></thead><tbody>\n";
  for (const Figure& figure : kFigures) {
    html += "<tr><th>" + htmlEscaped(figure.name) + "</th>";
    for (const RunFigures& run : runs) html += "<td>" + figure.value(run) + "</td>";
    html += "</tr>\n";
  }
  return html + "</tbody></table>\n";
}

std::string errorTable(const RunFigures& run) {
  if (run.tally.errorReplies.empty()) return "<p>No error replies.</p>\n";
  std::string html =
      "<table class=\"errors\"><thead><tr><th>Code</th><th>Words</th><th>Replies</th></tr>"
      "</thead><tbody>\n";
  for (const auto& [code, n] : run.tally.errorReplies) {
    // Looked up with find, since a code can lack words; its cell then stays empty and the count is
    // still shown.
    const auto words = run.errorWords.find(code);
    html += "<tr><td><code>" + htmlBytes(code) + "</code></td><td>" +
            (words == run.errorWords.end() ? std::string() : htmlBytes(words->second)) +
            "</td><td>" + count(n) + "</td></tr>\n";
  }
  return html + "</tbody></table>\n";
}

// Two countings meet here. The section id and the heading count from 1, while the plot elements
// take the plain index because kScript looks them up by its loop index: the first run is run-1
// with time-0 and pass-0.
std::string runSection(const RunFigures& run, std::size_t index) {
  const std::string n = std::to_string(index);
  std::string html = "<section class=\"run\" id=\"run-" + std::to_string(index + 1) + "\">\n";
  html += "<h2>" + runLabel(index) + ": " + runKindName(run.kind) + " of " + htmlBytes(run.source) +
          ", session " + std::to_string(run.session) + "</h2>\n";
  html += "<p>" + htmlEscaped(isoTime(run.start)) + " to " + htmlEscaped(isoTime(run.end)) +
          "; times are the log's local times at " + offsetText(run.start.utcOffsetSeconds) + ". ";
  // With one exchange to a bucket the shortest, median and longest response are the same, so the
  // text explains the band only for larger buckets.
  if (run.exchangesPerBucket > 1) {
    html += "Each point is a bucket of " + count(run.exchangesPerBucket) +
            " exchanges: the band spans its shortest to longest response, the line its median.";
  } else {
    html += "Each point is one exchange.";
  }
  html +=
      " Failures, error replies and late replies are marked at the longest reply of their "
      "point, no replies just above the longest reply of the run, link outages as red bands. "
      "Drag to zoom, shift-drag to pan, double-click to zoom out.</p>\n";
  html += "<h3>Response time</h3>\n<div class=\"plot\" id=\"time-" + n + "\"></div>\n";
  html += "<h3>Pass rate over time</h3>\n<div class=\"plot small\" id=\"pass-" + n + "\"></div>\n";
  // The table is put in as HTML, already escaped by errorTable.
  html += "<h3>Error replies</h3>\n" + errorTable(run);
  return html + "</section>\n";
}

// The heights of the plot classes matter: dygraphs takes a graph's size from its element, and an
// empty element without a height leaves no room to draw.
constexpr std::string_view kStyle = R"(
body { font: 14px/1.4 sans-serif; margin: 1.5em; color: #111; }
h1 { font-size: 1.5em; } h2 { font-size: 1.2em; margin-top: 2em; } h3 { font-size: 1em; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #bbb; padding: 2px 8px; text-align: left; vertical-align: top; }
table.figures td { font-variant-numeric: tabular-nums; }
.plot { width: 100%; max-width: 1100px; height: 320px; }
.plot.small { height: 180px; }
.legend { font-size: 12px; }
.warnings { color: #8a4b00; }
pre.notice { font-size: 11px; white-space: pre-wrap; }
)";

// Draws the plots from the page's data. The graphs are kept in window.rs422report, so that
// a test can read what dygraphs drew.
constexpr std::string_view kScript = R"js(
(function () {
  "use strict";
  var data = JSON.parse(document.getElementById("report-data").textContent);
  var colours = ["#1f5fa8", "#c0392b", "#2e8b57", "#8e44ad", "#d35400", "#16a085"];
  var report = { time: [], passRate: [], histogram: null };
  window.rs422report = report;
  function dated(rows) {
    return rows.map(function (row) { return [new Date(row[0])].concat(row.slice(1)); });
  }
  function shadeOutages(outages) {
    return function (canvas, area, graph) {
      canvas.fillStyle = "rgba(192, 57, 43, 0.15)";
      outages.forEach(function (outage) {
        var left = graph.toDomXCoord(outage[0]);
        var right = Math.max(graph.toDomXCoord(outage[1]), left + 2);
        canvas.fillRect(left, area.y, right - left, area.h);
      });
    };
  }
  var marker = { strokeWidth: 0, drawPoints: true, pointSize: 3 };
  data.runs.forEach(function (run, i) {
    var colour = colours[i % colours.length];
    report.time.push(new Dygraph(document.getElementById("time-" + i), dated(run.time), {
      labels: ["time", "response", "failure", "no reply", "error reply", "late"],
      customBars: true, labelsUTC: true, ylabel: "response (ms)", includeZero: true,
      colors: [colour, "#c0392b", "#7f8c8d", "#d35400", "#8e44ad"],
      series: { "failure": marker, "no reply": marker, "error reply": marker, "late": marker },
      drawPoints: run.time.length <= 600, pointSize: 1.5, connectSeparatedPoints: false,
      legend: "follow", labelsSeparateLines: true,
      underlayCallback: shadeOutages(run.outages)
    }));
    report.passRate.push(new Dygraph(document.getElementById("pass-" + i), dated(run.passRate), {
      labels: ["time", "pass rate (%)"], labelsUTC: true, valueRange: [0, 100.5],
      colors: [colour], stepPlot: true, fillGraph: true, ylabel: "pass rate (%)",
      legend: "follow"
    }));
  });
  if (data.histogram.rows.length > 0) {
    report.histogram = new Dygraph(document.getElementById("histogram"), data.histogram.rows, {
      labels: data.histogram.labels, stepPlot: true, fillGraph: true, fillAlpha: 0.25,
      colors: data.runs.map(function (run, i) { return colours[i % colours.length]; }),
      xlabel: "response time (ms), from", ylabel: "replies", legend: "always",
      labelsSeparateLines: false, includeZero: true
    });
  }
})();
)js";

}  // namespace

// The bars are laid out over the replies of all runs together and then filled for each run, so one
// row means the same range of times in each column and the runs can be compared.
HistogramSeries histogramSeries(const std::vector<RunFigures>& runs) {
  HistogramSeries series;
  ResponseStatistics all;
  for (const RunFigures& run : runs) all.merge(run.tally.responses);
  const std::vector<HistogramRow> rows = histogramRows(all, kHistogramBars);
  for (const HistogramRow& row : rows) series.fromMicroseconds.push_back(row.fromMicroseconds);
  for (const RunFigures& run : runs) {
    // Starts at zero for each bar, so a run without replies in a bar still has a number there.
    // Each run adds its list even when there are no bars, which keeps counts in step with runs.
    std::vector<std::uint64_t> counts(rows.size(), 0);
    std::size_t row = 0;
    // Walks the fine buckets and the bars side by side; row never goes back, which relies on both
    // being in ascending order. The test for no rows keeps counts[row] from being reached in an
    // empty list.
    for (std::size_t b = 0; b < ResponseStatistics::kBuckets && !rows.empty(); ++b) {
      const std::uint64_t n = run.tally.responses.bucketCount(b);
      if (n == 0) continue;
      const double low = ResponseStatistics::bucketLow(b);
      while (row + 1 < rows.size() && low >= rows[row + 1].fromMicroseconds) ++row;
      // A bucket goes whole to the bar that holds its lower edge. With bars from 0, 1000 and 2000,
      // a bucket from 1500 counts in the second and one from 2000 in the third; the last bar takes
      // whatever lies above.
      counts[row] += n;
    }
    series.counts.push_back(std::move(counts));
  }
  return series;
}

// Puts the page together in one string from top to bottom. The order is part of how it works: the
// dygraphs script comes first, then the elements to draw in, then the data, and last the script
// that uses all three.
std::string reportPage(const std::vector<RunFigures>& runs, const ReportSources& sources) {
  std::string logs;
  for (const std::string& log : sources.logs) {
    // Each name is escaped as it is joined, so the list can go into both the title and the heading
    // as it stands.
    logs += (logs.empty() ? "" : ", ") + htmlBytes(log);
  }
  std::string page;
  // Room for the library and 64 KiB of the page's own text, to spare copies while the string
  // grows. Larger reports still grow it as needed.
  page.reserve(dygraphsScript().size() + 64 * 1024);
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // Nothing is fetched: scripts and styles are the page's own.
  page +=
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:\">\n";
  page += "<title>rs422report: " + logs + "</title>\n<style>\n";
  // The page's own style follows the library's, so that at equal weight its rules win.
  page += dygraphsStyle();
  page += kStyle;
  page += "</style>\n<script>\n";
  page += dygraphsScript();
  page += "</script>\n</head>\n<body>\n<h1>RS-422 exchanges: " + logs + "</h1>\n";
  page += "<p>Made by " + htmlEscaped(sources.generator) + " from " +
          std::to_string(sources.logs.size()) + (sources.logs.size() == 1 ? " log, " : " logs, ") +
          std::to_string(runs.size()) + (runs.size() == 1 ? " run" : " runs") + ".</p>\n";
  if (!sources.warnings.empty()) {
    page += "<ul class=\"warnings\">\n";
    for (const std::string& warning : sources.warnings)
      page += "<li>" + htmlBytes(warning) + "</li>\n";
    page += "</ul>\n";
  }
  // Without runs there is nothing to compare or plot, so the tables and plot elements are left out
  // as well.
  if (runs.empty()) {
    page += "<p>The logs hold no exchange.</p>\n";
  } else {
    page += "<h2>The runs side by side</h2>\n" + figuresTable(runs);
    page += "<h2>Response times of every run</h2>\n<div class=\"plot\" id=\"histogram\"></div>\n";
    // The index passed here must be the run's place in the vector, since plotData lists the runs
    // in that same order and kScript matches data to elements by it.
    for (std::size_t i = 0; i < runs.size(); ++i) page += runSection(runs[i], i);
  }
  page +=
      "<details><summary>Licences</summary>\n<p>The plots are drawn by dygraphs 2.2.1, "
      "from Debian's libjs-dygraphs, whose notice follows.</p>\n<pre class=\"notice\">";
  // The notice is plain text, so it is escaped; its line breaks are kept by the pre element.
  page += htmlEscaped(dygraphsNotice());
  page += "</pre>\n</details>\n";
  // A script element of type application/json is not run by the browser; kScript reads its text
  // and parses it.
  page += "<script type=\"application/json\" id=\"report-data\">" + plotData(runs) + "</script>\n";
  page += "<script>";
  // Runs as soon as it is read, so it has to stand after the data and the plot elements. Moved
  // into the head, getElementById would find none of them.
  page += kScript;
  page += "</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace rs422
