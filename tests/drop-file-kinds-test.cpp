// The drop-file kind by the end of its path, the readers' error trap, and
// the USERINFO.DAT pair: its DOOR.SYS read first and written last.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <vantor/console.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "support/drop-file-rows.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

// Runs drop files through ReadDropFile and WriteDropFile, the common entry points for the kinds,
// and checks how DropFileKindForPath picks a kind from a path. A round trip stores fixtures in a
// scratch folder, reads them into the global caller record, may change a member as a door would,
// then writes and compares lines. The reader leaves its kind in caller.dropFileKind, which these
// tests hand to the writer. USERINFO.DAT is a pair with the DOOR.SYS beside it, so its tests need
// both files in place. SetUp resets the shared state, and the looping tests that read files reset
// it for each entry.
class DropFileKindsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }
};

// One path and the kind expected for it. The line member holds the row's source line, so a failure
// message leads straight to the table entry.
struct KindRow {
  int line;
  const char* path;
  DropFileKind want;
};

// Each path as the sysop may write it; the kind is chosen by the end of the
// path in any letter case, never by a folder's name, except that DORINFO
// anywhere in the last 12 characters counts.
const KindRow kKinds[] = {
    {__LINE__, "C:\\BBS\\DOOR.SYS", DropFileKind::DoorSys},
    {__LINE__, "/bbs/node1/door.sys", DropFileKind::DoorSys},          // lower case
    {__LINE__, "MYDOOR.SYS", DropFileKind::DoorSys},                   // only the end counts
    {__LINE__, "/bbs/node1/door32.sys", DropFileKind::Door32Sys},      // before DOOR.SYS
    {__LINE__, "DOOR32.SYS", DropFileKind::Door32Sys},
    {__LINE__, "Door32.Sys", DropFileKind::Door32Sys},                 // mixed case
    {__LINE__, "XDOOR32.SYS", DropFileKind::Door32Sys},
    {__LINE__, "DOOR32.SYS.DOOR.SYS", DropFileKind::DoorSys},          // the last name counts
    {__LINE__, "DOOR.SYS.DOOR32.SYS", DropFileKind::Door32Sys},
    {__LINE__, "DOOR32.SYSX", DropFileKind::None},
    {__LINE__, "C:\\PCB\\PCBOARD.SYS", DropFileKind::PcboardSys},
    {__LINE__, "c:\\pcb\\pcboard.sys", DropFileKind::PcboardSys},
    {__LINE__, "C:\\PCB\\USERS.SYS", DropFileKind::UsersSys},
    {__LINE__, "PCBUSERS.SYS", DropFileKind::UsersSys},
    {__LINE__, "users.sys", DropFileKind::UsersSys},
    {__LINE__, "CALLINFO.BBS", DropFileKind::CallInfoBbs},
    {__LINE__, "callinfo.bbs", DropFileKind::CallInfoBbs},
    {__LINE__, "/wwiv/chain.txt", DropFileKind::ChainTxt},
    {__LINE__, "C:\\RA\\DORINFO1.DEF", DropFileKind::DorInfoDef},
    {__LINE__, "C:\\RA\\DORINFO3.DEF", DropFileKind::DorInfoDef},
    {__LINE__, "C:\\RA\\DORINFO.DEF", DropFileKind::DorInfoDef},       // no node digit
    {__LINE__, "dorinfo2.def", DropFileKind::DorInfoDef},
    {__LINE__, "DORINFO1.TXT", DropFileKind::DorInfoDef},              // "DORINFO" in the last 12
    {__LINE__, "DORINFO.BBS", DropFileKind::DorInfoDef},
    {__LINE__, "DORINFO12345", DropFileKind::DorInfoDef},              // the last 12 exactly
    {__LINE__, "DORINFO123456", DropFileKind::None},                   // one character too far
    {__LINE__, "C:\\DORINFO\\X.DEF", DropFileKind::None},              // too far from the end
    {__LINE__, "SFDOORS.DAT", DropFileKind::SfdoorsDat},
    {__LINE__, "/bbs/sfdoors.dat", DropFileKind::SfdoorsDat},
    {__LINE__, "C:\\BBS\\USERINFO.DAT", DropFileKind::UserinfoDat},
    {__LINE__, "userinfo.dat", DropFileKind::UserinfoDat},
    {__LINE__, "C:\\BBS\\USER.SYS", DropFileKind::None},
    {__LINE__, "DOOR.SYS.BAK", DropFileKind::None},
    {__LINE__, "DOOR.SYS ", DropFileKind::None},                       // line 1 is trimmed before
    {__LINE__, "", DropFileKind::None},
    // Folders named like drop files.
    {__LINE__, "C:\\DOOR.SYS\\CHAIN.TXT", DropFileKind::ChainTxt},
    {__LINE__, "/bbs/door32/DOOR.SYS", DropFileKind::DoorSys},
    {__LINE__, "/bbs/door32.sys/door.sys", DropFileKind::DoorSys},
    {__LINE__, "/BBS/DOOR32.SYS/NODE1", DropFileKind::None},
    {__LINE__, "/bbs/door.sys/", DropFileKind::None},
    {__LINE__, "/bbs/pcboard.sys/users.sys", DropFileKind::UsersSys},
    {__LINE__, "/BBS/USERINFO.DAT/DOOR.SYS", DropFileKind::DoorSys},
    {__LINE__, "/bbs/dorinfo1/a", DropFileKind::DorInfoDef},           // the folder is in the last 12
    {__LINE__, "/bbs/dorinfo1/chain.txt", DropFileKind::ChainTxt},
};

