// Carrier loss: the caller is gone, so the door tells the sysop, removes the
// shared files of a real-time multi-player door, writes the drop file back
// and hands the node to the BBS at once.
//
// OnCarrierLost is the handler of the line's carrier event (remote calls
// only; ServiceEvents switches the event off before it runs, so it is served
// once, and no other event is served after it). GetInput's own carrier
// test, CheckCarrier in core, takes the same way out but leaves "synch.dat"
// alone. Nothing of the interrupted work runs again.
#include <string>

#include <vantor/console.h>
#include <vantor/dropfiles.h>

namespace vantor {

std::vector<std::string> multiPlayerDoors;

namespace {

// True when this door is one of the listed real-time multi-player doors.
bool IsMultiPlayerDoor() {
  std::string name = UpperCase(door.doorName);
  for (const std::string& listed : multiPlayerDoors) {
    if (listed == name) return true;
  }
  return false;
}

// Deletes a file of the current directory when it exists (under any letter
// case); a file that cannot be deleted is a run-time error.
void RemoveIfPresent(const std::string& name) {
  std::string path = ResolvePath(name);
  if (PathExists(path)) RemoveFile(path);
}

}  // namespace

// "Carrier lost ..." and " Loading " + the BBS name on a cleared local
// screen (the display on only); nothing more reaches the caller.
void ShowCarrierLost() {
  if (caller.screenDisplay != -1) return;
  ClearScreen();
  ScreenSetColor(12, 0);
  ScreenMoveCursor(10, 20);
  ScreenPrint("Carrier lost ...");
  ScreenSetColor(11, 0);
  ScreenPrint(" Loading " + door.bbsName);
  ScreenNewLine();
  ConsoleRender();
}

// For a listed multi-player door: removes "synch.dat" (when asked) and the
// node's "GAME" + node number file.
void RemoveMultiPlayerFiles(bool synchToo) {
  if (!IsMultiPlayerDoor()) return;
  if (synchToo) RemoveIfPresent("synch.dat");
  RemoveIfPresent("GAME" + std::to_string(caller.nodeNumber));
}

// The carrier event's handler: the sysop is told, the shared files go, and
// the door leaves without a farewell, writing the drop file back.
void OnCarrierLost() {
  try {
    ArmCarrierEvent(false);  // served once, also when called directly
    // The call is over: the sends of the carrier-lost screen serve no
    // sysop key and no tick, so nothing of the door runs again.
    events.endingCall = true;
    ShowCarrierLost();
    RemoveMultiPlayerFiles(true);
  } catch (const RunTimeError& error) {
    OnFrameworkError(error);
  }
  LeaveDoor("N");
}

}  // namespace vantor
