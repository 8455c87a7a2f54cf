// PressEnter, MorePrompt, ShowFile and PlayMusic.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

// Drives the door's pausing and paging routines with scripted caller keys, then checks both ends
// of the session: the bytes sent down the serial line and the cells of the local screen. The state
// is global (caller, input, display, events and the screen), so the fixture resets it and starts
// with ANSI undetected; tests that want the positioned prompt on row 23 first set
// caller.ansiDetected to -1. That prompt is erased before the call returns, so a timer tick copies
// row 23 while the routine still waits. Keys and tick must therefore be set up before the prompt
// or pager is called.
const std::string E = "\x1b";

class PromptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    UseRemoteCaller();
    caller.screenDisplay = -1;
    caller.ansiDetected = 0;
    caller.ansiGraphics = -1;
    input.keyTimeoutSeconds = 180;
    ScreenSetWindow(1, 23);
  }
};

// Resumes the search one byte after each hit, so overlapping matches count too: "aaa" holds "aa"
// twice.
size_t Count(const std::string& haystack, const std::string& needle) {
  size_t count = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// Row 23 as it stands while the prompt waits (captured by a tick).
std::string promptRow;
// Index 0 is column 1, so column n is found at promptCells[n - 1].
std::vector<Cell> promptCells;
void CapturePromptRow() {
  promptRow = ScreenRowText(23);
  // A second tick must replace the earlier copy, or the vector would grow past 80 cells.
  promptCells.clear();
  for (int col = 1; col <= 80; ++col) promptCells.push_back(ScreenReadCell(23, col));
}
void CaptureWhileWaiting() {
  events.timerHandler = CapturePromptRow;
  events.timerOn = true;
  // The tick is due at half a second and the key is scripted for 1, so the row is copied before
  // the key is read, echoed and erased.
  events.nextTickSeconds = NowSeconds() + 0.5;
  SerialScriptInput("x", 1);
}

TEST_F(PromptsTest, PressEnterForAnAnsiCallerStandsOnRow23AndIsErased) {
  caller.ansiDetected = -1;
  display.cursorRow = 5;
  display.cursorCol = 9;
  CaptureWhileWaiting();
  PressEnter();
  EXPECT_EQ(input.inputText, "x");
  EXPECT_EQ(promptRow, std::string(27, ' ') + "Press <ENTER> to Continue");
  // Index 34 is the E of ENTER: 27 blanks and the 7 characters of "Press <" stand before it.
  EXPECT_EQ(promptCells[34].attr, 0x80 | 15);  // ENTER blinks in bright white
  EXPECT_EQ(promptCells[27].attr, 12);
  EXPECT_EQ(ScreenRowText(23), "");  // erased with the echo
  EXPECT_EQ(display.cursorRow, 6);   // back after the opening new line
  EXPECT_EQ(display.cursorCol, 1);
  EXPECT_EQ(input.noInputNewline, 0);
  std::string sent = SerialTakeOutput();
  EXPECT_NE(sent.find(E + "[23;1f" + E + "[1;31;40m" + std::string(27, ' ') + "Press <" + E +
                      "[5;37;40mENTER" + E + "[0m" + E + "[1;31;40m> to Continue" + E + "[0m"),
            std::string::npos);
  // The prompt ends at column 27 + 25 = 52 and the echoed key follows it, so 55 blanks from column
  // 1 cover both.
  EXPECT_NE(sent.find(E + "[23;1f" + E + "[1;31;40m" + std::string(55, ' ')), std::string::npos);
}

TEST_F(PromptsTest, PressEnterForAPlainCallerLeavesThePromptAndEndsNoLine) {
  SerialScriptInput("\r", 1);
  PressEnter();
  EXPECT_EQ(input.inputText, "");
  // No escape codes may reach this caller: the prompt is ordinary text between two line ends,
  // which leaves it on row 2 and the cursor on row 3.
  EXPECT_EQ(SerialTakeOutput(), "\r\n" + std::string(27, ' ') + "Press <ENTER> to Continue\r\n");
  EXPECT_EQ(ScreenRowText(2), std::string(27, ' ') + "Press <ENTER> to Continue");
  EXPECT_EQ(display.cursorRow, 3);
}

TEST_F(PromptsTest, MorePromptLeavesColumns49And50Untouched) {
  caller.ansiDetected = -1;
  // The prompt's two halves fill columns 21 to 48 and 51 to 61. Marks in the gap prove that they
  // are drawn separately, since one string with blanks between would overwrite them.
  ScreenWriteCell(23, 49, 'L', 7);
  ScreenWriteCell(23, 50, 'R', 7);
  CaptureWhileWaiting();
  MorePrompt();
  EXPECT_EQ(input.inputText, "x");
  ASSERT_EQ(promptCells.size(), 80u);
  EXPECT_EQ(promptRow.substr(20, 28), "Press <ENTER> to Continue or");
  EXPECT_EQ(promptCells[48].ch, 'L');
  EXPECT_EQ(promptCells[49].ch, 'R');
  // Asks for 13 characters but gets 11, because the row text ends at column 61 while no key has
  // been echoed.
  EXPECT_EQ(promptRow.substr(50, 13), "<E> to Exit");
  std::string sent = SerialTakeOutput();
  EXPECT_NE(sent.find(E + "[23;51f" + E + "[1;31;40m<" + E + "[5;37;40mE" + E + "[0m" + E +
                      "[1;31;40m> to Exit" + E + "[0m"),
            std::string::npos);
  // The erase: 65 blanks centred, columns 7 to 71, the prompt's colour, no blink.
  EXPECT_NE(sent.find(E + "[23;7f" + E + "[1;31;40m" + std::string(65, ' ')), std::string::npos);
  // The blanks are the last bytes sent; no colour reset follows them.
  EXPECT_EQ(sent.substr(sent.size() - 65), std::string(65, ' '));
  EXPECT_EQ(ScreenReadCell(23, 6).ch, ' ');
  // The marks in columns 49 and 50 are gone as well, as they lie inside the erased columns.
  EXPECT_EQ(ScreenRowText(23), "");
}

TEST_F(PromptsTest, MorePromptForAPlainCaller) {
  SerialScriptInput("e", 1);
  MorePrompt();
  EXPECT_EQ(input.inputText, "e");
  // The line ends before the key is echoed, so the e stands on the next line with no line end
  // after it.
  EXPECT_EQ(SerialTakeOutput(),
            "\r\n" + std::string(20, ' ') + "Press <ENTER> to Continue or <E> to Exit\r\ne");
}

std::string PlainLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

struct PagingRow {
  int line;
  const char* rule;
  int lines;
  std::string answers;  // one per MorePrompt
  int pauseAtEnd;
  size_t morePrompts;
  int lastLineShown;
  bool pressEnter;
};

// A page is full at 21 lines: 44 lines prompt after 21 and 42 and leave 2, while 20 lines never
// fill one.
const std::vector<PagingRow> kPagingRows = {
    {__LINE__, "21 lines: the prompt once although nothing follows", 21, "\r", 0, 1, 21, false},
    {__LINE__, "20 lines: no prompt", 20, "", 0, 0, 20, false},
    {__LINE__, "44 lines: two pages of 21 and a rest", 44, "\r\r", 0, 2, 44, false},
    {__LINE__, "e stops the file", 30, "e", 0, 1, 21, false},
    {__LINE__, "E stops the file; PressEnter still follows", 30, "E\r", 1, 1, 21, true},
};

// The two ways into the pager: a screen file, and lines the door built.
struct Pager {
  const char* name;
  void (*show)(int lines, int pauseAtEnd);
};
// ShowFile reads the file the test wrote and so ignores the count. Its padded lower-case name must
// still find SCREEN.ASC.
const Pager kPagers[] = {
    {"ShowFile", [](int, int pauseAtEnd) { ShowFile("  screen.asc ", pauseAtEnd); }},
    {"ShowPaged", [](int lines, int pauseAtEnd) { ShowPaged(SplitTextLines(PlainLines(lines)), pauseAtEnd); }},
};

TEST_F(PromptsTest, ShowFileAndShowPagedPageEvery21Lines) {
  for (const PagingRow& row : kPagingRows) {
    for (const Pager& pager : kPagers) {
      SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << "), "
                                      << pager.name);
      // GoogleTest calls SetUp once per test, so without this call each later combination would
      // inherit the cursor and settings of the one before.
      SetUp();
      ScratchDirectory scratch;
      scratch.Write("SCREEN.ASC", PlainLines(row.lines));
      for (size_t i = 0; i < row.answers.size(); ++i) {
        SerialScriptInput(row.answers.substr(i, 1), 1.0 + double(i));
      }
      pager.show(row.lines, row.pauseAtEnd);
      std::string sent = SerialTakeOutput();
      EXPECT_EQ(Count(sent, "Press <ENTER> to Continue or <E> to Exit"), row.morePrompts);
      EXPECT_NE(sent.find("line " + std::to_string(row.lastLineShown) + "\r\n"), std::string::npos);
      EXPECT_EQ(sent.find("line " + std::to_string(row.lastLineShown + 1) + "\r\n"),
                std::string::npos);
      // The 27 blanks and the line end tell this prompt from MorePrompt's, which has 20 blanks and
      // goes on with "or".
      EXPECT_EQ(Count(sent, std::string(27, ' ') + "Press <ENTER> to Continue\r\n"),
                row.pressEnter ? 1u : 0u);
    }
  }
}