// The DORINFO rows turn on a window of 12 characters. The last 12 of "/bbs/dorinfo1/a" are
// "s/dorinfo1/a", which hold the word, so a folder counts; the last 12 of "DORINFO123456" are
// "ORINFO123456", which do not.
TEST_F(DropFileKindsTest, KindByThePathsEnd) {
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.path);
    EXPECT_EQ(DropFileKindForPath(row.path), row.want);
    // The same row in capitals must give the same kind, so a new row in lower or mixed case tests
    // both forms by itself.
    EXPECT_EQ(DropFileKindForPath(UpperCase(row.path)), row.want);
  }
}

// Only the last name is exchanged and the folder with its backslashes stays. A bare name gives a
// bare DOOR.SYS, with no folder put in front.
TEST_F(DropFileKindsTest, DoorSysBesideUserinfo) {
  EXPECT_EQ(DoorSysBesideUserinfo("C:\\BBS\\USERINFO.DAT"), "C:\\BBS\\DOOR.SYS");
  EXPECT_EQ(DoorSysBesideUserinfo("USERINFO.DAT"), "DOOR.SYS");
}

// The path ends in DOOR.SYS on purpose: the writer goes by the kind it is given and does not work
// one out from the path.
TEST_F(DropFileKindsTest, WithoutAKindNothingIsWritten) {
  EXPECT_FALSE(WriteDropFile(DropFileKind::None, "DOOR.SYS", {}));
}

