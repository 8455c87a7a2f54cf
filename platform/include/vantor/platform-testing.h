// The platform layer's test forms: the switches a test throws to run the
// real procedures above this layer without a terminal, a modem or waiting
// (failing file calls, the test clock, injected sysop keys, the memory
// line) and the resets that put each back. A door's own code never needs
// them: <vantor/vantor.h> does not include this header; a door's tests reach
// it through <vantor/testing.h>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vantor/platform.h>

namespace vantor {

// ---------------------------------------------------------------------------
// errors.cpp: failing file calls

// Test switch: the next `count` file calls of this layer fail with `err`.
void FailNextFileCalls(int err, int count = 1);
// Consumes one armed failure; true (with errno set) when the call must fail.
bool FileCallShouldFail();
// Test switch, a disk that fills up: this layer's file writes take `bytes`
// more bytes (a write that reaches the end is cut short there), then fail
// with `err`; a reservation of more than is left fails too. Negative: off.
void FailFileWritesAfter(int64_t bytes, int err);
// How many of `wanted` bytes the next write may take; 0 (errno set) when it
// must fail. `wanted` itself while the switch is off.
size_t FileWriteAllowance(size_t wanted);
// True (errno set) when reserving `bytes` more must fail as on a full disk.
bool FileReserveShouldFail(int64_t bytes);
// The bytes the disk-full switch leaves; -1 while it is off.
int64_t FileWriteBudget();
// Both file switches off (test fixtures).
void ResetFileFaults();
// The system log off (the framework's unit tests) or on.
void UseSystemLog(bool on);
// The sysop's lines on standard error again, the caller not told.
void ResetSysopLines();

// ---------------------------------------------------------------------------
// files.cpp: what a run remembers of folders

// Tests: forgets the folders read and the folders named to KeepNameListIn
// and NeverKeepNameListIn, as a new run of the door would.
void ForgetFolderListings();
// Tests: the names the folder's name list holds when the list is true to
// the folder as it is now (its stat as the list records it, its count and
// checksum adding up); nullopt for no such list.
std::optional<std::vector<std::string>> NameListOf(const std::string& folder);

// ---------------------------------------------------------------------------
// clock.cpp: the test clock

// Test clock: set to a date and a time of day; it moves only when told or
// when the door sleeps or waits.
void UseTestClock(int year, int month, int day, double secondsAfterMidnight);
void AdvanceTestClock(double seconds);
// Sets the test clock's wall time on or back by `seconds` (a time sync, the
// end of summer time) without moving the monotonic clock.
void StepTestWallClock(double seconds);
// Test switch, the system clock itself stood in for while the test clock is
// off: its wall readings come from `source` (nullptr: the system's), and go
// through the conversion to local time (the process's time zone, TZ) as the
// real ones do. Also forgets the local minute kept, so a test that changes
// TZ calls it after tzset().
void UseWallClockSource(timespec (*source)());
void UseRealClock();

// ---------------------------------------------------------------------------
// console-terminal.cpp: the sysop's terminal

// Tests: closes the terminal and forgets what is said once a run (an
// unknown VANTOR_CHARSET, the note on a small terminal).
void ResetConsoleTerminal();

// ---------------------------------------------------------------------------
// keyboard.cpp: injected keys

// Tests: injected keys stand for the sysop's keyboard (ResetKeyboard ends it).
void KeyboardUseInjectedSysop(bool on);
// Tests: queue decoded keys as if typed.
void KeyboardInjectKey(std::string key);
void KeyboardInjectTrapped(TrappedKey key);
// Tests: terminal bytes through the decoder, as if the terminal sent them.
void KeyboardInjectBytes(std::string_view bytes);
void ResetKeyboard();

// ---------------------------------------------------------------------------
// serial-memory.cpp and serial.cpp: the memory line

// Test line: an in-memory line with scripted input and captured output.
// Input given with a delay arrives when the clock has moved that far.
void SerialUseMemoryLine();
void SerialScriptInput(std::string_view bytes, double afterSeconds = 0);
std::string SerialTakeOutput();        // what was sent since the last take
// SerialTakeOutput as the caller read it: TextWithoutEscapes of it.
std::string SerialTakeText();
// The text of bytes sent to a caller without what a terminal does not show
// as text: ANSI sequences (ESC "[" ... and a final byte, ESC and one
// character), ANSI music (ESC "[M" ... character 14), the bell and
// character 0. Line ends (CR LF), blanks and code page 437 characters stay.
std::string TextWithoutEscapes(std::string_view bytes);
void SerialDropCarrier();              // the caller hangs up
void SerialSetModemLine(bool modem);   // the memory line acts as a modem
std::vector<std::string> SerialModemLog();  // DTR changes and open/close, in order
// The caller's character set for the rest of the run, whatever
// VANTOR_CALLER_CHARSET says (the open line too); ResetSerial forgets it.
void SerialSetCharset(Charset charset);
void ResetSerial();

}  // namespace vantor
