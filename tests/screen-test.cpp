// The local screen: the door's teletype, the text window and its scrolling,
// direct cells, and the console device's ANSI interpreter.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <vantor/platform.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

using RowTexts = std::vector<std::pair<int, std::string>>;

// Checks the 80 by 25 local screen through its two writers, which share one cursor, colour and
// text window in localScreen. ScreenPrint is the door's teletype, where 13 and 10 each end the
// line and 28 to 31 move the cursor. ScreenWriteAnsi obeys escape sequences, draws 28 to 31 as
// glyphs and remembers a half-read sequence between calls. Both scroll just the rows inside the
// window, so status rows below it survive. Many of the rules sit in two tables, whose loops reset
// the screen before each row because the state is global.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }
};

// Rows a case does not list go unchecked. The row text comes without trailing blanks, so "" stands
// for an empty row.
void ExpectRows(const RowTexts& rows) {
  for (const auto& [row, text] : rows) EXPECT_EQ(ScreenRowText(row), text) << "row " << row;
}

// One teletype run: the window and cursor to start from, the text to print, then the cursor, wrap
// state and rows it must leave.
struct TeletypeCase {
  int line;
  const char* rule;
  int windowTop, windowBottom, startRow, startCol;
  std::string text;
  int row, col;
  // True while the cursor rests on column 80 after a glyph was put there; the line change waits
  // for the next glyph.
  bool wrapPending;
  RowTexts rows;
};

const std::string k80(80, 'x');

// A full line does not wrap until something follows: after 80 glyphs the cursor is still at row 1,
// column 80, and glyph 81 goes to row 2, column 1. A 13 arriving at that point uses up the pending
// wrap, so it moves down one row, not two. Literals such as "\x1d" "C" are split because a hex
// escape would otherwise swallow the C as another digit.
const TeletypeCase kTeletypeCases[] = {
    {__LINE__, "glyphs advance the cursor", 1, 25, 1, 1, "AB", 1, 3, false, {{1, "AB"}}},
    {__LINE__, "column 80 leaves the wrap pending", 1, 25, 1, 1, k80, 1, 80, true, {{1, k80}, {2, ""}}},
    {__LINE__, "the next glyph wraps", 1, 25, 1, 1, k80 + "y", 2, 2, false, {{1, k80}, {2, "y"}}},
    {__LINE__, "13 ends the line", 1, 25, 1, 1, "A\rB", 2, 2, false, {{1, "A"}, {2, "B"}}},
    {__LINE__, "10 ends the line", 1, 25, 1, 1, "A\nB", 2, 2, false, {{1, "A"}, {2, "B"}}},
    {__LINE__, "a full line then 13 makes no blank line", 1, 25, 1, 1, k80 + "\rB", 2, 2, false,
     {{1, k80}, {2, "B"}}},
    {__LINE__, "29 moves left", 1, 25, 1, 1, "AB\x1d" "C", 1, 3, false, {{1, "AC"}}},
    {__LINE__, "28 moves right", 1, 25, 1, 1, "A\x1c" "B", 1, 4, false, {{1, "A B"}}},
    {__LINE__, "31 moves down", 1, 25, 1, 1, "\x1fX", 2, 2, false, {{1, ""}, {2, "X"}}},
    {__LINE__, "30 at the top stays on row 1", 1, 25, 1, 1, "\x1eX", 1, 2, false, {{1, "X"}}},
    {__LINE__, "the bell is no glyph", 1, 25, 3, 4, "\a", 3, 4, false, {{3, ""}}},
    {__LINE__, "other control codes are glyphs", 1, 25, 1, 1, "\x01\x1b\xdb", 1, 4, false,
     {{1, "\x01\x1b\xdb"}}},
    {__LINE__, "a new line at the window's bottom scrolls the window", 1, 23, 23, 1, "A\nB", 23, 2,
     false, {{22, "A"}, {23, "B"}}},
    {__LINE__, "a wrap at the window's bottom scrolls it", 1, 23, 23, 80, "XY", 23, 2, false,
     {{22, std::string(79, ' ') + "X"}, {23, "Y"}}},
    {__LINE__, "below the window a new line does not scroll", 1, 23, 25, 1, "A\nB", 25, 2, false,
     {{23, ""}, {25, "B"}}},
    {__LINE__, "scrolling stays inside a window in the middle", 5, 10, 10, 1, "A\nB", 10, 2, false,
     {{4, ""}, {9, "A"}, {10, "B"}, {11, ""}}},
};

