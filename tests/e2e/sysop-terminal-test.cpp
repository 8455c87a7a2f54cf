// The sysop's terminal as sysops have it today, end to end: the test door
// with the caller on one pty and the sysop's terminal on a second pty of
// 80 x 24 (xterm, PuTTY, ssh), 80 x 25 or 100 x 30, resized between, read
// back as cells through a terminal that is not ours (libvterm). Nothing is
// drawn outside the terminal, no line wraps, nothing scrolls; after
// SIGWINCH, the shell (F5) and the local display coming back (F9) the
// terminal is repainted in full, whatever else wrote on it.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <vantor/platform.h>

#include "support/pty-caller.h"
#include "support/terminal-model.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

const std::string kHome = "\x1b[H", kF5 = "\x1b[15~", kF9 = "\x1b[20~";

// Rows of "%" over a terminal of rows x cols, where another program (or the
// terminal's own reflow) wrote.
std::string Scribble(int rows, int cols) {
  std::string scribble = "\x1b[0m";
  for (int row = 1; row <= rows; ++row) {
    scribble += "\x1b[" + std::to_string(row) + ";1H" + std::string(size_t(cols), '%');
  }
  return scribble + "\x1b[H";
}

class SysopTerminalEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { scratch.Write("DOOR.SYS", FixtureBytes("core/DOOR.SYS")); }

  // Starts the door with the sysop's terminal at rows x cols.
  void Start(int rows, int cols) {
    DoorLaunch launch = TestDoorLaunch(scratch, "DOOR.SYS");
    launch.line = DoorLaunch::Line::Stdio;
    launch.sysopTerminal = true;
    launch.sysopRows = rows;
    launch.sysopCols = cols;
    launch.environment = {{"LC_ALL", "C.UTF-8"}, {"SHELL", "/bin/sh"}};
    process = std::make_unique<DoorProcess>(launch);
    screen = std::make_unique<TerminalModel>(rows, cols);
    larger = std::make_unique<TerminalModel>(rows + 6, cols + 6);
    ASSERT_TRUE(process->caller().WaitFor("\x1b[6n")) << process->caller().Output();
    process->caller().Send("\x1b[12;40R");
    ASSERT_TRUE(process->caller().WaitFor("Your name: ")) << process->caller().Output();
    ASSERT_TRUE(Until([&] { return screen->Shows("Your name:") && !screen->Row(std::min(rows, 24)).empty(); }))
        << screen->All();
  }

  // Reads the sysop's terminal into both models until `done` holds.
  bool Until(const std::function<bool()>& done, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      screen->FeedNew(process->sysop().Output());
      larger->FeedNew(process->sysop().Output());
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      process->caller().Drain(0.02);
      process->sysop().Drain(0.02);
    }
  }
  // Lets whatever is on its way arrive.
  void Settle() { Until([] { return false; }, 0.3); }

  // Another program writes all over the sysop's terminal.
  void WriteOnTheTerminal() {
    WriteOnTheTerminal(Scribble(screen->rows(), screen->cols()));
    std::string full(size_t(screen->cols()), '%');
    ASSERT_TRUE(Until([&] { return screen->Row(screen->rows()) == full; })) << screen->All();
  }
  void WriteOnTheTerminal(const std::string& bytes) {
    int fd = open(ptsname(process->sysop().fd()), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
  }

  // The sysop's window gets a new size and the door is told by SIGWINCH.
  void Resize(int rows, int cols) {
    process->sysop().SetSize(rows, cols);
    screen->Resize(rows, cols);
    larger->Resize(rows + 6, cols + 6);
    larger->Feed("\x1b[2J");  // past the terminal's edge is the test's, blank
    process->Signal(SIGWINCH);
  }

  // Nothing past the terminal's edge (the larger model shows what would
  // have been drawn there or wrapped), nothing scrolled, and none of the
  // "%" another program wrote.
  testing::AssertionResult Clean() {
    for (int row = 1; row <= larger->rows(); ++row) {
      for (int col = 1; col <= larger->cols(); ++col) {
        if (row <= screen->rows() && col <= screen->cols()) continue;
        // The terminal's last cell is drawn by inserting a blank before it,
        // which on the larger model pushes the old last cell one further.
        if (row == screen->rows() && col == screen->cols() + 1) continue;
        uint32_t c = larger->Char(row, col);
        if (c != 0 && c != ' ') {
          return testing::AssertionFailure() << "drawn outside the terminal at row " << row << " col "
                                             << col << "\n" << larger->All();
        }
      }
    }
    if (screen->ScrolledLines() != scrolledBefore || larger->ScrolledLines() != largerScrolledBefore) {
      return testing::AssertionFailure() << "the terminal scrolled\n" << screen->All();
    }
    if (screen->Shows("%")) return testing::AssertionFailure() << "not repainted\n" << screen->All();
    return testing::AssertionSuccess();
  }

  // The caller answers and leaves; the door ends.
  void Finish() {
    process->caller().Send("Joe\r");
    ASSERT_TRUE(process->caller().WaitFor("Leave with (Y/N/G): ")) << process->caller().Output();
    process->caller().Send("N");
    EXPECT_EQ(process->WaitExit(), 0) << process->Stderr();
  }

  // What scrolled so far was not the door's (the sysop's shell).
  void ForgetScrolling() {
    scrolledBefore = screen->ScrolledLines();
    largerScrolledBefore = larger->ScrolledLines();
  }

  ScratchDirectory scratch;
  int scrolledBefore = 0;
  int largerScrolledBefore = 0;
  std::unique_ptr<DoorProcess> process;
  std::unique_ptr<TerminalModel> screen;
  std::unique_ptr<TerminalModel> larger;
};

