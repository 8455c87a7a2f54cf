// The PC clock under test control: texts, ticks and minutes across midnight,
// sleeping and waiting that move the clock instead of blocking.
#include <gtest/gtest.h>

#include <cmath>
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
