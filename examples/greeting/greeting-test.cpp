// The greeting door's tests: the whole door run inside the test program, as
// a door on Vantor is tested without a modem, a terminal or waiting. The
// caller is the framework's memory line (keys scripted to arrive at given
// seconds, the bytes the door sent taken back), the clock is the test clock
// (the door's waits move it on at once), and the door's files are written in
// a scratch directory.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <vantor/testing.h>  // the memory line, the test clock, ResetFrameworkForTest
#include <vantor/vantor.h>

using namespace vantor;

#include "greeting.h"

namespace {

// The framework as at the start of a run, on the test clock: a fixture
// calls this in SetUp.
void ResetVantor() {
  UseTestClock(2026, 12, 24, 10 * 3600.0);  // 12-24-2026 10:00:00
  ResetFrameworkForTest();  // the memory line, no sysop's terminal, every record fresh
  ResetTopTenState();
}

// DOOR32.SYS for a caller on a telnet line with an ANSI terminal and 60
// minutes left (the memory line stands in for the line).
const std::vector<std::string> kDoor32Sys = {"2",  "0",          "38400", "Test BBS 1.0",
                                             "7",  "Joe Caller", "Joey",  "50",
                                             "60", "1",          "1"};

class GreetingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetVantor();
    previous_ = std::filesystem::current_path();
    directory_ = std::filesystem::temp_directory_path() / ("greeting-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory_);
    std::filesystem::current_path(directory_);
    WriteLines("greeting.cfg", {"DOOR32.SYS", "Test BBS", "Sam", "Sysop"});
    WriteLines("DOOR32.SYS", kDoor32Sys);
    for (const char* file : {"GREETING.ANS", "GREETING.ASC"}) {
      std::filesystem::copy_file(std::filesystem::path(GREETING_FILES) / file, file);
    }
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }
  static void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    WriteWholeFile(path, text);
  }
  // Runs the door to its end and gives back its exit status.
  static int RunDoor() {
    try {
      RunGreeting({"greeting.cfg"});
    } catch (const ProgramExit& exit) {
      return exit.status;
    }
  }
  // The local screen's rows as text (what the sysop's terminal would show).
  static std::string LocalScreenText() {
    std::string text;
    for (int row = 1; row <= kScreenRows; ++row) text += ScreenRowText(row) + "\n";
    return text;
  }

  std::filesystem::path previous_;
  std::filesystem::path directory_;
};

TEST_F(GreetingTest, TheAnswerGoesOnTheTopTenListAndTheCallerIsThanked) {
  SerialScriptInput("\x1b[1;1R", 1);  // the terminal answers the ANSI probe
  SerialScriptInput("25", 3);         // two digits end the answer
  SerialScriptInput("\r", 5);         // Press ENTER under the screen file
  SerialScriptInput("y", 6);          // yes, the top-ten list
  SerialScriptInput("\r", 7);         // Press ENTER under the list
  EXPECT_EQ(RunDoor(), 0);

  std::string sent = SerialTakeOutput();
  EXPECT_NE(sent.find("Joe Caller"), std::string::npos);
  EXPECT_NE(sent.find("Welcome to the Greeting door!"), std::string::npos);  // GREETING.ANS
  EXPECT_NE(ReadWholeFile("GREETING.BUL").find(" 25 ,Joe Caller"), std::string::npos);
  EXPECT_NE(LocalScreenText().find("Thank you for using Greeting"), std::string::npos)
      << LocalScreenText();
  // The drop file goes back with the minutes left: 60 at entry, under one
  // minute of the test clock spent.
  EXPECT_EQ(SplitTextLines(ReadWholeFile("DOOR32.SYS"))[8], "60");
}

TEST_F(GreetingTest, ACallerWhoTypesNothingIsSentBackAfterTheKeyboardTimeout) {
  SerialScriptInput("\x1b[1;1R", 1);
  EXPECT_EQ(RunDoor(), 0);  // 60 s for the answer, then 120 s idle at a pause
  std::string sent = SerialTakeOutput();
  EXPECT_NE(sent.find("Keyboard timeout after 2.0 minutes"), std::string::npos);
  EXPECT_NE(sent.find("Thank you for using "), std::string::npos);
  // The door left at the pause under its screen file, before the list.
  EXPECT_FALSE(PathExists("GREETING.BUL"));
  // Three minutes of the test clock went by.
  EXPECT_EQ(SplitTextLines(ReadWholeFile("DOOR32.SYS"))[8], "57");
}

}  // namespace
