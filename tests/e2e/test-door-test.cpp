// The test door run as a BBS runs a door: the caller's line on a pty (as a
// device named by VANTOR_COM1, or on the door's stdin and stdout), a
// DOOR.SYS and a configuration in a scratch directory, and a scripted
// caller who answers the ANSI probe, types and leaves or hangs up.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/pty-caller.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

const std::string E = "\x1b";
const std::string kDoorSys = FixtureBytes("core/DOOR.SYS");

// The DOOR.SYS the door leaves: the fixture with line 19 holding the minutes
// left (60 at entry, 59 when a minute boundary passed during the call).
void ExpectDoorSysWrittenBack(const std::string& written) {
  std::vector<std::string> lines = SplitTextLines(written);
  ASSERT_EQ(lines.size(), 52u) << written;
  EXPECT_TRUE(lines[18] == "60" || lines[18] == "59") << lines[18];
  std::vector<std::string> expected = SplitTextLines(kDoorSys);
  expected[18] = lines[18];
  EXPECT_EQ(written, CrLfJoined(expected));
}

class TestDoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.Write("door.sys", kDoorSys);
    scratch_.Write("SLAMBO.CFG", CrLfJoined({"DOOR.SYS", "Test BBS", "Sam", "Sysop"}));
  }
  DoorLaunch Launch(DoorLaunch::Line line) const {
    DoorLaunch launch;
    launch.program = TEST_DOOR_BIN;
    launch.arguments = {"slambo.cfg"};
    launch.directory = scratch_.path();
    launch.line = line;
    return launch;
  }
  // Answers the probe and waits for the name prompt.
  static void AnswerProbe(PtyEnd& caller) {
    ASSERT_TRUE(caller.WaitFor(E + "[6n"));
    EXPECT_EQ(caller.Output(), "\f" + E + "[6n");  // ClearScreen, then the probe
    caller.Mark();
    caller.Send(E + "[1;1R");
    ASSERT_TRUE(caller.WaitFor("Your name: "));
  }
  ScratchDirectory scratch_;
};

const std::string kWelcome = E + "[1;1f" + E + "[1;33;40mWelcome to the " + E +
                             "[1;36;40mtest door" + E + "[0m" + E + "[1;33;40m!\r\n" + E +
                             "[2;1f" + E + "[1;32;40mYour name: ";

TEST_F(TestDoorTest, ACallOnADeviceLineFromProbeToFarewell) {
  DoorProcess door(Launch(DoorLaunch::Line::Com1Device));
  PtyEnd& caller = door.caller();
  AnswerProbe(caller);
  EXPECT_EQ(caller.SinceMark(), kWelcome);

  caller.Mark();
  caller.Send("Jo");
  caller.Send("e\r");
  ASSERT_TRUE(caller.WaitFor("Leave with (Y/N/G): "));
  EXPECT_EQ(caller.SinceMark(), E + "[2;12f" + E + "[1;37;40mJ" + E + "[2;13f" + E +
                                    "[1;37;40mo" + E + "[2;14f" + E + "[1;37;40me\r\n" + E +
                                    "[3;1f" + E + "[1;36;40mHello, Joe\r\n" + E + "[4;1f" + E +
                                    "[1;32;40mLeave with (Y/N/G): ");

  caller.Mark();
  caller.Send("y");
  EXPECT_EQ(door.WaitExit(), 0);
  caller.Drain(0.2);
  std::string farewell = caller.SinceMark();
  EXPECT_NE(farewell.find(std::string(26, ' ') + "Thank you for using " + E +
                          "[1;31;40mTest Door" + E + "[0m"),
            std::string::npos)
      << farewell;
  EXPECT_NE(farewell.find("Please wait while " + E + "[1;35;40mTest BBS" + E + "[0m"),
            std::string::npos);
  ExpectDoorSysWrittenBack(scratch_.Read("door.sys"));
  EXPECT_FALSE(PathExists(scratch_.path() + "/VANTOR.ERR"));
}

TEST_F(TestDoorTest, ACallOnStdioLeavingSilently) {
  DoorProcess door(Launch(DoorLaunch::Line::Stdio));
  PtyEnd& caller = door.caller();
  AnswerProbe(caller);
  caller.Send("Ann\r");
  ASSERT_TRUE(caller.WaitFor("Hello, Ann"));
  ASSERT_TRUE(caller.WaitFor("Leave with (Y/N/G): "));
  caller.Mark();
  caller.Send("N");
  EXPECT_EQ(door.WaitExit(), 0);
  caller.Drain(0.2);
  EXPECT_EQ(caller.SinceMark(), E + "[4;21f" + E + "[1;37;40mN\r\n");  // the echo only
  ExpectDoorSysWrittenBack(scratch_.Read("door.sys"));
}

TEST_F(TestDoorTest, GoodbyeOnALineWithoutAModemClosesTheLine) {
  DoorProcess door(Launch(DoorLaunch::Line::Com1Device));
  PtyEnd& caller = door.caller();
  AnswerProbe(caller);
  caller.Send("Al\r");
  ASSERT_TRUE(caller.WaitFor("Leave with (Y/N/G): "));
  door.ReleaseSlave();
  caller.Send("G");
  // DOOR.SYS gives the whole name only: its first word greets the caller.
  ASSERT_TRUE(caller.WaitFor("Thanks for calling, Joe!")) << caller.Output();
  EXPECT_NE(caller.Output().find("Minutes Used:"), std::string::npos);
  EXPECT_EQ(door.WaitExit(), 0);
  caller.Drain(0.2);
  EXPECT_EQ(caller.Output().find("ATH1"), std::string::npos);
  ExpectDoorSysWrittenBack(scratch_.Read("door.sys"));
}

struct HangUpRow {
  int line;
  const char* rule;
  DoorLaunch::Line where;
  int signal;  // 0: the caller's pty is closed
};

const HangUpRow kHangUpRows[] = {
    {__LINE__, "the pty of a device line closed", DoorLaunch::Line::Com1Device, 0},
    {__LINE__, "the pty of a stdio line closed", DoorLaunch::Line::Stdio, 0},
    {__LINE__, "SIGHUP from the BBS", DoorLaunch::Line::Stdio, SIGHUP},
    {__LINE__, "SIGTERM from the BBS", DoorLaunch::Line::Com1Device, SIGTERM},
};

TEST_F(TestDoorTest, ACallerWhoHangsUpIsLeftWithModeNAndTheDropFileWritten) {
  for (const HangUpRow& row : kHangUpRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    scratch_.Write("door.sys", kDoorSys);
    DoorProcess door(Launch(row.where));
    AnswerProbe(door.caller());
    if (row.signal != 0) {
      door.Signal(row.signal);
    } else {
      door.HangUp();
    }
    EXPECT_EQ(door.WaitExit(), 0);
    ExpectDoorSysWrittenBack(scratch_.Read("door.sys"));
  }
}

TEST_F(TestDoorTest, AMissingConfigurationFileGivesTheTrapsLogLine) {
  DoorLaunch launch = Launch(DoorLaunch::Line::Com1Device);
  launch.arguments = {"missing.cfg"};
  DoorProcess door(launch);
  EXPECT_EQ(door.WaitExit(20), 1);
  std::string log = scratch_.Read("VANTOR.ERR");
  EXPECT_EQ(log.rfind("Vantor: ERROR #  53  in Line", 0), 0u) << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  EXPECT_EQ(scratch_.Read("door.sys"), kDoorSys);
}

}  // namespace
