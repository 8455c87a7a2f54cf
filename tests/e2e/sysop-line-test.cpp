// The sysop hears of every failure, and the caller of none of it. A door
// that cannot start leaves one line for the sysop naming the file: on
// standard error when that is the BBS's log, in VANTOR.ERR when standard
// error is the caller's pty (a BBS that runs the door on a pty gives it all
// three descriptors), and in the system log either way. The caller then
// reads one sentence, that the door cannot start; a sysop's terminal named
// as stdio draws nothing before the drop file says where the caller is.
// The door runs with /dev/log bound to the test's socket (a mount
// namespace of its own), so its real syslog(3) calls are what is judged.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/pcboard-files.h"
#include "support/pty-caller.h"
#include "support/system-log.h"
#include "support/terminal-model.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

// The one sentence the caller reads when the door cannot start.
const std::string kCannotStart =
    "This door cannot start now (the sysop finds why in VANTOR.ERR and the system log).\r\n";

struct FailureRow {
  int line;
  const char* rule;
  std::vector<std::string> arguments;              // the door's command line
  std::vector<std::pair<std::string, std::string>> files;  // written to the door folder
  std::string sysopLine;                           // what the sysop is told, without the line end
  // VANTOR_CONSOLE: stdio, the caller's under a BBS (a local call, which
  // stdio would play, is tried with none named).
  std::optional<std::string> console = "stdio";
};

// Every way a start-up can fail before the call begins.
std::vector<FailureRow> FailureRows() {
  std::vector<std::string> door32 = SplitTextLines(FixtureBytes("dropfiles/door32-synchronet.sys"));
  door32[0] = "0";  // comm type 0, not WWIV's: a local call
  door32[1] = "0";
  std::vector<std::string> fiftyOne = DoorSysLines();
  fiftyOne.resize(51);
  auto config = [](const std::string& dropFile) {
    return std::pair<std::string, std::string>{"slambo.cfg", CrLfJoined({dropFile, "Harbor BBS", "Jane", "Doe"})};
  };
  return {
      {__LINE__, "no configuration named", {}, {},
       "test_door: no configuration file is named on the command line (test_door --help shows how to call "
       "the door)"},
      {__LINE__, "a missing configuration", {"nosuch.cfg"}, {},
       "test_door: nosuch.cfg (configuration file): No such file or directory"},
      {__LINE__, "a drop file of no known kind", {"slambo.cfg"}, {config("CALLER.TXT")},
       "test_door: CALLER.TXT (configuration line 1): no drop file of a known kind"},
      {__LINE__, "a DOOR.SYS too short to read", {"slambo.cfg"}, {config("DOOR.SYS"), {"DOOR.SYS", "COM1:\r\n"}},
       "test_door: DOOR.SYS (configuration line 1): shorter than 12 bytes, so it describes no caller"},
      {__LINE__, "a DOOR.SYS of 51 lines", {"slambo.cfg"},
       {config("DOOR.SYS"), {"DOOR.SYS", CrLfJoined(fiftyOne)}},
       "test_door: DOOR.SYS (configuration line 1): 51 lines, 52 needed"},
      {__LINE__, "PCBOARD.SYS without its PCBOARD.DAT", {"slambo.cfg"},
       {config("PCBOARD.SYS"), {"PCBOARD.SYS", PcboardSysRecord()}},
       "test_door: PCBOARD.DAT"},
      {__LINE__, "a DOOR32.SYS of comm type 0 and no sysop's terminal", {"slambo.cfg"},
       {config("DOOR32.SYS"), {"DOOR32.SYS", CrLfJoined(door32)}},
       "test_door: DOOR32.SYS (configuration line 1) says a local call", std::nullopt},
  };
}

// The launch of the test door for a row: the caller on stdio, a sysop's
// terminal named stdio (the caller's under a BBS), /dev/log the test's.
DoorLaunch FailureLaunch(const ScratchDirectory& scratch, const FailureRow& row, const SystemLogSocket& log) {
  for (const auto& [name, bytes] : row.files) scratch.Write(name, bytes);
  DoorLaunch launch;
  launch.program = TEST_DOOR_BIN;
  launch.arguments = row.arguments;
  launch.directory = scratch.path();
  launch.line = DoorLaunch::Line::Stdio;
  launch.console = row.console;
  launch.systemLogSocket = log.path();
  return launch;
}

// The message of the system log that carries `text` from process `pid`, as
// syslog(3) sends it: an error of the user facility (<11>), the program's
// name and pid, the text.
testing::AssertionResult SystemLogHas(SystemLogSocket& log, pid_t pid, const std::string& text) {
  const std::string tag = "test_door[" + std::to_string(pid) + "]: ";
  std::string all;
  for (const std::string& message : log.Messages()) {
    size_t at = message.find(tag);
    if (message.rfind("<11>", 0) == 0 && at != std::string::npos &&
        message.compare(at + tag.size(), text.size(), text) == 0) {
      return testing::AssertionSuccess();
    }
    all += message + "\n";
  }
  return testing::AssertionFailure() << "no error of " << tag << text << " in the system log:\n" << all;
}

