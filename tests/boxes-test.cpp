// Boxes and rules cell by cell: the styles, titles (also too long for the
// box), fill, the shadow and its colours, crossings, caps, the clamps, a
// rule from column 80, and the invalid direction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

// Draws rules and boxes on the local screen and reads them back cell by cell, comparing character
// codes and colour attributes with expected ones. Expected edges are built from PC character
// numbers by repeating a code between two corner or cap codes. The fixture starts each test from a
// reset door, a local caller and a window of rows 1 to 23, and loops over case tables call its
// SetUp again so that no row sees what an earlier one drew. Two tests switch to a remote caller
// and look for the same characters in the bytes sent down the line.
std::string Repeat(int count, int code) { return std::string(size_t(count), char(code)); }
std::string Ch(int code) { return std::string(1, char(code)); }

class BoxesTest : public ::testing::Test {
 protected:
  // Run by the test framework and again by hand for each table row. The reset comes first so that
  // the values set after it hold.
  void SetUp() override {
    ResetDoorState();
    caller.connectSpeed = "LOCAL";
    caller.isLocal = 1;
    caller.ansiGraphics = -1;  // colours shown as given
    // Row 23 is the window's last row, which the shadow test at the bottom of the screen depends
    // on.
    ScreenSetWindow(1, 23);
  }
};

// ---------------------------------------------------------------------------
// DrawLine

struct LineCase {
  // The row's own __LINE__, shown in the trace so that a failure names the row that caused it.
  int line;
  const char* rule;
  int row, col, length;
  const char* direction;
  int capStyle, lineStyle;
  // Differs from row and col where a clamp moves the rule: row 30 is expected in row 22.
  int atRow, atCol;     // where the expected cells start
  std::string cells;    // along the rule's direction
  int blankAfterCol;    // 0, or a column that must stay blank on atRow
};

TEST_F(BoxesTest, DrawsRulesWithTheirCapsAndClamps) {
  // Rules end in column 79 at the latest. From column 10 with length 100 that leaves 79 - 10 + 1 =
  // 70 cells. Caps count towards the length, so 79 cells are a cap, 77 line characters and a cap.
  const LineCase cases[] = {
      {__LINE__, "the game's rule: caps 2, style 2", 17, 1, 79, "H", 2, 2, 17, 1,
       Ch(204) + Repeat(77, 205) + Ch(185), 80},
      {__LINE__, "length 100 from column 10 ends in column 79", 5, 10, 100, "H", 0, 1, 5, 10,
       Repeat(70, 196), 80},
      {__LINE__, "cap 1, style 2", 3, 5, 4, "H", 1, 2, 3, 5, Ch(198) + Repeat(2, 205) + Ch(181), 9},
      {__LINE__, "cap 2, style 1", 3, 5, 4, "H", 2, 1, 3, 5, Ch(199) + Repeat(2, 196) + Ch(182), 9},
      {__LINE__, "another cap style", 3, 5, 4, "h", 1, 1, 3, 5, Ch(195) + Repeat(2, 196) + Ch(180), 9},
      {__LINE__, "length below 2 becomes 2", 3, 5, 0, "H", 2, 2, 3, 5, Ch(204) + Ch(185), 7},
      {__LINE__, "from column 79 only its cell, with the end cap", 3, 79, 5, "H", 2, 2, 3, 79,
       Ch(185), 80},
      {__LINE__, "from column 80 nothing", 3, 80, 5, "H", 2, 2, 3, 79, "  ", 0},
      {__LINE__, "beyond column 80 is column 80", 3, 95, 5, "H", 0, 1, 3, 79, "  ", 0},
      {__LINE__, "row 30 is row 22", 30, 5, 3, "H", 0, 2, 22, 5, Repeat(3, 205), 8},
  };
  for (const LineCase& row : cases) {
    SCOPED_TRACE(std::string("line ") + std::to_string(row.line) + ": " + row.rule);
    // Several rows draw at the same place in row 3, so a rule left from the row before would spoil
    // the comparison.
    SetUp();
    // The last two arguments are foreground and background: 7 on 4 gives the attribute 4 * 16 + 7
    // = 0x47 checked below.
    DrawLine(row.row, row.col, row.length, row.direction, row.capStyle, row.lineStyle, 7, 4);
    EXPECT_EQ(Cells(row.atRow, row.atCol, int(row.cells.size())), row.cells);
    for (size_t i = 0; i < row.cells.size(); ++i) {
      // A blank stands for a cell the rule must not touch, so it does not have the rule's colour
      // either.
      if (row.cells[i] == ' ') continue;
      EXPECT_EQ(ScreenReadCell(row.atRow, row.atCol + int(i)).attr, 0x47) << i;
    }
    if (row.blankAfterCol != 0) {
      EXPECT_EQ(ScreenReadCell(row.atRow, row.blankAfterCol).ch, ' ');
    }
    EXPECT_EQ(ScreenRowText(row.atRow + 1), "") << "nothing wrapped";
  }
}

