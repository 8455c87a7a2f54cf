// The PC clock: seconds after local midnight, the 18.2 Hz tick counter,
// the date and time texts, read from the system's local time or from a test
// clock, and the one rule from seconds to the waits' milliseconds. The clock
// only tells the time; the waits and sleeps that pass it are waiting.cpp's.
//
// The test clock holds a date and the seconds after midnight; it moves only
// when a test advances it or when the door sleeps or waits (waiting.cpp), and
// it passes midnight into the next day as the real one does.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <vantor/platform-testing.h>
#include <vantor/platform.h>

namespace vantor {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// WaitSeconds counts 18 of the PC's ticks per second asked for.
constexpr int kTicksPerWaitSecond = 18;

struct TestClock {
  bool active = false;
  std::chrono::sys_days date{};
  double seconds = 0;  // after midnight, 0 <= seconds < 86400
  std::chrono::sys_days startDate{};  // MonotonicSeconds counts from here
  double wallSteps = 0;  // the wall clock's steps, which the monotonic clock does not take
};
TestClock testClock;

// One reading of the clock: the date and the seconds after midnight.
struct ClockReading {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  double seconds = 0;
};

// The system's wall clock, or the test's stand-in for it.
timespec (*wallClockSource)() = nullptr;

timespec ReadWallClock() {
  if (wallClockSource != nullptr) return wallClockSource();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// The local date and time of day of one second of the wall clock, which
// hold, second by second, for the rest of its minute: converting once a
// minute instead of at every reading (each key read takes several).
struct LocalMinute {
  time_t from = 0;
  time_t until = 0;  // from <= a second < until; empty until the first reading
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  int secondOfDay = 0;  // of `from`
};
LocalMinute localMinute;

// Reads the test clock or the system's local time.
ClockReading ReadClock() {
  if (testClock.active) {
    std::chrono::year_month_day date{testClock.date};
    return {int(date.year()), unsigned(date.month()), unsigned(date.day()), testClock.seconds};
  }
  timespec now = ReadWallClock();
  if (now.tv_sec < localMinute.from || now.tv_sec >= localMinute.until) {
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // Kept to the end of this local minute (a leap second's minute ends at
    // its 60th): midnight, a change of summer time and a clock set on or
    // back all fall outside the span and convert again.
    localMinute = {now.tv_sec, now.tv_sec + std::max(1, 60 - local.tm_sec), local.tm_year + 1900,
                   unsigned(local.tm_mon + 1), unsigned(local.tm_mday),
                   local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec};
  }
  int whole = localMinute.secondOfDay + int(now.tv_sec - localMinute.from);
  return {localMinute.year, localMinute.month, localMinute.day, whole + double(now.tv_nsec) / 1e9};
}

// Whole seconds of a reading, never 86400 (a leap second counts as 23:59:59).
int WholeSeconds(const ClockReading& reading) {
  int whole = int(std::floor(reading.seconds));
  return whole >= 86400 ? 86399 : whole;
}

}  // namespace

// Seconds after midnight with fractions.
double NowSeconds() { return ReadClock().seconds; }

// Hours x 60 + minutes.
int MinuteOfDay() { return WholeSeconds(ReadClock()) / 60; }

// Ticks of the PC timer since midnight.
int64_t TickCount() { return int64_t(std::floor(ReadClock().seconds * kTicksPerSecond)); }

// "mm-dd-yyyy".
std::string DateText() {
  ClockReading reading = ReadClock();
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", reading.month, reading.day, reading.year);
  return text;
}

// "hh:mm:ss", 24-hour clock.
std::string TimeText() {
  int whole = WholeSeconds(ReadClock());
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

// Rounded up: a wait of the result has let the whole span pass.
Milliseconds MillisecondsFromSeconds(double seconds) {
  if (!(seconds > 0)) return Milliseconds(0);
  return std::chrono::ceil<Milliseconds>(std::chrono::duration<double>(seconds));
}

// 18 ticks of the PC timer per second asked for.
double WaitSecondsSpan(int seconds) { return (seconds * kTicksPerWaitSecond) / kTicksPerSecond; }

// The test clock's days and seconds as one count, or the monotonic clock.
double MonotonicSeconds() {
  if (testClock.active) {
    // Counted from the day the clock was set, so that fractions stay exact.
    return double((testClock.date - testClock.startDate).count()) * kSecondsPerDay +
           testClock.seconds - testClock.wallSteps;
  }
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Starts the test clock at the given date and time of day.
void UseTestClock(int year, int month, int day, double secondsAfterMidnight) {
  testClock.active = true;
  testClock.date = std::chrono::sys_days{std::chrono::year{year} / month / day};
  testClock.startDate = testClock.date;
  testClock.seconds = 0;
  testClock.wallSteps = 0;
  AdvanceTestClock(secondsAfterMidnight);
}

// Moves the test clock on (or back), carrying days over midnight.
void AdvanceTestClock(double seconds) {
  testClock.seconds += seconds;
  double days = std::floor(testClock.seconds / kSecondsPerDay);
  testClock.seconds -= days * kSecondsPerDay;
  testClock.date += std::chrono::days{int(days)};
  if (testClock.seconds >= kSecondsPerDay) {  // a tiny negative remainder rounded up
    testClock.seconds = 0;
    testClock.date += std::chrono::days{1};
  }
}

// Sets the test clock's wall time on or back, as a time sync or the end of
// summer time does; the monotonic clock does not move.
void StepTestWallClock(double seconds) {
  AdvanceTestClock(seconds);
  testClock.wallSteps += seconds;
}

// Back to the system clock.
void UseRealClock() { testClock.active = false; }

// The system clock's wall readings from `source` (nullptr: clock_gettime),
// converted to local time as the door's own are; the local minute kept is
// forgotten, as after a change of the time zone.
void UseWallClockSource(timespec (*source)()) {
  wallClockSource = source;
  localMinute = LocalMinute{};
}

// True while the test clock stands in for the system clock.
bool TestClockActive() { return testClock.active; }

}  // namespace vantor