TEST_F(ScreenTest, TeletypeWrapsScrollsAndMovesInsideTheWindow) {
  for (const TeletypeCase& row : kTeletypeCases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    ResetLocalScreen();
    // Plants a marker in row 24 by direct cell writes, which leave the cursor alone, so that a
    // scroll reaching beyond the window would show.
    for (int col = 1; col <= 6; ++col) ScreenWriteCell(24, col, uint8_t("STATUS"[col - 1]), 0x1f);
    ScreenSetWindow(row.windowTop, row.windowBottom);
    ScreenMoveCursor(row.startRow, row.startCol);
    ScreenPrint(row.text);
    EXPECT_EQ(localScreen.row, row.row);
    EXPECT_EQ(localScreen.col, row.col);
    EXPECT_EQ(localScreen.wrapPending, row.wrapPending);
    ExpectRows(row.rows);
    // With a bottom row of 24 or more, row 24 belongs to the window and the text may change it, so
    // the marker is checked just for smaller windows.
    if (row.windowBottom < 24) {
      EXPECT_EQ(ScreenRowText(24), "STATUS");
    }
  }
}

TEST_F(ScreenTest, BellsAreCounted) {
  ScreenPrint("\a\a");
  // ScreenBell adds to the same counter as the two bell characters in the text, which makes 3.
  ScreenBell();
  EXPECT_EQ(localScreen.bellCount, 3);
}

TEST_F(ScreenTest, ColoursCellsAndTheWindow) {
  // Colour 28 is 16 for blink plus 12 for bright red. The attribute byte is 0x80 for blink, 1 * 16
  // for the blue background and 12 in front: 0x9c.
  ScreenSetColor(28, 1);  // blinking bright red on blue
  EXPECT_EQ(localScreen.attr, 0x9c);
  ScreenSetColor(15, 0);
  EXPECT_EQ(localScreen.attr, 0x0f);

  ScreenWriteCell(2, 3, 'Q', 0x4e);
  // The extra parentheses are needed because the macro would take the comma inside the braces as
  // the start of another argument.
  EXPECT_EQ(ScreenReadCell(2, 3), (Cell{'Q', 0x4e}));
  EXPECT_EQ(localScreen.row, 1) << "a direct write leaves the cursor";
  // Reads off the screen, on either side, give a default Cell instead of touching memory outside
  // the array.
  EXPECT_EQ(ScreenReadCell(0, 1), Cell{});
  EXPECT_EQ(ScreenReadCell(26, 81), Cell{});
  ScreenWriteCell(30, 1, 'Z', 7);  // outside: nothing happens

  ScreenWriteCell(25, 1, 'S', 7);
  ScreenSetWindow(1, 23);
  // Foreground 7 on background 1 gives 0x17, the attribute the cleared cells must carry.
  ScreenSetColor(7, 1);
  ScreenClearWindow();
  EXPECT_EQ(ScreenReadCell(2, 3), (Cell{' ', 0x17})) << "cleared in the current colour";
  EXPECT_EQ(ScreenReadCell(25, 1), (Cell{'S', 7})) << "the status rows stay";
  EXPECT_EQ(localScreen.row, 1);
  EXPECT_EQ(localScreen.col, 1);

  // Row and column are clamped separately: 0 rises to 1 and 99 drops to 80.
  ScreenMoveCursor(0, 99);
  EXPECT_EQ(localScreen.row, 1);
  EXPECT_EQ(localScreen.col, 80);
  ScreenShowCursor(false);
  EXPECT_FALSE(localScreen.cursorVisible);
}

