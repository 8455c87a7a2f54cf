// The PCBoard family over binary files built here: PCBOARD.SYS with
// PCBOARD.DAT and the user file, USERS.SYS beside its PCBOARD.SYS, the
// records written back with only their marked fields changed, the log-off
// record and the callers-log entry, and every failure path.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/drop-file-rows.h"
#include "support/pcboard-files.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

// The user file: record 1 someone else's, record 2 the caller's.
std::string UserFile() {
  // Records are 400 bytes each and numbered from 1, so record 2 starts at byte 400. Filling record
  // 1 with 'x' makes a reader that is off by one record return obvious rubbish instead of blanks.
  std::string other(400, 'x');
  std::string r(400, ' ');
  PutText(r, 0, "JOHN DOE");
  PutText(r, 25, "SPRINGFIELD, IL");
  PutText(r, 61, "217-555-3434");
  PutText(r, 74, "217-555-1212");
  // Stored as yymmdd. The reader turns this date round to 12-20-93, while the scan date at 101 and
  // the expiration date at 185 come back exactly as stored.
  PutText(r, 87, "931220");
  r[98] = 'Y';
  r[99] = 'Z';
  PutText(r, 101, "931219");
  // The level is a single byte here and the count of calls after it a 16-bit integer; 300 does not
  // fit in a byte, so a reader taking one byte at 108 would show up.
  r[107] = char(110);
  PutInt16(r, 108, 300);
  r[110] = char(23);
  PutInt16(r, 111, 7);
  PutInt16(r, 113, 9);
  // The comment comes back at its full width of 30: these 17 characters and 13 blanks, which the
  // expected value spells out.
  PutText(r, 123, "Plays every night");
  PutInt16(r, 183, 15);
  PutText(r, 185, "941231");
  return other + r;
}

// USERS.SYS of JANE CALLER: the name padded with NULs, the pass-through fields set.
std::string UsersSysRecord() {
  // The 11 letters and 15 NULs make a name field of 26 bytes. The phone numbers carry blanks in
  // front and behind so that trimming at both ends is exercised.
  return UsersSysRecordFor({std::string("JANE CALLER") + std::string(15, '\0'), "ANYTOWN, USA",
                            "PW", "555-1212      ", "  555-3434    ", 'G', 75, 12, 25});
}

// What LeaveDoor hands the writers: the door's name and its minutes.
const WriteBackInfo kSlamboWriteBack{"SUPER SLAMBO", 0, 0};
// The drop file as a DOS BBS names it.
const std::string kPcboardSysPath = "PCB\\PCBOARD.SYS";
// The tests create the files in lower case with forward slashes, so each use of this path also
// depends on the platform layer matching case and separators the DOS way.
const std::string kUsersSysPath = "PCB\\USERS.SYS";
// A changeable copy at namespace scope, because the table rows below change it through plain
// function pointers, which cannot capture a fixture member. Anything that changes it must be
// followed by a reset, as in SetUp, or the minutes leak into the next case.
WriteBackInfo writeBack = kSlamboWriteBack;

class PcboardSysTest : public ::testing::Test {
 protected:
  // Clears the global door state and supplies the two files both readers depend on. PCBOARD.SYS is
  // left out on purpose: each test writes its own variant before calling a reader.
  void SetUp() override {
    ResetDoorState();
    writeBack = kSlamboWriteBack;
    scratch.Write("pcb/pcboard.dat", PcboardDat());
    scratch.Write("pcb/USERS", UserFile());
  }

  void WritePcboardSysFile(const std::string& record) { scratch.Write("pcb/pcboard.sys", record); }

  void ReadPcboard() { ReadPcboardSys(kPcboardSysPath); }

  // Needs PCBOARD.SYS to be in place already, since the reader opens it beside USERS.SYS.
  // USERS.SYS is written afresh on each call, so changes from an earlier write-back do not carry
  // over.
  void ReadUsers() {
    scratch.Write("pcb/users.sys", UsersSysRecord());
    ReadUsersSys(kUsersSysPath);
  }

  ScratchDirectory scratch;
};

