// The two example doors as a door author builds them (examples-build.sh:
// against a staged install, with find_package and with one pkg-config
// command line), played on a pty as a BBS runs them: with a DOOR.SYS on the
// door's standard input and output, and with a DOOR32.SYS naming an
// inherited socket. What the caller sees is judged through a terminal
// emulator, by its cells and colours; what the BBS gets back, by the drop
// file and the door's own files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <vantor/platform.h>

#include "support/pc-ansi-terminal.h"
#include "support/pty-caller.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

const std::string kDoors = EXAMPLE_DOORS_DIR;
const std::string kGreeting = kDoors + "/cmake/greeting/greeting";
const std::string kGreetingByPkgConfig = kDoors + "/pkg-config/greeting";
const std::string kGreetingFiles = kDoors + "/cmake/greeting";
const std::string kHiLo = kDoors + "/cmake/hi-lo/hi-lo";

// Key sequences of an xterm, as the sysop's terminal sends them.
const std::string kUp = "\x1b[A", kF8 = "\x1b[19~";

// DOOR32.SYS of a BBS that hands the caller over on an inherited socket
// (descriptor 5): emulation `emulation` (1 ANSI, 0 plain), `minutes` left.
std::string Door32Sys(const std::string& minutes, const std::string& emulation) {
  return CrLfJoined({"2", "5", "38400", "Harbor BBS 1.0", "7", "Joe Caller", "Joey", "50", minutes,
                    emulation, "3"});
}

// Line `number` (1-based) of a drop file, "" past its end.
std::string DropFileLine(const std::string& text, int number) {
  std::vector<std::string> lines = SplitTextLines(text);
  return number <= static_cast<int>(lines.size()) ? lines[static_cast<size_t>(number - 1)] : "";
}

// One run of an example door: the process, the caller's terminal and (when
// the sysop has one) the sysop's, both read while the test waits.
class ExampleRun {
 public:
  explicit ExampleRun(const DoorLaunch& launch) : process_(launch), sysop_(launch.sysopTerminal) {}
  DoorProcess& process() { return process_; }
  const PcAnsiTerminal& screen() const { return callerScreen_; }
  const PcAnsiTerminal& sysopScreen() const { return sysopScreen_; }

