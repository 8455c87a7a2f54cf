// Super Slambo, the wrestling game: the game flow, the hold table and the
// roster, the match engine and its screen, player registration, the
// champion files and the comment file.
//
// The game talks to the caller only through the framework (ShowText,
// GetInput, ShowFile, ...); every way out ends in LeaveDoor. Run-time errors
// pass to the game's trap, which hands them to ReportErrorAndEnd.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "comments/comments.h"

// ---------------------------------------------------------------------------
// game-flow.cpp: PlayGame and the game's settings

struct GameSettings {
  std::string championListAnsiFile;
  std::string championListAsciiFile;
  std::string logPlays;
  int32_t unusedNumber = 0;  // configuration field 4, read and ignored
  int32_t minimumSecurityLevel = 0;
  std::string allowGoodbye;
  bool musicOn = false;
  std::string usersFolder;  // the players' folder, USERS in the working directory
  std::string reigningChampion;
};
extern GameSettings game;
void ResetGameSettings();

// The caller's last answer, upper-cased, is "Y".
bool AnsweredYes();
// The whole game; never returns.
[[noreturn]] void PlayGame(const std::vector<std::string>& arguments);

// ---------------------------------------------------------------------------
// holds.cpp: the hold table, the roster and the random draws

// How a hold's value for one turn is found: a fixed value, Rand(k, c), or
// (for the four counted holds) a value by the challenger's use count n.
enum class ValueRule : uint8_t { Fixed, Random, Counted };
struct HoldValue {
  ValueRule rule = ValueRule::Fixed;
  int value = 0;          // Fixed
  int k = 0, c = 0;       // Random: Rand(k, c), from c to c + k - 1
  int byUse[4] = {};      // Counted: n = 1 or 2, n = 3, n = 4 or 5, n >= 6
};

struct Hold {
  char key;
  const char* name;
  int drawNumber;
  HoldValue challengerValue;
  HoldValue wrestlerValue;
};
extern const Hold kHoldTable[18];

struct RosterEntry {
  const char* name;
  const char* age;
  const char* height;
};
extern const RosterEntry kRoster[11];

struct WrestlerProfile {
  std::string name;
  std::string age;
  std::string weight;
  std::string height;
  std::string strength;
  std::string weakness;
};

// Seeds the one generator (from the clock, or a test's seed).
void SeedRandom();
void SeedRandomWith(uint64_t seed);
// A uniform number in [0, 1).
double RandomUnit();
// floor(r x k + c): an integer from c to c + k - 1.
int Rand(int k, int c);

const Hold* HoldByKey(char key);  // key compared upper-cased; nullptr if none
const Hold* HoldByDrawNumber(int drawNumber);  // 1-18; nullptr otherwise
// A value rule evaluated once; n is read only by a counted rule.
int16_t EvaluateHoldValue(const HoldValue& value, int n);
// The challenger's value of the hold with this key; n is the use count
// (after incrementing) for the four counted holds.
int16_t ChallengerHoldValue(char key, int n);
struct WrestlerHold {
  std::string name;
  int16_t value = 0;
};
WrestlerHold PickWrestlerHold();
std::string DrawHoldName();
void PickOpponent(WrestlerProfile& opponent);

// ---------------------------------------------------------------------------
// match.cpp: the match engine

struct MatchState {
  int16_t challengerPoints = 0;
  int16_t wrestlerPoints = 0;
  int16_t bodySlamUses = 0;
  int16_t halfNelsonUses = 0;
  int16_t kickInGroinUses = 0;
  int16_t airplaneSpinUses = 0;
  WrestlerProfile challenger;
  WrestlerProfile opponent;
  std::string challengerHold;
  int16_t challengerHoldValue = 0;
  std::string wrestlerHold;
  int16_t wrestlerHoldValue = 0;
  int16_t multiplier = 5;
  std::string comment;
  bool challengerWon = false;
  bool matchOver = false;
};
extern MatchState match;
void ResetMatchState();

// Runs one match to its end (or a way out of the door); returns when the
// result screen has been shown, match.challengerWon telling who won.
void StartMatch();
void RedrawMatch();
void PlayTurn();
void ScoreTurn();
void ShowTurnResult();
void EndMatch();
// The use counter of a counted hold ("4", "6", "D", "G"); nullptr otherwise.
int16_t* HoldUseCounter(char key);
// The hold prompt as configured (with "<X>Goodbye" when allowGoodbye is "Y").
std::string HoldPrompt();

// ---------------------------------------------------------------------------
// match-screen.cpp

void DrawMatchScreen();
// A points value as shown: decimal with one leading blank (" 0").
std::string PointsText(int points);

// ---------------------------------------------------------------------------
// player.cpp: eligibility, registration and player files

// The player key: userName upper-cased, blanks removed, first 8 characters,
// with anything that would lead out of the players' folder replaced.
std::string PlayerKey(std::string_view userName);
std::string StripChars(std::string_view text, std::string_view chars);
void CheckEligibility();
void RegisterPlayer();

// ---------------------------------------------------------------------------
// champion.cpp: LASTCHMP.DAT, SLAMBO.LOG and the lists of champions

void LoadChampion();
// A player's name as the league's files show it: a door server's caller's
// name followed by his BBS tag in brackets ("John [HARBOR]"); others as is.
std::string LeagueName(std::string_view name);
// A BBS tag's own list beside the league's: the tag before the extension
// ("CHAMPS.ANS" -> "CHAMPS-HARBOR.ANS"); the list itself without a tag.
std::string OwnListPath(std::string_view listPath);
void LogPlay();
void SaveChampion(std::string_view name);
void AddChampionEntry();
void ShowReigningChampion();

// ---------------------------------------------------------------------------
// comments.cpp: COMMENT.DAT

void OpenComments();
// One 50-byte record drawn uniformly among all records; empty without any.
std::string PickComment();
void CloseComments();
