// The launch of the test door with a drop file, for the end-to-end drop-file tests.
#include "support/test-door-launch.h"

DoorLaunch TestDoorLaunch(const ScratchDirectory& scratch, const std::string& dropFile) {
  scratch.Write("slambo.cfg", CrLfLines({dropFile, "Harbor BBS", "Jane", "Doe"}));
  DoorLaunch launch;
  launch.program = TEST_DOOR_BIN;
  launch.arguments = {"slambo.cfg"};
  launch.directory = scratch.path();
  return launch;
}
