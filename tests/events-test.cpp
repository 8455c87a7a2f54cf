// ServiceEvents: trapped keys with their hold rule, the 30-second tick,
// carrier loss and a termination signal; SendToCaller.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

// The handlers take nothing and return nothing, so they leave their counts here, and SetUp zeroes
// them for each test.
int f3Runs = 0;
int f4Runs = 0;
int tickRuns = 0;
int carrierRuns = 0;
int nestedPresses = 0;  // F3 presses its handler makes while it runs

// Runs as F3's handler and, when asked, presses F3 again while it is still running. Serving events
// after each press makes the trap meet it inside the handler, where it must be held and not
// nested.
void CountF3() {
  ++f3Runs;
  for (int i = 0; i < nestedPresses; ++i) {
    KeyboardInjectTrapped(TrappedKey::F3);
    ServiceEvents();
  }
  // Lets the held press run without presses of its own; otherwise each run would hold another and
  // the serving would not end. With 3 asked for, the first run makes 3 presses and the held one
  // makes none: 2 runs.
  nestedPresses = 0;
}
void CountF4() { ++f4Runs; }
void CountTick() {
  ++tickRuns;
  AdvanceTestClock(31);  // a tick due while it runs is not served inside it
  ServiceEvents();
}
void CountCarrier() { ++carrierRuns; }

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    UseRemoteCaller();
    f3Runs = f4Runs = tickRuns = carrierRuns = nestedPresses = 0;
    events.keyHandler[int(TrappedKey::F3)] = CountF3;
    events.keyHandler[int(TrappedKey::F4)] = CountF4;
    events.keyOn[int(TrappedKey::F3)] = true;
    events.keyOn[int(TrappedKey::F4)] = true;
  }
};

TEST_F(EventsTest, TrappedKeysRunTheirHandlers) {
  KeyboardInjectTrapped(TrappedKey::F3);
  KeyboardInjectTrapped(TrappedKey::F4);
  // This F3 is no held press: the first F3's handler has finished by the time it is served, so
  // both count.
  KeyboardInjectTrapped(TrappedKey::F3);
  ServiceEvents();
  EXPECT_EQ(f3Runs, 2);
  EXPECT_EQ(f4Runs, 1);
}

TEST_F(EventsTest, AKeyWhoseTrapIsOffIsDropped) {
  SetKeyTrapOn(TrappedKey::F4, false);
  KeyboardInjectTrapped(TrappedKey::F4);
  ServiceEvents();
  SetKeyTrapOn(TrappedKey::F4, true);
  ServiceEvents();
  EXPECT_EQ(f4Runs, 0);
}

struct HoldRow {
  int line;
  const char* rule;
  int pressesInside;
  int expectedRuns;
};

const HoldRow kHoldRows[] = {
    {__LINE__, "no press inside: one run", 0, 1},
    {__LINE__, "one press inside is held and served after the handler", 1, 2},
    {__LINE__, "more presses inside are one held press", 3, 2},
};

TEST_F(EventsTest, OnePressDuringItsOwnHandlerIsHeld) {
  for (const HoldRow& row : kHoldRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    SetUp();
    nestedPresses = row.pressesInside;
    KeyboardInjectTrapped(TrappedKey::F3);
    ServiceEvents();
    EXPECT_EQ(f3Runs, row.expectedRuns);
    // The flag has to be clear again once the held press is served, or the next F3 would be taken
    // for a press inside the handler.
    EXPECT_FALSE(events.keyRunning[int(TrappedKey::F3)]);
  }
}

TEST_F(EventsTest, TheTickComesEvery30SecondsAndIsNeverReentered) {
  events.timerHandler = CountTick;
  events.timerOn = true;
  events.nextTickSeconds = NowSeconds() + 30;
  AdvanceTestClock(29);
  ServiceEvents();
  EXPECT_EQ(tickRuns, 0);
  EXPECT_NEAR(SecondsUntilNextEvent(), 1, 1e-6);
  AdvanceTestClock(1);
  ServiceEvents();
  EXPECT_EQ(tickRuns, 1);  // its own ServiceEvents inside did not run it again
  ServiceEvents();         // the clock moved 31 s inside it: due again
  EXPECT_EQ(tickRuns, 2);
}

TEST_F(EventsTest, TheTickCrossesMidnight) {
  UseTestClock(2026, 12, 21, 86400 - 10);
  events.timerHandler = CountF4;
  events.timerOn = true;
  events.nextTickSeconds = MonotonicSeconds() + 30;  // 00:00:20
  EXPECT_NEAR(SecondsUntilNextEvent(), 30, 1e-6);
  ServiceEvents();
  EXPECT_EQ(f4Runs, 0);
  AdvanceTestClock(30);
  ServiceEvents();
  EXPECT_EQ(f4Runs, 1);
  EXPECT_NEAR(SecondsUntilNextEvent(), 30, 1e-6);  // 00:00:50
}