// One interpreter run from a freshly reset screen: the bytes to feed, then the cursor, the current
// attribute and the rows they must leave.
struct AnsiCase {
  int line;
  const char* rule;
  std::string bytes;
  int row, col;
  uint8_t attr;
  RowTexts rows;
};

// ANSI and the PC number colours differently: 31 is red, PC colour 4, and 34 is blue, PC colour 1.
// Reverse swaps the two base colours but leaves bold with the foreground: yellow on blue with bold
// is 0x1e, and reversed it is background 6 with foreground 1 + 8, so 0x69. Colours set while
// reversed are kept unswapped underneath, so 7;34;42 followed by 27 gives blue on green, 0x21. A
// line feed here keeps the column, unlike on the teletype.
const AnsiCase kAnsiCases[] = {
    {__LINE__, "CSI H places the cursor", "\x1b[5;10HX", 5, 11, 7, {{5, std::string(9, ' ') + "X"}}},
    {__LINE__, "CSI f is the same", "\x1b[2;3fX", 2, 4, 7, {{2, "  X"}}},
    {__LINE__, "CSI H alone is home", "abc\x1b[HX", 1, 2, 7, {{1, "Xbc"}}},
    {__LINE__, "a missing row is 1", "\x1b[;5HX", 1, 6, 7, {{1, "    X"}}},
    {__LINE__, "positions are clamped to the screen", "\x1b[99;99H", 25, 80, 7, {}},
    {__LINE__, "up, clamped at the top", "\x1b[3;7H\x1b[5A", 1, 7, 7, {}},
    {__LINE__, "down, right and left with counts", "\x1b[2B\x1b[10C\x1b[3D", 3, 8, 7, {}},
    {__LINE__, "a count of 0 moves one", "\x1b[5;5H\x1b[0A", 4, 5, 7, {}},
    {__LINE__, "bold red is bright red", "\x1b[1;31mX", 1, 2, 12, {{1, "X"}}},
    {__LINE__, "blink, blue on white", "\x1b[0;5;34;47m", 1, 1, 0xf1, {}},
    {__LINE__, "CSI m resets", "\x1b[1;33;44m\x1b[m", 1, 1, 7, {}},
    {__LINE__, "reverse swaps the colours", "\x1b[32;41m\x1b[7m", 1, 1, 0x24, {}},
    {__LINE__, "bold and blink off", "\x1b[1;5;36m\x1b[22;25m", 1, 1, 3, {}},
    {__LINE__, "reverse off swaps them back", "\x1b[32;41m\x1b[7m\x1b[27m", 1, 1, 0x42, {}},
    {__LINE__, "a second reverse changes nothing", "\x1b[32;41m\x1b[7m\x1b[7m", 1, 1, 0x24, {}},
    {__LINE__, "reverse and colours in one sequence", "\x1b[0;7;1;33;44m", 1, 1, 0x69, {}},
    {__LINE__, "colours while reversed keep their meaning", "\x1b[7;34;42m\x1b[27m", 1, 1, 0x21, {}},
    {__LINE__, "a reset ends reverse video", "\x1b[7m\x1b[0;31m\x1b[27m", 1, 1, 4, {}},
    {__LINE__, "bold, yellow on blue", "\x1b[1;33;44m", 1, 1, 0x1e, {}},
    {__LINE__, "blink and bold in a longer list", "\x1b[0;1;5;31;40m", 1, 1, 0x8c, {}},
    {__LINE__, "CR LF starts the next line", "AB\r\nC", 2, 2, 7, {{1, "AB"}, {2, "C"}}},
    {__LINE__, "LF alone keeps the column", "AB\nC", 2, 4, 7, {{2, "  C"}}},
    {__LINE__, "backspace moves left", "AB\bC", 1, 3, 7, {{1, "AC"}}},
    {__LINE__, "a tab goes to the next stop of 8", "A\tB", 1, 10, 7, {{1, "A       B"}}},
    {__LINE__, "28-31 are glyphs on the console", "\x1c\x1d\x1e\x1f", 1, 5, 7, {{1, "\x1c\x1d\x1e\x1f"}}},
    {__LINE__, "erase to the end of the line", "ABCDEF\x1b[1;3H\x1b[K", 1, 3, 7, {{1, "AB"}}},
    {__LINE__, "erase the whole line", "ABCDEF\x1b[2K", 1, 7, 7, {{1, ""}}},
    {__LINE__, "erase to the line's start, the cursor's cell included", "ABCDEF\x1b[1;3H\x1b[1K", 1, 3, 7,
     {{1, "   DEF"}}},
    {__LINE__, "erase the display and home", "AB\r\nCD\x1b[2J", 1, 1, 7, {{1, ""}, {2, ""}}},
    {__LINE__, "erase to the end of the display", "AB\r\nCD\x1b[1;2H\x1b[J", 1, 2, 7, {{1, "A"}, {2, ""}}},
    {__LINE__, "erase from the start of the display", "AB\r\nCD\x1b[2;1H\x1b[1J", 2, 1, 7,
     {{1, ""}, {2, " D"}}},
    {__LINE__, "save and restore the cursor", "\x1b[4;4H\x1b[s\x1b[10;10H\x1b[uX", 4, 5, 7, {{4, "   X"}}},
    {__LINE__, "ANSI music is swallowed up to 14", "\x1b[MFT120O3L8CDE\x0eZ", 1, 2, 7, {{1, "Z"}}},
    {__LINE__, "an ESC ends a CSI M that is no tune", "\x1b[MAB\x1b[3;1HZ", 3, 2, 7, {{1, ""}, {3, "Z"}}},
    {__LINE__, "CSI M with a count is no tune", "\x1b[2MZ", 1, 2, 7, {{1, "Z"}}},
    {__LINE__, "cursor moves past the screen stop at its edge", "\x1b[20;70H\x1b[30B\x1b[99CX", 25, 80,
     7, {{25, std::string(79, ' ') + "X"}}},
    {__LINE__, "private modes are ignored", "\x1b[?7hX\x1b[?25l", 1, 2, 7, {{1, "X"}}},
    {__LINE__, "other escapes drop one character", "\x1b" "cX", 1, 2, 7, {{1, "X"}}},
    {__LINE__, "a character set escape is dropped whole", "\x1b[1;31m\x1b(B\x1b[mX\x1b)0Y", 1, 3, 7,
     {{1, "XY"}}},
    {__LINE__, "unknown final bytes are ignored", "\x1b[5nX\x1b[2S", 1, 2, 7, {{1, "X"}}},
    {__LINE__, "PC graphics pass as glyphs", "\xc9\xcd\xbb", 1, 4, 7, {{1, "\xc9\xcd\xbb"}}},
    {__LINE__, "an ESC restarts a broken sequence", "\x1b[3\x1b[2;2HX", 2, 3, 7, {{2, " X"}}},
};

