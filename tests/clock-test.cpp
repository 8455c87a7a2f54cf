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
  SleepMilliseconds(2500);
  EXPECT_DOUBLE_EQ(NowSeconds() - start, 2.5);
  SleepMilliseconds(0);
  EXPECT_DOUBLE_EQ(NowSeconds() - start, 2.5);

  WaitForActivity(1000);  // nothing to wait for: the whole time-out
  EXPECT_DOUBLE_EQ(NowSeconds() - start, 3.5);

  SerialScriptInput("x", 0.25);
  WaitForActivity(10000);  // ends when the scripted byte arrives
  EXPECT_DOUBLE_EQ(NowSeconds() - start, 3.75);
  EXPECT_EQ(SerialBytesWaiting(), 1);
  WaitForActivity(10000);  // input is waiting: no time passes
  EXPECT_DOUBLE_EQ(NowSeconds() - start, 3.75);
  EXPECT_EQ(SerialReadByte(), 'x');

  KeyboardInjectKey("k");
  WaitForActivity(10000);
  EXPECT_DOUBLE_EQ(NowSeconds() - start, 3.75) << "a key waiting ends the wait at once";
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
