// USERINFO.DAT's own 18 lines, read on top of a DOOR.SYS and written back
// after the game's log-off command, and a file cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "support/drop-file-rows.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

// Each test starts from state cleared by ResetDoorState, puts its input in a scratch directory and
// works through the global caller record. Three tests call the USERINFO.DAT reader directly, so
// they need no DOOR.SYS; the last goes through ReadDropFile, which does.
class UserinfoDatTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }
  ScratchDirectory scratch;
};

TEST_F(UserinfoDatTest, ReadsItsLinesOverTheDoorSysMembers) {
  // These values stand in for an earlier DOOR.SYS read. The name and error-correcting flag must be
  // replaced, while the security level must survive.
  caller.userName = "FROM DOOR.SYS";
  caller.errorCorrecting = 0;
  caller.securityLevel = 30;
  scratch.Write("USERINFO.DAT", FixtureBytes("dropfiles/USERINFO.DAT"));
  caller.dropFilePath = "USERINFO.DAT";
  ReadUserinfoDat();
  EXPECT_EQ(caller.dropFileKind, DropFileKind::UserinfoDat);
  EXPECT_EQ(caller.userName, "JANE CALLER");
  EXPECT_EQ(caller.connectSpeed, "9600");
  EXPECT_EQ(caller.callInfoLine27, "line 3");
  EXPECT_EQ(caller.ngAnsiText, "Y");
  EXPECT_EQ(caller.errorCorrecting, 1);
  EXPECT_EQ(caller.callTimeText, "10:15");
  EXPECT_EQ(caller.logonTimeText, "10:15");
  // Minutes since midnight, from the same 10:15 line as the two time texts: 10 * 60 + 15 = 615.
  EXPECT_EQ(caller.logonMinute, 615);
  EXPECT_EQ(caller.callInfoLine10, "line 7");
  EXPECT_EQ(caller.timeLeftAtEntry, 40);
  EXPECT_EQ(caller.userInfoLine9, "line 9");
  EXPECT_EQ(caller.usersSysWord226, 5);
  EXPECT_EQ(caller.userInfoLine11, 6);
  EXPECT_EQ(caller.userInfoLine12, "line 12");
  EXPECT_EQ(caller.userInfoLine13, 13);
  EXPECT_EQ(caller.callInfoLine36, "line 14");
  EXPECT_EQ(caller.aliasName, "JC");
  EXPECT_EQ(caller.userInfoLine16, "N");
  EXPECT_EQ(caller.userInfoLine17, 170000);
  EXPECT_EQ(caller.userInfoLine18, 180000);
  EXPECT_EQ(caller.securityLevel, 30) << "not a USERINFO.DAT line";
  EXPECT_EQ(caller.firstName, "JANE") << "of USERINFO.DAT's name, not DOOR.SYS's";
}

TEST_F(UserinfoDatTest, WritesBackTheTimeLeftAndTheLogoffLine) {
  // The lower-case name on disk differs from dropFilePath, so both the read and the write must
  // find the existing file whatever its case.
  scratch.Write("userinfo.dat", FixtureBytes("dropfiles/USERINFO.DAT"));
  caller.dropFilePath = "USERINFO.DAT";
  ReadUserinfoDat();
  caller.timeLeft = 12;
  caller.userInfoLine16 = "Y";
  caller.errorCorrecting = 0;
  WriteUserinfoDat();
  EXPECT_EQ(scratch.Read("userinfo.dat"),
            CrLfJoined({"JANE CALLER", "9600", "line 3", "Y", "N", "10:15", "line 7", "12",
                        "line 9", "5", "6", "line 12", "13", "line 14", "JC", "Y", "170000",
                        "180000"}));
}

TEST_F(UserinfoDatTest, FewerThan18LinesIsARunTimeError) {
  std::vector<std::string> lines = SplitTextLines(FixtureBytes("dropfiles/USERINFO.DAT"));
  lines.resize(17);
  scratch.Write("USERINFO.DAT", CrLfJoined(lines));
  caller.dropFilePath = "USERINFO.DAT";
  ExpectRunTimeError([&] { ReadUserinfoDat(); }, kErrInputPastEnd);
}

TEST_F(UserinfoDatTest, ItsDoorSysMustExist) {
  scratch.Write("USERINFO.DAT", FixtureBytes("dropfiles/USERINFO.DAT"));
  // Only USERINFO.DAT exists here, so the run ends with exit code 1 and logs error 53, file not
  // found.
  EXPECT_EQ(RunUntilExit([] { ReadDropFile(DropFileKind::UserinfoDat, "USERINFO.DAT"); }), 1);
  EXPECT_NE(scratch.Read("VANTOR.ERR").find("ERROR #  53 "), std::string::npos);
}

}  // namespace
