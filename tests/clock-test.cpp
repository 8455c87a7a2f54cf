// The PC clock under test control: texts, ticks and minutes across midnight,
// sleeping and waiting that move the clock instead of blocking; the system
// clock's local time as it passes midnight, summer time and a clock set.
#include <gtest/gtest.h>

#include <time.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }
  void TearDown() override { UseTestClock(2026, 12, 21, 10 * 3600.0); }
};

struct ReadingCase {
  int line;
  const char* rule;
  int year, month, day;
  double seconds;
  std::string date, time;
  int minute;
  int64_t ticks;
};

const ReadingCase kReadingCases[] = {
    {__LINE__, "midnight", 2026, 12, 21, 0, "12-21-2026", "00:00:00", 0, 0},
    {__LINE__, "fractions are cut from the text", 2026, 1, 2, 3661.75, "01-02-2026", "01:01:01", 61,
     66667},
    {__LINE__, "the last second of the day", 2024, 2, 29, 86399.5, "02-29-2024", "23:59:59", 1439,
     1573032},
    {__LINE__, "a day's seconds carry into the date", 2026, 12, 31, 86400 + 30, "01-01-2027",
     "00:00:30", 0, 546},
};

TEST_F(ClockTest, ReadingsGiveDateTimeMinuteAndTicks) {
  for (const ReadingCase& row : kReadingCases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    UseTestClock(row.year, row.month, row.day, row.seconds);
    EXPECT_TRUE(TestClockActive());
    EXPECT_EQ(DateText(), row.date);
    EXPECT_EQ(TimeText(), row.time);
    EXPECT_EQ(MinuteOfDay(), row.minute);
    EXPECT_EQ(TickCount(), row.ticks);
  }
}

TEST_F(ClockTest, TheTestClockPassesMidnightIntoTheNextDay) {
  UseTestClock(2026, 2, 28, 86400 - 10);
  double startMonotonic = MonotonicSeconds();
  AdvanceTestClock(15.5);
  EXPECT_DOUBLE_EQ(NowSeconds(), 5.5) << "seconds after midnight start again at 0";
  EXPECT_EQ(DateText(), "03-01-2026");
  EXPECT_EQ(TimeText(), "00:00:05");
  EXPECT_DOUBLE_EQ(MonotonicSeconds() - startMonotonic, 15.5) << "spans do not wrap";
  AdvanceTestClock(3 * 86400.0);
  EXPECT_EQ(DateText(), "03-04-2026");
  AdvanceTestClock(-10);
  EXPECT_EQ(DateText(), "03-03-2026") << "moving back crosses midnight backwards";
  EXPECT_EQ(TimeText(), "23:59:55");
}

TEST_F(ClockTest, SleepingAndWaitingMoveTheTestClock) {
  double start = NowSeconds();
  SleepMilliseconds(Milliseconds(2500));
  EXPECT_DOUBLE_EQ(NowSeconds() - start, 2.5);
  SleepMilliseconds(Milliseconds(0));
  EXPECT_DOUBLE_EQ(NowSeconds() - start, 2.5);

  WaitForReadiness(Milliseconds(1000));  // nothing to wait for: the whole time-out
  EXPECT_DOUBLE_EQ(NowSeconds() - start, 3.5);

  SerialScriptInput("x", 0.25);
  WaitForReadiness(Milliseconds(10000));  // ends when the scripted byte arrives
  EXPECT_DOUBLE_EQ(NowSeconds() - start, 3.75);
  EXPECT_EQ(SerialBytesWaiting(), 1);
  WaitForReadiness(Milliseconds(10000));  // input is waiting: no time passes
  EXPECT_DOUBLE_EQ(NowSeconds() - start, 3.75);
  EXPECT_EQ(SerialReadByte(), 'x');

  KeyboardInjectKey("k");
  WaitForReadiness(Milliseconds(10000));
  EXPECT_DOUBLE_EQ(NowSeconds() - start, 3.75) << "a key waiting ends the wait at once";
}

