// A door whose own names are the framework's: its globals `door`, `events`
// and `input`, a `struct Cell` and a `Player door` inside a function, all
// beside the umbrella header. The framework's names live in namespace
// vantor, so this compiles, and the door reaches the framework's records
// by their full names. examples-build.sh compiles and runs it against the
// staged install; it exits 0 when the two sets of names stayed apart.
#include <string>

#include <vantor/vantor.h>

struct Cell {};  // the door's own, not the local screen's
struct Player {
  std::string name;
};
Player door;  // the door's player, not the framework's settings
int events = 0;
std::string input;

namespace {

int Check() {
  Player players[1];
  Cell cell;
  (void)cell;
  players[0].name = "Joe";
  door = players[0];
  events = 2;
  input = "typed";
  vantor::door.doorName = "Door names";
  vantor::input.inputText = "-1";
  vantor::Cell screenCell = vantor::ScreenReadCell(1, 1);
  bool apart = door.name == "Joe" && vantor::door.doorName == "Door names" && input == "typed" &&
               vantor::input.inputText == "-1" && events == 2 && !vantor::events.endingCall &&
               screenCell.ch == ' ';
  return apart ? 0 : 1;
}

}  // namespace

int main() { return Check(); }
