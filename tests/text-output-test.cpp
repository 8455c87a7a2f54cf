// ShowText, NewLines, ClearScreen and DetectAnsi against the memory line and
// the in-memory local screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/pc-ansi-terminal.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

// Drives the door's text routines over an in-memory serial line and local screen, and compares
// exact bytes, cursor positions and screen cells. The larger tests walk tables: a row resets the
// global state, picks how the caller is served, makes one call and reads the results back. The
// routines work on shared globals (caller, display, localScreen, input), so the reset has to come
// before the settings a row needs. Taking the serial output also empties it, which is why setup
// output is drained before the call under test.
const std::string E = "\x1b";

// Tests that loop over several setups repeat the reset themselves, because gtest runs SetUp once
// per test and not once per table row.
class TextOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    UseRemoteCaller();
    caller.screenDisplay = -1;
  }
};

// The three ways a caller is served.
enum class Form { AnsiColour, AnsiPlain, NoAnsi };

// Flags use -1 for true and 0 for false. AnsiPlain is a terminal that understands cursor
// positioning but gets no colour, so just ansiDetected is set; NoAnsi clears both.
void UseForm(Form form) {
  caller.ansiDetected = form == Form::NoAnsi ? 0 : -1;
  caller.ansiGraphics = form == Form::AnsiColour ? -1 : 0;
}

struct ShowTextRow {
  // Filled from __LINE__, so a failure message leads straight to the row in the table.
  int line;
  const char* rule;
  std::string text;
  // These go to ShowText in the order fg, bg, blink, beep, row, col, newLine, centre, caseMode,
  // which is not the order in which the expectations follow.
  int fg, bg, blink, beep, row, col, newLine, centre, caseMode;
  // Copied to display.markupOff just before the call. It acts on one call: the test expects
  // ShowText to set it back to 0.
  bool markupOff;
  // Bytes the caller receives in each form.
  std::string ansiColour, ansiPlain, noAnsi;
  // Where the cursor is afterwards.
  int cursorRow, cursorCol;
};

