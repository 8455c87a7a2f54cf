// The test door launched as a BBS launches a door: its configuration names
// the drop file, and the caller is on its standard input and output.
#pragma once

#include <string>

#include "support/pty-caller.h"
#include "support/test-support.h"

// Writes slambo.cfg (the drop file `dropFile`, "Harbor BBS", sysop Jane Doe)
// to the scratch directory and gives back the launch of the test door with it.
DoorLaunch TestDoorLaunch(const ScratchDirectory& scratch, const std::string& dropFile);
