// Between the platform's own files: the procedures one file of this folder
// offers another (the waits, the signal handlers' restores). The door calls
// none of these and includes only platform.h; tests of this folder may.
#pragma once

#include <optional>

// serial-memory.cpp: seconds until the memory line's next scripted input (0 when
// bytes are waiting now); nullopt when none is scripted or it is no memory line.
std::optional<double> SerialSecondsUntilInput();
// Async-signal-safe: gives the line and the sysop's terminal their saved
// modes back (fatal signals).
void SerialRestoreModeNow();
void ConsoleRestoreModeNow();
// console-terminal.cpp: the descriptor the renderer writes to (-1 when none).
int ConsoleOutputFd();
// signals.cpp: SIGWINCH arrived since the last call (the renderer asks).
bool TakeWindowResized();
// signals.cpp: SIGHUP, SIGPIPE or SIGTERM arrived; the read end of the pipe
// the handlers write to (-1 before InstallSignalHandlers), and emptying it.
bool SignalCarrierLost();
int SignalWakeFd();
void DrainSignalWakeFd();
// keyboard.cpp: the descriptor to wait on for keys (-1 when none or its input
// has ended), whether a key or trapped key is queued, and the seconds left of
// a pending Esc's escape time.
int KeyboardWaitFd();
bool KeyboardHasInput();
double KeyboardEscapeSecondsLeft();
