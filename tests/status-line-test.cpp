// The status line and key legend cell by cell, the time counters across
// midnight, and the 30-second tick that ends a call whose time is used up.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

constexpr uint8_t kBar = 0x70;    // 0 on 7
constexpr uint8_t kNode = 0x4e;   // 14 on 4
constexpr uint8_t kBlink = 0xf0;  // blinking black on 7

// Expects `text` at (row, col), every cell in `attr`.
void ExpectText(int row, int col, const std::string& text, uint8_t attr) {
  SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
  EXPECT_EQ(Cells(row, col, int(text.size())), text);
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(ScreenReadCell(row, col + int(i)).attr, attr) << "cell " << col + int(i);
  }
}

void SetTestClock(int hours, int minutes, double seconds = 0, int day = 21) {
  UseTestClock(2026, 12, day, hours * 3600.0 + minutes * 60 + seconds);
}

class StatusLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    door.doorName = "Super Slambo";
    door.doorVersion = " 3.2";
    caller.nodeNumber = 7;
    UseRemoteCaller("2400");
    caller.userName = "JOHN DOE";
    caller.logonTimeText = "09:45";
    caller.logonMinute = 9 * 60 + 45;
    caller.timeLeftAtEntry = 60;
    caller.lastCallDate = "12-01-26";
    caller.securityLevel = 20;
    caller.timesOn = 12;
    caller.uploads = 3;
    caller.downloads = 4;
    caller.dropFileKind = DropFileKind::DoorSys;
    timing.doorStartMinute = 10 * 60;
    SetTestClock(10, 5);  // five minutes in the door, twenty since logon
  }
  ScratchDirectory scratch;  // whatever the door writes stays here
};

struct Expect {
  int row;
  int col;
  std::string text;
  uint8_t attr;
};

struct StatusCase {
  int line;
  const char* rule;
  std::function<void()> setup;
  std::vector<Expect> cells;
};

