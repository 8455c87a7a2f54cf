// The last screen reaches the caller. Some BBSes stop reading the door's
// line the moment the door exits; the door therefore waits, a bounded time,
// until what it sent has been taken (a socket's queue empty; a pty's reader
// given its settle time) before it ends. The reader here looks every 50 ms
// whether the door still runs and reads only while it does.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/pty-caller.h"
#include "support/terminal-model.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

constexpr double kReaderInterval = 0.05;
constexpr time_t kLongAgo = 946684800;  // 2000-01-01

struct LineRow {
  int line;
  const char* rule;
  DoorLaunch::Line kind;
};

const LineRow kLines[] = {
    {__LINE__, "a pty on standard input and output", DoorLaunch::Line::Stdio},
    {__LINE__, "a pty named as the COM1 device", DoorLaunch::Line::Com1Device},
    {__LINE__, "an inherited socket (fd:5)", DoorLaunch::Line::Socket},
};

// The test door's launch on that line with a DOOR.SYS of a caller on COM1.
DoorLaunch LaunchOn(const ScratchDirectory& scratch, DoorLaunch::Line kind) {
  scratch.Write("DOOR.SYS", FixtureBytes("core/DOOR.SYS"));
  DoorLaunch launch = TestDoorLaunch(scratch, "DOOR.SYS");
  launch.line = kind;
  if (kind == DoorLaunch::Line::Socket) launch.environment = {{"VANTOR_COM1", "fd:5"}};
  return launch;
}

// Plays up to the leave prompt and answers it with `mode`.
void LeaveWith(DoorProcess& door, const std::string& mode) {
  PtyEnd& line = door.caller();
  ASSERT_TRUE(line.WaitFor("\x1b[6n")) << line.Output();
  line.Send("\x1b[12;40R");
  ASSERT_TRUE(line.WaitFor("Your name: ")) << line.Output();
  line.Send("Joe\r");
  ASSERT_TRUE(line.WaitFor("Leave with (Y/N/G): ")) << line.Output();
  line.Mark();
  line.Send(mode);
}

// The farewell of mode Y, whole on the caller's screen, when the reader
// stops reading at the door's exit.
TEST(LastScreen, TheFarewellReachesAReaderThatStopsAtExit) {
  for (const LineRow& row : kLines) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    ScratchDirectory scratch;
    DoorProcess door(LaunchOn(scratch, row.kind));
    LeaveWith(door, "Y");
    EXPECT_EQ(door.WaitExitReadingWhileRunning(kReaderInterval), 0) << door.Stderr();
    TerminalModel screen(25, 80);
    screen.Feed(door.caller().Output());
    EXPECT_TRUE(screen.Shows("Thank you for using Test Door")) << screen.All();
    EXPECT_TRUE(screen.Shows("Please wait while Harbor BBS reloads.")) << screen.All();
  }
}

// A caller's side that takes nothing more never holds the door: it still
// ends in order and writes the drop file back.
TEST(LastScreen, ASideThatTakesNothingDoesNotHoldTheDoor) {
  ScratchDirectory scratch;
  DoorLaunch launch = LaunchOn(scratch, DoorLaunch::Line::Socket);
  const timeval longAgo[2] = {{kLongAgo, 0}, {kLongAgo, 0}};
  ASSERT_EQ(utimes((scratch.path() + "/DOOR.SYS").c_str(), longAgo), 0);
  DoorProcess door(launch);
  LeaveWith(door, "Y");
  // Nothing more is read: the farewell waits in the socket unread.
  EXPECT_EQ(door.WaitExitReadingWhileRunning(kReaderInterval, 15, false), 0)
      << "the door did not end while its farewell was not taken";
  struct stat written {};
  ASSERT_EQ(stat((scratch.path() + "/DOOR.SYS").c_str(), &written), 0);
  EXPECT_GT(written.st_mtime, kLongAgo) << "the drop file is written back";
}

}  // namespace
