// Input from the caller's line and the sysop's keyboard: GetInput, the
// keyboard time-out with its port reset, and the carrier-lost exit.
//
// GetInput works in passes: events are served, the carrier and the idle
// time are checked, at most one byte from the line and one key from the
// local keyboard are taken, and the time-out is tested. When a pass found
// nothing to do, it blocks in WaitForReadiness until a byte or a key arrives
// or the next timed thing falls due (the tick, its own time-out, the
// keyboard time-out, a port-reset window, a pending Esc), so a door waiting
// for its caller uses no CPU.
//
// GetKey runs the same passes for one key of a set, with nothing echoed.
//
// The caller's terminal sends its cursor, function and Alt keys as escape
// sequences, or as 0 and a scan code (DOORWAY); the caller's key decoder
// (caller-keys.cpp) takes each one whole (waiting the escape time for its
// rest), and none of them is typed or plays a hold as its letters. A lone
// Esc is ignored, and DEL is Backspace, as many terminals send it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>

namespace vantor {

InputState input;

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr int kShortestKeyTimeout = 60;   // below this the limit is 300 s
constexpr int kDefaultKeyTimeout = 300;
// Idle windows (seconds, bounds included) in which the port is reset.
struct IdleWindow {
  double from, to;
};
constexpr IdleWindow kPortResetWindows[] = {{50, 55}, {110, 115}};

// The longest single wait: a bound against anything unforeseen (a clock
// step), not a poll interval; as long as the tick, so that it never adds a
// wake-up of its own.
constexpr double kLongestWaitSeconds = kTickSeconds;
// Inside a port-reset window the door looks again every second.
constexpr double kResetWindowStepSeconds = 1.0;
// While a lone Esc of the sysop's keyboard waits for the rest of its sequence.
constexpr double kEscapeWaitSeconds = 0.025;

constexpr char kBackspace = 8;
constexpr char kDelete = 127;     // Backspace as many terminals send it
constexpr char kEnter = 13;
constexpr char kFirstTyped = 31;  // 31..127 are typed characters
constexpr char kLastTyped = 127;

// Local extended keys: character 0 + scan code.
constexpr char kScanUp = 72;
constexpr char kScanDown = 80;
constexpr char kScanLeft = 75;
constexpr char kScanRight = 77;
constexpr char kScanHome = 71;

constexpr int kTimeStepMinutes = 5;

// The caller's keys (caller-keys.cpp), decoded across GetInput's calls.
CallerKeyDecoder callerKeys;

// What the passes are reading: GetInput's answer, or GetKey's one key of
// `allowed` (upper case; empty: any typed key).
struct KeyMode {
  bool active = false;
  std::string allowed;
};
KeyMode keyMode;

// A sequence whose escape time has passed with nothing more on the line
// ends there (a lone Esc, ignored): what the caller types later is typed.
// Bytes already waiting go on with the sequence, however late they are read.
void ExpireCallerKey(bool byteWaiting) {
  // The microsecond allows for rounding when a wait ends exactly at the time.
  if (CallerKeyPending(callerKeys) && !byteWaiting && CallerKeySecondsLeft(callerKeys) <= 1e-6) {
    CallerKeys ended;
    EndCallerKey(callerKeys, ended);  // a lone Esc or 0: ignored, as GetInput ignores them
  }
}

}  // namespace

// Empty input, no limits set, no escape sequence under way.
void ResetInputState() {
  input = InputState{};
  callerKeys = CallerKeyDecoder{};
  keyMode = KeyMode{};
}

