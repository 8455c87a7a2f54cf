// TextStyle, ShowPlain and ShowFormatted against the ten-argument ShowText:
// the caller's bytes and the local screen's cells must be the ones the
// ten-argument form gives for the same values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

// Starts each test with a remote caller whose display and ANSI colours are on, so that both the
// serial bytes and the screen cells carry the styles.
class StyledTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    UseRemoteCaller();
    caller.screenDisplay = -1;
    caller.ansiDetected = -1;
    caller.ansiGraphics = -1;
  }
};

// What a call left: the caller's bytes, the local screen and the cursor.
struct Shown {
  std::string bytes;
  // A copy, not a reference: the next Capture resets the global screen, and the first result must
  // outlive that.
  LocalScreen screen;
  int row, col;
};

// Runs `show` from a fresh state, so two captures differ only in what their calls did. The set-up
// repeats that of the fixture, whose SetUp a free function cannot call.
Shown Capture(const std::function<void()>& show) {
  ResetDoorState();
  UseRemoteCaller();
  caller.screenDisplay = -1;
  caller.ansiDetected = -1;
  caller.ansiGraphics = -1;
  // Drops whatever the set-up may have sent, so the bytes returned are those of `show` alone.
  SerialTakeOutput();
  show();
  return {SerialTakeOutput(), localScreen, display.cursorRow, display.cursorCol};
}

void ExpectSameOutput(const Shown& got, const Shown& wanted) {
  EXPECT_EQ(got.bytes, wanted.bytes);
  EXPECT_EQ(got.row, wanted.row);
  EXPECT_EQ(got.col, wanted.col);
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      // ASSERT leaves this function at the first differing cell, so one shifted text does not
      // report every cell after it. The caller's loop still goes on to its next row. The indexes
      // count from 0, the message from 1 as on the screen.
      ASSERT_EQ(got.screen.cells[row][col], wanted.screen.cells[row][col])
          << "cell " << row + 1 << "," << col + 1;
    }
  }
}

// The same request written twice, as a style and as plain numbers. The numbers are spelled out by
// hand and not derived from the style, or a wrong conversion would agree with itself.
struct StyleRow {
  int line;
  const char* rule;
  std::string text;
  TextStyle style;
  // Row 0 and column 0 mean the cursor's present place. In caseMode 1 is upper case, -1 lower case
  // and 0 leaves the text alone.
  int fg, bg, blink, beep, row, col, newLine, centre, caseMode;  // the same, as ShowText's arguments
};

// Designated initialisers must follow the order in which TextStyle declares its fields, so new
// rows have to keep to it too.
const std::vector<StyleRow> kStyleRows = {
    {__LINE__, "the default style: white on black where the cursor is", "Hello", {}, 15, 0, 0, 0, 0, 0,
     0, 0, 0},
    {__LINE__, "named colours are the PC's numbers", "Gold", {.fg = Color::Yellow, .bg = Color::Blue},
     14, 1, 0, 0, 0, 0, 0, 0, 0},
    {__LINE__, "centre and new line, in the order the issue writes them", "Welcome!",
     {.fg = Color::LightRed, .centre = true, .newLine = true}, 12, 0, 0, 0, 0, 0, 1, 1, 0},
    {__LINE__, "blink, beep and a place", "Press <}ENTER}>",
     {.fg = Color::LightRed, .blink = true, .beep = true, .row = 23, .col = 5}, 12, 0, 1, 1, 23, 5, 0,
     0, 0},
    {__LINE__, "blink alone", "Blink", {.fg = Color::LightRed, .blink = true}, 12, 0, 1, 0, 0, 0, 0, 0,
     0},
    {__LINE__, "a bell alone", "Ding", {.beep = true}, 15, 0, 0, 1, 0, 0, 0, 0, 0},
    {__LINE__, "letter case", "Shout", {.fg = Color::LightCyan, .letterCase = TextCase::Upper}, 11, 0,
     0, 0, 0, 0, 0, 0, 1},
    {__LINE__, "lower case", "QUIET", {.letterCase = TextCase::Lower}, 15, 0, 0, 0, 0, 0, 0, 0, -1},
    {__LINE__, "a bright background is shown black, as the numbers are", "x",
     {.fg = Color::Black, .bg = Color::Yellow}, 0, 14, 0, 0, 0, 0, 0, 0, 0},
};

TEST_F(StyledTextTest, AStyleShowsWhatItsTenArgumentsShow) {
  for (const StyleRow& row : kStyleRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    Shown styled = Capture([&] { ShowText(row.text, row.style); });
    Shown numbered = Capture([&] {
      ShowText(row.text, row.fg, row.bg, row.blink, row.beep, row.row, row.col, row.newLine, row.centre,
               row.caseMode);
    });
    ExpectSameOutput(styled, numbered);
  }
}

TEST_F(StyledTextTest, ShowPlainShowsMarkersAsTheyAreOnceAndShowTextAgainAfter) {
  ShowPlain("@Joe@ ^the^ {Great}", {.fg = Color::LightCyan, .row = 3, .col = 1});
  EXPECT_EQ(Cells(3, 1, 19), "@Joe@ ^the^ {Great}");
  EXPECT_EQ(ScreenReadCell(3, 2).attr, ColorAttribute(11, 0)) << "no highlight colour";
  // Light gray is 7, but the cells are expected in 11, the highlight that the @ markers switch on.
  // The markers take no cells, so "hi" starts in column 1.
  ShowText("@hi@", {.fg = Color::LightGray, .row = 4, .col = 1});
  EXPECT_EQ(Cells(4, 1, 2), "hi") << "the next ShowText has its markup again";
  EXPECT_EQ(ScreenReadCell(4, 1).attr, ColorAttribute(11, 0));
}

