// LeaveDoor in each mode: the farewell and log-off texts, the drop file
// written back, the hang-up on a modem line and on other lines, the short
// VANTOR.ERR line, the end.
#include <gtest/gtest.h>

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

// Kept in memory because LeaveDoor rewrites the file on disk: SetUp puts back a fresh copy, and
// the tests compare against this one.
const std::string kDoorSys = FixtureBytes("core/DOOR.SYS");

// The fixture as the writer puts it back: line 19 carries the time left.
std::string DoorSysWithTimeLeft(int minutes) {
  std::vector<std::string> lines = SplitTextLines(kDoorSys);
  lines[18] = std::to_string(minutes);
  return CrLfJoined(lines);
}

class LeaveTest : public ::testing::Test {
 protected:
  // The tests that loop over a table call this again for every row, so it must set everything a
  // former LeaveDoor may have changed. The drop file has to exist before ReadDoorSys, and the
  // caller fields are set after it so that the read cannot replace them.
  void SetUp() override {
    ResetDoorState();
    scratch_.Write("door.sys", kDoorSys);
    // The case differs from the file written above on purpose of the lookup: the name must be
    // found, and written back, whatever its case.
    caller.dropFilePath = "DOOR.SYS";
    ReadDoorSys();
    UseRemoteCaller();
    caller.ansiDetected = 0;
    caller.comPort = 1;
    door.doorName = "Test Door";
    // The blanks around the name must not reach the caller; the farewell is expected to say "Test
    // BBS" with single spaces.
    door.bbsName = " Test BBS ";
    // The door has been running for five minutes: at the test clock's 10:00 the minute of the day
    // is 600, so the start is 595.
    timing.doorStartMinute = int16_t(MinuteOfDay() - 5);
    ArmCarrierEvent(true);
  }
  ScratchDirectory scratch_;
};

// The two flags are never both set in a row; with both false the caller must receive nothing at
// all.
struct ModeRow {
  int line;
  const char* rule;
  std::string mode;
  bool farewell;
  bool logOff;
};

const std::vector<ModeRow> kModeRows = {
    {__LINE__, "Y: the farewell", "Y", true, false},
    {__LINE__, "y works like Y", "y", true, false},
    {__LINE__, "N: nothing is shown", "N", false, false},
    {__LINE__, "G: log-off texts and hang-up", "G", false, true},
    {__LINE__, "g works like G", "g", false, true},
    {__LINE__, "any other text acts as N", "Q", false, false},
    {__LINE__, "an empty text acts as N", "", false, false},
};

TEST_F(LeaveTest, EachModeShowsItsTextsAndWritesTheDropFileBack) {
  for (const ModeRow& row : kModeRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    // The framework runs SetUp once per test, not per row, and the row before has ended the door
    // and rewritten the drop file.
    SetUp();
    std::string mode = row.mode;
    // LeaveDoor ends the program; RunUntilExit catches that and returns the exit status, so the
    // checks below can run.
    EXPECT_EQ(RunUntilExit([&] { LeaveDoor(mode); }), 0);
    std::string sent = SerialTakeOutput();
    EXPECT_EQ(sent.find("Thank you for using Test Door") != std::string::npos, row.farewell);
    EXPECT_EQ(sent.find("Please wait while Test BBS reloads.") != std::string::npos, row.farewell);
    EXPECT_EQ(sent.find("Minutes Used: 30") != std::string::npos, row.logOff) << sent;
    EXPECT_EQ(sent.find("Thanks for calling, Joe!") != std::string::npos, row.logOff);
    if (!row.farewell && !row.logOff) {
      EXPECT_EQ(sent, "");
    }
    EXPECT_EQ(caller.logoffOnExit, row.logOff ? 1 : 0);
    // The time left is written back in every mode, including the silent ones.
    EXPECT_EQ(scratch_.Read("door.sys"), DoorSysWithTimeLeft(55));
    EXPECT_FALSE(SerialIsOpen());
    EXPECT_FALSE(door.configOpen);
  }
}

struct IndentRow {
  int line;
  const char* rule;
  std::string doorName;
  int indent;
};

