// A small door on the framework for the end-to-end tests: it starts, probes
// the caller's terminal, greets, asks for a name, answers it and leaves in
// the mode the caller types (Y, N or G).
#include <string>
#include <vector>

#include <vantor/core.h>

using namespace vantor;

int main(int argc, char** argv) {
  try {
    door.doorName = "Test Door";
    door.doorVersion = " v1";
    input.keyTimeoutSeconds = 180;
    StartDoor(std::vector<std::string>(argv + 1, argv + argc));
    DetectAnsi();
    ShowText("Welcome to the @test door@!", 14, 0, 0, 0, 0, 0, 1, 0, 0);
    ShowText("Your name: ", 10, 0, 0, 0, 0, 0, 0, 0, 0);
    GetInput(30, 0, 15, 0);
    ShowText("Hello, " + input.inputText, 11, 0, 0, 0, 0, 0, 1, 0, 0);
    ShowText("Leave with (Y/N/G): ", 10, 0, 0, 0, 0, 0, 0, 0, 0);
    GetInput(1, 0, 15, 0);
    LeaveDoor(input.inputText);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}
