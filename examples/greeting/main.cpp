// The greeting door's program: the BBS runs it with the path of the door's
// configuration file.
//   cmake: find_package(Vantor) and Vantor::vantor (see CMakeLists.txt)
//   one line: c++ -std=c++20 -o greeting main.cpp greeting.cpp $(pkg-config --cflags --libs vantor)
#include <string>
#include <vector>

#include <vantor/vantor.h>

#include "greeting.h"

int main(int argc, char** argv) {
  try {
    RunGreeting(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const vantor::ProgramExit& exit) {
    return exit.status;  // LeaveDoor and every other ending come here
  }
}
