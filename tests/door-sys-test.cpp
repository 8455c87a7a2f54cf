// DOOR.SYS read from the fixtures (a classic CR LF file and an LF-only file
// of a native Linux door) and written back after the door changed the time
// left, the level and the sysop's switches; the line rules one by one; the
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

// Takes DOOR.SYS through a round trip: a file is put in the scratch directory, ReadDoorSys fills
// the global caller from it, a test may change a few members, and WriteDoorSys puts the file back
// for comparison. The state is shared, so SetUp resets it before each test, and LineRules does so
// again for each row. ClassicLinesWrittenBack is both the expected output and the good file that
// the table tests spoil one line at a time. The failure tests separate errors that leave
// ReadDoorSys as a RunTimeError from those that end the program, which RunUntilExit turns into a
// status.
class DoorSysTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }

  // Puts the fixture in the scratch directory as `name` and reads it.
  void ReadFixture(const std::string& fixture, const std::string& name = "DOOR.SYS") {
    // Fixture names are relative to dropfiles/, so a file kept elsewhere is reached by climbing
    // out with "../". The reader is passed as a function, to run once the bytes are in place.
    ReadDropFileAs(scratch, name, FixtureBytes("dropfiles/" + fixture), ReadDoorSys);
  }

  ScratchDirectory scratch;
};

// The classic fixture's 52 lines, as the writer gives them back unchanged.
std::vector<std::string> ClassicLinesWrittenBack() {
  return {"COM2:", "2400", "8", "3", "19200", "Y", "N", "N", "Y",
          "JOHN DOE", "SPRINGFIELD, IL", "217-555-1212", "217-555-3434", "SECRET",
          "100", "57", "12-21-93", "2700", "45", "GR", "24", "Y", "1,2,3", "1",
          "12/31/99", "12", "Z", "5", "17", "0", "9999", "01/01/60",
          "C:\\PCB\\MAIN\\", "C:\\PCB\\GEN\\", "SYSOP NAME", "JD", "00:00", "Y", "N", "Y",
          "7", "0", "12/20/93", "09:30", "18:12", "9999", "0", "123", "4567",
          "Nice fellow", "3", "11"};
}

