// Player keys, the quoted field form, registration of new and returning
// players (aliases, defaults, time-outs) and the eligibility checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

TEST(PlayerKeyTest, KeyRule) {
  struct Row {
    int line;
    std::string userName;
    std::string key;
  } rows[] = {
      {__LINE__, "John Q Smith", "JOHNQSMI"},
      {__LINE__, "John Smithson", "JOHNSMIT"},  // these two share a file
      {__LINE__, "John Smith", "JOHNSMIT"},
      {__LINE__, "al", "AL"},
      {__LINE__, "   ", ""},                    // blanks only: the file ".USR"
      {__LINE__, "", ""},
      {__LINE__, "J.R. Ewing", "J.R.EWIN"},     // dots among other characters stay
      // Hostile names: nothing may lead out of the players' folder.
      {__LINE__, "../../etc/passwd", ".._.._ET"},
      {__LINE__, "..\\..\\x", ".._.._X"},
      {__LINE__, "..", "__"},
      {__LINE__, ". . .", "___"},
      {__LINE__, std::string("a\0b", 3), "A_B"},
      {__LINE__, "tab\there\x7f", "TAB_HERE"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(PlayerKey(row.userName), row.key);
  }
}

TEST(PlayerKeyTest, StripChars) {
  EXPECT_EQ(StripChars("John Q  Smith ", " "), "JohnQSmith");
  EXPECT_EQ(StripChars("a-b_c", "-_"), "abc");
  EXPECT_EQ(StripChars("", " "), "");
  EXPECT_EQ(StripChars("abc", ""), "abc");
}

TEST(QuotedFieldsTest, Reading) {
  struct Row {
    int line;
    std::string text;
    std::vector<std::string> fields;
  } rows[] = {
      // The default height's inch mark ends its field early.
      {__LINE__, "\"John Smith\",\"25\",\"185\",\"5' 11\"\"", {"John Smith", "25", "185", "5' 11"}},
      {__LINE__, "\"a,b\",c", {"a,b", "c"}},                  // a quoted field holds commas
      {__LINE__, "  x , y  ", {"x", "y"}},                    // blanks around dropped
      {__LINE__, "\"abc\"def,g", {"abc", "g"}},               // the rest after the quote dropped
      {__LINE__, "\"open", {"open"}},                         // no closing quote
      {__LINE__, "", {""}},
      {__LINE__, "a,", {"a", ""}},
      {__LINE__, "\"Say \"\"hi\"\"\",2", {"Say ", "2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(ReadQuotedFields(row.text), row.fields);
  }
}

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    caller.ansiDetected = -1;
    caller.ansiGraphics = -1;
    caller.userName = "John Smith";
    caller.securityLevel = 10;
    door.bbsName = "Harbor";
    door.doorName = "Super Slambo";
    MakeDirectory("USERS");
    game.usersFolder = scratch.path() + "/USERS";
  }

  // Registers with the scripted answers; returns what the caller received.
  std::string Register() {
    SerialTakeOutput();
    RegisterPlayer();
    return SerialTakeOutput();
  }

  ScratchDirectory scratch;
};

TEST_F(PlayerTest, NewPlayer) {
  struct Row {
    int line;
    std::string userName;
    // Answers: each with the seconds after the start it arrives.
    std::vector<std::pair<std::string, double>> answers;
    std::string name, age, weight, height;
    size_t aliasQuestions;
  } rows[] = {
      // No alias, every default by Enter.
      {__LINE__, "John Smith", {{"n", 0}, {"\r", 0}, {"\r", 0}, {"\r", 0}},
       "John Smith", "25", "185", "5' 11\"", 0},
      // Values as typed; nothing is checked.
      {__LINE__, "john smith", {{"N", 0}, {"99x", 0}, {"abcd", 0}, {"6'1\r", 0}},
       "john smith", "99x", "abcd", "6'1", 0},
      // An alias offered in upper case, stored as typed; refused once first.
      {__LINE__, "John Smith",
       {{"y", 0}, {"Hamer\r", 0}, {"n", 0}, {"The Hammer\r", 0}, {"Y", 0}, {"\r\r\r", 0}},
       "The Hammer", "25", "185", "5' 11\"", 2},
      // A confirmed empty alias is asked for again.
      {__LINE__, "John Smith", {{"y", 0}, {"\r", 0}, {"y", 0}, {"Ace\r", 0}, {"y", 0}, {"\r\r\r", 0}},
       "Ace", "25", "185", "5' 11\"", 2},
      // Each answer ends by itself at its length: alias 18, age 3, weight 4, height 8.
      {__LINE__, "John Smith",
       {{"y", 0}, {"ABCDEFGHIJKLMNOPQR", 0}, {"y", 0}, {"123", 0}, {"2345", 0}, {"6'11\"abc", 0}},
       "ABCDEFGHIJKLMNOPQR", "123", "2345", "6'11\"abc", 1},
      // Time-outs: the alias is asked again; age, weight, height take the defaults.
      {__LINE__, "John Smith", {{"y", 0}, {"Ace\r", 125}, {"y", 125}}, "Ace", "25", "185", "5' 11\"", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ResetDoorState();
    caller.ansiDetected = -1;
    caller.ansiGraphics = -1;
    caller.userName = row.userName;
    game.usersFolder = scratch.path() + "/USERS";
    for (const auto& [text, after] : row.answers) SerialScriptInput(text, after);
    std::string sent = Register();
    EXPECT_EQ(match.challenger.name, row.name);
    EXPECT_EQ(match.challenger.age, row.age);
    EXPECT_EQ(match.challenger.weight, row.weight);
    EXPECT_EQ(match.challenger.height, row.height);
    EXPECT_EQ(Count(sent, "Please enter your ALIAS : "), row.aliasQuestions);
    EXPECT_NE(sent.find("Player Name : "), std::string::npos);
    EXPECT_NE(sent.find(UpperCase(row.userName)), std::string::npos);  // shown in upper case
    EXPECT_EQ(scratch.Read("USERS/JOHNSMIT.USR"), "\"" + row.name + "\",\"" + row.age + "\",\"" +
                                                      row.weight + "\",\"" + row.height + "\"\r\n");
    RemoveFile("USERS/JOHNSMIT.USR");
  }
}

TEST_F(PlayerTest, AliasConfirmationIsInUpperCase) {
  SerialScriptInput("yThe Hammer\ry\r\r\r");
  std::string sent = Register();
  EXPECT_NE(sent.find("Is THE HAMMER correct?  (y/N) "), std::string::npos);
  EXPECT_EQ(match.challenger.name, "The Hammer");
}

// Where the text `text` lands for an ANSI caller: row, column, colours.
std::string At(int row, int col, int fg, int bg, const std::string& text) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f" + ColorPrefix(fg, bg) + text;
}

// The same text centred on its row.
std::string Centred(int row, int fg, int bg, const std::string& text) {
  return At(row, (80 - static_cast<int>(text.size())) / 2, fg, bg, text);
}

// Every question at its place in its colours, and every answer echoed in the
// colours of its question: invisible for the one-key answers, bright white
// for the typed ones. A refused alias is erased before it is asked again.
TEST_F(PlayerTest, QuestionsInTheirPlacesAndColours) {
  SerialScriptInput("yHammer\rnThe Hammer\ry9\r2\r6\r");
  std::string sent = Register();
  const std::vector<OrderedPiece> pieces = {
      {__LINE__, At(3, 1, 14, 1, "Player Name : ")},
      {__LINE__, At(3, 16, 15, 0, "JOHN SMITH")},
      {__LINE__, At(5, 1, 14, 1, "Would you like an ALIAS? (y/N) ")},
      {__LINE__, At(5, 32, 0, 0, "y")},
      {__LINE__, At(7, 1, 14, 1, "Please enter your ALIAS : ")},
      {__LINE__, At(7, 27, 15, 0, "H")},
      {__LINE__, At(9, 1, 14, 1, "Is HAMMER correct?  (y/N) ")},
      {__LINE__, At(9, 27, 0, 0, "n")},
      {__LINE__, At(7, 26, 0, 0, std::string(15, ' '))},
      {__LINE__, At(9, 1, 0, 0, std::string(38, ' '))},
      {__LINE__, At(7, 1, 14, 1, "Please enter your ALIAS : ")},
      {__LINE__, At(9, 1, 14, 1, "Is THE HAMMER correct?  (y/N) ")},
      {__LINE__, At(11, 1, 14, 1, "What is your age : ")},
      {__LINE__, At(11, 20, 15, 0, "9")},
      {__LINE__, At(12, 1, 14, 1, "What is your weight : ")},
      {__LINE__, At(12, 23, 15, 0, "2")},
      {__LINE__, At(13, 1, 14, 1, "What is your height : <5'11\"> : ")},
      {__LINE__, At(13, 33, 15, 0, "6")},
  };
  ASSERT_TRUE(AppearInOrder(sent, pieces));
  EXPECT_EQ(match.challenger.name, "The Hammer");
}

// A returning player is not asked; the file is read back and rewritten,
// losing what stood after a double quote inside a value.
TEST_F(PlayerTest, ReturningPlayer) {
  scratch.Write("USERS/JOHNSMIT.USR", "\"The Hammer\",\"30\",\"200\",\"5' 11\"\"\r\n");
  std::string sent = Register();
  EXPECT_EQ(sent.find("ALIAS"), std::string::npos);
  EXPECT_EQ(match.challenger.name, "The Hammer");
  EXPECT_EQ(match.challenger.age, "30");
  EXPECT_EQ(match.challenger.height, "5' 11");  // the inch mark is lost
  EXPECT_EQ(scratch.Read("USERS/JOHNSMIT.USR"), "\"The Hammer\",\"30\",\"200\",\"5' 11\"\r\n");
}

// John Smith plays with John Smithson's file; a file in lower case is found.
TEST_F(PlayerTest, SharedAndLowerCaseFiles) {
  scratch.Write("USERS/johnsmit.usr", "\"John Smithson\",\"40\",\"210\",\"6'\"\n");
  Register();
  EXPECT_EQ(match.challenger.name, "John Smithson");
  EXPECT_EQ(match.challenger.age, "40");
  EXPECT_FALSE(PathExists("USERS/JOHNSMIT.USR"));
  EXPECT_EQ(scratch.Read("USERS/johnsmit.usr"), "\"John Smithson\",\"40\",\"210\",\"6'\"\r\n");
}

// A hostile name keeps both files inside the players' folder.
TEST_F(PlayerTest, HostileNameStaysInTheFolder) {
  caller.userName = "../../evil";
  SerialScriptInput("n\r\r\r");
  Register();
  EXPECT_TRUE(PathExists("USERS/.._.._EV.USR"));
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);  // only USERS
  EXPECT_FALSE(PathExists(scratch.path() + "/../EV.USR"));
}

