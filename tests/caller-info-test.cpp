// The conventions every drop file shares: the number parse and its range
// check, the two number forms, the date and logon-time rules, reading text
// with any line end and writing CR LF to the file that was read, and the
// "Error reading" end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

// Exercises the helpers that drop-file readers and writers share, from parsing a single number to
// replacing a file on disk. Text becomes a double, then a range-checked integer, and goes back to
// text in one of two forms. The file tests work in a scratch directory that is also the current
// one, and pass the same configured name to the read and the write, which must both reach the same
// file. The caller record is shared state: the drop-file line and origin stored there decide which
// spelling is opened and which name an error message shows.
class CallerInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }
};

TEST_F(CallerInfoTest, ResetEmptiesTheRecordWithTheDisplayOn) {
  // A text, a number and a list, so that each kind of member is seen to be emptied.
  caller.userName = "X";
  caller.timeLeft = 5;
  caller.door32ExtraLines = {"a"};
  ResetCallerInfo();
  EXPECT_EQ(caller.userName, "");
  EXPECT_EQ(caller.timeLeft, 0);
  EXPECT_TRUE(caller.door32ExtraLines.empty());
  // The display starts switched on, so this member is -1 after a reset where the numbers are 0.
  EXPECT_EQ(caller.screenDisplay, -1);
  EXPECT_EQ(caller.dropFileKind, DropFileKind::None);
}

TEST_F(CallerInfoTest, PcboardFamily) {
  EXPECT_TRUE(IsPcboardFamily(DropFileKind::PcboardSys));
  EXPECT_TRUE(IsPcboardFamily(DropFileKind::UsersSys));
  EXPECT_FALSE(IsPcboardFamily(DropFileKind::DoorSys));
  EXPECT_FALSE(IsPcboardFamily(DropFileKind::None));
}

struct NumberRow {
  int line;
  const char* text;
  double want;
};

// Parsing never fails: it takes the longest numeric start and gives 0 when there is none.
// Out-of-range values are refused later, by the integer forms.
const NumberRow kNumbers[] = {
    {__LINE__, "42", 42},
    {__LINE__, "   42", 42},        // leading blanks skipped
    {__LINE__, "42  ", 42},
    {__LINE__, "-7", -7},
    {__LINE__, "+7", 7},
    {__LINE__, "08", 8},             // a leading zero is no octal
    {__LINE__, "12.5", 12.5},
    {__LINE__, ".5", 0.5},
    {__LINE__, "3.", 3},
    {__LINE__, "1e3", 1000},
    {__LINE__, "1D2", 100},          // the old double-precision exponent
    {__LINE__, "2e", 2},             // an exponent without digits is not part of it
    {__LINE__, "12abc", 12},         // the longest numeric prefix
    {__LINE__, "2400 BAUD,N,8,1", 2400},
    {__LINE__, "abc", 0},            // no number at all
    {__LINE__, "", 0},
    {__LINE__, "-", 0},
    {__LINE__, ".", 0},
    {__LINE__, "0x1F", 0},           // no hexadecimal
    {__LINE__, "inf", 0},            // nor the C library's words
    {__LINE__, "COM1:", 0},
    {__LINE__, "1e-400", 0},         // too small for a double: 0
    {__LINE__, "-1e400", -HUGE_VAL},  // too large: beyond every member's range
};

TEST_F(CallerInfoTest, ParseNumber) {
  for (const NumberRow& row : kNumbers) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": \"" << row.text << "\"");
    // An exact comparison is enough: the fractions here, 12.5 and 0.5, have exact binary forms,
    // and an infinite value equals itself.
    EXPECT_EQ(ParseNumber(row.text), row.want);
  }
}

TEST_F(CallerInfoTest, IntegerMembersRoundAndCheckTheirRange) {
  // Both ends of each range are accepted, and the first value beyond them raises an overflow
  // error.
  EXPECT_EQ(ParseInt16("32767"), 32767);
  EXPECT_EQ(ParseInt16("-32768"), -32768);
  EXPECT_EQ(ParseInt16("2.5"), 2);  // halves go to the even neighbour
  EXPECT_EQ(ParseInt16("3.5"), 4);
  EXPECT_EQ(ParseInt16("3.4"), 3);
  EXPECT_EQ(ParseInt32("36000"), 36000);
  EXPECT_EQ(ParseInt32("-2147483648"), INT32_MIN);
  const char* tooLarge16[] = {"32768", "-32769", "1e10"};
  for (const char* text : tooLarge16) {
    SCOPED_TRACE(text);
    // 1e10 does not fit 32 bits either, so the range has to be checked before the value is
    // narrowed.
    ExpectRunTimeError([&] { ParseInt16(text); }, kErrOverflow);
  }
  EXPECT_THROW(ParseInt32("2147483648"), RunTimeError);
  // The parse gives an infinite value here, which the range check must also refuse.
  EXPECT_THROW(ParseInt32("1e400"), RunTimeError);
  // The two numbers are the lowest and highest value allowed; 11 is one above.
  EXPECT_THROW(ParseInteger("11", 0, 10), RunTimeError);
}

