// A PCBoard call from start to end: the test door started on a stdio pty,
// as PCBoard starts a door, once with PCBOARD.SYS (and PCBOARD.DAT and the
// user file beside it) and once with USERS.SYS (and the PCBOARD.SYS beside
// it). The caller leaves back to the BBS ("N") or logs off ("G"), and the
// files PCBoard reads afterwards are checked byte by byte: PCBOARD.SYS
// rewritten in place with the time left or as the log-off record, the
// callers-log entry, USERS.SYS with its written-back fields.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "support/pcboard-files.h"
#include "support/pty-caller.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

const std::string E = "\x1b";
constexpr int kMinutesLeft = 45;
constexpr int kMinutesBeforeTheDoor = 20;  // the caller logged on 20 minutes ago
constexpr int kMinutesToday = 20;          // USERS.SYS offset 220, low half

// PCBoard's files for JOHN DOE, user record 2, remote at 14400 on node 3
// (COM1, which is the door's standard input and output).
struct PcboardFiles {
  std::string pcboardSys;
  std::string usersSys;
};

// Writes the files PCBoard leaves for the door and gives them back as written.
PcboardFiles MakePcboardFiles(const ScratchDirectory& scratch) {
  PcboardFiles files;
  std::string& sys = files.pcboardSys;
  sys = PcboardSysRecord();  // its minutes used, as PCBoard counted them, are recomputed
  PutInt16(sys, 52, (MinuteOfDay() - kMinutesBeforeTheDoor + 1440) % 1440);
  PutInt16(sys, 109, kMinutesLeft);
  sys[125] = '1';
  scratch.Write("pcb/pcboard.sys", sys);

  scratch.Write("pcb/PCBOARD.DAT", PcboardDat());

  std::string user(400, ' ');
  PutText(user, 0, "JOHN DOE");
  PutText(user, 87, "931220");
  user[107] = char(110);
  scratch.Write("pcb/users", std::string(400, 'x') + user);

  files.usersSys = UsersSysRecordFor({"JOHN DOE", "", "", "", "", 'Z', 110, 57, 24});
  PutInt32(files.usersSys, 220, 0x00050000 + kMinutesToday);  // the high half is PCBoard's
  scratch.Write("pcb/users.sys", files.usersSys);
  return files;
}

uint64_t InodeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? uint64_t(info.st_ino) : 0;
}

struct CallCase {
  int line;
  const char* name;  // the case's name in the test list
  const char* kind;
  const char* dropFile;  // configuration line 1
  const char* leaveWith;
};

const CallCase kCalls[] = {
    {__LINE__, "PcboardSysBackToTheBbs", "PCBOARD.SYS, back to the BBS", "PCB\\PCBOARD.SYS", "N"},
    {__LINE__, "PcboardSysLoggedOff", "PCBOARD.SYS, logged off", "PCB\\PCBOARD.SYS", "G"},
    {__LINE__, "UsersSysBackToTheBbs", "USERS.SYS, back to the BBS", "PCB\\USERS.SYS", "N"},
    {__LINE__, "UsersSysLoggedOff", "USERS.SYS, logged off", "PCB\\USERS.SYS", "G"},
};

// A failing case is named by its kind, not by its bytes.
void PrintTo(const CallCase& call, std::ostream* out) { *out << call.kind; }

class PcboardCallTest : public ::testing::TestWithParam<CallCase> {};

