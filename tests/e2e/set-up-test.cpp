// A sysop's first hour with the door, run as the BBS or the sysop runs it
// (output on pipes, no sysop's terminal): the line on standard error and
// the exit status of each failure, the command line's options, --dropfile
// for one configuration on many nodes, and --check on good and broken
// set-ups.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/program-run.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

const std::string kDoorSys = FixtureBytes("core/DOOR.SYS");

// The ten configuration lines with `dropFile` on line 1.
std::string Configuration(const std::string& dropFile) {
  return CrLfJoined({dropFile, "Harbor BBS", "Jane", "Doe", "CHAMPS.ANS", "CHAMPS.ASC", "Y", "0", "10", "Y"});
}

// The fixture's DOOR.SYS (a remote caller) with some lines replaced (1 is the first).
std::string DoorSysWith(std::initializer_list<std::pair<size_t, std::string>> changes) {
  std::vector<std::string> lines = SplitTextLines(kDoorSys);
  for (const auto& [number, text] : changes) lines[number - 1] = text;
  return CrLfJoined(lines);
}

// DOOR.SYS for a remote caller of that name (line 10).
std::string DoorSysFor(const std::string& name) { return DoorSysWith({{10, name}}); }

class SetUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"SLAMBO.ANS", "SLAMBO.ASC", "INSTRUCT.ANS", "INSTRUCT.ASC", "COMMENT.DAT"}) {
      std::filesystem::copy_file(std::string(SLAMBO_GAME_FILES_DIR) + "/" + file, scratch.path() + "/" + file);
    }
  }
  // The door as under a BBS: no sysop's terminal named, the caller on stdio.
  ProgramRun Slambo(const std::vector<std::string>& arguments, bool asNobody = false) {
    std::vector<std::pair<std::string, std::string>> environment = {
        {"VANTOR_CONSOLE", ""}, {"VANTOR_COM1", ""}, {"LC_ALL", "C"}};
    if (asNobody) environment.insert(environment.end(), {{"RUN_AS_NOBODY", "1"}, {"STDIN_HELD_OPEN", "1"}});
    return RunProgram(SLAMBO_BIN, arguments, environment);
  }
  ScratchDirectory scratch;
};

TEST_F(SetUpTest, EveryFailureLeavesOneLineOnStandardErrorAndItsStatus) {
  const std::string here = scratch.path();
  const struct {
    int line;
    const char* rule;
    std::string dropFile;         // configuration line 1 ("" writes no configuration)
    std::string dropFileBytes;    // written to node1/DOOR.SYS unless empty
    std::vector<std::string> arguments;
    bool readOnlyFolder;
    int status;
    std::string err;
  } rows[] = {
      {__LINE__, "a missing configuration, as written", "", "", {"NoSuch.cfg"}, false, 1,
       "slambo: NoSuch.cfg (configuration file): No such file or directory\n"},
      {__LINE__, "a missing drop file, as the sysop wrote it (not upper-cased)", here + "/node1/DOOR.SYS", "",
       {"slambo.cfg"}, false, 1,
       "slambo: " + here + "/node1/DOOR.SYS (configuration line 1): No such file or directory\n"},
      {__LINE__, "a drop file too short to read", here + "/node1/door.sys", "COM1:\r\n", {"slambo.cfg"}, false,
       1, "slambo: " + here + "/node1/door.sys (configuration line 1): shorter than 12 bytes, so it "
       "describes no caller\n"},
      {__LINE__, "a drop file of too few lines", "node1/DOOR.SYS", "COM1:\r\n19200\r\n8\r\n", {"slambo.cfg"},
       false, 1, "slambo: node1/DOOR.SYS (configuration line 1): 3 lines, 52 needed\n"},
      {__LINE__, "a level that does not fit, with the line that gives it", here + "/node1/door.sys",
       DoorSysWith({{15, "3000000000"}}), {"slambo.cfg"}, false, 1,
       "slambo: " + here + "/node1/door.sys line 15: number \"3000000000\" outside -2147483648..2147483647\n"},
      {__LINE__, "a door folder the door may not write", "node1/DOOR.SYS", DoorSysFor("Joe Caller"),
       {"slambo.cfg"}, true, 2,
       "slambo: " + here + "/USERS: Permission denied\n"
       "slambo: cannot write VANTOR.ERR (VANTOR.ERR: Permission denied); the entry was: Vantor: ERROR #  70 "},
      {__LINE__, "an option the door does not know", "", "", {"-x", "slambo.cfg"}, false, 2,
       "slambo: unknown option -x (slambo --help shows the options)\n"},
      {__LINE__, "--dropfile without its path", "", "", {"slambo.cfg", "--dropfile"}, false, 2,
       "slambo: --dropfile needs the path of the drop file (slambo --help shows the options)\n"},
      {__LINE__, "no configuration at all", "", "", {}, false, 1,
       "slambo: no configuration file is named on the command line (slambo --help shows how to call the "
       "door)\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    std::filesystem::remove_all(here + "/node1");
    std::filesystem::remove(here + "/slambo.cfg");
    std::filesystem::remove(here + "/VANTOR.ERR");
    if (!row.dropFile.empty()) scratch.Write("slambo.cfg", Configuration(row.dropFile));
    if (!row.dropFileBytes.empty()) {
      scratch.Write(row.dropFile.rfind("/node1/door.sys") != std::string::npos ? "node1/door.sys" : "node1/DOOR.SYS",
                    row.dropFileBytes);
    }
    // The drop file is the BBS's to give: readable and writable by the door.
    chmod((here + "/node1").c_str(), 0777);
    for (const char* name : {"/node1/DOOR.SYS", "/node1/door.sys"}) chmod((here + name).c_str(), 0666);
    chmod(here.c_str(), row.readOnlyFolder ? 0555 : 0777);
    const ProgramRun run = Slambo(row.arguments, row.readOnlyFolder);
    chmod(here.c_str(), 0755);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.err.substr(0, row.err.size()), row.err) << run.err;
    // Not a word of the failure to the caller; one who got as far as the
    // game saw the clear screen, the ANSI probe and the one sentence that
    // the door has a problem.
    EXPECT_EQ(run.out,
              row.readOnlyFolder ? "\f\x1b[6n\r\nThe door has a problem; the sysop has been told.\r\n" : "");
  }
}