struct NumberTextRow {
  int line;
  double value;
  const char* plain;
  // The blank stands where a minus sign would, so 25 and -5 both start their digits in the second
  // column.
  const char* leadingBlank;
};

// Negative zero must lose its sign, or a file would get "-0". Large and small values are written
// out in full digits, since a reader of the file may not know exponents.
const NumberTextRow kNumberTexts[] = {
    {__LINE__, 0, "0", " 0"},
    {__LINE__, -0.0, "0", " 0"},
    {__LINE__, 25, "25", " 25"},
    {__LINE__, -5, "-5", "-5"},       // a minus sign instead of the blank
    {__LINE__, 36000, "36000", " 36000"},
    {__LINE__, 4567, "4567", " 4567"},  // a double holding a whole number: no point
    {__LINE__, 12.5, "12.5", " 12.5"},
    {__LINE__, 2147483647, "2147483647", " 2147483647"},
    {__LINE__, -100000, "-100000", "-100000"},  // never an exponent
    {__LINE__, 1e20, "100000000000000000000", " 100000000000000000000"},
    {__LINE__, 0.0001, "0.0001", " 0.0001"},
};

TEST_F(CallerInfoTest, NumberForms) {
  for (const NumberTextRow& row : kNumberTexts) {
    SCOPED_TRACE(testing::Message() << "row " << row.line);
    EXPECT_EQ(NumberText(row.value), row.plain);
    EXPECT_EQ(LeadingBlankNumber(row.value), row.leadingBlank);
  }
}

TEST_F(CallerInfoTest, TrimAndUpperCase) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");  // only blanks
  EXPECT_EQ(TrimLeft("  a  "), "a  ");
  EXPECT_EQ(UpperCase("door.sys \x84"), "DOOR.SYS \x84");  // CP437 letters stay
}

TEST_F(CallerInfoTest, Dates) {
  // Year, month, day become month, day, year: 93 12 21 gives 12-21-93.
  EXPECT_EQ(DateFromYymmdd("931221"), "12-21-93");
  EXPECT_EQ(DateFromYymmdd(" 931221 "), "12-21-93");
  // With nothing to cut the three parts from, only the dashes between them remain.
  EXPECT_EQ(DateFromYymmdd(""), "--");
  EXPECT_EQ(DateWithDashes("12/21/93"), "12-21-93");
  // The clock's date has a four-digit year; its century is dropped.
  EXPECT_EQ(DateFromClockDate("12-21-1993"), "12-21-93");
}

TEST_F(CallerInfoTest, LogonTimes) {
  EXPECT_EQ(MinuteFromHhmm("09:30"), 570);
  EXPECT_EQ(MinuteFromHhmm("23:59"), 1439);
  // The hour is parsed from the first two characters, where the number stops at the colon, and the
  // minute from the last two: 9 * 60 + 5 = 545.
  EXPECT_EQ(MinuteFromHhmm("9:05"), 545);  // "9:" and "05"
  EXPECT_EQ(MinuteFromHhmm(""), 0);
  // 14:05:33 on the test clock; the seconds are dropped, which leaves 14 * 60 + 5 = 845.
  UseTestClock(1993, 12, 21, 14 * 3600 + 5 * 60 + 33);
  SetLogonTimeFromClock();
  EXPECT_EQ(caller.logonTimeText, "14:05");
  EXPECT_EQ(caller.logonMinute, 845);
}

TEST_F(CallerInfoTest, LinesAreReadWithAnyLineEndAndWrittenWithCrLfToTheFileThatWasRead) {
  ScratchDirectory scratch;
  // Three spellings of the same four lines. The blank after b and the empty third line belong to
  // the contents and must survive.
  const std::pair<int, std::string> files[] = {
      {__LINE__, "a\r\nb \r\n\r\nc\r\n"},
      {__LINE__, "a\nb \n\nc\n"},
      {__LINE__, "a\nb \r\n\nc"},  // mixed, no end after the last line
  };
  for (const auto& [line, contents] : files) {
    SCOPED_TRACE(testing::Message() << "row " << line);
    scratch.Write("nodes/Node1/chain.txt", contents);
    // The name has backslashes and capitals, the folders on disk do not, so the lookup has to
    // translate both.
    std::vector<std::string> lines = ReadDropFileLines("NODES\\NODE1\\CHAIN.TXT");
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b ", "", "c"}));
    WriteDropFileLines("NODES\\NODE1\\CHAIN.TXT", lines);
    EXPECT_EQ(scratch.Read("nodes/Node1/chain.txt"), "a\r\nb \r\n\r\nc\r\n");
    // Writing by the capital name must not create a second folder beside the one that was read.
    EXPECT_FALSE(PathExists(scratch.path() + "/NODES"));
  }
}

