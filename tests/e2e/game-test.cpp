// Super Slambo as a caller plays it: the real door on a pty with the shipped
// screens and comments, a configuration and a DOOR.SYS in a scratch
// directory; a whole game from the title through one match to 500 points
// and the exit, once for an ANSI caller with music and once for a plain
// caller. Nothing is seeded: the test types holds until the match ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/game-caller.h"
#include "support/pty-caller.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

// DOOR.SYS for a remote caller on COM1 with 60 minutes left; some lines in
// forms the door writes back differently ("08", "12/21/26").
std::string DoorSys(bool ansi) {
  return CrLfJoined(DoorSysLines(
      {{3, "08"}, {17, "12/21/26"}, {20, ansi ? "GR" : "NG"}, {35, "Sam Sysop"}}));
}

class GameEndToEnd : public ::testing::TestWithParam<bool> {
 protected:

  // Marks, sends, and waits for the text.
  static bool Answer(PtyEnd& line, const std::string& wanted, const std::string& keys) {
    if (!line.WaitFor(wanted, 15)) return false;
    line.Mark();
    line.Send(keys);
    return true;
  }

  ScratchDirectory scratch;
};

TEST_P(GameEndToEnd, WholeGame) {
  const bool ansi = GetParam();
  DoorProcess door(SlamboLaunch(scratch, DoorSys(ansi)));
  PtyEnd& line = door.caller();

  // The ANSI probe, answered by an ANSI terminal only.
  ASSERT_TRUE(line.WaitFor("\x1b[6n")) << line.Output();
  if (ansi) line.Send("\x1b[1;1R");
  line.Mark();
  ASSERT_TRUE(Answer(line, "> to Exit", " ")) << line.Output();
  ASSERT_TRUE(Answer(line, "Do you need instructions? (Y/N/<Q>uit) ", "n"));
  EXPECT_NE(line.Output().find("BELT UNCLAIMED"), std::string::npos);
  ASSERT_TRUE(Answer(line, "Does your TERM program receive ANSI Music? <y/N> : ", ansi ? "y" : "n"));
  if (ansi) {
    ASSERT_TRUE(Answer(line, "Do you want to receive ANSI music? : ", "y"));
  }
  ASSERT_TRUE(Answer(line, "Would you like an ALIAS? (y/N) ", "n"));
  ASSERT_TRUE(Answer(line, "What is your age : ", "\r"));
  ASSERT_TRUE(Answer(line, "What is your weight : ", "\r"));
  ASSERT_TRUE(Answer(line, "What is your height : ", "\r"));

  // The match: holds until the result screen.
  ASSERT_TRUE(line.WaitFor("Choose your hold (1 - I, <Q>uit, <X>Goodbye, <R>edraw) : "));
  std::string matchScreen = line.SinceMark();
  ASSERT_TRUE(PlayUntilTheMatchEnds(line)) << line.SinceMark();
  std::string result = line.SinceMark();
  const bool won = result.find(" John Smith has defeated ") != std::string::npos;

  line.Mark();
  line.Send("n");
  if (!won) {
    ASSERT_TRUE(line.WaitFor(" I knowt youse wuz skeert uv me "));
    ASSERT_TRUE(Answer(line, "to Continue", " "));
  }
  ASSERT_TRUE(Answer(line, " Would you like to see the List of Champions? <Y/N> : ", "y"));
  ASSERT_TRUE(line.WaitFor("to Continue"));
  std::string list = line.SinceMark();
  line.Mark();
  line.Send(" ");
  ASSERT_TRUE(line.WaitFor("Thank you for using "));
  EXPECT_EQ(door.WaitExit(), 0) << door.Stderr();

  // What the caller saw.
  const std::string today = DateText();
  EXPECT_NE(matchScreen.find("Harbor BBS Presents Super Slambo v3.2"), std::string::npos);
  EXPECT_NE(matchScreen.find("CHALLENGER : "), std::string::npos);
  EXPECT_NE(matchScreen.find(" 1 - The Claw        7 - Jump off Rope        D - Kick in Groin"),
            std::string::npos);
  EXPECT_NE(matchScreen.find("John Smith"), std::string::npos);
  EXPECT_NE(matchScreen.find("5' 11"), std::string::npos);
  EXPECT_NE(result.find("You chose \""), std::string::npos);
  EXPECT_NE(result.find(won ? " The New World's Champion " : " Anytime youse wants sum mo, Ima here "),
            std::string::npos);
  EXPECT_NE(list.find("SUPER SLAMBO"), std::string::npos);
  EXPECT_NE(list.find(" defeated "), std::string::npos);
  EXPECT_NE(list.find(today), std::string::npos);
  const std::string& all = line.Output();
  if (ansi) {
    EXPECT_NE(matchScreen.find("\x1b[2;2f"), std::string::npos);  // placed by cursor sequences
    EXPECT_NE(matchScreen.find("\x1b[Mt160 l4 O2G8G8G8"), std::string::npos);  // the intro tune
    EXPECT_NE(result.find(won ? "\x1b[MMB L16 T185" : "\x1b[Mt195 o1"), std::string::npos);
    EXPECT_NE(list.find("\x1b[1;34m defeated "), std::string::npos);  // the ANSI list
  } else {
    EXPECT_EQ(all.find("\x1b[2J"), std::string::npos);  // screens cleared with form feeds
    EXPECT_EQ(all.find("\x1b[2;2f"), std::string::npos);
    EXPECT_EQ(all.find("\x1b[M"), std::string::npos);   // no music
    EXPECT_EQ(list.find("\x1b[1;34m"), std::string::npos);  // the plain list
  }

  // The files left behind.
  std::string loser;
  if (won) {
    EXPECT_EQ(scratch.Read("LASTCHMP.DAT"), "John Smith\r\n");
  } else {
    size_t end = result.find(" has defeated John Smith ");
    ASSERT_NE(end, std::string::npos);
    std::string champion = scratch.Read("LASTCHMP.DAT");
    ASSERT_GT(champion.size(), 2u);
    champion.resize(champion.size() - 2);
    EXPECT_EQ(result.substr(end - champion.size(), champion.size()), champion);
  }
  std::vector<std::string> ansiList = SplitTextLines(scratch.Read("CHAMPS.ANS"));
  std::vector<std::string> plainList = SplitTextLines(scratch.Read("CHAMPS.ASC"));
  ASSERT_EQ(ansiList.size(), 8u);
  ASSERT_EQ(plainList.size(), 8u);
  EXPECT_EQ(ansiList[0], "\x1b[2J");
  EXPECT_EQ(plainList[0], "\f");
  EXPECT_NE(plainList[7].find("JOHN SMITH"), std::string::npos);
  EXPECT_NE(plainList[7].find(" on " + today + "   \xC4> "), std::string::npos);
  std::string log = scratch.Read("SLAMBO.LOG");
  EXPECT_EQ(log.find("\"John Smith\",1,\"" + today + "\",\""), 0u) << log;
  EXPECT_EQ(SplitTextLines(log).size(), 1u);
  EXPECT_EQ(scratch.Read("USERS/JOHNSMIT.USR"), "\"John Smith\",\"25\",\"185\",\"5' 11\"\"\r\n");

  // DOOR.SYS written back whole, in the door's own forms, with the time left.
  std::vector<std::string> doorSys = SplitTextLines(scratch.Read("DOOR.SYS"));
  ASSERT_EQ(doorSys.size(), 52u);
  EXPECT_EQ(doorSys[2], "8");
  EXPECT_EQ(doorSys[9], "John Smith");
  EXPECT_EQ(doorSys[16], "12-21-26");
  int minutesLeft = std::stoi(doorSys[18]);
  EXPECT_LE(minutesLeft, 60);
  EXPECT_GE(minutesLeft, 58);
  EXPECT_EQ(doorSys[19], ansi ? "GR" : "NG");
}

INSTANTIATE_TEST_SUITE_P(Callers, GameEndToEnd, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& caller) {
                           return caller.param ? std::string("AnsiCallerWithMusic")
                                               : std::string("PlainCaller");
                         });

}  // namespace
