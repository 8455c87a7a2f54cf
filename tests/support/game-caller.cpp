// A whole match as the caller plays it, for the end-to-end tests.
#include "support/game-caller.h"

#include <string>

namespace {

constexpr int kMostTurns = 600;
constexpr int kPromptWaits = 100;          // of 0.1 s each, per turn
constexpr const char* kHoldKeys = "123456789ABCDEFGHI";

}  // namespace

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
