// The reset of every shared record (see door-state.h).
#include "support/door-state.h"

#include "bulletin/bulletin.h"
#include "console/console.h"
#include "game/game.h"
#include "platform/platform.h"

// Each record back to its defaults, each test switch off.
void ResetDoorState() {
  UseTestClock(2026, 12, 21, 10 * 3600.0);
  ResetFrameworkForTest();
  KeyboardUseInjectedSysop(true);  // the tests' injected keys are the sysop's
  ResetTopTenState();
  ResetGameSettings();
  ResetMatchState();
}