// Every kind's reader is behind the trap: a missing file reaches
// ReportErrorAndEnd and its VANTOR.ERR line.
TEST_F(DropFileKindsTest, MissingFileOfEveryKindReachesTheErrorTrap) {
  // The loop covers only the kinds listed here, so a new kind needs its own entry.
  const std::pair<DropFileKind, const char*> kinds[] = {
      {DropFileKind::DoorSys, "DOOR.SYS"},         {DropFileKind::PcboardSys, "PCBOARD.SYS"},
      {DropFileKind::UsersSys, "USERS.SYS"},       {DropFileKind::CallInfoBbs, "CALLINFO.BBS"},
      {DropFileKind::ChainTxt, "CHAIN.TXT"},       {DropFileKind::DorInfoDef, "DORINFO1.DEF"},
      {DropFileKind::SfdoorsDat, "SFDOORS.DAT"},   {DropFileKind::UserinfoDat, "USERINFO.DAT"},
      {DropFileKind::Door32Sys, "DOOR32.SYS"},
  };
  for (const auto& [kind, name] : kinds) {
    SCOPED_TRACE(name);
    ResetDoorState();
    // A new, empty folder for each kind: the drop file is missing, and a VANTOR.ERR from the kind
    // before cannot satisfy the check below.
    ScratchDirectory scratch;
    EXPECT_EQ(RunUntilExit([kind, name] { ReadDropFile(kind, name); }), 1);
    // 53 is BASIC's number for "File not found". The blank after it belongs to the search, so a
    // longer number beginning with 53 would not match.
    EXPECT_NE(scratch.Read("VANTOR.ERR").find("ERROR #  53 "), std::string::npos);
    EXPECT_NE(ScreenRowText(2).find("File not found"), std::string::npos) << ScreenRowText(2);
  }
}

TEST_F(DropFileKindsTest, UserinfoDatIsReadOnTopOfItsDoorSys) {
  ScratchDirectory scratch;
  scratch.Write("node2/door.sys", FixtureBytes("dropfiles/userinfo-door.sys"));
  scratch.Write("node2/userinfo.dat", FixtureBytes("dropfiles/USERINFO.DAT"));
  // Capitals and a backslash, while the files on disk are node2/userinfo.dat and node2/door.sys.
  // The reader has to find both from this DOS spelling.
  caller.dropFilePath = "NODE2\\USERINFO.DAT";
  ReadDropFile(DropFileKindForPath(caller.dropFilePath), caller.dropFilePath);

  // Although a DOOR.SYS is read as part of this, the kind must end as UserinfoDat. Left as
  // DoorSys, it would make a later WriteDropFile treat the file as a plain DOOR.SYS.
  EXPECT_EQ(caller.dropFileKind, DropFileKind::UserinfoDat);
  EXPECT_EQ(caller.dropFilePath, "NODE2\\USERINFO.DAT") << "left as configured while its DOOR.SYS is read";
  EXPECT_EQ(caller.userName, "JANE CALLER") << "USERINFO.DAT's name over DOOR.SYS's";
  EXPECT_EQ(caller.aliasName, "JC");
  EXPECT_EQ(caller.securityLevel, 30) << "from DOOR.SYS";
  EXPECT_EQ(caller.nodeNumber, 4) << "from DOOR.SYS";
  EXPECT_EQ(caller.comPort, 1) << "from DOOR.SYS";
  EXPECT_EQ(caller.connectSpeed, "9600");
  EXPECT_EQ(caller.logonTimeText, "10:15");
}

