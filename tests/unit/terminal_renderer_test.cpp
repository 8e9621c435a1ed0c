// SPDX-License-Identifier: MIT
#include "platform/posix/terminal_renderer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/vt_screen.hpp"

namespace rs422 {
namespace {

using testing::VtBehaviour;
using testing::VtScreen;

// These tests render a model console to terminal bytes and check the result in two ways. Most feed
// the bytes to a simulated screen and compare it cell by cell with the wanted frame; others
// compare the bytes themselves, to hold the output short. A console is drawn on, frameOf turns it
// into a frame, and renderFrame returns the bytes that lead from the state kept in a TerminalView
// to that frame. The view therefore has to be passed on from frame to frame, and each result must
// reach the same screen in order.
std::string utf8Of(char32_t point) {
  std::string bytes;
  if (point < 0x80) {
    bytes += static_cast<char>(point);
  } else if (point < 0x800) {
    bytes += static_cast<char>(0xC0 | (point >> 6));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    // Three bytes reach up to U+FFFF, which bounds the glyphs this helper can take: U+2588 gives
    // E2 96 88.
    bytes += static_cast<char>(0xE0 | (point >> 12));
    bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  }
  return bytes;
}

// Makes terminal bytes readable in failure messages: Escape becomes "\e" and other control bytes a
// caret with a letter, so byte 13 shows as "^M". Bytes from 0x80 up pass through unchanged, which
// keeps UTF-8 glyphs whole.
std::string visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "\\e";
    } else if (c < 0x20) {
      out += "^" + std::string(1, static_cast<char>(c + 64));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The first cell where the terminal does not show the frame, or "". Without xenl and rmam the
// bottom right cell cannot be written without scrolling, and is left out.
std::string firstDifference(const VtScreen& screen, const Frame& frame,
                            bool bottomRightWritable = true) {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      if (!bottomRightWritable && row == kRows - 1 && column == kColumns - 1) continue;
      const ShownCell& wanted = frame.cells[row][column];
      // The simulated screen counts rows and columns from 1, the frame from 0.
      const testing::VtCell& shown = screen.cell(row + 1, column + 1);
      const Pen& pen = wanted.pen;
      bool same = shown.glyph == utf8Of(wanted.glyph) && shown.reverse == pen.reverse;
      // On a plain blank only the background can be seen, so the renderer may leave any foreground
      // or bold there. This is what lets it erase cells instead of printing spaces.
      if (wanted.glyph == U' ' && !pen.reverse) {
        same = same && shown.background == pen.background;
      } else {
        // A reversed blank shows the foreground as its fill, so there the colours and bold count
        // too. Blinking still makes no difference on a blank.
        same = same && shown.foreground == pen.foreground && shown.background == pen.background &&
               shown.bold == pen.bold && (wanted.glyph == U' ' || shown.blink == pen.blink);
      }
      if (!same) {
        return "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) +
               ": shows \"" + shown.glyph + "\" " + std::to_string(shown.foreground) + " on " +
               std::to_string(shown.background) + ", wanted \"" + utf8Of(wanted.glyph) + "\" " +
               std::to_string(pen.foreground) + " on " + std::to_string(pen.background);
      }
    }
  }
  return "";
}

// Rows and columns count from 1. The colour and the cursor stay as this call leaves them, and
// later steps start from that state.
void writeAt(Console& console, int row, int column, int foreground, int background,
             std::string_view text) {
  console.setColour(foreground, background);
  console.moveCursor(row, column);
  console.writeText(text);
}