// The tick keeps its rhythm when the wall clock is set: an hour back at the
// end of summer time does not stop the time limit for an hour, nor does a
// step forward bring the tick early.
TEST_F(EventsTest, TheTickKeepsItsRhythmWhenTheWallClockIsSet) {
  for (double step : {-3600.0, 3600.0}) {
    SCOPED_TRACE(step);
    SetUp();
    events.timerHandler = CountF4;
    events.timerOn = true;
    events.nextTickSeconds = MonotonicSeconds() + 30;
    AdvanceTestClock(20);
    // Moves only the wall clock; the 20 seconds before and the 10 after are what the tick counts.
    StepTestWallClock(step);
    ServiceEvents();
    EXPECT_EQ(f4Runs, 0) << "not before its 30 seconds";
    AdvanceTestClock(10);
    ServiceEvents();
    EXPECT_EQ(f4Runs, 1) << "30 seconds after it was armed";
  }
}

TEST_F(EventsTest, AfterALongStopTheTickDoesNotCatchUp) {
  events.timerHandler = CountF4;
  events.timerOn = true;
  events.nextTickSeconds = NowSeconds() + 30;
  AdvanceTestClock(600);  // a sysop's shell
  // 600 seconds are 20 periods, yet one tick runs, and the next is due 30 seconds from now instead
  // of on the old schedule.
  ServiceEvents();
  ServiceEvents();
  EXPECT_EQ(f4Runs, 1);
  EXPECT_NEAR(SecondsUntilNextEvent(), 30, 1e-6);
}

TEST_F(EventsTest, CarrierLossRunsItsHandlerOnce) {
  events.carrierHandler = CountCarrier;
  events.carrierOn = true;
  ServiceEvents();
  EXPECT_EQ(carrierRuns, 0);
  SerialDropCarrier();
  ServiceEvents();
  // The carrier is still gone at this second call, so the handler answers the loss itself and not
  // the state that lasts after it.
  ServiceEvents();
  EXPECT_EQ(carrierRuns, 1);
}

TEST_F(EventsTest, BindEventTrapsArmsTheCarrierOnlyForARemoteCaller) {
  caller.isLocal = 1;
  // Looks at the kind of caller as it binds, so isLocal must be set before.
  BindEventTraps();
  EXPECT_FALSE(events.carrierOn);
  EXPECT_TRUE(events.timerOn);
  for (int key = 0; key < EventState::kKeyCount; ++key) {
    EXPECT_TRUE(events.keyOn[key]);
    EXPECT_NE(events.keyHandler[key], nullptr);
  }
  EXPECT_NEAR(SecondsUntilNextEvent(), 30, 1e-6);

  ResetEvents();
  UseRemoteCaller();
  BindEventTraps();
  EXPECT_TRUE(events.carrierOn);
  EXPECT_EQ(events.carrierHandler, &OnCarrierLost);
}

TEST_F(EventsTest, ATerminationSignalEndsALocalGameThroughLeaveDoorN) {
  caller.isLocal = 1;
  InstallSignalHandlers();
  // Raised after the handlers are installed, as the default action would kill the test program.
  // The signal is only noted here; the next ServiceEvents ends the game, with status 0.
  std::raise(SIGTERM);
  EXPECT_EQ(RunUntilExit([] { ServiceEvents(); }), 0);
  EXPECT_EQ(ScreenRowText(1).find("Thank you"), std::string::npos);
  // Keeps the noted signal from ending a later test at its first ServiceEvents.
  ClearSignalFlags();
}

TEST_F(EventsTest, NothingIsServedOnceTheCallIsEnding) {
  events.endingCall = true;
  KeyboardInjectTrapped(TrappedKey::F3);
  ServiceEvents();
  EXPECT_EQ(f3Runs, 0);
}

TEST_F(EventsTest, SendToCallerSendsOnlyForARemoteCallAndServesEvents) {
  // Left queued without a ServiceEvents call, so a run of F4's handler shows that SendToCaller
  // serves events itself.
  KeyboardInjectTrapped(TrappedKey::F4);
  SendToCaller("hello");
  EXPECT_EQ(SerialTakeOutput(), "hello");
  EXPECT_EQ(f4Runs, 1);

  caller.isLocal = 1;
  SendToCaller("unseen");
  EXPECT_EQ(SerialTakeOutput(), "");
}

}  // namespace