// Writes twice, first with userInfoWriteBack left as the read leaves it and then with it set to 1.
// DOOR.SYS must follow timeLeft both times, USERINFO.DAT only the second time.
TEST_F(DropFileKindsTest, UserinfoDatIsWrittenOnlyAfterTheLogoffCommandItsDoorSysAlways) {
  ScratchDirectory scratch;
  std::string userinfo = FixtureBytes("dropfiles/USERINFO.DAT");
  scratch.Write("DOOR.SYS", FixtureBytes("dropfiles/userinfo-door.sys"));
  scratch.Write("USERINFO.DAT", userinfo);
  caller.dropFilePath = "USERINFO.DAT";
  ReadDropFile(DropFileKind::UserinfoDat, caller.dropFilePath);
  caller.timeLeft = 33;
  // The result is true even though USERINFO.DAT itself is left alone, so true does not mean that
  // the named file was changed.
  EXPECT_TRUE(WriteDropFile(caller.dropFileKind, caller.dropFilePath, {}));

  EXPECT_EQ(scratch.Read("USERINFO.DAT"), userinfo) << "left as it was";
  std::vector<std::string> doorSys = SplitTextLines(scratch.Read("DOOR.SYS"));
  // An ASSERT, because the checks below index the vector up to 43 and would run past the end of a
  // shorter file.
  ASSERT_EQ(doorSys.size(), 52u);
  EXPECT_EQ(doorSys[1], "9600") << "line 2 as DOOR.SYS had it";
  EXPECT_EQ(doorSys[9], "JANE CALLER") << "USERINFO.DAT's name";
  EXPECT_EQ(doorSys[18], "33");
  EXPECT_EQ(doorSys[35], "JC");
  EXPECT_EQ(doorSys[37], "Y");
  EXPECT_EQ(doorSys[38], "Y");
  EXPECT_EQ(doorSys[43], "10:15");
  // Writing the DOOR.SYS beside it must not leave that file's path behind in caller.
  EXPECT_EQ(caller.dropFilePath, "USERINFO.DAT");

  // Set by hand in place of the logoff command. This flag is what lets USERINFO.DAT be written.
  caller.userInfoWriteBack = 1;
  caller.userInfoLine16 = "Y";
  // Different from the 33 above, so that the 31 found in both files can only come from the second
  // write.
  caller.timeLeft = 31;
  EXPECT_TRUE(WriteDropFile(caller.dropFileKind, caller.dropFilePath, {}));
  std::vector<std::string> written = SplitTextLines(scratch.Read("USERINFO.DAT"));
  ASSERT_EQ(written.size(), 18u);
  EXPECT_EQ(written[7], "31");
  EXPECT_EQ(written[15], "Y");
  EXPECT_EQ(SplitTextLines(scratch.Read("DOOR.SYS"))[18], "31");
}

// One line of a drop file made what no field holds as read (a line longer
// than a field keeps, a number out of its member's range), read and written
// back through the kind's reader and writer.
struct WriteBackLineRow {
  int line;
  const char* rule;
  DropFileKind kind;
  // The fixture may be named differently from the scratch file, since the path given to the reader
  // and writer uses the name in the next member.
  const char* fixture;  // tests/fixtures/dropfiles/...
  const char* file;     // its name in the scratch folder (the drop file, or DOOR.SYS of USERINFO.DAT)
  int number;           // the line changed, 1-based
  std::string text;
  // Runs between read and write. An empty lambda stands for a door that leaves the value alone,
  // the case in which the original text has to survive.
  std::function<void()> door;  // what the door does meanwhile
  std::string writtenBack;     // that line after the write-back
};

// These strings have to stay above the table. Objects at namespace scope in one source file are
// initialised from top to bottom, and the rows copy them.
const std::string kConferences = "1,2,3," + std::string(594, '7');  // 600 characters
const std::string kLongComment(20 * 1024, 'c');
// 5 characters and 595 more make 600, well over the 255 that a field holds.
const std::string kLongName = "JOHN " + std::string(595, 'D');