TEST_F(BoxesTest, VerticalRules) {
  struct Case {
    int line;
    const char* rule;
    int row, length;
    const char* direction;
    int capStyle, lineStyle;
    // May be longer than the rule, to check the cell below its end.
    std::vector<int> codes;  // rows from `row` down
  };
  // Starting in row 20 with length 10, the rule is cut to rows 20, 21 and 22; the fourth code, 32,
  // says that row 23 stays blank.
  const Case cases[] = {
      {__LINE__, "v is vertical; caps 2, style 2", 5, 4, "v", 2, 2, {203, 186, 186, 202}},
      {__LINE__, "caps 1, style 2", 5, 3, "V", 1, 2, {210, 186, 208}},
      {__LINE__, "caps 2, style 1", 5, 3, "V", 2, 1, {209, 179, 207}},
      {__LINE__, "another cap style", 5, 3, "V", 3, 1, {194, 179, 193}},
      {__LINE__, "no caps, single", 5, 2, "V", 0, 1, {179, 179}},
      {__LINE__, "ends in row 22 at the latest", 20, 10, "V", 0, 2, {186, 186, 186, 32}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string("line ") + std::to_string(row.line) + ": " + row.rule);
    SetUp();
    DrawLine(row.row, 40, row.length, row.direction, row.capStyle, row.lineStyle, 14, 1);
    for (size_t i = 0; i < row.codes.size(); ++i) {
      EXPECT_EQ(ScreenReadCell(row.row + int(i), 40).ch, row.codes[i]) << "row " << row.row + int(i);
    }
  }
}

TEST_F(BoxesTest, RulesJoinTheLinesTheyCross) {
  struct Case {
    int line;
    const char* direction;
    int lineStyle;
    int held;      // already on the screen at (10, 40)
    int crossing;  // what the cell becomes
  };
  // The result depends on which line runs which way, not on which came first: a single horizontal
  // over a double vertical and a double vertical over a single horizontal both give 215. Likewise
  // 216 comes from either order of a double horizontal and a single vertical.
  const Case cases[] = {
      {__LINE__, "H", 1, 179, 197}, {__LINE__, "H", 1, 186, 215}, {__LINE__, "H", 2, 179, 216},
      {__LINE__, "H", 2, 186, 206}, {__LINE__, "V", 1, 196, 197}, {__LINE__, "V", 1, 205, 216},
      {__LINE__, "V", 2, 196, 215}, {__LINE__, "V", 2, 205, 206},
      {__LINE__, "H", 1, 196, 196},  // a line of its own direction is just overdrawn
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.line);
    SetUp();
    ScreenWriteCell(10, 40, uint8_t(row.held), 0x07);
    bool across = std::string(row.direction) == "H";
    // Both rules pass through row 10, column 40 away from their ends: the horizontal one covers
    // columns 30 to 49, the vertical one starts in row 5 and is clamped at row 22. Cap style 0
    // keeps caps out of the result.
    DrawLine(across ? 10 : 5, across ? 30 : 40, 20, row.direction, 0, row.lineStyle, 7, 0);
    EXPECT_EQ(ScreenReadCell(10, 40).ch, row.crossing);
  }
  // The end caps go on after the crossings: an end cell shows its cap.
  SetUp();
  // Columns 1 and 40 hold the same double vertical. Only the inner one becomes the crossing 206;
  // the one in column 1 ends up as the left cap 204.
  ScreenWriteCell(17, 1, 186, 0x07);
  ScreenWriteCell(17, 40, 186, 0x07);
  DrawLine(17, 1, 79, "H", 2, 2, 7, 4);
  EXPECT_EQ(ScreenReadCell(17, 1).ch, 204);
  EXPECT_EQ(ScreenReadCell(17, 40).ch, 206);
}

