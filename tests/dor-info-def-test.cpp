// DORINFOx.DEF read from the fixture and written back, the node from the
// file's name, the port and graphics rules, the optional line 13 and the
// failure paths.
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

// Puts DORINFO1.DEF texts through ReadDorInfoDef and WriteDorInfoDef and compares the global
// caller record and the file written back. A test usually starts from the fixture, whole or with
// one line swapped by WithLine, stores it in the scratch folder through Read, checks members of
// caller, then writes and compares lines. Since caller is shared by reader, writer and tests,
// SetUp resets it, and the table tests reset it again for each row. The last test calls the reader
// directly, because it needs files that stop short or hold a number too large.
class DorInfoDefTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }

  void Read(const std::string& name, const std::string& contents) {
    ReadDropFileAs(scratch, name, contents, ReadDorInfoDef);
  }

  ScratchDirectory scratch;
};

std::vector<std::string> FixtureLines() { return FixtureFileLines("dropfiles/DORINFO1.DEF"); }

// The fixture with line `number` replaced by `text`.
std::string WithLine(int number, const std::string& text) {
  // The leading :: is needed: a plain WithLine would find only this two-argument function, which
  // hides the global helper with three.
  return ::WithLine(FixtureLines(), number, text);
}

TEST_F(DorInfoDefTest, ReadsTheFixture) {
  // The file holds no logon time, so it comes from the clock: 9 * 3600 + 30 * 60 seconds is 09:30,
  // and 9 * 60 + 30 gives the logonMinute of 570 expected below.
  UseTestClock(1993, 12, 21, 9 * 3600 + 30 * 60);
  Read("dorinfo1.def", FixtureBytes("dropfiles/DORINFO1.DEF"));
  EXPECT_EQ(caller.dropFileKind, DropFileKind::DorInfoDef);
  EXPECT_EQ(caller.systemName, "SLAMBO TEST BBS");
  EXPECT_EQ(caller.sysopFirstName, "JOHN");
  EXPECT_EQ(caller.sysopLastName, "SYSOP");
  EXPECT_EQ(caller.comPortText, "COM2");
  EXPECT_EQ(caller.comPort, 2);
  EXPECT_EQ(caller.isLocal, 0);
  EXPECT_EQ(caller.dorInfoBaudLine, "9600 BAUD,N,8,1");
  EXPECT_EQ(caller.connectSpeed, "9600");
  EXPECT_EQ(caller.portSpeed, "9600");
  EXPECT_EQ(caller.recordLockingText, " 0");
  EXPECT_EQ(caller.firstName, "JANE");
  EXPECT_EQ(caller.lastName, "CALLER");
  EXPECT_EQ(caller.userName, "JANE CALLER");
  EXPECT_EQ(caller.city, "ANYTOWN, USA");
  EXPECT_EQ(caller.graphicsText, "1");
  EXPECT_EQ(caller.ansiGraphics, -1);
  EXPECT_EQ(caller.securityLevel, 100);
  EXPECT_EQ(caller.timeLeftAtEntry, 25);
  EXPECT_EQ(caller.dorInfoLine13, "-1");
  EXPECT_EQ(caller.nodeNumber, 1);
  EXPECT_EQ(caller.screenDisplay, -1);
  EXPECT_EQ(caller.timesOn, 1);
  EXPECT_EQ(caller.lastCallDate, "01-01-80");
  EXPECT_EQ(caller.logonTimeText, "09:30");
  EXPECT_EQ(caller.logonMinute, 570);
  EXPECT_EQ(caller.isSysop, 0);
}

TEST_F(DorInfoDefTest, WritesBackTheLevelAndTimeWithALeadingBlank) {
  Read("dorinfo1.def", FixtureBytes("dropfiles/DORINFO1.DEF"));
  caller.timeLeft = 20;
  caller.securityLevel = 101;
  WriteDorInfoDef("DORINFO1.DEF");
  std::vector<std::string> want = FixtureLines();
  want[10] = " 101";
  want[11] = " 20";
  EXPECT_EQ(scratch.Read("dorinfo1.def"), CrLfJoined(want));
}

struct NodeRow {
  int line;
  const char* name;
  int16_t node;
};

