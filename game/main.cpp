// SLAMBO: the Super Slambo door. The BBS runs it with the path of the door's
// configuration file; everything else comes from that file and the drop file.
#include <string>
#include <vector>

#include <vantor/platform.h>

#include "game/game.h"

using namespace vantor;

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    PlayGame(arguments);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return 0;
}