TEST_F(BoxesTest, RulesPutTheCursorBackAndReachTheCaller) {
  UseRemoteCaller("2400");
  // A place off the rule's row, so a cursor left behind at the rule would be noticed. Both the
  // door's own record and the local screen must be back there.
  display.cursorRow = 12;
  display.cursorCol = 7;
  DrawLine(17, 1, 79, "H", 2, 2, 7, 4);
  EXPECT_EQ(display.cursorRow, 12);
  EXPECT_EQ(display.cursorCol, 7);
  EXPECT_EQ(localScreen.row, 12);
  EXPECT_EQ(localScreen.col, 7);
  // The search takes the 79 characters as one piece, so a colour or cursor sequence sent between
  // them would fail it.
  EXPECT_NE(SerialTakeOutput().find(Ch(204) + Repeat(77, 205) + Ch(185)), std::string::npos);
}

TEST_F(BoxesTest, AnInvalidDirectionDrawsNothingAndSaysSo) {
  // One letter is required, in either case: the empty string and "HV" are refused like "X".
  for (const char* direction : {"X", "", "HV"}) {
    SCOPED_TRACE(direction);
    SetUp();
    // The message goes to the row after the cursor's, here row 5.
    display.cursorRow = 4;
    DrawLine(10, 10, 5, direction, 0, 1, 7, 0);
    EXPECT_EQ(ScreenRowText(10), "");
    const std::string message = "Invalid Direction! Must be H or V string variable.";
    // The message has 50 characters, so it is centred from column (80 - 50) / 2 = 15, behind 14
    // blanks.
    int col = (80 - int(message.size())) / 2;
    EXPECT_EQ(ScreenRowText(5), std::string(size_t(col - 1), ' ') + message);
    EXPECT_EQ(ScreenReadCell(5, col).attr, 0x8c) << "blinking light red";
  }
}

// ---------------------------------------------------------------------------
// DrawBox

TEST_F(BoxesTest, TitlesSitInTheTopEdge) {
  struct Case {
    int line;
    const char* rule;
    const char* title;
    std::string top;  // row 3 from column 2
  };
  const std::string left = Ch(181) + " ", right = " " + Ch(198);
  // The box is 33 columns wide (2 to 34), 31 without the corners. A title takes 4 more cells for
  // its two end pieces and two blanks. "ABC" leaves 31 - 7 = 24, 12 on each side; "ABCD" leaves
  // 23, split 11 and 12. The longest title that fits has 31 - 4 = 27 characters.
  const Case cases[] = {
      {__LINE__, "three letters: 12 on each side", "ABC",
       Ch(201) + Repeat(12, 205) + left + "ABC" + right + Repeat(12, 205) + Ch(187)},
      {__LINE__, "four letters: the odd remainder goes right", "ABCD",
       Ch(201) + Repeat(11, 205) + left + "ABCD" + right + Repeat(12, 205) + Ch(187)},
      {__LINE__, "no title: a plain edge", "", Ch(201) + Repeat(31, 205) + Ch(187)},
      {__LINE__, "a title longer than the box is cut to fit", "A title far too long for this box",
       Ch(201) + left + "A title far too long for th" + right + Ch(187)},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string("line ") + std::to_string(row.line) + ": " + row.rule);
    SetUp();
    // The arguments are top, left, bottom and right, the style, the frame's two colours, the
    // fill's two colours, the fill character, the shadow switch and the title.
    DrawBox(3, 2, 10, 34, 2, 14, 1, 0, 0, 0, 0, row.title);
    // Checks the expected text itself, so that a miscounted row stops here and is not taken for a
    // drawing error.
    ASSERT_EQ(row.top.size(), 33u);
    EXPECT_EQ(Cells(3, 2, 33), row.top);
    EXPECT_EQ(ScreenReadCell(3, 35).ch, ' ');
    EXPECT_EQ(ScreenReadCell(3, 2).attr, 0x1e);
  }
}

