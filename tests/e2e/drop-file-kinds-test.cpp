// The door started once per drop-file kind, as a BBS of that kind starts it,
// with the caller on the door's standard input and output: each drop file is
// read, the call runs, and the file is written back in its own form with the
// remaining time brought up to date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/pty-caller.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

struct KindCase {
  int line;
  const char* kind;
  std::vector<std::string> fixtures;  // copied under their own names
  const char* dropFile;               // configuration line 1
  const char* writtenFile;            // the file written back
  size_t lineCount;                   // lines written back
  size_t timeLine;                    // 1-based line of the time left
  std::vector<std::string> timeForms;  // the time left as written: entry, or a minute less
};

const KindCase kKinds[] = {
    {__LINE__, "DOOR.SYS", {"DOOR.SYS"}, "DOOR.SYS", "DOOR.SYS", 52, 19, {"45", "44"}},
    {__LINE__, "DORINFOx.DEF, minutes with a leading blank", {"DORINFO1.DEF"}, "DORINFO1.DEF",
     "DORINFO1.DEF", 13, 12, {" 25", " 24"}},
    {__LINE__, "CALLINFO.BBS", {"CALLINFO.BBS"}, "CALLINFO.BBS", "CALLINFO.BBS", 36, 5,
     {"60", "59"}},
    {__LINE__, "SFDOORS.DAT", {"SFDOORS.DAT"}, "SFDOORS.DAT", "SFDOORS.DAT", 0, 7, {"45", "44"}},
    {__LINE__, "CHAIN.TXT, seconds with a leading blank", {"CHAIN.TXT"}, "CHAIN.TXT",
     "CHAIN.TXT", 30, 16, {" 3600", " 3540"}},
    // USERINFO.DAT is written back only after the game's log-off command; the
    // DOOR.SYS beside it always is, with USERINFO.DAT's minutes.
    {__LINE__, "USERINFO.DAT with its DOOR.SYS", {"USERINFO.DAT", "userinfo-door.sys:DOOR.SYS"},
     "USERINFO.DAT", "DOOR.SYS", 52, 19, {"40", "39"}},
};

class DropFileKindsTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(DropFileKindsTest, CallRunsAndTheDropFileIsWrittenBack) {
  const KindCase& row = GetParam();
  SCOPED_TRACE(row.line);
  ScratchDirectory scratch;
  for (const std::string& fixture : row.fixtures) {
    size_t colon = fixture.find(':');
    std::string source = fixture.substr(0, colon);
    std::string target = colon == std::string::npos ? fixture : fixture.substr(colon + 1);
    scratch.Write(target, FixtureBytes("dropfiles/" + source));
  }

  DoorProcess door(TestDoorLaunch(scratch, row.dropFile));
  PtyEnd& line = door.caller();
  ASSERT_TRUE(line.WaitFor("\x1b[6n")) << line.Output() << door.Stderr();
  line.Send("\x1b[1;1R");
  ASSERT_TRUE(line.WaitFor("Your name: ")) << line.Output();
  line.Send("Pat\r");
  ASSERT_TRUE(line.WaitFor("Leave with (Y/N/G): "));
  line.Send("N");
  ASSERT_EQ(door.WaitExit(), 0) << door.Stderr();

  std::string written = scratch.Read(row.writtenFile);
  std::vector<std::string> lines = SplitTextLines(written);
  if (row.lineCount != 0) {
    EXPECT_EQ(lines.size(), row.lineCount);
  }
  EXPECT_EQ(written.find('\n'), written.find("\r\n") + 1) << "written back with CR LF";
  ASSERT_GE(lines.size(), row.timeLine);
  const std::string& timeLeft = lines[row.timeLine - 1];
  EXPECT_TRUE(timeLeft == row.timeForms[0] || timeLeft == row.timeForms[1]) << "[" << timeLeft << "]";
}

INSTANTIATE_TEST_SUITE_P(EveryTextKind, DropFileKindsTest, ::testing::ValuesIn(kKinds));

}  // namespace
