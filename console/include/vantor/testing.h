// The door's test forms in one header: the platform layer's switches (the
// memory line, the test clock, injected sysop keys, failing file calls) and
// the framework's reset. A door's tests include it beside <vantor/vantor.h>;
// the door itself never does, so its own code cannot throw a test switch by
// accident.
#pragma once

#include <vantor/console.h>
#include <vantor/platform-testing.h>

namespace vantor {

// ---------------------------------------------------------------------------
// framework-reset.cpp: the framework back to the start of a run, for tests

// Every record of the framework at its defaults and every test form of the
// platform layer as a test starts: the memory line is the caller's line, no
// sysop's terminal is named (VANTOR_CONSOLE=none), no file call fails, and
// the drop files' traps are armed as StartDoor arms them. A door's test
// fixture calls it in SetUp, after UseTestClock; the top-ten list has its
// own reset (ResetTopTenState), and the door's own records are the door's.
void ResetFrameworkForTest();

}  // namespace vantor