TEST_F(BoxesTest, DrawsTheFourStylesAndBlanksForOthers) {
  struct Case {
    int line;
    int style;
    int tl, tr, bl, br, v, h;
  };
  // Style 3 has double verticals with single horizontals, style 4 the reverse. A style without
  // characters of its own still draws its frame, as blanks.
  const Case cases[] = {
      {__LINE__, 1, 218, 191, 192, 217, 179, 196}, {__LINE__, 2, 201, 187, 200, 188, 186, 205},
      {__LINE__, 3, 214, 183, 211, 189, 186, 196}, {__LINE__, 4, 213, 184, 212, 190, 179, 205},
      {__LINE__, 7, 32, 32, 32, 32, 32, 32},        // a cleared rectangle in the frame colours
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.line);
    SetUp();
    // Fill character 0 means the interior is left alone, so it keeps the attribute 0x07 from the
    // reset while the frame gets 15 on 2, 0x2f.
    DrawBox(5, 10, 8, 20, row.style, 15, 2, 0, 0, 0, 0, "");
    EXPECT_EQ(Cells(5, 10, 11), Ch(row.tl) + Repeat(9, row.h) + Ch(row.tr));
    for (int r = 6; r <= 7; ++r) {
      EXPECT_EQ(ScreenReadCell(r, 10).ch, row.v);
      EXPECT_EQ(ScreenReadCell(r, 11).ch, ' ') << "no fill";
      EXPECT_EQ(ScreenReadCell(r, 11).attr, 0x07) << "no fill";
      EXPECT_EQ(ScreenReadCell(r, 20).ch, row.v);
      EXPECT_EQ(ScreenReadCell(r, 20).attr, 0x2f);
    }
    EXPECT_EQ(Cells(8, 10, 11), Ch(row.bl) + Repeat(9, row.h) + Ch(row.br));
    for (int col = 10; col <= 20; ++col) EXPECT_EQ(ScreenReadCell(8, col).attr, 0x2f);
  }
}

TEST_F(BoxesTest, FillsTheInteriorAndLeavesTheFillColour) {
  DrawBox(5, 10, 8, 20, 1, 15, 0, 14, 1, 176, 0, "");
  for (int r = 6; r <= 7; ++r) {
    EXPECT_EQ(Cells(r, 11, 9), Repeat(9, 176));
    for (int col = 11; col <= 19; ++col) EXPECT_EQ(ScreenReadCell(r, col).attr, 0x1e);
  }
  // The current colour after the call is the fill's 14 on 1, not the frame's 15 on 0, and text
  // printed next comes out in it.
  EXPECT_EQ(localScreen.attr, 0x1e);
}

TEST_F(BoxesTest, TheShadowDimsWhatLiesBeneath) {
  // Text under the shadow's places: bright yellow, light grey, bright blue, dark grey.
  ScreenWriteCell(9, 14, 'Y', 0x0e);
  ScreenWriteCell(9, 15, 'W', 0x07);
  ScreenWriteCell(9, 16, 'B', 0x19);
  ScreenWriteCell(9, 17, 'D', 0x08);
  // The shadow's bottom run lies in row 9, one below the box, from column 14 to 22. Its last cell,
  // column 22, is blank in 0x07 and dims to 0x08, so the yellow Y also becomes 0x08, though alone
  // it would turn brown. The characters themselves stay.
  DrawBox(5, 12, 8, 20, 1, 15, 4, 0, 0, 0, 1, "");
  struct Case {
    int line;
    int col;
    char ch;
    uint8_t attr;
  };
  // A run is written in the colour of its last cell read.
  const Case cases[] = {
      {__LINE__, 14, 'Y', 0x08}, {__LINE__, 15, 'W', 0x08}, {__LINE__, 16, 'B', 0x08},
      {__LINE__, 17, 'D', 0x08}, {__LINE__, 22, ' ', 0x08},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(ScreenReadCell(9, row.col), (Cell{uint8_t(row.ch), row.attr}));
  }
  EXPECT_EQ(ScreenReadCell(9, 13).ch, ' ') << "the shadow starts two columns in";
  EXPECT_EQ(ScreenReadCell(9, 23).ch, ' ');
  // The side shadow is two columns wide and starts one row below the top edge.
  for (int r = 6; r <= 8; ++r) {
    EXPECT_EQ(ScreenReadCell(r, 21).attr, 0x08);
    EXPECT_EQ(ScreenReadCell(r, 22).attr, 0x08);
  }
}

