// Waiting for the caller or the sysop without using the processor.
//
// One poll() on the line's input, the sysop's terminal and the signal pipe,
// with a time-out no longer than the caller asked for, the memory line's
// next scripted byte, or a lone Esc's escape time. Under the test clock
// nothing blocks: the clock moves on to whatever would have ended the wait.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/platform-internal.h"
#include "platform/platform.h"

namespace {

// True when something is waiting to be read or served, so a wait would be
// wrong.
bool ActivityWaiting() {
  if (SerialCarrierLost() || TerminationRequested()) return true;
  if (SerialBytesWaiting() > 0) return true;
  KeyboardPoll();
  return KeyboardHasInput();
}

// The wait shortened to what is due sooner, in seconds.
double DueSeconds(double seconds) {
  if (std::optional<double> line = SerialSecondsUntilInput()) seconds = std::min(seconds, *line);
  if (KeyboardEscapePending()) seconds = std::min(seconds, std::max(0.0, KeyboardEscapeSecondsLeft()));
  return std::max(0.0, seconds);
}

}  // namespace

// Waits for a byte, a key, a signal or the time-out.
void WaitForActivity(int64_t timeoutMilliseconds) {
  if (ActivityWaiting()) return;
  double seconds = DueSeconds(double(std::max<int64_t>(timeoutMilliseconds, 0)) / 1000.0);
  if (TestClockActive()) {
    AdvanceTestClock(seconds);
    return;
  }
  ConsoleRender();
  pollfd fds[3];
  nfds_t count = 0;
  for (int fd : {SerialInputFd(), KeyboardWaitFd(), SignalWakeFd()}) {
    if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
  }
  int milliseconds = int(std::min(std::ceil(seconds * 1000.0), 24.0 * 3600 * 1000));
  if (poll(fds, count, milliseconds) < 0 && errno != EINTR) return;
  DrainSignalWakeFd();
}
