// The match engine: the scoring rules as a table, the hold prompt's keys
// (accepted, ignored, timed out), counted holds over turns, the redraw, the
// end of a match and the result screens with their tunes.
#include <gtest/gtest.h>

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

const std::string kIntro = "\x1b[Mt160 l4 O2G8G8G8";
const std::string kWinnerTune = "\x1b[MMB L16 T185";
const std::string kLoserTune = "\x1b[Mt195 o1 p2";
const std::string kPrompt = "Choose your hold (1 - I, <Q>uit, <R>edraw) : ";
const std::string kGoodbyePrompt = "Choose your hold (1 - I, <Q>uit, <X>Goodbye, <R>edraw) : ";

size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

class MatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    SeedRandomWith(3);
    caller.ansiDetected = -1;
    caller.ansiGraphics = -1;
    caller.userName = "John Smith";
    door.bbsName = "Harbor";
    door.doorName = "Super Slambo";
    door.doorVersion = " v3.2";
    game.championListAnsiFile = "CHAMPS.ANS";
    game.championListAsciiFile = "CHAMPS.ASC";
    match.challenger = {"John Smith", "25", "185", "5' 11", "Body Slam", "Jab Eyes"};
    match.opponent = {"Tiny Mountain", "33", "250", "6'5\"", "The Claw", "Arm Lock"};
    scratch.Write("COMMENT.DAT", CommentRecordFromText("What a match!"));
    OpenComments();
  }
  void TearDown() override { CloseComments(); }

  ScratchDirectory scratch;
};

// ScoreTurn: the multiplier and who scores.
TEST_F(MatchTest, ScoreTurn) {
  struct Row {
    int line;
    std::string challengerHold, wrestlerHold;
    int cv, wv;
    int startC, startW;
    int multiplier, endC, endW;
  } rows[] = {
      {__LINE__, "The Claw", "The Sleeper", 7, 7, 0, 0, 5, 0, 0},        // equal: nobody scores
      {__LINE__, "The Claw", "Head Lock", 6, 4, 0, 0, 5, 10, 0},         // plain, challenger gains
      {__LINE__, "The Claw", "The Sleeper", 6, 7, 0, 0, 5, 0, 5},        // plain, wrestler gains
      {__LINE__, "Body Slam", "The Sleeper", 17, 7, 0, 0, 10, 100, 0},   // strength
      {__LINE__, "Body Slam", "Pile Driver", 8, 11, 0, 0, 10, 0, 30},    // strength, losing it
      {__LINE__, "The Claw", "Jab Eyes", 6, 8, 0, 0, 15, 0, 30},         // weakness, wrestler wins
      {__LINE__, "Atomic Drop", "Jab Eyes", 12, 8, 0, 0, 5, 20, 0},      // weakness, wrestler loses
      {__LINE__, "Body Slam", "Jab Eyes", 17, 8, 0, 0, 5, 45, 0},        // both: 5, not 10
      {__LINE__, "Body Slam", "Jab Eyes", 5, 8, 0, 0, 15, 0, 45},        // both, wrestler wins: 15
      {__LINE__, "Body Slam", "Jab Eyes", 8, 8, 0, 0, 5, 0, 0},          // weakness, equal values
      {__LINE__, "Kick in Groin", "Jab Eyes", 1, 18, 0, 0, 15, 0, 255},  // the wrestler's largest gain
      {__LINE__, "Body Slam", "Tomahawk Chop", 18, 1, 0, 0, 10, 170, 0}, // the challenger's largest
      {__LINE__, "The Claw", "Jab Eyes", 1, 18, 100, 495, 15, 100, 750}, // 495 ends at 750
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    match.challengerHold = row.challengerHold;
    match.wrestlerHold = row.wrestlerHold;
    match.challengerHoldValue = static_cast<int16_t>(row.cv);
    match.wrestlerHoldValue = static_cast<int16_t>(row.wv);
    match.challengerPoints = static_cast<int16_t>(row.startC);
    match.wrestlerPoints = static_cast<int16_t>(row.startW);
    ScoreTurn();
    EXPECT_EQ(match.multiplier, row.multiplier);
    EXPECT_EQ(match.challengerPoints, row.endC);
    EXPECT_EQ(match.wrestlerPoints, row.endW);
  }
}

