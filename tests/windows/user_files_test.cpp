// SPDX-License-Identifier: MIT
// The files that the user names, by UTF-8 paths that are not ASCII, on Windows: each is made
// under the name that the path spells, and read back by it.
#include "platform/user_files.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "app/config_file.hpp"
#include "batch/report_file.hpp"
#include "log/log_file.hpp"
#include "log/whole_file.hpp"
#include "platform/windows/wide_text.hpp"
#include "support/temporary_directory.hpp"

namespace rs422 {
namespace {

namespace fs = std::filesystem;

// "журнал-é" in UTF-8 and as the system spells it.
const std::string kName = "\xD0\xB6\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB-\xC3\xA9";
const std::wstring kWideName = L"\u0436\u0443\u0440\u043D\u0430\u043B-\u00E9";

// Each test in a folder of its own: the tests run side by side in processes of their own.
class UserFiles : public ::testing::Test {
 protected:
  // A path in the folder, as UTF-8.
  std::string path(const std::string& name) const {
    return narrowed(folder().wstring()) + "\\" + name;
  }
  // The names in the folder, as the system holds them.
  std::vector<std::wstring> names() const {
    std::vector<std::wstring> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder())) {
      found.push_back(entry.path().filename().wstring());
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  std::string text(const std::wstring& name) const {
    std::ifstream in(folder() / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  const fs::path& folder() const { return directory_.path(); }

  const testing::TemporaryDirectory directory_{"rs422files"};
};

TEST_F(UserFiles, APathThatIsNotAsciiOpensAndReplacesTheFileItSpells) {
  std::FILE* file = openFile(path(kName + ".txt"), "wb");
  ASSERT_NE(file, nullptr) << std::strerror(errno);
  std::fputs("first", file);
  std::fclose(file);
  file = openFile(*filePath(path(kName + ".new")), "wb");
  ASSERT_NE(file, nullptr) << std::strerror(errno);
  std::fputs("second", file);
  std::fclose(file);
  EXPECT_EQ(names(), (std::vector<std::wstring>{kWideName + L".new", kWideName + L".txt"}));

  EXPECT_FALSE(replaceFile(*filePath(path(kName + ".new")), *filePath(path(kName + ".txt"))));
  EXPECT_EQ(names(), std::vector<std::wstring>{kWideName + L".txt"});
  EXPECT_EQ(text(kWideName + L".txt"), "second");
  const std::error_code missing =
      replaceFile(*filePath(path(kName + ".new")), *filePath(path(kName + ".txt")));
  EXPECT_EQ(missing.value(), ERROR_FILE_NOT_FOUND) << missing.message();
}

TEST_F(UserFiles, APathThatIsNotUtf8IsRefusedAsAnIllegalByteSequence) {
  const std::string ansi = path("Ger\xE4t.txt");  // Windows-1252
  EXPECT_EQ(filePath(ansi), std::nullopt);
  errno = 0;
  EXPECT_EQ(openFile(ansi, "wb"), nullptr);
  EXPECT_EQ(errno, EILSEQ);
  std::string error;
  EXPECT_EQ(LogFile::open(ansi, error), nullptr);
  EXPECT_EQ(error, ansi + ": " + std::strerror(EILSEQ));
  EXPECT_EQ(ReportFile::create(ansi, error), nullptr);
  EXPECT_EQ(error, ansi + ": " + std::strerror(EILSEQ));
  EXPECT_EQ(readConfigFile(ansi).error, ansi + ": " + std::strerror(EILSEQ));
  EXPECT_TRUE(names().empty());
}

// The log, the CSV file, a report made new and one written over, and the config file.
TEST_F(UserFiles, EveryWriterAndTheConfigFileKeepTheNameThatThePathSpells) {
  std::string error;
  std::unique_ptr<LogFile> log = LogFile::open(path(kName + ".jsonl"), error);
  ASSERT_TRUE(log) << error;
  EXPECT_FALSE(log->writeLine("{\"event\":\"start\"}"));
  log.reset();

  std::unique_ptr<WholeFile> csv = WholeFile::create(path(kName + ".csv"), error);
  ASSERT_TRUE(csv) << error;
  EXPECT_FALSE(csv->write("a,b\r\n"));
  EXPECT_FALSE(csv->finish());

  for (const char* report : {"<testsuites/>", "<testsuites>again</testsuites>"}) {
    std::unique_ptr<ReportFile> junit = ReportFile::create(path(kName + ".xml"), error);
    ASSERT_TRUE(junit) << error;
    EXPECT_FALSE(junit->write(report));
    EXPECT_EQ(text(kWideName + L".xml"), report);
  }

  std::ofstream(folder() / (kWideName + L".ini"), std::ios::binary) << "baud = 4800\n";
  const ConfigRead config = readConfigFile(path(kName + ".ini"));
  EXPECT_EQ(config.error, "");
  ASSERT_EQ(config.entries.size(), 1U);
  EXPECT_EQ(config.entries[0].value, "4800");

  EXPECT_EQ(names(), (std::vector<std::wstring>{kWideName + L".csv", kWideName + L".ini",
                                                kWideName + L".jsonl", kWideName + L".xml"}));
  EXPECT_EQ(text(kWideName + L".jsonl"), "{\"event\":\"start\"}\n");
  EXPECT_EQ(text(kWideName + L".csv"), "a,b\r\n");
}

}  // namespace
}  // namespace rs422
