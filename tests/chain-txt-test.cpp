// CHAIN.TXT read from the fixture (with its optional block) and written
// back with 30 lines, times in seconds, the "KB" local rule, the name and
// the failure paths.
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

class ChainTxtTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }

  // Each call writes the file and runs the reader on it, so caller holds the parsed values
  // afterwards. A reader that raises an error needs the longer form used in the last test.
  void Read(const std::string& contents) {
    ReadDropFileAs(scratch, "chain.txt", contents, ReadChainTxt);
  }

  std::vector<std::string> Written() {
    return WrittenDropFileLines(scratch, "chain.txt", WriteChainTxt);
  }

  ScratchDirectory scratch;
};

std::vector<std::string> FixtureLines() { return FixtureFileLines("dropfiles/CHAIN.TXT"); }

// Meant for counts up to the fixture's length; a larger one would pad with empty lines.
std::vector<std::string> FirstLines(size_t count) {
  std::vector<std::string> lines = FixtureLines();
  lines.resize(count);
  return lines;
}

TEST_F(ChainTxtTest, ReadsTheFixture) {
  // 10:30 is second 37800 of the day, so the clock agrees with the logon time expected below.
  UseTestClock(1993, 12, 21, 10 * 3600 + 30 * 60);
  Read(FixtureBytes("dropfiles/CHAIN.TXT"));
  EXPECT_EQ(caller.dropFileKind, DropFileKind::ChainTxt);
  EXPECT_EQ(caller.userRecord, 12);
  EXPECT_EQ(caller.aliasName, "HANDLE");
  EXPECT_EQ(caller.userName, "JOHN Q DOE");
  EXPECT_EQ(caller.firstName, "JOHN");
  EXPECT_EQ(caller.chainLine5, "25");
  EXPECT_EQ(caller.lastCallDate, "12/20/93");
  EXPECT_EQ(caller.screenLength, 25);
  EXPECT_EQ(caller.securityLevel, 100);
  EXPECT_EQ(caller.isSysop, 0);
  EXPECT_EQ(caller.ansiGraphics, -1);
  EXPECT_EQ(caller.isLocal, 0);
  // The file counts seconds and the field minutes, so 3600 seconds are 60.
  EXPECT_EQ(caller.timeLeftAtEntry, 60);
  EXPECT_EQ(caller.chainLine17, "C:\\WWIV\\GFILES\\");
  EXPECT_EQ(caller.connectSpeed, "14400");
  EXPECT_EQ(caller.comPort, 2);
  EXPECT_EQ(caller.systemName, "SLAMBO TEST BBS");
  EXPECT_EQ(caller.chainLine23, "0");
  EXPECT_EQ(caller.logonSecond, 37800);
  EXPECT_EQ(caller.minutesUsed, 12);
  EXPECT_EQ(caller.uploadKTotal, 150);
  EXPECT_EQ(caller.uploads, 4);
  EXPECT_EQ(caller.downloadKTotal, 600);
  EXPECT_EQ(caller.downloads, 9);
  EXPECT_EQ(caller.dataBitsText, "8");
  EXPECT_EQ(caller.screenDisplay, -1);
  EXPECT_EQ(caller.nodeNumber, 1);
  EXPECT_EQ(caller.logonTimeText, "10:30");
}

TEST_F(ChainTxtTest, WritesBackNumbersWithALeadingBlankAndTimesInSeconds) {
  Read(FixtureBytes("dropfiles/CHAIN.TXT"));
  caller.timeLeft = 50;    // 10 minutes in the door
  caller.minutesUsed = 22;
  WriteChainTxt("CHAIN.TXT");
  // The write names CHAIN.TXT and the read chain.txt, so the existing file must be matched
  // whatever its letter case.
  EXPECT_EQ(scratch.Read("chain.txt"),
            CrLfJoined({" 12", "HANDLE", "JOHN Q DOE", "", "25", "M", "0", "12/20/93", "0",
                        " 25", " 100", " 0", " 0", "1", "1", " 3000", "C:\\WWIV\\GFILES\\",
                        "C:\\WWIV\\DATA\\", "WWIV.LOG", "14400", " 2", "SLAMBO TEST BBS", "0",
                        " 37800", " 1320", " 150", " 4", " 600", " 9", "8"}));
}

TEST_F(ChainTxtTest, TwentyOneLineFileIsWrittenWithThirtyLines) {
  Read(CrLfJoined(FirstLines(21)));
  EXPECT_EQ(caller.chainLine23, "0") << "line 13";
  caller.timeLeft = 600;  // 36000 seconds: no 16-bit wrap
  std::vector<std::string> written = Written();
  ASSERT_EQ(written.size(), 30u);
  EXPECT_EQ(written[15], " 36000");
  EXPECT_EQ(written[21], "");
  EXPECT_EQ(written[22], "0");
  EXPECT_EQ(written[23], " 0");
  EXPECT_EQ(written[24], " 0");
}

// Each row replaces one line, counted from 1, and gives the value read and the text written back.
// These may differ: 3599 / 60 is 59 minutes, and 59 * 60 writes 3540, so the odd seconds are lost.
// "0 KB" comes back as LOCAL.
const LineRuleRow kLineRules[] = {
    {__LINE__, "KB is local", 20, "0 KB", [] { return caller.connectSpeed; }, "LOCAL", "LOCAL"},
    {__LINE__, "speed trimmed", 20, " 2400 ", [] { return caller.connectSpeed; }, "2400", "2400"},
    {__LINE__, "remote flag 0 is local", 15, "0", [] { return N(caller.isLocal); }, "1", "0"},
    {__LINE__, "sysop line", 13, "1", [] { return N(caller.isSysop); }, "1", " 1"},
    {__LINE__, "graphics without a 1", 14, "0", [] { return N(caller.ansiGraphics); }, "0", "0"},
    {__LINE__, "one-word name: the first name too", 3, "SYSOP", [] { return caller.firstName; }, "SYSOP", "SYSOP"},
    {__LINE__, "seconds left, integer division", 16, "3599",
     [] { return N(caller.timeLeftAtEntry); }, "59", " 3540"},
};

TEST_F(ChainTxtTest, LineRules) {
  for (const LineRuleRow& row : kLineRules) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    // The reset keeps one row's values from carrying over into the next.
    ResetDoorState();
    Read(WithLine(FixtureLines(), row.number, row.text));
    EXPECT_EQ(row.member(), row.want);
    EXPECT_EQ(Written()[size_t(row.number - 1)], row.writtenBack);
  }
}

TEST_F(ChainTxtTest, ShortFilesAndABlockCutShortAreRunTimeErrors) {
  struct Row {
    int line;
    const char* why;
    std::string contents;
    int16_t number;
  };
  // 20 lines are one short of the required 21. Once a line follows the 21st, the block must be
  // complete, so 25 lines fail too. 2000000000 seconds are 33333333 minutes, far above 32767.
  const Row rows[] = {
      {__LINE__, "20 lines", CrLfJoined(FirstLines(20)), kErrInputPastEnd},
      {__LINE__, "the optional block cut at line 25", CrLfJoined(FirstLines(25)),
       kErrInputPastEnd},
      {__LINE__, "seconds left beyond 16-bit minutes",
       WithLine(FixtureLines(), 16, "2000000000"), kErrOverflow},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.why);
    scratch.Write("chain.txt", row.contents);
    caller.dropFilePath = "CHAIN.TXT";
    // The file is prepared by hand because Read would run the reader outside this call, where its
    // error would not be caught and compared.
    ExpectRunTimeError([&] { ReadChainTxt(); }, row.number);
  }
}

}  // namespace