// Hold names compare as exact text: a different case is not the strength.
TEST_F(MatchTest, HoldNamesCompareExactly) {
  match.challengerHold = "body slam";
  match.wrestlerHold = "jab eyes";
  match.challengerHoldValue = 17;
  match.wrestlerHoldValue = 7;
  ScoreTurn();
  EXPECT_EQ(match.multiplier, 5);
}

// The prompt takes the 18 hold keys in either case; other keys, Enter and a
// time-out are ignored and the prompt is shown again.
TEST_F(MatchTest, HoldPromptKeys) {
  struct Row {
    int line;
    std::string typed;          // before the accepted key
    double acceptedAfter;       // seconds until the accepted key arrives
    char key;
    std::string expectedHold;
    size_t prompts;
  } rows[] = {
      {__LINE__, "", 0, 'a', "Choke Hold", 1},            // lower case selects
      {__LINE__, "", 0, '7', "Jump off Top Rope", 1},
      {__LINE__, "z0J?\r", 0, 'i', "Atomic Drop", 6},     // five ignored answers
      {__LINE__, "", 35, 'F', "Tomahawk Chop", 2},        // one time-out, then the key
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ResetMatchState();
    match.challenger = {"John Smith", "25", "185", "5' 11", "Body Slam", "Jab Eyes"};
    match.opponent.name = "Tiny Mountain";
    SerialTakeOutput();
    SerialScriptInput(row.typed);
    SerialScriptInput(std::string(1, row.key), row.acceptedAfter);
    PlayTurn();
    EXPECT_EQ(match.challengerHold, row.expectedHold);
    std::string sent = SerialTakeOutput();
    EXPECT_EQ(Count(sent, kPrompt), row.prompts);
    EXPECT_NE(sent.find("You chose \"" + row.expectedHold + "\" and Tiny Mountain uses \""),
              std::string::npos);
    EXPECT_NE(sent.find("What a match!"), std::string::npos);
  }
}

// Where `text` lands for an ANSI caller: row, column, colours.
std::string At(int row, int col, int fg, int bg, const std::string& text) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f" + ColorPrefix(fg, bg) + text;
}

// The same text centred on its row.
std::string Centred(int row, int fg, int bg, const std::string& text) {
  return At(row, (80 - static_cast<int>(text.size())) / 2, fg, bg, text);
}

// A turn's lines at their places in their colours and in their order: the
// points, the prompt in black on green with the key echoed invisibly, the
// two lines cleared, the result line and the comment; at 500 the result
// screen follows (its colours: ResultScreens).
TEST_F(MatchTest, TurnLinesInTheirPlaces) {
  for (int start : {0, 495}) {
    SCOPED_TRACE(start);
    ResetMatchState();
    match.challenger = {"John Smith", "25", "185", "5' 11", "Body Slam", "Jab Eyes"};
    match.opponent.name = "Tiny Mountain";
    match.challengerPoints = match.wrestlerPoints = static_cast<int16_t>(start);
    // The first turn in which somebody scores shows the lines checked here.
    std::string sent;
    for (int turn = 0; turn < 100 && match.challengerPoints == start && match.wrestlerPoints == start;
         ++turn) {
      SerialTakeOutput();
      SerialScriptInput("2");
      PlayTurn();
      sent = SerialTakeOutput();
    }
    ASSERT_FALSE(match.challengerPoints == start && match.wrestlerPoints == start);
    const std::string result = "You chose \"Fig 4 LegLock\" and Tiny Mountain uses \"" +
                               match.wrestlerHold + "\"";
    const std::string& prompt = kPrompt;
    std::vector<std::string> pieces = {
        At(2, 15, 14, 0, PointsText(start)),
        At(2, 57, 14, 0, PointsText(start)),
        At(18, 2, 0, 2, prompt),
        At(18, 2 + static_cast<int>(prompt.size()), 0, 0, "2"),
        Centred(20, 0, 0, std::string(75, ' ')) + "\r\n",
        Centred(22, 0, 0, std::string(75, ' ')) + "\r\n",
        Centred(20, 12, 0, result) + "\r\n",
        Centred(22, 10, 0, "What a match!") + "\r\n",
    };
    if (start > 0) pieces.push_back(" has defeated ");
    ASSERT_TRUE(AppearInOrder(sent, pieces));
    EXPECT_EQ(match.matchOver, start > 0);
  }
}

