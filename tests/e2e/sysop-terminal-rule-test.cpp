// Who gets the sysop's console. The sysop's terminal is only ever one that is
// named (VANTOR_CONSOLE, or --local for standard input and output); under a
// BBS the door's standard input and output are the caller's pty, so a caller
// must never see the status line nor reach a sysop key, the chat or the shell.
// The test door runs on a pty given as its standard input and output, the
// way a BBS starts a native door.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/pty-caller.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

// The status bar's own texts: on a screen, they mean the sysop's console.
bool ShowsStatusBar(const std::string& bytes) {
  return bytes.find("HOME=Help") != std::string::npos || bytes.find("Sec(0)=") != std::string::npos;
}

// Keys a caller's terminal sends for HOME, F5, F10, Up and Right.
constexpr const char* kSysopKeys = "\x1b[H\x1b[15~\x1b[21~\x1b[A\x1b[C";

// A shell that leaves a mark when anything starts it.
void WriteMarkingShell(const ScratchDirectory& scratch) {
  scratch.Write("shell.sh", "#!/bin/sh\ntouch \"" + scratch.path() + "/SHELL-STARTED\"\n");
  std::filesystem::permissions(scratch.path() + "/shell.sh", std::filesystem::perms::owner_all);
}

// Waits for `text` on a terminal the door may not have opened yet (a pty
// without its slave reads as closed).
bool Shows(PtyEnd& terminal, const std::string& text) {
  double deadline = MonotonicSeconds() + 10;
  while (!terminal.WaitFor(text, 0.1)) {
    if (MonotonicSeconds() > deadline) return false;
    usleep(20000);
  }
  return true;
}

// Answers the probe, and returns once the name prompt stands.
void ReachNamePrompt(PtyEnd& line) {
  ASSERT_TRUE(line.WaitFor("\x1b[6n")) << line.Output();
  line.Send("\x1b[12;40R");
  ASSERT_TRUE(line.WaitFor("Your name: ")) << line.Output();
}

struct WwivRow {
  int line;
  const char* rule;
  const char* dropFile;
  int portLine;          // the line that names the port
  const char* portText;  // as WWIV writes it
  int levelLine;         // the security level's line
  int minutesLine;       // the time left's line, in minutes
};

const WwivRow kWwivRows[] = {
    {__LINE__, "DOOR.SYS line 1 without the colon", "DOOR.SYS", 1, "COM1", 15, 19},
    {__LINE__, "CALLINFO.BBS line 29 as a bare digit", "CALLINFO.BBS", 29, "1", 4, 5},
};

