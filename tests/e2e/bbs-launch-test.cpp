// The door launched the ways today's Linux BBSes launch a native door: on a
// pty left cooked with echo (Synchronet "Standard" I/O, ENiGMA stdio), on an
// inherited socket named by DOOR32.SYS with /dev/null on stdio (Synchronet
// "Socket" I/O), and killed with SIGHUP then SIGTERM when the caller leaves.
// Each run must leave the drop file written back and the line's terminal
// mode as the BBS left it.
#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/pty-caller.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

// DOOR.SYS as a Linux BBS writes it for a remote caller: LF line ends,
// slashes in the dates, its own paths, caller Joe and a few more changes.
std::string LinuxDoorSys() {
  std::string text;
  for (const std::string& line : DoorSysLines({
           {4, "2"}, {9, "Y"}, {10, "Joe Caller"}, {11, "Harbor City"}, {14, "hunter2"},
           {15, "50"}, {16, "12"}, {17, "12/20/26"}, {18, "2700"}, {19, "45"}, {21, "24"},
           {23, "1,2"}, {25, "12/31/27"}, {26, "7"}, {29, "3"}, {31, "9999"}, {32, "01/01/80"},
           {33, "/sbbs/"}, {34, "/sbbs/files/"}, {35, "Sysop"}, {36, "Joey"}, {43, "12/20/26"},
           {44, "09:30"}, {45, "08:00"}, {46, "9999"}, {50, "None"}, {52, "4"}})) {
    text += line + "\n";
  }
  return text;
}

std::string Door32Sys(const std::string& commType, const std::string& handle,
                      const std::string& lineEnd) {
  const std::vector<std::string> lines = {commType, handle, "38400", "Harbor BBS 1.0", "7",
                                          "Joe Caller", "Joey", "50", "45", "1", "3",
                                          "kept line"};
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

std::string Config(const std::string& dropFile) {
  return CrLfJoined({dropFile, "Harbor BBS", "Jane", "Doe"});
}

// Plays the test door's dialogue as the caller and leaves with `mode`.
void PlayDialogue(PtyEnd& line, const std::string& mode) {
  ASSERT_TRUE(line.WaitFor("\x1b[6n")) << line.Output();
  line.Send("\x1b[12;40R");
  ASSERT_TRUE(line.WaitFor("Your name: ")) << line.Output();
  line.Mark();
  line.Send("Joe\r");
  ASSERT_TRUE(line.WaitFor("Hello, ")) << line.Output();
  // The door's own echo positions each character; a raw "Joe" would be the
  // terminal's cooked-mode echo, which the door must have switched off.
  EXPECT_EQ(line.SinceMark().find("Joe"), line.SinceMark().find("Joe", line.SinceMark().find("Hello, ")));
  ASSERT_TRUE(line.WaitFor("Leave with (Y/N/G): ")) << line.Output();
  line.Send(mode);
}

bool TerminalIsCookedWithEcho(int fd) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return false;
  return (mode.c_lflag & ECHO) && (mode.c_lflag & ICANON);
}

DoorLaunch TestDoor(const std::string& directory, const std::string& config,
                    DoorLaunch::Line line) {
  DoorLaunch launch;
  launch.program = TEST_DOOR_BIN;
  launch.arguments = {config};
  launch.directory = directory;
  launch.line = line;
  // A BBS leaves its pty cooked with echo; the door must switch that off.
  launch.cookedLine = line == DoorLaunch::Line::Stdio;
  return launch;
}

class BbsLaunchTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
};

