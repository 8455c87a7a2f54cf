// The set-up check run in-process, for what a real machine cannot be made
// to show on demand: a door folder's disk that is nearly full (the disk-full
// test switch stands in for it); and, kind by kind, that the check and the
// start-up's reader give one verdict on the same drop file. The check's other lines are judged end to
// end, as the sysop runs it, in e2e/set-up-test.cpp.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>

#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

TEST(SetUpCheckTest, TooLittleRoomOnTheDoorFoldersDiskIsAProblem) {
  const struct {
    int line;
    int64_t bytesLeft;  // the disk-full switch; -1: off, the real disk
    int status;
    std::string says;
  } rows[] = {
      {__LINE__, 100 * 1024, 1,
       "PROBLEM  free space: 100 kB and "},  // far less than the door needs to be safe
      {__LINE__, 0, 1, "PROBLEM  free space: 0 kB and "},
      {__LINE__, 2 * 1024 * 1024, 0, "OK       free space: 2048 kB for this user on the door folder's disk\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line);
    ResetDoorState();
    ScratchDirectory scratch;
    scratch.Write("door.cfg", CrLfJoined({"DOOR.SYS", "BBS", "Jane", "Doe"}));
    scratch.Write("DOOR.SYS", CrLfJoined(DoorSysLines()));
    door.configFilePath = "door.cfg";
    FailFileWritesAfter(row.bytesLeft, ENOSPC);
    int status = -1;
    const std::string out = OutputOf(STDOUT_FILENO, [&] { status = CheckDoorSetUp(); });
    ResetFileFaults();
    EXPECT_EQ(status, row.status) << out;
    EXPECT_NE(out.find(row.says), std::string::npos) << out;
  }
}

// Every drop-file kind, walked through its one table row: the name the
// check gives it is one the start-up's name rule takes for that kind, and a
// file one byte short of its least size is a problem to the check and the
// end of the door to the reader start-up runs.
TEST(SetUpCheckTest, TheCheckAndTheStartUpGiveOneVerdictOnEachKind) {
  const struct {
    int line;
    DropFileKind kind;
    const char* file;  // a name of that kind in the scratch folder
  } rows[] = {
      {__LINE__, DropFileKind::DoorSys, "DOOR.SYS"},         {__LINE__, DropFileKind::Door32Sys, "DOOR32.SYS"},
      {__LINE__, DropFileKind::PcboardSys, "PCBOARD.SYS"},   {__LINE__, DropFileKind::UsersSys, "USERS.SYS"},
      {__LINE__, DropFileKind::CallInfoBbs, "CALLINFO.BBS"}, {__LINE__, DropFileKind::ChainTxt, "CHAIN.TXT"},
      {__LINE__, DropFileKind::DorInfoDef, "DORINFO1.DEF"},  {__LINE__, DropFileKind::SfdoorsDat, "SFDOORS.DAT"},
      {__LINE__, DropFileKind::UserinfoDat, "USERINFO.DAT"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << ": " << row.file);
    const std::string name(DropFileKindName(row.kind));
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(DropFileKindForPath(name), row.kind) << name;
    EXPECT_EQ(DropFileKindForPath(row.file), row.kind);
    const int64_t least = DropFileMinimumBytes(row.kind);
    if (least == 0) continue;  // the reader has no least size: nothing to compare

    ResetDoorState();
    ScratchDirectory scratch;
    scratch.Write("door.cfg", CrLfJoined({row.file, "BBS", "Jane", "Doe"}));
    scratch.Write(row.file, std::string(size_t(least - 1), '1'));
    door.configFilePath = "door.cfg";
    int status = -1;
    const std::string out = OutputOf(STDOUT_FILENO, [&] { status = CheckDoorSetUp(); });
    EXPECT_EQ(status, 1) << out;
    std::string joined = out;  // the report's lines as one, without their wrapping
    for (size_t at; (at = joined.find("\n         ")) != std::string::npos;) joined.replace(at, 10, " ");
    EXPECT_NE(joined.find("PROBLEM  drop file " + std::string(row.file) + " (configuration line 1), a " + name +
                       ": shorter than " + std::to_string(least) + " bytes"),
              std::string::npos)
        << out;

    ResetDoorState();
    EXPECT_EQ(RunUntilExit([&] { ReadDropFile(row.kind, row.file); }), 1) << "the start-up's reader ends the door";
  }
}

}  // namespace
