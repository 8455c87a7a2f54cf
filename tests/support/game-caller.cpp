// A whole match as the caller plays it, for the end-to-end tests.
#include "support/game-caller.h"

#include <string>

namespace {

constexpr int kMostTurns = 600;
constexpr int kPromptWaits = 100;          // of 0.1 s each, per turn
constexpr const char* kHoldKeys = "123456789ABCDEFGHI";

// Each prompt of the sign-on and the keys that answer it.
struct SignOnStep {
  const char* prompt;
  const char* keys;
};
constexpr SignOnStep kSignOn[] = {
    {"\x1b[6n", ""},  // the ANSI probe, not answered
    {"> to Exit", " "},
    {"Do you need instructions? (Y/N/<Q>uit) ", "n"},
    {"Does your TERM program receive ANSI Music? <y/N> : ", "n"},
    {"Would you like an ALIAS? (y/N) ", "n"},
    {"What is your age : ", "\r"},
    {"What is your weight : ", "\r"},
    {"What is your height : ", "\r"},
};

}  // namespace

std::string SignOnAsNewPlayer(PtyEnd& line) {
  for (const SignOnStep& step : kSignOn) {
    if (!line.WaitFor(step.prompt, 30)) return step.prompt;
    line.Mark();
    line.Send(step.keys);
  }
  return "";
}

bool PlayUntilTheMatchEnds(PtyEnd& line) {
  for (int turn = 0; turn < kMostTurns; ++turn) {
    line.Mark();
    line.Send(std::string(1, kHoldKeys[turn % 18]));
    for (int wait = 0; wait < kPromptWaits; ++wait) {
      if (line.WaitFor("Choose your hold", 0.1)) break;
      if (line.SinceMark().find(" again? (Y/N) ") != std::string::npos) return true;
    }
  }
  return false;
}

std::string PlayWholeGame(PtyEnd& line, bool seeList, std::string* listScreen) {
  if (std::string missing = SignOnAsNewPlayer(line); !missing.empty()) return missing;
  if (!PlayUntilTheMatchEnds(line)) return " again? (Y/N) ";
  line.Mark();
  line.Send("n");
  // A caller who lost is taunted and pressed for a key first.
  if (line.WaitFor(" I knowt youse wuz skeert uv me ", 2)) {
    if (!line.WaitFor("to Continue")) return "to Continue";
    line.Mark();
    line.Send(" ");
  }
  const char* listQuestion = " Would you like to see the List of Champions? <Y/N> : ";
  if (!line.WaitFor(listQuestion)) return listQuestion;
  line.Mark();
  line.Send(seeList ? "y" : "n");
  if (seeList) {
    if (!line.WaitFor("to Continue")) return "to Continue";
    if (listScreen != nullptr) *listScreen = line.Output();
    line.Mark();
    line.Send(" ");
  }
  if (!line.WaitFor("Thank you for using ")) return "Thank you for using ";
  return "";
}