TEST_F(DoorSysTest, ReadsEveryMemberOfTheClassicFile) {
  ReadFixture("DOOR.SYS");
  // Both sides are compared as text, with N turning numbers into strings. Mind the two kinds of
  // yes: screenDisplay, callerAlarm and ansiGraphics hold -1, while errorCorrecting holds 1. The
  // logon time 09:30 becomes 9 * 60 + 30 = 570 minutes.
  ExpectMembers({
      {__LINE__, "dropFileKind", N(int(caller.dropFileKind)), N(int(DropFileKind::DoorSys))},
      {__LINE__, "comPortText", caller.comPortText, "COM2:"},
      {__LINE__, "comPort", N(caller.comPort), "2"},
      {__LINE__, "connectSpeed", caller.connectSpeed, "2400"},
      {__LINE__, "doorSysSpeedText", caller.doorSysSpeedText, "2400"},
      {__LINE__, "dataBitsText", caller.dataBitsText, "08"},
      {__LINE__, "dataBits", N(caller.dataBits), "8"},
      {__LINE__, "nodeNumber (blanks around it)", N(caller.nodeNumber), "3"},
      {__LINE__, "portSpeed", caller.portSpeed, "19200"},
      {__LINE__, "screenDisplay", N(caller.screenDisplay), "-1"},
      {__LINE__, "printerOn", N(caller.printerOn), "0"},
      {__LINE__, "pageBell", N(caller.pageBell), "0"},
      {__LINE__, "callerAlarm", N(caller.callerAlarm), "-1"},
      {__LINE__, "userName", caller.userName, "JOHN DOE"},
      {__LINE__, "firstName: the first word of the name (DOOR.SYS gives none)", caller.firstName, "JOHN"},
      {__LINE__, "city", caller.city, "SPRINGFIELD, IL"},
      {__LINE__, "homePhone", caller.homePhone, "217-555-1212"},
      {__LINE__, "dataPhone", caller.dataPhone, "217-555-3434"},
      {__LINE__, "password", caller.password, "SECRET"},
      {__LINE__, "securityLevel", N(caller.securityLevel), "100"},
      {__LINE__, "timesOn", N(caller.timesOn), "57"},
      {__LINE__, "lastCallDate (from 12/21/93)", caller.lastCallDate, "12-21-93"},
      {__LINE__, "secondsLeftText", caller.secondsLeftText, "2700"},
      {__LINE__, "timeLeftAtEntry", N(caller.timeLeftAtEntry), "45"},
      {__LINE__, "timeLeft until the accounting runs", N(caller.timeLeft), "45"},
      {__LINE__, "graphicsText", caller.graphicsText, "GR"},
      {__LINE__, "ansiGraphics", N(caller.ansiGraphics), "-1"},
      {__LINE__, "screenLength", N(caller.screenLength), "24"},
      {__LINE__, "expertMode", caller.expertMode, "Y"},
      {__LINE__, "conferenceList", caller.conferenceList, "1,2,3"},
      {__LINE__, "currentConference (trimmed)", caller.currentConference, "1"},
      {__LINE__, "expirationDate", caller.expirationDate, "12/31/99"},
      {__LINE__, "userRecord", N(caller.userRecord), "12"},
      {__LINE__, "isSysop (record 12)", N(caller.isSysop), "0"},
      {__LINE__, "defaultProtocol", caller.defaultProtocol, "Z"},
      {__LINE__, "uploads", N(caller.uploads), "5"},
      {__LINE__, "downloads", N(caller.downloads), "17"},
      {__LINE__, "downloadKToday", N(caller.downloadKToday), "0"},
      {__LINE__, "maxDailyDownloadK", N(caller.maxDailyDownloadK), "9999"},
      {__LINE__, "birthDate", caller.birthDate, "01/01/60"},
      {__LINE__, "mainPath", caller.mainPath, "C:\\PCB\\MAIN\\"},
      {__LINE__, "genPath", caller.genPath, "C:\\PCB\\GEN\\"},
      {__LINE__, "sysopNameText", caller.sysopNameText, "SYSOP NAME"},
      {__LINE__, "aliasName", caller.aliasName, "JD"},
      {__LINE__, "eventTime", caller.eventTime, "00:00"},
      {__LINE__, "errorCorrecting", N(caller.errorCorrecting), "1"},
      {__LINE__, "ngAnsiText", caller.ngAnsiText, "N"},
      {__LINE__, "recordLockingText", caller.recordLockingText, "Y"},
      {__LINE__, "defaultColor", N(caller.defaultColor), "7"},
      {__LINE__, "timeCredits", N(caller.timeCredits), "0"},
      {__LINE__, "lastScanDate", caller.lastScanDate, "12/20/93"},
      {__LINE__, "logonTimeText", caller.logonTimeText, "09:30"},
      {__LINE__, "logonMinute (09:30)", N(caller.logonMinute), "570"},
      {__LINE__, "lastCallTime", caller.lastCallTime, "18:12"},
      {__LINE__, "maxDailyFiles", N(caller.maxDailyFiles), "9999"},
      {__LINE__, "filesToday", N(caller.filesToday), "0"},
      {__LINE__, "uploadKTotal", N(caller.uploadKTotal), "123"},
      {__LINE__, "downloadKTotal", N(caller.downloadKTotal), "4567"},
      {__LINE__, "userComment", caller.userComment, "Nice fellow"},
      {__LINE__, "doorsOpened", N(caller.doorsOpened), "3"},
      {__LINE__, "messagesLeft", N(caller.messagesLeft), "11"},
  });
}

