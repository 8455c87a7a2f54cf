// The error trap: the message table, the local-only report, both forms of
// the VANTOR.ERR line byte for byte, the banner of the framework's trap and
// its pause (only where a sysop sees it), a log that cannot be written, and
// the sysop's line on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

// All a caller on the line learns of a failure.
const std::string kCallerLine = "\r\nThe door has a problem; the sysop has been told.\r\n";

// Gives each test a fresh door state, a remote caller and a fixed clock. Some table tests call
// SetUp again for each row, so it has to undo whatever the row before left behind, and anything a
// row arranges must come after that call.
class ErrorTrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    UseRemoteCaller("2400");
    // 10:50:17.5; the report's two seconds bring the log line to 10:50:19.
    UseTestClock(2026, 12, 21, 10 * 3600 + 50 * 60 + 17.5);
  }
  ScratchDirectory scratch;
};

TEST(ErrorMessageTest, SpeaksTheLogsVocabulary) {
  struct Case {
    int line;
    int number;
    const char* message;
  };
  const Case cases[] = {
      {__LINE__, 1, "NEXT without FOR"},
      {__LINE__, 5, "Illegal Function Call"},
      {__LINE__, 11, "Division by Zero"},
      {__LINE__, 50, "FIELD overflow"},
      {__LINE__, 52, "Bad File Number"},      // capitals as they always were
      {__LINE__, 64, "Bad file name"},
      {__LINE__, 55, "File already OPEN"},
      {__LINE__, 58, "File Already Exists"},
      {__LINE__, 53, "File not found"},
      {__LINE__, 61, "Disk Full"},
      {__LINE__, 63, "Bad record number"},
      {__LINE__, 75, "Path/File access error"},
      {__LINE__, 76, "Path not found"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(ErrorMessage(ErrorNumber(row.number)), row.message);
  }
  // Numbers outside the table.
  for (int number : {0, 8, 12, 25, 51, 77, -1, 1000}) {
    // Numbers in the gaps and past both ends fall back to one text rather than a neighbour's: 51
    // lies between 50 and 52, which have messages, and 77 follows 76, the highest in the rows
    // above.
    EXPECT_EQ(ErrorMessage(ErrorNumber(number)), "Undefined error") << number;
  }
}

struct LogCase {
  int line;
  int number;
  int where;
  std::string logLine;
};

TEST_F(ErrorTrapTest, AppendsTheFullLineAndEndsWithoutWritingBack) {
  const LogCase cases[] = {
      {__LINE__, 53, 0, "Vantor: ERROR #  53  in Line 0  ON 12-21-2026 AT 10:50:19\r\n"},
      {__LINE__, 12, 7, "Vantor: ERROR #  12  in Line 7  ON 12-21-2026 AT 10:50:19\r\n"},
      {__LINE__, 70, -3, "Vantor: ERROR #  70  in Line-3  ON 12-21-2026 AT 10:50:19\r\n"},
  };
  for (const LogCase& row : cases) {
    SCOPED_TRACE(row.line);
    // A folder of its own for each row: the log is appended to, so in a shared one the second row
    // would read two lines where it expects one.
    ScratchDirectory here;
    // Sets the clock back to 10:50:17.5. The row before has used up two seconds, and without this
    // its successor would log 10:50:21.
    SetUp();
    caller.dropFileKind = DropFileKind::DoorSys;
    caller.dropFilePath = "DOOR.SYS";
    // RunUntilExit gives the exit status, or -1 when the call returns without ending the program,
    // so 1 also proves that the report does not come back.
    EXPECT_EQ(RunUntilExit([&] { ReportErrorAndEnd(ErrorNumber(row.number), row.where); }), 1);
    EXPECT_EQ(here.Read("VANTOR.ERR"), row.logLine);
    EXPECT_FALSE(PathExists("DOOR.SYS")) << "the drop file is not written back";
  }
}

TEST(SignedNumberTextTest, BlankOrMinusDigitsAndOneBlank) {
  // The blanks around the digits are why the log shows two on either side of an error number: "#
  // ", " 53 " and " in" join to "#  53  in".
  EXPECT_EQ(SignedNumberText(53), " 53 ");
  EXPECT_EQ(SignedNumberText(0), " 0 ");
  EXPECT_EQ(SignedNumberText(-5), "-5 ");
}

TEST_F(ErrorTrapTest, TwoFailuresAppendTwoLines) {
  scratch.Write("VANTOR.ERR", "Vantor: ERROR #  61  ON 12-20-2026 AT 09:00:00\r\n");
  EXPECT_EQ(RunUntilExit([] { ReportErrorAndEnd(kErrFileNotFound, 0); }), 1);
  // The clock is not reset between the two: 17.5 plus 2 is 19.5, logged as :19, and 2 more make
  // 21.5, logged as :21. Fractions of a second are dropped, not rounded.
  EXPECT_EQ(RunUntilExit([] { ReportErrorAndEnd(kErrInputPastEnd, 4); }), 1);
  EXPECT_EQ(scratch.Read("VANTOR.ERR"),
            "Vantor: ERROR #  61  ON 12-20-2026 AT 09:00:00\r\n"
            "Vantor: ERROR #  53  in Line 0  ON 12-21-2026 AT 10:50:19\r\n"
            "Vantor: ERROR #  62  in Line 4  ON 12-21-2026 AT 10:50:21\r\n");
}

TEST_F(ErrorTrapTest, ShowsTheMessageLocallyOnlyAlsoWithTheDisplayOff) {
  caller.screenDisplay = 0;
  ScreenSetWindow(1, 23);
  ScreenMoveCursor(4, 10);
  EXPECT_EQ(RunUntilExit([] { ReportErrorAndEnd(kErrFileNotFound, 0); }), 1);
  EXPECT_EQ(SerialTakeOutput(), kCallerLine) << "the caller gets one line, nothing of the failure";
  EXPECT_EQ(ScreenRowText(5), "File not found  Aborting.......");
  // The error text is 14 characters, columns 1 to 14, in 12 on 0 with the blink bit (0x80) set.
  // Two blanks, "Aborting" and seven dots are the 17 that follow, columns 15 to 31, in plain
  // bright white.
  for (int col = 1; col <= 14; ++col) EXPECT_EQ(ScreenReadCell(5, col).attr, 0x8c) << col;
  for (int col = 15; col <= 31; ++col) EXPECT_EQ(ScreenReadCell(5, col).attr, 0x0f) << col;
  EXPECT_EQ(localScreen.bellCount, 2);
}

// The caller's one line goes only where a caller is still on the line.
TEST_F(ErrorTrapTest, TheCallerHearsOfTheFailureOnlyOnALiveLine) {
  struct Case {
    int line;
    const char* rule;
    std::function<void()> arrange;
    std::string sent;
  };
  const Case cases[] = {
      {__LINE__, "a caller on the line", [] {}, kCallerLine},
      {__LINE__, "a local call", [] { caller.isLocal = 1; }, ""},
      {__LINE__, "a caller who has hung up", [] { SerialDropCarrier(); }, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    ScratchDirectory here;
    SetUp();
    row.arrange();
    EXPECT_EQ(RunUntilExit([] { ReportErrorAndEnd(kErrPermissionDenied, 0); }), 1);
    EXPECT_EQ(SerialTakeOutput(), row.sent);
  }
}

TEST_F(ErrorTrapTest, UndefinedErrorKeepsItsNumberInTheLog) {
  EXPECT_EQ(RunUntilExit([] { ReportErrorAndEnd(ErrorNumber(12), 0); }), 1);  // outside the table
  EXPECT_EQ(ScreenRowText(2), "Undefined error  Aborting.......");
  EXPECT_EQ(scratch.Read("VANTOR.ERR").substr(0, 21), "Vantor: ERROR #  12  ");
}

TEST_F(ErrorTrapTest, ALogThatCannotBeWrittenIsReportedOnStandardError) {
  // A directory cannot be opened for writing even by root, whereas a file without write permission
  // would not stop tests that run as root.
  ASSERT_EQ(mkdir("VANTOR.ERR", 0755), 0);  // a directory in the log's place
  ::testing::internal::CaptureStderr();
  int status = RunUntilExit([] { ReportErrorAndEnd(kErrFileNotFound, 0); });
  std::string said = ::testing::internal::GetCapturedStderr();
  // Status 2 tells a failure that could not be logged from the usual 1.
  EXPECT_EQ(status, 2);
  EXPECT_NE(said.find("VANTOR.ERR"), std::string::npos) << said;
  EXPECT_NE(said.find("Vantor: ERROR #  53  in Line 0  ON 12-21-2026 AT 10:50:19"),
            std::string::npos)
      << said;
}

// The banner's cells: full blocks in 12 on 0 inside rows 8-15, columns
// 15-62, and nothing else on the screen but the message below.
void ExpectBanner() {
  int blocks = 0;
  for (int row = 1; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) {
      Cell cell = ScreenReadCell(row, col);
      if (cell.ch != 219) continue;
      ++blocks;
      EXPECT_EQ(cell.attr, 0x0c);
      EXPECT_TRUE(row >= 8 && row <= 15 && col >= 15 && col <= 62) << row << "," << col;
    }
  }
  // A floor well under the 384 cells of the 8 by 48 area, so the shape of the letters may change
  // without breaking this.
  EXPECT_GT(blocks, 6 * 8) << "six letters, several pixels each";
}

TEST_F(ErrorTrapTest, FrameworkTrapShowsTheBannerForFiveSeconds) {
  ShowText("Some game output", 7, 0, 0, 0, 20, 1, 0, 0, 0);
  SerialTakeOutput();
  double start = NowSeconds();
  RunTimeError error(kErrDiskFull, 9, "disk full writing SLAMBO.LOG");
  EXPECT_EQ(RunUntilExit([&] { OnFrameworkError(error); }), 1);
  // Five seconds for the banner, then the report's two. The log line below is stamped after both:
  // 10:50:17.5 plus 7 is 10:50:24.5.
  EXPECT_NEAR(NowSeconds() - start, 5 + 2, 0.1);
  ExpectBanner();
  EXPECT_EQ(ScreenRowText(20), "") << "the text window was cleared";
  EXPECT_EQ(scratch.Read("VANTOR.ERR"), "Vantor: ERROR #  61  in Line 9  ON 12-21-2026 AT 10:50:24\r\n");
  EXPECT_EQ(SerialTakeOutput(), kCallerLine);
}

TEST_F(ErrorTrapTest, ALocalKeyEndsTheBannersPause) {
  struct Case {
    int line;
    bool trapped;
  };
  for (const Case& row : {Case{__LINE__, false}, Case{__LINE__, true}}) {
    SCOPED_TRACE(row.line);
    ScratchDirectory here;
    SetUp();
    // The key is already waiting when the trap starts, so the banner's five seconds shrink to
    // none.
    if (row.trapped) {
      KeyboardInjectTrapped(TrappedKey::F8);  // taken as a key: no event is served
    } else {
      KeyboardInjectKey(" ");
    }
    double start = NowSeconds();
    EXPECT_EQ(RunUntilExit([] { OnFrameworkError(RunTimeError(kErrFileNotFound, 0, "x")); }), 1);
    EXPECT_NEAR(NowSeconds() - start, 2, 0.1) << "only the report's own two seconds";
  }
}

TEST_F(ErrorTrapTest, TheCallersBytesDoNotShortenThePause) {
  SerialScriptInput("hello");
  SerialDropCarrier();
  double start = NowSeconds();
  EXPECT_EQ(RunUntilExit([] { OnFrameworkError(RunTimeError(kErrDeviceIoError, 0, "x")); }), 1);
  EXPECT_NEAR(NowSeconds() - start, 5 + 2, 0.1);
}

TEST_F(ErrorTrapTest, WithoutASysopsTerminalTheScreenIsDrawnButNobodyWaitsForIt) {
  KeyboardUseInjectedSysop(false);  // under a BBS with no sysop's terminal named
  double start = NowSeconds();
  EXPECT_EQ(RunUntilExit([] { OnFrameworkError(RunTimeError(kErrFileNotFound, 0, "x")); }), 1);
  EXPECT_NEAR(NowSeconds() - start, 0, 0.01) << "no banner pause, no message pause";
  ExpectBanner();
  EXPECT_EQ(ScreenRowText(24), "");
  EXPECT_EQ(scratch.Read("VANTOR.ERR").substr(0, 21), "Vantor: ERROR #  53  ") << "still logged";
}

TEST_F(ErrorTrapTest, EveryReportLeavesOneLineOnStandardErrorWithTheFileAsTheSysopWroteIt) {
  // The names as the sysop spelled them. A failing path is matched to them ignoring letter case,
  // and the report prints this spelling with its origin; a file beside the drop file borrows only
  // the folder part, /bbs/Node1/.
  caller.dropFileLine = "/bbs/Node1/door.sys";
  caller.dropFileOrigin = "configuration line 1";
  door.configFilePath = "cfg/slambo1.cfg";
  const struct {
    int line;
    std::function<void()> report;
    std::string said;
  } rows[] = {
      {__LINE__, [] { ThrowFileError(ENOENT, "/bbs/node1/DOOR.SYS"); },  // resolved and upper-cased
       "error-trap-test: /bbs/Node1/door.sys (configuration line 1): No such file or directory\n"},
      {__LINE__, [] { ThrowFileError(ENOENT, "/BBS/NODE1/PCBOARD.DAT"); },  // beside the drop file
       "error-trap-test: /bbs/Node1/PCBOARD.DAT (beside the drop file of configuration line 1): No such "
       "file or directory\n"},
      {__LINE__, [] { ThrowFileProblem(kErrInputPastEnd, "CFG/SLAMBO1.CFG", "3 lines, 4 needed"); },
       "error-trap-test: cfg/slambo1.cfg (configuration file): 3 lines, 4 needed\n"},
      {__LINE__, [] { ThrowFileError(EACCES, "USERS/JOE.USR"); },  // a file the door names itself
       "error-trap-test: USERS/JOE.USR: Permission denied\n"},
      {__LINE__, [] { ThrowRunTimeError(kErrOverflow, "level 99999"); },  // on no file
       "error-trap-test: Overflow (level 99999)\n"},
  };
  // SetUp is not repeated here, because the rows share the names set above.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    ::testing::internal::CaptureStderr();
    int status = RunUntilExit([&] {
      // Throws and catches inside the call, so the report is made from within a handler. A row
      // that throws nothing lets the call return, and RunUntilExit's -1 then fails the status
      // check.
      try {
        row.report();
      } catch (const RunTimeError& error) {
        ReportErrorAndEnd(error);
      }
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.said);
  }
}

}  // namespace
