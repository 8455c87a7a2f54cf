// The caller's screen as a terminal draws it, against the door's own local
// screen. The bytes the caller receives go to libvterm as the caller's
// terminal takes them: a BBS terminal (PC ANSI rules, code page 437) or a
// general one behind a BBS that passes the bytes through (xterm's rules, in
// code page 437 as PuTTY can be set, or in UTF-8 with the door's
// VANTOR_CALLER_CHARSET=utf8), 24 or 25 rows high; the sysop's terminal
// mirrors the local screen and goes to a second libvterm. Before the door
// starts, the caller's screen holds what the BBS showed. At the title, the
// registration, the match screen and the result, and under a framework text
// that scrolls, rows 1-23 (the door's text window) must hold the same
// characters in the same colours on both: a cell the caller sees differently
// from the sysop is a fault in what the door sends one of them.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

#include <vantor/platform.h>

#include "support/game-caller.h"
#include "support/pc-ansi-terminal.h"
#include "support/pty-caller.h"
#include "support/terminal-model.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

constexpr int kLocalRows = 25;
constexpr int kCols = 80;

// One kind of caller's terminal.
struct CallerKind {
  int line;
  const char* name;
  const char* why;
  TerminalRules rules;
  int rows;
  LineCharset charset;
};

const CallerKind kCallerKinds[] = {
    {__LINE__, "SyncTermAt25Rows", "a BBS terminal at its default size", TerminalRules::PcAnsi, 25,
     LineCharset::Cp437},
    {__LINE__, "PcAnsiAt24Rows", "a BBS terminal of 24 rows", TerminalRules::PcAnsi, 24,
     LineCharset::Cp437},
    {__LINE__, "XtermCp437At24Rows", "PuTTY set to code page 437: no home on a clear",
     TerminalRules::Xterm, 24, LineCharset::Cp437},
    {__LINE__, "XtermCp437At25Rows", "the same, 25 rows", TerminalRules::Xterm, 25, LineCharset::Cp437},
    {__LINE__, "XtermUtf8At24Rows", "an xterm behind a BBS that passes bytes through",
     TerminalRules::Xterm, 24, LineCharset::Utf8},
    {__LINE__, "XtermUtf8At25Rows", "the same, 25 rows", TerminalRules::Xterm, 25, LineCharset::Utf8},
    {__LINE__, "PcAnsiUtf8At24Rows", "a BBS terminal's rules in UTF-8", TerminalRules::PcAnsi, 24,
     LineCharset::Utf8},
    {__LINE__, "PcAnsiUtf8At25Rows", "the same, 25 rows", TerminalRules::PcAnsi, 25,
     LineCharset::Utf8},
};

// A kind by its name in the test's output.
void PrintTo(const CallerKind& kind, std::ostream* out) { *out << kind.name; }

// What the BBS left on the caller's screen: its menu, the cursor below it.
std::string BbsScreenBeforeTheDoor() {
  std::string screen;
  for (int row = 1; row <= 14; ++row) {
    screen += "Harbor BBS main menu, line " + std::to_string(row) + ": [D]oors [G]oodbye\r\n";
  }
  return screen;
}

class CallerScreenTest : public ::testing::TestWithParam<CallerKind> {
 protected:
  CallerScreenTest()
      : callerScreen(GetParam().rows, kCols, GetParam().rules, GetParam().charset) {
    callerScreen.Feed(BbsScreenBeforeTheDoor());
  }

  // The sysop's terminal in UTF-8, the caller's line in the kind's characters.
  void SetTerminals(DoorLaunch& launch) const {
    launch.sysopTerminal = true;
    launch.environment.push_back({"VANTOR_CHARSET", "utf8"});
    if (GetParam().charset == LineCharset::Utf8) {
      launch.environment.push_back({"VANTOR_CALLER_CHARSET", "utf8"});
    }
  }

  // Both screens once the door has gone quiet on both.
  void Settle(DoorProcess& door) {
    door.caller().Drain(0.3);
    door.sysop().Drain(0.3);
    callerScreen.FeedNew(door.caller().Output());
    localScreen.FeedNew(door.sysop().Output());
  }

  ScratchDirectory scratch;
  PcAnsiTerminal callerScreen;
  TerminalModel localScreen{kLocalRows, kCols};
};

