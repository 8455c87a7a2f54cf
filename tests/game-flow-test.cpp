// The game from start to every exit, run in-process on the memory line with
// a configuration and a DOOR.SYS in a scratch directory; and the reading of
// the game's configuration fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "game/game.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

TEST(ConfigFieldsTest, Reading) {
  struct Row {
    int line;
    std::vector<std::string> lines;
    std::vector<std::string> fields;
  } rows[] = {
      {__LINE__, {"CHAMPS.ANS", "CHAMPS.ASC", "Y", "0", "10", "Y"},
       {"CHAMPS.ANS", "CHAMPS.ASC", "Y", "0", "10", "Y"}},
      // Commas separate fields within a line; blanks around are dropped.
      {__LINE__, {" a.ans , a.asc", "n,0", "5", "N", "extra"}, {"a.ans", "a.asc", "n", "0", "5", "N"}},
      // A quoted field may hold commas.
      {__LINE__, {"\"/bbs/x,y.ans\"", "b", "", "0", "-3", ""}, {"/bbs/x,y.ans", "b", "", "0", "-3", ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(ReadConfigFields(row.lines, 6), row.fields);
  }
}

TEST(ConfigFieldsTest, TooFewFieldsReadPastTheEnd) {
  ExpectRunTimeError([&] { ReadConfigFields({"a", "b", "c", "d", "e"}, 6); }, kErrInputPastEnd);
}

// DOOR.SYS for a remote caller on COM1 with 60 minutes left.
std::string DoorSys(const std::string& name, int level, bool ansi) {
  return CrLfJoined(DoorSysLines({{10, name}, {15, std::to_string(level)}, {20, ansi ? "GR" : "NG"}}));
}

// Where `text` lands for an ANSI caller: row, column, colours.
std::string At(int row, int col, int fg, int bg, const std::string& text) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f" + ColorPrefix(fg, bg) + text;
}

// The same text centred on its row.
std::string Centred(int row, int fg, int bg, const std::string& text) {
  return At(row, (80 - static_cast<int>(text.size())) / 2, fg, bg, text);
}

std::string DataFile(const std::string& name) {
  std::string path = std::string(SLAMBO_DATA_DIR) + "/" + name;
  return ReadWholeFile(path);
}

class GameFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VANTOR_CONSOLE", "none", 1);
    ResetDoorState();
    for (const char* name : {"SLAMBO.ANS", "SLAMBO.ASC", "INSTRUCT.ANS", "INSTRUCT.ASC"}) {
      scratch.Write(name, DataFile(name));
    }
    scratch.Write("COMMENT.DAT", CommentRecordFromText("The crowd goes wild!"));
    WriteConfig({"CHAMPS.ANS", "CHAMPS.ASC", "Y", "0", "10", "Y"});
    scratch.Write("DOOR.SYS", DoorSys("John Smith", 20, true));
  }
  void TearDown() override { CloseComments(); }

  void WriteConfig(const std::vector<std::string>& gameLines) {
    std::vector<std::string> lines = {"DOOR.SYS", "Harbor", "Sam", "Sysop"};
    lines.insert(lines.end(), gameLines.begin(), gameLines.end());
    scratch.Write("slambo.cfg", CrLfJoined(lines));
  }

  // Runs the game with the caller's answers: the ANSI probe is answered
  // (when `ansi`) and the rest arrives after it. Returns the exit status.
  int Play(const std::string& answers, bool ansi = true) {
    if (ansi) SerialScriptInput("\x1b[1;1R", 0.5);
    SerialScriptInput(answers, 3);
    int status = RunUntilExit([] { PlayGame({"slambo.cfg"}); });
    sent = SerialTakeOutput();
    return status;
  }

  static std::string Holds() {
    std::string keys;
    for (int i = 0; i < 500; ++i) keys += "123456789ABCDEFGHI"[i % 18];
    return keys;
  }

  ScratchDirectory scratch;
  std::string sent;
};

