// SFDOORS.DAT read from the fixture and written back, its speed, ANSI,
// logon-time and error-correcting rules, and a file cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/drop-file-rows.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

// Tests here pass state through the global caller record: Read puts text into a scratch
// SFDOORS.DAT and has ReadSfdoorsDat fill caller, and Written has WriteSfdoorsDat turn caller back
// into lines. A read must therefore come before a write, and a row that reuses the fixture must
// reset the door state first. Most inputs are the stored fixture with one line changed, so a
// failure points at that line's rule.
class SfdoorsDatTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }

  void Read(const std::string& contents) {
    ReadDropFileAs(scratch, "SFDOORS.DAT", contents, ReadSfdoorsDat);
  }

  std::vector<std::string> Written() {
    return WrittenDropFileLines(scratch, "SFDOORS.DAT", WriteSfdoorsDat);
  }

  // GoogleTest builds a new fixture object for each test, so no test shares this directory with
  // another; the rows of LineRules do share it.
  ScratchDirectory scratch;
};

std::vector<std::string> FixtureLines() { return FixtureFileLines("dropfiles/SFDOORS.DAT"); }

// The fixture with line `number` replaced by `text`.
std::string WithLine(int number, const std::string& text) {
  // The leading :: reaches the three-argument helper, which this function's own name would
  // otherwise hide.
  return ::WithLine(FixtureLines(), number, text);
}

TEST_F(SfdoorsDatTest, ReadsTheFixture) {
  // Set before the read, because logonMinute and lastCallDate come from the clock: 11 * 3600
  // seconds is minute 660.
  UseTestClock(1993, 12, 21, 11 * 3600);
  Read(FixtureBytes("dropfiles/SFDOORS.DAT"));
  EXPECT_EQ(caller.dropFileKind, DropFileKind::SfdoorsDat);
  EXPECT_EQ(caller.userRecord, 7);
  EXPECT_EQ(caller.userName, "JANE CALLER");
  EXPECT_EQ(caller.password, "PASSWORD");
  EXPECT_EQ(caller.firstName, "JANE");
  EXPECT_EQ(caller.connectSpeed, "2400");
  EXPECT_EQ(caller.comPortText, "1");
  EXPECT_EQ(caller.comPort, 1);
  EXPECT_EQ(caller.timeLeftAtEntry, 45);
  EXPECT_EQ(caller.sfDoorsLine8, 1200);
  EXPECT_EQ(caller.sfDoorsLine9, "C:\\SF\\");
  EXPECT_EQ(caller.ansiGraphics, -1);
  EXPECT_EQ(caller.ansiDetected, -1);
  EXPECT_EQ(caller.securityLevel, 60);
  EXPECT_EQ(caller.uploads, 3);
  EXPECT_EQ(caller.downloads, 4);
  EXPECT_EQ(caller.timeLimit, 90);
  // 34200 is 9 * 3600 + 30 * 60, hence the 9:30 below.
  EXPECT_EQ(caller.logonSecond, 34200);
  EXPECT_EQ(caller.logonTimeText, "9:30");
  EXPECT_EQ(caller.logonMinute, 660) << "the clock's, not line 15's";
  // True is 1 here, but -1 in the two ANSI fields.
  EXPECT_EQ(caller.errorCorrecting, 1);
  EXPECT_EQ(caller.nodeNumber, 2);
  EXPECT_EQ(caller.downloadKToday, 150);
  EXPECT_EQ(caller.uploadKTotal, 300);
  EXPECT_EQ(caller.downloadKTotal, 600);
  EXPECT_EQ(caller.homePhone, "555-1212");
  EXPECT_EQ(caller.city, "ANYTOWN, USA");
  EXPECT_EQ(caller.lastCallDate, "12-21-93") << "today";
  EXPECT_EQ(caller.timesOn, 1);
  EXPECT_EQ(caller.screenDisplay, -1);
}

TEST_F(SfdoorsDatTest, WritesBackTheTimeAndLevelAndEveryOtherLine) {
  Read(FixtureBytes("dropfiles/SFDOORS.DAT"));
  caller.timeLeft = 40;
  caller.securityLevel = 61;
  WriteSfdoorsDat("SFDOORS.DAT");
  std::vector<std::string> want = FixtureLines();
  want[6] = "40";
  want[10] = "61";
  EXPECT_EQ(scratch.Read("SFDOORS.DAT"), CrLfJoined(want));
}

// 36300 seconds is 10 hours and 5 minutes, and the minute gets no leading zero. ANSI text comes
// back as it was read, blanks included, while the error-correcting line is rewritten as TRUE or
// FALSE.
const LineRuleRow kLineRules[] = {
    {__LINE__, "speed 0 is local", 5, "0", [] { return caller.connectSpeed; }, "LOCAL", "0"},
    {__LINE__, "ANSI true in lower case with blanks", 10, "  true ",
     [] { return N(caller.ansiGraphics) + N(caller.ansiDetected); }, "-1-1", "  true "},
    {__LINE__, "ANSI false", 10, "FALSE", [] { return N(caller.ansiGraphics); }, "0", "FALSE"},
    {__LINE__, "logon 10:05", 15, "36300", [] { return caller.logonTimeText; }, "10:5", "36300"},
    {__LINE__, "error-correcting in lower case", 21, "true",
     [] { return N(caller.errorCorrecting); }, "1", "TRUE"},
    {__LINE__, "not error-correcting", 21, "no", [] { return N(caller.errorCorrecting); }, "0",
     "FALSE"},
    {__LINE__, "names trimmed", 2, "  JANE CALLER ", [] { return caller.userName; },
     "JANE CALLER", "JANE CALLER"},
};

TEST_F(SfdoorsDatTest, LineRules) {
  for (const LineRuleRow& row : kLineRules) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    ResetDoorState();
    Read(WithLine(row.number, row.text));
    EXPECT_EQ(row.member(), row.want);
    EXPECT_EQ(Written()[size_t(row.number - 1)], row.writtenBack);
  }
}

TEST_F(SfdoorsDatTest, FewerThan32LinesOrAnOversizedNumberIsARunTimeError) {
  std::vector<std::string> lines = FixtureLines();
  // One line short of the 32 needed.
  lines.resize(31);
  scratch.Write("SFDOORS.DAT", CrLfJoined(lines));
  caller.dropFilePath = "SFDOORS.DAT";
  ExpectRunTimeError([&] { ReadSfdoorsDat(); }, kErrInputPastEnd);
  scratch.Write("SFDOORS.DAT", WithLine(24, "40000"));
  EXPECT_THROW(ReadSfdoorsDat(), RunTimeError);
}

}  // namespace