// The goodbye option changes the prompt only.
TEST_F(MatchTest, GoodbyePrompt) {
  EXPECT_EQ(HoldPrompt(), kPrompt);
  game.allowGoodbye = "y";
  EXPECT_EQ(HoldPrompt(), kGoodbyePrompt);
  game.allowGoodbye = "Yes";
  EXPECT_EQ(HoldPrompt(), kPrompt);
}

// "Q" leaves with the farewell and the reload message; "X" logs off (the
// minutes used and the thanks, no farewell), offered or not, and sets the
// USERINFO.DAT flags only for that drop file. Either way the screen is
// cleared after the prompt and before the door's last words.
TEST_F(MatchTest, QuitAndGoodbyeLeaveTheDoor) {
  struct Row {
    int line;
    std::string key;
    DropFileKind kind;
    int16_t expectedWriteBack;
    int16_t loggedOff;
    const char* said;     // only this way of leaving says it
    const char* notSaid;  // what the other way says
  } rows[] = {
      {__LINE__, "q", DropFileKind::None, 0, 0, "Thank you for using ", "Minutes Used:"},
      {__LINE__, "x", DropFileKind::None, 0, 1, "Minutes Used:", "Thank you for using "},
      {__LINE__, "X", DropFileKind::UserinfoDat, 1, 1, "Thanks for calling, ", "reloads."},
  };
  const std::string kClear = "\x1b[2J";
  const std::string kLastBeforeTheKey = "\x1b[2;57f";  // the wrestler's points
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ResetDoorState();
    caller.ansiDetected = -1;  // an ANSI caller: the clear is ESC [ 2 J
    caller.dropFileKind = row.kind;
    if (row.kind == DropFileKind::UserinfoDat) caller.dropFilePath = "USERINFO.DAT";
    SerialScriptInput(row.key);
    int status = RunUntilExit([] { PlayTurn(); });
    EXPECT_EQ(status, 0) << "LeaveDoor's end";
    EXPECT_EQ(caller.logoffOnExit, row.loggedOff);
    EXPECT_EQ(caller.userInfoWriteBack, row.expectedWriteBack);
    EXPECT_EQ(caller.userInfoLine16, row.expectedWriteBack ? "Y" : "");
    std::string sent = SerialTakeOutput();
    size_t prompt = sent.rfind(kLastBeforeTheKey);
    ASSERT_NE(prompt, std::string::npos) << sent;
    size_t clear = sent.find(kClear, prompt);
    size_t said = sent.find(row.said, prompt);
    ASSERT_NE(said, std::string::npos) << sent;
    EXPECT_LT(clear, said) << "the screen cleared first";
    EXPECT_EQ(sent.find(row.notSaid, prompt), std::string::npos) << sent;
  }
}

// Counted holds count per match: Body Slam 17, 17, 8, 5, 5, 8, 8.
TEST_F(MatchTest, CountedHoldsOverTurns) {
  const int expected[] = {17, 17, 8, 5, 5, 8, 8};
  for (int value : expected) {
    SerialScriptInput("4");
    PlayTurn();
    EXPECT_EQ(match.challengerHoldValue, value);
    match.challengerPoints = match.wrestlerPoints = 0;  // keep the match going
  }
  EXPECT_EQ(match.bodySlamUses, 7);
  EXPECT_EQ(match.halfNelsonUses, 0);
}

// "R" redraws with the points kept and the intro tune again.
TEST_F(MatchTest, RedrawKeepsTheMatch) {
  game.musicOn = true;
  match.challengerPoints = 125;
  match.wrestlerPoints = 40;
  match.bodySlamUses = 3;
  SerialScriptInput("r");
  PlayTurn();
  std::string sent = SerialTakeOutput();
  EXPECT_EQ(Count(sent, kIntro), 1u);
  EXPECT_EQ(match.challengerPoints, 125);
  EXPECT_EQ(match.bodySlamUses, 3);
  EXPECT_EQ(ScreenRowText(2).substr(14, 4), " 125");
  EXPECT_EQ(ScreenRowText(2).substr(56, 3), " 40");
  EXPECT_NE(ScreenRowText(4).find("John Smith"), std::string::npos);
}

