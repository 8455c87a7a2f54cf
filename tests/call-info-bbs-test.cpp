// CALLINFO.BBS read from the fixture and written back with all 36 lines,
// the speed codes both ways, the port and local rules, the optional lines
// with the "MNP" rule, and the failure paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "support/drop-file-rows.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

class CallInfoBbsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }

  void Read(const std::string& contents) {
    ReadDropFileAs(scratch, "callinfo.bbs", contents, ReadCallInfoBbs);
  }

  std::vector<std::string> Written() {
    return WrittenDropFileLines(scratch, "callinfo.bbs", WriteCallInfoBbs);
  }

  ScratchDirectory scratch;
};

// Builds a new vector on each call, so a test can cut or change its copy freely.
std::vector<std::string> FixtureLines() { return FixtureFileLines("dropfiles/CALLINFO.BBS"); }

TEST_F(CallInfoBbsTest, ReadsTheFixture) {
  Read(FixtureBytes("dropfiles/CALLINFO.BBS"));
  EXPECT_EQ(caller.dropFileKind, DropFileKind::CallInfoBbs);
  EXPECT_EQ(caller.userName, "JANE CALLER");
  EXPECT_EQ(caller.firstName, "JANE") << "the first word of the name, for the farewell";
  EXPECT_EQ(caller.connectSpeed, "9600");
  EXPECT_EQ(caller.city, "ANYTOWN, USA");
  EXPECT_EQ(caller.securityLevel, 50);
  EXPECT_EQ(caller.timeLeftAtEntry, 60);
  EXPECT_EQ(caller.ansiGraphics, -1);
  EXPECT_EQ(caller.password, "PASSWORD");
  EXPECT_EQ(caller.userRecord, 23);
  EXPECT_EQ(caller.isSysop, 0);
  EXPECT_EQ(caller.minutesUsed, 12);
  EXPECT_EQ(caller.callInfoLine10, "15:40");
  EXPECT_EQ(caller.callTimeText, "10:15 12/21/93");
  EXPECT_EQ(caller.logonTimeText, "10:15");
  // 10 * 60 + 15 minutes after midnight.
  EXPECT_EQ(caller.logonMinute, 615);
  EXPECT_EQ(caller.conferenceList, "ABCDEF");
  EXPECT_EQ(caller.filesToday, 2);
  EXPECT_EQ(caller.maxDailyDownloadK, 1024);
  EXPECT_EQ(caller.downloadKToday, 300);
  EXPECT_EQ(caller.homePhone, "555-1212");
  EXPECT_EQ(caller.callInfoDateText, "12/21/93 10:15");
  EXPECT_EQ(caller.lastCallDate, "12-21-93");
  EXPECT_EQ(caller.expertMode, "N");
  EXPECT_EQ(caller.defaultProtocol, "Z");
  EXPECT_EQ(caller.timesOn, 42);
  EXPECT_EQ(caller.screenLength, 24);
  EXPECT_EQ(caller.uploads, 4);
  EXPECT_EQ(caller.downloads, 9);
  EXPECT_EQ(caller.callInfoLine27, "8  N  1");
  EXPECT_EQ(caller.comPort, 2);
  EXPECT_EQ(caller.isLocal, 0);
  EXPECT_EQ(caller.birthDate, "01/01/70");
  EXPECT_EQ(caller.portSpeed, "38400");
  EXPECT_EQ(caller.callInfoMnpText, "Normal Connection / MNP");
  EXPECT_EQ(caller.errorCorrecting, -1) << "MNP with a line after it";
  EXPECT_EQ(caller.nodeNumber, 2);
  EXPECT_EQ(caller.screenDisplay, -1);
}

TEST_F(CallInfoBbsTest, WritesBackTheTimeLevelAndMinutesUsed) {
  Read(FixtureBytes("dropfiles/CALLINFO.BBS"));
  // The time written back is timeLeft; timeLeftAtEntry keeps what the file said.
  caller.timeLeft = 48;
  caller.securityLevel = 51;
  caller.minutesUsed = 24;
  WriteCallInfoBbs("CALLINFO.BBS");
  std::vector<std::string> want = FixtureLines();
  want[3] = "51";
  want[4] = "48";
  want[8] = "24";
  // Compares the whole file, so a change to any line but these three fails too. The writer is
  // given capitals and must still update the lower-case file.
  EXPECT_EQ(scratch.Read("callinfo.bbs"), CrLfJoined(want));
}

