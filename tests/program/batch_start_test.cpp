// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "session/event_recorder.hpp"
#include "support/batch_program.hpp"
#include "support/json_reader.hpp"
#include "support/program.hpp"

namespace rs422 {
namespace {

using testing::Arrival;
using testing::BatchProgram;
using testing::JsonValue;

// The data part is the 7K2T that the tests pass to --expect, and the front part is the :01WH that
// passes when no data is expected, so this one reply passes both ways.
constexpr const char* kGoodReply = ":01WH7K2T";

// Controllers see control characters spelled out, so the test is for a caret and a D as two
// characters. Whatever matches neither prefix is treated as a command.
bool isInitialization(const std::string& message) {
  return message.starts_with("^D") || message.starts_with("*");
}

// Every try of going on-line, as the log records it.
class LinkEvents final : public NullRecorder {
 public:
  // One entry for each linkChanged call, answered or not, so the size can be compared with the
  // number of tries.
  std::vector<LinkEvent> links;
  std::vector<FailureEvent> failures;
  void linkChanged(const LinkEvent& event) override { links.push_back(event); }
  void failureHandled(const FailureEvent& event) override { failures.push_back(event); }
};

// A controller whose first answer to the initialization is `first` (nothing when empty);
// every later one is ":01", and every command gets the good reply.
testing::Controller losingTheFirstAnswer(std::vector<Arrival> first) {
  // The count is captured by value and kept in the mutable lambda, so each controller made here
  // loses its own first answer and a new test case starts again from zero.
  int initializations = 0;
  return [first, initializations](const std::string& message) mutable {
    if (!isInitialization(message)) return std::vector<Arrival>{{0.02, kGoodReply}};
    // The count is raised before the comparison, so only the first initialization sees 1. An empty
    // `first` returns no arrivals, which is silence.
    if (++initializations == 1) return first;
    return std::vector<Arrival>{{0.05, ":01"}};
  };
}

// An answer that does not come, and one that an overflow takes, are failed tries: the run
// goes on-line at the next, and its time counts the tries.
TEST(BatchStart, AFirstInitializationAnswerLostGoesOnLineAtTheSecondTry) {
  // The times tell the two losses apart. Silence uses up the 2.0 s reply limit before the second
  // try, giving 2.2 s, while 603 characters arriving at 0.01 s end the try early, giving 0.3 s.
  // Only the overflow is also reported as a failure; silence shows up just as an unanswered link
  // event. The Attempts time includes the time spent going on-line.
  const struct {
    const char* what;
    std::vector<Arrival> first;
    const char* onLine;
    const char* attempts;
    std::size_t failures;
  } cases[] = {
      {"dropped",
       {},
       "On-line:           at try 2 in 2.2 s\n",
       "Attempts:          1 of 1 in 2.3 s\n",
       0},
      {"flooded",
       {{0.01, ":01" + std::string(600, 'Z')}},
       "On-line:           at try 2 in 0.3 s\n",
       "Attempts:          1 of 1 in 0.4 s\n",
       1},
  };
  for (const auto& c : cases) {
    BatchProgram b;
    LinkEvents log;
    // The recorder has to be added before the run, since the link events come while it goes
    // on-line.
    b.recorder.add(log);
    b.port.controller = losingTheFirstAnswer(c.first);
    EXPECT_EQ(b.run({"--expect", "7K2T"}), 0) << c.what << "\n" << b.out << b.err;
    EXPECT_NE(b.out.find(c.onLine), std::string::npos) << c.what << "\n" << b.out;
    EXPECT_NE(b.out.find(c.attempts), std::string::npos) << c.what << "\n" << b.out;
    // This is an ASSERT because the lines below index both entries; a wrong size would make them
    // read past the end.
    ASSERT_EQ(log.links.size(), 2U) << c.what;
    EXPECT_FALSE(log.links[0].answered) << c.what;
    EXPECT_EQ(log.links[0].sent, "^D^B01^E^Cb") << c.what;
    EXPECT_TRUE(log.links[1].answered) << c.what;
    EXPECT_EQ(log.failures.size(), c.failures) << c.what;
    EXPECT_EQ(b.port.openedWith.size(), 2U) << "each try opens the port: " << c.what;
    // Error output stays empty only because --expect is given; without it the run announces there
    // which reply passes.
    EXPECT_EQ(b.err, "") << c.what;
  }
}

// With one answer lost, a limit of 1 ends in no-answer with status 3 and a limit of 2 completes
// with status 0. The silent cases show the limit itself: 3 tries when the option is absent, 5 when
// asked for.
TEST(BatchStart, TheTriesAreCountedAndOneIsTheFormsWay) {
  const struct {
    std::vector<std::string> arguments;
    bool silent;
    int status;
    const char* outcome;
    int tries;
  } cases[] = {
      {{"--init-tries", "1"}, false, 3, "no-answer", 1},
      {{"--init-tries", "2"}, false, 0, "completed", 2},
      {{}, true, 3, "no-answer", 3},
      {{"--init-tries", "5"}, true, 3, "no-answer", 5},
  };
  for (const auto& c : cases) {
    BatchProgram b;
    b.port.controller = c.silent ? testing::silent() : losingTheFirstAnswer({});
    std::vector<std::string> arguments{"--expect", "7K2T", "--json"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(b.run(arguments), c.status) << c.tries;
    const JsonValue s = b.summary();
    EXPECT_EQ(s["outcome"].text, c.outcome) << c.tries;
    EXPECT_EQ(s["on_line_tries"].number, c.tries);
    // Each try opens the port anew, so the number of openings must agree with the tries in the
    // summary.
    EXPECT_EQ(b.port.openedWith.size(), static_cast<std::size_t>(c.tries));
    // The port must be closed at the end whether the run completed or gave up.
    EXPECT_FALSE(b.port.isOpen());
  }
  // Silent: every try waits its whole reply limit, and the summary counts them all.
  BatchProgram b;
  b.port.controller = testing::silent();
  EXPECT_EQ(b.run({"--expect", "7K2T"}), 3);
  // Three tries of 2.0 s each make the 6.0 s. No attempt is counted because no command goes out
  // before the link is up.
  EXPECT_NE(b.out.find("Attempts:          0 of 1 in 6.0 s\n"), std::string::npos) << b.out;
  EXPECT_NE(b.out.find("On-line:           no answer in 3 tries in 6.0 s\n"), std::string::npos)
      << b.out;
}

// A stop request while the answer to the initialization is awaited ends that wait where it
// came: the run stops with 128 + n then, not at the end of the reply limit, and tries no more.
TEST(BatchStart, ASignalWhileGoingOnLineEndsTheWaitForTheAnswerAtOnce) {
  BatchProgram b;
  b.port.controller = testing::silent();
  const double start = b.clock.now();
  // Both lambdas below hold this variable by reference: the port sets it and the run reads it,
  // with 0 meaning that no stop was asked for.
  int signal = 0;
  // 0.3 s lies well inside the 2.0 s reply limit, so a wait that ran to its end would clearly miss
  // the time check below.
  b.port.signalAt = start + 0.3;
  b.port.onSignal = [&signal] { signal = 15; };
  b.stopSignal = [&signal] { return signal; };
  LinkEvents links;
  b.recorder.add(links);
  // 128 + 15 = 143.
  EXPECT_EQ(b.run({"--expect", "7K2T", "--json"}), 143);
  EXPECT_NEAR(b.clock.now() - start, 0.3, 0.01);
  const JsonValue s = b.summary();
  EXPECT_EQ(s["outcome"].text, "stopped");
  EXPECT_EQ(s["signal"].number, 15);
  EXPECT_EQ(s["on_line_tries"].number, 1);
  // The interrupted try is still logged, as unanswered, and still counts as one try in the
  // summary.
  ASSERT_EQ(links.links.size(), 1U);
  EXPECT_FALSE(links.links[0].answered);
  // The one message sent is the initialization; neither a second try nor a command follows the
  // stop.
  EXPECT_EQ(b.port.sent.size(), 1U);
  EXPECT_FALSE(b.port.isOpen());
}

// The announced reply is built from the settings of the run: address 7 is padded to 07 and
// followed by the mnemonic PV in the second case. Giving --expect suppresses the line.
TEST(BatchStart, WithoutExpectedDataItSaysWhichReplyPassesBeforeItStarts) {
  const struct {
    std::vector<std::string> arguments;
    const char* line;  // empty: none
  } cases[] = {
      {{}, "rs422test: no expected data (--expect): a pass is the reply :01WH\n"},
      {{"--protocol", "altc", "--address", "7", "--mnemonic", "PV"},
       "rs422test: no expected data (--expect): a pass is the reply 07PV<06>\n"},
      {{"--expect", "7K2T"}, ""},
  };
  for (const auto& c : cases) {
    BatchProgram b;
    b.port.controller = testing::answeringInit(testing::answering(kGoodReply, 0.02));
    std::vector<std::string> arguments = c.arguments;
    arguments.emplace_back("--json");
    // The exit status is ignored on purpose of the table: the controller gives the same reply to
    // every case, and that is not the 07PV<06> which the second one announces.
    b.run(arguments);
    EXPECT_EQ(b.err, c.line);
  }
}

TEST(BatchStart, TheSummaryShowsTheLastReplyThatFailed) {
  BatchProgram b;
  // Counts commands only, since the initialization is answered by the wrapper; n therefore equals
  // the attempt number.
  int n = 0;
  b.port.controller = testing::answeringInit([&n](const std::string&) {
    switch (++n) {
      case 2:
        return std::vector<Arrival>{{0.02, std::string(":01WH7K2X")}};
      case 4:
        return std::vector<Arrival>{{0.02, std::string("?0105")}};
      case 5:
        return std::vector<Arrival>{};  // no reply: not a reply that failed
      default:
        return std::vector<Arrival>{{0.02, std::string(kGoodReply)}};
    }
  });
  // Attempts 2, 4 and 5 of the 6 fail, which gives status 1. Attempt 5 has no reply to show, so
  // the summary must keep the text and number of attempt 4 and not those of 2 or 5.
  EXPECT_EQ(b.run({"--count", "6", "--expect", "7K2T", "--json"}), 1);
  const JsonValue s = b.summary();
  EXPECT_EQ(s["last_failed_reply"]["text"].text, "?0105");
  EXPECT_EQ(s["last_failed_attempt"].number, 4);

  BatchProgram passing;
  passing.port.controller = testing::answeringInit(testing::answering(kGoodReply, 0.02));
  EXPECT_EQ(passing.run({"--count", "3", "--expect", "7K2T", "--json"}), 0);
  // With no failed reply the field is a JSON null, not an empty text.
  EXPECT_EQ(passing.summary()["last_failed_reply"].kind, JsonValue::Kind::null);
}

TEST(BatchStart, InitTriesIsAWholeNumberOfABatchRun) {
  // 0 and 1001 lie just outside the accepted range of 1 to 1000; the others are not whole numbers
  // in it, the empty argument included.
  for (const char* refused : {"0", "1001", "two", "-1", ""}) {
    BatchProgram b;
    EXPECT_EQ(b.run({"--init-tries", refused}), 2) << refused;
    EXPECT_EQ(b.err,
              "--init-tries " + std::string(refused) + ": not a whole number from 1 to 1000\n")
        << refused;
  }
  // The parser is called directly here, without --batch, so a valid number is still refused.
  EXPECT_EQ(parseCommandLine({"--init-tries", "2"}).error, "--init-tries: only with --batch");
}

}  // namespace
}  // namespace rs422
