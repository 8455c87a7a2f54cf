// The game as an end-to-end caller plays it: a match played hold by hold
// to its end (SlamboLaunch in test-door-launch.h makes the game directory).
#pragma once

#include "support/pty-caller.h"

// Sends holds 1-I in turn, each after the prompt, until the question after
// the match (" again? (Y/N) ") arrives; false when the match has not ended
// within 600 turns. The line is marked at the last hold sent.
bool PlayUntilTheMatchEnds(PtyEnd& line);

// Signs on as a plain (no ANSI) new player without music, alias or
// answers, as far as the match: each prompt waited for (up to 30 s) and
// answered. The text of the first prompt that did not come, empty when all
// came; the line is marked after the height's answer.
std::string SignOnAsNewPlayer(PtyEnd& line);

// A whole game by a new plain player: the sign-on, one match played to its
// end, no second match, and the list of champions asked for (`seeList`) or
// declined, to the farewell. The text of the first prompt that did not
// come, empty when all came; `listScreen`, when given and the list was
// asked for, gets all the caller had received when the list was shown.
std::string PlayWholeGame(PtyEnd& line, bool seeList, std::string* listScreen = nullptr);
