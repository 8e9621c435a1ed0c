// SPDX-License-Identifier: MIT
#include "app/error_recovery.hpp"

#include <string>

#include "platform/shown_text.hpp"
#include "session/failure_words.hpp"
#include "session/key_wait.hpp"

namespace rs422 {

namespace {

std::int32_t bytesWaitingOrNone(SerialPort& port) {
  try {
    return port.bytesWaiting();
  } catch (const PlatformFailure&) {
    return 0;
  }
}

void reportDeviceIoError(Context& ctx) {
  SessionState& s = ctx.session;
  ++s.ioErrorCount;
  ctx.console.moveCursor(25, 3);
  ctx.console.writeText("Device I/O error   ");
  ctx.console.writeNumber(bytesWaitingOrNone(ctx.port));
  ctx.console.writeText(s.replyText);
  ctx.console.writeNumber(s.ioErrorCount);
  s.parityNote = (s.parityLetter == "E" || s.parityLetter == "O") ? "Parity" : "";
}

void closeLink(Context& ctx) {
  ctx.port.closePort();
  ctx.session.onLine = 0;
}

// The device and the system's reason as the screen may show them: a control code in a device
// name would act on the screen, so it shows as "?".
std::string shownDetail(const PlatformFailure& failure) {
  return shownText(failure.detail());
}

// Row 22 of the cleared screen: the device and the system's reason, kept to the row.
void showFailureDetail(Console& console, const PlatformFailure& failure) {
  const std::string detail = shownDetail(failure);
  if (detail.empty()) return;
  console.moveCursor(22, 3);
  console.writeText(std::string_view(detail).substr(0, kColumns - 2));
}

[[noreturn]] void restartAfterKey(Context& ctx) {
  waitForKeyOnly(ctx);
  throw RestartRequest{};
}

}  // namespace

void recoverFromError(Context& ctx, const PlatformFailure& failure) {
  SessionState& s = ctx.session;
  Console& console = ctx.console;
  s.errorNumber = failure.number();
  ctx.recorder.failureHandled(failureEvent(failure));
  if (failure.failure() == Failure::deviceIoError) {
    reportDeviceIoError(ctx);
    return;
  }
  if (failure.failure() == Failure::deviceTimeout) {
    console.moveCursor(24, 3);
    console.writeText("Device Timeout         ");
    console.moveCursor(25, 3);
    console.writeText("Press any key to continue");
    closeLink(ctx);
    restartAfterKey(ctx);
  }
  console.clearScreen();
  showFailureDetail(console, failure);
  console.moveCursor(25, 3);
  console.writeText("Press any key to continue");
  console.moveCursor(24, 3);
  const std::string_view words = standaloneFailureWords(failure.failure());
  if (!words.empty()) {
    console.writeText(words);
    closeLink(ctx);
    restartAfterKey(ctx);
  }
  console.writeNumber(failure.number());
  std::string explanation(failureName(failure.failure()));
  if (!failure.detail().empty()) explanation.append(": ").append(shownDetail(failure));
  // Keep to row 24: row 25 holds the key prompt.
  const auto room = static_cast<std::size_t>(kColumns - console.cursorColumn() + 1);
  console.writeText(explanation.substr(0, room));
  // A device that failed or went away cannot carry the link any further. The link is on-line
  // exactly while the port is open: a failure while going on-line closes the port again.
  if (failure.failure() == Failure::deviceFault || s.onLine == 0) closeLink(ctx);
  restartAfterKey(ctx);
}

}  // namespace rs422