namespace {

// Seconds from `since` to now, across midnight. Only a reading that went
// back by more than half a day has passed midnight: a smaller step back is
// the system clock being set back (the end of summer time, a time sync),
// which counts as no time passed instead of ending every waiting call at
// once. No limit measured here is as long as half a day.
double SecondsSince(double since) {
  double now = NowSeconds();
  if (now < since) {
    if (since - now <= kSecondsPerDay / 2) return 0;
    now += kSecondsPerDay;
  }
  return now - since;
}

// Characters 31 to 127 are typed; the rest are controls.
bool IsTyped(char c) {
  return uint8_t(c) >= uint8_t(kFirstTyped) && uint8_t(c) <= uint8_t(kLastTyped);
}

// The inactivity limit as CheckKeyboardTimeout applies it.
int EffectiveKeyTimeout() {
  return input.keyTimeoutSeconds < kShortestKeyTimeout ? kDefaultKeyTimeout
                                                       : input.keyTimeoutSeconds;
}

// The port reset applies to a remote caller on a serial device only: on
// stdio, an inherited descriptor or a pty there is nothing to reopen.
bool PortResetApplies() {
  return (caller.isLocal == 0 || caller.connectSpeed != "LOCAL") && SerialIsOpen() &&
         SerialIsModemLine();
}

// How GetInput's pass ends.
enum class Outcome { Continue, EndWithRule, EndNow };

// ASCII letters in upper case, as the PC's case functions did.
char UpperCaseLetter(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// GetKey's rule for a key from either side: one of the allowed set ends
// the pass with the key as it was typed (GetKey spells it as the set does);
// any other is ignored.
Outcome TakeKey(char c) {
  if (!IsTyped(c) && c != kEnter) return Outcome::Continue;
  if (keyMode.allowed.empty() && c == kEnter) return Outcome::Continue;
  size_t at = keyMode.allowed.empty() ? std::string::npos : keyMode.allowed.find(UpperCaseLetter(c));
  if (!keyMode.allowed.empty() && at == std::string::npos) return Outcome::Continue;
  input.inputText = std::string(1, c);
  return Outcome::EndNow;
}

// Echoes a typed character and applies word wrap and the length rule.
Outcome TypeCharacter(char c, bool fromLine, int maxLength, int echoFg, int echoBg) {
  if (fromLine) input.lastKeyTime = NowSeconds();
  // Waiting for Enter at the length: what is typed beyond it is not taken.
  if (input.waitForEnter == 1 && maxLength > 0 && int(input.inputText.size()) >= maxLength) {
    return Outcome::Continue;
  }
  display.markupOff = 1;
  ShowText(std::string(1, c), echoFg, echoBg, 0, 0, 0, 0, 0, 0, 0);
  input.inputText += c;
  if (display.cursorCol >= kTextCols) {
    size_t blank = input.inputText.rfind(' ');
    if (blank == std::string::npos) return Outcome::Continue;
    std::string tail = input.inputText.substr(blank + 1);
    // The column of the tail's first character (the blank's 1-based position + 1).
    int col = display.cursorCol - int(input.inputText.size()) + int(blank) + 1;
    display.cursorCol = int16_t(std::max(1, col));
    display.markupOff = 1;
    ShowText(std::string(tail.size(), ' '), fromLine ? echoFg : 11, fromLine ? echoBg : 0, 0, 0,
             0, 0, 0, 0, 0);
    NewLines(1);
    display.markupOff = 1;
    ShowText(tail, echoFg, echoBg, 0, 0, 0, 0, 0, 0, 0);
    return Outcome::EndNow;
  }
  if (maxLength > 0 && int(input.inputText.size()) >= maxLength && input.waitForEnter != 1) {
    return Outcome::EndWithRule;
  }
  return Outcome::Continue;
}

// Backspace from either side: erases the last character on both screens.
void EraseCharacter() {
  if (input.inputText.empty()) return;
  if (caller.screenDisplay == -1) ScreenPrint("\x1d \x1d");
  if (caller.isLocal == 0) SendToCaller("\b \b");
  input.inputText.pop_back();
  display.cursorCol = int16_t(std::max(1, display.cursorCol - 1));
}

// True when a byte from the line is there to take.
bool LineByteWaiting() {
  if (!input.lineLookahead.empty()) return true;
  SerialPoll();
  return SerialBytesWaiting() > 0;
}

// One byte from the line: first what the ANSI probe left, then the kit's buffer.
bool TakeLineByte(char& byte) {
  if (!input.lineLookahead.empty()) {
    byte = input.lineLookahead.front();
    input.lineLookahead.erase(0, 1);
    return true;
  }
  if (!LineByteWaiting()) return false;
  byte = char(SerialReadByte());
  return true;
}

// One byte from the caller's line, as the caller's key decoder gives it.
Outcome HandleLineCharacter(char byte, int maxLength, int echoFg, int echoBg) {
  if (keyMode.active) {
    input.lastKeyTime = NowSeconds();
    return TakeKey(byte);
  }
  if (byte == kBackspace || byte == kDelete) {
    EraseCharacter();
    return Outcome::Continue;
  }
  if (byte == kEnter) return Outcome::EndWithRule;
  if (IsTyped(byte)) return TypeCharacter(byte, true, maxLength, echoFg, echoBg);
  return Outcome::Continue;  // 0, Esc and other controls are ignored
}

// One byte from the caller's line, through the key decoder. The cursor,
// function and Alt keys it finds have no use at a prompt: they are the
// sysop's (time, level, help line), and a caller's key never plays a hold
// or answers as its letters.
Outcome HandleLineByte(char byte, int maxLength, int echoFg, int echoBg) {
  CallerKeys keys;
  DecodeCallerByte(callerKeys, uint8_t(byte), keys);
  if (CallerKeyAsksWhatFollows(callerKeys) && !LineByteWaiting()) CallerKeyNothingFollowed(callerKeys);
  for (int i = 0; i < keys.count; ++i) {
    const CallerKey& key = keys.keys[i];
    if (key.sequence) continue;
    Outcome outcome = HandleLineCharacter(key.key[0], maxLength, echoFg, echoBg);
    if (outcome != Outcome::Continue) return outcome;
  }
  return Outcome::Continue;
}

// One key from the sysop's keyboard.
Outcome HandleLocalKey(const std::string& key, int maxLength, int echoFg, int echoBg) {
  input.lastKeyTime = NowSeconds();
  if (key.size() == 2 && key[0] == '\0') {
    switch (key[1]) {
      case kScanUp:
        timing.timeAdjust = int16_t(timing.timeAdjust - kTimeStepMinutes);
        UpdateStatusLine();
        break;
      case kScanDown:
        timing.timeAdjust = int16_t(timing.timeAdjust + kTimeStepMinutes);
        UpdateStatusLine();
        break;
      case kScanLeft:
        --caller.securityLevel;
        UpdateStatusLine();
        break;
      case kScanRight:
        ++caller.securityLevel;
        UpdateStatusLine();
        break;
      case kScanHome:
        ToggleHelpLine();
        break;
      default:
        break;  // other extended keys have no use here
    }
    return Outcome::Continue;
  }
  if (key.size() != 1) return Outcome::Continue;
  char c = key[0];
  if (keyMode.active) return TakeKey(c);
  if (c == kEsc) {
    if (chat.chatActive != 1) return Outcome::Continue;
    input.inputText = std::string(1, kEsc);
    return Outcome::EndNow;
  }
  if (c == kBackspace) {
    EraseCharacter();
    return Outcome::Continue;
  }
  if (c == kEnter) return Outcome::EndWithRule;
  if (IsTyped(c)) return TypeCharacter(c, false, maxLength, echoFg, echoBg);
  return Outcome::Continue;
}

// Seconds GetInput may block before something of its own falls due.
double SecondsUntilDue(int timeoutSeconds, double start) {
  double wait = std::min(kLongestWaitSeconds, SecondsUntilNextEvent());
  if (timeoutSeconds != 0) {
    wait = std::min(wait, std::abs(timeoutSeconds) - SecondsSince(start));
  }
  double idle = SecondsSince(input.lastKeyTime);
  wait = std::min(wait, EffectiveKeyTimeout() - idle);
  if (PortResetApplies()) {
    for (const IdleWindow& window : kPortResetWindows) {
      if (idle < window.from) wait = std::min(wait, window.from - idle);
      if (idle >= window.from && idle <= window.to) wait = std::min(wait, kResetWindowStepSeconds);
    }
  }
  if (KeyboardEscapePending()) wait = std::min(wait, kEscapeWaitSeconds);
  if (CallerKeyPending(callerKeys)) wait = std::min(wait, CallerKeySecondsLeft(callerKeys));
  return wait;
}

// Blocks for up to `seconds`; a millisecond more so that "more than"
// limits have passed when it returns (and a wait of none still lets time
// pass).
void BlockFor(double seconds) {
  WaitForReadiness(MillisecondsFromSeconds(seconds) + Milliseconds(1));
}

// The ending rule of Enter and of the length: a new line unless noInputNewline.
void EndWithRule() {
  if (input.noInputNewline == 1) {
    input.noInputNewline = 0;
  } else {
    NewLines(1);
  }
}

// GetInput's passes, inside the core's trap.
void RunGetInput(int maxLength, int timeoutSeconds, int echoFg, int echoBg) {
  input.inputText.clear();
  input.timedOut = false;
  input.lastKeyTime = NowSeconds();
  double start = input.lastKeyTime;
  for (;;) {
    ServiceEvents();
    if (caller.isLocal == 0) CheckCarrier();
    CheckKeyboardTimeout(input.lastKeyTime);

    bool active = false;
    Outcome outcome = Outcome::Continue;
    char byte = 0;
    if (caller.isLocal == 0) ExpireCallerKey(LineByteWaiting());
    if (caller.isLocal == 0 && TakeLineByte(byte)) {
      active = true;
      outcome = HandleLineByte(byte, maxLength, echoFg, echoBg);
    }
    if (outcome == Outcome::Continue) {
      if (std::optional<std::string> key = KeyboardReadKey()) {
        active = true;
        outcome = HandleLocalKey(*key, maxLength, echoFg, echoBg);
      }
    }
    if (outcome == Outcome::EndWithRule) {
      EndWithRule();
      return;
    }
    if (outcome == Outcome::EndNow) return;

    if (timeoutSeconds != 0 && SecondsSince(start) > std::abs(timeoutSeconds)) {
      input.inputText = "-1";
      input.timedOut = true;
      return;
    }
    if (!active) BlockFor(SecondsUntilDue(timeoutSeconds, start));
  }
}

// The passes in `mode`, inside the core's trap. The mode before is put back
// afterwards: a sysop's chat served while GetKey waits reads its lines as
// GetInput does.
void ReadInMode(KeyMode mode, int maxLength, int timeoutSeconds, int echoFg, int echoBg) {
  struct ModeSwap {
    KeyMode before;
    ~ModeSwap() { keyMode = std::move(before); }
  } swap{std::exchange(keyMode, std::move(mode))};
  try {
    RunGetInput(maxLength, timeoutSeconds, echoFg, echoBg);
  } catch (const RunTimeError& error) {
    OnFrameworkError(error);
  }
}

}  // namespace

// Reads one answer from the caller or the sysop into inputText.
void GetInput(int maxLength, int timeoutSeconds, int echoFg, int echoBg) {
  ReadInMode(KeyMode{}, maxLength, timeoutSeconds, echoFg, echoBg);
}

// One key of `allowed`, through GetInput's passes in key mode.
char GetKey(std::string_view allowed, int timeoutSeconds) {
  KeyMode mode{true, ""};
  for (char c : allowed) mode.allowed += UpperCaseLetter(c);
  std::string upperAllowed = mode.allowed;
  ReadInMode(std::move(mode), 0, timeoutSeconds, 0, 0);
  if (input.timedOut) return 0;
  // As the set spells it: the typed key's place in the upper-cased set.
  size_t at = upperAllowed.find(UpperCaseLetter(input.inputText[0]));
  char key = at == std::string::npos ? input.inputText[0] : allowed[at];
  input.inputText = std::string(1, key);
  return key;
}

// Ends the call after keyTimeoutSeconds without a key; resets a modem
// line's port at 50-55 and 110-115 idle seconds.
void CheckKeyboardTimeout(double lastKey) {
  double idle = SecondsSince(lastKey);
  if (input.keyTimeoutSeconds < kShortestKeyTimeout) input.keyTimeoutSeconds = kDefaultKeyTimeout;
  if (idle > input.keyTimeoutSeconds) {
    int minutes = input.keyTimeoutSeconds / 60;
    int hundredths = (input.keyTimeoutSeconds % 60) * 100 / 60;
    NewLines(2);
    ShowText("Keyboard timeout after" + LeadingBlankNumber(minutes) + "." +
                 std::to_string(hundredths) + " minutes . . .",
             12, 0, 0, 1, 0, 0, 1, 1, 0);
    WaitSeconds(3);
    LeaveDoor("Y");
  }
  bool inWindow =
      std::any_of(std::begin(kPortResetWindows), std::end(kPortResetWindows),
                  [idle](const IdleWindow& w) { return idle >= w.from && idle <= w.to; });
  if (!inWindow || !PortResetApplies()) return;
  ArmCarrierEvent(false);
  SerialClose();
  WaitSeconds(2);
  OpenCallerLine();
  if (!SerialCarrierLost()) {
    ArmCarrierEvent(true);
    caller.isLocal = 0;
    return;
  }
  CheckCarrier();
}

// Returns while the carrier is present; otherwise the carrier-lost exit.
void CheckCarrier() {
  if (!SerialCarrierLost()) return;
  ArmCarrierEvent(false);  // this exit serves the loss; the event must not too
  events.endingCall = true;  // and nothing else of the door runs any more
  if (caller.screenDisplay == -1) ShowCarrierLost();
  RemoveMultiPlayerFiles(false);
  LeaveDoor("N");
}

}  // namespace vantor
