// The reset of every shared record (see door-state.h).
#include "support/door-state.h"

#include <vantor/bulletin.h>
#include <vantor/console.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "game/game.h"

using namespace vantor;

// Each record back to its defaults, each test switch off.
void ResetDoorState() {
  UseTestClock(2026, 12, 21, 10 * 3600.0);
  ResetFrameworkForTest();
  ForgetFolderListings();
  KeyboardUseInjectedSysop(true);  // the tests' injected keys are the sysop's
  ResetTopTenState();
  ResetGameSettings();
  ResetMatchState();
}
