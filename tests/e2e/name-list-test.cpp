// The list of names that USERS/ keeps for a start's look-ups, as a run of the
// real game leaves it: a new player's run adds his file there, and on its
// way out the door makes the list true to the folder again, the names the
// sysop added meanwhile included, so that the next caller's start need not
// read the folder. Where the folder changed less than a second before the
// end, or a signal told the door to end, no list is left claiming the folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/game-caller.h"
#include "support/pty-caller.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

// The names of the folder holding a small letter: what its list must hold.
std::set<std::string> NamesWithSmallLetters(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    for (char c : name) {
      if (c >= 'a' && c <= 'z') {
        names.insert(name);
        break;
      }
    }
  }
  return names;
}

TEST(NameListEndToEnd, ANewPlayersRunLeavesTheListTrueToTheFolder) {
  struct Case {
    int line;
    const char* rule;
    int ageAtTheEnd;  // of USERS/ when the caller leaves, in seconds (below 0: ahead)
    bool signalled;   // the BBS ends the door with SIGTERM instead of the caller's "Q"
    bool listed;      // a list true to the folder is left
  };
  const Case cases[] = {
      {__LINE__, "the caller played on after registering", 3600, false, true},
      {__LINE__, "the folder changed within the last second", -60, false, false},
      {__LINE__, "a signal told the door to end", 3600, true, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    ScratchDirectory scratch;
    DoorLaunch launch = SlamboLaunch(scratch, CrLfJoined(DoorSysLines()));
    const std::string users = scratch.path() + "/USERS";
    scratch.Write("USERS/OLDTIMER.USR", "\"Old Timer\",\"40\",\"200\",\"6'\"\r\n");
    scratch.Write("USERS/Ringside.usr", "\"Ringside\",\"30\",\"180\",\"6'\"\r\n");
    SetFolderAge(users, 3600);
    DoorProcess door(launch);
    PtyEnd& line = door.caller();
    ASSERT_EQ(SignOnAsNewPlayer(line), "") << line.Output();
    ASSERT_TRUE(line.WaitFor("Choose your hold", 30)) << line.Output();
    ASSERT_TRUE(std::filesystem::exists(users + "/JOHNSMIT.USR"));
    // The sysop bars a caller while John plays, with his own tools.
    std::ofstream(users + "/JoeCalle.No") << "";
    SetFolderAge(users, row.ageAtTheEnd);
    if (row.signalled) {
      door.Signal(SIGTERM);
    } else {
      line.Send("Q");
    }
    EXPECT_EQ(door.WaitExit(), 0);

    std::optional<std::vector<std::string>> names = NameListOf(users);
    ASSERT_EQ(names.has_value(), row.listed);
    if (names) {
      EXPECT_EQ(std::set<std::string>(names->begin(), names->end()), NamesWithSmallLetters(users));
      EXPECT_TRUE(std::set<std::string>(names->begin(), names->end()).count("JoeCalle.No"));
    }
  }
}

}  // namespace
