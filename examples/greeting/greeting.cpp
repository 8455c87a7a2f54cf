// Greeting: the smallest door worth writing on Vantor. It greets the caller
// by name, asks how long they have been calling BBSes, shows its screen
// file, enters the answer in the door's top-ten list, offers the list and
// leaves with the farewell.
//
// The door is this one procedure, RunGreeting; main.cpp only catches the
// program's end, and greeting-test.cpp runs the same procedure on the
// framework's memory line and test clock.
#include "greeting.h"

#include <string>
#include <vector>

#include <vantor/vantor.h>

// Every name of the framework is in namespace vantor; this file is the
// door's own, so it takes them all in (a header of the door would write
// vantor::ShowText and leave its includers' names alone).
using namespace vantor;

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

  // Three colours in one call; names from the BBS are shown as they are
  // (an "@" or a "^" in them is no highlight).
  ShowFormatted({.fg = Color::Yellow, .newLine = true}, "Hello, {}, and welcome to {}!",
                Styled(caller.userName, {.fg = Color::LightCyan}),
                Styled(door.bbsName, {.fg = Color::LightMagenta}));
  NewLines(1);

  // One question: up to 2 characters, 60 seconds, echoed in bright white.
  // "{BBSes{" is a highlight: the text between the two braces in yellow.
  ShowText("How many years have you been calling {BBSes{? ", {.fg = Color::LightGreen});
  GetInput(2, 60, int(Color::White), int(Color::Black));
  bool answered = !input.timedOut;  // no answer within 60 seconds
  int years = answered ? YearsFromAnswer(input.inputText) : 0;
  if (!answered) NewLines(1);

  // The screen file (ANSI for a terminal that answered the probe, else
  // plain; 0 = no pause of its own), the answer under it, then a pause.
  ShowFile(caller.ansiDetected == -1 ? "GREETING.ANS" : "GREETING.ASC", 0);
  NewLines(1);
  ShowFormatted({.fg = Color::LightCyan, .newLine = true}, "You have been calling for {} years.",
                Styled(std::to_string(years), {.fg = Color::Yellow}));
  PressEnter();

  UpdateTopTenBest(years);  // the caller's best answer stays on the list
  ShowTopTen("Y");          // "Would you like to see the Top Ten List? [Y/n]"
}

}  // namespace

void RunGreeting(const std::vector<std::string>& arguments) {
  // Who we are, before StartDoor: the status line and the farewell show the
  // name; the top-ten files are GREETING.BUL, GREETING.BLT and GREETINGG.BLT.
  door.doorName = "Greeting";
  door.doorVersion = " 1.0";
  door.releaseVersion = "1.0";                        // greeting --version
  door.doorFiles = {"GREETING.ANS", "GREETING.ASC"};  // greeting --check looks for them
  door.topTenBaseName = "GREETING";
  input.keyTimeoutSeconds = 120;  // an idle caller is sent back after 2 minutes
  StartDoor(arguments);           // configuration, drop file, line, sysop's console
  try {
    Greet();
  } catch (const RunTimeError& error) {  // the door's own trap: VANTOR.ERR, then the end
    ReportErrorAndEnd(error);
  }
  LeaveDoor("Y");  // farewell, drop file written back, the program ends
}
