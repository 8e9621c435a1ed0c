// SPDX-License-Identifier: MIT
// The number reader of the typed address and data value: any text gives a number, never NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "session/number_from_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const float value = rs422::numberFromText(text);
  FUZZ_CHECK(!std::isnan(value));
  return 0;
}