// The key legend's two rows as the door draws them on an 80 x 25 screen.
const std::string kLegendFunctionKeys =
    "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat";

TEST_F(SysopTerminalEndToEnd, EachSizeShowsWhatFitsAndAResizeRepaintsInFull) {
  Start(24, 80);
  // 80 x 24: rows 1-23 and the status bar's first row, nothing else.
  EXPECT_TRUE(Clean());
  std::string statusRow = screen->Row(24);
  EXPECT_NE(statusRow.find("Joe Caller"), std::string::npos) << screen->All();
  EXPECT_EQ(screen->Row(1), "Welcome to the test door!") << "no row moved up";
  const std::string textRow23 = screen->Row(23);
  process->sysop().Send(kHome);  // the legend: both rows, on the terminal's last two
  ASSERT_TRUE(Until([&] { return screen->Row(24) == kLegendFunctionKeys; })) << screen->All();
  Settle();
  EXPECT_TRUE(Clean());
  std::string legendRow = screen->Row(23);
  EXPECT_NE(legendRow.find("↑ = Add Time"), std::string::npos) << screen->All();
  EXPECT_EQ(screen->PcAttribute(23, 1), 0x4e) << "the node in 14 on 4, as on row 24 of the PC";
  EXPECT_EQ(screen->PcAttribute(23, 4), 0x70) << "the keys in 0 on 7";
  EXPECT_EQ(screen->PcAttribute(24, 3), 0x70);
  EXPECT_EQ(screen->Row(1), "Welcome to the test door!") << "no row moved up";

  // 100 x 30: the whole screen at the top left, the rest blank.
  WriteOnTheTerminal();
  Resize(30, 100);
  ASSERT_TRUE(Until([&] { return screen->Row(25) == kLegendFunctionKeys && !screen->Shows("%"); }))
      << screen->All();
  Settle();
  EXPECT_TRUE(Clean());
  EXPECT_EQ(screen->Row(24), legendRow);
  for (int row = 26; row <= 30; ++row) EXPECT_EQ(screen->Row(row), "") << row;

  // 80 x 25: all of it.
  WriteOnTheTerminal();
  Resize(25, 80);
  ASSERT_TRUE(Until([&] { return screen->Row(25) == kLegendFunctionKeys && !screen->Shows("%"); }))
      << screen->All();
  Settle();
  EXPECT_TRUE(Clean());
  EXPECT_EQ(screen->Row(24), legendRow);

  // And back to 80 x 24, where the legend takes the last two rows again.
  WriteOnTheTerminal();
  Resize(24, 80);
  ASSERT_TRUE(Until([&] {
    return screen->Row(23) == legendRow && screen->Row(24) == kLegendFunctionKeys && !screen->Shows("%");
  })) << screen->All();
  Settle();
  EXPECT_TRUE(Clean());
  // HOME again: text row 23 and the status bar's first row in their places
  // (its clocks may have moved on meanwhile).
  process->sysop().Send(kHome);
  ASSERT_TRUE(Until([&] { return screen->Row(24).find("Joe Caller") != std::string::npos; })) << screen->All();
  Settle();
  EXPECT_EQ(screen->Row(23), textRow23) << screen->All();
  Finish();
}