TEST_F(PcboardSysTest, ReadsPcboardSysPcboardDatAndTheUserRecord) {
  WritePcboardSysFile(PcboardSysRecord());
  ReadPcboard();
  // Each row is the source line, a label, the member as text and the expected text; the line
  // number leads a failure back to its row. The values come from three places: the record itself,
  // PCBOARD.DAT for the paths, and record 2 of the user file from the city onwards. The logon
  // minute and its text must agree: 600 minutes is 10:00.
  ExpectMembers({
      {__LINE__, "dropFileKind", N(int(caller.dropFileKind)), N(int(DropFileKind::PcboardSys))},
      {__LINE__, "screenDisplay", N(caller.screenDisplay), "-1"},
      {__LINE__, "printerOn", N(caller.printerOn), "0"},
      {__LINE__, "pageBell", N(caller.pageBell), "0"},
      {__LINE__, "callerAlarm", N(caller.callerAlarm), "-1"},
      {__LINE__, "sysopFlag (a blank)", caller.sysopFlag, ""},
      {__LINE__, "errorCorrecting", N(caller.errorCorrecting), "1"},
      {__LINE__, "graphicsText", caller.graphicsText, "Y"},
      {__LINE__, "ansiGraphics", N(caller.ansiGraphics), "-1"},
      {__LINE__, "nodeChatFlag", caller.nodeChatFlag, "U"},
      {__LINE__, "portSpeed", caller.portSpeed, "38400"},
      {__LINE__, "connectSpeed", caller.connectSpeed, "14400"},
      {__LINE__, "userRecord", N(caller.userRecord), "2"},
      {__LINE__, "isSysop", N(caller.isSysop), "0"},
      {__LINE__, "firstName", caller.firstName, "JOHN"},
      {__LINE__, "password", caller.password, "SECRET"},
      {__LINE__, "logonMinute", N(caller.logonMinute), "600"},
      {__LINE__, "minutesUsed", N(caller.minutesUsed), "12"},
      {__LINE__, "logonTimeText", caller.logonTimeText, "10:00"},
      {__LINE__, "timeLimit", N(caller.timeLimit), "60"},
      {__LINE__, "downloadLimitBytes", N(caller.downloadLimitBytes), "524288"},
      {__LINE__, "currentConference", caller.currentConference, "\x03"},
      {__LINE__, "userName", caller.userName, "JOHN DOE"},
      {__LINE__, "timeLeftAtEntry", N(caller.timeLeftAtEntry), "45"},
      {__LINE__, "nodeNumber", N(caller.nodeNumber), "3"},
      {__LINE__, "comPort", N(caller.comPort), "2"},
      {__LINE__, "usersFilePath", caller.usersFilePath, "PCB\\USERS"},
      {__LINE__, "callerLogPath", caller.callerLogPath, "PCB\\CALLER"},
      {__LINE__, "pcbUserRecord", N(double(caller.pcbUserRecord.size())), "400"},
      {__LINE__, "city", caller.city, "SPRINGFIELD, IL"},
      {__LINE__, "dataPhone", caller.dataPhone, "217-555-3434"},
      {__LINE__, "homePhone", caller.homePhone, "217-555-1212"},
      {__LINE__, "lastCallDate (yymmdd)", caller.lastCallDate, "12-20-93"},
      {__LINE__, "expertMode", caller.expertMode, "Y"},
      {__LINE__, "defaultProtocol", caller.defaultProtocol, "Z"},
      {__LINE__, "lastScanDate", caller.lastScanDate, "931219"},
      {__LINE__, "securityLevel", N(caller.securityLevel), "110"},
      {__LINE__, "timesOn", N(caller.timesOn), "300"},
      {__LINE__, "screenLength", N(caller.screenLength), "23"},
      {__LINE__, "uploads", N(caller.uploads), "7"},
      {__LINE__, "downloads", N(caller.downloads), "9"},
      {__LINE__, "userComment", caller.userComment, "Plays every night" + std::string(13, ' ')},
      {__LINE__, "minutesToday", N(caller.minutesToday), "15"},
      {__LINE__, "expirationDate", caller.expirationDate, "941231"},
  });
}

