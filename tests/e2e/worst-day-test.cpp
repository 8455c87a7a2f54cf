// A sysop's worst day, played on the real door: many nodes starting at once
// in a fresh door folder, a caller who hangs up before the door has opened
// the line, a FIFO or a folder where a drop file or the configuration
// belongs, and a drop file with an absurd name line. Each call ends in
// order: its log line, its drop file written back, VANTOR.ERR empty, or,
// where the files cannot be used, a clear error at once and never a hang.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pty.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/game-caller.h"
#include "support/pty-caller.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// DOOR.SYS for a remote caller on COM1 of node `node`, 60 minutes left;
// "08" on line 3 comes back as "8", which shows the file was written back.
std::string DoorSys(const std::string& name, int node) {
  return Lines({"COM1:", "38400", "08", std::to_string(node), "38400", "Y", "N", "N", "N", name,
                "Home Town", "555-0100", "555-0101", "secret", "20", "5", "12/21/26", "3600", "60",
                "NG", "25", "N", "1", "1", "12-31-99", "2", "Z", "0", "0", "0", "1000", "01-01-80",
                "/bbs/", "/bbs/gen/", "Sam Sysop", "", "00:00", "Y", "Y", "Y", "7", "0", "12-21-26",
                "10:00", "10:00", "100", "0", "0", "0", "Demo account", "0", "0"});
}

// The configuration of a node whose drop file is `dropFile`.
std::string Config(const std::string& dropFile) {
  return Lines({dropFile, "Harbor BBS", "Sam", "Sysop", "CHAMPS.ANS", "CHAMPS.ASC", "Y", "0", "10", "Y"});
}

// The game's shipped files in the scratch folder (no USERS folder yet).
void WriteGameFiles(const ScratchDirectory& scratch) {
  for (const char* name : {"SLAMBO.ANS", "SLAMBO.ASC", "INSTRUCT.ANS", "INSTRUCT.ASC"}) {
    scratch.Write(name, ReadWholeFile(std::string(SLAMBO_DATA_DIR) + "/" + name));
  }
  scratch.Write("COMMENT.DAT", ReadWholeFile(std::string(SLAMBO_GAME_FILES_DIR) + "/COMMENT.DAT"));
}

DoorLaunch Launch(const std::string& directory, const std::string& config) {
  DoorLaunch launch;
  launch.program = SLAMBO_BIN;
  launch.arguments = {config};
  launch.directory = directory;
  launch.line = DoorLaunch::Line::Stdio;
  return launch;
}

// Plays a short whole call as a plain caller: the sign-on of a new player,
// three holds, then Q; 0 when it went through and the door ended with
// status 0, 1 when the sign-on stopped, else the number of the step after it
// that failed.
int PlayShortCall(PtyEnd& line, DoorProcess& door) {
  if (!SignOnAsNewPlayer(line).empty()) return 1;
  struct Step {
    const char* wanted;
    const char* keys;
  };
  const Step steps[] = {
      {"Choose your hold", "1"},
      {"Choose your hold", "2"},
      {"Choose your hold", "3"},
      {"Choose your hold", "Q"},
      {"Thank you for using ", ""},
  };
  int number = 1;
  for (const Step& step : steps) {
    ++number;
    if (!line.WaitFor(step.wanted, 30)) return number;
    line.Mark();
    line.Send(step.keys);
  }
  return door.WaitExit(30) == 0 ? 0 : 100;
}