TEST_F(SysopTerminalEndToEnd, AfterTheShellTheTerminalIsRepaintedInFull) {
  Start(25, 80);
  process->sysop().Send(kF5);
  ASSERT_TRUE(process->caller().WaitFor("Sysop has exited to DOS ...")) << process->caller().Output();
  // The shell writes all over the terminal.
  process->sysop().Send("i=0; while [ $i -lt 30 ]; do printf '%0100d\\n' 0 | tr 0 %; i=$((i+1)); done\n");
  ASSERT_TRUE(Until([&] { return screen->Row(10) == std::string(80, '%'); })) << screen->All();
  Settle();
  ForgetScrolling();
  process->sysop().Send("exit\n");
  ASSERT_TRUE(process->caller().WaitFor("Press ENTER to continue")) << process->caller().Output();
  ASSERT_TRUE(Until([&] { return screen->Shows("I'm back. Thanks for waiting!") && !screen->Shows("%"); }))
      << screen->All();
  Settle();
  EXPECT_TRUE(Clean());
  EXPECT_NE(screen->Row(25).find("HOME=Help"), std::string::npos) << screen->All();
  Finish();
}

TEST_F(SysopTerminalEndToEnd, TheLocalDisplayComesBackRepaintedInFull) {
  Start(25, 80);
  process->sysop().Send(kF9);
  ASSERT_TRUE(Until([&] { return screen->Blank(); })) << screen->All();
  // Meanwhile another program writes on the dark terminal.
  WriteOnTheTerminal();
  ASSERT_TRUE(Until([&] { return screen->Shows("%"); })) << screen->All();
  process->sysop().Send(kF9);
  ASSERT_TRUE(Until([&] { return screen->Row(25).find("HOME=Help") != std::string::npos && !screen->Shows("%"); }))
      << screen->All();
  Settle();
  EXPECT_TRUE(Clean());
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(screen->Row(row), "") << "row " << row << " is blank on both";
  Finish();
}

enum class Drawn { Utf8, Ascii, Cp437 };

// Super Slambo's title screen (frames and the logo's blocks) on the sysop's
// terminal of a door started with LANG=C, as a BBS run as a service starts
// it: VANTOR_CHARSET names the character set in any letter case; an unknown
// value is named once on stderr and the locale (no UTF-8: ASCII) decides.
TEST(SysopCharsetEndToEnd, LangCWithEachCharsetSetting) {
  const struct {
    int line;
    const char* charset;  // nullptr: unset
    Drawn drawn;
  } rows[] = {
      {__LINE__, "utf8", Drawn::Utf8},   {__LINE__, "UTF8", Drawn::Utf8},
      {__LINE__, "utf-8", Drawn::Utf8},  {__LINE__, "UTF-8", Drawn::Utf8},
      {__LINE__, "cp437", Drawn::Cp437}, {__LINE__, "Cp437", Drawn::Cp437},
      {__LINE__, "ascii", Drawn::Ascii}, {__LINE__, "ASCII", Drawn::Ascii},
      {__LINE__, nullptr, Drawn::Ascii}, {__LINE__, "latin-1", Drawn::Ascii},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line);
    ScratchDirectory scratch;
    DoorLaunch launch = SlamboLaunch(scratch, FixtureBytes("core/DOOR.SYS"));
    launch.sysopTerminal = true;
    launch.environment = {{"LANG", "C"}, {"LC_ALL", "C"}};
    if (row.charset != nullptr) launch.environment.push_back({"VANTOR_CHARSET", row.charset});
    DoorProcess door(launch);
    ASSERT_TRUE(door.caller().WaitFor("\x1b[6n")) << door.caller().Output();
    door.caller().Send("\x1b[1;1R");
    ASSERT_TRUE(door.caller().WaitFor("> to Exit")) << door.caller().Output();
    door.sysop().Drain(0.3);
    const std::string& sent = door.sysop().Output();
    TerminalModel screen(25, 80);
    screen.Feed(sent);
    switch (row.drawn) {
      case Drawn::Utf8:
        EXPECT_TRUE(screen.Shows("██") && screen.Shows("══")) << screen.All();
        break;
      case Drawn::Ascii:
        EXPECT_TRUE(screen.Shows("##") && screen.Shows("--")) << screen.All();
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](char c) { return uint8_t(c) >= 0x80; }), 0)
            << "ASCII alone";
        break;
      case Drawn::Cp437:
        EXPECT_NE(sent.find("\xdb\xdb"), std::string::npos) << "the PC's own bytes";
        EXPECT_EQ(sent.find("█"), std::string::npos);
        break;
    }
    door.Signal(SIGTERM);
    EXPECT_EQ(door.WaitExit(), 0);
    std::string said = door.Stderr();
    if (row.charset != nullptr && row.line == rows[9].line) {
      EXPECT_EQ(said, "slambo: VANTOR_CHARSET=latin-1 is none of utf8, utf-8, cp437, ascii; the locale decides\n");
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

}  // namespace
