// A small door on the framework for the end-to-end tests: it starts, probes
// the caller's terminal, greets, asks for a name, answers it and leaves in
// the mode the caller types (Y, N or G). With TEST_DOOR_TEXT_LINES set to a
// number it shows that many lines of text before the last question, as a
// door lists a bulletin: past row 23 they scroll, and every seventh line is
// followed by an empty one, two line ends in a row.
#include <cstdlib>
#include <string>
#include <vector>

#include <vantor/core.h>

using namespace vantor;

namespace {

// The lines of text: numbered, in colours that change, with the PC's frame
// and accented characters (a caller's terminal that shows them wrong, or
// scrolls them wrong, differs from the local screen in cells).
void ShowTextLines(int count) {
  constexpr int kEmptyLineEvery = 7;
  for (int line = 1; line <= count; ++line) {
    std::string number = std::to_string(line);
    ShowText("\xb3 Line " + number + " of " + std::to_string(count) +
                 ": caf\x82 \xcd\xcd\xcd @bulletin@ \xb0\xb1\xb2\xdb",
             9 + line % 7, 0, 0, 0, 0, 0, 1, 0, 0);
    if (line % kEmptyLineEvery == 0) NewLines(1);
  }
}

}  // namespace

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
    if (const char* lines = std::getenv("TEST_DOOR_TEXT_LINES")) ShowTextLines(std::atoi(lines));
    ShowText("Leave with (Y/N/G): ", 10, 0, 0, 0, 0, 0, 0, 0, 0);
    GetInput(1, 0, 15, 0);
    LeaveDoor(input.inputText);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}