TEST_F(PlayerTest, ShortPlayerFileIsAnError) {
  scratch.Write("USERS/JOHNSMIT.USR", "\"John\",\"25\",\"185\"\r\n");
  ExpectRunTimeError([&] { RegisterPlayer(); }, kErrInputPastEnd);
}

// The level is checked first, strictly below the minimum; then the marker.
TEST_F(PlayerTest, Eligibility) {
  struct Row {
    int line;
    int32_t level, minimum;
    bool barred;
    bool plays;
    std::string message;
  } rows[] = {
      {__LINE__, 10, 10, false, true, ""},  // equal to the minimum plays
      {__LINE__, 11, 10, false, true, ""},
      {__LINE__, -5, -4, false, false, "Your User Level prohibits your entering this door."},
      {__LINE__, 9, 10, false, false, "Your User Level prohibits your entering this door."},
      {__LINE__, 100, 10, true, false, "John Smith you are ineligible to play Super Slambo"},
      {__LINE__, 9, 10, true, false, "Your User Level prohibits your entering this door."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ResetDoorState();
    caller.ansiDetected = -1;
    caller.ansiGraphics = -1;
    caller.userName = "John Smith";
    caller.securityLevel = row.level;
    door.bbsName = "Harbor";
    door.doorName = "Super Slambo";
    game.usersFolder = scratch.path() + "/USERS";
    game.minimumSecurityLevel = row.minimum;
    if (row.barred) {
      scratch.Write("USERS/johnsmit.no", "");
    } else if (PathExists("USERS/johnsmit.no")) {
      RemoveFile("USERS/johnsmit.no");
    }
    int status = RunUntilExit([] { CheckEligibility(); });
    std::string sent = SerialTakeOutput();
    EXPECT_EQ(status == -1, row.plays);
    if (row.plays) {
      EXPECT_EQ(sent, "");
      continue;
    }
    // Both messages centred, the first with a bell.
    size_t message = sent.find(Centred(5, row.barred && row.level >= row.minimum ? 12 : 11, 0,
                                       row.message) + "\a");
    ASSERT_NE(message, std::string::npos) << sent;
    bool levelMessage = row.message.find("User Level") != std::string::npos;
    if (levelMessage) {
      // No screen clearing before the level message, and no marker message.
      EXPECT_EQ(sent.substr(0, message).find("\x1b[2J"), std::string::npos);
      EXPECT_NE(sent.find(Centred(7, 12, 0, "Please wait while Harbor reloads.")), std::string::npos);
      EXPECT_EQ(sent.find("ineligible"), std::string::npos);
    } else {
      EXPECT_LT(sent.find("\x1b[2J"), message);
      EXPECT_NE(sent.find(Centred(7, 14, 0, "Harbor is now re-loading.")), std::string::npos);
    }
  }
}

// A folder as the marker bars too: the caller is told and the door leaves.
TEST_F(PlayerTest, MarkerFolderBars) {
  MakeDirectory("USERS/JOHNSMIT.NO");
  game.minimumSecurityLevel = 0;
  EXPECT_EQ(RunUntilExit([] { CheckEligibility(); }), 0) << "LeaveDoor, not a return";
  std::string sent = SerialTakeOutput();
  EXPECT_NE(sent.find("John Smith you are ineligible to play Super Slambo"), std::string::npos)
      << sent;
  EXPECT_FALSE(PathExists("USERS/JOHNSMIT.USR"));
}

}  // namespace
