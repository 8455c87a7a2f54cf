// The screen a match is played on: the frame titled with the BBS and the
// game, the challenger's and the champion's profile boxes, the points, the
// "500 / Points / Wins" caption between the boxes, the hold menu and the
// rule under it. Rows 18, 20 and 22 stay free for the prompt, the result
// line and the comment of each turn (match.cpp).
#include <string>
#include <string_view>

#include <vantor/console.h>
#include <vantor/core.h>

#include "game/game.h"

using namespace vantor;

namespace {

constexpr int kDoubleFrame = 2;

// The hold menu, rows 11-16, as shown (hold 7 abbreviated, trailing blanks kept).
constexpr std::string_view kHoldMenu[6] = {
    " 1 - The Claw        7 - Jump off Rope        D - Kick in Groin",
    " 2 - Fig 4 LegLock   8 - Slam Head on Post    E - Jab Eyes     ",
    " 3 - The Sleeper     9 - Pile Driver          F - Tomahawk Chop",
    " 4 - Body Slam       A - Choke Hold           G - Airplane Spin",
    " 5 - Full Nelson     B - Arm Lock             H - Back Breaker ",
    " 6 - Half Nelson     C - Head Lock            I - Atomic Drop  ",
};
constexpr int kMenuFirstRow = 11;

// The profile labels, rows 4-9 of both boxes.
constexpr std::string_view kProfileLabels[6] = {
    "Name     : ", "Age      : ", "Weight   : ", "Height   : ", "Strength : ", "Weakness : ",
};
constexpr int kProfileFirstRow = 4;

// A profile's values in label order.
void ShowProfileValues(const WrestlerProfile& profile, int col) {
  const std::string* values[6] = {&profile.name,   &profile.age,      &profile.weight,
                                  &profile.height, &profile.strength, &profile.weakness};
  for (int i = 0; i < 6; ++i) ShowText(*values[i], 13, 0, 0, 0, kProfileFirstRow + i, col, 0, 0, 0);
}

void ShowProfileLabels(int fg, int bg, int col) {
  for (int i = 0; i < 6; ++i) ShowText(kProfileLabels[i], fg, bg, 0, 0, kProfileFirstRow + i, col, 0, 0, 0);
}

}  // namespace

// A points value with one leading blank (0 shows as " 0").
std::string PointsText(int points) {
  return " " + std::to_string(points);
}

// Paints the match screen, in order, on a screen cleared just before.
void DrawMatchScreen() {
  DrawBox(1, 1, 23, 79, kDoubleFrame, 7, 4, 0, 0, 0, 0,
          door.bbsName + " Presents " + door.doorName + door.doorVersion);
  DrawBox(3, 2, 10, 34, kDoubleFrame, 14, 1, 0, 0, 0, 0, "Challenger");
  ShowProfileLabels(11, 4, 3);
  DrawBox(3, 46, 10, 78, kDoubleFrame, 15, 2, 0, 0, 0, 0, "Champion");
  ShowProfileLabels(14, 1, 47);
  ShowProfileValues(match.challenger, 15);
  ShowProfileValues(match.opponent, 59);
  for (int i = 0; i < 6; ++i) ShowText(kHoldMenu[i], 15, 0, 0, 0, kMenuFirstRow + i, 1, 1, 1, 0);
  DrawLine(17, 1, 79, "H", kDoubleFrame, kDoubleFrame, 7, 4);
  ShowText("CHALLENGER : ", 15, 2, 0, 0, 2, 2, 0, 0, 0);
  ShowText(PointsText(match.challengerPoints), 14, 0, 0, 0, 2, 15, 0, 0, 0);
  ShowText("CHAMPION : ", 15, 1, 0, 0, 2, 46, 0, 0, 0);
  ShowText(PointsText(match.wrestlerPoints), 14, 0, 0, 0, 2, 57, 0, 0, 0);
  ShowText("500", 11, 0, 1, 0, 5, 1, 1, 1, 0);
  ShowText("Points", 2, 0, 0, 0, 6, 1, 1, 1, 0);
  ShowText("Wins", 2, 0, 0, 0, 7, 1, 1, 1, 0);
}