TEST_F(StatusLineTest, DrawsEachFieldInItsCells) {
  const std::vector<StatusCase> cases = {
      {__LINE__, "the whole layout of a remote DOOR.SYS call", [] {},
       {{24, 1, "7 ", kNode},
        {24, 3, "(2400) JOHN DOE", kBar},
        {24, 31, "Super Slambo 3.2", kBar},  // (79 - 16) / 2
        {24, 71, " 20 09:45", kBar},
        {25, 1, "A (12-01-26)  ", kBar},
        {25, 15, "Sec(0)=20", kBar},
        {25, 27, "Times On=12  Up:Dn=3:4", kBar},
        {25, 60, "HOME=Help", kBar},
        {25, 71, " 55 10:05", kBar},
        {24, 80, " ", kBar},
        {25, 80, " ", kBar}}},
      {__LINE__, "node 12 fills both node columns",
       [] { caller.nodeNumber = 12; },
       {{24, 1, "12", kNode}, {24, 3, "(2400)", kBar}}},
      {__LINE__, "an error-correcting remote call shows E",
       [] { caller.errorCorrecting = 1; },
       {{24, 3, "(2400E) JOHN DOE", kBar}}},
      {__LINE__, "CALLINFO.BBS's -1 counts as error-correcting too",
       [] { caller.errorCorrecting = -1; },
       {{24, 3, "(2400E) ", kBar}}},
      {__LINE__, "a local call never shows E",
       [] {
         caller.connectSpeed = "LOCAL";
         caller.isLocal = 1;
         caller.errorCorrecting = 1;
       },
       {{24, 3, "(LOCAL) JOHN DOE  ", kBar}}},
      {__LINE__, "times on below 10 is a signed number",
       [] { caller.timesOn = 5; },
       {{25, 27, "Times On= 5   Up:Dn=3:4", kBar}}},
      {__LINE__, "times on 1234 is grouped",
       [] { caller.timesOn = 1234; },
       {{25, 27, "Times On=1,234  Up:Dn=3:4", kBar}}},
      {__LINE__, "times on 12345 is grouped",
       [] { caller.timesOn = 12345; },
       {{25, 27, "Times On=12,345  Up:Dn=3:4", kBar}}},
      {__LINE__, "times on 100 fills three columns",
       [] { caller.timesOn = 100; },
       {{25, 27, "Times On=100  Up", kBar}}},
      {__LINE__, "an ANSI caller shows G",
       [] { caller.ansiDetected = -1; },
       {{25, 1, "G ", kBar}}},
      {__LINE__, "a negative level is written with its sign",
       [] { caller.securityLevel = -1; },
       {{25, 15, "Sec(0)=-1 ", kBar}}},
      {__LINE__, "the PCBoard flag blinks at row 24, column 74",
       [] {
         caller.dropFileKind = DropFileKind::PcboardSys;
         caller.sysopFlag = "X";
       },
       {{24, 71, " 20", kBar}, {24, 74, "X", kBlink}, {24, 75, "09:45", kBar}}},
      {__LINE__, "USERS.SYS is of the PCBoard family",
       [] {
         caller.dropFileKind = DropFileKind::UsersSys;
         caller.sysopFlag = "N";
       },
       {{24, 74, "N", kBlink}}},
      {__LINE__, "other drop files leave column 74 blank",
       [] { caller.sysopFlag = "X"; },
       {{24, 74, " ", kBar}}},
      {__LINE__, "a long user name pushes the title two columns on",
       [] { caller.userName = "ALEXANDER THE VERY GREAT OF MACEDON"; },
       // "(2400) " + 35 letters ends in column 44; the title starts at 47.
       {{24, 43, "ON  Super Slambo 3.2", kBar}}},
      {__LINE__, "a name ending just before the centred column leaves the title there",
       [] { caller.userName = "ABCDEFGHIJKLMNOPQRSTU"; },  // columns 10-30
       {{24, 29, "TUSuper Slambo 3.2", kBar}}},
      {__LINE__, "a name reaching the centred column moves the title",
       [] { caller.userName = "ABCDEFGHIJKLMNOPQRSTUV"; },  // columns 10-31
       {{24, 30, "UV  Super Slambo 3.2", kBar}}},
      {__LINE__, "no time left shows two blanks and 0",
       [] { caller.timeLeftAtEntry = 3; },
       {{25, 71, "  0", kBar}}},
      {__LINE__, "minutes used after a logon the day before",
       [] {
         caller.logonMinute = 23 * 60;
         caller.logonTimeText = "23:00";
       },
       {{24, 71, "665 23:00", kBar}}},
  };
  for (const StatusCase& row : cases) {
    SCOPED_TRACE(std::string("line ") + std::to_string(row.line) + ": " + row.rule);
    SetUp();
    row.setup();
    UpdateStatusLine();
    for (const Expect& expect : row.cells) ExpectText(expect.row, expect.col, expect.text, expect.attr);
  }
}

TEST_F(StatusLineTest, LeavesTheWindowColourAndCursorAsTheyWere) {
  display.cursorRow = 12;
  display.cursorCol = 33;
  UpdateStatusLine();
  EXPECT_EQ(localScreen.windowTop, 1);
  EXPECT_EQ(localScreen.windowBottom, 23);
  EXPECT_EQ(localScreen.attr, 0x07);
  EXPECT_EQ(localScreen.row, 12);
  EXPECT_EQ(localScreen.col, 33);
  EXPECT_EQ(SerialTakeOutput(), "") << "nothing of the status line goes to the caller";
}

TEST_F(StatusLineTest, AShorterValueLeavesNoDigitBehind) {
  caller.securityLevel = 100;
  UpdateStatusLine();
  caller.securityLevel = 99;
  UpdateStatusLine();
  ExpectText(25, 15, "Sec(0)=99   Times", kBar);
}

TEST_F(StatusLineTest, WithTheDisplayOffCountsButDrawsNothing) {
  caller.screenDisplay = 0;
  timing.helpLineShown = 1;
  UpdateStatusLine();
  EXPECT_EQ(caller.timeLeft, 55);
  EXPECT_EQ(caller.minutesUsed, 20);
  EXPECT_EQ(timing.helpLineShown, 1);
  EXPECT_EQ(ScreenRowText(24), "");
  EXPECT_EQ(ScreenRowText(25), "");
}

struct CounterCase {
  int line;
  const char* rule;
  int logonMinute;
  int startHours, startMinutes;  // the door's start on 12-21
  double advanceMinutes;         // then the clock moves on this far
  int timeLeftAtEntry;
  int timeAdjust;
  int minutesInDoor;
  int minutesUsed;
  int timeLeft;
};