// At least 50 doors started together in a fresh door folder, each playing a
// whole call: the node that loses the race to make USERS goes on as well.
TEST(WorstDayTest, FiftyDoorsStartedAtOnceInAFreshDoorFolderAllEndInOrder) {
  constexpr int kNodes = 50;
  ScratchDirectory scratch;
  WriteGameFiles(scratch);
  for (int node = 1; node <= kNodes; ++node) {
    std::string folder = "NODE" + std::to_string(node);
    std::filesystem::create_directory(folder);
    scratch.Write(folder + "/DOOR.SYS", DoorSys("Caller " + std::to_string(node), node));
    scratch.Write(folder + ".cfg", Config(folder + "/DOOR.SYS"));
  }
  // One driver process per caller, so that all doors start at the same time
  // and each driver plays its line on its own.
  std::vector<pid_t> drivers;
  for (int node = 1; node <= kNodes; ++node) {
    pid_t driver = fork();
    ASSERT_GE(driver, 0);
    if (driver == 0) {
      DoorProcess door(Launch(scratch.path(), "NODE" + std::to_string(node) + ".cfg"));
      _exit(PlayShortCall(door.caller(), door));
    }
    drivers.push_back(driver);
  }
  for (int node = 1; node <= kNodes; ++node) {
    int status = 0;
    ASSERT_EQ(waitpid(drivers[size_t(node - 1)], &status, 0), drivers[size_t(node - 1)]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "node " << node << ": step " << WEXITSTATUS(status) << " failed";
  }
  EXPECT_FALSE(PathExists("VANTOR.ERR")) << scratch.Read("VANTOR.ERR");
  std::set<std::string> logged;
  for (const std::string& entry : SplitTextLines(scratch.Read("SLAMBO.LOG"))) {
    logged.insert(entry.substr(0, entry.find(',')));
  }
  for (int node = 1; node <= kNodes; ++node) {
    SCOPED_TRACE("node " + std::to_string(node));
    std::string name = "Caller " + std::to_string(node);
    EXPECT_EQ(logged.count("\"" + name + "\""), 1u) << "its log line";
    std::vector<std::string> doorSys = SplitTextLines(scratch.Read("NODE" + std::to_string(node) + "/DOOR.SYS"));
    ASSERT_EQ(doorSys.size(), 52u);
    EXPECT_EQ(doorSys[2], "8") << "written back";
    EXPECT_EQ(doorSys[9], name);
  }
  EXPECT_EQ(SplitTextLines(scratch.Read("SLAMBO.LOG")).size(), size_t(kNodes));
  EXPECT_TRUE(IsDirectory("USERS"));
}

// A caller who hangs up within the door's first milliseconds: the line is
// already gone when the door opens it, which is a carrier loss like any
// other (drop file written back, status 0), never error 68.
TEST(WorstDayTest, ALineHungUpBeforeTheDoorOpensItIsACarrierLoss) {
  ScratchDirectory scratch;
  WriteGameFiles(scratch);
  scratch.Write("DOOR.SYS", DoorSys("John Smith", 1));
  scratch.Write("slambo.cfg", Config("DOOR.SYS"));
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string path = ttyname(slave);
  // The caller hangs up before the door starts: the pty's name is gone. The
  // test keeps its slave open until the end, so that no other pty opened
  // meanwhile (by a test running beside this one) gets that name.
  close(master);
  DoorLaunch launch = Launch(scratch.path(), "slambo.cfg");
  launch.line = DoorLaunch::Line::None;
  launch.environment = {{"VANTOR_COM1", path}};
  DoorProcess door(launch);
  EXPECT_EQ(door.WaitExit(5), 0) << door.Stderr();
  close(slave);
  EXPECT_FALSE(PathExists("VANTOR.ERR")) << scratch.Read("VANTOR.ERR");
  std::vector<std::string> doorSys = SplitTextLines(scratch.Read("DOOR.SYS"));
  ASSERT_EQ(doorSys.size(), 52u);
  EXPECT_EQ(doorSys[2], "8") << "written back";
}

// A FIFO, a folder or a device named as the drop file or the configuration:
// the door says it cannot use the file and ends, never hangs in open().
TEST(WorstDayTest, AFifoOrFolderWhereAFileBelongsEndsTheDoorWithAnError) {
  struct Case {
    int line;
    const char* rule;
    std::string config;     // the configuration's name on the command line
    std::string dropFile;   // its first line
    bool fifoConfig;
  };
  const Case cases[] = {
      {__LINE__, "DOOR32.SYS a FIFO", "slambo.cfg", "DOOR32.SYS", false},
      {__LINE__, "CHAIN.TXT a FIFO", "slambo.cfg", "CHAIN.TXT", false},
      {__LINE__, "door.sys a FIFO (no short file, a FIFO)", "slambo.cfg", "door.sys", false},
      {__LINE__, "DORINFO1.DEF a folder", "slambo.cfg", "DORINFO1.DEF", false},
      {__LINE__, "the configuration a FIFO", "slambo.cfg", "DOOR.SYS", true},
      {__LINE__, "the configuration a device", "/dev/zero", "DOOR.SYS", false},
  };
  std::vector<std::unique_ptr<ScratchDirectory>> folders;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  std::string previous = std::filesystem::current_path();
  for (const Case& row : cases) {
    folders.push_back(std::make_unique<ScratchDirectory>());
    ScratchDirectory& scratch = *folders.back();
    if (row.fifoConfig) {
      ASSERT_EQ(mkfifo("slambo.cfg", 0666), 0);
    } else {
      scratch.Write("slambo.cfg", Config(row.dropFile));
    }
    if (row.dropFile == "DORINFO1.DEF") {
      std::filesystem::create_directory(row.dropFile);
    } else if (row.dropFile != "DOOR.SYS") {
      ASSERT_EQ(mkfifo(row.dropFile.c_str(), 0666), 0);
    }
    doors.push_back(std::make_unique<DoorProcess>(Launch(scratch.path(), row.config)));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "line " << cases[i].line << ": " << cases[i].rule);
    EXPECT_EQ(doors[i]->WaitExit(15), 1) << "ended with its error, not blocked";
    std::filesystem::current_path(folders[i]->path());
    EXPECT_EQ(folders[i]->Read("VANTOR.ERR").substr(0, 28), "Vantor: ERROR #  75  in Line");
  }
  std::filesystem::current_path(previous);
}

