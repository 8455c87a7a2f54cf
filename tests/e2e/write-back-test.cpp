// What a BBS wrote comes back: a whole game played on a pty with a DOOR.SYS
// as BBSes really write them (a long conference list on line 23, MagickaBBS's
// 32768 files a day on line 46, a 20 kB comment on line 50), and the
// DOOR.SYS written back equal to the one read but for the time left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/game-caller.h"
#include "support/pty-caller.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

TEST(WriteBackTest, AWholeGameGivesTheBbsItsDoorSysBackButForTheTimeLeft) {
  ScratchDirectory scratch;
  const std::vector<std::string> lines = DoorSysLines({
      {23, "1,2,3," + std::string(594, '9')},  // 600 characters
      {46, "32768"},
      {50, std::string(20 * 1024, 'c')},
  });
  DoorProcess door(SlamboLaunch(scratch, CrLfJoined(lines)));
  ASSERT_EQ(PlayWholeGame(door.caller(), true), "") << door.caller().SinceMark();
  ASSERT_EQ(door.WaitExit(), 0) << door.Stderr();

  const std::string written = scratch.Read("DOOR.SYS");
  const std::vector<std::string> back = SplitTextLines(written);
  ASSERT_EQ(back.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 == 19) continue;  // the minutes left, as the door leaves them
    EXPECT_EQ(back[i], lines[i]) << "line " << i + 1;
  }
  EXPECT_LE(std::stoi(back[18]), std::stoi(lines[18]));
  EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
}

}  // namespace
