// Greeting: the smallest door worth writing on Vantor. It greets the caller
// by name, asks how long they have been calling BBSes, shows its screen
// file, enters the answer in the door's top-ten list, offers the list and
// leaves with the farewell.
//
// Built against the installed framework only:
//   cmake: find_package(Vantor) and Vantor::vantor (see CMakeLists.txt)
//   one line: c++ -std=c++20 -o greeting greeting.cpp $(pkg-config --cflags --libs vantor)
#include <string>
#include <vector>

#include <vantor/vantor.h>

namespace {

// The answer as a whole number of years, 0 for anything that is none.
int YearsFromAnswer(const std::string& answer) {
  double years = ParseNumber(answer);  // leading blanks skipped, 0 for no number
  return years < 0 ? 0 : static_cast<int>(years);
}

// The door's greeting, question, screen file and top-ten list, after
// StartDoor.
void Greet() {
  CloseConfigFile();  // this door has no settings after line 4
  DetectAnsi();       // does the caller's terminal answer an ANSI probe?

  // A name from the BBS is shown as it is: markupOff keeps an "@" or a "^"
  // in it from being taken for a highlight.
  ShowText("Hello, ", 14, 0, 0, 0, 0, 0, 0, 0, 0);
  display.markupOff = 1;
  ShowText(caller.userName, 11, 0, 0, 0, 0, 0, 0, 0, 0);
  ShowText(", and welcome to ", 14, 0, 0, 0, 0, 0, 0, 0, 0);
  display.markupOff = 1;
  ShowText(door.bbsName, 13, 0, 0, 0, 0, 0, 0, 0, 0);
  ShowText("!", 14, 0, 0, 0, 0, 0, 1, 0, 0);
  NewLines(1);

  // One question: up to 2 characters, 60 seconds, echoed in bright white.
  ShowText("How many years have you been calling {BBSes{? ", 10, 0, 0, 0, 0, 0, 0, 0, 0);
  GetInput(2, 60, 15, 0);
  bool answered = input.inputText != "-1";  // "-1": no answer within 60 seconds
  int years = answered ? YearsFromAnswer(input.inputText) : 0;
  if (!answered) NewLines(1);

  // The screen file (ANSI for a terminal that answered the probe, else
  // plain; 0 = no pause of its own), the answer under it, then a pause.
  ShowFile(caller.ansiDetected == -1 ? "GREETING.ANS" : "GREETING.ASC", 0);
  NewLines(1);
  ShowText("You have been calling for {" + std::to_string(years) + "{ years.", 11, 0, 0, 0, 0, 0,
           1, 0, 0);
  PressEnter();

  UpdateTopTenBest(years);  // the caller's best answer stays on the list
  ShowTopTen("Y");          // "Would you like to see the Top Ten List? [Y/n]"
}

}  // namespace

int main(int argc, char** argv) {
  // Who we are, before StartDoor: the status line and the farewell show the
  // name; the top-ten files are GREETING.BUL, GREETING.BLT and GREETINGG.BLT.
  door.doorName = "Greeting";
  door.doorVersion = " 1.0";
  door.topTenBaseName = "GREETING";
  input.keyTimeoutSeconds = 120;  // an idle caller is sent back after 2 minutes
  try {
    StartDoor(std::vector<std::string>(argv + 1, argv + argc));
    try {
      Greet();
    } catch (const RunTimeError& error) {  // the door's own trap: VANTOR.ERR, then the end
      ReportErrorAndEnd(error.number, error.line);
    }
    LeaveDoor("Y");  // farewell, drop file written back, the program ends
  } catch (const ProgramExit& exit) {
    return exit.status;  // LeaveDoor and every other ending come here
  }
}
