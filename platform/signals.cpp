// Signals while the door runs.
//
// SIGHUP and SIGPIPE mean the caller's line is gone, SIGTERM is a BBS (or
// the system) asking the door to end: each sets flags that the line and the
// door read between steps, so the door ends the orderly way with its drop
// file written. The handlers also write a byte to a pipe that waiting polls,
// so a signal ends a wait at once. SIGWINCH (the sysop's terminal changed its
// size) sets a flag that the renderer takes at its next frame, and wakes the
// wait so that the frame comes at once. The sysop's interrupt, quit and suspend
// keys are ignored. A crash gives both terminals their modes back before
// the default action (a core dump) runs.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <vantor/platform.h>

#include "platform-internal.h"

namespace vantor {

namespace {

volatile sig_atomic_t carrierLostFlag = 0;
volatile sig_atomic_t terminationFlag = 0;
volatile sig_atomic_t windowResizedFlag = 0;
int wakePipe[2] = {-1, -1};

// Wakes a wait; errno is kept for the code the signal interrupted.
void WakeWaiter() {
  int saved = errno;
  if (wakePipe[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(wakePipe[1], &byte, 1);  // a full pipe is awake already
    (void)ignored;
  }
  errno = saved;
}

// SIGHUP and SIGPIPE: the line is gone and the door must end.
void OnHangUp(int) {
  carrierLostFlag = 1;
  terminationFlag = 1;
  WakeWaiter();
}

// SIGTERM: end the door, as after a hang-up.
void OnTerminate(int) {
  carrierLostFlag = 1;
  terminationFlag = 1;
  WakeWaiter();
}

// SIGWINCH: the sysop's terminal has a new size; the next frame redraws.
void OnWindowResized(int) {
  windowResizedFlag = 1;
  WakeWaiter();
}

// SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT: terminals back, then the
// default action.
void OnFatal(int signalNumber) {
  SerialRestoreModeNow();
  ConsoleRestoreModeNow();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// Installs one handler.
void Handle(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

// Installs the handlers once; a second call changes nothing.
void InstallSignalHandlers() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  // SA_RESTART: file calls elsewhere need not retry (and none of them
  // blocks: files are opened without blocking); poll wakes by the pipe and
  // a sleep ends when the flags say the door must end.
  Handle(SIGHUP, OnHangUp, SA_RESTART);
  Handle(SIGPIPE, OnHangUp, SA_RESTART);
  Handle(SIGTERM, OnTerminate, SA_RESTART);
  Handle(SIGWINCH, OnWindowResized, SA_RESTART);
  for (int ignored : {SIGINT, SIGQUIT, SIGTSTP}) Handle(ignored, SIG_IGN, 0);
  for (int fatal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    Handle(fatal, OnFatal, SA_NODEFER | SA_RESETHAND);
  }
}

// True once after SIGWINCH arrived.
bool TakeWindowResized() {
  if (windowResizedFlag == 0) return false;
  windowResizedFlag = 0;
  return true;
}

// True once SIGHUP, SIGPIPE or SIGTERM arrived.
bool TerminationRequested() { return terminationFlag != 0; }

// Forgets the signals that arrived.
void ClearSignalFlags() {
  carrierLostFlag = 0;
  terminationFlag = 0;
  windowResizedFlag = 0;
  DrainSignalWakeFd();
}

// True once a signal said the caller's line is gone.
bool SignalCarrierLost() { return carrierLostFlag != 0; }

// The pipe end a wait polls to wake on a signal.
int SignalWakeFd() { return wakePipe[0]; }

// Empties the wake pipe.
void DrainSignalWakeFd() {
  if (wakePipe[0] < 0) return;
  char buffer[64];
  while (read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace vantor
