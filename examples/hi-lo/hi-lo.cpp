// Hi-Lo: a small game on Vantor. The door thinks of a number from 1 to 100;
// the caller has seven guesses, each answered "Higher!" or "Lower!", and
// wins points for every guess left over. Play goes on round after round
// until the caller stops or the time runs short.
//
// What it shows of the framework:
// - its own settings: configuration line 5 holds the seconds a guess may
//   take (door.configRest, read after StartDoor);
// - events while it waits: GetInput serves the sysop's keys, the 30-second
//   tick and a dropped carrier without the game doing anything, and a guess
//   not typed in time comes back with input.timedOut set; GetKey takes the
//   one-key answer to "Play again?";
// - the time limit: every prompt shows the caller's minutes left, which the
//   sysop's Up and Down keys change by five; with fewer than three minutes
//   left no new round starts (the framework itself ends the call below two);
// - the sysop keys: F8 throws the caller out, F10 chats, F9 darkens the
//   local screen, HOME shows the key legend, all without a line here.
#include <random>
#include <string>
#include <vector>

#include <vantor/vantor.h>

using namespace vantor;  // the framework's names, in this door's own file

namespace {

constexpr int kLowest = 1;
constexpr int kHighest = 100;
constexpr int kGuesses = 7;              // enough for halving 1-100 every time
constexpr int kPointsPerGuessLeft = 10;
constexpr int kMinutesForARound = 3;     // a round takes a minute or two
constexpr int kDefaultGuessSeconds = 30;
// The style of the game's bad news: light red, and the line ends.
constexpr TextStyle kWarning = {.fg = Color::LightRed, .newLine = true};

struct HiLoGame {
  int guessSeconds = kDefaultGuessSeconds;
  int score = 0;
  std::mt19937 random{std::random_device{}()};
};
HiLoGame game;

// Reads the door's own setting (configuration line 5) and closes the file.
void ReadSettings() {
  if (!door.configRest.empty()) {
    double seconds = ParseNumber(door.configRest[0]);
    if (seconds >= 1) game.guessSeconds = static_cast<int>(seconds);
  }
  CloseConfigFile();
}

// The caller's minutes left, as the framework counts them right now.
int MinutesLeft() {
  UpdateTimeCounters();
  return caller.timeLeft;
}

// One round: a secret number and up to seven guesses.
void PlayRound() {
  int secret = std::uniform_int_distribution<int>(kLowest, kHighest)(game.random);
  NewLines(1);
  ShowFormatted({.fg = Color::Yellow, .newLine = true}, "I am thinking of a number from {} to {}.",
                Styled(std::to_string(kLowest), {.fg = Color::LightCyan}),
                Styled(std::to_string(kHighest), {.fg = Color::LightCyan}));
  for (int guess = 1; guess <= kGuesses; ++guess) {
    // One text with one highlight (the minutes, in bright green): ShowText's
    // markup, for a prompt in one piece.
    ShowText("Guess " + std::to_string(guess) + " of " + std::to_string(kGuesses) + " (`" +
                 std::to_string(MinutesLeft()) + "` minutes left): ",
             {.fg = Color::LightGreen});
    GetInput(3, game.guessSeconds, int(Color::White), int(Color::Black));
    if (input.timedOut) {  // the guess's seconds ran out
      NewLines(1);
      ShowText("Too slow: that guess is gone.", kWarning);
      continue;
    }
    int number = static_cast<int>(ParseNumber(input.inputText));
    if (number == secret) {
      int points = (kGuesses - guess) * kPointsPerGuessLeft;
      game.score += points;
      ShowFormatted({.fg = Color::LightCyan, .newLine = true}, "Right! That is {} points.",
                    Styled(std::to_string(points), {.fg = Color::Yellow}));
      return;
    }
    ShowText(number < secret ? "Higher!" : "Lower!", {.fg = Color::LightMagenta, .newLine = true});
  }
  ShowFormatted(kWarning, "Out of guesses: it was {}.",
                Styled(std::to_string(secret), {.fg = Color::LightRed}));
}

// True when the caller wants another round and has the minutes for it.
bool AnotherRound() {
  int minutes = MinutesLeft();
  if (minutes < kMinutesForARound) {
    ShowFormatted(kWarning, "Only {} minutes left: that was the last round.", minutes);
    return false;
  }
  ShowText("Play again? [Y/n] ", {.fg = Color::LightGreen});
  // Y, N or Enter (yes), nothing echoed; no answer in time ends the game.
  char key = GetKey("YN\r", game.guessSeconds);
  ShowText(key == 'N' || key == 0 ? "No" : "Yes", {.fg = Color::White, .newLine = true});
  return key != 0 && key != 'N';
}

// The game from the first round to the final score.
void PlayHiLo() {
  ReadSettings();
  DetectAnsi();
  ClearScreen();
  ShowText("Hi-Lo", {.fg = Color::Yellow, .centre = true, .newLine = true});
  do {
    PlayRound();
  } while (AnotherRound());
  NewLines(1);
  ShowFormatted({.fg = Color::Yellow, .newLine = true}, "Your score: {} points.",
                Styled(std::to_string(game.score), {.fg = Color::LightCyan}));
}

}  // namespace

int main(int argc, char** argv) {
  door.doorName = "Hi-Lo";
  door.doorVersion = " 1.0";
  door.releaseVersion = "1.0";  // hi-lo --version
  input.keyTimeoutSeconds = 180;
  try {
    StartDoor(std::vector<std::string>(argv + 1, argv + argc));
    try {
      PlayHiLo();
    } catch (const RunTimeError& error) {  // the door's own trap
      ReportErrorAndEnd(error);
    }
    LeaveDoor("Y");
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}
