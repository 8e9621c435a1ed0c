// SPDX-License-Identifier: MIT
// A std::streambuf over a standard stream on Windows, for a program that prints through
// std::ostream: what it holds goes out by writeStandard at each flush, so that UTF-8 reaches
// a console as its characters and a file or a pipe as its bytes. Flushed when it ends.
#pragma once

#include <windows.h>

#include <cstdio>
#include <streambuf>
#include <string>

namespace rs422 {

class StandardStreamBuffer : public std::streambuf {
 public:
  StandardStreamBuffer(DWORD standardStream, std::FILE* stream)
      : standardStream_(standardStream), stream_(stream) {}
  ~StandardStreamBuffer() override { sync(); }
  StandardStreamBuffer(const StandardStreamBuffer&) = delete;
  StandardStreamBuffer& operator=(const StandardStreamBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  DWORD standardStream_;
  std::FILE* stream_;
  std::string held_;
};

}  // namespace rs422