// A whole match: it ends at 500, the last turn's lines come before the
// result screen, the winner holds the belt and both lists have the entry.
TEST_F(MatchTest, WholeMatch) {
  game.musicOn = true;
  std::string keys;
  for (int i = 0; i < 400; ++i) keys += "123456789ABCDEFGHI"[i % 18];
  SerialScriptInput(keys);
  StartMatch();
  ASSERT_TRUE(match.matchOver);
  int winner = match.challengerWon ? match.challengerPoints : match.wrestlerPoints;
  int loser = match.challengerWon ? match.wrestlerPoints : match.challengerPoints;
  EXPECT_GE(winner, 500);
  EXPECT_LT(loser, 500);
  EXPECT_EQ(winner % 5, 0);
  std::string sent = SerialTakeOutput();
  EXPECT_EQ(Count(sent, kIntro), 1u);
  size_t lastResult = sent.rfind("You chose ");
  size_t resultScreen = sent.find(" has defeated ");
  ASSERT_NE(resultScreen, std::string::npos);
  EXPECT_LT(lastResult, resultScreen);
  std::string champion = match.challengerWon ? "John Smith" : match.opponent.name;
  EXPECT_EQ(scratch.Read("LASTCHMP.DAT"), champion + "\r\n");
  EXPECT_NE(scratch.Read("CHAMPS.ASC").find(std::to_string(winner) + " to " + std::to_string(loser)),
            std::string::npos);
}

// A new match starts from nothing with new draws, keeping the challenger.
TEST_F(MatchTest, NewMatchStartsAfresh) {
  match.challengerPoints = 300;
  match.kickInGroinUses = 4;
  match.matchOver = true;
  SerialScriptInput("q");
  EXPECT_EQ(RunUntilExit([] { StartMatch(); }), 0);  // "Q" left the door
  EXPECT_EQ(match.challengerPoints, 0);
  EXPECT_EQ(match.kickInGroinUses, 0);
  EXPECT_EQ(match.challenger.name, "John Smith");
  EXPECT_NE(HoldByKey('1'), nullptr);
  bool strengthIsAHold = false;
  for (const Hold& hold : kHoldTable) strengthIsAHold |= match.challenger.strength == hold.name;
  EXPECT_TRUE(strengthIsAHold);
  EXPECT_NE(SerialTakeOutput().find("\x1b[2;15f\x1b[1;33;40m 0"), std::string::npos);
}

// The two result screens and the order of their tunes.
TEST_F(MatchTest, ResultScreens) {
  game.musicOn = true;
  struct Row {
    int line;
    int challengerPoints, wrestlerPoints;
    std::string first, second, tune;
    bool tuneAfterSecond;
    std::string champion;
  } rows[] = {
      {__LINE__, 510, 200, " John Smith has defeated Tiny Mountain ", " The New World's Champion ",
       kWinnerTune, true, "John Smith"},
      {__LINE__, 200, 750, " Tiny Mountain has defeated John Smith ",
       " Anytime youse wants sum mo, Ima here ", kLoserTune, false, "Tiny Mountain"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    match.challengerPoints = static_cast<int16_t>(row.challengerPoints);
    match.wrestlerPoints = static_cast<int16_t>(row.wrestlerPoints);
    SerialTakeOutput();
    ShowTurnResult();  // the end test leads to the result screen
    EXPECT_TRUE(match.matchOver);
    EXPECT_EQ(match.challengerWon, row.challengerPoints > row.wrestlerPoints);
    std::string sent = SerialTakeOutput();
    size_t first = sent.find(row.first);
    size_t second = sent.find(row.second);
    size_t tune = sent.find(row.tune);
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(tune, std::string::npos);
    EXPECT_LT(sent.find("You chose"), first);
    EXPECT_LT(first, second);
    EXPECT_EQ(tune > second, row.tuneAfterSecond);
    EXPECT_NE(ScreenRowText(5).find(Trim(row.first)), std::string::npos) << ScreenRowText(5);
    EXPECT_NE(sent.find(Centred(5, 14, 1, row.first)), std::string::npos);
    EXPECT_NE(sent.find(Centred(7, 15, 4, row.second)), std::string::npos);
    EXPECT_EQ(scratch.Read("LASTCHMP.DAT"), row.champion + "\r\n");
  }
}

// No music for a caller who declined it.
TEST_F(MatchTest, NoTunesWithoutMusic) {
  match.challengerPoints = 510;
  ShowTurnResult();
  EXPECT_EQ(SerialTakeOutput().find("\x1b[M"), std::string::npos);
}

}  // namespace