// A whole game: title, no instructions, music, registration, one match to
// 500 points, no second match, no list; every file left behind.
TEST_F(GameFlowTest, WholeGame) {
  // Title key, no instructions, music yes and yes, no alias, three defaults.
  EXPECT_EQ(Play(" nyyn\r\r\r" + Holds()), 0);
  EXPECT_EQ(caller.ansiDetected, -1);
  EXPECT_TRUE(game.musicOn);
  EXPECT_EQ(door.doorName, "Super Slambo");
  EXPECT_EQ(input.keyTimeoutSeconds, 180);
  EXPECT_EQ(game.minimumSecurityLevel, 10);

  for (const std::string& piece : {
           std::string("\x1b[6n"),
           std::string("Reigning Champion : "),
           std::string("Do you need instructions? (Y/N/<Q>uit) "),
           std::string("Does your TERM program receive ANSI Music? <y/N> : "),
           std::string("Do you want to receive ANSI music? : "),
           std::string("Would you like an ALIAS? (y/N) "),
           std::string("Harbor Presents Super Slambo v3.2"),
           std::string("\x1b[Mt160 l4"),
           std::string(" has defeated "),
           std::string(" Would you like to see the List of Champions? <Y/N> : "),
       }) {
    EXPECT_NE(sent.find(piece), std::string::npos) << piece;
  }
  EXPECT_EQ(Count(sent, "Choose your hold (1 - I, <Q>uit, <X>Goodbye, <R>edraw) : ") > 10, true);
  // The belt went to the winner, both lists and the log have their lines.
  std::string champion = match.challengerWon ? "John Smith" : match.opponent.name;
  EXPECT_EQ(scratch.Read("LASTCHMP.DAT"), champion + "\r\n");
  EXPECT_EQ(SplitTextLines(scratch.Read("CHAMPS.ANS")).size(), 8u);
  EXPECT_EQ(SplitTextLines(scratch.Read("CHAMPS.ASC")).size(), 8u);
  EXPECT_EQ(scratch.Read("SLAMBO.LOG").find("\"John Smith\",1,\"12-21-2026\",\"10:00:0"), 0u);
  EXPECT_EQ(scratch.Read("USERS/JOHNSMIT.USR"), "\"John Smith\",\"25\",\"185\",\"5' 11\"\"\r\n");
  std::vector<std::string> doorSys = SplitTextLines(scratch.Read("DOOR.SYS"));
  ASSERT_EQ(doorSys.size(), 52u);
  EXPECT_EQ(doorSys[9], "John Smith");
  EXPECT_LE(std::stoi(doorSys[18]), 60);
}

// The questions after a match, each answer echoed white: after a lost match
// the taunt and a key come before the list question; after a won one the
// question shouts 'SLAMBO' and the list question's answer is echoed bright
// white. The draws follow the test clock, so the start time picks the outcome.
TEST_F(GameFlowTest, PlayAgainAndTheList) {
  struct Row {
    int line;
    double startSecond;  // after 10:00
    bool won;
    const char* question;
    int listEchoColour;
  } rows[] = {
      {__LINE__, 0, false, " Would you like to 'slambo' again? (Y/N) ", 7},
      {__LINE__, 11, true, " Would you like to 'SLAMBO' again? (Y/N) ", 15},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ResetDoorState();
    CloseComments();
    UseTestClock(2026, 12, 21, 10 * 3600.0 + row.startSecond);
    EXPECT_EQ(Play(" nnn\r\r\r" + Holds()), 0);
    ASSERT_EQ(match.challengerWon, row.won) << "the draws of this start give another outcome now";
    size_t question = sent.find(row.question);
    ASSERT_NE(question, std::string::npos);
    size_t taunt = sent.find(" I knowt youse wuz skeert uv me ");
    EXPECT_EQ(taunt != std::string::npos, !row.won);
    EXPECT_EQ(sent.find("\x1b[M"), std::string::npos);  // no music asked for
    // Both questions centred in their colours; the taunt blinks.
    const std::string questionAt = "\x1b[12;19f" + ColorPrefix(11, 5);
    EXPECT_EQ(sent.compare(question - questionAt.size(), questionAt.size(), questionAt), 0);
    EXPECT_NE(sent.find(At(12, 60, 7, 0, ""), question), std::string::npos);
    size_t list = sent.find(Centred(5, 14, 4, " Would you like to see the List of Champions? <Y/N> : "));
    ASSERT_NE(list, std::string::npos);
    EXPECT_LT(question, list);
    EXPECT_NE(sent.find(At(5, 67, row.listEchoColour, 0, ""), list), std::string::npos);
    if (!row.won) {
      std::string blinking = ColorPrefix(10, 0);
      blinking[2] = '5';
      const std::string tauntAt = "\x1b[5;24f" + blinking;
      EXPECT_EQ(sent.compare(taunt - tauntAt.size(), tauntAt.size(), tauntAt), 0);
      EXPECT_LT(sent.find("ENTER", taunt), list);  // a key before the list question
    }
  }
}