// The columns follow from the text as passed, markers included. "Press <}ENTER}> to Continue" has
// 27 characters: centred it starts at (80 - 27) / 2 = 26, and the cursor ends at 26 + 27 = 53
// although two markers are never shown. With 80 characters the start is 0, raised to 1, and the
// end 1 + 80 = 81 is capped at 80. In the colour form, a highlight ends with ESC[0m and the line
// colour is sent again, even when no text follows.
const std::vector<ShowTextRow> kShowTextRows = {
    {__LINE__, "segment: before, highlight, reset, rest in the line colour",
     "Press <}ENTER}> to Continue", 12, 0, 0, 0, 5, 1, 0, 0, 0, false,
     E + "[5;1f" + E + "[1;31;40mPress <" + E + "[1;37;40mENTER" + E + "[0m" + E +
         "[1;31;40m> to Continue",
     E + "[5;1fPress <ENTER> to Continue", "Press <ENTER> to Continue", 5, 28},
    {__LINE__, "blink: only the highlight blinks, ESC [0m follows in a second send",
     "Press <}ENTER}> to Continue", 12, 0, 1, 0, 5, 1, 0, 0, 0, false,
     E + "[5;1f" + E + "[1;31;40mPress <" + E + "[5;37;40mENTER" + E + "[0m" + E +
         "[1;31;40m> to Continue" + E + "[0m",
     E + "[5;1fPress <ENTER> to Continue" + E + "[0m", "Press <ENTER> to Continue" + E + "[0m",
     5, 28},
    {__LINE__, "blink without a segment: the whole text's prefix carries 5", "Hurry!", 10, 1, 1,
     0, 2, 3, 0, 0, 0, false, E + "[2;3f" + E + "[5;32;44mHurry!" + E + "[0m",
     E + "[2;3fHurry!" + E + "[0m", "Hurry!" + E + "[0m", 2, 9},
    {__LINE__, "a * before the opening marker is removed and gives the dim colour",
     "Say *@hi@ now", 7, 0, 0, 0, 1, 1, 0, 0, 0, false,
     E + "[1;1f" + E + "[0;37;40mSay " + E + "[0;36;40mhi" + E + "[0m" + E + "[0;37;40m now",
     E + "[1;1fSay hi now", "Say hi now", 1, 14},
    {__LINE__, "a single marker stays in the text", "mail@host", 10, 0, 0, 0, 1, 1, 0, 0, 0,
     false, E + "[1;1f" + E + "[1;32;40mmail@host", E + "[1;1fmail@host", "mail@host", 1, 10},
    {__LINE__, "@ is tried before ^: the ^ pair is shown as it is", "^red^ and @cyan@", 15, 0, 0,
     0, 1, 1, 0, 0, 0, false,
     E + "[1;1f" + E + "[1;37;40m^red^ and " + E + "[1;36;40mcyan" + E + "[0m" + E + "[1;37;40m",
     E + "[1;1f^red^ and cyan", "^red^ and cyan", 1, 17},
    {__LINE__, "a marker in the first place: nothing before the highlight prefix", "@Top@ line",
     15, 0, 0, 0, 1, 1, 0, 0, 0, false,
     E + "[1;1f" + E + "[1;36;40mTop" + E + "[0m" + E + "[1;37;40m line", E + "[1;1fTop line",
     "Top line", 1, 11},
    {__LINE__, "fg 20 becomes 15, bg 9 becomes 0, row 30 is row 23", "x", 20, 9, 0, 0, 30, 4, 0,
     0, 0, false, E + "[23;4f" + E + "[1;37;40mx", E + "[23;4fx", "x", 23, 5},
    {__LINE__, "centring counts the markup: 27 characters give column 26",
     "Press <}ENTER}> to Continue", 12, 0, 0, 0, 3, 0, 0, 1, 0, false,
     E + "[3;26f" + E + "[1;31;40mPress <" + E + "[1;37;40mENTER" + E + "[0m" + E +
         "[1;31;40m> to Continue",
     E + "[3;26fPress <ENTER> to Continue", "Press <ENTER> to Continue", 3, 53},
    {__LINE__, "a centred text of 80 characters gives column 0, clamped to 1",
     std::string(80, '='), 7, 0, 0, 0, 2, 0, 0, 1, 0, false,
     E + "[2;1f" + E + "[0;37;40m" + std::string(80, '='), E + "[2;1f" + std::string(80, '='),
     std::string(80, '='), 2, 80},
    {__LINE__, "a centred text of 79 characters gives column 0 too", std::string(79, '-'), 7, 0,
     0, 0, 2, 0, 0, 1, 0, false, E + "[2;1f" + E + "[0;37;40m" + std::string(79, '-'),
     E + "[2;1f" + std::string(79, '-'), std::string(79, '-'), 2, 80},
    {__LINE__, "a third occurrence of the chosen marker is an ordinary character", "a@b@c@d", 7,
     0, 0, 0, 1, 1, 0, 0, 0, false,
     E + "[1;1f" + E + "[0;37;40ma" + E + "[1;36;40mb" + E + "[0m" + E + "[0;37;40mc@d",
     E + "[1;1fabc@d", "abc@d", 1, 8},
    {__LINE__, "a * first, the marker second: dim, and nothing before the highlight", "*@x@ y",
     15, 0, 0, 0, 1, 1, 0, 0, 0, false,
     E + "[1;1f" + E + "[0;36;40mx" + E + "[0m" + E + "[1;37;40m y", E + "[1;1fx y", "x y", 1,
     7},
    {__LINE__, "a * that is not directly before the marker stays", "* @x@", 15, 0, 0, 0, 1, 1,
     0, 0, 0, false, E + "[1;1f" + E + "[1;37;40m* " + E + "[1;36;40mx" + E + "[0m" + E +
     "[1;37;40m", E + "[1;1f* x", "* x", 1, 6},
    {__LINE__, "beep appends the bell; newLine ends the line", "Ding", 14, 0, 0, 1, 4, 1, 1, 0, 0,
     false, E + "[4;1f" + E + "[1;33;40mDing\a\r\n", E + "[4;1fDing\a\r\n", "Ding\a\r\n", 5, 1},
    {__LINE__, "caseMode 1 upper-cases, -1 lower-cases", "MiXed", 7, 0, 0, 0, 1, 1, 0, 0, 1,
     false, E + "[1;1f" + E + "[0;37;40mMIXED", E + "[1;1fMIXED", "MIXED", 1, 6},
    {__LINE__, "caseMode -1", "MiXed", 7, 0, 0, 0, 1, 1, 0, 0, -1, false,
     E + "[1;1f" + E + "[0;37;40mmixed", E + "[1;1fmixed", "mixed", 1, 6},
    {__LINE__, "markupOff shows the text literally", "a@b@c", 15, 0, 0, 0, 1, 1, 0, 0, 0, true,
     E + "[1;1f" + E + "[1;37;40ma@b@c", E + "[1;1fa@b@c", "a@b@c", 1, 6},
    {__LINE__, "the column advances by the text as passed, capped at 80",
     std::string(20, 'x'), 7, 0, 0, 0, 1, 70, 0, 0, 0, false,
     E + "[1;70f" + E + "[0;37;40m" + std::string(20, 'x'), E + "[1;70f" + std::string(20, 'x'),
     std::string(20, 'x'), 1, 80},
};