TEST_F(BbsLaunchTest, CookedPtyOnStdioAsSynchronetStandardIo) {
  scratch.Write("node2/DOOR.SYS", LinuxDoorSys());
  scratch.Write("slambo2.cfg", Config(scratch.path() + "/node2/door.sys"));
  DoorLaunch launch = TestDoor(scratch.path(), "slambo2.cfg", DoorLaunch::Line::Stdio);
  DoorProcess door(launch);
  PlayDialogue(door.caller(), "Y");
  ASSERT_TRUE(door.caller().WaitFor("Thank you for using"));
  EXPECT_EQ(door.WaitExit(), 0) << door.Stderr();
  EXPECT_TRUE(TerminalIsCookedWithEcho(door.caller().fd()));

  std::string written = scratch.Read("node2/DOOR.SYS");
  std::vector<std::string> lines = SplitTextLines(written);
  ASSERT_EQ(lines.size(), 52u) << written;
  EXPECT_NE(written.find("\r\n"), std::string::npos);  // written back with CR LF
  EXPECT_EQ(lines[0], "COM1:");
  EXPECT_EQ(lines[9], "Joe Caller");
  EXPECT_EQ(lines[16], "12-20-26");
  EXPECT_EQ(lines[17], "2700");  // seconds left stay as read
}

TEST_F(BbsLaunchTest, InheritedSocketNamedByDoor32SysWithDevNullOnStdio) {
  scratch.Write("DOOR32.SYS", Door32Sys("2", "5", "\n"));
  scratch.Write("slambo.cfg", Config("DOOR32.SYS"));
  DoorLaunch launch = TestDoor(scratch.path(), "slambo.cfg", DoorLaunch::Line::Socket);
  DoorProcess door(launch);
  PlayDialogue(door.caller(), "N");
  EXPECT_EQ(door.WaitExit(), 0) << door.Stderr();

  std::vector<std::string> lines = SplitTextLines(scratch.Read("DOOR32.SYS"));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "2");
  EXPECT_EQ(lines[1], "5");
  EXPECT_EQ(lines[5], "Joe Caller");
  EXPECT_EQ(lines[7], "50");
  // 45 minutes at entry; a short call may cross one minute of the clock.
  EXPECT_TRUE(lines[8] == "45" || lines[8] == "44") << lines[8];
  EXPECT_EQ(lines[11], "kept line");
}

TEST_F(BbsLaunchTest, LowerCaseDoor32SysOnStdioAsEnigma) {
  scratch.Write("door32.sys", Door32Sys("2", "-1", "\r\n"));
  scratch.Write("slambo.cfg", Config("door32.sys"));
  DoorLaunch launch = TestDoor(scratch.path(), "slambo.cfg", DoorLaunch::Line::Stdio);
  DoorProcess door(launch);
  PlayDialogue(door.caller(), "G");
  ASSERT_TRUE(door.caller().WaitFor("Minutes Used:"));
  EXPECT_EQ(door.WaitExit(), 0) << door.Stderr();
  EXPECT_TRUE(TerminalIsCookedWithEcho(door.caller().fd()));
  // Written back to the file that was read, in its own letter case.
  std::vector<std::string> lines = SplitTextLines(scratch.Read("door32.sys"));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[1], "-1");
}

// Synchronet on hang-up: SIGHUP, then SIGTERM a moment later.
TEST_F(BbsLaunchTest, HangupThenTerminateWhileWaitingLeavesInOrder) {
  scratch.Write("DOOR.SYS", LinuxDoorSys());
  scratch.Write("slambo.cfg", Config("DOOR.SYS"));
  DoorLaunch launch = TestDoor(scratch.path(), "slambo.cfg", DoorLaunch::Line::Stdio);
  DoorProcess door(launch);
  ASSERT_TRUE(door.caller().WaitFor("\x1b[6n"));
  door.caller().Send("\x1b[1;1R");
  ASSERT_TRUE(door.caller().WaitFor("Your name: "));
  door.Signal(SIGHUP);
  door.Signal(SIGTERM);
  EXPECT_EQ(door.WaitExit(5), 0) << door.Stderr();
  EXPECT_EQ(door.caller().Output().find("Thank you for using"), std::string::npos);
  std::string written = scratch.Read("DOOR.SYS");
  EXPECT_NE(written.find("Joe Caller\r\n"), std::string::npos) << written;
  EXPECT_TRUE(TerminalIsCookedWithEcho(door.caller().fd()));
}

}  // namespace