// True when some line of VANTOR.ERR ends with `text` after a date and time.
bool ErrorLogHas(const ScratchDirectory& scratch, const std::string& text) {
  if (!std::filesystem::exists(scratch.path() + "/VANTOR.ERR")) return false;
  for (const std::string& line : SplitTextLines(scratch.Read("VANTOR.ERR"))) {
    // "12-25-2026 21:00:00 test_door: ..."
    if (line.size() > 20 && line[2] == '-' && line[13] == ':' && line.compare(20, text.size(), text) == 0) {
      return true;
    }
  }
  return false;
}

// Standard error a pipe, the BBS's log: the line is there, and in the system
// log; the caller receives nothing at all and VANTOR.ERR has no such line.
TEST(SysopLine, AStartUpFailureIsTheSysopsOnStandardErrorAndTheSystemLog) {
  for (const FailureRow& row : FailureRows()) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    ScratchDirectory scratch;
    SystemLogSocket log(scratch.path() + "/log.sock");
    DoorProcess door(FailureLaunch(scratch, row, log));
    int status = door.WaitExit(10);
    if (status == 125) GTEST_SKIP() << "no mount namespace here for the test's /dev/log";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(door.caller().Output(), "") << "the caller received part of the failure";
    std::vector<std::string> err = SplitTextLines(door.Stderr());
    ASSERT_EQ(err.size(), 1u) << door.Stderr();
    EXPECT_EQ(err[0].rfind(row.sysopLine, 0), 0u) << err[0];
    EXPECT_TRUE(SystemLogHas(log, door.pid(), err[0].substr(std::string("test_door: ").size())));
    EXPECT_FALSE(ErrorLogHas(scratch, err[0])) << "standard error had it already";
  }
}

// Standard error the caller's pty: the sysop's line goes to VANTOR.ERR and
// the system log, naming the file; the caller reads only the one sentence.
TEST(SysopLine, AStartUpFailureWithStandardErrorOnTheCallersPtyGoesToVantorErr) {
  for (const FailureRow& row : FailureRows()) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    ScratchDirectory scratch;
    SystemLogSocket log(scratch.path() + "/log.sock");
    DoorLaunch launch = FailureLaunch(scratch, row, log);
    launch.stderrOnLine = true;
    DoorProcess door(launch);
    int status = door.WaitExit(10);
    if (status == 125) GTEST_SKIP() << "no mount namespace here for the test's /dev/log";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(door.caller().Output(), kCannotStart);
    EXPECT_TRUE(ErrorLogHas(scratch, row.sysopLine)) << (std::filesystem::exists(scratch.path() + "/VANTOR.ERR")
                                                             ? scratch.Read("VANTOR.ERR")
                                                             : "no VANTOR.ERR");
    EXPECT_TRUE(SystemLogHas(log, door.pid(), row.sysopLine.substr(std::string("test_door: ").size())));
  }
}

// With --local, standard input and output are the sysop's terminal: the
// failure is drawn there, and its line on standard error (the same
// terminal) is the sysop's, not VANTOR.ERR's.
TEST(SysopLine, WithLocalTheFailureIsDrawnOnTheSysopsTerminal) {
  ScratchDirectory scratch;
  SystemLogSocket log(scratch.path() + "/log.sock");
  FailureRow row = FailureRows()[1];  // a missing configuration
  DoorLaunch launch = FailureLaunch(scratch, row, log);
  launch.arguments.insert(launch.arguments.begin(), "--local");
  launch.stderrOnLine = true;
  DoorProcess door(launch);
  PtyEnd& terminal = door.caller();
  if (!terminal.WaitFor("\xe2\x96\x88", 5) && door.WaitExit(0) == 125) {  // the banner's blocks
    GTEST_SKIP() << "no mount namespace here for the test's /dev/log";
  }
  terminal.Send("\r");  // ends the banner's pause
  ASSERT_TRUE(terminal.WaitFor("Aborting.......")) << terminal.Output();
  TerminalModel screen(25, 80);
  screen.Feed(terminal.Output());
  EXPECT_EQ(screen.Row(2), "File not found  Aborting.......") << screen.All();
  EXPECT_EQ(door.WaitExit(15), 1);
  EXPECT_NE(terminal.Output().find(row.sysopLine + "\n"), std::string::npos) << terminal.Output();
  EXPECT_EQ(terminal.Output().find(kCannotStart), std::string::npos);
  EXPECT_FALSE(ErrorLogHas(scratch, row.sysopLine));
}

}  // namespace