// How the BBS's file can be reached: each row builds it in the scratch
// directory and names it as the configuration would.
struct WriteBackRow {
  int line;
  const char* how;
  std::vector<std::pair<std::string, std::string>> links;  // link -> target, made first
  const char* bbsFile;     // the file the BBS reads (what the links lead to)
  const char* configured;  // the drop-file path as configured
};

// Relative targets count from the folder of the link, as the file system resolves them. A target
// starting with @ is put under the scratch directory, whose path is known only at run time.
const WriteBackRow kWriteBacks[] = {
    {__LINE__, "another letter case", {}, "node1/door.sys", "NODE1\\DOOR.SYS"},
    {__LINE__, "a link beside the door to the BBS's file",
     {{"node1/door.sys", "../bbs/node1/door.sys"}}, "bbs/node1/door.sys", "NODE1/DOOR.SYS"},
    {__LINE__, "a link to a link", {{"a.sys", "b.sys"}, {"b.sys", "bbs/DOOR.SYS"}}, "bbs/DOOR.SYS",
     "a.sys"},
    {__LINE__, "a linked directory", {{"node1", "bbs/nodes/one"}}, "bbs/nodes/one/DOOR.SYS",
     "NODE1\\door.sys"},
    {__LINE__, "an absolute link", {{"door.sys", "@/bbs/x/door.sys"}}, "bbs/x/door.sys",
     "DOOR.SYS"},
};

TEST_F(CallerInfoTest, WriteBackReplacesTheVeryFileTheBbsReadsWithItsPermissions) {
  for (const WriteBackRow& row : kWriteBacks) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.how);
    ScratchDirectory scratch;
    scratch.Write(row.bbsFile, "old\r\n");
    std::string bbsFile = scratch.path() + "/" + row.bbsFile;
    // Mode 0640 is not what a new file gets under the common umask 022, which is 0644, so a
    // replacement that forgot to copy the mode would show.
    ASSERT_EQ(chmod(bbsFile.c_str(), 0640), 0);
    for (const auto& [link, target] : row.links) {
      std::string to = target[0] == '@' ? scratch.path() + target.substr(1) : target;
      // A link directly in the scratch directory has an empty parent path; the current directory
      // stands in for it.
      std::filesystem::create_directories(std::filesystem::path(link).parent_path().empty()
                                              ? "."
                                              : std::filesystem::path(link).parent_path());
      std::filesystem::create_symlink(to, link);
    }

    EXPECT_EQ(ReadDropFileLines(row.configured), std::vector<std::string>{"old"});
    // Goes through the configured name again, so the write must follow the same links and letter
    // case as the read.
    WriteDropFileLines(row.configured, {"new", "lines"});

    EXPECT_EQ(scratch.Read(row.bbsFile), "new\r\nlines\r\n");
    struct stat info {};
    ASSERT_EQ(stat(bbsFile.c_str(), &info), 0);
    // The mask leaves the permission bits and removes the file type that st_mode also carries.
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the file keeps its permissions";
    for (const auto& [link, target] : row.links) {
      // Replacing a file by renaming a new one over the configured name would turn the link into a
      // plain file and leave the BBS's own copy old.
      EXPECT_TRUE(std::filesystem::is_symlink(link)) << link << " is still a link";
    }
    size_t entries = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path())) {
      // Counts names that start with a dot, the form a leftover temporary file would have.
      entries += entry.path().filename().string().starts_with(".") ? 1 : 0;
    }
    EXPECT_EQ(entries, 0u) << "no temporary file is left behind";
  }
}