// Screens a session goes through: fields on blue, texts that move sideways, blinking, every
// glyph, the bottom right cell, a clear in other colours.
const std::vector<std::pair<const char*, std::function<void(Console&)>>> kSteps = {
    {"the form",
     [](Console& c) {
       c.setColour(7, 1);
       c.clearScreen();
       writeAt(c, 1, 24, 14, 1, "Ambrell Process Calibration Works");
       writeAt(c, 5, 5, 14, 0, "  B");
       writeAt(c, 5, 8, 7, 0, "audrate   ");
       writeAt(c, 6, 5, 7, 0, "    9600     ");
       writeAt(c, 6, 65, 7, 0, "    com1     ");
       writeAt(c, 14, 5, 14, 1, "Initialization   : ");
       writeAt(c, 24, 64, 7, 0, "   Off-Line  ");
       writeAt(c, 25, 79, 7, 0, "Z!");
     }},
    {"one digit", [](Console& c) { writeAt(c, 6, 9, 7, 0, "1"); }},
    {"a text", [](Console& c) { writeAt(c, 17, 5, 14, 1, "Sending message   "); }},
    {"the text one longer", [](Console& c) { writeAt(c, 17, 5, 14, 1, "Received message   "); }},
    {"and shorter again", [](Console& c) { writeAt(c, 17, 5, 14, 1, "Sending message   "); }},
    {"blinking", [](Console& c) { writeAt(c, 17, 5, 28, 1, "No Response:       "); }},
    {"every glyph",
     [](Console& c) {
       // Byte 0 and the ten skipped below leave 245 glyphs, more than three rows of 80.
       std::string bytes;
       for (int b = 1; b < 256; ++b) {
         // These act on the console instead of showing.
         if (b == 7 || b == 9 || b == 10 || b == 11 || b == 12 || b == 13 || (b >= 28 && b <= 31)) {
           continue;
         }
         bytes += static_cast<char>(b);
       }
       writeAt(c, 19, 1, 15, 4, bytes);
     }},
    {"a field blanked", [](Console& c) { writeAt(c, 6, 5, 7, 1, std::string(13, ' ')); }},
    {"bright on light grey", [](Console& c) { writeAt(c, 25, 1, 15, 7, "bright"); }},
    {"a full row, and the next in its middle",
     [](Console& c) {
       // The 80 signs end in the last column, where some terminals wrap at once and others wait
       // for the next character. The bar must land in row 21, column 40 either way.
       writeAt(c, 20, 1, 7, 1, std::string(80, '='));
       writeAt(c, 21, 40, 7, 1, "|");
     }},
    {"the cursor only", [](Console& c) { c.moveCursor(12, 40); }},
    {"cleared in other colours",
     [](Console& c) {
       // Changes every cell at once, so the remembered screen must be replaced as a whole.
       c.setColour(14, 1);
       c.clearScreen();
       writeAt(c, 3, 3, 0, 7, "dark on grey");
     }},
};

// The simulated screen has to erase and wrap as the description says, or the renderer would be
// judged against a different terminal.
VtBehaviour behaviourOf(const TerminalCapabilities& c) {
  return VtBehaviour{c.backColourErase, c.autoMargins, c.eatsNewline};
}

TEST(TerminalRenderer, EveryFrameLeavesTheTerminalShowingTheModel) {
  // Colour and monochrome, with and without erasing in the background colour, repeats,
  // insert and delete.
  for (const char* type :
       {"xterm-256color", "tmux-256color", "xterm", "screen", "linux", "vt100", "vt220", "ansi"}) {
    SCOPED_TRACE(type);
    const TerminalCapabilities capabilities = loadCapabilities(type);
    // The last cell can be printed without scrolling if the terminal does not wrap by itself, if
    // it holds the wrap back until the next character, or if wrapping can be turned off.
    const bool bottomRightWritable = !capabilities.autoMargins || capabilities.eatsNewline ||
                                     !capabilities.autoMarginsOff.empty();
    for (bool utf8 : {true, false}) {
      VtScreen screen(kRows, kColumns, behaviourOf(capabilities));
      // The view starts out knowing nothing about the screen, and is then carried through all
      // steps. A mistake in one frame can therefore show up in a later one.
      TerminalView view;
      Console console;
      for (const auto& [what, step] : kSteps) {
        step(console);
        const Frame frame = frameOf(console, capabilities, utf8);
        // This call also updates the view, so its bytes must be fed to the screen even where only
        // the result matters.
        const std::string bytes = renderFrame(capabilities, {}, view, frame);
        screen.feed(bytes);
        EXPECT_EQ(firstDifference(screen, frame, bottomRightWritable), "")
            << "after " << what << (utf8 ? "" : " (ASCII)") << ", the bytes: " << visible(bytes);
        EXPECT_EQ(screen.cursorRow(), frame.cursorRow + 1) << what;
        EXPECT_EQ(screen.cursorColumn(), frame.cursorColumn + 1) << what;
      }
    }
  }
}

// Column 80 is no longer the margin here, so a full row does not wrap into the next. The size is
// given to the renderer as columns and rows, but to the screen as rows and columns. Only the 80 by
// 25 cells of the form are compared.
TEST(TerminalRenderer, AWiderTallerTerminalShowsTheFormInItsCorner) {
  const TerminalCapabilities capabilities = loadCapabilities("xterm-256color");
  VtScreen screen(40, 132, behaviourOf(capabilities));
  TerminalView view;
  Console console;
  for (const auto& [what, step] : kSteps) {
    step(console);
    const Frame frame = frameOf(console, capabilities, true);
    screen.feed(renderFrame(capabilities, {132, 40}, view, frame));
    EXPECT_EQ(firstDifference(screen, frame), "") << "after " << what;
  }
}

// A description of a terminal with only what a case needs.
TerminalCapabilities plainTerminal() {
  TerminalCapabilities c;
  // The %i makes both numbers count from 1: row 5, column 10 becomes "\x1b[6;11H".
  c.cursorAddress = "\x1b[%i%p1%d;%p2%dH";
  c.clearScreen = "\x1b[H\x1b[J";
  c.foreground = "\x1b[3%p1%dm";
  c.background = "\x1b[4%p1%dm";
  c.resetAttributes = "\x1b[m";
  c.colours = 8;
  c.autoMargins = true;
  // The wrap after the last column waits, so the bottom right cell may be printed normally.
  c.eatsNewline = true;
  return c;
}