const std::vector<IndentRow> kIndentRows = {
    {__LINE__, "12 characters: (80 - 32) / 2", "Super Slambo", 24},
    {__LINE__, "an exact half goes to the even neighbour (23.5 -> 24)", "Super Slambo!", 24},
    {__LINE__, "an exact half goes to the even neighbour (22.5 -> 22)", "Super Slambo!!!", 22},
    {__LINE__, "79 characters are measured as 78", std::string(59, 'D'), 1},
    {__LINE__, "longer still: 78", std::string(70, 'D'), 1},
};

TEST_F(LeaveTest, TheFarewellIsIndentedByItsMeasuredText) {
  for (const IndentRow& row : kIndentRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    SetUp();
    door.doorName = row.doorName;
    RunUntilExit([] { LeaveDoor("Y"); });
    std::string sent = SerialTakeOutput();
    // The line ends before and after the text pin the indent exactly, and show that a name too
    // long for the row is still sent whole.
    EXPECT_NE(sent.find("\r\n\r\n" + std::string(row.indent, ' ') + "Thank you for using " +
                        row.doorName + "\r\n"),
              std::string::npos)
        << sent;
  }
}

TEST_F(LeaveTest, TheFarewellColoursTheDoorAndBbsNames) {
  caller.ansiDetected = -1;
  caller.ansiGraphics = -1;
  ScreenSetWindow(1, 23);
  RunUntilExit([] { LeaveDoor("Y"); });
  // Rows 3 and 5: the two lines after the opening NewLines(2).
  EXPECT_EQ(ScreenRowText(3), std::string(26, ' ') + "Thank you for using Test Door");
  // The text has 29 characters, so 25.5 is rounded to 26 blanks and the text starts in column 27.
  // The door name follows 20 characters later, in column 47.
  EXPECT_EQ(ScreenReadCell(3, 27).attr, 14);
  EXPECT_EQ(ScreenReadCell(3, 47).attr, 12);
  int indent = 22;  // "PLEASE WAIT WHILE Test BBS RELOADS." is 35: 22.5 goes to 22
  EXPECT_EQ(ScreenRowText(5), std::string(indent, ' ') + "Please wait while Test BBS reloads.");
  EXPECT_EQ(ScreenReadCell(5, indent + 1).attr, 11);
  // "Please wait while " has 18 characters, so the BBS name starts at indent + 1 + 18.
  EXPECT_EQ(ScreenReadCell(5, indent + 19).attr, 13);
}

TEST_F(LeaveTest, HangUpOnAModemLineDropsDtrAndSendsAth1) {
  SerialSetModemLine(true);
  double start = NowSeconds();
  RunUntilExit([] { LeaveDoor("G"); });
  EXPECT_EQ(SerialModemLog(), (std::vector<std::string>{"dtr 0", "dtr 1", "close"}));
  std::string sent = SerialTakeOutput();
  // ATH1 with CR and LF is six bytes; comparing the tail shows that nothing is sent after the
  // command.
  EXPECT_EQ(sent.substr(sent.size() - 6), "ATH1\r\n");
  // At about 18.2 ticks a second, 36 ticks last 1.98 s and four waits about 7.9 s, so 7.5 leaves a
  // small margin.
  EXPECT_GT(NowSeconds() - start, 7.5);  // four waits of 36 ticks
  EXPECT_FALSE(events.carrierOn);
}

TEST_F(LeaveTest, HangUpOnOtherLinesClosesOurSide) {
  SerialSetModemLine(false);
  RunUntilExit([] { LeaveDoor("G"); });
  EXPECT_EQ(SerialModemLog(), (std::vector<std::string>{"close"}));
  EXPECT_EQ(SerialTakeOutput().find("ATH1"), std::string::npos);
}

TEST_F(LeaveTest, LogOffInALocalGameIsShownLocallyWithoutHangUp) {
  // A local game outranks the modem line set next: not even a close may appear in the modem log.
  caller.isLocal = 1;
  SerialSetModemLine(true);
  ScreenSetWindow(1, 23);
  RunUntilExit([] { LeaveDoor("G"); });
  EXPECT_TRUE(SerialModemLog().empty());
  EXPECT_EQ(SerialTakeOutput(), "");
  EXPECT_EQ(ScreenRowText(2), "Minutes Used: 30");
  EXPECT_EQ(ScreenRowText(4), "Thanks for calling, Joe!");
}