TEST_F(ScreenTest, AnsiInterpreterActsOnConsoleSequences) {
  for (const AnsiCase& row : kAnsiCases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    ResetLocalScreen();
    ScreenWriteAnsi(row.bytes);
    EXPECT_EQ(localScreen.row, row.row);
    EXPECT_EQ(localScreen.col, row.col);
    // Compared as int so that a failure prints numbers; a uint8_t would be printed as a character.
    EXPECT_EQ(int(localScreen.attr), int(row.attr));
    ExpectRows(row.rows);
  }
}

TEST_F(ScreenTest, AnsiColoursApplyToTheCellsWritten) {
  ScreenWriteAnsi("\x1b[1;5;37;41mA\x1b[0;32mB");
  // Blink 0x80, red background 0x40 and bright white 0x0f add up to 0xcf. The 0 in the next
  // sequence drops blink, bold and background, which leaves plain green.
  EXPECT_EQ(ScreenReadCell(1, 1), (Cell{'A', 0xcf}));
  EXPECT_EQ(ScreenReadCell(1, 2), (Cell{'B', 0x02}));
}

TEST_F(ScreenTest, AnsiParserKeepsItsStateBetweenCalls) {
  ScreenWriteAnsi("\x1b");
  // The cut falls inside the number: the 3 must be kept and joined with the 1 of the next call to
  // make 31, red. The tune that follows is cut in the same way, and none of its letters may be
  // drawn.
  ScreenWriteAnsi("[3");
  ScreenWriteAnsi("1mX\x1b[MT120");
  ScreenWriteAnsi("CDE");
  ScreenWriteAnsi("\x0eY");
  EXPECT_EQ(ScreenRowText(1), "XY");
  EXPECT_EQ(ScreenReadCell(1, 1).attr, 4);
  ResetLocalScreen();
  ScreenWriteAnsi("\x1b[");
  ResetLocalScreen();  // a reset forgets a half-read sequence
  // Had the ESC [ survived the reset, this would move the cursor to row 5 and draw just the X.
  ScreenWriteAnsi("5HX");
  EXPECT_EQ(ScreenRowText(1), "5HX");
}

