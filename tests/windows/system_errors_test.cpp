// SPDX-License-Identifier: MIT
#include "platform/windows/system_errors.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/cp437.hpp"
#include "platform/windows/com_port_names.hpp"
#include "platform/windows/cp437_text.hpp"

namespace rs422 {
namespace {

// Checks how Windows error codes, system messages, wide text and port names turn into the
// program's own terms. Errors of opening and of settings go through separate functions, so one
// code can mean two failures: ERROR_GEN_FAILURE is deviceUnavailable on opening but deviceFault
// for settings. The port tests pass in their own lookup function in place of the process's
// environment, so they need neither variables nor devices.
struct ErrorCase {
  DWORD error;
  Failure failure;
};

TEST(SystemErrors, AnOpenThatFailsIsTheConditionOfItsCause) {
  const std::vector<ErrorCase> cases{
      {ERROR_FILE_NOT_FOUND, Failure::deviceUnavailable},
      {ERROR_PATH_NOT_FOUND, Failure::deviceUnavailable},
      {ERROR_GEN_FAILURE, Failure::deviceUnavailable},
      {ERROR_ACCESS_DENIED, Failure::portInUse},
      {ERROR_SHARING_VIOLATION, Failure::portInUse},
      {ERROR_INVALID_NAME, Failure::badPortSettings},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(openFailureFor(c.error), c.failure) << c.error;
  }
  EXPECT_EQ(settingsFailureFor(ERROR_INVALID_PARAMETER), Failure::badPortSettings);
  EXPECT_EQ(settingsFailureFor(ERROR_GEN_FAILURE), Failure::deviceFault);
}

TEST(SystemErrors, TheSystemsWordsNameTheDeviceWithoutTheLineEnd) {
  const PlatformFailure failure =
      systemFailure(Failure::deviceUnavailable, "\\\\.\\COM7", ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(failure.failure(), Failure::deviceUnavailable);
  const std::string detail = failure.detail();
  // With a start of 0, rfind can match only at the very beginning, so this tests that the text
  // starts with the device.
  EXPECT_EQ(detail.rfind("\\\\.\\COM7: ", 0), 0U) << detail;
  EXPECT_GT(detail.size(), std::string("\\\\.\\COM7: ").size()) << "some words";
  EXPECT_EQ(detail.find_first_of("\r\n"), std::string::npos) << detail;
  EXPECT_NE(detail.back(), '.') << detail;
  // An error the system has no words for still says which it is.
  EXPECT_NE(systemWords(0x2FFFFFFF).find("805306367"), std::string::npos);
}

TEST(CodePage437Text, TextBecomesTheBytesOfItsGlyphs) {
  EXPECT_EQ(cp437TextOf(L"Zugriff verweigert"), "Zugriff verweigert");
  // The expected bytes are split after \x80 because a hex escape takes in every hex digit that
  // follows it, and the "a" would become part of the number.
  EXPECT_EQ(cp437TextOf(L"\u00C7a \u00E9t\u00E9 \u2591"),
            "\x80"
            "a \x82t\x82 \xB0");
  // Code page 437 has no euro sign, so a question mark stands in for it; the carriage return below
  // keeps its control value instead of being replaced.
  EXPECT_EQ(cp437TextOf(L"5 \u20AC"), "5 ?");
  EXPECT_EQ(cp437ByteOf(U'\r'), std::optional<std::uint8_t>(13));
}

TEST(ComPortNames, EachPortIsTheWindowsDeviceOfItsNameUnlessTheEnvironmentNamesAnother) {
  const auto none = [](const std::string&) { return std::optional<std::string>(); };
  EXPECT_EQ(windowsDevicePathFor(1, none), "\\\\.\\COM1");
  EXPECT_EQ(windowsDevicePathFor(4, none), "\\\\.\\COM4");
  const auto named = [](const std::string& name) -> std::optional<std::string> {
    if (name == "RS422_COM1") return "COM12";
    if (name == "RS422_COM2") return "\\\\.\\CNCA0";
    if (name == "RS422_COM3") return "";
    return std::nullopt;
  };
  EXPECT_EQ(windowsDevicePathFor(1, named), "\\\\.\\COM12");
  EXPECT_EQ(windowsDevicePathFor(2, named), "\\\\.\\CNCA0");
  EXPECT_EQ(windowsDevicePathFor(3, named), "\\\\.\\COM3") << "empty is not set";
  EXPECT_EQ(windowsDevicePath("COM1:"), "\\\\.\\COM1") << "the colon Windows users write";
  EXPECT_EQ(windowsDevicePath("COM12:"), "\\\\.\\COM12");
}

TEST(ComPortNames, ADeviceNamedOnTheCommandLineWinsAndIsTheWindowsDeviceOfItsName) {
  const auto environment = [](const std::string& name) -> std::optional<std::string> {
    if (name == "RS422_COM1") return "COM7";
    return std::nullopt;
  };
  // The cases show the order of precedence. For port 1, the named COM12 beats the environment's
  // COM7, which in turn beats the default COM1; port 4 has neither and becomes COM4. Letter case
  // is kept, as com3 shows.
  const struct {
    int port;
    std::optional<std::string> named;
    const char* device;
  } cases[] = {
      {1, "COM12", "\\\\.\\COM12"},        {1, "com3", "\\\\.\\com3"},
      {2, "\\\\.\\COM15", "\\\\.\\COM15"}, {3, "\\\\.\\CNCB0", "\\\\.\\CNCB0"},
      {1, std::nullopt, "\\\\.\\COM7"},    {4, std::nullopt, "\\\\.\\COM4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windowsPortDevice(c.port, c.named, environment), c.device)
        << "COM" << c.port << " " << c.named.value_or("(none)");
  }
}

}  // namespace
}  // namespace rs422
