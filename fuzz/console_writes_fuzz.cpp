// SPDX-License-Identifier: MIT
// The console's writes: any bytes, numbers and pictures, at any cursor position and in any
// colours. The cursor and the colours stay in their ranges and every cell can be read.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.hpp"
#include "platform/console.hpp"

namespace {

// Makes one write chosen by the input. Cursor and colours stay in the console, so each write
// starts from where the previous ones left it.
void writeOne(rs422::Console& console, FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
      // The whole int range is used, so most positions are far off the screen, negative ones
      // included.
      console.moveCursor(input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>());
      break;
    case 1:
      console.setColour(input.ConsumeIntegral<int>(), input.ConsumeIntegral<int>());
      break;
    case 2:
      console.writeText(input.ConsumeRandomLengthString(200));
      break;
    case 3:
      console.writeLine(input.ConsumeRandomLengthString(200));
      break;
    case 4:
      console.writeNumber(input.ConsumeIntegral<std::int16_t>(), input.ConsumeBool());
      break;
    case 5:
      console.writeNumber(input.ConsumeIntegral<std::int32_t>(), input.ConsumeBool());
      break;
    case 6:
      console.writeNumber(input.ConsumeFloatingPoint<float>(), input.ConsumeBool());
      break;
    // Only 7 gets here, as the range ends there and 0 to 6 have cases.
    default: {
      const std::string picture = input.ConsumeBool() ? "#.#####" : "###.##";
      console.writeFormatted(picture, input.ConsumeFloatingPoint<float>());
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  rs422::Console console;
  // Choosing the write uses up at least one byte, so the loop ends.
  while (input.remaining_bytes() > 0) {
    writeOne(console, input);
    // Checked after each write, so a failure points at the write that broke the range and not at a
    // later one.
    FUZZ_CHECK(console.cursorRow() >= 1 && console.cursorRow() <= rs422::kRows);
    FUZZ_CHECK(console.cursorColumn() >= 1 && console.cursorColumn() <= rs422::kColumns);
    FUZZ_CHECK(console.foreground() >= 0 && console.foreground() < 32);
    FUZZ_CHECK(console.background() >= 0 && console.background() < 8);
  }
  // Rows count from 1, and each must come back at full width, whatever was written.
  for (int row = 1; row <= rs422::kRows; ++row) {
    FUZZ_CHECK(console.rowText(row).size() == static_cast<std::size_t>(rs422::kColumns));
  }
  return 0;
}
