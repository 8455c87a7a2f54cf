// Carrier loss: the sysop's screen, the drop file written back, the
// multi-player clean-up (with a listed door) and its difference between the
// event and GetInput's own test, a drop in the middle of output, local mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

// Lines are numbered from 1, as in the drop file's layout. A missing line makes at() throw, which
// fails the test instead of reading past the end.
std::string Line(const std::string& text, int number) {
  return SplitTextLines(text).at(size_t(number - 1));
}

class CarrierTest : public ::testing::Test {
 protected:
  // The order matters: the reset comes first so that it cannot undo the values set below it, and
  // the file must exist before ReadDoorSys opens it. Tests that loop over cases call this again to
  // start each one from the same state.
  void SetUp() override {
    ResetDoorState();
    scratch.Write("DOOR.SYS", FixtureBytes("core/DOOR.SYS"));
    caller.dropFilePath = "DOOR.SYS";
    ReadDoorSys();
    UseRemoteCaller("19200");
    door.doorName = "Super Slambo";
    door.bbsName = "The Ring BBS";
    // The door starts at the current test clock, so the minutes a test advances are exactly the
    // minutes used.
    timing.doorStartMinute = int16_t(MinuteOfDay());
    // The longest advance here is 420 seconds, well below this limit.
    input.keyTimeoutSeconds = 1000;
  }
  // Files written through this member are opened and removed by bare name, so it also serves as
  // the working directory. It lasts for the whole test, including repeated SetUp calls.
  ScratchDirectory scratch;
};

TEST_F(CarrierTest, TellsTheSysopAndWritesTheDropFileBack) {
  AdvanceTestClock(7 * 60);  // seven minutes in the door
  // A result of 0 is a normal exit of the door. The error test below expects 1, and the local-mode
  // test expects -1 when the body returns without exiting.
  EXPECT_EQ(RunUntilExit(OnCarrierLost), 0);
  EXPECT_EQ(ScreenRowText(10), std::string(19, ' ') + "Carrier lost ... Loading The Ring BBS");
  // "Carrier lost ..." is 16 characters from column 20, so it ends at 35. The blank and "Loading
  // The Ring BBS" are 21 more, columns 36 to 56, in the second colour. Another BBS name would move
  // that end.
  for (int col = 20; col <= 35; ++col) EXPECT_EQ(ScreenReadCell(10, col).attr, 0x0c) << col;
  for (int col = 36; col <= 56; ++col) EXPECT_EQ(ScreenReadCell(10, col).attr, 0x0b) << col;
  EXPECT_EQ(ScreenReadCell(24, 1).attr, 0x4e) << "the status bar is back";
  for (int row : {1, 9, 11}) EXPECT_EQ(ScreenRowText(row), "") << row;
  std::string written = scratch.Read("DOOR.SYS");
  EXPECT_EQ(Line(written, 19), std::to_string(caller.timeLeftAtEntry - 7));
  EXPECT_EQ(SerialTakeOutput().find("Thank you"), std::string::npos) << "no farewell";
}

TEST_F(CarrierTest, WithTheDisplayOffNothingIsShown) {
  caller.screenDisplay = 0;
  EXPECT_EQ(RunUntilExit(OnCarrierLost), 0);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(ScreenRowText(row), "") << row;
  EXPECT_NE(scratch.Read("DOOR.SYS"), "");
}

struct CleanUpCase {
  int line;
  const char* rule;
  std::vector<std::string> listed;
  // The number picks the shared file: node 3 removes GAME3 and leaves GAME4, which has another
  // node's number.
  int node;
  std::vector<std::string> present;
  bool fromEvent;  // OnCarrierLost, else GetInput's CheckCarrier
  std::vector<std::string> left;
};

TEST_F(CarrierTest, RemovesTheSharedFilesOfAListedDoor) {
  const CleanUpCase cases[] = {
      {__LINE__, "event: synch.dat goes, the missing GAME2 is skipped", {"SUPER SLAMBO"}, 2,
       {"synch.dat"}, true, {}},
      {__LINE__, "event: both go", {"SUPER SLAMBO"}, 3, {"synch.dat", "GAME3", "GAME4"}, true,
       {"GAME4"}},
      {__LINE__, "CheckCarrier leaves synch.dat alone", {"SUPER SLAMBO"}, 3,
       {"synch.dat", "GAME3"}, false, {"synch.dat"}},
      {__LINE__, "names in any letter case", {"OTHER DOOR", "SUPER SLAMBO"}, 12,
       {"SYNCH.DAT", "game12"}, true, {}},
      {__LINE__, "a door not in the list keeps its files", {"OTHER DOOR"}, 3,
       {"synch.dat", "GAME3"}, true, {"synch.dat", "GAME3"}},
      {__LINE__, "this game's empty list", {}, 3, {"synch.dat", "GAME3"}, true,
       {"synch.dat", "GAME3"}},
  };
  for (const CleanUpCase& row : cases) {
    SCOPED_TRACE(std::string("line ") + std::to_string(row.line) + ": " + row.rule);
    // This resets the door's state but not the scratch directory, so the loop below removes
    // leftover files before the next case.
    SetUp();
    multiPlayerDoors = row.listed;
    caller.nodeNumber = int16_t(row.node);
    for (const std::string& name : row.present) scratch.Write(name, "x");
    if (row.fromEvent) {
      EXPECT_EQ(RunUntilExit(OnCarrierLost), 0);
    } else {
      // CheckCarrier tests the line itself, so the carrier has to be dropped first. OnCarrierLost
      // is the event's handler and is called directly.
      SerialDropCarrier();
      EXPECT_EQ(RunUntilExit(CheckCarrier), 0);
    }
    for (const std::string& name : row.present) {
      bool kept = std::find(row.left.begin(), row.left.end(), name) != row.left.end();
      EXPECT_EQ(PathExists(name), kept) << name;
      // Removing a file that is already gone is no error for this function, so it can run for
      // every name.
      std::filesystem::remove(name);
    }
    // Offset 19 counts from 0 and is screen column 20, where the message starts.
    EXPECT_EQ(ScreenRowText(10).substr(19, 16), "Carrier lost ...");
  }
}