// SIGTERM from the BBS while the door shows its error to the sysop (the
// banner's 5 s and the message's 2 s): the door ends at once, its error
// logged.
TEST(WorstDayTest, SigtermDuringTheErrorPausesEndsTheDoorAtOnce) {
  ScratchDirectory scratch;
  ASSERT_EQ(mkfifo("slambo.cfg", 0666), 0);  // the core's trap: the banner first
  DoorLaunch launch = Launch(scratch.path(), "slambo.cfg");
  launch.sysopTerminal = true;  // the pauses are there for a sysop to read
  DoorProcess door(launch);
  usleep(500 * 1000);  // the door has reached its error banner by now
  door.Signal(SIGTERM);
  EXPECT_EQ(door.WaitExit(2), 1) << "ended within 2 s of SIGTERM";
  EXPECT_EQ(scratch.Read("VANTOR.ERR").substr(0, 28), "Vantor: ERROR #  75  in Line");
}

// A DOOR.SYS whose name line is 20 MB: the door holds 255 characters of it
// and plays on at once; no shared file gets more than that name, and the
// BBS gets its line back whole.
TEST(WorstDayTest, AnAbsurdNameLineCostsNoTimeAndNeverReachesTheSharedFiles) {
  ScratchDirectory scratch;
  WriteGameFiles(scratch);
  std::string doorSys = DoorSys("X", 1);
  doorSys.replace(doorSys.find("\r\nX\r\n") + 2, 1, std::string(20 << 20, 'J'));
  scratch.Write("DOOR.SYS", doorSys);
  scratch.Write("slambo.cfg", Config("DOOR.SYS"));
  DoorProcess door(Launch(scratch.path(), "slambo.cfg"));
  EXPECT_EQ(PlayShortCall(door.caller(), door), 0);
  EXPECT_LT(door.caller().Output().size(), size_t(200000)) << "the caller was not sent the whole line";
  const std::string name(kTextLineLimit, 'J');
  std::vector<std::string> log = SplitTextLines(scratch.Read("SLAMBO.LOG"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].substr(0, name.size() + 3), "\"" + name + "\",");
  EXPECT_EQ(SplitTextLines(scratch.Read("DOOR.SYS"))[9], std::string(20 << 20, 'J'));
}

}  // namespace
