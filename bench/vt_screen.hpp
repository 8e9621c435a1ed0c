// The characters of an 80x25 terminal fed with what a curses program writes: cursor moves,
// erases, repeats, inserts and deletes, scroll regions. Colours are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rs422::bench {

class VtScreen {
 public:
  VtScreen(int rows, int columns);

  void feed(std::string_view bytes);
  // Rows and columns count from 1.
  std::string text(int row, int column, int length) const;
  bool hasAt(int row, int column, std::string_view wanted) const;
  std::string dump() const;

 private:
  void print(const std::string& glyph);
  void control(char c);
  void csi(char final, const std::string& parameters);
  void escape(char c);
  void eraseInLine(int mode);
  void eraseInDisplay(int mode);
  void scrollUp(int top, int bottom, int count);
  void scrollDown(int top, int bottom, int count);
  void lineFeed();
  void clampCursor();

  enum class State { text, escape, escapeIntermediate, csi, osc, oscEscape };

  int rows_;
  int columns_;
  std::vector<std::vector<std::string>> cells_;
  int row_ = 0;
  int column_ = 0;
  bool pendingWrap_ = false;
  int savedRow_ = 0;
  int savedColumn_ = 0;
  int top_ = 0;
  int bottom_;
  std::string lastGlyph_ = " ";
  State state_ = State::text;
  std::string parameters_;
  std::string utf8_;
  std::size_t utf8Wanted_ = 0;
};

}  // namespace rs422::bench