TEST_F(TextOutputTest, ShowTextSendsEachFormAndMovesTheCursor) {
  for (const ShowTextRow& row : kShowTextRows) {
    // One row is shown three times, because the colour, plain ANSI and plain text forms differ in
    // bytes but must leave the cursor in the same place.
    for (Form form : {Form::AnsiColour, Form::AnsiPlain, Form::NoAnsi}) {
      SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule
                                      << "), form " << int(form));
      // Puts the cursor and settings back, so a row that leaves the cursor at column 80 cannot
      // affect the next one.
      ResetDoorState();
      UseForm(form);
      // Has to be set again for each form, since the previous ShowText call has already cleared
      // it.
      display.markupOff = row.markupOff ? 1 : 0;
      ShowText(row.text, row.fg, row.bg, row.blink, row.beep, row.row, row.col, row.newLine,
               row.centre, row.caseMode);
      const std::string& expected = form == Form::AnsiColour  ? row.ansiColour
                                    : form == Form::AnsiPlain ? row.ansiPlain
                                                              : row.noAnsi;
      EXPECT_EQ(SerialTakeOutput(), expected);
      EXPECT_EQ(display.cursorRow, row.cursorRow);
      EXPECT_EQ(display.cursorCol, row.cursorCol);
      EXPECT_EQ(display.markupOff, 0);
      EXPECT_EQ(localScreen.attr, 15);  // left at 15 on 0
    }
  }
}

// Expected local screen cells for a text shown at row 5, column 1. An attribute holds the
// foreground in its low four bits and blink in 0x80, so a blinking white cell on black is 0x80 |
// 15 = 0x8F.
struct CellRow {
  int line;
  const char* rule;
  std::string text;
  int fg, blink;
  bool colour;
  std::string cells;                 // expected characters from column 1 of row 5
  std::vector<uint8_t> attributes;   // one per expected character
};

// In "a<}B}>c" the two markers vanish and leave five cells, of which just the B takes the
// highlight colour 15. With blink on, the blink bit goes to that B alone; a text without a
// highlight blinks as a whole. Without colour the line colour 12 is ignored too, and the * before
// the marker is removed as well.
const std::vector<CellRow> kCellRows = {
    {__LINE__, "segment in its highlight colour, the rest in the line colour", "a<}B}>c", 12, 0,
     true, "a<B>c", {12, 12, 15, 12, 12}},
    {__LINE__, "blink: only the highlight blinks on the local screen", "a<}B}>c", 12, 1, true,
     "a<B>c", {12, 12, 0x80 | 15, 12, 12}},
    {__LINE__, "blink without a segment: all of it blinks", "ab", 10, 1, true, "ab",
     {0x80 | 10, 0x80 | 10}},
    {__LINE__, "a single marker is shown", "a@b", 11, 0, true, "a@b", {11, 11, 11}},
    {__LINE__, "no colour: everything 15 on 0, the markers removed", "a*@B@c", 12, 0, false,
     "aBc", {15, 15, 15}},
};

