// The caller's screen as a terminal draws it, against the door's own local
// screen. The bytes the caller receives go to libvterm as a PC ANSI terminal
// shows them (code page 437); the sysop's terminal mirrors the local screen
// and goes to a second libvterm. At the title, the registration, the match
// screen and the result, rows 1-23 (the door's text window) must hold the
// same characters in the same colours on both: a cell the caller sees
// differently from the sysop is a fault in what the door sends one of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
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

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kComparedRows = 23;  // the status line below is the sysop's alone
constexpr int kMostMismatchesShown = 12;

// One cell as a person sees it: the character, and its colours as a PC
// attribute (a terminal's default colours count as 7 on 0).
struct SeenCell {
  uint32_t ch;
  int attr;
};

SeenCell CellOf(const TerminalModel& model, int row, int col) {
  uint32_t ch = model.Char(row, col);
  return {ch == 0 ? ' ' : ch, model.PcAttribute(row, col)};
}

// A blank shows only its background; a character shows both colours and
// its blinking.
bool LooksTheSame(const SeenCell& a, const SeenCell& b) {
  if (a.ch != b.ch) return false;
  const bool blank = a.ch == ' ' || a.ch == 0xa0;
  if (blank) return (a.attr & 0x70) == (b.attr & 0x70);
  return a.attr == b.attr;
}

// Success when rows 1-23 look the same on both terminals; otherwise the
// first differing cells and both screens.
testing::AssertionResult SameTextWindow(const TerminalModel& callerScreen,
                                        const TerminalModel& localScreen) {
  std::ostringstream differences;
  int mismatches = 0;
  for (int row = 1; row <= kComparedRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      SeenCell seen = CellOf(callerScreen, row, col);
      SeenCell local = CellOf(localScreen, row, col);
      if (LooksTheSame(seen, local)) continue;
      if (++mismatches <= kMostMismatchesShown) {
        differences << "  row " << row << " col " << col << ": caller U+" << std::hex << seen.ch
                    << " attr " << seen.attr << ", local U+" << local.ch << " attr " << local.attr
                    << std::dec << "\n";
      }
    }
  }
  if (mismatches == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << mismatches << " cells differ:\n"
                                     << differences.str() << "the caller's screen:\n"
                                     << callerScreen.All() << "the local screen:\n"
                                     << localScreen.All();
}

class CallerScreenTest : public ::testing::Test {
 protected:
  DoorLaunch Launch() const {
    DoorLaunch launch = SlamboLaunch(scratch, CrLfJoined(DoorSysLines()));
    launch.sysopTerminal = true;
    launch.environment = {{"VANTOR_CHARSET", "utf8"}};
    return launch;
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
  TerminalModel localScreen{kRows, kCols};
};

TEST_F(CallerScreenTest, TheCallerSeesTheLocalScreensTextWindow) {
  DoorProcess door(Launch());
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

}  // namespace