  // Reads both terminals until `done` holds; false when the time ran out.
  bool Until(const std::function<bool()>& done, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      Sync();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      bool open = process_.caller().fd() >= 0;
      process_.caller().Drain(0.02);
      if (sysop_) process_.sysop().Drain(0.02);
      if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Waits until the caller has been sent `text` since the last Mark.
  bool CallerGets(const std::string& text, double seconds = 10) {
    return Until([&] { return process_.caller().SinceMark().find(text) != std::string::npos; },
                 seconds);
  }
  // Waits until the caller's screen shows `text` on some row.
  bool CallerSees(const std::string& text, double seconds = 10) {
    return Until([&] { return callerScreen_.FindRow(text) > 0; }, seconds);
  }
  void Mark() { process_.caller().Mark(); }
  // Sends the caller's keys.
  void Type(const std::string& keys) { process_.caller().Send(keys); }
  // Plays the caller's end of the ANSI probe (answered or not) and marks.
  void ProbeAnswered(bool answer) {
    ASSERT_TRUE(CallerGets("\x1b[6n")) << process_.caller().Output();
    if (answer) Type("\x1b[12;40R");
    Mark();
  }

 private:
  // Plays what arrived since the last call into the two terminals.
  void Sync() {
    callerScreen_.FeedNew(process_.caller().Output());
    if (sysop_) sysopScreen_.FeedNew(process_.sysop().Output());
  }

  DoorProcess process_;
  bool sysop_;
  PcAnsiTerminal callerScreen_;
  PcAnsiTerminal sysopScreen_;
};

class ExampleDoorsTest : public ::testing::Test {
 protected:
  // A door directory with the door's configuration and the BBS's drop file.
  DoorLaunch Launch(const std::string& program, const std::string& configName,
                    const std::vector<std::string>& configLines) const {
    scratch.Write(configName, CrLfJoined(configLines));
    DoorLaunch launch;
    launch.program = program;
    launch.arguments = {configName};
    launch.directory = scratch.path();
    launch.environment = {{"LC_ALL", "C"}};  // the sysop's terminal gets code page 437
    return launch;
  }
  // The greeting door's --check of `config`, in a folder with its two
  // screen files (greeting.cfg names DOOR.SYS); its status and what it printed.
  struct CheckRun {
    int status;
    std::string out;
  };
  CheckRun CheckGreetingFolder(const std::string& config) const {
    for (const char* file : {"GREETING.ANS", "GREETING.ASC"}) {
      scratch.Write(file, ReadWholeFile(kGreetingFiles + "/" + file));
    }
    DoorLaunch launch = Launch(kGreeting, "greeting.cfg", {"DOOR.SYS", "Harbor BBS", "Jane", "Doe"});
    launch.arguments = {"--check", config};
    launch.line = DoorLaunch::Line::None;
    launch.console = std::nullopt;
    DoorProcess check(launch);
    int status = check.WaitExit();
    return {status, check.Stderr()};
  }
  ScratchDirectory scratch;
};

// ---------------------------------------------------------------------------
// The greeting door

struct GreetingRow {
  int line;
  const char* rule;
  std::string program;
  bool door32;       // DOOR32.SYS on a socket, else DOOR.SYS on stdio
  bool ansi;         // the caller's terminal answers the ANSI probe
};

const GreetingRow kGreetingRows[] = {
    {__LINE__, "find_package build, DOOR.SYS, an ANSI caller: GREETING.ANS", kGreeting, false, true},
    {__LINE__, "find_package build, DOOR32.SYS socket, a plain caller: GREETING.ASC", kGreeting,
     true, false},
    {__LINE__, "the one-line pkg-config build, DOOR.SYS, an ANSI caller", kGreetingByPkgConfig,
     false, true},
};

TEST_F(ExampleDoorsTest, GreetingGreetsAsksShowsItsScreenEntersTheScoreAndLeaves) {
  for (const GreetingRow& row : kGreetingRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    for (const char* file : {"GREETING.ANS", "GREETING.ASC"}) {
      scratch.Write(file, ReadWholeFile(kGreetingFiles + "/" + file));
    }
    if (PathExists(scratch.path() + "/GREETING.BUL")) RemoveFile(scratch.path() + "/GREETING.BUL");
    std::string dropName = row.door32 ? "DOOR32.SYS" : "DOOR.SYS";
    std::string dropFile = row.door32 ? Door32Sys("45", row.ansi ? "1" : "0")
                                      : FixtureBytes("core/DOOR.SYS");
    scratch.Write(dropName, dropFile);
    DoorLaunch launch = Launch(row.program, "greeting.cfg", {dropName, "Harbor BBS", "Jane", "Doe"});
    launch.line = row.door32 ? DoorLaunch::Line::Socket : DoorLaunch::Line::Stdio;
    ExampleRun run(launch);
    const PcAnsiTerminal& screen = run.screen();

    // The greeting by name and the one question.
    run.ProbeAnswered(row.ansi);
    ASSERT_TRUE(run.CallerSees("calling BBSes?")) << run.process().caller().Output();
    int greetingRow = screen.FindRow("Hello, Joe Caller, and welcome to Harbor BBS!");
    ASSERT_GT(greetingRow, 0) << screen.Text();
    int questionRow = screen.FindRow("How many years have you been calling BBSes?");
    EXPECT_EQ(questionRow, greetingRow + 2);
    if (row.ansi) {
      EXPECT_EQ(screen.ColorOf(greetingRow, "Hello"), (TerminalColor{14, 0}));
      EXPECT_EQ(screen.ColorOf(greetingRow, "Joe Caller"), (TerminalColor{11, 0}));
      EXPECT_EQ(screen.ColorOf(greetingRow, "Harbor BBS"), (TerminalColor{13, 0}));
      EXPECT_EQ(screen.ColorOf(questionRow, "BBSes"), (TerminalColor{14, 0}));  // the { pair
      EXPECT_EQ(screen.ColorOf(questionRow, "How"), (TerminalColor{10, 0}));
    }

    // Two digits end the answer; the screen file follows with its pause.
    run.Mark();
    run.Type("12");
    ASSERT_TRUE(run.CallerGets("to Continue")) << run.process().caller().Output();
    int welcomeRow = screen.FindRow("Welcome to the Greeting door!");
    ASSERT_GT(welcomeRow, 0);
    if (row.ansi) {
      EXPECT_EQ(screen.RowText(welcomeRow - 1), "╔" + [] {
        std::string bar;
        for (int i = 0; i < 38; ++i) bar += "═";
        return bar;
      }() + "╗");
      EXPECT_EQ(screen.ColorAt(welcomeRow - 1, 1), (TerminalColor{14, 1}));
      EXPECT_EQ(screen.ColorOf(welcomeRow, "Welcome"), (TerminalColor{15, 1}));
    } else {
      EXPECT_EQ(screen.RowText(welcomeRow), "|      Welcome to the Greeting door!   |");
      EXPECT_EQ(screen.RowText(welcomeRow - 1), "+" + std::string(38, '-') + "+");
    }
    int lastLine = screen.FindRow("Every caller's answer goes on the top-ten list.");
    EXPECT_EQ(lastLine, welcomeRow + 3);
    EXPECT_EQ(screen.FindRow("You have been calling for 12 years."), lastLine + 2)
        << screen.Text();

    // The score, the offer of the list and the list itself.
    run.Mark();
    run.Type("\r");
    ASSERT_TRUE(run.CallerGets("Would you like to see the Top Ten List? [Y/n]"));
    run.Mark();
    run.Type("y");
    ASSERT_TRUE(run.CallerGets("to Continue")) << run.process().caller().Output();
    int titleRow = screen.FindRow("Greeting Top Ten Scores");
    ASSERT_GT(titleRow, 0);
    int firstPlace = screen.FindRow("Joe Caller");
    EXPECT_GT(firstPlace, titleRow);
    EXPECT_NE(screen.RowText(firstPlace).find("12"), std::string::npos) << screen.RowText(firstPlace);
    if (row.ansi) {
      EXPECT_EQ(screen.ColorOf(firstPlace, "Joe Caller").fg, 12);  // place 1 in red
    }

    // The farewell, and what the BBS and the next caller find.
    run.Mark();
    run.Type("\r");
    EXPECT_TRUE(run.CallerGets("Thank you for using "));
    EXPECT_EQ(run.process().WaitExit(), 0) << run.process().Stderr();
    EXPECT_NE(scratch.Read("GREETING.BUL").find(" 12 ,Joe Caller"), std::string::npos)
        << scratch.Read("GREETING.BUL");
    EXPECT_TRUE(PathExists(scratch.path() + "/GREETING.BLT"));
    EXPECT_TRUE(PathExists(scratch.path() + "/GREETINGG.BLT"));
    std::string written = scratch.Read(dropName);
    std::string minutesLeft = DropFileLine(written, row.door32 ? 9 : 19);
    std::string entry = row.door32 ? "45" : "60";
    std::string lessOne = row.door32 ? "44" : "59";  // a minute of the clock may pass
    EXPECT_TRUE(minutesLeft == entry || minutesLeft == lessOne) << written;
    EXPECT_FALSE(PathExists(scratch.path() + "/VANTOR.ERR"));
  }
}

// A door of four configuration lines and two screen files passes --check:
// the framework's check asks for the settings and files this door names,
// not the game's.
TEST_F(ExampleDoorsTest, GreetingsCheckFindsItsFolderInOrder) {
  scratch.Write("DOOR.SYS", FixtureBytes("core/DOOR.SYS"));
  const CheckRun run = CheckGreetingFolder("greeting.cfg");
  const std::string& out = run.out;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(out.find("PROBLEM"), std::string::npos) << out;
  EXPECT_NE(out.find("OK       configuration file greeting.cfg: BBS Harbor BBS, sysop Jane Doe\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("OK       game files: all 2 in the door folder\n"), std::string::npos) << out;
  EXPECT_NE(out.find("OK       door folder: this user may write it (VANTOR.ERR)\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("SLAMBO"), std::string::npos) << "the game's files are no other door's" << out;
}

// A configuration file that is not there: the hint says how to mend it
// without naming the game's set-up program.
TEST_F(ExampleDoorsTest, GreetingsCheckNamesNoOtherDoorsSetUp) {
  const CheckRun run = CheckGreetingFolder("missing.cfg");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.out.find("configuration file missing.cfg"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("slambo"), std::string::npos) << run.out;
}

// ---------------------------------------------------------------------------
// The Hi-Lo game

// A door that names no files of its own: --check says nothing of game
// files, and checks the folder all the same.
TEST_F(ExampleDoorsTest, HiLosCheckSaysNothingOfGameFilesItHasNone) {
  scratch.Write("DOOR.SYS", FixtureBytes("core/DOOR.SYS"));
  DoorLaunch launch = Launch(kHiLo, "hi-lo.cfg", {"DOOR.SYS", "Harbor BBS", "Jane", "Doe", "30"});
  launch.arguments = {"--check", "hi-lo.cfg"};
  launch.line = DoorLaunch::Line::None;
  launch.console = std::nullopt;
  DoorProcess check(launch);
  EXPECT_EQ(check.WaitExit(), 0) << check.Stderr();
  const std::string out = check.Stderr();
  EXPECT_EQ(out.find("game files"), std::string::npos) << out;
  EXPECT_NE(out.find("OK       door folder: this user may write it (VANTOR.ERR)\n"), std::string::npos)
      << out;
}

// The minutes a prompt "Guess k of 7 (m minutes left):" shows.
int PromptMinutes(const std::string& prompt) {
  return std::stoi(prompt.substr(prompt.rfind('(') + 1));
}

// Plays a round's guesses from guess `first` on, halving 1-100, until the
// round ends; returns the minutes left that guess `first`'s prompt showed.
int PlayRoundByHalving(ExampleRun& run, int first = 1) {
  int low = 1, high = 100, firstMinutes = -1;
  for (int guess = first; guess <= 7; ++guess) {
    const std::string prompt = "Guess " + std::to_string(guess) + " of 7 (";
    bool shown = run.Until([&] {
      const std::string since = run.process().caller().SinceMark();
      size_t at = since.find(prompt);
      return at != std::string::npos && since.find("minutes left): ", at) != std::string::npos;
    });
    if (!shown) {
      ADD_FAILURE() << "no prompt " << prompt << run.process().caller().SinceMark();
      return firstMinutes;
    }
    int row = run.screen().FindRow(prompt);
    if (guess == first) firstMinutes = PromptMinutes(run.screen().RowText(row));
    int number = (low + high) / 2;
    run.Mark();
    run.Type(number == 100 ? "100" : std::to_string(number) + "\r");  // three digits end by themselves
    bool answered = run.Until([&] {
      const std::string answer = run.process().caller().SinceMark();
      return answer.find("Higher!") != std::string::npos ||
             answer.find("Lower!") != std::string::npos || answer.find("Right!") != std::string::npos;
    });
    if (!answered) {
      ADD_FAILURE() << "no answer to " << number;
      return firstMinutes;
    }
    const std::string answer = run.process().caller().SinceMark();
    if (answer.find("Right!") != std::string::npos) return firstMinutes;
    if (answer.find("Higher!") != std::string::npos) low = number + 1;
    if (answer.find("Lower!") != std::string::npos) high = number - 1;
  }
  EXPECT_TRUE(run.CallerGets("Out of guesses: it was "));
  return firstMinutes;
}

// The minutes left on the sysop's status line (row 25, columns 71-73).
int StatusLineMinutes(const PcAnsiTerminal& sysop) {
  std::string row = sysop.RowText(25);
  return row.size() >= 73 ? std::atoi(row.substr(70, 3).c_str()) : -1;
}

TEST_F(ExampleDoorsTest, HiLoShowsTheMinutesTheSysopGivesAndIsEndedBySysopKeyF8) {
  scratch.Write("DOOR.SYS", FixtureBytes("core/DOOR.SYS"));
  DoorLaunch launch = Launch(kHiLo, "hi-lo.cfg", {"DOOR.SYS", "Harbor BBS", "Jane", "Doe", "30"});
  launch.line = DoorLaunch::Line::Stdio;
  launch.sysopTerminal = true;
  ExampleRun run(launch);
  run.ProbeAnswered(true);

  // The sysop's screen shows the game with the status line under it.
  ASSERT_TRUE(run.Until([&] { return run.sysopScreen().RowText(24).find("Hi-Lo 1.0") != std::string::npos; }))
      << run.sysopScreen().RowText(24);
  EXPECT_NE(run.sysopScreen().RowText(24).find("Joe Caller"), std::string::npos);

  int minutes = PlayRoundByHalving(run);
  ASSERT_TRUE(minutes == 60 || minutes == 59) << minutes;  // a minute of the clock may pass
  EXPECT_GT(run.screen().FindRow("Right! That is"), 0);  // halving wins within 7 guesses
  ASSERT_TRUE(run.CallerGets("Play again? [Y/n] "));

  // Up at the sysop's keyboard while the game waits: five more minutes, on
  // the status line at once and in the game's next prompt.
  run.process().sysop().Send(kUp);
  ASSERT_TRUE(run.Until([&] {
    int shown = StatusLineMinutes(run.sysopScreen());
    return shown == minutes + 5 || shown == minutes + 4;
  })) << run.sysopScreen().RowText(25);
  run.Mark();
  run.Type("y");
  ASSERT_TRUE(run.CallerGets("minutes left): "));
  int row = run.screen().FindRow("Guess 1 of 7 (");
  ASSERT_GT(row, 0);
  EXPECT_GT(row, run.screen().FindRow("Right! That is"));  // the new round's prompt
  std::string prompt = run.screen().RowText(row);
  EXPECT_TRUE(prompt == "Guess 1 of 7 (" + std::to_string(minutes + 5) + " minutes left):" ||
              prompt == "Guess 1 of 7 (" + std::to_string(minutes + 4) + " minutes left):")
      << prompt;

  // F8 throws the caller out with the farewell; the BBS gets the minutes back.
  run.Mark();
  run.process().sysop().Send(kF8);
  EXPECT_TRUE(run.CallerGets("Thank you for using "));
  EXPECT_EQ(run.process().WaitExit(), 0) << run.process().Stderr();
  int farewell = run.screen().FindRow("Thank you for using Hi-Lo");
  ASSERT_GT(farewell, 0);
  EXPECT_EQ(run.screen().ColorOf(farewell, "Hi-Lo").fg, 12);
  std::string left = DropFileLine(scratch.Read("DOOR.SYS"), 19);
  EXPECT_TRUE(left == std::to_string(minutes + 5) || left == std::to_string(minutes + 4)) << left;
}

TEST_F(ExampleDoorsTest, HiLoOnADoor32SocketCountsASlowGuessAndStopsWhenTheMinutesRunShort) {
  scratch.Write("DOOR32.SYS", Door32Sys("2", "1"));
  // Configuration line 5: a guess may take one second.
  DoorLaunch launch = Launch(kHiLo, "hi-lo.cfg", {"DOOR32.SYS", "Harbor BBS", "Jane", "Doe", "1"});
  launch.line = DoorLaunch::Line::Socket;
  ExampleRun run(launch);
  run.ProbeAnswered(true);

  // The first guess is let run out: it is gone, the second prompt follows.
  ASSERT_TRUE(run.CallerGets("minutes left): "));
  int row = run.screen().FindRow("Guess 1 of 7 (");
  ASSERT_GT(row, 0);
  std::string first = run.screen().RowText(row);
  EXPECT_TRUE(first == "Guess 1 of 7 (2 minutes left):" || first == "Guess 1 of 7 (1 minutes left):")
      << first;
  ASSERT_TRUE(run.CallerGets("Too slow: that guess is gone.", 5));
  EXPECT_EQ(run.screen().ColorOf(run.screen().FindRow("Too slow"), "Too slow").fg, 12);

  // Six guesses by halving; then no new round with two minutes left.
  PlayRoundByHalving(run, 2);
  ASSERT_TRUE(run.CallerGets("minutes left: that was the last round."));
  EXPECT_TRUE(run.CallerGets("Your score: "));
  EXPECT_EQ(run.process().caller().Output().find("Play again?"), std::string::npos);
  EXPECT_EQ(run.process().WaitExit(), 0) << run.process().Stderr();
  std::string left = DropFileLine(scratch.Read("DOOR32.SYS"), 9);
  EXPECT_TRUE(left == "2" || left == "1") << left;
}

}  // namespace