// The bytes of the second frame: a blank run in the first frame's row 6 from column 11.
std::string blankRunBytes(const TerminalCapabilities& capabilities, int length) {
  Console console;
  console.setColour(7, 1);
  console.clearScreen();
  // Row 6 is filled first, so that the blanks written later are real changes to it.
  writeAt(console, 6, 1, 7, 1, std::string(80, 'x'));
  console.moveCursor(1, 1);
  TerminalView view;
  // The bytes are thrown away; the call is needed to bring the view up to the first frame.
  renderFrame(capabilities, {}, view, frameOf(console, capabilities, true));
  writeAt(console, 6, 11, 7, 1, std::string(static_cast<std::size_t>(length), ' '));
  // Returning the cursor to the corner makes the second frame start with a move to the run and end
  // with a move back, which every expected text contains.
  console.moveCursor(1, 1);
  return renderFrame(capabilities, {}, view, frameOf(console, capabilities, true));
}

// Each case adds abilities to the plain terminal and fixes which one wins. Twenty blanks take 20
// bytes as spaces but only 5 as "\x1b[20X". A run of 3 is shorter as spaces than as a repeat,
// which would need 5 bytes.
TEST(TerminalRenderer, BlankRunsUseWhatTheDescriptionOffers) {
  struct Case {
    const char* what;
    std::function<void(TerminalCapabilities&)> offer;
    int length;
    std::string bytes;
  };
  const Case cases[] = {
      {"nothing: spaces", [](TerminalCapabilities&) {}, 20,
       "\x1b[6;11H" + std::string(20, ' ') + "\x1b[1;1H"},
      {"erase characters, but not in the background: spaces",
       [](TerminalCapabilities& c) { c.eraseChars = "\x1b[%p1%dX"; }, 20,
       "\x1b[6;11H" + std::string(20, ' ') + "\x1b[1;1H"},
      {"erase characters in the background",
       [](TerminalCapabilities& c) {
         c.eraseChars = "\x1b[%p1%dX";
         // The blanks are blue, so erasing may stand in for spaces only if erased cells take the
         // current background.
         c.backColourErase = true;
       },
       20, "\x1b[6;11H\x1b[20X\x1b[1;1H"},
      {"erase to the end of the line",
       [](TerminalCapabilities& c) {
         // A run of 70 from column 11 reaches column 80, so erasing the rest of the line fits, and
         // it is preferred to counting characters.
         c.eraseLine = "\x1b[K";
         c.eraseChars = "\x1b[%p1%dX";
         c.backColourErase = true;
       },
       70, "\x1b[6;11H\x1b[K\x1b[1;1H"},
      {"repeat", [](TerminalCapabilities& c) { c.repeatChar = "%p1%c\x1b[%p2%{1}%-%db"; }, 20,
       "\x1b[6;11H \x1b[19b\x1b[1;1H"},
      {"a short run goes as spaces",
       [](TerminalCapabilities& c) { c.repeatChar = "%p1%c\x1b[%p2%{1}%-%db"; }, 3,
       "\x1b[6;11H   \x1b[1;1H"},
  };
  for (const Case& c : cases) {
    TerminalCapabilities capabilities = plainTerminal();
    c.offer(capabilities);
    EXPECT_EQ(visible(blankRunBytes(capabilities, c.length)), visible(c.bytes)) << c.what;
  }
}

// Colour and attribute sequences end in "m", which tells them from cursor moves ending in "H" or
// "G".
bool hasColourChange(const std::string& bytes) {
  return std::regex_search(bytes, std::regex("\x1b\\[[0-9;]*m"));
}

