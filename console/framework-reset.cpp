// The framework's one reset for tests: each folder's records and the
// platform's test forms, in one place, so that the framework's own tests
// and a door's tests start every case from the same clean run. The test
// clock is the test's to set (UseTestClock), before this.
#include <cstdlib>

#include <vantor/console.h>
#include <vantor/dropfiles.h>
#include <vantor/testing.h>

namespace vantor {

void ResetFrameworkForTest() {
  // A test never takes over the terminal it is run from.
  setenv("VANTOR_CONSOLE", "none", 1);
  // Nor does the caller's character set of the shell it is run from reach it.
  unsetenv("VANTOR_CALLER_CHARSET");
  ConsoleNameLocalStdio(false);
  ResetConsoleTerminal();
  ResetLocalScreen();
  ResetKeyboard();
  ResetSerial();
  SerialUseMemoryLine();
  ClearSignalFlags();
  ResetFileFaults();
  ResetSysopLines();
  UseSystemLog(false);  // a unit test's failures are not the system's
  ResetCallerInfo();
  ArmDropFileTraps();  // as StartDoor does
  ResetDoorSettings();
  ResetDoorServerSettings();
  ResetEvents();
  ResetDisplayState();
  ResetInputState();
  ResetTimeState();
  ResetChatState();
  ResetBoxState();
  multiPlayerDoors.clear();
}

}  // namespace vantor
