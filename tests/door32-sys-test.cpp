// DOOR32.SYS as today's Linux BBSes write it (ENiGMA-1/2 on stdio, WWIV 5
// with comm type 0 on stdio, Synchronet with an inherited socket), read and
// written back, with the line each comm type and handle gives the door.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <vantor/console.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/drop-file-rows.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

class Door32SysTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }

  void ReadFixture(const std::string& fixture, const std::string& name = "door32.sys") {
    ReadDropFileAs(scratch, name, FixtureBytes("dropfiles/" + fixture), ReadDoor32Sys);
  }

  ScratchDirectory scratch;
};

struct BbsRow {
  int line;
  const char* fixture;
  int16_t commType;
  int32_t handle;
  const char* connectSpeed;
  int16_t comPort;
  const char* userName;
  const char* firstName;
  const char* aliasName;
  int32_t level;
  int16_t minutes;
  int16_t ansi;
  int16_t node;
  int16_t isSysop;
  size_t extraLines;
};

const BbsRow kBbses[] = {
    // ENiGMA-1/2, io: stdio: telnet on standard input and output.
    {__LINE__, "door32-enigma.sys", 2, -1, "38400", 1, "Jane Caller", "Jane", "jcaller", 30, 45,
     -1, 2, 0, 0},
    // WWIV 5 on Linux: comm type 0 for every caller, who is on stdio (COM1);
    // line 9 in seconds (120: 2 minutes).
    {__LINE__, "door32-wwiv.sys", 0, 0, "38400", 1, "sysop", "sysop", "sysop", 255, 2, -1, 1, 1, 0},
    // Synchronet "Socket" I/O: an inherited socket, LF line ends, extra lines.
    {__LINE__, "door32-synchronet.sys", 2, 7, "115200", 1, "Digital Man", "Digital",
     "digital man", 90, 60, -1, 3, 0, 2},
    // The examples' sample of a call on an inherited socket, as the guide lays it out.
    {__LINE__, "../../../examples/samples/DOOR32.SYS", 2, 5, "38400", 1, "Joe Caller", "Joe", "Joey",
     50, 45, -1, 3, 0, 0},
};

TEST_F(Door32SysTest, ReadsTheFilesOfTodaysBbses) {
  for (const BbsRow& row : kBbses) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.fixture);
    ResetDoorState();
    ReadFixture(row.fixture);
    EXPECT_EQ(caller.dropFileKind, DropFileKind::Door32Sys);
    EXPECT_EQ(caller.door32CommType, row.commType);
    EXPECT_EQ(caller.door32Handle, row.handle);
    EXPECT_EQ(caller.connectSpeed, row.connectSpeed);
    EXPECT_EQ(caller.comPort, row.comPort);
    EXPECT_EQ(caller.userName, row.userName);
    EXPECT_EQ(caller.firstName, row.firstName);
    EXPECT_EQ(caller.aliasName, row.aliasName);
    EXPECT_EQ(caller.securityLevel, row.level);
    EXPECT_EQ(caller.timeLeftAtEntry, row.minutes);
    EXPECT_EQ(caller.ansiGraphics, row.ansi);
    EXPECT_EQ(caller.nodeNumber, row.node);
    EXPECT_EQ(caller.isSysop, row.isSysop);
    EXPECT_EQ(caller.door32ExtraLines.size(), row.extraLines);
    EXPECT_EQ(caller.screenDisplay, -1);
  }
}

TEST_F(Door32SysTest, HandleAboveZeroBecomesTheLineMinusOneLeavesVantorCom1) {
  ::setenv("VANTOR_COM1", "stdio", 1);
  ResetSerial();  // the real lines, not the memory line
  ReadFixture("door32-enigma.sys");
  EXPECT_TRUE(SerialLineIsStdio(1)) << "handle -1: the line VANTOR_COM1 names";
  ResetDoorState();
  ResetSerial();
  ReadFixture("door32-synchronet.sys");
  EXPECT_FALSE(SerialLineIsStdio(1)) << "handle 7: fd:7";
  ::unsetenv("VANTOR_COM1");
}

TEST_F(Door32SysTest, SocketHandleIsTheCallersLine) {
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  scratch.Write("door32.sys", CrLfJoined({"2", std::to_string(sockets[0]), "115200", "BBS", "9",
                                          "Jane Caller", "jc", "20", "30", "1", "1"}));
  caller.dropFilePath = "DOOR32.SYS";
  ResetSerial();  // the real lines, not the memory line
  ReadDoor32Sys();
  SerialOpen(caller.comPort, 0, 8, 0, 0, 2);
  SerialSend("hello");
  char received[8] = {};
  ASSERT_EQ(::read(sockets[1], received, sizeof received), 5);
  EXPECT_EQ(std::string(received, 5), "hello");
  ASSERT_EQ(::write(sockets[1], "k", 1), 1);
  for (int tries = 0; tries < 100 && SerialBytesWaiting() == 0; ++tries) {
    WaitForReadiness(Milliseconds(10));
    SerialPoll();
  }
  EXPECT_EQ(SerialReadByte(), 'k');
  SerialClose();
  ::close(sockets[1]);
  ResetSerial();
}

