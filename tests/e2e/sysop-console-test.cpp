// The sysop's console end to end: the test door runs with the caller on one
// pty and the sysop's terminal on a second; the test presses the sysop's
// keys as a terminal sends them and reads the sysop's screen back through a
// small terminal of its own. F3/F4/F7 and the arrows reach the status line
// and the drop file, F9 darkens the local screen while the caller is served,
// F10 chats until Esc, F8 ends the call, F5 runs a shell and comes back, and
// a hang-up or SIGHUP shows "Carrier lost ..." and writes the drop file back.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <vantor/platform.h>

#include "support/pty-caller.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

// Key sequences of an xterm.
const std::string kF3 = "\x1bOR", kF4 = "\x1bOS", kF5 = "\x1b[15~", kF7 = "\x1b[18~";
const std::string kF8 = "\x1b[19~", kF9 = "\x1b[20~", kF10 = "\x1b[21~";
const std::string kUp = "\x1b[A", kDown = "\x1b[B", kRight = "\x1b[C", kLeft = "\x1b[D", kEsc = "\x1b";

// Enough of a terminal to read the door's frames: cursor positions, clear,
// CR and LF; colours and modes are skipped. The door writes single bytes
// per cell here (the C locale draws the PC's characters as their nearest ASCII).
class SysopScreen {
 public:
  SysopScreen() { Clear(); }
  void Feed(const std::string& all) {
    for (; fed_ < all.size(); ++fed_) Byte(uint8_t(all[fed_]));
  }
  // The row without its trailing blanks.
  std::string Row(int row) const {
    std::string text(cells_[row - 1], 80);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  bool Blank() const {
    for (int row = 1; row <= 25; ++row) {
      if (!Row(row).empty()) return false;
    }
    return true;
  }
  bool Shows(const std::string& text) const {
    for (int row = 1; row <= 25; ++row) {
      if (Row(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string All() const {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += Row(row) + "\n";
    return text;
  }

 private:
  enum class State { Ground, Escape, Csi };
  void Clear() {
    for (auto& row : cells_) std::fill(std::begin(row), std::end(row), ' ');
  }
  void Byte(uint8_t c) {
    switch (state_) {
      case State::Ground:
        if (c == 0x1b) {
          state_ = State::Escape;
        } else if (c == '\r') {
          col_ = 1;
        } else if (c == '\n') {
          row_ = std::min(row_ + 1, 25);
        } else if (c == '\b') {
          col_ = std::max(col_ - 1, 1);
        } else if (c >= 0x20) {
          if (col_ <= 80) cells_[row_ - 1][col_ - 1] = char(c);
          ++col_;
        }
        break;
      case State::Escape:
        state_ = c == '[' ? State::Csi : State::Ground;
        params_.clear();
        break;
      case State::Csi:
        if (c >= 0x30 && c <= 0x3f) {
          params_ += char(c);
          break;
        }
        if (c == 'H' || c == 'f') {
          size_t semicolon = params_.find(';');
          row_ = std::clamp(params_.empty() ? 1 : std::atoi(params_.c_str()), 1, 25);
          col_ = semicolon == std::string::npos ? 1 : std::atoi(params_.c_str() + semicolon + 1);
          col_ = std::clamp(col_, 1, 80);
        } else if (c == 'J' && params_ == "2") {
          Clear();
        }
        state_ = State::Ground;
        break;
    }
  }
  char cells_[25][80];
  int row_ = 1;
  int col_ = 1;
  State state_ = State::Ground;
  std::string params_;
  size_t fed_ = 0;
};

std::string DropFileLine(const std::string& text, int number) {
  std::vector<std::string> lines = SplitTextLines(text);
  return number <= int(lines.size()) ? lines[size_t(number - 1)] : "";
}

class SysopConsoleEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.Write("door.cfg", CrLfJoined({"DOOR.SYS", "Harbor BBS", "Jane", "Doe"}));
    scratch.Write("DOOR.SYS", FixtureBytes("core/DOOR.SYS"));
  }

  DoorLaunch Launch() const {
    DoorLaunch launch;
    launch.program = TEST_DOOR_BIN;
    launch.arguments = {"door.cfg"};
    launch.directory = scratch.path();
    launch.line = DoorLaunch::Line::Stdio;
    launch.sysopTerminal = true;
    launch.environment = {{"LC_ALL", "C"}, {"SHELL", "/bin/sh"}};
    return launch;
  }

  // Reads both terminals until `done` holds or the time runs out.
  bool Until(DoorProcess& process, const std::function<bool()>& done, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      screen.Feed(process.sysop().Output());
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      bool open = process.caller().fd() >= 0 || process.sysop().fd() >= 0;
      process.caller().Drain(0.02);
      process.sysop().Drain(0.02);
      if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool CallerSees(DoorProcess& process, const std::string& text, double seconds = 10) {
    return Until(process, [&] { return process.caller().Output().find(text) != std::string::npos; },
                 seconds);
  }
  bool SysopSees(DoorProcess& process, const std::function<bool()>& shown, double seconds = 10) {
    return Until(process, shown, seconds);
  }

  // Starts the door, answers its ANSI probe and waits for the name prompt
  // and the first status line.
  void Start(DoorProcess& process) {
    ASSERT_TRUE(CallerSees(process, "\x1b[6n")) << process.caller().Output();
    process.caller().Send("\x1b[12;40R");
    ASSERT_TRUE(CallerSees(process, "Your name: ")) << process.caller().Output();
    ASSERT_TRUE(SysopSees(process, [&] { return screen.Row(25).find("HOME=Help") != std::string::npos; }))
        << screen.All();
  }

  // Answers the door's two questions and waits for its end.
  void Finish(DoorProcess& process, const std::string& mode = "N") {
    process.caller().Send("Joe\r");
    ASSERT_TRUE(CallerSees(process, "Leave with (Y/N/G): ")) << process.caller().Output();
    process.caller().Send(mode);
    EXPECT_EQ(process.WaitExit(), 0);
  }

  ScratchDirectory scratch;
  SysopScreen screen;
};

TEST_F(SysopConsoleEndToEnd, ConsoleSwitchesShowTheirMarksAndGoBackInTheDropFile) {
  DoorProcess process(Launch());
  Start(process);
  process.sysop().Send(kF3 + kF4 + kF7);
  EXPECT_TRUE(SysopSees(process, [&] {
    return screen.Row(25) ==
           "  F3=Print[Y]  F4=Page[Y]  F5=Shell  F7=Alarm[Y]  F8=Dump  F9=Display  F10=Chat";
  })) << screen.All();
  Finish(process);
  std::string written = scratch.Read("DOOR.SYS");
  EXPECT_EQ(DropFileLine(written, 7), "Y");
  EXPECT_EQ(DropFileLine(written, 8), "Y");
  EXPECT_EQ(DropFileLine(written, 9), "Y");
  EXPECT_EQ(process.caller().Output().find("F3=Print"), std::string::npos)
      << "nothing of the legend goes to the caller";
}

TEST_F(SysopConsoleEndToEnd, ArrowKeysChangeTheStatusLineAndTheDropFile) {
  DoorProcess process(Launch());
  Start(process);
  process.sysop().Send(kUp + kUp + kUp + kDown + kRight + kRight + kLeft);
  // 60 minutes at entry, ten more from the sysop (one less if a minute turns).
  EXPECT_TRUE(SysopSees(process, [&] {
    std::string row = screen.Row(25);
    return row.find("Sec(0)=31") != std::string::npos &&
           (row.substr(70, 3) == " 70" || row.substr(70, 3) == " 69");
  })) << screen.All();
  Finish(process);
  std::string written = scratch.Read("DOOR.SYS");
  EXPECT_EQ(DropFileLine(written, 15), "31");
  std::string left = DropFileLine(written, 19);
  EXPECT_TRUE(left == "70" || left == "69") << left;
  EXPECT_EQ(process.caller().Output().find("Hello, Joe\x1b"), std::string::npos);
  EXPECT_NE(process.caller().Output().find("Hello, Joe"), std::string::npos)
      << "the arrows never reach the game";
}

TEST_F(SysopConsoleEndToEnd, F9DarkensTheLocalScreenWhileTheCallerIsServed) {
  DoorProcess process(Launch());
  Start(process);
  process.sysop().Send(kF9);
  ASSERT_TRUE(SysopSees(process, [&] { return screen.Blank(); })) << screen.All();
  // F10 is off with the display.
  process.sysop().Send(kF10);
  process.caller().Send("Joe\r");
  ASSERT_TRUE(CallerSees(process, "Leave with (Y/N/G): ")) << process.caller().Output();
  EXPECT_NE(process.caller().Output().find("Hello, Joe"), std::string::npos);
  EXPECT_EQ(process.caller().Output().find("Sysop CHAT"), std::string::npos);
  Until(process, [] { return false; }, 0.3);
  EXPECT_TRUE(screen.Blank()) << screen.All();
  // The display back: the status bar returns with the next frame.
  process.sysop().Send(kF9);
  EXPECT_TRUE(SysopSees(process, [&] { return screen.Row(25).find("HOME=Help") != std::string::npos; }))
      << screen.All();
  process.caller().Send("N");
  EXPECT_EQ(process.WaitExit(), 0);
}

TEST_F(SysopConsoleEndToEnd, F10ChatsUntilTheSysopsEsc) {
  DoorProcess process(Launch());
  Start(process);
  process.caller().Send("Jo");  // the game's answer, begun before the chat
  Until(process, [] { return false; }, 0.3);
  process.sysop().Send(kF10);
  ASSERT_TRUE(CallerSees(process, "Sysop CHAT active at ")) << process.caller().Output();
  ASSERT_TRUE(SysopSees(process, [&] { return screen.Row(1).rfind("Sysop CHAT active at ", 0) == 0; }))
      << screen.All();
  process.caller().Send("hi ");
  ASSERT_TRUE(SysopSees(process, [&] { return screen.Row(3) == "hi"; })) << screen.All();
  process.sysop().Send("yo");
  ASSERT_TRUE(SysopSees(process, [&] { return screen.Row(3) == "hi yo"; })) << screen.All();
  process.caller().Send(kEsc);  // the caller cannot end the chat
  Until(process, [] { return false; }, 0.3);
  EXPECT_EQ(process.caller().Output().find("Sysop CHAT ended"), std::string::npos);
  process.sysop().Send(kEsc);
  ASSERT_TRUE(CallerSees(process, "Sysop CHAT ended at ")) << process.caller().Output();
  // The game's input goes on where it was.
  process.caller().Send("e\r");
  ASSERT_TRUE(CallerSees(process, "Hello, Joe")) << process.caller().Output();
  ASSERT_TRUE(CallerSees(process, "Leave with (Y/N/G): ")) << process.caller().Output();
  process.caller().Send("N");
  EXPECT_EQ(process.WaitExit(), 0);
}

TEST_F(SysopConsoleEndToEnd, F8EndsTheCallWithTheFarewell) {
  DoorProcess process(Launch());
  Start(process);
  process.sysop().Send(kUp);
  Until(process, [] { return false; }, 0.3);
  process.sysop().Send(kF8);
  EXPECT_TRUE(CallerSees(process, "Thank you for using")) << process.caller().Output();
  EXPECT_EQ(process.WaitExit(), 0);
  std::string left = DropFileLine(scratch.Read("DOOR.SYS"), 19);
  EXPECT_TRUE(left == "65" || left == "64") << left;
}

TEST_F(SysopConsoleEndToEnd, F5RunsTheSysopsShellAndComesBack) {
  DoorProcess process(Launch());
  Start(process);
  process.sysop().Send(kF5);
  ASSERT_TRUE(CallerSees(process, "Sysop has exited to DOS ...")) << process.caller().Output();
  // The shell has the sysop's terminal; a change of directory there does not
  // move the door.
  process.sysop().Send("cd / && echo shell-$((6*7))\n");
  EXPECT_TRUE(Until(process, [&] {
    return process.sysop().Output().find("shell-42") != std::string::npos;
  })) << process.sysop().Output();
  process.sysop().Send("exit\n");
  ASSERT_TRUE(CallerSees(process, "I'm back. Thanks for waiting!")) << process.caller().Output();
  ASSERT_TRUE(CallerSees(process, "Press ENTER to continue")) << process.caller().Output();
  EXPECT_TRUE(SysopSees(process, [&] {
    return screen.Shows("I'm back. Thanks for waiting!") &&
           screen.Row(25).find("HOME=Help") != std::string::npos;
  })) << screen.All();
  process.sysop().Send(kUp);  // the keyboard is the door's again
  Until(process, [] { return false; }, 0.3);
  Finish(process);
  std::string left = DropFileLine(scratch.Read("DOOR.SYS"), 19);
  EXPECT_TRUE(left == "65" || left == "64") << left;
}

// The caller goes away at the name prompt: by hanging up, or by the BBS's SIGHUP.
class CarrierEndToEnd : public SysopConsoleEndToEnd,
                        public ::testing::WithParamInterface<bool> {};

TEST_P(CarrierEndToEnd, ShowsCarrierLostAndWritesTheDropFileBack) {
  DoorProcess process(Launch());
  Start(process);
  process.sysop().Send(kUp);
  Until(process, [] { return false; }, 0.3);
  if (GetParam()) {
    process.HangUp();
  } else {
    process.Signal(SIGHUP);
  }
  EXPECT_TRUE(SysopSees(process, [&] {
    return screen.Row(10) == std::string(19, ' ') + "Carrier lost ... Loading Harbor BBS";
  })) << screen.All();
  EXPECT_EQ(process.WaitExit(), 0);
  std::string left = DropFileLine(scratch.Read("DOOR.SYS"), 19);
  EXPECT_TRUE(left == "65" || left == "64") << left;
  EXPECT_FALSE(PathExists(scratch.path() + "/VANTOR.ERR"));
}

INSTANTIATE_TEST_SUITE_P(HangUpOrSighup, CarrierEndToEnd, ::testing::Bool());

// Super Slambo itself: the caller hangs up as soon as the match screen
// starts to arrive.
TEST_F(SysopConsoleEndToEnd, HangingUpDuringTheMatchScreenEndsTheGame) {
  DoorLaunch launch = Launch();
  DoorLaunch game = SlamboLaunch(scratch, FixtureBytes("core/DOOR.SYS"));
  launch.program = game.program;
  launch.arguments = game.arguments;
  DoorProcess process(launch);
  PtyEnd& line = process.caller();
  auto answer = [&](const std::string& prompt, const std::string& keys) {
    bool asked = CallerSees(process, prompt);
    line.Send(keys);
    return asked;
  };
  ASSERT_TRUE(CallerSees(process, "\x1b[6n")) << line.Output();
  line.Send("\x1b[1;1R");
  ASSERT_TRUE(CallerSees(process, "> to Exit")) << line.Output();
  process.sysop().Send(kUp);  // five minutes more, served at the next prompt
  line.Send(" ");
  ASSERT_TRUE(answer("Do you need instructions? (Y/N/<Q>uit) ", "n"));
  ASSERT_TRUE(answer("Does your TERM program receive ANSI Music? <y/N> : ", "n"));
  ASSERT_TRUE(answer("Would you like an ALIAS? (y/N) ", "n"));
  ASSERT_TRUE(answer("What is your age : ", "\r"));
  ASSERT_TRUE(answer("What is your weight : ", "\r"));
  ASSERT_TRUE(answer("What is your height : ", "\r"));
  ASSERT_TRUE(CallerSees(process, "CHALLENGER : ")) << line.Output();
  process.HangUp();
  EXPECT_TRUE(SysopSees(process, [&] {
    return screen.Row(10) == std::string(19, ' ') + "Carrier lost ... Loading Harbor BBS";
  })) << screen.All();
  EXPECT_EQ(process.WaitExit(), 0) << process.Stderr();
  std::string left = DropFileLine(scratch.Read("DOOR.SYS"), 19);
  EXPECT_TRUE(left == "65" || left == "64" || left == "63") << left;
  EXPECT_FALSE(PathExists(scratch.path() + "/VANTOR.ERR"));
}

}  // namespace