// WWIV's spellings of port 1 are a remote call over stdio: the caller plays,
// sees no status bar, and the sysop keys the caller sends do nothing.
TEST(SysopTerminalRule, WwivRemoteCallersNeverReachTheSysopsConsole) {
  for (const WwivRow& row : kWwivRows) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    ScratchDirectory scratch;
    std::vector<std::string> lines =
        SplitTextLines(FixtureBytes(std::string("dropfiles/") + row.dropFile));
    lines[size_t(row.portLine - 1)] = row.portText;
    std::string before = CrLfJoined(lines);
    scratch.Write(row.dropFile, before);
    WriteMarkingShell(scratch);

    DoorLaunch launch = TestDoorLaunch(scratch, row.dropFile);
    launch.line = DoorLaunch::Line::Stdio;
    launch.cookedLine = true;
    launch.console = std::nullopt;  // unset, as under a BBS
    launch.environment = {{"SHELL", scratch.path() + "/shell.sh"}};
    DoorProcess door(launch);
    PtyEnd& line = door.caller();
    ReachNamePrompt(line);
    line.Send(kSysopKeys);
    line.Drain(0.5);
    line.Send("\x15Joe\r");
    ASSERT_TRUE(line.WaitFor("Leave with (Y/N/G): ")) << line.Output();
    line.Send("N");
    EXPECT_EQ(door.WaitExit(), 0) << door.Stderr();

    EXPECT_FALSE(ShowsStatusBar(line.Output())) << "the status bar reached the caller";
    EXPECT_EQ(line.Output().find("Sysop has exited to DOS"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/SHELL-STARTED")) << "a shell was started";
    std::vector<std::string> after = SplitTextLines(scratch.Read(row.dropFile));
    std::vector<std::string> old = SplitTextLines(before);
    ASSERT_GE(after.size(), size_t(row.portLine));
    EXPECT_EQ(after[size_t(row.portLine - 1)], row.portText) << "the port line is written back as read";
    EXPECT_EQ(after[size_t(row.levelLine - 1)], old[size_t(row.levelLine - 1)]) << "Right raised the level";
    EXPECT_LE(std::stoi(after[size_t(row.minutesLine - 1)]), std::stoi(old[size_t(row.minutesLine - 1)]))
        << "Up gave more time";
  }
}

// DOOR32.SYS comm type 0 is a local call; without a named sysop's terminal
// nobody could play it: one line on stderr names the way out, nothing is
// drawn, and the door ends at once.
TEST(SysopTerminalRule, Door32LocalCallWithoutASysopTerminalEndsAtOnce) {
  ScratchDirectory scratch;
  scratch.Write("DOOR32.SYS", FixtureBytes("dropfiles/door32-wwiv.sys"));
  DoorLaunch launch = TestDoorLaunch(scratch, "DOOR32.SYS");
  launch.line = DoorLaunch::Line::Stdio;
  launch.console = std::nullopt;
  DoorProcess door(launch);
  EXPECT_EQ(door.WaitExit(5), 1);
  door.caller().Drain(0.1);
  EXPECT_EQ(door.caller().Output(), "") << "nothing is drawn";
  std::vector<std::string> err = SplitTextLines(door.Stderr());
  ASSERT_EQ(err.size(), 1u) << door.Stderr();
  EXPECT_EQ(err[0].rfind("test_door: DOOR32.SYS says a local call", 0), 0u) << err[0];
  EXPECT_NE(err[0].find("VANTOR_CONSOLE, or --local"), std::string::npos) << err[0];
  EXPECT_NE(err[0].find("CHAIN.TXT or DORINFO1.DEF"), std::string::npos) << err[0];
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/VANTOR.ERR"));
}

// Where the console goes, for each way of naming it, for a local and a
// remote call on stdio.
enum class Where { Nowhere, Stdio, SysopPty, NoGame };

struct RuleRow {
  int line;
  const char* rule;
  const char* console;  // VANTOR_CONSOLE; nullptr unset, "pty" a second pty
  bool localFlag;       // --local on the command line
  Where local;          // a local call
  Where remote;         // a remote call with the caller on stdio
};

const RuleRow kRuleRows[] = {
    {__LINE__, "unset: no sysop's terminal", nullptr, false, Where::NoGame, Where::Nowhere},
    {__LINE__, "stdio: stdio, never when it is the line", "stdio", false, Where::Stdio, Where::Nowhere},
    {__LINE__, "a tty path", "pty", false, Where::SysopPty, Where::SysopPty},
    {__LINE__, "none", "none", false, Where::NoGame, Where::Nowhere},
    {__LINE__, "--local: stdio, never when it is the line", nullptr, true, Where::Stdio, Where::Nowhere},
};

TEST(SysopTerminalRule, OnlyANamedTerminalIsTheSysops) {
  for (const RuleRow& row : kRuleRows) {
    for (bool remote : {false, true}) {
      SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule
                                      << (remote ? ", remote call" : ", local call"));
      ScratchDirectory scratch;
      std::vector<std::string> lines = SplitTextLines(FixtureBytes("core/DOOR.SYS"));
      lines[0] = remote ? "COM1:" : "COM0:";
      scratch.Write("DOOR.SYS", CrLfJoined(lines));
      DoorLaunch launch = TestDoorLaunch(scratch, "DOOR.SYS");
      if (row.localFlag) launch.arguments.insert(launch.arguments.begin(), "--local");
      launch.line = DoorLaunch::Line::Stdio;
      launch.sysopTerminal = row.console != nullptr && std::string(row.console) == "pty";
      launch.console = row.console != nullptr ? std::optional<std::string>(row.console) : std::nullopt;
      DoorProcess door(launch);
      Where want = remote ? row.remote : row.local;
      if (want == Where::NoGame) {
        EXPECT_EQ(door.WaitExit(5), 1);
        EXPECT_NE(door.Stderr().find("says a local call"), std::string::npos) << door.Stderr();
        EXPECT_EQ(door.caller().Output(), "");
        continue;
      }
      PtyEnd& line = door.caller();
      if (remote) {
        ReachNamePrompt(line);
        line.Send("Joe\r");
      } else {
        // A local call has no line: the sysop plays it on the console.
        PtyEnd& console = want == Where::Stdio ? door.caller() : door.sysop();
        ASSERT_TRUE(Shows(console, "name:")) << console.Output();
        console.Send("Joe\r");
      }
      PtyEnd& player = remote || want == Where::Stdio ? door.caller() : door.sysop();
      ASSERT_TRUE(Shows(player, "(Y/N/G):")) << player.Output();
      player.Send("N");
      EXPECT_EQ(door.WaitExit(), 0) << door.Stderr();
      EXPECT_EQ(ShowsStatusBar(door.caller().Output()), want == Where::Stdio);
      if (launch.sysopTerminal) {
        EXPECT_EQ(ShowsStatusBar(door.sysop().Output()), want == Where::SysopPty);
      }
    }
  }
}

}  // namespace