// The examples' sample of a remote call reads as the guide lays it out.
TEST_F(DoorSysTest, TheExamplesSampleIsARemoteCallOnCom1) {
  // Reads the sample that ships with the examples and not a copy of it, so editing that file can
  // fail this test.
  ReadFixture("../../../examples/samples/DOOR.SYS");
  EXPECT_EQ(caller.comPort, 1);
  EXPECT_EQ(caller.isLocal, 0);
  EXPECT_EQ(caller.connectSpeed, "38400");
  EXPECT_EQ(caller.nodeNumber, 3);
  EXPECT_EQ(caller.userName, "Joe Caller");
  EXPECT_EQ(caller.aliasName, "Joey");
  EXPECT_EQ(caller.securityLevel, 50);
  EXPECT_EQ(caller.timeLeftAtEntry, 45);
  EXPECT_EQ(caller.ansiGraphics, -1);
  EXPECT_EQ(caller.screenDisplay, -1);
  EXPECT_EQ(caller.callerAlarm, -1);
  // Minutes since midnight for a logon at 21:30, which makes 1290.
  EXPECT_EQ(caller.logonMinute, 21 * 60 + 30);
  EXPECT_EQ(caller.sysopNameText, "Jane Doe");
}

// Changes four members that the writer must carry into the file, then compares the complete
// contents, so a change to a line that should have stayed as read fails as well.
TEST_F(DoorSysTest, WritesBackTheTimeLevelAndSwitchesAndEveryOtherLineAsRead) {
  ReadFixture("DOOR.SYS");
  caller.timeLeft = 35;        // 10 minutes in the door
  caller.securityLevel = 101;  // sysop's Up arrow
  caller.callerAlarm = 0;      // F7
  caller.printerOn = -1;       // F3
  WriteDoorSys("DOOR.SYS");

  std::vector<std::string> want = ClassicLinesWrittenBack();
  want[6] = "Y";     // line 7, printer
  want[8] = "N";     // line 9, caller alarm
  want[14] = "101";  // line 15, level
  want[18] = "35";   // line 19, minutes left; line 18 stays 2700
  EXPECT_EQ(scratch.Read("DOOR.SYS"), CrLfJoined(want));
}

// The file is on disk as door.sys while the writer is given DOOR.SYS. On a file system that tells
// the cases apart, a writer that ignored the existing file would leave a second one.
TEST_F(DoorSysTest, LinuxFileWithLfEndsIsReadAndWrittenBackToTheSameLowerCaseFile) {
  ReadFixture("door-linux.sys", "door.sys");
  EXPECT_EQ(caller.comPort, 1);
  EXPECT_EQ(caller.connectSpeed, "38400");
  EXPECT_EQ(caller.nodeNumber, 2);
  EXPECT_EQ(caller.userName, "Digital Man");
  EXPECT_EQ(caller.userRecord, 1);
  EXPECT_EQ(caller.isSysop, 1);
  EXPECT_EQ(caller.lastCallDate, "12-21-93");  // from 12-21-1993
  EXPECT_EQ(caller.logonMinute, 14 * 60 + 5);
  EXPECT_EQ(caller.messagesLeft, 0);           // the last line, without its line end

  caller.timeLeft = 59;
  WriteDoorSys("DOOR.SYS");
  std::string written = scratch.Read("door.sys");
  // Without this check a stray upper-case copy could go unnoticed, since the line above reads just
  // the lower-case file.
  EXPECT_FALSE(PathExists(scratch.path() + "/DOOR.SYS"));
  std::vector<std::string> lines = SplitTextLines(written);
  // An assertion that stops the test, because the indexing below, up to lines[49], needs the 52
  // lines to be there.
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(written.substr(0, 7), "COM1:\r\n");
  EXPECT_EQ(written.substr(written.size() - 6), "0\r\n0\r\n") << "CR LF after every line";
  EXPECT_EQ(lines[16], "12-21-93");
  EXPECT_EQ(lines[18], "59");
  EXPECT_EQ(lines[49], "");
}

// One line of the classic file changed, what the reader makes of it and how
// the writer gives it back.
struct LineRuleRow {
  int line;
  // The line of DOOR.SYS to replace, counted from 1.
  int number;
  const char* text;
  const char* rule;
  // A function and not a value, because the table is built before any file is read. The test calls
  // it after ReadDoorSys, when caller holds the row's result.
  std::string (*member)();
  const char* want;
  const char* writtenBack;
};