TEST_F(ScreenTest, ScreenFileLinesSplitAnywhereGiveTheSameCells) {
  const std::string line = "\x1b[0;1;33;44mAB\x1b[5CC\x1b[s\x1b[2;1HD\x1b[u\x1b[0;5;31mE\x1b[K";
  ScreenWriteAnsi(line);
  // Copies the first two rows, 160 cells, as the reference; it relies on the rows of cells lying
  // one after the other.
  std::vector<Cell> whole(localScreen.cells[0], localScreen.cells[0] + 2 * kScreenCols);
  // Tries each place where the line can fall into two non-empty parts, inside sequences included.
  for (size_t cut = 1; cut < line.size(); ++cut) {
    SCOPED_TRACE(testing::Message() << "cut after byte " << cut);
    ResetLocalScreen();
    ScreenWriteAnsi(line.substr(0, cut));
    ScreenWriteAnsi(line.substr(cut));
    EXPECT_EQ(std::vector<Cell>(localScreen.cells[0], localScreen.cells[0] + 2 * kScreenCols), whole);
  }
  // Fixed values catch an error that whole and split runs would share. A and B take columns 1 and
  // 2, a move of 5 from column 3 puts C in column 8, and restoring the saved cursor after D puts E
  // in column 9.
  EXPECT_EQ(ScreenReadCell(1, 1), (Cell{'A', 0x1e}));
  EXPECT_EQ(ScreenReadCell(1, 8), (Cell{'C', 0x1e}));
  EXPECT_EQ(ScreenReadCell(2, 1), (Cell{'D', 0x1e}));
  EXPECT_EQ(ScreenReadCell(1, 9), (Cell{'E', 0x84}));
}

TEST_F(ScreenTest, TheDoorsOwnColourEndsAScreenFilesReverseVideo) {
  ScreenWriteAnsi("\x1b[7mX");
  EXPECT_EQ(ScreenReadCell(1, 1).attr, 0x70);
  // Setting a colour directly must also drop the reverse flag. If the flag stayed, the 27 below
  // would swap the new colours and Y would not be 0x0f.
  ScreenSetColor(15, 0);
  ScreenWriteAnsi("\x1b[27mY");
  EXPECT_EQ(ScreenReadCell(1, 2).attr, 0x0f) << "no reverse to undo";
}

TEST_F(ScreenTest, AnsiEraseDisplayKeepsTheStatusRows) {
  ScreenWriteCell(24, 1, 'S', 0x70);
  ScreenSetWindow(1, 23);
  // Erase display clears the window's rows 1 to 23 and not the whole screen, so the cell in row 24
  // outlives it.
  ScreenWriteAnsi("text\x1b[2J");
  EXPECT_EQ(ScreenRowText(1), "");
  EXPECT_EQ(ScreenReadCell(24, 1), (Cell{'S', 0x70}));
  // A is written on the window's last row, so the line feed has no row to move to: A scrolls up to
  // row 22 and B takes row 23.
  ScreenWriteAnsi("\x1b[23;1HA\r\nB");
  EXPECT_EQ(ScreenRowText(22), "A") << "a line feed at the window's bottom scrolls the window";
  EXPECT_EQ(ScreenRowText(23), "B");
  EXPECT_EQ(ScreenReadCell(24, 1), (Cell{'S', 0x70}));
}

}  // namespace
