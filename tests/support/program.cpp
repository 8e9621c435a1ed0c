#include "support/program.hpp"

namespace rs422::testing {

std::string Program::trimmedRow(int row, int column) const {
  std::string text = console.rowText(row).substr(static_cast<std::size_t>(column - 1));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

Controller answering(std::string reply, double delay) {
  return [reply, delay](const std::string&) { return std::vector<Arrival>{{delay, reply}}; };
}

Controller silent() {
  return [](const std::string&) { return std::vector<Arrival>{}; };
}

}  // namespace rs422::testing
