// The match screen: the cells of the local screen and the bytes an ANSI
// caller and a plain caller receive.
#include <gtest/gtest.h>

#include <string>

#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "game/game.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

uint8_t Attr(int fg, int bg) {
  return static_cast<uint8_t>(fg + bg * 16);
}

std::string CellsText(int row, int col, int count) {
  return ScreenRowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(count));
}

class MatchScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    caller.ansiDetected = -1;
    caller.ansiGraphics = -1;
    door.bbsName = "Harbor";
    door.doorName = "Super Slambo";
    door.doorVersion = " v3.2";
    match.challenger = {"John Smith", "25", "185", "5' 11", "Body Slam", "Jab Eyes"};
    match.opponent = {"Bad Breath McGoo", "20", "250", "4'9\"", "Atomic Drop", "The Claw"};
  }

  void Draw() {
    ClearScreen();
    SerialTakeOutput();
    DrawMatchScreen();
  }
};

TEST_F(MatchScreenTest, CellsOfANewMatch) {
  Draw();
  struct Row {
    int line;
    int row, col;
    std::string text;
    uint8_t attr;
  } rows[] = {
      {__LINE__, 2, 2, "CHALLENGER : ", Attr(15, 2)},
      {__LINE__, 2, 15, " 0", Attr(14, 0)},  // points with one leading blank
      {__LINE__, 2, 46, "CHAMPION : ", Attr(15, 1)},
      {__LINE__, 2, 57, " 0", Attr(14, 0)},
      {__LINE__, 4, 3, "Name     : ", Attr(11, 4)},
      {__LINE__, 9, 3, "Weakness : ", Attr(11, 4)},
      {__LINE__, 4, 47, "Name     : ", Attr(14, 1)},
      {__LINE__, 8, 47, "Strength : ", Attr(14, 1)},
      {__LINE__, 4, 15, "John Smith", Attr(13, 0)},
      {__LINE__, 7, 15, "5' 11", Attr(13, 0)},
      {__LINE__, 8, 15, "Body Slam", Attr(13, 0)},
      {__LINE__, 9, 15, "Jab Eyes", Attr(13, 0)},
      {__LINE__, 4, 59, "Bad Breath McGoo", Attr(13, 0)},
      {__LINE__, 6, 59, "250", Attr(13, 0)},
      {__LINE__, 7, 59, "4'9\"", Attr(13, 0)},
      {__LINE__, 9, 59, "The Claw", Attr(13, 0)},
      // The menu, centred: it starts at column 8.
      {__LINE__, 11, 8, " 1 - The Claw        7 - Jump off Rope        D - Kick in Groin", Attr(15, 0)},
      {__LINE__, 16, 8, " 6 - Half Nelson     C - Head Lock            I - Atomic Drop  ", Attr(15, 0)},
      // The caption between the boxes; "500" blinks.
      {__LINE__, 5, 38, "500", static_cast<uint8_t>(Attr(11, 0) | 0x80)},
      {__LINE__, 6, 37, "Points", Attr(2, 0)},
      {__LINE__, 7, 38, "Wins", Attr(2, 0)},
      // The frames in their own colours: the outer one 7 on 4, the
      // challenger's 14 on 1, the champion's 15 on 2, the rule 7 on 4.
      {__LINE__, 1, 1, "\xC9\xCD", Attr(7, 4)},
      {__LINE__, 23, 78, "\xCD\xBC", Attr(7, 4)},
      {__LINE__, 3, 2, "\xC9\xCD", Attr(14, 1)},
      {__LINE__, 10, 33, "\xCD\xBC", Attr(14, 1)},
      {__LINE__, 3, 46, "\xC9\xCD", Attr(15, 2)},
      {__LINE__, 10, 77, "\xCD\xBC", Attr(15, 2)},
      {__LINE__, 17, 1, "\xCC\xCD", Attr(7, 4)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(CellsText(row.row, row.col, static_cast<int>(row.text.size())), row.text);
    for (size_t i = 0; i < row.text.size(); ++i) {
      EXPECT_EQ(ScreenReadCell(row.row, row.col + static_cast<int>(i)).attr, row.attr) << i;
    }
  }
  EXPECT_NE(ScreenRowText(1).find("Harbor Presents Super Slambo v3.2"), std::string::npos);
  EXPECT_EQ(ScreenReadCell(1, 1).ch, 201);
  EXPECT_EQ(ScreenReadCell(23, 79).ch, 188);
  EXPECT_NE(ScreenRowText(3).find("Challenger"), std::string::npos);
  EXPECT_NE(ScreenRowText(3).find("Champion"), std::string::npos);
  // The rule joins the double frame: ╠, ═ ... ═, ╣.
  EXPECT_EQ(ScreenReadCell(17, 1).ch, 204);
  for (int col = 2; col <= 78; ++col) ASSERT_EQ(ScreenReadCell(17, col).ch, 205) << col;
  EXPECT_EQ(ScreenReadCell(17, 79).ch, 185);
  // Rows 18, 20 and 22 stay free inside the frame.
  for (int row : {18, 20, 22}) EXPECT_EQ(CellsText(row, 2, 77), std::string(77, ' ')) << row;
}

// A value of 19 characters fits inside its box; the frame stays whole.
TEST_F(MatchScreenTest, NineteenCharactersFit) {
  match.challenger.name = "Nineteen Characters";
  match.opponent.name = "Nineteen Characters";
  Draw();
  EXPECT_EQ(CellsText(4, 15, 19), "Nineteen Characters");
  EXPECT_EQ(ScreenReadCell(4, 34).ch, 186);
  EXPECT_EQ(CellsText(4, 59, 19), "Nineteen Characters");
  EXPECT_EQ(ScreenReadCell(4, 78).ch, 186);
}

TEST_F(MatchScreenTest, PointsShownAsTheyStand) {
  match.challengerPoints = 125;
  match.wrestlerPoints = 40;
  Draw();
  EXPECT_EQ(CellsText(2, 15, 4), " 125");
  EXPECT_EQ(CellsText(2, 57, 3), " 40");
}

// An ANSI caller gets every piece at its place in its colours.
TEST_F(MatchScreenTest, BytesForAnAnsiCaller) {
  Draw();
  std::string sent = SerialTakeOutput();
  for (const std::string& piece : {
           std::string("\x1b[4;15f\x1b[1;35;40mJohn Smith"),
           std::string("\x1b[4;3f\x1b[1;36;41mName     : "),
           std::string("\x1b[11;8f\x1b[1;37;40m 1 - The Claw        7 - Jump off Rope"),
           std::string("\x1b[2;2f\x1b[1;37;42mCHALLENGER : "),
           std::string("\x1b[2;57f\x1b[1;33;40m 0"),
           std::string("\x1b[5;38f\x1b[5;36;40m500"),
           std::string("\x1b[6;37f\x1b[0;32;40mPoints"),
       }) {
    EXPECT_NE(sent.find(piece), std::string::npos) << piece;
  }
}

// The sixteen steps reach the caller in their order, each at its place in
// its colours: frames and labels, values, menu, rule, points, caption.
TEST_F(MatchScreenTest, StepsInTheirOrder) {
  auto at = [](int row, int col, int fg, int bg, const std::string& text) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f" + ColorPrefix(fg, bg) +
           text;
  };
  std::string blinking = ColorPrefix(11, 0);
  blinking[2] = '5';
  Draw();
  std::string sent = SerialTakeOutput();
  const std::vector<OrderedPiece> steps = {
      {__LINE__, " Harbor Presents Super Slambo v3.2 "},
      {__LINE__, " Challenger "},
      {__LINE__, at(4, 3, 11, 4, "Name     : ")},
      {__LINE__, at(9, 3, 11, 4, "Weakness : ")},
      {__LINE__, " Champion "},
      {__LINE__, at(4, 47, 14, 1, "Name     : ")},
      {__LINE__, at(9, 47, 14, 1, "Weakness : ")},
      {__LINE__, at(4, 15, 13, 0, "John Smith")},
      {__LINE__, at(9, 15, 13, 0, "Jab Eyes")},
      {__LINE__, at(4, 59, 13, 0, "Bad Breath McGoo")},
      {__LINE__, at(9, 59, 13, 0, "The Claw")},
      {__LINE__, at(11, 8, 15, 0, " 1 - The Claw        7 - Jump off Rope        D - Kick in Groin")},
      {__LINE__, at(16, 8, 15, 0, " 6 - Half Nelson     C - Head Lock            I - Atomic Drop  ")},
      {__LINE__, "\xCC"},  // the rule's left join
      {__LINE__, at(2, 2, 15, 2, "CHALLENGER : ")},
      {__LINE__, at(2, 15, 14, 0, " 0")},
      {__LINE__, at(2, 46, 15, 1, "CHAMPION : ")},
      {__LINE__, at(2, 57, 14, 0, " 0")},
      {__LINE__, "\x1b[5;38f" + blinking + "500"},
      {__LINE__, at(6, 37, 2, 0, "Points")},
      {__LINE__, at(7, 38, 2, 0, "Wins")},
  };
  ASSERT_TRUE(AppearInOrder(sent, steps));
}

// A plain caller gets the texts without any escape sequence.
TEST_F(MatchScreenTest, BytesForAPlainCaller) {
  caller.ansiDetected = 0;
  caller.ansiGraphics = 0;
  Draw();
  std::string sent = SerialTakeOutput();
  // Only the end of the blinking "500" is sent to every remote caller.
  std::string withoutBlinkEnd;
  for (size_t at = 0; at < sent.size();) {
    if (sent.compare(at, 4, "\x1b[0m") == 0) {
      at += 4;
      continue;
    }
    withoutBlinkEnd += sent[at++];
  }
  EXPECT_EQ(withoutBlinkEnd.find('\x1b'), std::string::npos);
  for (const std::string& piece : {
           std::string("Harbor Presents Super Slambo v3.2"),
           std::string(" 4 - Body Slam       A - Choke Hold           G - Airplane Spin"),
           std::string("Strength : "),
           std::string("Bad Breath McGoo"),
           std::string("Wins"),
       }) {
    EXPECT_NE(sent.find(piece), std::string::npos) << piece;
  }
}

}  // namespace