TEST_P(PcboardCallTest, DropFilesAndCallersLogAfterTheCall) {
  const CallCase& row = GetParam();
  SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.kind);
  bool usersSys = std::string(row.dropFile).ends_with("USERS.SYS");
  bool logoff = std::string(row.leaveWith) == "G";
  ScratchDirectory scratch;
  PcboardFiles files = MakePcboardFiles(scratch);
  uint64_t inode = InodeOf(scratch.path() + "/pcb/pcboard.sys");
  std::string dateBefore = DateFromClockDate(DateText());

  DoorProcess door(TestDoorLaunch(scratch, row.dropFile));
  PtyEnd& line = door.caller();
  ASSERT_TRUE(line.WaitFor(E + "[6n")) << line.Output() << door.Stderr();
  line.Send(E + "[1;1R");
  ASSERT_TRUE(line.WaitFor("Your name: ")) << line.Output();
  line.Send("Pat\r");
  ASSERT_TRUE(line.WaitFor("Hello, Pat"));
  ASSERT_TRUE(line.WaitFor("Leave with (Y/N/G): "));
  line.Mark();
  line.Send(row.leaveWith);
  ASSERT_EQ(door.WaitExit(), 0) << door.Stderr();
  std::string dateAfter = DateFromClockDate(DateText());

  // PCBOARD.SYS: changed in place, never replaced, and as long as before.
  std::string pcboardSys = scratch.Read("pcb/pcboard.sys");
  ASSERT_EQ(pcboardSys.size(), 128u);
  EXPECT_EQ(InodeOf(scratch.path() + "/pcb/pcboard.sys"), inode) << "rewritten in place";
  // A minute boundary may pass during the call: one minute more, one less.
  int used = 0;
  if (logoff) {
    EXPECT_EQ(pcboardSys, "-1 0 0-1" + std::string(120, ' ')) << "the log-off record";
    EXPECT_NE(line.SinceMark().find("Thanks for calling, JOHN!"), std::string::npos)
        << line.SinceMark();
  } else {
    used = Int16At(pcboardSys, 54);
    int left = Int16At(pcboardSys, 109);
    EXPECT_TRUE(used >= kMinutesBeforeTheDoor && used <= kMinutesBeforeTheDoor + 2) << used;
    EXPECT_TRUE(left == kMinutesLeft || left == kMinutesLeft - 1) << left;
    std::string want = files.pcboardSys;
    PutInt16(want, 54, used);
    PutInt16(want, 109, left);
    EXPECT_EQ(pcboardSys, want) << "every other byte as PCBoard wrote it";
  }

  // The callers log of node 3: the four 64-byte lines of a log-off, a remote
  // call of either kind; nothing when the caller went back to the BBS.
  bool logExists = PathExists(scratch.path() + "/pcb/CALLER3");
  EXPECT_EQ(logExists, logoff);
  if (logExists) {
    std::vector<std::string> log = SplitTextLines(scratch.Read("pcb/CALLER3"));
    ASSERT_EQ(log.size(), 4u);
    for (const std::string& entry : log) EXPECT_EQ(entry.size(), 62u) << "[" << entry << "]";
    auto padded = [](std::string text) {
      text.resize(62, ' ');
      return text;
    };
    EXPECT_EQ(log[0], padded("      Logged off from (Test Door)"));
    EXPECT_TRUE(log[1] == padded("      Minutes Used: 20") ||
                log[1] == padded("      Minutes Used: 21") ||
                log[1] == padded("      Minutes Used: 22"))
        << log[1];
    std::string date = log[2].substr(0, 8);
    EXPECT_TRUE(date == dateBefore || date == dateAfter) << log[2];
    EXPECT_EQ(log[2].substr(8, 2), " (");
    EXPECT_EQ(log[2].substr(12, 1), ":");
    EXPECT_EQ(log[2].substr(15), padded(") (3) JOHN DOE Off Normally").substr(0, 47));
    EXPECT_EQ(log[3], std::string(62, '*'));
    EXPECT_EQ(scratch.Read("pcb/CALLER3").size(), 4u * 64);
  }

  // USERS.SYS: only its marked fields change; the minutes today grow by the
  // minutes in the door, their high half stays PCBoard's.
  std::string usersSysFile = scratch.Read("pcb/users.sys");
  if (!usersSys) {
    EXPECT_EQ(usersSysFile, files.usersSys) << "USERS.SYS belongs to the other kind";
    return;
  }
  ASSERT_EQ(usersSysFile.size(), 258u);
  int today = Int16At(usersSysFile, 220);
  EXPECT_TRUE(today == kMinutesToday || today == kMinutesToday + 1) << today;
  std::string want = files.usersSys;
  want[39] = char(1);
  PutInt16(want, 220, today);
  PutInt32(want, 250, -1);  // sign-extended
  PutInt32(want, 254, 3);
  EXPECT_EQ(usersSysFile, want);
}

INSTANTIATE_TEST_SUITE_P(BothKindsBothWaysOut, PcboardCallTest, ::testing::ValuesIn(kCalls),
                         [](const testing::TestParamInfo<CallCase>& call) {
                           return std::string(call.param.name);
                         });

}  // namespace