TEST_F(PcboardSysTest, NormalExitChangesOnlyTheMarkedFieldsInPlace) {
  // Bytes past the record show that the writer updates the file in place; rewriting it from the
  // record alone would cut them off.
  std::string tail = "BBS-owned bytes after the record";
  WritePcboardSysFile(PcboardSysRecord() + tail);
  ReadPcboard();
  caller.timeLeft = 17;
  caller.minutesUsed = 23;
  caller.printerOn = -1;   // F3
  caller.callerAlarm = 0;  // F7
  caller.sysopFlag = "X";  // Alt-X
  WritePcboardSys(kPcboardSysPath, writeBack);

  // The expectation starts from the record as first written, so a byte the writer touches without
  // being listed below fails the comparison. Switches take two characters, "-1" for on and " 0"
  // for off.
  std::string want = PcboardSysRecord();
  PutText(want, 2, "-1");
  PutText(want, 6, " 0");
  want[8] = 'X';
  PutInt16(want, 54, 23);
  PutInt16(want, 109, 17);
  std::string written = scratch.Read("pcb/pcboard.sys");
  EXPECT_EQ(written, want + tail) << "same length, every other byte untouched";
  // Decodes the two integers straight from the file, so that a failure shows the number and not
  // just two differing binary strings.
  EXPECT_EQ(Int16At(written, 109), 17);
  EXPECT_EQ(Int16At(written, 54), 23);
  // The log is the path from PCBOARD.DAT with the node number 3 added. It must not appear because
  // logoffOnExit was left at zero.
  EXPECT_FALSE(PathExists(scratch.path() + "/PCB/CALLER3")) << "no log entry";
}

// Single-field rules of PCBOARD.SYS, read and written back.
struct FieldRuleRow {
  int line;
  const char* rule;
  size_t offset;
  std::string bytes;
  // A plain function pointer, which the captureless lambdas convert to. It is called after the
  // read, so it sees the value just taken from the file.
  std::string (*member)();
  const char* want;
  // Must be as long as bytes, because the test compares exactly that many characters from the
  // written file.
  std::string writtenBack;
};

// Strings holding a zero byte are built with an explicit length, as a bare literal would end at
// the NUL. Integers are stored low byte first: fe ff is 0xFFFE, which is -2 as a signed 16-bit
// number.
const FieldRuleRow kFieldRules[] = {
    {__LINE__, "Local is a local call, not written back", 18, "Local",
     [] { return caller.connectSpeed; }, "LOCAL", "Local"},
    {__LINE__, "graphics 7 is no ANSI, written back N", 11, "7",
     [] { return N(caller.ansiGraphics); }, "0", "N"},
    {__LINE__, "a sysop flag letter stays", 8, "N", [] { return caller.sysopFlag; }, "N", "N"},
    {__LINE__, "switches other than -1 are off", 0, " 1", [] { return N(caller.screenDisplay); },
     "0", " 0"},
    {__LINE__, "user record 1 is the sysop", 23, std::string("\x01\x00", 2),
     [] { return N(caller.isSysop); }, "1", std::string("\x01\x00", 2)},
    {__LINE__, "port digit 0", 125, "0", [] { return N(caller.comPort); }, "0", "0"},
    {__LINE__, "negative minutes left", 109, "\xfe\xff", [] { return N(caller.timeLeftAtEntry); },
     "-2", "\xfe\xff"},
};

TEST_F(PcboardSysTest, FieldRules) {
  for (const FieldRuleRow& row : kFieldRules) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    // Each row starts from cleared state and a complete record, so a value left by the row before
    // cannot satisfy this one.
    ResetDoorState();
    std::string record = PcboardSysRecord();
    PutText(record, row.offset, row.bytes);
    WritePcboardSysFile(record);
    ReadPcboard();
    EXPECT_EQ(row.member(), row.want);
    // Nothing is changed between reading and writing, so a difference in the bytes comes from the
    // writer's own form of the field: " 1" was read as off and goes back as " 0".
    WritePcboardSys(kPcboardSysPath, writeBack);
    EXPECT_EQ(scratch.Read("pcb/pcboard.sys").substr(row.offset, row.bytes.size()),
              row.writtenBack);
  }
}

// The four lines of the log-off entry for JOHN DOE on node 3 at 14:05 on
// 12-21-93 with 23 minutes used.
std::string LogoffEntry() {
  auto line = [](std::string text) {
    // Cuts or pads to 62 characters; with the CR and LF every log line is 64 bytes, and the whole
    // entry 256.
    text.resize(62, ' ');
    return text + "\r\n";
  };
  return line("      Logged off from (SUPER SLAMBO)") + line("      Minutes Used: 23") +
         line("12-21-93 (14:05) (3) JOHN DOE Off Normally") + line(std::string(62, '*'));
}