// The rows show when the original text is kept. A line too long or a number out of range goes back
// unchanged, even the blank in " 70000". A number that fits is formatted anew, so "0100" becomes
// "100". A value the door changed wins over the text read: the level line of 601 characters comes
// back as just "101".
const WriteBackLineRow kWriteBackLines[] = {
    {__LINE__, "DOOR.SYS: a 600-character conference list", DropFileKind::DoorSys, "DOOR.SYS", "DOOR.SYS",
     23, kConferences, [] {}, kConferences},
    {__LINE__, "DOOR.SYS: a 20 kB comment", DropFileKind::DoorSys, "DOOR.SYS", "DOOR.SYS", 50, kLongComment,
     [] {}, kLongComment},
    {__LINE__, "DOOR.SYS: a name the door reads (255 held) goes back whole", DropFileKind::DoorSys,
     "DOOR.SYS", "DOOR.SYS", 10, kLongName, [] {}, kLongName},
    {__LINE__, "DOOR.SYS: blanks around a long line are its own", DropFileKind::DoorSys, "DOOR.SYS",
     "DOOR.SYS", 23, "  " + kConferences + " ", [] {}, "  " + kConferences + " "},
    {__LINE__, "DOOR.SYS: 32768 files a day (MagickaBBS), passed through", DropFileKind::DoorSys,
     "DOOR.SYS", "DOOR.SYS", 46, "32768", [] {}, "32768"},
    {__LINE__, "DOOR.SYS: data bits out of range, passed through", DropFileKind::DoorSys, "DOOR.SYS",
     "DOOR.SYS", 3, "99999", [] {}, "99999"},
    {__LINE__, "DOOR.SYS: a long level line the sysop changed is written anew", DropFileKind::DoorSys,
     "DOOR.SYS", "DOOR.SYS", 15, "100" + std::string(597, ' ') + "x", [] { caller.securityLevel = 101; },
     "101"},
    {__LINE__, "DOOR.SYS: a passed-through number under the limit keeps the plain form",
     DropFileKind::DoorSys, "DOOR.SYS", "DOOR.SYS", 46, "0100", [] {}, "100"},
    {__LINE__, "USERINFO.DAT's DOOR.SYS: a long conference list", DropFileKind::UserinfoDat,
     "userinfo-door.sys", "DOOR.SYS", 23, kConferences, [] {}, kConferences},
    {__LINE__, "DOOR32.SYS: a long alias", DropFileKind::Door32Sys, "door32-enigma.sys", "DOOR32.SYS", 7,
     kLongName, [] {}, kLongName},
    {__LINE__, "CHAIN.TXT: a long line 4", DropFileKind::ChainTxt, "CHAIN.TXT", "CHAIN.TXT", 4, kLongName,
     [] {}, kLongName},
    {__LINE__, "CHAIN.TXT: line 12 out of range, passed through", DropFileKind::ChainTxt, "CHAIN.TXT",
     "CHAIN.TXT", 12, " 70000", [] {}, " 70000"},
    {__LINE__, "DORINFO1.DEF: a long city", DropFileKind::DorInfoDef, "DORINFO1.DEF", "DORINFO1.DEF", 9,
     kLongName, [] {}, kLongName},
    {__LINE__, "CALLINFO.BBS: a long conference list", DropFileKind::CallInfoBbs, "CALLINFO.BBS",
     "CALLINFO.BBS", 12, kConferences, [] {}, kConferences},
    {__LINE__, "CALLINFO.BBS: files today out of range", DropFileKind::CallInfoBbs, "CALLINFO.BBS",
     "CALLINFO.BBS", 13, "40000", [] {}, "40000"},
    {__LINE__, "SFDOORS.DAT: a long line 9", DropFileKind::SfdoorsDat, "SFDOORS.DAT", "SFDOORS.DAT", 9,
     kLongComment, [] {}, kLongComment},
};

TEST_F(DropFileKindsTest, LinesNoFieldHoldsAsReadGoBackByteForByte) {
  for (const WriteBackLineRow& row : kWriteBackLines) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    ResetDoorState();
    ScratchDirectory scratch;
    std::vector<std::string> lines = FixtureFileLines(std::string("dropfiles/") + row.fixture);
    // The changed line goes into row.file, which in the USERINFO.DAT row is the DOOR.SYS of the
    // pair and not the drop file passed to the reader.
    scratch.Write(row.file, WithLine(lines, row.number, row.text));
    std::string dropFile = row.file;  // caller.dropFilePath stays empty: the path is the argument
    // The pair needs its second file, and the path handed over becomes USERINFO.DAT, so the long
    // line travels through the DOOR.SYS that is read and written along with it.
    if (row.kind == DropFileKind::UserinfoDat) {
      scratch.Write("USERINFO.DAT", FixtureBytes("dropfiles/USERINFO.DAT"));
      dropFile = "USERINFO.DAT";
    }
    ReadDropFile(row.kind, dropFile);
    // With the field cut to the limit, the 600 characters expected below cannot come from
    // userName. They show that the full line was kept apart from it.
    EXPECT_LE(caller.userName.size(), kTextLineLimit) << "a field holds at most the limit";
    row.door();
    ASSERT_TRUE(WriteDropFile(caller.dropFileKind, dropFile, {}));
    // Reads row.file and not dropFile, since that is where the changed line sits; the two differ
    // in the USERINFO.DAT row.
    std::vector<std::string> written = SplitTextLines(scratch.Read(row.file));
    ASSERT_GE(written.size(), size_t(row.number));
    EXPECT_EQ(written[size_t(row.number - 1)], row.writtenBack);
  }
}