TEST_F(StatusLineTest, CountsMinutesAcrossMidnight) {
  const CounterCase cases[] = {
      {__LINE__, "door from 23:58 shown at 00:03", 23 * 60 + 50, 23, 58, 5, 60, 0, 5, 13, 55},
      {__LINE__, "logon 23:40, door 23:50, now 00:05", 23 * 60 + 40, 23, 50, 15, 60, 0, 15, 25, 45},
      {__LINE__, "seconds are ignored: 23:59:59 is minute 1439", 0, 23, 59, 0.99, 60, 0, 0, 1439, 60},
      {__LINE__, "ten minutes, five in the door, one Down press", 600, 10, 0, 5, 10, 5, 5, 5, 0},
      {__LINE__, "a time left below 0 is 0", 600, 10, 0, 30, 10, 0, 30, 30, 0},
      {__LINE__, "three Up presses give fifteen minutes more", 600, 10, 0, 5, 10, -15, 5, 5, 20},
      // A logon minute later than the door's start (the BBS's clock ahead of
      // ours, or a drop file of yesterday): now minus logon, plus a day while
      // that is negative.
      {__LINE__, "logon 10:05, door 10:00, now 10:03: 1440 - 2", 605, 10, 0, 3, 60, 0, 3, 1438, 57},
      {__LINE__, "logon 10:05, door 10:00, now 10:07", 605, 10, 0, 7, 60, 0, 7, 2, 53},
      {__LINE__, "logon 23:55, door 23:50, now 00:05", 23 * 60 + 55, 23, 50, 15, 60, 0, 15, 10, 45},
  };
  // The same counts whether the start is known by its minute of the day
  // only or also on the monotonic clock, as StartDoor records it.
  for (bool monotonicStart : {false, true})
  for (const CounterCase& row : cases) {
    SCOPED_TRACE(std::string("line ") + std::to_string(row.line) + ": " + row.rule +
                 (monotonicStart ? ", start on the monotonic clock" : ""));
    SetTestClock(row.startHours, row.startMinutes);
    timing.doorStartMonotonic = -1;
    timing.doorStartMinute = int16_t(MinuteOfDay());
    if (monotonicStart) MarkDoorStart();
    caller.logonMinute = int16_t(row.logonMinute);
    caller.timeLeftAtEntry = int16_t(row.timeLeftAtEntry);
    timing.timeAdjust = int16_t(row.timeAdjust);
    AdvanceTestClock(row.advanceMinutes * 60);
    UpdateTimeCounters();
    EXPECT_EQ(timing.minutesInDoor, row.minutesInDoor);
    EXPECT_EQ(caller.minutesUsed, row.minutesUsed);
    EXPECT_EQ(caller.timeLeft, row.timeLeft);
  }
}

// The wall clock set while a caller plays (a time sync, the end of summer
// time): the door's minutes go on from the start, where the minutes of the
// day alone would make an hour back look like a day in the door and end
// the call with its time used up.
TEST_F(StatusLineTest, ASettingOfTheWallClockLeavesTheDoorsMinutes) {
  const struct {
    int line;
    const char* rule;
    double stepMinutes;
  } cases[] = {
      {__LINE__, "an hour back at the end of summer time", -60},
      {__LINE__, "an hour on at its start", 60},
      {__LINE__, "a time sync of three minutes back", -3},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string("line ") + std::to_string(row.line) + ": " + row.rule);
    SetTestClock(1, 50);
    MarkDoorStart();
    caller.logonMinute = 1 * 60 + 40;
    caller.timeLeftAtEntry = 60;
    timing.timeAdjust = 0;
    AdvanceTestClock(5 * 60);
    StepTestWallClock(row.stepMinutes * 60);
    AdvanceTestClock(15 * 60);
    UpdateTimeCounters();
    EXPECT_EQ(timing.minutesInDoor, 20);
    EXPECT_EQ(caller.minutesUsed, 30);
    EXPECT_EQ(caller.timeLeft, 40);
  }
}