TEST_F(TextOutputTest, ShowTextWritesTheLocalScreenInItsColours) {
  for (const CellRow& row : kCellRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    ResetDoorState();
    UseForm(row.colour ? Form::AnsiColour : Form::AnsiPlain);
    ShowText(row.text, row.fg, 0, row.blink, 0, 5, 1, 0, 0, 0);
    // Stops here on a table mistake, before the loop could index past the end of attributes.
    ASSERT_EQ(row.cells.size(), row.attributes.size());
    for (size_t i = 0; i < row.cells.size(); ++i) {
      Cell cell = ScreenReadCell(5, int(i) + 1);
      EXPECT_EQ(cell.ch, uint8_t(row.cells[i])) << "column " << i + 1;
      EXPECT_EQ(cell.attr, row.attributes[i]) << "column " << i + 1;
    }
    // The cell behind the text must be blank, which catches a marker that was dropped from the
    // front but left a character over at the end.
    EXPECT_EQ(ScreenReadCell(5, int(row.cells.size()) + 1).ch, ' ');
  }
}

// Blink, beep and newLine are on for the local call, so the reset code, the bell and the line end
// have to be held back along with the text.
TEST_F(TextOutputTest, LocalCallSendsNothingAndDisplayOffWritesNothing) {
  UseForm(Form::AnsiColour);
  caller.isLocal = 1;
  ShowText("local only", 7, 0, 1, 1, 3, 1, 1, 0, 0);
  EXPECT_EQ(SerialTakeOutput(), "");
  EXPECT_EQ(ScreenRowText(3), "local only");

  // Makes the caller remote again and without ANSI, so the expected bytes below carry no position
  // or colour prefix.
  ResetDoorState();
  caller.screenDisplay = 0;
  ShowText("remote only", 7, 0, 0, 0, 3, 1, 0, 0, 0);
  EXPECT_EQ(SerialTakeOutput(), "remote only");
  EXPECT_EQ(ScreenRowText(3), "");
}

// Covers both sides of the row limit: from row 1, 22 line ends reach row 23, and from there the
// cursor stays while the text moves up.
TEST_F(TextOutputTest, NewLinesStopsAtRow23AndScrollsBothScreens) {
  UseForm(Form::NoAnsi);
  ScreenSetWindow(1, 23);  // as ClearScreen leaves it
  for (int i = 0; i < 22; ++i) NewLines(1);
  EXPECT_EQ(display.cursorRow, 23);
  std::string crlf22;
  for (int i = 0; i < 22; ++i) crlf22 += "\r\n";
  EXPECT_EQ(SerialTakeOutput(), crlf22);

  // Row 0 keeps the current row, here 23. Column 5 puts four blanks before the word, which the
  // scrolled row is later checked for.
  ShowText("bottom", 7, 0, 0, 0, 0, 5, 0, 0, 0);
  SerialTakeOutput();
  NewLines(1);  // the 23rd
  NewLines(1);  // the 24th
  EXPECT_EQ(display.cursorRow, 23);
  EXPECT_EQ(display.cursorCol, 1);
  // The two calls made at the bottom row send four line ends in total, while the local window
  // moves up by two rows.
  EXPECT_EQ(SerialTakeOutput(), "\r\n\r\n\r\n\r\n");
  EXPECT_EQ(ScreenRowText(21), "    bottom");  // scrolled up twice inside rows 1-23
  // Scrolling is limited to the window, so nothing may spill into the rows below 23.
  EXPECT_EQ(ScreenRowText(24), "");

  // Zero and negative counts are accepted and send nothing.
  NewLines(0);
  NewLines(-3);
  EXPECT_EQ(SerialTakeOutput(), "");
}