TEST_F(PromptsTest, AnsiLinesGoOutAsTheyAreAndEndingInAnEscapeKeepsTheLine) {
  ScratchDirectory scratch;
  // Head ESC: an ANSI line; tail ESC within the last 7: it continues.
  std::string screen = E + "[2J" + E + "[1;33mTitle\r\n" + "Yellow " + E + "[0m\r\n" +
                       "plain }bright} line\r\n";
  scratch.Write("TITLE.ANS", screen);
  ShowFile("TITLE.ANS", 0);
  std::string sent = SerialTakeOutput();
  // std::string(1, '\0') adds a real zero byte; appending the literal "\0" would add nothing, as
  // it reads as an empty C string.
  std::string expected = "\f" + E + "[2J" + E + "[1;33mTitle" + std::string(1, '\0') + "\r\n" +
                         "Yellow " + E + "[0m" + std::string(1, '\0') +
                         "plain bright line\r\n";
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(ScreenRowText(1), "Title");
  EXPECT_EQ(ScreenReadCell(1, 1).attr, 14);
  // "Yellow" did not end its line: the next line starts at the same place.
  EXPECT_EQ(ScreenRowText(2), "plain bright line");
  EXPECT_EQ(display.cursorRow, 3);
}

// Of the 50 lines only the last 20 count, one short of the 21 that bring the prompt.
TEST_F(PromptsTest, AnsiLinesEndingInAnEscapeDoNotCountTowardThePage) {
  ScratchDirectory scratch;
  std::string screen;
  for (int i = 0; i < 30; ++i) screen += "x" + E + "[0m\r\n";
  screen += PlainLines(20);
  scratch.Write("LONG.ANS", screen);
  ShowFile("LONG.ANS", 0);
  EXPECT_EQ(Count(SerialTakeOutput(), "<E> to Exit"), 0u);
}