TEST_F(CallInfoBbsTest, ThirtyLineFileIsWrittenWithThirtySixLines) {
  std::vector<std::string> lines = FixtureLines();
  lines.resize(30);
  Read(CrLfJoined(lines));
  EXPECT_EQ(caller.nodeNumber, 1);
  EXPECT_EQ(caller.errorCorrecting, 0);
  std::vector<std::string> written = Written();
  // Stops here on a wrong count, as the indexes below would run past the end.
  ASSERT_EQ(written.size(), 36u);
  for (size_t index : {30u, 31u, 32u, 33u, 35u}) EXPECT_EQ(written[index], "") << index + 1;
  // The node number is the one optional line with a default other than empty.
  EXPECT_EQ(written[34], "1");
}

TEST_F(CallInfoBbsTest, MnpOnTheLastLineDoesNotCount) {
  std::vector<std::string> lines = FixtureLines();
  lines.resize(33);
  Read(CrLfJoined(lines));
  EXPECT_EQ(caller.errorCorrecting, 0);
}

struct SpeedRow {
  int line;
  const char* rule;
  // The line of the fixture that is replaced, counted from 1.
  int number;
  const char* text;
  const char* speed;
  const char* code;
};

const SpeedRow kSpeeds[] = {
    {__LINE__, "code 0", 2, "0", "2400", "0"},
    {__LINE__, "code 1", 2, "1", "300", "1"},
    {__LINE__, "code 2", 2, "2", "1200", "2"},
    {__LINE__, "code 4", 2, "4", "19200", "4"},
    {__LINE__, "code 5 is local", 2, "5", "LOCAL", "5"},
    {__LINE__, "an unknown code stays", 2, "6", "6", "6"},
    {__LINE__, "line 29 COM5 is local, coded 5", 29, "COM5", "LOCAL", "5"},
    {__LINE__, "line 29 with a colon", 29, "COM3:", "9600", "3"},
    {__LINE__, "line 29 as a bare digit (WWIV) is that port", 29, "1", "9600", "3"},
    {__LINE__, "line 29 bare 4 is port 4", 29, "4", "9600", "3"},
    {__LINE__, "line 29 bare 0 is local", 29, "0", "LOCAL", "5"},
    {__LINE__, "line 29 bare 5 is local", 29, "5", "LOCAL", "5"},
    {__LINE__, "line 28 local in lower case", 28, "local", "LOCAL", "5"},
};

TEST_F(CallInfoBbsTest, SpeedCodesAndLocalCalls) {
  for (const SpeedRow& row : kSpeeds) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    ResetDoorState();
    Read(WithLine(FixtureLines(), row.number, row.text));
    EXPECT_EQ(caller.connectSpeed, row.speed);
    EXPECT_EQ(caller.isLocal, std::string(row.speed) == "LOCAL" ? 1 : 0);
    EXPECT_EQ(Written()[1], row.code);
    if (row.number == 29) {
      // The port is understood but not rewritten: a bare "1" stays "1".
      EXPECT_EQ(Written()[28], row.text) << "line 29 written back as read";
    }
  }
}

TEST_F(CallInfoBbsTest, Failures) {
  // A file of one line ends the program with status 1 and a message, while one that breaks off
  // after 29 lines raises a run-time error instead.
  scratch.Write("CALLINFO.BBS", "SHORT\r\n");
  // Set by hand because the reader takes no argument and finds its file through the record.
  caller.dropFilePath = "CALLINFO.BBS";
  EXPECT_EQ(RunUntilExit([] { ReadCallInfoBbs(); }), 1);
  EXPECT_EQ(localScreen.bellCount, 1);
  EXPECT_EQ(ScreenRowText(1), "Error reading CALLINFO.BBS");
  EXPECT_EQ(ScreenReadCell(1, 1).attr, 12);

  std::vector<std::string> lines = FixtureLines();
  lines.resize(29);
  scratch.Write("CALLINFO.BBS", CrLfJoined(lines));
  ExpectRunTimeError([&] { ReadCallInfoBbs(); }, kErrInputPastEnd);
  // A node number out of range raises an error; it is not wrapped into a smaller one.
  scratch.Write("CALLINFO.BBS", WithLine(FixtureLines(), 35, "70000"));
  EXPECT_THROW(ReadCallInfoBbs(), RunTimeError);
}

}  // namespace