TEST(TerminalRenderer, ColoursAreSetOnlyWhereTheyChangeAndKeptFromFrameToFrame) {
  const TerminalCapabilities capabilities = loadCapabilities("xterm-256color");
  Console console;
  TerminalView view;
  kSteps[0].second(console);
  renderFrame(capabilities, {}, view, frameOf(console, capabilities, true));

  // The last colours in use were 7 on 0; yellow on blue needs them set, once.
  writeAt(console, 17, 5, 14, 1, "Sending message   ");
  const std::string sending =
      renderFrame(capabilities, {}, view, frameOf(console, capabilities, true));
  // PC 14 is terminal colour 11, sent as 93 (90 + 3), and PC 1 is terminal colour 4, sent as 44
  // (40 + 4).
  EXPECT_EQ(std::regex_search(sending, std::regex("\x1b\\[93;44m")), true) << visible(sending);
  // The next frames in the same colours set none.
  for (const char* text : {"Received message   ", "Sending message   ", "PASS 12"}) {
    writeAt(console, 17, 5, 14, 1, text);
    const std::string bytes =
        renderFrame(capabilities, {}, view, frameOf(console, capabilities, true));
    EXPECT_FALSE(hasColourChange(bytes)) << text << ": " << visible(bytes);
  }
  // A blank needs only its background: blue blanks over yellow text set no colour.
  writeAt(console, 17, 5, 7, 1, std::string(19, ' '));
  const std::string blanked =
      renderFrame(capabilities, {}, view, frameOf(console, capabilities, true));
  EXPECT_FALSE(hasColourChange(blanked)) << visible(blanked);
  // Nothing changed: nothing to write.
  EXPECT_EQ(renderFrame(capabilities, {}, view, frameOf(console, capabilities, true)), "");
}

TEST(TerminalRenderer, TextThatMovesSidewaysIsShiftedNotRewritten) {
  const TerminalCapabilities capabilities = loadCapabilities("xterm-256color");
  Console console;
  console.setColour(14, 1);
  console.clearScreen();
  writeAt(console, 17, 5, 14, 1, "Sending message   ");
  TerminalView view;
  renderFrame(capabilities, {}, view, frameOf(console, capabilities, true));
  writeAt(console, 17, 5, 14, 1, "Received message   ");
  // "Received" is one letter longer than "Sending": one cell is inserted at column 5, the word is
  // written over the old one, and " message" is already in place. The cursor ends after 19
  // characters, at 5 + 19 = 24.
  EXPECT_EQ(visible(renderFrame(capabilities, {}, view, frameOf(console, capabilities, true))),
            visible("\x1b[5G\x1b[1@Received\x1b[24G"));
  writeAt(console, 17, 5, 14, 1, "Sending message   ");
  // The way back deletes one cell, writes the 7 letters of "Sending" and leaves the cursor at 5 +
  // 18 = 23.
  EXPECT_EQ(visible(renderFrame(capabilities, {}, view, frameOf(console, capabilities, true))),
            visible("\x1b[5G\x1b[PSending\x1b[23G"));
}

TEST(TerminalRenderer, AFullRowRunsOnIntoTheNextWhereTheTerminalWraps) {
  // tmux-256color erases only in the default colours: every blue blank goes as a space, and
  // a full row needs no move to the next.
  const TerminalCapabilities capabilities = loadCapabilities("tmux-256color");
  Console console;
  console.setColour(7, 1);
  console.clearScreen();
  TerminalView view;
  const std::string bytes =
      renderFrame(capabilities, {}, view, frameOf(console, capabilities, true));
  // The 2000 spaces are 25 rows of 80. Finding them in one piece proves that no cursor move stands
  // between the rows.
  EXPECT_NE(bytes.find("\x1b[H\x1b[J" + std::string(2000, ' ')), std::string::npos)
      << visible(bytes);
}

TEST(TerminalRenderer, TheBottomRightCellNeverScrollsTheScreen) {
  // A terminal that wraps at once after the last column (no xenl) would scroll when that
  // cell is printed: it is written with the margins off, or left alone.
  for (bool marginsCanBeTurnedOff : {true, false}) {
    SCOPED_TRACE(marginsCanBeTurnedOff ? "rmam and smam" : "no rmam");
    TerminalCapabilities capabilities = plainTerminal();
    capabilities.eatsNewline = false;
    if (marginsCanBeTurnedOff) {
      // This pair turns automatic wrapping off and on again around the last cell.
      capabilities.autoMarginsOff = "\x1b[?7l";
      capabilities.autoMarginsOn = "\x1b[?7h";
    }
    // Matches the description above: no erasing in the background colour, wrapping on, and no
    // waiting at the margin.
    VtScreen screen(kRows, kColumns, VtBehaviour{false, true, false});
    Console console;
    console.setColour(7, 0);
    console.clearScreen();
    writeAt(console, 1, 1, 7, 0, "top");
    // "Z" falls on column 80 of row 25, the cell that would scroll the screen.
    writeAt(console, 25, 79, 7, 0, "YZ");
    TerminalView view;
    const std::string bytes =
        renderFrame(capabilities, {}, view, frameOf(console, capabilities, true));
    screen.feed(bytes);
    // One scroll would push the first row off the screen, and "top" with it.
    EXPECT_EQ(screen.text(1, 1, 3), "top") << "the screen scrolled: " << visible(bytes);
    // Where wrapping cannot be turned off, the last cell stays blank, since losing one character
    // is better than moving the whole form.
    EXPECT_EQ(screen.text(25, 79, 2), marginsCanBeTurnedOff ? "YZ" : "Y ") << visible(bytes);
  }
}

}  // namespace
}  // namespace rs422