TEST_F(CarrierTest, AFileThatCannotBeRemovedGoesToTheErrorTrap) {
  multiPlayerDoors = {"SUPER SLAMBO"};
  caller.nodeNumber = 2;
  // A directory with something in it cannot be deleted as a file, which forces the error.
  scratch.Write("GAME2/inside", "x");  // a directory in the file's place
  std::string before = scratch.Read("DOOR.SYS");
  EXPECT_EQ(RunUntilExit(OnCarrierLost), 1);
  EXPECT_EQ(scratch.Read("VANTOR.ERR").substr(0, 16), "Vantor: ERROR # ");
  EXPECT_EQ(scratch.Read("DOOR.SYS"), before) << "no write-back after a run-time error";
}

TEST_F(CarrierTest, ADropDuringOutputEndsTheDoorWithinOneSend) {
  // Without the traps bound, the drop would not be served from inside ShowText.
  BindEventTraps();
  AdvanceTestClock(3 * 60);
  // Declared outside the lambda so that the count survives the exit from the middle of the loop.
  // If the send after the drop had returned normally, it would have reached 11.
  int shown = 0;
  int status = RunUntilExit([&] {
    for (shown = 0; shown < 100; ++shown) {
      if (shown == 10) SerialDropCarrier();
      ShowText("A long screen of output, line " + std::to_string(shown), 7, 0, 0, 0, 0, 0, 1, 0,
               0);
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shown, 10) << "the send after the drop served the carrier event";
  EXPECT_EQ(ScreenRowText(10).substr(19, 16), "Carrier lost ...");
  EXPECT_EQ(Line(scratch.Read("DOOR.SYS"), 19), std::to_string(caller.timeLeftAtEntry - 3));
}

TEST_F(CarrierTest, NoSysopKeyOrTickRunsOnceTheCallIsLost) {
  // The sysop presses F10 and F3 just as the line drops, and the tick is due:
  // the carrier-lost screen's own clear serves none of them, whichever exit
  // notices the loss (the event, or GetInput's own carrier check).
  const struct {
    int line;
    const char* exit;
    void (*notice)();
  } exits[] = {
      {__LINE__, "the carrier event", [] { OnCarrierLost(); }},
      {__LINE__, "GetInput's carrier check", [] { CheckCarrier(); }},
  };
  for (const auto& row : exits) {
    SCOPED_TRACE(std::string("line ") + std::to_string(row.line) + ": " + row.exit);
    SetUp();
    BindEventTraps();
    SerialDropCarrier();
    // Both keys are queued after the line has dropped and before the exit runs, so they are
    // waiting when the screen is cleared.
    KeyboardInjectTrapped(TrappedKey::F10);
    KeyboardInjectTrapped(TrappedKey::F3);
    caller.timeLeftAtEntry = 1;  // the tick would end the call with its own text
    // Setting the next tick to the present second makes it due at once.
    events.nextTickSeconds = NowSeconds();
    EXPECT_EQ(RunUntilExit(row.notice), 0);
    std::string sent = SerialTakeOutput();
    EXPECT_EQ(sent.find("Sysop CHAT"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("Sorry, but your time has expired!"), std::string::npos) << sent;
    EXPECT_EQ(caller.printerOn, 0);
    EXPECT_EQ(ScreenRowText(10).substr(19, 16), "Carrier lost ...");
  }
}

TEST_F(CarrierTest, LocalModeBindsNoCarrierEvent) {
  caller.connectSpeed = "LOCAL";
  caller.isLocal = 1;
  BindEventTraps();
  EXPECT_FALSE(events.carrierOn);
  SerialDropCarrier();
  // The body runs to its end although the carrier is down.
  EXPECT_EQ(RunUntilExit([] {
              ShowText("still here", 7, 0, 0, 0, 0, 0, 1, 0, 0);
              ServiceEvents();
            }),
            -1);
}

}  // namespace
