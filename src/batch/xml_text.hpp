// SPDX-License-Identifier: MIT
// Bytes as XML character data or attribute values: the five markup characters as entities,
// and in attributes also tab, line feed and carriage return as references, so that they
// survive the normalisation of attribute values. Every other byte outside printable ASCII,
// which XML 1.0 forbids or which would not be UTF-8 alone, is written <hh>. The result is
// plain ASCII.
#pragma once

#include <string>
#include <string_view>

namespace rs422 {

std::string xmlText(std::string_view bytes);
std::string xmlAttribute(std::string_view bytes);

}  // namespace rs422
