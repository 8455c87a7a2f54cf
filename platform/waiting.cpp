// Waiting for the caller or the sysop without using the processor.
//
// The door's one wait: unless something is already waiting to be served,
// what was gathered for the line goes out, the sysop's screen is drawn, and
// one poll() watches the line's input, the sysop's
// terminal and the signal pipe together, with a time-out no longer than the
// caller asked for, the memory line's next scripted byte, or a lone Esc's
// escape time. What is ready is read once, and the line and the keyboard
// are told what was not, so that nothing polls or reads again before the
// next wait. Under the test clock nothing blocks: the clock moves on to
// whatever would have ended the wait.
//
// The door's sleeps (SleepMilliseconds, WaitSeconds) live here too: they
// send what is gathered and draw the sysop's screen as a wait does, so the
// clock itself (clock.cpp) only tells the time.
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <vantor/platform-testing.h>
#include <vantor/platform.h>

#include "platform-internal.h"

namespace vantor {

namespace {

using std::chrono::milliseconds;

// The longest time poll() is given in one call (a day).
constexpr milliseconds kLongestPoll = std::chrono::hours(24);

// True when something is waiting to be read or served, so a wait would be
// wrong.
bool ActivityWaiting() {
  if (SerialCarrierLost() || TerminationRequested()) return true;
  if (SerialBytesWaiting() > 0) return true;
  KeyboardPoll();
  return KeyboardHasInput();
}

// The wait shortened to what falls due sooner.
std::chrono::microseconds DueTime(milliseconds timeout) {
  std::chrono::microseconds wait = std::max(timeout, milliseconds(0));
  if (auto line = SerialTimeUntilInput()) wait = std::min(wait, *line);
  if (KeyboardEscapePending()) {
    auto left = std::chrono::duration<double>(std::max(0.0, KeyboardEscapeSecondsLeft()));
    wait = std::min(wait, std::chrono::ceil<std::chrono::microseconds>(left));
  }
  return wait;
}

}  // namespace

// Waits for a byte, a key, a signal or the time-out, and says which came.
Readiness WaitForReadiness(Milliseconds timeout) {
  Readiness ready;
  // Asked before the gathered sends go out, while the line and the keyboard
  // still answer from the last wait: what is new, the poll below sees.
  if (ActivityWaiting()) {
    ready.line = ready.keyboard = true;
    return ready;
  }
  int lineFd = SerialInputFd();
  SerialSendPending();
  if (lineFd >= 0 && SerialInputFd() < 0) {
    ready.line = true;  // the send found the caller gone: that is news enough
    return ready;
  }
  std::chrono::microseconds wait = DueTime(timeout);
  if (TestClockActive()) {
    AdvanceTestClock(std::chrono::duration<double>(wait).count());
    ready.timedOut = true;
    return ready;
  }
  ConsoleRender();
  int fds[3] = {SerialInputFd(), KeyboardWaitFd(), SignalWakeFd()};
  pollfd polled[3];
  nfds_t count = 0;
  for (int fd : fds) {
    if (fd >= 0) polled[count++] = pollfd{fd, POLLIN, 0};
  }
  auto limit = std::min(std::chrono::ceil<milliseconds>(wait), kLongestPoll);
  int result = poll(polled, count, int(limit.count()));
  if (result < 0) return ready;  // a signal: the pipe says so at the next wait
  ready.timedOut = result == 0;
  // A descriptor's readiness by its place among those polled.
  auto revents = [&](int fd) {
    for (nfds_t i = 0; i < count; ++i) {
      if (polled[i].fd == fd) return polled[i].revents != 0;
    }
    return false;
  };
  ready.line = revents(fds[0]);
  ready.keyboard = revents(fds[1]);
  ready.signal = revents(fds[2]);
  if (fds[0] >= 0) SerialTakeReadiness(ready.line);
  if (fds[1] >= 0) KeyboardTakeReadiness(ready.keyboard);
  if (ready.signal) DrainSignalWakeFd();
  return ready;
}

// Sleeps the whole time, other signals or not, unless SIGHUP or SIGTERM
// asks the door to end: then it returns at once, so the door goes on to its
// orderly end. The test clock just moves on.
void SleepMilliseconds(Milliseconds span) {
  if (span.count() <= 0) return;
  if (TestClockActive()) {
    AdvanceTestClock(std::chrono::duration<double>(span).count());
    return;
  }
  SerialSendPending();
  ConsoleRender();
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += time_t(span.count() / 1000);
  deadline.tv_nsec += long(span.count() % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  while (!TerminationRequested() &&
         clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
  ForgetReadiness();
}

// WaitSecondsSpan, in whole milliseconds rounded up.
void WaitSeconds(int seconds) {
  if (seconds <= 0) return;
  SleepMilliseconds(MillisecondsFromSeconds(WaitSecondsSpan(seconds)));
}

// Failure screens pause only for a sysop who sees them.
void WaitSecondsOnSysopScreen(int seconds) {
  if (KeyboardHasSysop()) WaitSeconds(seconds);
}

// Time passed outside a wait: the line and the keyboard are read again when asked.
void ForgetReadiness() {
  SerialForgetReadiness();
  KeyboardForgetReadiness();
}

}  // namespace vantor
