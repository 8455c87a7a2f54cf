// The drop-file kind by the end of its path, the readers' error trap, and
// the USERINFO.DAT pair: its DOOR.SYS read first and written last.
#include <gtest/gtest.h>

#include <string>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

class DropFileKindsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }
};

struct KindRow {
  int line;
  const char* path;
  DropFileKind want;
};

const KindRow kKinds[] = {
    {__LINE__, "C:\\BBS\\DOOR.SYS", DropFileKind::DoorSys},
    {__LINE__, "/bbs/node1/door.sys", DropFileKind::DoorSys},          // lower case
    {__LINE__, "MYDOOR.SYS", DropFileKind::DoorSys},                   // only the end counts
    {__LINE__, "/bbs/node1/door32.sys", DropFileKind::Door32Sys},      // before DOOR.SYS
    {__LINE__, "DOOR32.SYS", DropFileKind::Door32Sys},
    {__LINE__, "C:\\PCB\\PCBOARD.SYS", DropFileKind::PcboardSys},
    {__LINE__, "C:\\PCB\\USERS.SYS", DropFileKind::UsersSys},
    {__LINE__, "CALLINFO.BBS", DropFileKind::CallInfoBbs},
    {__LINE__, "/wwiv/chain.txt", DropFileKind::ChainTxt},
    {__LINE__, "C:\\RA\\DORINFO1.DEF", DropFileKind::DorInfoDef},
    {__LINE__, "C:\\RA\\DORINFO3.DEF", DropFileKind::DorInfoDef},
    {__LINE__, "C:\\RA\\DORINFO.DEF", DropFileKind::DorInfoDef},       // no node digit
    {__LINE__, "dorinfo2.def", DropFileKind::DorInfoDef},
    {__LINE__, "DORINFO1.TXT", DropFileKind::DorInfoDef},              // "DORINFO" in the last 12
    {__LINE__, "C:\\DORINFO\\X.DEF", DropFileKind::None},              // too far from the end
    {__LINE__, "SFDOORS.DAT", DropFileKind::SfdoorsDat},
    {__LINE__, "C:\\BBS\\USERINFO.DAT", DropFileKind::UserinfoDat},
    {__LINE__, "C:\\BBS\\USER.SYS", DropFileKind::None},
    {__LINE__, "DOOR.SYS.BAK", DropFileKind::None},
    {__LINE__, "", DropFileKind::None},
};

TEST_F(DropFileKindsTest, KindByThePathsEnd) {
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.path);
    EXPECT_EQ(DropFileKindForPath(UpperCase(row.path)), row.want);
  }
}

TEST_F(DropFileKindsTest, DoorSysBesideUserinfo) {
  EXPECT_EQ(DoorSysBesideUserinfo("C:\\BBS\\USERINFO.DAT"), "C:\\BBS\\DOOR.SYS");
  EXPECT_EQ(DoorSysBesideUserinfo("USERINFO.DAT"), "DOOR.SYS");
}

TEST_F(DropFileKindsTest, WithoutAKindNothingIsWritten) {
  EXPECT_FALSE(WriteDropFile({}));
}

// Every kind's reader is behind the trap: a missing file reaches
// ReportErrorAndEnd and its VANTOR.ERR line.
TEST_F(DropFileKindsTest, MissingFileOfEveryKindReachesTheErrorTrap) {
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
    ScratchDirectory scratch;
    caller.dropFilePath = name;
    EXPECT_EQ(RunUntilExit([kind] { ReadDropFile(kind); }), 1);
    EXPECT_NE(scratch.Read("VANTOR.ERR").find("ERROR #  53 "), std::string::npos);
    EXPECT_NE(ScreenRowText(2).find("File not found"), std::string::npos) << ScreenRowText(2);
  }
}

TEST_F(DropFileKindsTest, UserinfoDatIsReadOnTopOfItsDoorSys) {
  ScratchDirectory scratch;
  scratch.Write("node2/door.sys", FixtureBytes("dropfiles/userinfo-door.sys"));
  scratch.Write("node2/userinfo.dat", FixtureBytes("dropfiles/USERINFO.DAT"));
  caller.dropFilePath = "NODE2\\USERINFO.DAT";
  ReadDropFile(DropFileKindForPath(caller.dropFilePath));

  EXPECT_EQ(caller.dropFileKind, DropFileKind::UserinfoDat);
  EXPECT_EQ(caller.dropFilePath, "NODE2\\USERINFO.DAT") << "restored after the DOOR.SYS";
  EXPECT_EQ(caller.userName, "JANE CALLER") << "USERINFO.DAT's name over DOOR.SYS's";
  EXPECT_EQ(caller.aliasName, "JC");
  EXPECT_EQ(caller.securityLevel, 30) << "from DOOR.SYS";
  EXPECT_EQ(caller.nodeNumber, 4) << "from DOOR.SYS";
  EXPECT_EQ(caller.comPort, 1) << "from DOOR.SYS";
  EXPECT_EQ(caller.connectSpeed, "9600");
  EXPECT_EQ(caller.logonTimeText, "10:15");
}

TEST_F(DropFileKindsTest, UserinfoDatIsWrittenOnlyAfterTheLogoffCommandItsDoorSysAlways) {
  ScratchDirectory scratch;
  std::string userinfo = FixtureBytes("dropfiles/USERINFO.DAT");
  scratch.Write("DOOR.SYS", FixtureBytes("dropfiles/userinfo-door.sys"));
  scratch.Write("USERINFO.DAT", userinfo);
  caller.dropFilePath = "USERINFO.DAT";
  ReadDropFile(DropFileKind::UserinfoDat);
  caller.timeLeft = 33;
  EXPECT_TRUE(WriteDropFile({}));

  EXPECT_EQ(scratch.Read("USERINFO.DAT"), userinfo) << "left as it was";
  std::vector<std::string> doorSys = SplitTextLines(scratch.Read("DOOR.SYS"));
  ASSERT_EQ(doorSys.size(), 52u);
  EXPECT_EQ(doorSys[1], "9600") << "line 2 as DOOR.SYS had it";
  EXPECT_EQ(doorSys[9], "JANE CALLER") << "USERINFO.DAT's name";
  EXPECT_EQ(doorSys[18], "33");
  EXPECT_EQ(doorSys[35], "JC");
  EXPECT_EQ(doorSys[37], "Y");
  EXPECT_EQ(doorSys[38], "Y");
  EXPECT_EQ(doorSys[43], "10:15");
  EXPECT_EQ(caller.dropFilePath, "USERINFO.DAT");

  caller.userInfoWriteBack = 1;
  caller.userInfoLine16 = "Y";
  caller.timeLeft = 31;
  EXPECT_TRUE(WriteDropFile({}));
  std::vector<std::string> written = SplitTextLines(scratch.Read("USERINFO.DAT"));
  ASSERT_EQ(written.size(), 18u);
  EXPECT_EQ(written[7], "31");
  EXPECT_EQ(written[15], "Y");
  EXPECT_EQ(SplitTextLines(scratch.Read("DOOR.SYS"))[18], "31");
}

}  // namespace