// A reader that takes the logon minute from the clock (DORINFOx.DEF,
// CHAIN.TXT, SFDOORS.DAT) may read it just after a minute boundary that
// follows the door's start mark: the logon minute is then one later than the
// door's start minute. The minutes used are those since logon, never a day
// too many, and they grow one a minute through the call.
TEST_F(StatusLineTest, ALogonMinuteJustAfterTheDoorsStartCountsNoDayTooMany) {
  SetTestClock(10, 4);
  AdvanceTestClock(59.9);  // 10:04:59.9, the door's start mark
  MarkDoorStart();
  AdvanceTestClock(0.2);  // 10:05:00.1, the reader takes the clock
  SetLogonTimeFromClock();
  ASSERT_EQ(caller.logonMinute, 10 * 60 + 5);
  caller.timeLeftAtEntry = 60;
  int before = -1;
  for (int minute = 0; minute <= 5; ++minute) {
    SCOPED_TRACE("after " + std::to_string(minute) + " minutes");
    UpdateTimeCounters();
    EXPECT_EQ(caller.minutesUsed, minute) << "the clock rule: 10:" << 5 + minute << " less 10:05";
    EXPECT_GE(caller.minutesUsed, before);
    before = caller.minutesUsed;
    AdvanceTestClock(60);
  }
}

// The legends are checked whole: both node widths, both forms, each ending
// in column 79.
struct LegendCase {
  int line;
  DropFileKind kind;
  int node;
  std::string row24;  // from column 3
};

TEST_F(StatusLineTest, HelpLineShowsTheLegendOfTheDropFile) {
  const std::string shortForm = std::string("ALT-N = NEXT   ALT-X = DOS    ") + char(24) +
                                " = Time+   " + char(25) + " = Time-   " + char(26) +
                                " = Level+   " + char(27) + " = Level-";
  const std::string longForm = std::string(" ") + char(24) + " = Add Time     " + char(25) +
                               " = Subtract Time     " + char(26) + " = Add Level     " +
                               char(27) + " = Subtract Level ";
  const LegendCase cases[] = {
      {__LINE__, DropFileKind::PcboardSys, 7, shortForm},
      {__LINE__, DropFileKind::UsersSys, 12, shortForm},
      {__LINE__, DropFileKind::DoorSys, 7, longForm},
      {__LINE__, DropFileKind::DorInfoDef, 12, longForm},
  };
  for (const LegendCase& row : cases) {
    SCOPED_TRACE(row.line);
    SetUp();
    caller.dropFileKind = row.kind;
    caller.nodeNumber = int16_t(row.node);
    caller.pageBell = -1;
    display.cursorRow = 5;
    display.cursorCol = 9;
    ToggleHelpLine();
    EXPECT_EQ(timing.helpLineShown, 1);
    ExpectText(24, 1, row.node < 10 ? "7 " : "12", kNode);
    ASSERT_EQ(row.row24.size(), 77u);
    ExpectText(24, 3, row.row24, kBar);
    ExpectText(24, 80, " ", kBar);
    ExpectText(25, 1,
               "  F3=Print[N]  F4=Page[Y]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat ",
               kBar);
    EXPECT_EQ(localScreen.windowBottom, 23);
    EXPECT_EQ(localScreen.row, 5);
    EXPECT_EQ(localScreen.col, 9);
  }
}

TEST_F(StatusLineTest, ArrowsSitInTheirColumns) {
  struct ArrowColumns {
    int line;
    DropFileKind kind;
    int cols[4];  // Up, Down, Right, Left
  };
  const ArrowColumns cases[] = {
      {__LINE__, DropFileKind::PcboardSys, {33, 45, 57, 70}},
      {__LINE__, DropFileKind::ChainTxt, {4, 21, 43, 61}},
  };
  for (const ArrowColumns& row : cases) {
    SCOPED_TRACE(row.line);
    SetUp();
    caller.dropFileKind = row.kind;
    ToggleHelpLine();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ScreenReadCell(24, row.cols[i]).ch, 24 + i);
  }
}

TEST_F(StatusLineTest, HomeTwiceBringsTheLegendAndThenTheStatusLine) {
  UpdateStatusLine();
  ToggleHelpLine();
  EXPECT_EQ(Cells(25, 1, 11), "  F3=Print[");
  display.cursorRow = 23;
  ToggleHelpLine();
  EXPECT_EQ(timing.helpLineShown, 0);
  ExpectText(25, 1, "A (12-01-26)  Sec(0)=20", kBar);
  EXPECT_EQ(localScreen.row, 23);
}