TEST_F(LeaveTest, APendingErrorAddsTheShortLogLine) {
  door.pendingErrorNumber = 53;
  // The line already in the log must survive, which shows that the new one is appended.
  scratch_.Write("VANTOR.ERR", "earlier line\r\n");
  RunUntilExit([] { LeaveDoor("N"); });
  EXPECT_EQ(scratch_.Read("VANTOR.ERR"),
            "earlier line\r\nVantor: ERROR #  53  ON 12-21-2026 AT 10:00:00\r\n");
}

TEST_F(LeaveTest, NoPendingErrorWritesNoLog) {
  RunUntilExit([] { LeaveDoor("N"); });
  EXPECT_FALSE(PathExists(scratch_.path() + "/VANTOR.ERR"));
}

TEST_F(LeaveTest, WithoutAKnownKindItSaysSoLocallyAndStillEndsNormally) {
  caller.dropFileKind = DropFileKind::None;
  ScreenSetWindow(1, 23);
  // The counter may already stand above zero, so only its increase is checked.
  int bells = localScreen.bellCount;
  EXPECT_EQ(RunUntilExit([] { LeaveDoor("N"); }), 0);
  EXPECT_EQ(ScreenRowText(1), "Error writing DOOR.SYS");
  EXPECT_EQ(localScreen.bellCount, bells + 1);
  EXPECT_EQ(scratch_.Read("door.sys"), kDoorSys);
}

TEST_F(LeaveTest, CarrierLossDuringTheFarewellLeavesWithNOnce) {
  // The carrier is gone before LeaveDoor starts, and SetUp has armed the carrier event, so the
  // farewell itself runs into the loss.
  SerialDropCarrier();
  ScreenSetWindow(1, 23);
  EXPECT_EQ(RunUntilExit([] { LeaveDoor("Y"); }), 0);
  EXPECT_NE(ScreenRowText(10).find("Carrier lost ..."), std::string::npos);
  EXPECT_EQ(scratch_.Read("door.sys"), DoorSysWithTimeLeft(55));
}

// Nothing can be written (the disk is full): the write-back's failure goes
// to the error trap, whose VANTOR.ERR line cannot be written either, so the
// trap says so and the entry on standard error and ends with status 2; the
// drop file stays as the BBS wrote it.
TEST_F(LeaveTest, AFailedWriteGoesToTheErrorTrap) {
  // Enough failures to cover the write-back and the log line after it; the next test lets only the
  // first call fail.
  FailNextFileCalls(ENOSPC, 100);
  ::testing::internal::CaptureStderr();
  int status = RunUntilExit([] { LeaveDoor("N"); });
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2) << "the error trap's end without its log";
  EXPECT_NE(said.find("cannot write VANTOR.ERR"), std::string::npos) << said;
  EXPECT_NE(said.find("Vantor: ERROR #  61  in Line"), std::string::npos) << said;
  EXPECT_FALSE(PathExists("VANTOR.ERR"));
  EXPECT_EQ(scratch_.Read("door.sys"), kDoorSys);
}

// The drop-file writers have their own trap: a write-back that fails is
// reported and ends the door at once, without the core's big banner.
TEST_F(LeaveTest, AFailedWriteBackIsReportedWithoutTheBanner) {
  ScreenSetWindow(1, 23);
  // Only the write-back fails. The log can then be written, so the status is 1 instead of 2 and
  // VANTOR.ERR can be read below.
  FailNextFileCalls(ENOSPC, 1);
  EXPECT_EQ(RunUntilExit([] { LeaveDoor("N"); }), 1);
  int bannerCells = 0;
  for (int row = 8; row <= 15; ++row) {
    // Character 219 is the solid block of the PC character set, from which the banner's letters
    // would be drawn.
    for (int col = 15; col <= 62; ++col) bannerCells += ScreenReadCell(row, col).ch == 219 ? 1 : 0;
  }
  EXPECT_EQ(bannerCells, 0) << "no ERROR! banner";
  bool message = false;
  // The message may stand in any row of the window, but it must be the row's whole text.
  for (int row = 1; row <= 23; ++row) message = message || ScreenRowText(row) == "Disk Full  Aborting.......";
  EXPECT_TRUE(message);
  // The first 28 characters end with "Line"; the number after it is left out of the comparison.
  EXPECT_EQ(scratch_.Read("VANTOR.ERR").substr(0, 28), "Vantor: ERROR #  61  in Line");
  EXPECT_EQ(scratch_.Read("door.sys"), kDoorSys) << "the old drop file stays";
}

}  // namespace
