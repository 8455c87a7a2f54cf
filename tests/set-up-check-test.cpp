// The set-up check run in-process, for what a real machine cannot be made
// to show on demand: a door folder's disk that is nearly full (the disk-full
// test switch stands in for it). The check's other lines are judged end to
// end, as the sysop runs it, in e2e/set-up-test.cpp.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>

#include <vantor/core.h>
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

}  // namespace