TEST_F(BoxesTest, TheShadowsColourFollowsTheLastCellRead) {
  struct Case {
    int line;
    uint8_t under;  // attribute of the cells under the right-hand shadow
    uint8_t shadow;
  };
  // Bright foregrounds 9 to 15 lose their bright bit, so 0x0e becomes 0x06; foregrounds up to 8
  // become 0x08. Under 0x4f only the 15 counts: it turns to 7, and the red background is dropped.
  const Case cases[] = {
      {__LINE__, 0x0e, 0x06},  // yellow turns brown
      {__LINE__, 0x0c, 0x04},  // light red turns red
      {__LINE__, 0x09, 0x01},
      {__LINE__, 0x07, 0x08},  // dim colours turn dark grey
      {__LINE__, 0x08, 0x08},
      {__LINE__, 0x4f, 0x07},  // the background does not count
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.line);
    SetUp();
    // Clears what box drawing keeps from one call to the next, so no row inherits a shadow colour.
    ResetBoxState();
    // Both shadow columns get the same attribute, so the result does not hang on which of them is
    // read last.
    for (int col = 21; col <= 22; ++col) ScreenWriteCell(6, col, 'x', row.under);
    DrawBox(5, 12, 7, 20, 1, 15, 4, 0, 0, 0, 1, "");
    EXPECT_EQ(ScreenReadCell(6, 21), (Cell{'x', row.shadow}));
    EXPECT_EQ(ScreenReadCell(6, 22), (Cell{'x', row.shadow}));
  }
}

TEST_F(BoxesTest, TheShadowStopsAtTheRightEdge) {
  ScreenWriteCell(7, 1, 'k', 0x07);  // would be overdrawn by a wrapped shadow
  // With the right edge in column 80 there is no room for a side shadow, and the bottom run, from
  // column 72, is cut to 9 cells.
  DrawBox(3, 70, 6, 80, 2, 15, 1, 0, 0, 0, 1, "");
  EXPECT_EQ(ScreenReadCell(4, 80).ch, 186);
  EXPECT_EQ(ScreenReadCell(6, 80).ch, 188);
  EXPECT_EQ(Cells(7, 72, 9), std::string(9, ' '));
  for (int col = 72; col <= 80; ++col) EXPECT_EQ(ScreenReadCell(7, col).attr, 0x08) << col;
  EXPECT_EQ(ScreenReadCell(7, 71).attr, 0x07);
  EXPECT_EQ(ScreenReadCell(7, 1), (Cell{'k', 0x07}));
  // Row 7's shadow carried past column 80 would show up here.
  EXPECT_EQ(ScreenRowText(8), "");
}

TEST_F(BoxesTest, AShadowBelowTheWindowLeavesTheBoxAlone) {
  // The box ends in the window's last row, so its shadow would fall in row 24. The bottom edge
  // must still stand in row 23, neither scrolled up nor overdrawn.
  DrawBox(20, 10, 23, 20, 1, 15, 1, 0, 0, 0, 1, "");
  EXPECT_EQ(Cells(23, 10, 11), Ch(192) + Repeat(9, 196) + Ch(217));
}

TEST_F(BoxesTest, TheCallerSeesTheSameBox) {
  UseRemoteCaller("2400");
  DrawBox(3, 2, 10, 34, 2, 14, 1, 0, 0, 0, 0, "ABC");
  std::string sent = SerialTakeOutput();
  // The edge is looked for up to the piece behind the title, so corner, line and title must arrive
  // without a sequence between them.
  EXPECT_NE(sent.find(Ch(201) + Repeat(12, 205) + Ch(181) + " ABC " + Ch(198)), std::string::npos);
  EXPECT_NE(sent.find(Ch(200) + Repeat(31, 205) + Ch(188)), std::string::npos);
}

}  // namespace