TEST_P(CallerScreenTest, TheCallerSeesTheLocalScreensTextWindowThroughAGame) {
  SCOPED_TRACE(GetParam().line);
  DoorLaunch launch = SlamboLaunch(scratch, CrLfJoined(DoorSysLines()));
  SetTerminals(launch);
  DoorProcess door(launch);
  PtyEnd& line = door.caller();
  ASSERT_TRUE(line.WaitFor("\x1b[6n")) << line.Output();
  line.Send("\x1b[1;1R");  // an ANSI terminal answers the probe

  ASSERT_TRUE(line.WaitFor("> to Exit", 15));
  Settle(door);
  EXPECT_TRUE(SameTextWindow(callerScreen.model(), localScreen)) << "at the title";
  EXPECT_TRUE(localScreen.Shows("> to Exit")) << localScreen.All();

  line.Send(" ");
  ASSERT_TRUE(line.WaitFor("Do you need instructions? (Y/N/<Q>uit) ", 15));
  line.Send("n");
  ASSERT_TRUE(line.WaitFor("Does your TERM program receive ANSI Music? <y/N> : ", 15));
  line.Send("n");  // music would reach the caller's terminal only
  ASSERT_TRUE(line.WaitFor("Would you like an ALIAS? (y/N) ", 15));
  line.Send("n");
  ASSERT_TRUE(line.WaitFor("What is your age : ", 15));
  line.Send("\r");
  ASSERT_TRUE(line.WaitFor("What is your weight : ", 15));
  line.Send("\r");
  ASSERT_TRUE(line.WaitFor("What is your height : ", 15));
  Settle(door);
  EXPECT_TRUE(SameTextWindow(callerScreen.model(), localScreen)) << "at the registration";
  EXPECT_TRUE(localScreen.Shows("What is your height : ")) << localScreen.All();

  line.Mark();
  line.Send("\r");
  ASSERT_TRUE(line.WaitFor("Choose your hold (1 - I, <Q>uit, <X>Goodbye, <R>edraw) : ", 15));
  Settle(door);
  EXPECT_TRUE(SameTextWindow(callerScreen.model(), localScreen)) << "at the match screen";
  EXPECT_TRUE(localScreen.Shows("CHALLENGER : ")) << localScreen.All();

  ASSERT_TRUE(PlayUntilTheMatchEnds(line)) << line.SinceMark();
  Settle(door);
  EXPECT_TRUE(SameTextWindow(callerScreen.model(), localScreen)) << "at the result";
  EXPECT_TRUE(localScreen.Shows(" again? (Y/N)")) << localScreen.All();

  door.Signal(SIGTERM);
  EXPECT_EQ(door.WaitExit(), 0) << door.Stderr();
}

// Forty lines of framework text, some with an empty line behind them, run
// past row 23: both screens scroll rows 1-23 alike, line by line.
TEST_P(CallerScreenTest, FrameworkTextScrollsAlikeOnBothScreens) {
  SCOPED_TRACE(GetParam().line);
  DoorLaunch launch = TestDoorLaunch(scratch, "DOOR.SYS");
  scratch.Write("DOOR.SYS", CrLfJoined(DoorSysLines()));
  SetTerminals(launch);
  launch.environment.push_back({"TEST_DOOR_TEXT_LINES", "40"});
  DoorProcess door(launch);
  PtyEnd& line = door.caller();
  ASSERT_TRUE(line.WaitFor("\x1b[6n")) << line.Output();
  line.Send("\x1b[1;1R");
  ASSERT_TRUE(line.WaitFor("Your name: "));
  line.Send("Joe\r");
  ASSERT_TRUE(line.WaitFor("Leave with (Y/N/G): ", 15));
  Settle(door);
  EXPECT_TRUE(SameTextWindow(callerScreen.model(), localScreen)) << "under the text";
  // The text has scrolled: its last line stands above the question on row
  // 23, its first is gone.
  EXPECT_EQ(localScreen.Row(22).find("\u2502 Line 40 of 40: caf\u00e9 \u2550\u2550\u2550 bulletin"), 0u)
      << localScreen.All();
  EXPECT_EQ(localScreen.Row(23), "Leave with (Y/N/G):");
  EXPECT_FALSE(localScreen.Shows("Line 1 of 40")) << localScreen.All();

  line.Send("n");
  EXPECT_EQ(door.WaitExit(), 0) << door.Stderr();
}

// Each kind's test is named for the kind.
std::string KindName(const ::testing::TestParamInfo<CallerKind>& kind) { return kind.param.name; }

INSTANTIATE_TEST_SUITE_P(CallerTerminals, CallerScreenTest, ::testing::ValuesIn(kCallerKinds),
                         KindName);

}  // namespace