// Text run past row 23 for an ANSI caller, with two line ends in a row at
// the bottom: the caller's terminal, whatever its height and rules, shows
// rows 1-23 as the local screen does.
TEST_F(TextOutputTest, TextScrolledPastRow23ShowsTheLocalRowsOnEveryHeight) {
  // The emulated terminals differ in height and in their rules; the same byte stream has to give
  // the same rows 1-23 on each.
  const struct {
    int line;
    const char* what;
    int rows;
    TerminalRules rules;
  } terminals[] = {
      {__LINE__, "an xterm's default", 24, TerminalRules::Xterm},
      {__LINE__, "a BBS terminal's default", 25, TerminalRules::PcAnsi},
      {__LINE__, "a tall window", 50, TerminalRules::Xterm},
  };
  for (const auto& terminal : terminals) {
    SCOPED_TRACE(testing::Message() << "row of line " << terminal.line << " (" << terminal.what << ")");
    // Called by hand so that each terminal starts with fresh screens and a fresh cursor.
    SetUp();
    UseForm(Form::AnsiColour);
    PcAnsiTerminal callerScreen(terminal.rows, 80, terminal.rules);
    ClearScreen();
    for (int line = 1; line <= 30; ++line) {
      ShowText("line " + std::to_string(line), 7, 0, 0, 0, 0, 0, 1, 0, 0);
      // Seven of these double line ends occur in 30 lines, giving 30 + 14 = 44 line ends in all,
      // well past row 23.
      if (line % 4 == 0) NewLines(2);
    }
    callerScreen.Feed(SerialTakeOutput());
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(callerScreen.RowText(row), ScreenRowText(row)) << "row " << row << "\n"
                                                               << callerScreen.Text();
    }
    EXPECT_EQ(ScreenRowText(22), "line 30");  // the text did scroll
  }
}

TEST_F(TextOutputTest, ClearScreenClearsBothScreensAndPaintsTheStatusBar) {
  for (Form form : {Form::AnsiColour, Form::NoAnsi}) {
    SCOPED_TRACE(int(form));
    ResetDoorState();
    UseForm(form);
    // Gives the clear something to erase in the middle of the screen; its own bytes are drained
    // before ClearScreen runs.
    ShowText("old text", 7, 0, 0, 0, 12, 30, 0, 0, 0);
    SerialTakeOutput();
    ClearScreen();
    // Without ANSI a form feed does the clearing. With ANSI the colour is set to white on black
    // before the erase, and the cursor is sent home last.
    EXPECT_EQ(SerialTakeOutput(), form == Form::NoAnsi ? "\f" : E + "[1;37;40m" + E + "[2J" + E + "[H");
    EXPECT_EQ(display.cursorRow, 1);
    EXPECT_EQ(display.cursorCol, 1);
    EXPECT_EQ(ScreenRowText(12), "");
    // The window ends at 23, which keeps later scrolling away from the status bar on row 25.
    EXPECT_EQ(localScreen.windowTop, 1);
    EXPECT_EQ(localScreen.windowBottom, 23);
    EXPECT_EQ(localScreen.row, 1);
    EXPECT_EQ(localScreen.col, 1);
    EXPECT_TRUE(localScreen.cursorVisible);
    EXPECT_EQ(ScreenReadCell(25, 80).attr, 0x70);  // the bar: black on light grey
    EXPECT_EQ(ScreenReadCell(23, 1).attr, 7);
  }
}

// Foreground 11 is 8 + 3: the 8 becomes the bold 1, and PC colour 3, cyan, is 36 in ANSI order.
// Out-of-range values are replaced rather than masked: -1 becomes 15 and background 8 becomes 0.
TEST_F(TextOutputTest, ColorPrefixReplacesColoursOutOfRange) {
  EXPECT_EQ(ColorPrefix(11, 0), E + "[1;36;40m");
  EXPECT_EQ(ColorPrefix(0, 7), E + "[0;30;47m");
  EXPECT_EQ(ColorPrefix(-1, 8), E + "[1;37;40m");
}

// The probe's wait lasts 36 ticks.
constexpr double kProbeSeconds = 36 / kTicksPerSecond;