// Two files whose names differ only in letter case: the one the sysop named
// is read and written back, the other left alone; failing that, the one
// that matches ignoring case.
TEST_F(CallerInfoTest, TheDropFileAsNamedWinsOverItsOtherSpellings) {
  struct Case {
    int line;
    const char* rule;
    std::string configured;  // configuration line 1
    std::vector<std::string> files;
    // The one file that must be both read and written back.
    std::string used;
  };
  const Case cases[] = {
      {__LINE__, "door.sys named, beside a DOOR.SYS", "node1/door.sys",
       {"node1/door.sys", "node1/DOOR.SYS"}, "node1/door.sys"},
      {__LINE__, "DOOR.SYS named, beside a door.sys", "node1/DOOR.SYS",
       {"node1/door.sys", "node1/DOOR.SYS"}, "node1/DOOR.SYS"},
      {__LINE__, "the folder as named too", "Node1/door.sys",
       {"Node1/door.sys", "Node1/DOOR.SYS", "NODE1/door.sys"}, "Node1/door.sys"},
      {__LINE__, "only another spelling there", "node1/Door.Sys", {"node1/DOOR.SYS"}, "node1/DOOR.SYS"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    ScratchDirectory scratch;
    // Each file holds its own name, so the line that is read tells which file was opened.
    for (const std::string& file : row.files) scratch.Write(file, file + "\r\n");
    caller.dropFileLine = row.configured;
    caller.dropFileOrigin = "configuration line 1";
    // The path in capitals no longer shows how the sysop spelled it. Only dropFileLine does, and
    // the choice between door.sys and DOOR.SYS has to come from there.
    caller.dropFilePath = UpperCase(row.configured);
    EXPECT_EQ(ReadDropFileLines(caller.dropFilePath), std::vector<std::string>{row.used});
    WriteDropFileLines(caller.dropFilePath, {"written back"});
    for (const std::string& file : row.files) {
      // Every file is checked, so writing to the wrong spelling fails twice: the used file is
      // unchanged and another one is not.
      EXPECT_EQ(scratch.Read(file), file == row.used ? "written back\r\n" : file + "\r\n") << file;
    }
  }
}

TEST_F(CallerInfoTest, NewDropFileGetsTheUmasksMode) {
  ScratchDirectory scratch;
  // A new file starts from 0666, and the umask 027 takes away group write and all access for
  // others: 0640.
  mode_t old = umask(027);
  WriteDropFileLines("DOOR.SYS", {"x"});
  // The umask belongs to the whole process, so it is put back before any check can leave the test.
  umask(old);
  struct stat info {};
  ASSERT_EQ(stat((scratch.path() + "/DOOR.SYS").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(CallerInfoTest, ReadErrorBeepsShowsThePathLocallyWaitsAndEnds) {
  // The pause is there for someone to read the message, so it depends on a sysop being present.
  KeyboardUseInjectedSysop(true);  // a sysop watches
  double before = NowSeconds();
  ::testing::internal::CaptureStderr();
  // The arguments are the path, the pause in seconds and the reason. RunUntilExit hands back the
  // exit status, so the test goes on after the program's end.
  int status = RunUntilExit([] { EndWithReadError("C:\\BBS\\DOOR.SYS", 2, "too short"); });
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(localScreen.bellCount, 1);
  EXPECT_EQ(ScreenRowText(1), "Error reading C:\\BBS\\DOOR.SYS");
  EXPECT_EQ(localScreen.row, 2) << "the line is ended";
  EXPECT_NEAR(NowSeconds() - before, 2, 0.1);
  // The caller gets nothing: the error is shown on the local screen and on standard error only.
  EXPECT_EQ(SerialTakeOutput(), "");
  // The reason goes to standard error alone. No origin stands in brackets, because the reset
  // record holds none.
  EXPECT_EQ(said, "caller-info-test: C:\\BBS\\DOOR.SYS: too short\n");
}

TEST_F(CallerInfoTest, ReadErrorNamesTheFileAsTheSysopWroteItAndPausesOnlyForASysop) {
  KeyboardUseInjectedSysop(false);  // nobody watches
  caller.dropFileLine = "/bbs/Node1/door.sys";  // configuration line 1 as written
  caller.dropFileOrigin = "configuration line 1";
  double before = NowSeconds();
  ::testing::internal::CaptureStderr();
  // The path arrives in capitals, but both messages must show the spelling from the record, and
  // standard error adds where it was configured.
  int status = RunUntilExit([] { EndWithReadError("/BBS/NODE1/DOOR.SYS", 3, "too short"); });
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ScreenRowText(1), "Error reading /bbs/Node1/door.sys");
  EXPECT_EQ(said, "caller-info-test: /bbs/Node1/door.sys (configuration line 1): too short\n");
  // Three seconds were asked for and none may pass, so an unattended run is not held up.
  EXPECT_NEAR(NowSeconds() - before, 0, 0.01) << "no sysop's terminal: no pause";
}

}  // namespace
