// The test door launched as a BBS launches a door: its configuration names
// the drop file, and the caller is on its standard input and output.
#pragma once

#include <string>

#include "support/pty-caller.h"
#include "support/test-support.h"

// Writes slambo.cfg (the drop file `dropFile`, "Harbor BBS", sysop Jane Doe)
// to the scratch directory and gives back the launch of the test door with it.
DoorLaunch TestDoorLaunch(const ScratchDirectory& scratch, const std::string& dropFile);

// The shipped screens and comments into the scratch directory.
void WriteSlamboGameFiles(const ScratchDirectory& scratch);

// Makes the scratch directory a game directory of Super Slambo: the shipped
// screens and comments, slambo.cfg ("Harbor BBS", sysop Sam Sysop, every
// play logged, level 10 to play, Goodbye offered) and `doorSys` as
// DOOR.SYS; gives back the launch of the game with the caller on stdio.
DoorLaunch SlamboLaunch(const ScratchDirectory& scratch, const std::string& doorSys);