TEST_F(PromptsTest, AMissingFileIsReportedAndSkipped) {
  ScratchDirectory scratch;
  double start = NowSeconds();
  ShowFile("NONE.ANS", 1);
  // Although pauseAtEnd is 1, no PressEnter prompt follows the message.
  EXPECT_EQ(SerialTakeOutput(), "\r\nFile not found!\a\r\n");
  EXPECT_GT(NowSeconds() - start, 1.9);
  EXPECT_EQ(ScreenRowText(2), std::string(31, ' ') + "File not found!");
}

TEST_F(PromptsTest, AnUnreadableFileGoesToTheErrorTrap) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("BAD.ASC");  // exists, but cannot be read as a file
  int status = RunUntilExit([] { ShowFile("BAD.ASC", 0); });
  // Unlike a missing file, which is reported and passed over, this one must end the run with a
  // failure status.
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1);
}

TEST_F(PromptsTest, PlayMusicGoesToARemoteCallerOnly) {
  PlayMusic("T120O3L8CDE");
  EXPECT_EQ(SerialTakeOutput(), E + "[MT120O3L8CDE\x0e");
  caller.isLocal = 1;
  // SerialTakeOutput has emptied the buffer, so the next check sees just what the local call sent.
  PlayMusic("T120O3L8CDE");
  EXPECT_EQ(SerialTakeOutput(), "");
}

}  // namespace