TEST_F(SetUpTest, HelpAndVersionGoToStandardOutput) {
  const ProgramRun help = Slambo({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: slambo [--local] [--dropfile PATH] CONFIG [/IRQ]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("Exit status: 0"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const ProgramRun version = Slambo({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "slambo " SLAMBO_TEST_VERSION " (Super Slambo v3.2, a door on the Vantor framework)\n");
}

TEST_F(SetUpTest, DropfileGivesEachNodeItsOwnDropFileWithOneConfiguration) {
  scratch.Write("slambo.cfg", Configuration("/nowhere/DOOR.SYS"));
  scratch.Write("node1/DOOR.SYS", DoorSysFor("First Caller"));
  scratch.Write("node2/door.sys", DoorSysFor("Second Caller"));
  const struct {
    int line;
    std::string dropFile;
    std::string says;
  } rows[] = {
      {__LINE__, "node1/DOOR.SYS", "OK       drop file node1/DOOR.SYS (--dropfile), a DOOR.SYS: caller First Caller,"},
      {__LINE__, "node2/door.sys", "OK       drop file node2/door.sys (--dropfile), a DOOR.SYS: caller Second Caller,"},
      {__LINE__, "--dropfile=node2/DOOR.SYS", "caller Second Caller,"},  // the = form, any letter case
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    std::vector<std::string> arguments = {"--check", "slambo.cfg"};
    if (row.dropFile.rfind("--", 0) == 0) {
      arguments.push_back(row.dropFile);
    } else {
      arguments.insert(arguments.end(), {"--dropfile", row.dropFile});
    }
    const ProgramRun run = Slambo(arguments);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(row.says), std::string::npos) << run.out;
  }
  // A node whose drop file is missing is named as given on the command line.
  const ProgramRun missing = Slambo({"--dropfile", "node3/DOOR.SYS", "slambo.cfg"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "slambo: node3/DOOR.SYS (--dropfile): No such file or directory\n");
}

TEST_F(SetUpTest, CheckPassesAGoodSetUpAndNamesWhatIsWrongInABrokenOne) {
  scratch.Write("node1/DOOR.SYS", DoorSysFor("Joe Caller"));
  scratch.Write("slambo.cfg", Configuration("node1/DOOR.SYS"));
  const ProgramRun good = Slambo({"--check", "slambo.cfg"});
  EXPECT_EQ(good.status, 0) << good.out;
  EXPECT_EQ(good.out,
            "OK       configuration file slambo.cfg: BBS Harbor BBS, sysop Jane Doe\n"
            "OK       drop file node1/DOOR.SYS (configuration line 1), a DOOR.SYS: caller Joe Caller, level 30, "
            "60 minutes left, COM1 at 19200\n"
            "OK       drop file node1/DOOR.SYS (configuration line 1): this user may write it back\n"
            "OK       caller's line: COM1 is the door's standard input and output (VANTOR_COM1 unset or "
            "stdio), as a BBS hands over a caller\n"
            "OK       sysop's terminal: none (VANTOR_CONSOLE unset); the game is not shown locally, set "
            "VANTOR_CONSOLE=/dev/ttyN to watch it\n"
            "OK       game files: all 5 in the door folder\n"
            "OK       door folder: this user may write it (players, champions, SLAMBO.LOG, VANTOR.ERR)\n");
  EXPECT_EQ(good.err, "");
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/USERS")) << "the check writes nothing";

  const struct {
    int line;
    const char* rule;
    std::string configuration;
    std::string removeFile;
    std::string dropFile;  // node1/DOOR.SYS's bytes
    std::string problem;
  } broken[] = {
      {__LINE__, "the drop file is not there", Configuration("node9/DOOR.SYS"), "", DoorSysFor("Joe Caller"),
       "PROBLEM  drop file node9/DOOR.SYS (configuration line 1), a DOOR.SYS: No such file or directory\n"},
      {__LINE__, "a game file is missing", Configuration("node1/DOOR.SYS"), "INSTRUCT.ASC",
       DoorSysFor("Joe Caller"), "PROBLEM  game files missing from the door folder: INSTRUCT.ASC\n"},
      {__LINE__, "a local call and no sysop's terminal", Configuration("node1/DOOR.SYS"), "",
       DoorSysWith({{1, "COM0:"}, {2, "LOCAL"}}),
       "PROBLEM  sysop's terminal: none (VANTOR_CONSOLE unset), and the drop file says a local call: nobody "
       "could play\n"},
      {__LINE__, "the configuration stops after line 4", CrLfJoined({"node1/DOOR.SYS", "BBS", "Jane", "Doe"}), "",
       DoorSysFor("Joe Caller"),
       "PROBLEM  configuration file slambo.cfg: the door's settings after line 4 are missing or short\n"
       "         lines 5-10: the two lists of champions, Y to log plays, a number, the lowest security "
       "level, Y to offer Goodbye\n"},
  };
  for (const auto& row : broken) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    scratch.Write("slambo.cfg", row.configuration);
    scratch.Write("node1/DOOR.SYS", row.dropFile);
    const std::string removed = scratch.path() + "/" + row.removeFile;
    std::string kept;
    if (!row.removeFile.empty()) {
      kept = scratch.Read(row.removeFile);
      std::filesystem::remove(removed);
    }
    const ProgramRun run = Slambo({"--check", "slambo.cfg"});
    if (!row.removeFile.empty()) scratch.Write(row.removeFile, kept);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(row.problem), std::string::npos) << run.out;
  }
}

// slambo-setup in a scratch folder, with the build's game files.
ProgramRun RunSetupScript(const std::vector<std::string>& arguments) {
  std::vector<std::string> withShare = {"--share", SLAMBO_GAME_FILES_DIR};
  withShare.insert(withShare.end(), arguments.begin(), arguments.end());
  return RunProgram(SLAMBO_SETUP_BIN, withShare);
}

TEST_F(SetUpTest, SetupScriptChecksItsCommandLineAndSaysWhy) {
  const std::string usage = " (slambo-setup --help shows the options)\n";
  const struct {
    int line;
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } rows[] = {
      {__LINE__, {"--node"}, 2, "slambo-setup: --node needs a value" + usage},  // not "parameter not set"
      {__LINE__, {"--node", "door"}, 2, "slambo-setup: --node takes a node number, not door" + usage},
      {__LINE__, {"--node", "", "door"}, 2, "slambo-setup: --node needs a value" + usage},
      {__LINE__, {"--nodes", "8-1", "door"}, 2, "slambo-setup: --nodes takes a range such as 1-8, not 8-1" + usage},
      {__LINE__, {"--nodes", "1-x", "door"}, 2, "slambo-setup: --nodes takes a range such as 1-8, not 1-x" + usage},
      {__LINE__, {"--level", "ten", "door"}, 2, "slambo-setup: --level takes a number, not ten" + usage},
      {__LINE__, {"--owner", "no-such-user-14", "door"}, 2,
       "slambo-setup: --owner: no user no-such-user-14 on this system" + usage},
      {__LINE__, {"--owner", "nobody:no-such-group-14", "door"}, 2,
       "slambo-setup: --owner: no group no-such-group-14 on this system" + usage},
      {__LINE__, {"--frobnicate", "door"}, 2, "slambo-setup: unknown option --frobnicate" + usage},
      {__LINE__, {}, 2, "slambo-setup: give exactly one door directory" + usage},
      {__LINE__, {"--node", "1", "--nodes", "1-2", "door"}, 2, "slambo-setup: give --node or --nodes, not both" + usage},
      // Several nodes on one drop file would play as one caller.
      {__LINE__, {"--nodes", "1-4", "door"}, 2,
       "slambo-setup: --nodes 1-4 needs a --dropfile with {node} in it (such as /bbs/node{node}/DOOR.SYS): "
       "DOOR.SYS would be every node's drop file" + usage},
      {__LINE__, {"--nodes", "2-3", "--dropfile", "/bbs/node1/DOOR.SYS", "door"}, 2,
       "slambo-setup: --nodes 2-3 needs a --dropfile with {node} in it (such as /bbs/node{node}/DOOR.SYS): "
       "/bbs/node1/DOOR.SYS would be every node's drop file" + usage},
      {__LINE__, {"--share", "/nonexistent", "door"}, 1,
       "slambo-setup: /nonexistent holds no game files (COMMENT.DAT is missing); name them with --share\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    const ProgramRun run = RunSetupScript(row.arguments);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.err, row.err);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/door")) << "nothing made";
  }
  const ProgramRun help = RunProgram(SLAMBO_SETUP_BIN, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("slambo-setup: makes a door directory for Super Slambo in one step.\n\n"
                           "  slambo-setup [options] DIR\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--nodes A-B"), std::string::npos);
  const ProgramRun version = RunProgram(SLAMBO_SETUP_BIN, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "slambo-setup " SLAMBO_TEST_VERSION "\n");
}

TEST_F(SetUpTest, SetupScriptWritesOneConfigurationPerNodeAndHandsTheFolderOver) {
  const ProgramRun run = RunSetupScript({"--nodes", "1-3", "--dropfile", "/sbbs/node{node}/DOOR.SYS", "--bbs",
                                "Harbor BBS", "--owner", "nobody", "door"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (int node = 1; node <= 3; ++node) {
    SCOPED_TRACE(node);
    const std::vector<std::string> lines = SplitTextLines(scratch.Read("door/slambo" + std::to_string(node) + ".cfg"));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "/sbbs/node" + std::to_string(node) + "/DOOR.SYS");
    EXPECT_EQ(lines[1], "Harbor BBS");
  }
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/door/slambo4.cfg"));
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/door/slambo.cfg"));
  EXPECT_TRUE(std::filesystem::exists(scratch.path() + "/door/COMMENT.DAT"));
  struct stat info {};
  ASSERT_EQ(stat((scratch.path() + "/door").c_str(), &info), 0);
  if (getuid() == 0) {
    EXPECT_EQ(info.st_uid, 65534u) << "the folder is the BBS user's";
    ASSERT_EQ(stat((scratch.path() + "/door/COMMENT.DAT").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u) << "and so are the files in it";
  }
}

// The caller's character set is named when the sysop has set one, and a
// value that names none is a problem (the door would send code page 437).
TEST_F(SetUpTest, CheckNamesTheCallersCharacterSet) {
  scratch.Write("node1/DOOR.SYS", DoorSysFor("Joe Caller"));
  scratch.Write("slambo.cfg", Configuration("node1/DOOR.SYS"));
  const struct {
    int line;
    const char* value;
    int status;
    std::string says;
  } rows[] = {
      {__LINE__, "utf8", 0,
       "OK       caller's characters: UTF-8 (VANTOR_CALLER_CHARSET=utf8), for a BBS that passes the "
       "door's bytes through\n"},
      {__LINE__, "CP437", 0,
       "OK       caller's characters: the PC's code page 437 (VANTOR_CALLER_CHARSET=CP437), as BBS "
       "terminals take them\n"},
      {__LINE__, "latin1", 1,
       "PROBLEM  caller's characters: VANTOR_CALLER_CHARSET=latin1 is neither cp437 nor utf8; the door "
       "sends the PC's code page 437\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    const ProgramRun run = RunProgram(SLAMBO_BIN, {"--check", "slambo.cfg"},
                                      {{"VANTOR_CONSOLE", ""}, {"VANTOR_COM1", ""}, {"LC_ALL", "C"},
                                       {"VANTOR_CALLER_CHARSET", row.value}});
    EXPECT_EQ(run.status, row.status) << run.out;
    EXPECT_NE(run.out.find(row.says), std::string::npos) << run.out;
  }
}

}  // namespace