// A handle that is no open descriptor: the error names the drop file as the
// sysop wrote it and the line that gave the handle.
TEST_F(Door32SysTest, AHandleThatIsNotOpenNamesTheDropFileAndItsLine) {
  scratch.Write("door32.sys", CrLfJoined({"2", "977", "115200", "BBS", "9", "Jane Caller", "jc", "20",
                                          "30", "1", "1"}));
  caller.dropFileLine = scratch.path() + "/door32.sys";
  caller.dropFileOrigin = "configuration line 1";
  caller.dropFilePath = UpperCase(caller.dropFileLine);
  ResetSerial();  // the real lines, not the memory line
  ReadDoor32Sys();
  try {
    SerialOpen(caller.comPort, 0, 8, 0, 0, 2);
    ADD_FAILURE() << "descriptor 977 is not open";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, kErrBadFileNumber);
    EXPECT_EQ(FailureText(error), caller.dropFileLine + " line 2: line fd:977 for COM1 is no open descriptor");
  }
  ResetSerial();
}

TEST_F(Door32SysTest, WrittenBackWithTheTimeAndLevelAsTheDoorLeftThem) {
  ReadFixture("door32-enigma.sys");
  caller.timeLeft = 40;
  caller.securityLevel = 31;
  WriteDoor32Sys("DOOR32.SYS");
  EXPECT_EQ(scratch.Read("door32.sys"),
            CrLfJoined({"2", "-1", "38400", "ENiGMA 1/2 v0.0.14", "5", "Jane Caller", "jcaller",
                        "31", "40", "1", "2"}));
}

// Comm type 0 is a local call, unless the BBS id says WWIV, which writes it
// for every caller and line 9 in seconds: then a call on COM1 whose minutes
// come from the seconds, and go back as seconds.
TEST_F(Door32SysTest, WwivsCommTypeZeroIsACallOnComOneWithSecondsLeft) {
  struct Row {
    int line;
    const char* rule;
    const char* bbsId;
    const char* secondsOrMinutes;  // line 9 as written
    int16_t comPort;
    const char* connectSpeed;
    int16_t minutes;
    int16_t minutesLeftAtEnd;
    const char* writtenBack;  // line 9 as written back
  } rows[] = {
      {__LINE__, "WWIV: seconds, written back as seconds", "WWIV 5.9", "3600", 1, "38400", 60, 45, "2700"},
      {__LINE__, "any letter case names WWIV", "wwiv bbs", "150", 1, "38400", 2, 2, "120"},
      {__LINE__, "more seconds than a day of minutes fits", "WWIV", "100000", 1, "38400", 1666, 1666,
       "99960"},
      {__LINE__, "another BBS: a local call in minutes", "Mystic 1.12", "90", 0, "LOCAL", 90, 80, "80"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    ResetDoorState();
    ReadDropFileAs(scratch, "door32.sys",
                   CrLfJoined({"0", "0", "38400", row.bbsId, "7", "Ann Lee", "ann", "20", row.secondsOrMinutes,
                               "1", "2"}),
                   ReadDoor32Sys);
    EXPECT_EQ(caller.comPort, row.comPort);
    EXPECT_EQ(caller.connectSpeed, row.connectSpeed);
    EXPECT_EQ(caller.timeLeftAtEntry, row.minutes);
    caller.timeLeft = row.minutesLeftAtEnd;
    WriteDoor32Sys("DOOR32.SYS");
    EXPECT_EQ(SplitTextLines(scratch.Read("door32.sys"))[8], row.writtenBack);
  }
}

TEST_F(Door32SysTest, LocalSpeedLineAndLinesAfterTheEleventhStayAsRead) {
  ReadFixture("door32-wwiv.sys");
  WriteDoor32Sys("DOOR32.SYS");
  EXPECT_EQ(SplitTextLines(scratch.Read("door32.sys"))[2], "38400") << "not LOCAL";

  ResetDoorState();
  ReadFixture("door32-synchronet.sys", "DOOR32.SYS");
  caller.timeLeft = 59;
  WriteDoor32Sys("DOOR32.SYS");
  EXPECT_EQ(scratch.Read("DOOR32.SYS"),
            CrLfJoined({"2", "7", "115200", "Synchronet 3.20a", "12", "Digital Man",
                        "digital man", "90", "59", "1", "3", "extra line 12", "extra line 13"}));
}

TEST_F(Door32SysTest, EmulationsWithAnsi) {
  const std::pair<const char*, int16_t> rows[] = {
      {"0", 0}, {"1", -1}, {"2", -1}, {"3", -1}, {"4", -1}, {"5", 0}};
  for (const auto& [emulation, ansi] : rows) {
    SCOPED_TRACE(emulation);
    ResetDoorState();
    scratch.Write("door32.sys", CrLfJoined({"0", "0", "0", "BBS", "2", "A B", "ab", "10", "20",
                                            emulation, "1"}));
    caller.dropFilePath = "DOOR32.SYS";
    ReadDoor32Sys();
    EXPECT_EQ(caller.ansiGraphics, ansi);
  }
}

TEST_F(Door32SysTest, FewerThanElevenLinesIsARunTimeError) {
  scratch.Write("door32.sys", CrLfJoined({"2", "-1", "38400", "BBS", "5", "A", "a", "10", "20",
                                          "1"}));
  caller.dropFilePath = "DOOR32.SYS";
  ExpectRunTimeError([&] { ReadDoor32Sys(); }, kErrInputPastEnd);
}

}  // namespace