// What the log-off leaves of PCBOARD.SYS: 128 blanks but for the four two-character switches in
// bytes 0 to 7 and the flag in byte 8. Speed, name and minutes are gone, so the record can't be
// read as a caller's again.
std::string LogoffRecord(const std::string& switches, char flag) {
  std::string record(128, ' ');
  PutText(record, 0, switches);
  record[8] = flag;
  return record;
}

TEST_F(PcboardSysTest, LogoffWritesTheEmptyRecordAndAppendsTheEntryAtTheLastWholeLine) {
  // The last argument is seconds since midnight: 50700, which is the 14:05 in the entry.
  UseTestClock(1993, 12, 21, 14 * 3600 + 5 * 60);
  WritePcboardSysFile(PcboardSysRecord());
  std::string earlier(64, 'e');
  earlier[62] = '\r';
  earlier[63] = '\n';
  // 64 bytes and a 9-byte fragment make 73. The writer rounds down to 64 and starts there, so the
  // entry overwrites the fragment and the file ends at 64 + 256 = 320 bytes. The lower-case name
  // must be found too, not a second log created.
  scratch.Write("pcb/caller3", earlier + "torn line");  // not a multiple of 64
  ReadPcboard();
  caller.minutesUsed = 23;
  caller.pageBell = -1;
  // Selects the log-off route in the writer; with zero it would update the marked fields as in the
  // test above.
  caller.logoffOnExit = 1;
  WritePcboardSys(kPcboardSysPath, writeBack);

  // Switches in order: screen on, printer off, page bell on as just set, alarm on.
  EXPECT_EQ(scratch.Read("pcb/pcboard.sys"), LogoffRecord("-1 0-1-1", ' '));
  std::string log = scratch.Read("pcb/caller3");
  EXPECT_EQ(log, earlier + LogoffEntry());
  EXPECT_EQ(log.size() % 64, 0u);
}

TEST_F(PcboardSysTest, LogoffOfALocalCallLogsForPcboardSysButNotForUsersSys) {
  UseTestClock(1993, 12, 21, 14 * 3600 + 5 * 60);
  std::string record = PcboardSysRecord();
  PutText(record, 18, "Local");
  WritePcboardSysFile(record);
  ReadPcboard();
  caller.isLocal = 1;
  caller.minutesUsed = 23;
  caller.logoffOnExit = 1;
  WritePcboardSys(kPcboardSysPath, writeBack);
  EXPECT_EQ(scratch.Read("pcb/CALLER3"), LogoffEntry()) << "created, in PCBoard's spelling";

  ResetDoorState();
  // The log-off above blanked the record, and a blank connect speed would end the door during the
  // read, so the file is written again. The log stays on disk across the state reset.
  WritePcboardSysFile(record);
  ReadUsers();
  caller.isLocal = 1;
  caller.logoffOnExit = 1;
  WriteUsersSys(kUsersSysPath, writeBack);
  // Compares with exactly one entry, the one from the first half, so a second one appended by this
  // writer would show.
  EXPECT_EQ(scratch.Read("pcb/CALLER3"), LogoffEntry()) << "no second entry";
  EXPECT_EQ(scratch.Read("pcb/pcboard.sys"), LogoffRecord("-1 0 0-1", ' '));
}

TEST_F(PcboardSysTest, CallerLogOnNodeZeroIsTheBaseName) {
  std::string record = PcboardSysRecord();
  // Byte 111 holds the node number. Zero adds no digit to the log's name, where node 3 gives
  // CALLER3.
  record[111] = char(0);
  WritePcboardSysFile(record);
  ReadPcboard();
  AppendCallerLogLine("one");
  // Longer than a line: 8 of the 70 characters are dropped so that the log keeps its 64-byte
  // steps. The short line before it is filled with 59 blanks.
  AppendCallerLogLine(std::string(70, 'x'));
  EXPECT_EQ(scratch.Read("pcb/CALLER"),
            "one" + std::string(59, ' ') + "\r\n" + std::string(62, 'x') + "\r\n");
}

