// SPDX-License-Identifier: MIT
// The version resource of the built rs422test.exe, read back as Windows reads it for the
// file's properties: the program is the one beside this test program.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "beside_this_program.hpp"
#include "project_version.hpp"

namespace rs422 {
namespace {

using testing::besideThisProgram;

// Loads the executable's version block afresh for each test, then queries its strings and fixed
// numbers and compares them with kProjectVersion. The pointers that VerQueryValueW hands out lie
// inside block_, so they hold only while the fixture lives and block_ is not resized. A string
// that cannot be found comes back from text() as a note in parentheses, which then shows in the
// failed comparison. Narrowing turns each UTF-16 unit outside ASCII into a question mark.
std::string narrow(const wchar_t* text) {
  std::string out;
  for (; *text != L'\0'; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
  return out;
}

class VersionResource : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring path = besideThisProgram(L"rs422test.exe");
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    // A fatal failure in SetUp keeps the test's body from running, so no query is made on an empty
    // block.
    ASSERT_NE(size, 0U) << "no version resource in rs422test.exe, error " << GetLastError();
    block_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block_.data()));
  }

  // The text of one field in the first language the resource gives.
  std::string text(const char* field) {
    // The member order and the 16-bit sizes must match the pairs stored in the resource, because
    // the returned pointer is read through this struct. The length check makes sure that at least
    // one whole pair is there.
    struct Translation {
      WORD language;
      WORD codePage;
    }* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block_.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof(Translation)) {
      return "(no translation)";
    }
    wchar_t key[96];
    swprintf(key, 96, L"\\StringFileInfo\\%04x%04x\\%hs", translation->language,
             translation->codePage, field);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(block_.data(), key, reinterpret_cast<void**>(&value), &length)) {
      return "(no " + std::string(field) + ")";
    }
    return narrow(value);
  }

  std::vector<unsigned char> block_;
};

TEST_F(VersionResource, NamesTheProductItsVersionDescriptionAndCopyright) {
  const std::string version(kProjectVersion);
  EXPECT_EQ(text("ProductName"), "rs422test");
  EXPECT_EQ(text("ProductVersion"), version);
  EXPECT_EQ(text("FileVersion"), version);
  EXPECT_EQ(text("OriginalFilename"), "rs422test.exe");
  EXPECT_NE(text("FileDescription").find("7K2T"), std::string::npos) << text("FileDescription");
  EXPECT_NE(text("LegalCopyright").find("Copyright (c) "), std::string::npos);
  EXPECT_NE(text("LegalCopyright").find("rs422test authors"), std::string::npos)
      << text("LegalCopyright");
}

TEST_F(VersionResource, TheFixedNumbersAreTheSameVersion) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDU);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_EQ(std::sscanf(std::string(kProjectVersion).c_str(), "%u.%u.%u", &major, &minor, &patch),
            3);
  // Each 32-bit half packs two 16-bit parts, so 1.2.3 is 0x00010002 and 0x00030000; the fourth
  // part must be 0.
  for (const auto& [high, low] :
       {std::pair{fixed->dwFileVersionMS, fixed->dwFileVersionLS},
        std::pair{fixed->dwProductVersionMS, fixed->dwProductVersionLS}}) {
    EXPECT_EQ(high, (major << 16) | minor);
    EXPECT_EQ(low, patch << 16);
  }
}

}  // namespace
}  // namespace rs422