// Each piece of a formatted text by its cells: text and colour per column.
struct FormatRow {
  int line;
  const char* rule;
  std::function<void()> show;
  std::string row3;              // the characters of row 3 from column 1
  // Only columns that matter are listed, usually the first or last cell of a piece. An empty list
  // leaves the colours of that row unchecked.
  std::vector<std::pair<int, int>> colours;  // (column, fg) the cells must have
  int cursorRow;
};

// The rows write to screen row 3, where the test reads them back, so a new row must do so as well.
const std::vector<FormatRow> kFormatRows = {
    {__LINE__, "each placeholder takes the next argument, in the call's colour",
     [] { ShowFormatted({.fg = Color::LightGreen, .row = 3, .col = 1}, "Gold: {} of {}", 12, 20); },
     "Gold: 12 of 20", {{1, 10}, {7, 10}, {13, 10}}, 3},
    {__LINE__, "a styled argument has its own colour, the text after it the call's",
     [] {
       // "Hi " fills columns 1 to 3, Joe 4 to 6 in colour 11, and the comma in column 7 is back in
       // the call's 10.
       ShowFormatted({.fg = Color::LightGreen, .row = 3, .col = 1}, "Hi {}, welcome",
                     Styled("Joe", {.fg = Color::LightCyan}));
     },
     "Hi Joe, welcome", {{1, 10}, {4, 11}, {6, 11}, {7, 10}}, 3},
    {__LINE__, "an argument's markers are shown as they are; the pattern's own markup counts",
     [] { ShowFormatted({.fg = Color::LightGray, .row = 3, .col = 1}, "{}: {score{", "@Joe@"); },
     "@Joe@: score", {{1, 7}, {8, 14}}, 3},
    {__LINE__, "numbers: whole numbers in digits, others in their shortest form",
     [] { ShowFormatted({.row = 3, .col = 1}, "{} {} {}", -7, 2.5, 1500.0); }, "-7 2.5 1500", {}, 3},
    {__LINE__, "a missing argument shows nothing, a spare one is not shown",
     [] { ShowFormatted({.row = 3, .col = 1}, "[{}]"); ShowFormatted({.row = 3, .col = 10}, "<>", "x"); },
     "[]       <>", {}, 3},
    {__LINE__, "centre counts every piece; the new line comes after the last",
     [] {
       // The two pieces are 20 characters together, so the a's fill columns 30 to 39 and the b's
       // 40 to 49. Centring each piece by itself would put them elsewhere. The new line leaves the
       // cursor on row 4.
       ShowFormatted({.fg = Color::Yellow, .row = 3, .centre = true, .newLine = true}, "{}{}",
                     std::string(10, 'a'), Styled(std::string(10, 'b'), {.fg = Color::White}));
     },
     // (80 - 20) / 2 = column 30, where ShowText would centre the whole text
     std::string(29, ' ') + std::string(10, 'a') + std::string(10, 'b'), {{30, 14}, {40, 15}}, 4},
};

TEST_F(StyledTextTest, ShowFormattedPutsEachPieceInItsColour) {
  for (const FormatRow& row : kFormatRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    // Called by hand for each row, because text left on screen row 3 by the row before would spoil
    // the comparison of the whole line.
    SetUp();
    row.show();
    EXPECT_EQ(ScreenRowText(3), row.row3);
    for (const auto& [col, fg] : row.colours) {
      EXPECT_EQ(ScreenReadCell(3, col).attr, ColorAttribute(fg, 0)) << "column " << col;
    }
    EXPECT_EQ(display.cursorRow, row.cursorRow);
  }
}

// The caller's bytes of a formatted text are those of its pieces shown one
// after the other: the beep only after the last.
TEST_F(StyledTextTest, AFormattedTextSendsItsPiecesAndOneBellAtTheEnd) {
  // The call's style asks for a beep and the styled B does not. The bell must still come once,
  // after C, and not after A or B.
  Shown formatted = Capture([] {
    ShowFormatted({.fg = Color::LightGreen, .beep = true, .row = 2, .col = 4}, "A{}C",
                  Styled("B", {.fg = Color::LightRed}));
  });
  Shown pieces = Capture([] {
    // Only the first piece is given a place. The 0, 0 of the next two continue at the cursor, so
    // A, B and C stand in columns 4, 5 and 6.
    ShowText("A", 10, 0, 0, 0, 2, 4, 0, 0, 0);
    // Arguments are shown with their markers unread, so the hand-made sequence switches markup off
    // before B. It is not switched back on for C, as the setting lasts for one ShowText.
    display.markupOff = 1;
    ShowText("B", 12, 0, 0, 0, 0, 0, 0, 0, 0);
    ShowText("C", 10, 0, 0, 1, 0, 0, 0, 0, 0);
  });
  ExpectSameOutput(formatted, pieces);
}

}  // namespace