const LineRuleRow kLineRules[] = {
    {__LINE__, 1, "COM2", "a port without the colon (WWIV) is a remote call", [] { return caller.connectSpeed; },
     "2400", "COM2"},
    {__LINE__, 1, "COM2", "... on that port", [] { return N(caller.comPort); }, "2", "COM2"},
    {__LINE__, 1, "COM1", "COM1 is port 1", [] { return N(caller.comPort); }, "1", "COM1"},
    {__LINE__, 1, "COM5", "COM5 is no port: local", [] { return caller.connectSpeed; }, "LOCAL",
     "COM5"},
    {__LINE__, 1, "com2:", "a lower-case name is no port: local", [] { return N(caller.comPort); }, "0",
     "com2:"},
    {__LINE__, 1, "COM0:", "COM0: is local", [] { return caller.connectSpeed; }, "LOCAL",
     "COM0:"},
    {__LINE__, 1, "COM4:", "COM4: is port 4", [] { return N(caller.comPort); }, "4", "COM4:"},
    {__LINE__, 2, "LOCAL", "speed LOCAL on COM2: is local", [] { return caller.connectSpeed; },
     "LOCAL", "LOCAL"},
    {__LINE__, 20, "gr", "lower-case gr is no ANSI", [] { return N(caller.ansiGraphics); }, "0",
     "gr"},
    {__LINE__, 20, "NG", "NG is no ANSI", [] { return N(caller.ansiGraphics); }, "0", "NG"},
    {__LINE__, 6, "y", "lower-case y is off", [] { return N(caller.screenDisplay); }, "0", "N"},
    {__LINE__, 17, "12-21-1989", "four-digit year", [] { return caller.lastCallDate; },
     "12-21-89", "12-21-89"},
    {__LINE__, 17, "12/21/89", "slashes", [] { return caller.lastCallDate; }, "12-21-89",
     "12-21-89"},
    {__LINE__, 44, "23:59", "logon minute", [] { return N(caller.logonMinute); }, "1439",
     "23:59"},
    {__LINE__, 38, "y", "lower-case y is not error-correcting",
     [] { return N(caller.errorCorrecting); }, "0", "N"},
    {__LINE__, 26, "1", "record 1 is the sysop", [] { return N(caller.isSysop); }, "1", "1"},
    {__LINE__, 15, "  250  ", "level with blanks", [] { return N(caller.securityLevel); }, "250",
     "250"},
    {__LINE__, 15, "40000", "level is 32-bit", [] { return N(caller.securityLevel); }, "40000",
     "40000"},
    {__LINE__, 29, "12abc", "number prefix", [] { return N(caller.downloads); }, "12", "12"},
    {__LINE__, 29, "abc", "no number is 0", [] { return N(caller.downloads); }, "0", "0"},
    {__LINE__, 48, "12.5", "fraction in a double line", [] { return N(caller.uploadKTotal); },
     "12.5", "12.5"},
    {__LINE__, 24, "   7", "conference without leading blanks",
     [] { return caller.currentConference; }, "7", "7"},
    {__LINE__, 10, "  JOHN DOE  ", "name trimmed", [] { return caller.userName; }, "JOHN DOE",
     "JOHN DOE"},
};

TEST_F(DoorSysTest, LineRules) {
  for (const LineRuleRow& row : kLineRules) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    // Clears what the previous row left in caller, so that a member the reader failed to set
    // cannot pass on an old value.
    ResetDoorState();
    // Starts from the good 52 lines with one replaced, so what the row observes comes from that
    // line.
    scratch.Write("DOOR.SYS", WithLine(ClassicLinesWrittenBack(), row.number, row.text));
    caller.dropFilePath = "DOOR.SYS";
    ReadDoorSys();
    EXPECT_EQ(row.member(), row.want);
    // Called without a name, unlike in the tests above; the result is expected in the DOOR.SYS
    // that was just read.
    WriteDoorSys();
    // The row counts lines from 1 and the vector from 0, hence the subtraction.
    EXPECT_EQ(SplitTextLines(scratch.Read("DOOR.SYS"))[size_t(row.number - 1)], row.writtenBack);
  }
}