TEST_F(PcboardSysTest, UsersSysIsReadBesideItsPcboardSys) {
  WritePcboardSysFile(PcboardSysRecord());
  ReadUsers();
  // Shows which file wins: the connection and node come from PCBOARD.SYS, the caller's own data
  // from USERS.SYS, and the last call date from the user file, whose city must not replace the one
  // already read. For the long fields marked "low half" just the lower 16 bits are taken, as a
  // signed number.
  ExpectMembers({
      {__LINE__, "dropFileKind", N(int(caller.dropFileKind)), N(int(DropFileKind::UsersSys))},
      {__LINE__, "connectSpeed (PCBOARD.SYS)", caller.connectSpeed, "14400"},
      {__LINE__, "nodeNumber (PCBOARD.SYS)", N(caller.nodeNumber), "3"},
      {__LINE__, "minutesUsed is not taken", N(caller.minutesUsed), "0"},
      {__LINE__, "userName, without its NULs", caller.userName, "JANE CALLER"},
      {__LINE__, "city", caller.city, "ANYTOWN, USA"},
      {__LINE__, "password", caller.password, "PW"},
      {__LINE__, "dataPhone", caller.dataPhone, "555-1212"},
      {__LINE__, "homePhone", caller.homePhone, "555-3434"},
      {__LINE__, "expertMode (byte 1)", caller.expertMode, "Y"},
      {__LINE__, "defaultProtocol", caller.defaultProtocol, "G"},
      {__LINE__, "securityLevel", N(caller.securityLevel), "75"},
      {__LINE__, "timesOn", N(caller.timesOn), "12"},
      {__LINE__, "screenLength", N(caller.screenLength), "25"},
      {__LINE__, "uploads", N(caller.uploads), "4"},
      {__LINE__, "downloads", N(caller.downloads), "6"},
      {__LINE__, "usersSysLong154", N(caller.usersSysLong154), "123456789"},
      {__LINE__, "userComment", caller.userComment, "A comment"},
      {__LINE__, "minutesToday (low half)", N(caller.minutesToday), "20"},
      {__LINE__, "usersSysWord226", N(caller.usersSysWord226), "-2"},
      {__LINE__, "usersSysLong228", N(caller.usersSysLong228), "-100000"},
      {__LINE__, "usersSysLong232", N(caller.usersSysLong232), "7"},
      {__LINE__, "usersSysByte236", N(caller.usersSysByte236), "200"},
      {__LINE__, "usersSysLong250 (low half)", N(caller.usersSysLong250), "-1"},
      {__LINE__, "messagesLeft (low half)", N(caller.messagesLeft), "3"},
      {__LINE__, "lastCallDate (user file)", caller.lastCallDate, "12-20-93"},
      {__LINE__, "the user file's city is not taken", caller.city, "ANYTOWN, USA"},
  });
}

TEST_F(PcboardSysTest, UsersSysIsWrittenBackWithItsMarkedFields) {
  WritePcboardSysFile(PcboardSysRecord());
  ReadUsers();
  caller.timeLeft = 30;
  caller.minutesUsed = 40;
  caller.securityLevel = 76;
  caller.uploads = 5;
  caller.messagesLeft = 4;
  writeBack.minutesInDoor = 9;
  writeBack.timeAdjust = 2;
  WriteUsersSys(kUsersSysPath, writeBack);

  std::string want = UsersSysRecord();
  // This byte becomes 1 on write-back although no member was changed for it; the field test
  // further down expects the same.
  want[39] = char(1);
  PutInt16(want, 145, 76);
  PutInt16(want, 150, 5);
  // 20 minutes as read, 9 in the door and 2 of adjustment give 31 in the low half, while the 5 in
  // the high half survives.
  PutInt32(want, 220, 0x00050000 + 20 + 9 + 2);  // the high half as read
  // Unlike the minutes at 220, this field does not keep its high half: the 16-bit member is
  // widened, so -1 fills all four bytes with ff.
  PutInt32(want, 250, -1);                       // sign-extended
  PutInt32(want, 254, 4);
  EXPECT_EQ(scratch.Read("pcb/users.sys"), want);

  // Writing USERS.SYS also updates the PCBOARD.SYS beside it, here the minutes used at 54 and the
  // minutes left at 109.
  std::string pcboard = PcboardSysRecord();
  PutInt16(pcboard, 54, 40);
  PutInt16(pcboard, 109, 30);
  EXPECT_EQ(scratch.Read("pcb/pcboard.sys"), pcboard);
}