TEST_F(DorInfoDefTest, NodeFromTheFileName) {
  const NodeRow rows[] = {
      {__LINE__, "DORINFO1.DEF", 1},
      {__LINE__, "dorinfo3.def", 3},
      {__LINE__, "nodes/DORINFO9.DEF", 9},
      {__LINE__, "DORINFO.DEF", 1},   // no digit
      {__LINE__, "DORINFO0.DEF", 1},  // 0 means node 1
  };
  for (const NodeRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.name);
    // Without this a node left by the row before could pass for the right one: after DORINFO9.DEF,
    // a name with no digit must give 1 by itself, not keep 9.
    ResetDoorState();
    Read(row.name, FixtureBytes("dropfiles/DORINFO1.DEF"));
    EXPECT_EQ(caller.nodeNumber, row.node);
  }
}

// A row replaces one line, names the member to look at with its expected value, and ends with that
// line as written back. The lambdas read caller when called, so they see the state after the row's
// own read.
const LineRuleRow kLineRules[] = {
    {__LINE__, "COM0 is local", 4, "COM0", [] { return caller.connectSpeed; }, "LOCAL", "COM0"},
    {__LINE__, "COM0 is the sysop", 4, "COM0", [] { return N(caller.isSysop); }, "1", "COM0"},
    {__LINE__, "COM0 opens port 1", 4, "COM0", [] { return N(caller.comPort); }, "1", "COM0"},
    {__LINE__, "COM4", 4, "COM4", [] { return N(caller.comPort); }, "4", "COM4"},
    {__LINE__, "another port name is port 1", 4, "COM1:", [] { return N(caller.comPort); }, "1",
     "COM1:"},
    {__LINE__, "a speed without a blank gives none", 5, "2400",
     [] { return caller.connectSpeed; }, "", "2400"},
    {__LINE__, "graphics \" 0\" is none", 10, " 0", [] { return N(caller.ansiGraphics); }, "0",
     " 0"},
    {__LINE__, "graphics 2", 10, "2", [] { return N(caller.ansiGraphics); }, "-1", "2"},
    {__LINE__, "BBS name written back trimmed", 1, "  THE BBS  ",
     [] { return caller.systemName; }, "  THE BBS  ", "THE BBS"},
};

TEST_F(DorInfoDefTest, LineRules) {
  for (const LineRuleRow& row : kLineRules) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    ResetDoorState();
    Read("DORINFO1.DEF", WithLine(row.number, row.text));
    EXPECT_EQ(row.member(), row.want);
    WriteDorInfoDef("DORINFO1.DEF");
    EXPECT_EQ(SplitTextLines(scratch.Read("DORINFO1.DEF"))[size_t(row.number - 1)],
              row.writtenBack);
  }
}

TEST_F(DorInfoDefTest, TwelveLineFileIsWrittenWithTwelveLines) {
  std::vector<std::string> lines = FixtureLines();
  lines.pop_back();
  Read("DORINFO1.DEF", CrLfJoined(lines));
  EXPECT_EQ(caller.dorInfoLine13, "");
  caller.timeLeft = 25;
  WriteDorInfoDef("DORINFO1.DEF");
  lines[10] = " 100";
  lines[11] = " 25";
  EXPECT_EQ(scratch.Read("DORINFO1.DEF"), CrLfJoined(lines));
}

TEST_F(DorInfoDefTest, Failures) {
  scratch.Write("DORINFO1.DEF", "COM1\r\n");
  caller.dropFilePath = "DORINFO1.DEF";
  // The reader takes no path and opens caller.dropFilePath, set just above. A file of one line
  // ends the program with status 1 and a message.
  EXPECT_EQ(RunUntilExit([] { ReadDorInfoDef(); }), 1);
  EXPECT_EQ(localScreen.bellCount, 1);
  EXPECT_EQ(ScreenRowText(1), "Error reading DORINFO1.DEF");
  EXPECT_EQ(ScreenReadCell(1, 1).attr, 12) << "light red on black";

  std::vector<std::string> lines = FixtureLines();
  lines.resize(11);
  scratch.Write("DORINFO1.DEF", CrLfJoined(lines));
  ExpectRunTimeError([&] { ReadDorInfoDef(); }, kErrInputPastEnd);
  scratch.Write("DORINFO1.DEF", WithLine(12, "99999"));
  EXPECT_THROW(ReadDorInfoDef(), RunTimeError);
}

}  // namespace
