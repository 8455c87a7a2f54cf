// A failure in the middle of a call, met as a caller on a pty meets it: the
// door cannot write the player's file or a list of champions. The error
// trap ends the door as always; the caller's screen shows one sentence and
// nothing of the failure, the sysop's line on standard error names the file
// as the sysop knows it, and VANTOR.ERR has the error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/game-caller.h"
#include "support/pty-caller.h"
#include "support/terminal-model.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

constexpr const char* kCallerSentence = "The door has a problem; the sysop has been told.";

struct Case {
  int line;
  const char* rule;
  std::function<void(const ScratchDirectory&)> arrange;
  bool playMatch;          // the failure comes when the match ends
  std::string sysopLine;   // on standard error, after "slambo: "
  std::string logStart;    // VANTOR.ERR
};

// The failures of a call, each with what arranges it.
std::vector<Case> MidCallCases() {
  return {
      {__LINE__, "a players' folder nobody may write to (sysfs refuses even root)",
       [](const ScratchDirectory& scratch) {
         ASSERT_EQ(symlink("/sys/fs", (scratch.path() + "/USERS").c_str()), 0);
       },
       false, "/USERS/JOHNSMIT.USR: Permission denied", "Vantor: ERROR #  70  in Line"},
      {__LINE__, "the ANSI list in a folder that is not there",
       [](const ScratchDirectory& scratch) {
         scratch.Write("slambo.cfg", CrLfJoined({"DOOR.SYS", "Harbor BBS", "Sam", "Sysop", "nodir/CHAMPS.ANS",
                                                 "CHAMPS.ASC", "N", "0", "10", "Y"}));
       },
       true, "slambo: nodir/CHAMPS.ANS (configuration line 5): No such file or directory",
       "Vantor: ERROR #  76  in Line"},
  };
}

// The caller signs on and plays until the failure ends the door; what the
// caller received, once the door has ended.
std::string PlayUntilTheFailure(DoorProcess& door, const Case& row) {
  PtyEnd& line = door.caller();
  EXPECT_EQ(SignOnAsNewPlayer(line), "") << line.Output();
  if (row.playMatch) {
    EXPECT_FALSE(PlayUntilTheMatchEnds(line)) << "the door ended with the match";
  }
  line.WaitFor(kCallerSentence, 30);
  EXPECT_EQ(door.WaitExit(), 1);
  line.Drain(0.2);
  return line.Output();
}

// The game in `scratch` with the row's failure arranged; standard error on
// the caller's pty when `stderrOnLine`, else apart from it.
DoorLaunch ArrangedLaunch(const ScratchDirectory& scratch, const Case& row, bool stderrOnLine) {
  DoorLaunch launch = SlamboLaunch(scratch, CrLfJoined(DoorSysLines()));
  launch.stderrOnLine = stderrOnLine;
  row.arrange(scratch);
  return launch;
}

// Plays the row's call to the failure: the caller's screen shows the one
// sentence and nothing of the failure itself.
void ExpectTheCallerSeesOnlyTheSentence(DoorProcess& door, const Case& row) {
  TerminalModel screen(25, 80, false);
  screen.Feed(PlayUntilTheFailure(door, row));
  EXPECT_TRUE(screen.Shows(kCallerSentence)) << screen.All();
  EXPECT_FALSE(screen.Shows("denied") || screen.Shows("No such file")) << screen.All();
}

TEST(MidCallFailureTest, TheCallerIsToldAndTheSysopsLineNamesTheFile) {
  for (const Case& row : MidCallCases()) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    ScratchDirectory scratch;
    DoorProcess door(ArrangedLaunch(scratch, row, false));
    ExpectTheCallerSeesOnlyTheSentence(door, row);
    std::string said = door.Stderr();
    EXPECT_NE(said.find(row.sysopLine), std::string::npos) << said;
    EXPECT_EQ(said.find(".lock"), std::string::npos) << said;
    EXPECT_EQ(scratch.Read("VANTOR.ERR").substr(0, 28), row.logStart);
  }
}

// Standard error on the caller's pty too, as a BBS that runs the door on a
// pty gives it: once the drop file has said the caller is on standard input
// and output, the sysop's line goes to VANTOR.ERR, and the caller's screen
// shows only the one sentence.
TEST(MidCallFailureTest, WithStandardErrorOnTheCallersPtyTheSysopsLineGoesToVantorErr) {
  for (const Case& row : MidCallCases()) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    ScratchDirectory scratch;
    DoorProcess door(ArrangedLaunch(scratch, row, true));
    ExpectTheCallerSeesOnlyTheSentence(door, row);
    const std::string log = scratch.Read("VANTOR.ERR");
    EXPECT_NE(log.find(row.sysopLine), std::string::npos) << log;
  }
}

}  // namespace