// Failures that reach the error trap as run-time errors.
struct BadFileRow {
  int line;
  const char* why;
  std::string contents;
  // The run-time error expected, not a line of the file as in LineRuleRow.
  int16_t number;
};

// These errors come out of ReadDoorSys as exceptions; the file that is too short in bytes, tested
// further down, ends the program instead.
TEST_F(DoorSysTest, UnusableFilesAreRunTimeErrors) {
  std::vector<std::string> lines51 = ClassicLinesWrittenBack();
  lines51.pop_back();
  // The numeric rows mark the range of each member. 32768 is one more than a 16-bit node number
  // can hold, and -40000 lies below the -32768 that the minutes allow. The level is 32-bit, so it
  // takes 3000000000 to overflow it, while the 40000 in kLineRules is accepted.
  const BadFileRow rows[] = {
      {__LINE__, "fewer than 52 lines: read past the end", CrLfJoined(lines51), kErrInputPastEnd},
      {__LINE__, "the node above 32767 (times on would be passed through)",
       WithLine(ClassicLinesWrittenBack(), 4, "32768"), kErrOverflow},
      {__LINE__, "minutes left below -32768", WithLine(ClassicLinesWrittenBack(), 19, "-40000"),
       kErrOverflow},
      {__LINE__, "level beyond 32 bits", WithLine(ClassicLinesWrittenBack(), 15, "3000000000"),
       kErrOverflow},
  };
  for (const BadFileRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.why);
    scratch.Write("DOOR.SYS", row.contents);
    caller.dropFilePath = "DOOR.SYS";
    ExpectRunTimeError([&] { ReadDoorSys(); }, row.number);
  }
  // Both the directory and the file are absent, so either of two error numbers is accepted below.
  caller.dropFilePath = "MISSING\\DOOR.SYS";
  try {
    ReadDoorSys();
    // Reached when nothing was thrown; without it a reader that quietly accepted a missing file
    // would pass.
    ADD_FAILURE() << "no error for a missing file";
  } catch (const RunTimeError& error) {
    EXPECT_TRUE(error.number == kErrFileNotFound || error.number == kErrPathNotFound);
  }
}

// The length is checked in bytes, not lines: "COM1:" with CR LF is 7 and "30" with CR LF is 4,
// together 11, one short of the twelve. The path is in capitals and the file in lower case, so the
// test also needs the file to be found whatever its case.
TEST_F(DoorSysTest, FileUnderTwelveBytesBeepsShowsTheErrorLocallyAndEnds) {
  scratch.Write("door.sys", "COM1:\r\n30\r\n");  // 11 bytes
  caller.dropFilePath = "DOOR.SYS";
  double before = NowSeconds();
  // The reader ends the program here instead of returning, so the call is wrapped to get the exit
  // status and let the checks below run.
  int status = RunUntilExit([] { ReadDoorSys(); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(localScreen.bellCount, 1);
  EXPECT_EQ(ScreenRowText(1), "Error reading DOOR.SYS");
  // Passes for a pause between 2.9 and 3.1 seconds.
  EXPECT_NEAR(NowSeconds() - before, 3, 0.1) << "a pause of about 3 s (PC ticks)";
  EXPECT_EQ(SerialTakeOutput(), "") << "nothing reaches the caller";
}

// ReadDropFile handles the error itself, where ReadDoorSys lets it through to its caller: the
// outcome is exit status 1 and an entry in VANTOR.ERR.
TEST_F(DoorSysTest, ErrorTrapOfReadDropFileReportsAndEnds) {
  int status = RunUntilExit([] { ReadDropFile(DropFileKind::DoorSys, "DOOR.SYS"); });  // no such file
  EXPECT_EQ(status, 1);
  std::string log = scratch.Read("VANTOR.ERR");
  // The blanks are part of the match: two before the number, and one after it so that a longer
  // number starting with 53 does not count. The log is printed if the text is not found.
  EXPECT_NE(log.find("ERROR #  53 "), std::string::npos) << log;
}

}  // namespace
