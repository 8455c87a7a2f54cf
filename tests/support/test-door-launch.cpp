// The launches of the test door with a drop file, for the end-to-end
// drop-file tests, and of Super Slambo in a game directory of its own.
#include "support/test-door-launch.h"

#include <vantor/platform.h>

using namespace vantor;

DoorLaunch TestDoorLaunch(const ScratchDirectory& scratch, const std::string& dropFile) {
  scratch.Write("slambo.cfg", CrLfJoined({dropFile, "Harbor BBS", "Jane", "Doe"}));
  DoorLaunch launch;
  launch.program = TEST_DOOR_BIN;
  launch.arguments = {"slambo.cfg"};
  launch.directory = scratch.path();
  return launch;
}

void WriteSlamboGameFiles(const ScratchDirectory& scratch) {
  for (const char* name : {"SLAMBO.ANS", "SLAMBO.ASC", "INSTRUCT.ANS", "INSTRUCT.ASC"}) {
    scratch.Write(name, ReadWholeFile(std::string(SLAMBO_DATA_DIR) + "/" + name));
  }
  scratch.Write("COMMENT.DAT", ReadWholeFile(std::string(SLAMBO_GAME_FILES_DIR) + "/COMMENT.DAT"));
}

DoorLaunch SlamboLaunch(const ScratchDirectory& scratch, const std::string& doorSys) {
  WriteSlamboGameFiles(scratch);
  scratch.Write("slambo.cfg", CrLfJoined({"DOOR.SYS", "Harbor BBS", "Sam", "Sysop", "CHAMPS.ANS",
                                         "CHAMPS.ASC", "Y", "0", "10", "Y"}));
  scratch.Write("DOOR.SYS", doorSys);
  DoorLaunch launch;
  launch.program = SLAMBO_BIN;
  launch.arguments = {"slambo.cfg"};
  launch.directory = scratch.path();
  launch.line = DoorLaunch::Line::Stdio;
  return launch;
}