// A number the door acts on that does not fit its member ends the door with
// an error that names the file as the sysop wrote it and the line.
TEST_F(DropFileKindsTest, ANumberTheDoorUsesOutOfRangeNamesTheFileAndItsLine) {
  struct Case {
    int line;
    const char* rule;
    DropFileKind kind;
    const char* fixture;
    const char* file;
    int number;
    const char* text;
  };
  // The values lie outside one of two ranges. 32768 is one above the 16-bit maximum of 32767 and
  // -40000 is below its minimum of -32768, while 3000000000 is above the 32-bit maximum of
  // 2147483647.
  const Case cases[] = {
      {__LINE__, "DOOR.SYS: the node", DropFileKind::DoorSys, "DOOR.SYS", "door.sys", 4, "32768"},
      {__LINE__, "DOOR.SYS: the level beyond 32 bits", DropFileKind::DoorSys, "DOOR.SYS", "door.sys", 15,
       "3000000000"},
      {__LINE__, "DOOR.SYS: the minutes left", DropFileKind::DoorSys, "DOOR.SYS", "door.sys", 19, "-40000"},
      {__LINE__, "DOOR32.SYS: the handle", DropFileKind::Door32Sys, "door32-enigma.sys", "door32.sys", 2,
       "99999999999"},
      {__LINE__, "CHAIN.TXT: the seconds left", DropFileKind::ChainTxt, "CHAIN.TXT", "chain.txt", 16,
       "9999999999"},
      {__LINE__, "CALLINFO.BBS: the minutes used", DropFileKind::CallInfoBbs, "CALLINFO.BBS",
       "callinfo.bbs", 9, "70000"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.rule);
    ResetDoorState();
    ScratchDirectory scratch;
    std::vector<std::string> lines = FixtureFileLines(std::string("dropfiles/") + row.fixture);
    scratch.Write(row.file, WithLine(lines, row.number, row.text));
    // Two spellings of one path: dropFileLine keeps the letter case as written, dropFilePath is
    // the capital form that is opened. The message must show the first, which the comparison below
    // can tell because the file names are in lower case.
    caller.dropFileLine = scratch.path() + "/" + row.file;
    caller.dropFileOrigin = "configuration line 1";
    caller.dropFilePath = UpperCase(caller.dropFileLine);
    // With the traps in place the error would end the program, as in the missing-file test, and
    // would not reach the catch below.
    SetDropFileTraps(nullptr, nullptr);  // the error itself, not the program's end
    try {
      ReadDropFile(row.kind, caller.dropFilePath);
      // Reached only if the read returns normally. It records a failure without leaving the loop,
      // so the remaining cases still run.
      ADD_FAILURE() << "no run-time error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number, kErrOverflow);
      EXPECT_EQ(error.fileLine, row.number);
      EXPECT_EQ(FailureText(error), caller.dropFileLine + " line " + std::to_string(row.number) +
                                        ": number \"" + row.text + "\" outside " +
                                        (row.number == 15 || row.number == 2 || row.number == 16
                                             ? "-2147483648..2147483647"
                                             : "-32768..32767"));
    }
  }
}

}  // namespace