// The one rule from seconds to the waits' milliseconds: rounded up, so a
// wait never ends before its time; nothing for none.
TEST_F(ClockTest, SecondsBecomeMillisecondsRoundedUp) {
  struct Row {
    int line;
    const char* rule;
    double seconds;
    int64_t milliseconds;
  };
  const Row rows[] = {
      {__LINE__, "whole milliseconds stay", 2.5, 2500},
      {__LINE__, "a part of a millisecond is a whole one", 0.0001, 1},
      {__LINE__, "just past a millisecond is the next", 1.0001, 1001},
      {__LINE__, "WaitSeconds(1): 18 ticks", WaitSecondsSpan(1), 989},
      {__LINE__, "none", 0, 0},
      {__LINE__, "less than none", -3, 0},
      {__LINE__, "not a number", std::nan(""), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    EXPECT_EQ(MillisecondsFromSeconds(row.seconds).count(), row.milliseconds);
  }
  double start = MonotonicSeconds();
  WaitSeconds(1);
  EXPECT_NEAR(MonotonicSeconds() - start, 0.989, 1e-9) << "WaitSeconds sleeps by the same rule";
}

// The system clock in a time zone with summer time, its wall readings
// stood in for: the reading after the first is the one checked, so that
// what the first left behind (the local minute it converted) must not
// decide a reading that midnight, summer time or a clock set has changed.
timespec wallReading{};
timespec StoodInWallClock() { return wallReading; }

TEST_F(ClockTest, TheSystemClockIsSeenToPassMidnightSummerTimeAndASetClock) {
  struct Row {
    int line;
    const char* rule;
    time_t first;  // seconds since 1970 UTC
    time_t second;
    long nanoseconds;  // of the second reading
    std::string date, time;
    double seconds;
  };
  // 1798261170 is 12-25-2026 23:59:30 EST; 1783173630 is 07-04-2026 10:00:30 EDT.
  const Row rows[] = {
      {__LINE__, "midnight passes", 1798261170, 1798261170 + 35, 0, "12-26-2026", "00:00:05", 5},
      {__LINE__, "set back over midnight", 1798261210, 1798261210 - 20, 0, "12-25-2026", "23:59:50", 86390},
      {__LINE__, "summer time begins", 1772953198, 1772953198 + 3, 0, "03-08-2026", "03:00:01", 10801},
      {__LINE__, "summer time ends", 1793512799, 1793512799 + 1, 0, "11-01-2026", "01:00:00", 3600},
      {__LINE__, "set on a day, the same second of the minute", 1783173630, 1783173630 + 86400, 0,
       "07-05-2026", "10:00:30", 36030},
      {__LINE__, "set back in the minute", 1783173630, 1783173630 - 10, 500000000, "07-04-2026", "10:00:20",
       36020.5},
      {__LINE__, "later in the same minute", 1783173601, 1783173601 + 58, 750000000, "07-04-2026", "10:00:59",
       36059.75},
  };
  const char* before = std::getenv("TZ");
  std::optional<std::string> zone;
  if (before != nullptr) zone = before;
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  tzset();
  UseRealClock();
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    UseWallClockSource(StoodInWallClock);
    wallReading = {row.first, 0};
    NowSeconds();
    wallReading = {row.second, row.nanoseconds};
    EXPECT_EQ(DateText(), row.date);
    EXPECT_EQ(TimeText(), row.time);
    EXPECT_DOUBLE_EQ(NowSeconds(), row.seconds);
    EXPECT_EQ(MinuteOfDay(), int(row.seconds) / 60);
  }
  if (zone) {
    setenv("TZ", zone->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  UseWallClockSource(nullptr);
}

TEST_F(ClockTest, TheRealClockReadsLocalTime) {
  UseRealClock();
  EXPECT_FALSE(TestClockActive());
  double now = NowSeconds();
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 86400);
  std::string date = DateText();
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(date[5], '-');
  std::string time = TimeText();
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time[2], ':');
  double monotonic = MonotonicSeconds();
  EXPECT_GE(MonotonicSeconds(), monotonic);
}

}  // namespace
