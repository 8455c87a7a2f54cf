// Between the platform's own files: the procedures one file of this folder
// offers another (the waits, the signal handlers' restores). The door calls
// none of these and includes only platform.h; tests of this folder may.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <vector>

namespace vantor {

// serial-memory.cpp: the time until the memory line's next scripted input (0
// when bytes are waiting now); nullopt when none is scripted or it is no
// memory line.
std::optional<std::chrono::microseconds> SerialTimeUntilInput();
// serial.cpp and keyboard.cpp: what the wait saw (ready: read once; either
// way nothing is read again before the next wait), and forgetting it when
// time passes outside a wait (waiting.cpp's ForgetReadiness does both).
void SerialTakeReadiness(bool ready);
bool SerialSendsGathered();
void SerialForgetReadiness();
void KeyboardTakeReadiness(bool ready);
void KeyboardForgetReadiness();
void ForgetReadiness();
// Async-signal-safe: gives the line and the sysop's terminal their saved
// modes back (fatal signals).
void SerialRestoreModeNow();
void ConsoleRestoreModeNow();
// console-terminal.cpp: the descriptor the shell gets as its output (-1
// when none), and the non-blocking one keys are read from (-1 when none or
// while the shell has the terminal).
int ConsoleOutputFd();
int ConsoleKeyFd();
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
// serial.cpp: waits, a bounded time, until what was written to `fd` has
// been taken by the other side (see serial.cpp's drain); errors.cpp calls it
// after its sentence to a caller on standard error.
void DrainDescriptor(int fd);
// serial.cpp: the door has just written to a descriptor the drain may wait
// on (the settle time of a pty counts from here).
void NoteDescriptorWrite();
// serial.cpp: the files port `port`'s line would be (stdio: standard input
// and output; fd:N that descriptor; a device path the device), as stat gives
// them; none for a name that names nothing. And whether two such files are
// one line: the same terminal device (/dev/tty stands for the controlling
// terminal) or the same file. StandardLineFiles: those of standard input
// and output, the line a BBS gives its caller.
std::vector<struct stat> SerialLineFiles(int port);
std::vector<struct stat> StandardLineFiles();
bool SameLineFile(const struct stat& a, const struct stat& b);

}  // namespace vantor
