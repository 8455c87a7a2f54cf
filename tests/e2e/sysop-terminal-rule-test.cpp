// Who gets the sysop's console. The sysop's terminal is only ever one that is
// named (VANTOR_CONSOLE, or --local for standard input and output); under a
// BBS the door's standard input and output are the caller's pty, so a caller
// must never see the status line nor reach a sysop key, the chat or the shell.
// The test door runs on a pty given as its standard input and output, the
// way a BBS starts a native door.
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/check-report.h"
#include "support/program-run.h"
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

// A drop file that says a local call, without a named sysop's terminal:
// nobody could play it. One line on stderr says how the drop file is
// mended (never --local or stdio: the drop file came from a BBS, whose
// standard input and output are a caller's), nothing is drawn, and the door
// ends at once.
TEST(SysopTerminalRule, ALocalCallWithoutASysopTerminalEndsAtOnceWithATrueHint) {
  std::vector<std::string> door32 = SplitTextLines(FixtureBytes("dropfiles/door32-synchronet.sys"));
  door32[0] = "0";  // comm type 0, as Synchronet's Standard I/O writes it
  door32[1] = "0";
  std::vector<std::string> doorSys = SplitTextLines(FixtureBytes("core/DOOR.SYS"));
  doorSys[0] = "COM0:";
  const struct {
    int line;
    const char* rule;
    const char* name;
    std::string bytes;
    std::vector<const char*> hints;  // in the last line, in this order
    std::optional<std::string> console = std::nullopt;  // VANTOR_CONSOLE
    const char* refused = nullptr;  // the line before it, for a refused terminal
  } rows[] = {
      {__LINE__, "DOOR32.SYS of comm type 0 (not WWIV's)", "DOOR32.SYS", CrLfJoined(door32),
       {"says a local call", "VANTOR_CONSOLE", "/dev/ttyN", "DOOR.SYS", "Socket I/O"}},
      {__LINE__, "DOOR.SYS on COM0:", "DOOR.SYS", CrLfJoined(doorSys),
       {"says a local call", "VANTOR_CONSOLE", "/dev/ttyN", "COM port", "not LOCAL or COM0"}},
      {__LINE__, "DOOR.SYS on COM0: with /dev/tty, standard input's terminal, named", "DOOR.SYS",
       CrLfJoined(doorSys), {"says a local call"}, "/dev/tty",
       "test_door: VANTOR_CONSOLE=/dev/tty is the caller's own line, never the sysop's terminal; the call "
       "goes on without one"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    ScratchDirectory scratch;
    scratch.Write(row.name, row.bytes);
    DoorLaunch launch = TestDoorLaunch(scratch, row.name);
    launch.line = DoorLaunch::Line::Stdio;
    launch.console = row.console;
    DoorProcess door(launch);
    EXPECT_EQ(door.WaitExit(5), 1);
    door.caller().Drain(0.1);
    EXPECT_EQ(door.caller().Output(), "") << "nothing is drawn";
    std::vector<std::string> err = SplitTextLines(door.Stderr());
    if (row.refused != nullptr) {
      ASSERT_EQ(err.size(), 2u) << door.Stderr();
      EXPECT_EQ(err[0], row.refused);
      err.erase(err.begin());
    }
    ASSERT_EQ(err.size(), 1u) << door.Stderr();
    EXPECT_EQ(err[0].rfind(std::string("test_door: ") + row.name + " (configuration line 1) says a local call",
                           0),
              0u)
        << err[0];
    EXPECT_TRUE(AppearInOrder(err[0], std::vector<std::string>(row.hints.begin(), row.hints.end())));
    EXPECT_EQ(err[0].find("--local"), std::string::npos) << err[0];
    EXPECT_EQ(err[0].find("stdio"), std::string::npos) << err[0];
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/VANTOR.ERR"));
  }
}

// A remote caller on stdio plays to the end, typing the keys of the sysop's
// console; returns what the caller's side received. The test door's own
// pass, the same for every way of naming (or refusing) the sysop's terminal.
std::string PlayRemoteCall(DoorProcess& door) {
  PtyEnd& line = door.caller();
  ReachNamePrompt(line);
  line.Send(kSysopKeys);
  line.Drain(0.5);
  line.Send("\x15Joe\r");
  EXPECT_TRUE(line.WaitFor("Leave with (Y/N/G): ")) << line.Output();
  line.Send("N");
  EXPECT_EQ(door.WaitExit(), 0) << door.Stderr();
  return line.Output();
}

// The sysop's terminal is never the caller's line, whichever way it is
// named: VANTOR_CONSOLE as /dev/tty, as the caller's own /dev/pts/N or as
// stdio, --local, and WWIV's DOOR32.SYS (comm type 0 for every caller). The
// caller receives exactly what it receives with no sysop's terminal at all
// (not one byte of the sysop's screen), no sysop key does anything, no shell
// starts, and the sysop is told in one line why the terminal was refused.
TEST(SysopTerminalRule, TheCallersOwnLineIsNeverTheSysopsTerminal) {
  std::vector<std::string> wwiv = SplitTextLines(FixtureBytes("dropfiles/door32-wwiv.sys"));
  wwiv[8] = "3600";  // an hour, in seconds
  std::vector<std::string> doorSys = SplitTextLines(FixtureBytes("core/DOOR.SYS"));
  doorSys[0] = "COM1:";
  struct File {
    const char* name;
    std::string bytes;
    size_t levelLine;    // 1-based
    size_t minutesLine;  // the time left (WWIV: in seconds)
  };
  const File kDoorSys{"DOOR.SYS", CrLfJoined(doorSys), 15, 19};
  const File kWwiv{"DOOR32.SYS", CrLfJoined(wwiv), 8, 9};
  const struct {
    int line;
    const char* rule;
    const File& file;
    std::optional<std::string> console;  // VANTOR_CONSOLE, unless `consoleIsLine`
    bool consoleIsLine;
    bool localFlag;
    const char* told;  // the sysop's line on stderr ("" none)
  } rows[] = {
      {__LINE__, "/dev/tty: the caller's pty", kDoorSys, "/dev/tty", false, false,
       "test_door: VANTOR_CONSOLE=/dev/tty is the caller's own line, never the sysop's terminal; the call "
       "goes on without one\n"},
      {__LINE__, "the caller's /dev/pts/N", kDoorSys, std::nullopt, true, false,
       "is the caller's own line, never the sysop's terminal; the call goes on without one\n"},
      {__LINE__, "/dev/stdin: the caller's pty", kDoorSys, "/dev/stdin", false, false,
       "is the caller's own line"},
      {__LINE__, "stdio", kDoorSys, "stdio", false, false,
       "test_door: VANTOR_CONSOLE=stdio: standard input and output are the caller's line, never the sysop's "
       "terminal; the call goes on without one\n"},
      {__LINE__, "--local", kDoorSys, std::nullopt, false, true,
       "test_door: --local: standard input and output are the caller's line"},
      {__LINE__, "WWIV's DOOR32.SYS, VANTOR_CONSOLE unset", kWwiv, std::nullopt, false, false, ""},
      {__LINE__, "WWIV's DOOR32.SYS, VANTOR_CONSOLE=stdio", kWwiv, "stdio", false, false,
       "test_door: VANTOR_CONSOLE=stdio: standard input and output are the caller's line"},
      {__LINE__, "WWIV's DOOR32.SYS, --local", kWwiv, std::nullopt, false, true,
       "test_door: --local: standard input and output are the caller's line"},
      {__LINE__, "WWIV's DOOR32.SYS, /dev/tty", kWwiv, "/dev/tty", false, false, "is the caller's own line"},
  };
  std::map<const File*, std::string> baseline;  // what the caller gets with no sysop's terminal
  for (const File* file : {&kDoorSys, &kWwiv}) {
    ScratchDirectory scratch;
    scratch.Write(file->name, file->bytes);
    DoorLaunch launch = TestDoorLaunch(scratch, file->name);
    launch.console = "none";
    DoorProcess door(launch);
    baseline[file] = PlayRemoteCall(door);
  }
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    ScratchDirectory scratch;
    scratch.Write(row.file.name, row.file.bytes);
    WriteMarkingShell(scratch);
    DoorLaunch launch = TestDoorLaunch(scratch, row.file.name);
    if (row.localFlag) launch.arguments.insert(launch.arguments.begin(), "--local");
    launch.console = row.console;
    launch.consoleIsLine = row.consoleIsLine;
    launch.environment = {{"SHELL", scratch.path() + "/shell.sh"}};
    DoorProcess door(launch);
    std::string received = PlayRemoteCall(door);

    EXPECT_EQ(received, baseline[&row.file]) << "the caller's side got other bytes than without a sysop";
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/SHELL-STARTED")) << "a shell was started";
    std::string err = door.Stderr();
    if (*row.told == '\0') {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(SplitTextLines(err).size(), 1u) << err;
      EXPECT_NE(err.find(row.told), std::string::npos) << err;
    }
    std::vector<std::string> before = SplitTextLines(row.file.bytes);
    std::vector<std::string> after = SplitTextLines(scratch.Read(row.file.name));
    ASSERT_GE(after.size(), row.file.minutesLine);
    EXPECT_EQ(after[row.file.levelLine - 1], before[row.file.levelLine - 1]) << "Right raised the level";
    EXPECT_LE(std::stoi(after[row.file.minutesLine - 1]), std::stoi(before[row.file.minutesLine - 1])) << "Up gave time";
  }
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

// --check names what VANTOR_CONSOLE is: none (and which none), no terminal
// at all, the caller's own line (which the door refuses), or a terminal it
// takes; a remote caller on COM1 in each.
TEST(SysopTerminalRule, CheckSaysWhatTheNamedTerminalIs) {
  int master = -1, slave = -1, otherMaster = -1, otherSlave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(openpty(&otherMaster, &otherSlave, nullptr, nullptr, nullptr), 0);
  const std::string linePath = ttyname(slave);
  const std::string otherPath = ttyname(otherSlave);
  ScratchDirectory scratch;
  scratch.Write("plain.txt", "not a terminal\n");
  std::vector<std::string> doorSys = SplitTextLines(FixtureBytes("core/DOOR.SYS"));
  doorSys[0] = "COM1:";
  scratch.Write("DOOR.SYS", CrLfJoined(doorSys));
  TestDoorLaunch(scratch, "DOOR.SYS");  // writes slambo.cfg
  const struct {
    int line;
    const char* rule;
    std::string console;  // VANTOR_CONSOLE ("" unset)
    std::string com1;     // VANTOR_COM1 ("" unset: stdio)
    int status;
    std::string says;
  } rows[] = {
      {__LINE__, "unset", "", "", 0, "OK       sysop's terminal: none (VANTOR_CONSOLE unset); "},
      {__LINE__, "none, said as none", "none", "", 0, "OK       sysop's terminal: none (VANTOR_CONSOLE=none); "},
      {__LINE__, "/dev/null is no terminal", "/dev/null", "", 1,
       "PROBLEM  sysop's terminal: VANTOR_CONSOLE names /dev/null, which is no terminal"
       " name the machine's own terminal (a /dev/ttyN), or none\n"},  // the hint, wrapped lines joined
      {__LINE__, "a plain file is no terminal", scratch.path() + "/plain.txt", "", 1,
       "PROBLEM  sysop's terminal: VANTOR_CONSOLE names " + scratch.path() + "/plain.txt, which is no terminal\n"},
      {__LINE__, "the caller's COM1 device", linePath, linePath, 1,
       "PROBLEM  sysop's terminal: VANTOR_CONSOLE names " + linePath +
           ", the caller's own line (COM1): the door refuses it\n"},
      {__LINE__, "a terminal of its own", otherPath, linePath, 0, "OK       sysop's terminal: " + otherPath + "\n"},
      {__LINE__, "a terminal the user cannot open", scratch.path() + "/no-such-tty", "", 1,
       "PROBLEM  sysop's terminal: VANTOR_CONSOLE names " + scratch.path() +
           "/no-such-tty, which this user cannot open\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    ProgramRun run = RunProgram(TEST_DOOR_BIN, {"--check", scratch.path() + "/slambo.cfg"},
                                {{"VANTOR_CONSOLE", row.console}, {"VANTOR_COM1", row.com1}});
    EXPECT_EQ(run.status, row.status) << run.out;
    EXPECT_TRUE(Reports(run.out, row.says));
  }
  for (int fd : {master, slave, otherMaster, otherSlave}) close(fd);
}

}  // namespace