// Each written-back field of USERS.SYS comes from its member: the member
// changed after the read, the bytes the writer puts at the offset.
struct UsersSysFieldRow {
  int line;
  const char* field;
  // Run between the read and the write. Having no captures, it can reach just the globals caller
  // and writeBack.
  void (*change)();
  size_t offset;
  std::string bytes;
};

// The bytes are little-endian and worked out by hand, so they check the writer without the Put
// helpers. For example 0x12345 loses its top digit and is stored as 45 23, and 258, which is
// 0x0102, as 02 01.
const UsersSysFieldRow kUsersSysFields[] = {
    {__LINE__, "defaultProtocol, its first character", [] { caller.defaultProtocol = "XY"; }, 141,
     "X"},
    {__LINE__, "securityLevel, its low 16 bits", [] { caller.securityLevel = 0x12345; }, 145,
     "\x45\x23"},
    {__LINE__, "screenLength as a byte", [] { caller.screenLength = 43; }, 149, "\x2b"},
    {__LINE__, "uploads", [] { caller.uploads = -3; }, 150, "\xfd\xff"},
    {__LINE__, "downloads", [] { caller.downloads = 258; }, 152, std::string("\x02\x01", 2)},
    {__LINE__, "usersSysLong154", [] { caller.usersSysLong154 = -2; }, 154, "\xfe\xff\xff\xff"},
    {__LINE__, "minutesToday + minutes in the door + adjustment, the high half kept",
     [] {
       // 100 + 7 - 10 = 97, which is 0x61 in the low half; the 05 in the third byte is the high
       // half as read.
       caller.minutesToday = 100;
       writeBack.minutesInDoor = 7;
       writeBack.timeAdjust = -10;
     },
     220, std::string("\x61\x00\x05\x00", 4)},
    {__LINE__, "usersSysWord226", [] { caller.usersSysWord226 = 513; }, 226,
     std::string("\x01\x02", 2)},
    {__LINE__, "usersSysLong228", [] { caller.usersSysLong228 = 0x01020304; }, 228,
     "\x04\x03\x02\x01"},
    {__LINE__, "usersSysLong232", [] { caller.usersSysLong232 = 65536; }, 232,
     std::string("\x00\x00\x01\x00", 4)},
    {__LINE__, "usersSysByte236", [] { caller.usersSysByte236 = 9; }, 236, "\x09"},
    {__LINE__, "usersSysLong250, positive: the high half cleared",
     [] { caller.usersSysLong250 = 2; }, 250, std::string("\x02\x00\x00\x00", 4)},
    {__LINE__, "messagesLeft, negative: sign-extended", [] { caller.messagesLeft = -2; }, 254,
     "\xfe\xff\xff\xff"},
};

TEST_F(PcboardSysTest, UsersSysFieldsAreWrittenFromTheirMembers) {
  for (const UsersSysFieldRow& row : kUsersSysFields) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.field);
    ResetDoorState();
    // The row for offset 220 changes the minutes here; without this line the rows after it would
    // find a different value at 220.
    writeBack = kSlamboWriteBack;
    WritePcboardSysFile(PcboardSysRecord());
    ReadUsers();
    row.change();
    WriteUsersSys(kUsersSysPath, writeBack);
    std::string written = scratch.Read("pcb/users.sys");
    // Stops the test if the file is short, since substr throws when the offset lies past the end.
    // The last field, at 254, ends exactly at 258.
    ASSERT_EQ(written.size(), 258u);
    EXPECT_EQ(written.substr(row.offset, row.bytes.size()), row.bytes);
    std::string want = UsersSysRecord();
    want[39] = char(1);
    PutInt32(want, 250, -1);
    PutInt32(want, 254, 3);
    // Put in last, so that the rows for 250 and 254 replace the values those fields get in every
    // other row.
    PutText(want, row.offset, row.bytes);
    EXPECT_EQ(written, want) << "no other byte changes";
  }
}

