// The reset of every shared record (see door-state.h).
#include "support/door-state.h"

#include <cstdlib>

#include "bulletin/bulletin.h"
#include "console/console.h"
#include "core/core.h"
#include "dropfiles/dropfiles.h"
#include "game/game.h"
#include "platform/platform.h"

// Each record back to its defaults, each test switch off.
void ResetDoorState() {
  // Unit tests never take over the terminal they are run from.
  setenv("VANTOR_CONSOLE", "none", 1);
  ConsoleNameLocalStdio(false);
  UseTestClock(2026, 12, 21, 10 * 3600.0);
  ResetConsoleTerminal();
  ResetLocalScreen();
  ResetKeyboard();
  KeyboardUseInjectedSysop(true);  // the tests' injected keys are the sysop's
  ResetSerial();
  SerialUseMemoryLine();
  ClearSignalFlags();
  ResetFileFaults();
  ResetCallerInfo();
  ArmDropFileTraps();  // as StartDoor does
  ResetDoorSettings();
  ResetEvents();
  ResetDisplayState();
  ResetInputState();
  ResetTimeState();
  ResetChatState();
  ResetBoxState();
  ResetTopTenState();
  ResetGameSettings();
  ResetMatchState();
  multiPlayerDoors.clear();
}
