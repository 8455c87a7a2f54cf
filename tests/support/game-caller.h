// The game as an end-to-end caller plays it: a match played hold by hold
// to its end (SlamboLaunch in test-door-launch.h makes the game directory).
#pragma once

#include "support/pty-caller.h"

// Sends holds 1-I in turn, each after the prompt, until the question after
// the match (" again? (Y/N) ") arrives; false when the match has not ended
// within 600 turns. The line is marked at the last hold sent.
bool PlayUntilTheMatchEnds(PtyEnd& line);