// Describes one probe: what the terminal answers and when, the detection flag before and after,
// and whether the wait may end early.
struct ProbeRow {
  int line;
  const char* rule;
  std::vector<std::pair<std::string, double>> replies;  // bytes and their arrival
  int16_t detectedBefore;
  int16_t detectedAfter;
  bool waitsFull;
  std::string leftForInput;  // what the next GetInput reads
};

// Just a complete cursor report, ESC[ up to R, ends the wait early. Silence leaves the flag alone,
// which is why that case appears with both 0 and -1 beforehand.
const std::vector<ProbeRow> kProbeRows = {
    {__LINE__, "a complete reply ends the wait at once", {{E + "[12;40R", 0.2}}, 0, -1, false,
     ""},
    {__LINE__, "a reply in two pieces", {{E + "[1", 0.1}, {";1R", 0.5}}, 0, -1, false, ""},
    {__LINE__, "keys typed behind the reply stay for the next input",
     {{E + "[1;1Rbob\r", 0.2}}, 0, -1, false, "bob"},
    {__LINE__, "no answer: the full wait, the reader's value kept", {}, 0, 0, true, ""},
    {__LINE__, "no answer keeps a detected value the reader gave", {}, -1, -1, true, ""},
    {__LINE__, "another answer holding [ counts after the full wait", {{E + "[?1;2c", 0.2}}, 0,
     -1, true, ""},
    {__LINE__, "bytes without [ do not count", {{"xyz", 0.2}}, 0, 0, true, ""},
};

TEST_F(TextOutputTest, DetectAnsiProbesTheCallersTerminal) {
  for (const ProbeRow& row : kProbeRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    ResetDoorState();
    UseRemoteCaller();
    caller.ansiDetected = row.detectedBefore;
    // Contains no [, so it could not fake a detection, but it would turn up in the GetInput call
    // below if the probe did not discard it.
    SerialScriptInput("typed before the probe");  // flushed by the probe
    for (const auto& [bytes, after] : row.replies) SerialScriptInput(bytes, after);
    double start = NowSeconds();
    DetectAnsi();
    double waited = NowSeconds() - start;
    EXPECT_EQ(caller.ansiDetected, row.detectedAfter);
    EXPECT_EQ(SerialTakeOutput(), E + "[6n");
    if (row.waitsFull) {
      EXPECT_GE(waited, kProbeSeconds - 0.001);
    } else {
      // Complete replies in the table come with delays of at most 0.5, so one second leaves room
      // without reaching the full wait.
      EXPECT_LT(waited, 1.0);
    }
    EXPECT_LE(waited, kProbeSeconds + 0.01);

    caller.screenDisplay = 0;
    caller.ansiDetected = 0;
    // Reads what the probe left behind. Keys typed after the report, such as "bob", must come out
    // whole; with nothing waiting, the result is "-1".
    GetInput(0, 1, 7, 0);
    EXPECT_EQ(input.inputText, row.leftForInput.empty() ? "-1" : row.leftForInput);
  }
}

// The clock starts one second before midnight and then drops back to 0. A wait taken as a plain
// difference of the two times would turn negative here.
TEST_F(TextOutputTest, DetectAnsiWaitsItsFullTimeAcrossMidnight) {
  UseTestClock(2026, 12, 21, 86400 - 1);
  caller.ansiDetected = 0;
  SerialScriptInput(E + "[5;5R", 1.5);  // arrives after midnight
  DetectAnsi();
  EXPECT_EQ(caller.ansiDetected, -1);
  // The reply comes at 86399 + 1.5 = 86400.5 seconds, which is 0.5 on the new day, and ends the
  // wait there.
  EXPECT_NEAR(NowSeconds(), 0.5, 0.01);
}

// A local game is taken to have ANSI without asking: the flag is set, no query is sent and the
// clock does not move at all.
TEST_F(TextOutputTest, DetectAnsiInALocalGameSendsNothing) {
  caller.isLocal = 1;
  double start = NowSeconds();
  DetectAnsi();
  EXPECT_EQ(caller.ansiDetected, -1);
  EXPECT_EQ(SerialTakeOutput(), "");
  EXPECT_EQ(NowSeconds(), start);
}

}  // namespace
