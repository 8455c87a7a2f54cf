// The door's events: the sysop's trapped keys, the 30-second tick, carrier
// loss and a termination signal, served by ServiceEvents between steps of
// the foreground (every pass of GetInput's loop and every send to the line).
//
// Output gathered for the line goes out before any handler runs, so that an
// event comes when the text stands on the caller's screen.
//
// One thread: a handler runs to completion inside ServiceEvents. While a
// key's handler runs, one further press of that key is held and served when
// it returns; the other events stay live, so handlers may nest (the chat's
// GetInput inside F10 serves ticks and F8). The tick is never re-entered.
// Handlers that end the call throw ProgramExit through here.
#include <algorithm>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>

namespace vantor {

EventState events;

// No trap bound, nothing held or running.
void ResetEvents() { events = EventState{}; }

namespace {

constexpr double kNoEventSeconds = 1e9;

// The key handlers that take an argument.
void TogglePrinter() { ToggleConsoleSwitch(caller.printerOn); }
void TogglePageBell() { ToggleConsoleSwitch(caller.pageBell); }
void ToggleCallerAlarm() { ToggleConsoleSwitch(caller.callerAlarm); }
void ToggleNextFlag() { ToggleSysopFlag("N"); }
void ToggleDosFlag() { ToggleSysopFlag("X"); }

// The handler of each trapped key, in TrappedKey order.
constexpr EventHandler kKeyHandlers[EventState::kKeyCount] = {
    TogglePrinter,     // F3: printer switch
    TogglePageBell,    // F4: page-bell switch
    DosShell,          // F5
    ToggleCallerAlarm,  // F7: caller-alarm switch
    DumpCaller,        // F8
    ToggleLocalDisplay,  // F9
    SysopChat,         // F10
    ToggleDosFlag,     // Alt-X
    ToggleNextFlag,    // Alt-N
};

// Seconds from now to `when`, both on the monotonic clock: the tick keeps
// its rhythm across midnight and when the wall clock is set (time sync, the
// end of summer time).
double SecondsUntil(double when) { return when - MonotonicSeconds(); }

// The monotonic clock reading `seconds` from now.
double ClockAfter(double seconds) { return MonotonicSeconds() + seconds; }

// Clears a running flag however its handler ends.
struct RunningFlag {
  explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~RunningFlag() { flag_ = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;
  bool& flag_;
};

// Runs a key's handler, then the one press held meanwhile, if any.
void RunKeyHandler(int key) {
  SerialSendPending();  // the text stands on the caller's screen first
  RunningFlag running(events.keyRunning[key]);
  do {
    events.keyHeld[key] = false;
    events.keyHandler[key]();
  } while (events.keyHeld[key] && events.keyOn[key]);
  events.keyHeld[key] = false;
}

// Serves every trapped key pressed since the last pass.
void ServeTrappedKeys() {
  while (std::optional<TrappedKey> trapped = KeyboardTakeTrapped()) {
    int key = int(*trapped);
    if (key < 0 || key >= EventState::kKeyCount) continue;
    if (!events.keyOn[key] || events.keyHandler[key] == nullptr) continue;  // dropped
    if (events.keyRunning[key]) {
      events.keyHeld[key] = true;
      continue;
    }
    RunKeyHandler(key);
  }
}

// Runs the tick when it is due and not already running.
void ServeTimer() {
  if (!events.timerOn || events.timerHandler == nullptr || events.timerRunning) return;
  if (SecondsUntil(events.nextTickSeconds) > 0) return;
  // The next tick 30 s on; after a long stop (the sysop's shell) no burst of
  // ticks catches up.
  events.nextTickSeconds += kTickSeconds;
  if (SecondsUntil(events.nextTickSeconds) <= 0) events.nextTickSeconds = ClockAfter(kTickSeconds);
  SerialSendPending();
  RunningFlag running(events.timerRunning);
  events.timerHandler();
}

}  // namespace

// Binds every trap to its handler and switches it on, as StartDoor does;
// the carrier event only for a remote caller.
void BindEventTraps() {
  for (int key = 0; key < EventState::kKeyCount; ++key) {
    events.keyHandler[key] = kKeyHandlers[key];
    events.keyOn[key] = true;
  }
  events.timerHandler = CheckTimeLimit;
  events.timerOn = true;
  events.nextTickSeconds = ClockAfter(kTickSeconds);
  if (caller.isLocal != 1) ArmCarrierEvent(true);
}

// Switches one key trap on or off (a press while off is dropped).
void SetKeyTrapOn(TrappedKey key, bool on) { events.keyOn[int(key)] = on; }

// Switches the carrier event on (bound to OnCarrierLost) or off.
void ArmCarrierEvent(bool on) {
  events.carrierHandler = OnCarrierLost;
  events.carrierOn = on;
}

// Serves what is due, in order: trapped keys, carrier loss (or a
// termination signal in a local game), the tick.
void ServiceEvents() {
  if (events.endingCall) return;
  ServeTrappedKeys();  // which reads the keyboard first
  if (events.carrierOn && events.carrierHandler != nullptr && SerialCarrierLost()) {
    events.carrierOn = false;  // its handler ends the call; it is served once
    SerialSendPending();
    events.carrierHandler();
  }
  if (caller.isLocal == 1 && !events.terminationServed && TerminationRequested()) {
    events.terminationServed = true;
    SerialSendPending();
    LeaveDoor("N");
  }
  ServeTimer();
}

// Seconds until the tick is due (0 when it is), for bounded waits.
double SecondsUntilNextEvent() {
  if (!events.timerOn || events.timerHandler == nullptr || events.timerRunning) {
    return kNoEventSeconds;
  }
  return std::max(0.0, SecondsUntil(events.nextTickSeconds));
}

// Sends to a remote caller, then serves events (so a dropped carrier ends
// the door within one output).
void SendToCaller(std::string_view bytes) {
  if (caller.isLocal == 0) SerialSend(bytes);
  ServiceEvents();
}

}  // namespace vantor
