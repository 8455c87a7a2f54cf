// The match engine. A match is a run of turns: the challenger picks a hold
// at the prompt, the wrestler draws one, the values are compared and the
// difference, times 5, 10 or 15, goes to the side with the higher value. The
// first side to reach 500 points wins and takes the belt.
//
// StartMatch runs the turn loop itself and returns once the result screen
// is shown; the game flow then asks about another match. "R" redraws the
// screen inside the loop, "Q" and "X" leave the door from the prompt.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <vantor/core.h>
#include <vantor/dropfiles.h>

#include "game/game.h"

using namespace vantor;

MatchState match;

namespace {

constexpr int16_t kWinningPoints = 500;

// Keys the hold prompt takes (upper-cased): the 18 holds, quit, goodbye, redraw.
constexpr std::string_view kAcceptedKeys = "123456789ABCDEFGHIQXR";

constexpr std::string_view kIntroTune =
    "t160 l4 O2G8G8G8O3C2G2F8E8D8O4C2O3GF8E8D8O4C2O3GF8E8F8D2";
constexpr std::string_view kWinnerTune =
    "MB L16 T185 p8mso1bbb8bbb8bbo2e8f#8g#8o1bbb8bbo2e8g#g#f#8d#8o1b8";
constexpr std::string_view kLoserTune = "t195 o1 p2 p8 L8 GGG L2 E- p24 p8 L8 FFF L2 D";

constexpr int kMultiplierPlain = 5;
constexpr int kMultiplierStrength = 10;
constexpr int kMultiplierWeakness = 15;

std::string WithoutTrailingBlanks(std::string text) {
  size_t end = text.find_last_not_of(' ');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

// The screen and, when the caller wants it, the intro tune.
void DrawMatchWithTune() {
  DrawMatchScreen();
  if (game.musicOn) PlayMusic(kIntroTune);
}

// One key from the hold prompt, upper-cased; asks again (at the same place)
// until the answer is one of the accepted keys. A time-out ("-1") is not.
char ReadHoldKey() {
  for (;;) {
    ShowText(HoldPrompt(), 0, 2, 0, 0, 18, 2, 0, 0, 0);
    GetInput(1, 30, 0, 0);
    std::string answer = UpperCase(input.inputText);
    if (!answer.empty() && kAcceptedKeys.find(answer) != std::string_view::npos) return answer[0];
  }
}

// The turn of a hold key: the wrestler's hold first, then the challenger's
// value (a counted hold counts this use first), the score and the result.
void FightHold(char key) {
  WrestlerHold wrestler = PickWrestlerHold();
  match.wrestlerHold = wrestler.name;
  match.wrestlerHoldValue = wrestler.value;
  match.challengerHold = HoldByKey(key)->name;
  int uses = 0;
  if (int16_t* counter = HoldUseCounter(key)) {
    if (*counter < std::numeric_limits<int16_t>::max()) ++*counter;
    uses = *counter;
  }
  match.challengerHoldValue = ChallengerHoldValue(key, uses);
  ScoreTurn();
  ShowTurnResult();
}

}  // namespace

// A match state as at program start (no challenger yet).
void ResetMatchState() {
  match = MatchState{};
}

// The counter of each counted hold, by key (either case).
int16_t* HoldUseCounter(char key) {
  const Hold* hold = HoldByKey(key);
  switch (hold != nullptr ? hold->key : 0) {
    case '4': return &match.bodySlamUses;
    case '6': return &match.halfNelsonUses;
    case 'D': return &match.kickInGroinUses;
    case 'G': return &match.airplaneSpinUses;
    default: return nullptr;
  }
}

// The hold prompt, with "<X>Goodbye" when the sysop allows it.
std::string HoldPrompt() {
  if (UpperCase(game.allowGoodbye) == "Y") {
    return "Choose your hold (1 - I, <Q>uit, <X>Goodbye, <R>edraw) : ";
  }
  return "Choose your hold (1 - I, <Q>uit, <R>edraw) : ";
}

// A new match: points and counters from 0, new draws of strengths,
// weaknesses and opponent, the screen, then turns until the match ends.
void StartMatch() {
  match.challengerPoints = 0;
  match.wrestlerPoints = 0;
  match.bodySlamUses = match.halfNelsonUses = 0;
  match.kickInGroinUses = match.airplaneSpinUses = 0;
  match.challengerWon = false;
  match.matchOver = false;
  match.challenger.strength = DrawHoldName();
  match.challenger.weakness = DrawHoldName();
  PickOpponent(match.opponent);
  match.opponent.strength = DrawHoldName();
  match.opponent.weakness = DrawHoldName();
  ClearScreen();
  DrawMatchWithTune();
  while (!match.matchOver) PlayTurn();
}

// The match screen again on the cleared screen (the intro tune too); the
// turn loop goes on with points, counters and profiles untouched.
void RedrawMatch() {
  DrawMatchWithTune();
}

// One turn: the points, the prompt, and what the key asks for.
void PlayTurn() {
  ShowText(PointsText(match.challengerPoints), 14, 0, 0, 0, 2, 15, 0, 0, 0);
  ShowText(PointsText(match.wrestlerPoints), 14, 0, 0, 0, 2, 57, 0, 0, 0);
  char key = ReadHoldKey();
  switch (key) {
    case 'Q':
      ClearScreen();
      LeaveDoor("Y");
    case 'X':
      // "X" logs off even when the prompt does not offer it.
      ClearScreen();
      if (caller.dropFileKind == DropFileKind::UserinfoDat) {
        caller.userInfoWriteBack = 1;
        caller.userInfoLine16 = "Y";
      }
      LeaveDoor("G");
    case 'R':
      ClearScreen();
      RedrawMatch();
      return;
    default:
      FightHold(key);
      return;
  }
}

// The turn's multiplier and points. Using one's strength gives 10; the
// wrestler on the challenger's weakness gives 15 when he wins the exchange
// and 5 otherwise, whatever the challenger used.
void ScoreTurn() {
  const int cv = match.challengerHoldValue;
  const int wv = match.wrestlerHoldValue;
  int multiplier = match.challengerHold == match.challenger.strength ? kMultiplierStrength
                                                                      : kMultiplierPlain;
  if (match.wrestlerHold == match.challenger.weakness) {
    multiplier = cv < wv ? kMultiplierWeakness : kMultiplierPlain;
  }
  match.multiplier = static_cast<int16_t>(multiplier);
  if (cv > wv) match.challengerPoints = static_cast<int16_t>(match.challengerPoints + (cv - wv) * multiplier);
  if (cv < wv) match.wrestlerPoints = static_cast<int16_t>(match.wrestlerPoints + (wv - cv) * multiplier);
}

// The result line and the comment, then the end test.
void ShowTurnResult() {
  match.comment = PickComment();
  const std::string blanks(75, ' ');
  ShowText(blanks, 0, 0, 0, 0, 20, 2, 1, 1, 0);
  ShowText(blanks, 0, 0, 0, 0, 22, 2, 1, 1, 0);
  ShowText("You chose \"" + match.challengerHold + "\" and " + match.opponent.name + " uses \"" +
               match.wrestlerHold + "\"",
           12, 0, 0, 0, 20, 2, 1, 1, 0);
  ShowText(WithoutTrailingBlanks(match.comment), 10, 0, 0, 0, 22, 2, 1, 1, 0);
  if (match.challengerPoints < kWinningPoints && match.wrestlerPoints < kWinningPoints) return;
  EndMatch();
}

// The result screen of a finished match: who won (only one side scores in a
// turn, so the side that reached 500 has more points), the entry in both
// lists, the new champion, the lines and the tune (the winner's tune after
// the second line, the loser's before it).
void EndMatch() {
  match.matchOver = true;
  match.challengerWon = match.challengerPoints > match.wrestlerPoints;
  AddChampionEntry();
  ClearScreen();
  if (match.challengerWon) {
    SaveChampion(LeagueName(match.challenger.name));
    ShowText(" " + match.challenger.name + " has defeated " + match.opponent.name + " ", 14, 1, 0,
             0, 5, 1, 1, 1, 0);
    ShowText(" The New World's Champion ", 15, 4, 0, 0, 7, 1, 1, 1, 0);
    if (game.musicOn) PlayMusic(kWinnerTune);
  } else {
    SaveChampion(match.opponent.name);
    ShowText(" " + match.opponent.name + " has defeated " + match.challenger.name + " ", 14, 1, 0,
             0, 5, 1, 1, 1, 0);
    if (game.musicOn) PlayMusic(kLoserTune);
    ShowText(" Anytime youse wants sum mo, Ima here ", 15, 4, 0, 0, 7, 1, 1, 1, 0);
  }
}