// The questions at the start, centred on their rows in their colours, each
// one-key answer echoed invisibly.
TEST_F(GameFlowTest, StartQuestionsInTheirPlaces) {
  struct Row {
    int line;
    std::string answers;
    std::vector<std::string> pieces;  // in this order
  } rows[] = {
      {__LINE__, " q",
       {Centred(7, 14, 0, "Do you need instructions? (Y/N/<Q>uit) "), At(7, 59, 0, 0, "q"),
        Centred(3, 0, 6, " Youse kin run, but u kaint hide ")}},
      {__LINE__, " nyn" + std::string("n\r\r\rq"),
       {Centred(6, 14, 0, "Does your TERM program receive ANSI Music? <y/N> : "),
        At(6, 65, 0, 0, "y"), Centred(8, 14, 0, "Do you want to receive ANSI music? : "),
        At(8, 58, 0, 0, "n"), At(18, 2, 0, 2, "Choose your hold (1 - I, <Q>uit, <X>Goodbye, <R>edraw) : ")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ResetDoorState();
    CloseComments();
    EXPECT_EQ(Play(row.answers), 0);
    ASSERT_TRUE(AppearInOrder(sent, row.pieces));
  }
}

// "y" after a match plays another with new draws, without asking the
// player again. At the hold prompt "y" is ignored, so "1y" pairs answer
// whichever comes: a hold, or the question after a match.
TEST_F(GameFlowTest, PlayingAgain) {
  std::string keys;
  for (int i = 0; i < 300; ++i) keys += "1y";
  EXPECT_EQ(Play(" nnn\r\r\r" + keys + Holds()), 0);
  EXPECT_GE(Count(sent, "Harbor Presents Super Slambo v3.2"), 2u);
  EXPECT_EQ(Count(sent, "Would you like an ALIAS? (y/N) "), 1u);
  EXPECT_GE(SplitTextLines(scratch.Read("CHAMPS.ASC")).size(), 9u);
}

// Instructions and music questions left to time out: neither is given.
TEST_F(GameFlowTest, TimedOutQuestions) {
  scratch.Write("INSTRUCT.ANS", "How to play: pick holds.\r\n");
  SerialScriptInput("\x1b[1;1R", 0.5);
  SerialScriptInput(" ", 3);
  SerialScriptInput("n\r\r\rq", 3 + 65);
  EXPECT_EQ(RunUntilExit([] { PlayGame({"slambo.cfg"}); }), 0);
  sent = SerialTakeOutput();
  EXPECT_FALSE(game.musicOn);
  EXPECT_EQ(sent.find("Do you want to receive ANSI music?"), std::string::npos);
  EXPECT_EQ(sent.find("How to play: pick holds."), std::string::npos);
  EXPECT_NE(sent.find("Choose your hold"), std::string::npos);
}

// "E" at the title leaves at once: logged, nobody registered.
TEST_F(GameFlowTest, ExitAtTheTitle) {
  EXPECT_EQ(Play("e"), 0);
  EXPECT_NE(sent.find("Thank you for using "), std::string::npos);
  EXPECT_EQ(sent.find("Do you need instructions?"), std::string::npos);
  EXPECT_TRUE(PathExists("SLAMBO.LOG"));
  EXPECT_TRUE(IsDirectory("USERS"));
  EXPECT_FALSE(PathExists("USERS/JOHNSMIT.USR"));
}

// "q" at the instructions question leaves with the taunt.
TEST_F(GameFlowTest, QuitAtTheInstructions) {
  EXPECT_EQ(Play(" q"), 0);
  EXPECT_NE(sent.find(" Youse kin run, but u kaint hide "), std::string::npos);
  EXPECT_EQ(sent.find("ANSI Music"), std::string::npos);
}

// "y" shows the instructions with a key at the end; a declined second music
// question gives no music.
TEST_F(GameFlowTest, InstructionsAndMusicDeclined) {
  scratch.Write("INSTRUCT.ANS", "How to play: pick holds.\r\n");
  EXPECT_EQ(Play(" y yn" + std::string("n\r\r\r") + "q"), 0);
  EXPECT_NE(sent.find("How to play: pick holds."), std::string::npos);
  EXPECT_NE(sent.find("ENTER"), std::string::npos);
  EXPECT_FALSE(game.musicOn);
  EXPECT_EQ(sent.find("\x1b[M"), std::string::npos);
}

// Missing title and instructions files are reported and the game goes on.
TEST_F(GameFlowTest, MissingScreenFilesAreReported) {
  RemoveFile("SLAMBO.ANS");
  RemoveFile("INSTRUCT.ANS");
  EXPECT_EQ(Play(" ynn\r\r\rq"), 0);  // no key after the missing instructions
  EXPECT_EQ(Count(sent, "File not found!"), 2u);
  EXPECT_NE(sent.find("Does your TERM program receive ANSI Music? <y/N> : "), std::string::npos);
  EXPECT_NE(sent.find("Choose your hold"), std::string::npos);
}

// Without plays logged no SLAMBO.LOG; an existing "users" folder is used.
TEST_F(GameFlowTest, NoLogAndLowerCaseUsersFolder) {
  WriteConfig({"CHAMPS.ANS", "CHAMPS.ASC", "no", "0", "10", "N"});
  MakeDirectory("users");
  EXPECT_EQ(Play(" nnn\r\r\rq"), 0);
  EXPECT_FALSE(PathExists("SLAMBO.LOG"));
  EXPECT_TRUE(PathExists("users/JOHNSMIT.USR"));
  EXPECT_FALSE(PathExists("USERS"));
  EXPECT_NE(sent.find("Choose your hold (1 - I, <Q>uit, <R>edraw) : "), std::string::npos);
}

// A caller below the level leaves before anything is logged.
TEST_F(GameFlowTest, IneligibleCallerIsNotLogged) {
  scratch.Write("DOOR.SYS", DoorSys("John Smith", 5, true));
  EXPECT_EQ(Play(""), 0);
  EXPECT_NE(sent.find("Your User Level prohibits your entering this door."), std::string::npos);
  EXPECT_FALSE(PathExists("SLAMBO.LOG"));
}

// A plain caller: no probe answer, no escape sequences after the probe.
TEST_F(GameFlowTest, PlainCaller) {
  scratch.Write("DOOR.SYS", DoorSys("Jane Doe", 20, false));
  EXPECT_EQ(Play(" nnn\r\r\rq", false), 0);
  EXPECT_EQ(caller.ansiDetected, 0);
  EXPECT_NE(sent.find("\x1b[6n"), std::string::npos);
  EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos);     // form feeds instead
  EXPECT_EQ(sent.find("\x1b[2;15f"), std::string::npos);  // no cursor placement
  EXPECT_NE(sent.find('\f'), std::string::npos);
  EXPECT_NE(sent.find("Harbor Presents Super Slambo v3.2"), std::string::npos);
}

// Each screen file in the caller's kind: the .ANS files for an ANSI caller,
// the .ASC files for a plain one, never the other kind.
TEST_F(GameFlowTest, ScreenFilesOfTheCallersKind) {
  struct Row {
    int line;
    bool ansi;
    const char* shown;
    const char* notShown;
  } rows[] = {
      {__LINE__, true, "ANS", "ASC"},
      {__LINE__, false, "ASC", "ANS"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ResetDoorState();
    CloseComments();
    for (const char* kind : {"ANS", "ASC"}) {
      scratch.Write(std::string("SLAMBO.") + kind, std::string("title from the .") + kind + "\r\n");
      scratch.Write(std::string("INSTRUCT.") + kind, std::string("rules from the .") + kind + "\r\n");
    }
    scratch.Write("DOOR.SYS", DoorSys("Jane Doe", 20, row.ansi));
    // Title key, instructions and their key, no music (ANSI only), no alias, defaults, quit.
    EXPECT_EQ(Play(std::string(" y ") + (row.ansi ? "n" : "") + "n\r\r\rq", row.ansi), 0);
    EXPECT_EQ(caller.ansiDetected, row.ansi ? -1 : 0);
    for (const char* file : {"title", "rules"}) {
      SCOPED_TRACE(file);
      EXPECT_NE(sent.find(std::string(file) + " from the ." + row.shown), std::string::npos) << sent;
      EXPECT_EQ(sent.find(std::string(file) + " from the ." + row.notShown), std::string::npos);
    }
  }
}

// Fewer than ten configuration lines: run-time error 62, logged.
TEST_F(GameFlowTest, ShortConfiguration) {
  WriteConfig({"CHAMPS.ANS", "CHAMPS.ASC", "Y", "0", "10"});
  EXPECT_EQ(Play(""), 1);  // the error trap's end
  std::string log = scratch.Read("VANTOR.ERR");
  EXPECT_EQ(log.find("Vantor: ERROR #  62  in Line"), 0u) << log;
  EXPECT_FALSE(PathExists("SLAMBO.LOG"));
}

}  // namespace
