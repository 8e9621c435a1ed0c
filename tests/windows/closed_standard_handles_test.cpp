// SPDX-License-Identifier: MIT
// rs422test.exe started without standard handles, as a program started by another with none
// set: they are opened on NUL, so that the log it opens never takes their place, and the
// summary written to NUL is no failure.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "beside_this_program.hpp"

namespace rs422 {
namespace {

using testing::besideThisProgram;

std::wstring temporaryFolder() {
  std::wstring base(MAX_PATH, L'\0');
  base.resize(GetTempPathW(static_cast<DWORD>(base.size()), base.data()));
  const std::wstring folder =
      base + L"rs422-closed-handles-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

std::string fileText(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Runs rs422test.exe with `arguments` and no standard input or output; standard error
// goes to `errorFile` when one is named, else it is missing too. The exit status.
DWORD runWithoutStandardHandles(const std::wstring& arguments, const std::wstring& errorFile) {
  HANDLE error = nullptr;
  if (!errorFile.empty()) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    error = CreateFileW(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = nullptr;
  start.hStdOutput = nullptr;
  start.hStdError = error;
  std::wstring line = L"\"" + besideThisProgram(L"rs422test.exe") + L"\" " + arguments;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &child)) {
    ADD_FAILURE() << "rs422test.exe did not start, error " << GetLastError();
    if (error != nullptr) CloseHandle(error);
    return MAXDWORD;
  }
  if (WaitForSingleObject(child.hProcess, 60'000) != WAIT_OBJECT_0) {
    TerminateProcess(child.hProcess, 99);
    ADD_FAILURE() << "rs422test.exe did not end";
  }
  DWORD status = MAXDWORD;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  if (error != nullptr) CloseHandle(error);
  return status;
}

void expectOnlyJsonLines(const std::string& log) {
  std::istringstream lines(log);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_EQ(line.rfind("{\"event\":\"", 0), 0U) << "not a line of the log: " << line;
  }
  EXPECT_GE(count, 3) << log;
  EXPECT_NE(log.find("{\"event\":\"end\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"status\":3}"), std::string::npos) << log;
}

// COM2 names a path that does not exist: the batch run fails to open it, writes its summary
// to standard output, its error line to standard error, and exits 3.
TEST(ClosedStandardHandles, ABatchRunWithoutThemKeepsItsLogForTheLogAlone) {
  const std::wstring folder = temporaryFolder();
  const std::wstring log = folder + L"\\run.jsonl";
  const std::wstring errors = folder + L"\\stderr.txt";
  const std::wstring run = L"--batch --count 1 --log \"" + log + L"\" COM2";

  DeleteFileW(log.c_str());
  EXPECT_EQ(runWithoutStandardHandles(run, errors), 3U) << "writing to NUL is no failure";
  const std::string text = fileText(log);
  EXPECT_EQ(text.find("Attempts:"), std::string::npos) << "the summary went into the log";
  expectOnlyJsonLines(text);
  const std::string errorText = fileText(errors);
  EXPECT_NE(errorText.find("link failed: Wrong Com Port (68)"), std::string::npos) << errorText;
  EXPECT_EQ(errorText.find("could not be written"), std::string::npos) << errorText;

  DeleteFileW(log.c_str());
  EXPECT_EQ(runWithoutStandardHandles(run, L""), 3U);
  expectOnlyJsonLines(fileText(log));
  EXPECT_EQ(fileText(log).find("Wrong Com Port (68): "), std::string::npos)
      << "an error line went into the log";

  DeleteFileW(log.c_str());
  DeleteFileW(errors.c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace rs422