TEST_F(PcboardSysTest, ShortPcboardSysBeepsShowsTheErrorAndEnds) {
  // One byte less than the 128 the reader needs.
  WritePcboardSysFile(std::string(127, ' '));
  double before = NowSeconds();
  EXPECT_EQ(RunUntilExit([this] { ReadPcboard(); }), 1);
  EXPECT_EQ(localScreen.bellCount, 1);
  EXPECT_EQ(ScreenRowText(1), "Error reading PCB\\PCBOARD.SYS");
  EXPECT_NEAR(NowSeconds() - before, 2, 0.1);

  // Starts the second run with a clear screen and bell count. The short file is still on disk, and
  // this time the error is met through USERS.SYS: the message names the file without its folder
  // and the pause is 4 seconds instead of 2.
  ResetDoorState();
  before = NowSeconds();
  EXPECT_EQ(RunUntilExit([this] { ReadUsers(); }), 1);
  EXPECT_EQ(localScreen.bellCount, 1);
  EXPECT_EQ(ScreenRowText(1), "Error reading PCBOARD.SYS");
  EXPECT_NEAR(NowSeconds() - before, 4, 0.1);
}

TEST_F(PcboardSysTest, BlankConnectSpeedEndsSilently) {
  std::string record = PcboardSysRecord();
  // The speed field is five characters wide. All blank, it ends the door with status 0, without
  // the bell, message and status 1 of a short file.
  PutText(record, 18, "     ");
  WritePcboardSysFile(record);
  EXPECT_EQ(RunUntilExit([this] { ReadPcboard(); }), 0);
  EXPECT_EQ(localScreen.bellCount, 0);
  EXPECT_EQ(ScreenRowText(1), "");
  ResetDoorState();
  EXPECT_EQ(RunUntilExit([this] { ReadUsers(); }), 0);
}

TEST_F(PcboardSysTest, MissingOrShortFilesAreRunTimeErrors) {
  struct Row {
    int line;
    const char* why;
    // Takes the directory as a parameter because a captureless lambda cannot reach the fixture's
    // member.
    void (*spoil)(const ScratchDirectory&);
    int16_t number;
  };
  const Row rows[] = {
      {__LINE__, "PCBOARD.DAT of 89 lines",
       [](const ScratchDirectory& s) { s.Write("pcb/pcboard.dat", PcboardDat(89)); },
       kErrInputPastEnd},
      {__LINE__, "no PCBOARD.DAT",
       [](const ScratchDirectory&) { RemoveFile("pcb/pcboard.dat"); }, kErrFileNotFound},
      {__LINE__, "no user file", [](const ScratchDirectory&) { RemoveFile("pcb/USERS"); },
       kErrFileNotFound},
      {__LINE__, "user file without the caller's record",
       [](const ScratchDirectory& s) { s.Write("pcb/USERS", std::string(500, ' ')); },
       kErrInputPastEnd},
      {__LINE__, "user record 0",
       [](const ScratchDirectory& s) {
         // The user record number is the 16-bit integer at 23. Numbers below 1 are refused as bad
         // record numbers, whereas a valid number past the end of the file is an end-of-input
         // error: record 2 needs 800 bytes and the row above supplies 500.
         std::string record = PcboardSysRecord();
         PutInt16(record, 23, 0);
         s.Write("pcb/pcboard.sys", record);
       },
       kErrBadRecordNumber},
      {__LINE__, "negative user record",
       [](const ScratchDirectory& s) {
         std::string record = PcboardSysRecord();
         PutInt16(record, 23, -5);
         s.Write("pcb/pcboard.sys", record);
       },
       kErrBadRecordNumber},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.why);
    ResetDoorState();
    // All three files are restored before one is spoiled, since the row before may have shortened
    // or deleted its file. Spoiling has to come last or it would be undone.
    scratch.Write("pcb/pcboard.dat", PcboardDat());
    scratch.Write("pcb/USERS", UserFile());
    WritePcboardSysFile(PcboardSysRecord());
    row.spoil(scratch);
    ExpectRunTimeError([&] { ReadPcboard(); }, row.number);
  }
}

TEST_F(PcboardSysTest, MissingOrShortUsersSysIsARunTimeError) {
  WritePcboardSysFile(PcboardSysRecord());
  // Called without an argument, the reader takes its path from this member. It is set once and
  // serves both calls.
  caller.dropFilePath = "PCB\\USERS.SYS";
  ExpectRunTimeError([&] { ReadUsersSys(); }, kErrFileNotFound);
  // One byte less than the full 258, so the file now opens but ends too early.
  scratch.Write("pcb/users.sys", std::string(257, '\0'));
  ExpectRunTimeError([&] { ReadUsersSys(); }, kErrInputPastEnd);
}

}  // namespace