TEST_F(StatusLineTest, TheNextStatusLineReplacesTheLegend) {
  ToggleHelpLine();
  UpdateStatusLine();
  EXPECT_EQ(timing.helpLineShown, 0);
  EXPECT_EQ(ScreenRowText(25).substr(0, 5), "A (12");
}

TEST_F(StatusLineTest, LegendWithTheDisplayOffDrawsNothing) {
  caller.screenDisplay = 0;
  ToggleHelpLine();
  EXPECT_EQ(timing.helpLineShown, 1);
  EXPECT_EQ(ScreenRowText(25), "");
}

// ---------------------------------------------------------------------------
// The tick

class TimeLimitTest : public StatusLineTest {
 protected:
  void SetUp() override {
    StatusLineTest::SetUp();
    SetTestClock(10, 0);
    timing.doorStartMinute = 600;
    caller.logonMinute = 600;
    caller.connectSpeed = "LOCAL";
    caller.isLocal = 1;
    caller.dropFileKind = DropFileKind::None;  // nothing to write back
    input.keyTimeoutSeconds = 3000;             // no keyboard time-out meanwhile
    BindEventTraps();
  }
  // Waits for a key the caller never types, until the call ends.
  int WaitForever() {
    return RunUntilExit([] {
      for (;;) GetInput(1, 0, 7, 0);
    });
  }
  bool ExpiredShown() {
    for (int row = 1; row <= 23; ++row) {
      if (ScreenRowText(row).find("Sorry, but your time has expired!") != std::string::npos) {
        return true;
      }
    }
    return false;
  }
};

struct LimitCase {
  int line;
  const char* rule;
  int timeLeftAtEntry;
  std::vector<std::string> keys;  // pressed at once, before the first tick
  double endsAfterSeconds;        // the tick that ends the call
};

TEST_F(TimeLimitTest, EndsTheCallAtTheFirstTickBelowTwoMinutes) {
  const std::string up("\0H", 2);
  const std::string down("\0P", 2);
  const LimitCase cases[] = {
      {__LINE__, "3 minutes: 2 left at 10:01 and 10:01:30, 1 at 10:02", 3, {}, 120},
      {__LINE__, "1 minute left ends at the first tick", 1, {}, 30},
      {__LINE__, "10 minutes, two Down presses: 0 left at once", 10, {down, down}, 30},
      {__LINE__, "10 minutes, one Down press: 1 left at minute 4", 10, {down}, 240},
      {__LINE__, "1 minute and one Up press: 6, ends at minute 5", 1, {up}, 300},
  };
  for (const LimitCase& row : cases) {
    SCOPED_TRACE(std::string("line ") + std::to_string(row.line) + ": " + row.rule);
    SetUp();
    caller.timeLeftAtEntry = int16_t(row.timeLeftAtEntry);
    for (const std::string& key : row.keys) KeyboardInjectKey(key);
    double start = NowSeconds();
    EXPECT_EQ(WaitForever(), 0);
    EXPECT_NEAR(NowSeconds() - start, row.endsAfterSeconds, 1.0);
    EXPECT_TRUE(ExpiredShown());
    EXPECT_LT(caller.timeLeft, 2);
  }
}

TEST_F(TimeLimitTest, TwoMinutesLeftGoOn) {
  caller.timeLeftAtEntry = 2;
  EXPECT_EQ(RunUntilExit(CheckTimeLimit), -1);
  caller.timeLeftAtEntry = 1;
  EXPECT_EQ(RunUntilExit(CheckTimeLimit), 0);
  EXPECT_TRUE(ExpiredShown());
}

TEST_F(TimeLimitTest, TheExpiredTextReachesTheCallerCentredWithABell) {
  UseRemoteCaller("2400");
  caller.timeLeftAtEntry = 1;
  EXPECT_EQ(RunUntilExit(CheckTimeLimit), 0);
  std::string sent = SerialTakeOutput();
  EXPECT_NE(sent.find("Sorry, but your time has expired!\a"), std::string::npos) << sent;
}

}  // namespace
