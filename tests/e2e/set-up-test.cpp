// A sysop's first hour with the door, run as the BBS or the sysop runs it
// (output on pipes, no sysop's terminal): the line on standard error and
// the exit status of each failure, the command line's options, --dropfile
// for one configuration on many nodes, and --check on good and broken
// set-ups.
#include <pty.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/check-report.h"
#include "support/program-run.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

// The ten configuration lines with `dropFile` on line 1.
std::string Configuration(const std::string& dropFile) {
  return CrLfJoined({dropFile, "Harbor BBS", "Jane", "Doe", "CHAMPS.ANS", "CHAMPS.ASC", "Y", "0", "10", "Y"});
}

// A fixture drop file with some lines replaced (1 is the first).
std::string FixtureWith(const std::string& fixture,
                        std::initializer_list<std::pair<size_t, std::string>> changes) {
  // The fixture is split into lines, changed by number and joined again with CR LF, so the result
  // keeps the fixture's line count and a test can break one line while the others stay valid.
  std::vector<std::string> lines = SplitTextLines(FixtureBytes(fixture));
  // Numbers count from 1 as in the door's messages, the vector from 0: {10, name} sets lines[9]. A
  // number must lie between 1 and the fixture's line count, for the index is not checked.
  for (const auto& [number, text] : changes) lines[number - 1] = text;
  return CrLfJoined(lines);
}

// The fixture's DOOR.SYS (a remote caller) with some lines replaced.
std::string DoorSysWith(std::initializer_list<std::pair<size_t, std::string>> changes) {
  // Tests lean on what this fixture holds when they leave a line alone: a caller named Joe Caller
  // at level 30 with 60 minutes left, on COM1 at 19200. Changing the fixture changes the reports
  // expected below.
  return FixtureWith("core/DOOR.SYS", changes);
}

// DOOR.SYS for a remote caller of that name (line 10).
std::string DoorSysFor(const std::string& name) { return DoorSysWith({{10, name}}); }

// A door folder made anew for each test, with the game's files in it and the means to run the door
// there. Tests name files as "slambo.cfg" or "node1/DOOR.SYS", so the working directory must be
// the scratch folder while they run; a test that leaves it has to come back.
class SetUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These are the five files that --check counts as "all 5 in the door folder". With one left
    // out, every test that expects a good set-up would get a PROBLEM line and status 1 instead.
    for (const char* file : {"SLAMBO.ANS", "SLAMBO.ASC", "INSTRUCT.ANS", "INSTRUCT.ASC", "COMMENT.DAT"}) {
      std::filesystem::copy_file(std::string(SLAMBO_GAME_FILES_DIR) + "/" + file, scratch.path() + "/" + file);
    }
  }
  // The door as under a BBS: no sysop's terminal named, the caller on stdio.
  ProgramRun Slambo(const std::vector<std::string>& arguments, bool asNobody = false) {
    // Both terminal variables are given as empty so that values from the tester's own shell cannot
    // leak in; the expected reports speak of them as unset. LC_ALL=C keeps system texts such as
    // "No such file or directory" in the wording the tests compare.
    std::vector<std::pair<std::string, std::string>> environment = {
        {"VANTOR_CONSOLE", ""}, {"VANTOR_COM1", ""}, {"LC_ALL", "C"}};
    // The switches for running as nobody travel in the same list as the variables. They matter
    // when the tests run as root, who would pass the permission checks that some rows need to see
    // refused.
    if (asNobody) environment.insert(environment.end(), {{"RUN_AS_NOBODY", "1"}, {"STDIN_HELD_OPEN", "1"}});
    return RunProgram(SLAMBO_BIN, arguments, environment);
  }
  // googletest builds a new fixture object for every test, so no file is carried from one test to
  // the next. The rows inside one test do share this folder, which is why the loops below put back
  // or remove what they change.
  ScratchDirectory scratch;
};

// --check's first line: the user it runs as; root is warned of, for every
// permission check passes for root.
std::string CheckedAsLines(bool asNobody) {
  // A warning does not change the exit status: a good set-up checked as root still ends with 0.
  // The text is wrapped here as the report prints it, because callers compare it without joining
  // lines.
  if (getuid() == 0 && !asNobody) {
    return "WARNING  checked as root (uid 0): every permission check passes for root, and a\n"
           "         BBS runs its doors as its own user\n"
           "         check as that user: sudo -u USER slambo --check ...\n";
  }
  // As root with asNobody the door runs as uid 65534. Anyone else cannot change user, so the line
  // must name the tester's own uid.
  const uid_t uid = getuid() == 0 ? 65534 : getuid();
  // getpwuid gives null for a uid without an entry, as can happen in a container. The line then
  // reads "checked as uid 1234 (uid 1234)", the number standing in for the name.
  const passwd* entry = getpwuid(uid);
  return "OK       checked as " + std::string(entry != nullptr ? entry->pw_name : "uid " + std::to_string(uid)) +
         " (uid " + std::to_string(uid) + ")\n";
}

// --check's output with the room left on the disk, which differs from
// machine to machine, as "N".
std::string WithRoomAsN(const std::string& out) {
  // "free space: 512 MB for this user" becomes "free space: N for this user". The pattern takes in
  // the space after the unit and the replacement puts it back, so the rest of the line can still
  // be compared exactly.
  return std::regex_replace(out, std::regex("free space: [0-9]+ (kB|MB|GB) "), "free space: N ");
}

// Each row sets up one failure from nothing, runs the door and compares status and standard error.
// The rows fix the meaning of the status: 1 where start-up cannot use the configuration or drop
// file or is given none, 2 for a wrong option or a failure after the game has begun.
TEST_F(SetUpTest, EveryFailureLeavesOneLineOnStandardErrorAndItsStatus) {
  // The absolute path goes into the configurations and the expected messages alike, since the door
  // repeats a drop file's path in the spelling it was given.
  const std::string here = scratch.path();
  // The two empty values mean different things: an empty dropFile leaves slambo.cfg unwritten,
  // while empty dropFileBytes writes a configuration that points to a file which is not there.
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
      {__LINE__, "a byte-order mark before line 1 is no part of the drop file's name",
       "\xEF\xBB\xBF" + here + "/node1/DOOR.SYS", "", {"slambo.cfg"}, false, 1,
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
    // What an earlier row left would spoil a later one: an old drop file would satisfy a row that
    // needs it missing. An old VANTOR.ERR could still be opened for writing in a read-only folder,
    // because the folder's mode governs creating files, not writing to those that exist.
    std::filesystem::remove_all(here + "/node1");
    std::filesystem::remove(here + "/slambo.cfg");
    std::filesystem::remove(here + "/VANTOR.ERR");
    if (!row.dropFile.empty()) scratch.Write("slambo.cfg", Configuration(row.dropFile));
    if (!row.dropFileBytes.empty()) {
      // The file is written in the letter case the row's configuration uses. A path holding
      // "/node1/door.sys" gets the small-letter name; the relative "node1/DOOR.SYS" does not hold
      // that text and gets the capital one.
      scratch.Write(row.dropFile.rfind("/node1/door.sys") != std::string::npos ? "node1/door.sys" : "node1/DOOR.SYS",
                    row.dropFileBytes);
    }
    // The drop file is the BBS's to give: readable and writable by the door.
    chmod((here + "/node1").c_str(), 0777);
    // At most one of the two spellings exists in a row. chmod on the other fails and changes
    // nothing, so its result is left unread.
    for (const char* name : {"/node1/DOOR.SYS", "/node1/door.sys"}) chmod((here + name).c_str(), 0666);
    // Mode 0555 lets the door read its files but not create USERS or VANTOR.ERR, which gives the
    // two "Permission denied" messages the row expects. The other rows get a folder anyone may
    // write.
    chmod(here.c_str(), row.readOnlyFolder ? 0555 : 0777);
    // The read-only row runs as nobody, because root would write into a folder of mode 0555 all
    // the same and the failure would not come about.
    const ProgramRun run = Slambo(row.arguments, row.readOnlyFolder);
    // Write permission comes back before the checks, so that the next row can clear and refill the
    // folder whatever this row's outcome.
    chmod(here.c_str(), 0755);
    EXPECT_EQ(run.status, row.status);
    // A comparison of the beginning: the read-only row's text stops inside the error-log entry,
    // right after its number, and what follows there is not compared. Output shorter than expected
    // fails without harm, as substr cuts at the end of the string.
    EXPECT_EQ(run.err.substr(0, row.err.size()), row.err) << run.err;
    // Not a word of the failure to the caller; one who got as far as the
    // game saw the clear screen, the ANSI probe and the one sentence that
    // the door has a problem.
    EXPECT_EQ(run.out,
              row.readOnlyFolder ? "\f\x1b[6n\r\nThe door has a problem; the sysop has been told.\r\n" : "");
  }
}

// Asking for help or the version is no failure: the text goes to standard output with status 0,
// where a pager or a script can take it, and help leaves standard error empty.
TEST_F(SetUpTest, HelpAndVersionGoToStandardOutput) {
  const ProgramRun help = Slambo({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 tries the start of the text and nowhere else, so 0 means "begins with
  // this usage line". The same form is used for prefixes further down.
  EXPECT_EQ(help.out.rfind("Usage: slambo [--local] [--dropfile PATH] CONFIG [/IRQ]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("Exit status: 0"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const ProgramRun version = Slambo({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version is a string literal from the build, joined by the compiler to the literals on both
  // sides, so the whole output is compared and not a part of it.
  EXPECT_EQ(version.out, "slambo " SLAMBO_TEST_VERSION " (Super Slambo v3.2, a door on the Vantor framework)\n");
}

// Every line of every program's help fits a terminal of 80 columns.
TEST_F(SetUpTest, EveryHelpLineFitsEightyColumns) {
  // A program added to the package needs its own row here to have its help measured.
  const struct {
    int line;
    std::string program;
  } rows[] = {
      {__LINE__, SLAMBO_BIN},
      {__LINE__, QUIPVT_BIN},
      {__LINE__, SLAMBO_SETUP_BIN},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.program << ")");
    const ProgramRun help = RunProgram(row.program, {"--help"}, {{"LC_ALL", "C"}});
    EXPECT_EQ(help.status, 0);
    const std::vector<std::string> lines = SplitTextLines(help.out);
    // Without a least number of lines an empty help text would pass, since the loop below would
    // have nothing to measure.
    EXPECT_GT(lines.size(), 5u) << help.out;
    // The size counts bytes, which equals columns as long as the help is plain ASCII; a line of
    // exactly 80 passes.
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST_F(SetUpTest, DropfileGivesEachNodeItsOwnDropFileWithOneConfiguration) {
  // No drop file stands at this path, so a run that ends with status 0 can only have taken its
  // caller from --dropfile.
  scratch.Write("slambo.cfg", Configuration("/nowhere/DOOR.SYS"));
  scratch.Write("node1/DOOR.SYS", DoorSysFor("First Caller"));
  scratch.Write("node2/door.sys", DoorSysFor("Second Caller"));
  // The caller's name shows which node's file was read. The last row asks for DOOR.SYS where node2
  // holds door.sys, so it passes only if the door finds the file in another letter case.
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
    // A row that begins with "--" is a whole argument in the = form; any other is a path that
    // needs the option as a separate argument before it.
    if (row.dropFile.rfind("--", 0) == 0) {
      arguments.push_back(row.dropFile);
    } else {
      // Here the option follows the configuration's name, while the missing-file call after the
      // loop puts it first, so both orders are covered.
      arguments.insert(arguments.end(), {"--dropfile", row.dropFile});
    }
    const ProgramRun run = Slambo(arguments);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Reports(run.out, row.says));
  }
  // A node whose drop file is missing is named as given on the command line.
  const ProgramRun missing = Slambo({"--dropfile", "node3/DOOR.SYS", "slambo.cfg"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "slambo: node3/DOOR.SYS (--dropfile): No such file or directory\n");
}

// The good set-up is compared word for word first. The rows after it then change one thing at a
// time, so that a row's finding comes from its own change.
TEST_F(SetUpTest, CheckPassesAGoodSetUpAndNamesWhatIsWrongInABrokenOne) {
  scratch.Write("node1/DOOR.SYS", DoorSysFor("Joe Caller"));
  scratch.Write("slambo.cfg", Configuration("node1/DOOR.SYS"));
  const ProgramRun good = Slambo({"--check", "slambo.cfg"});
  EXPECT_EQ(good.status, 0) << good.out;
  // The complete report is compared, so a line added to --check or wrapped in another place fails
  // here. Only the free room, which no test can know, is replaced beforehand.
  EXPECT_EQ(WithRoomAsN(good.out),
            CheckedAsLines(false) +
            "OK       configuration file slambo.cfg: BBS Harbor BBS, sysop Jane Doe\n"
            "OK       configuration lines 5-10: read as the door reads them\n"
            "OK       drop file node1/DOOR.SYS (configuration line 1), a DOOR.SYS: caller Joe\n"
            "         Caller, level 30, 60 minutes left, COM1 at 19200\n"
            "OK       drop file node1/DOOR.SYS (configuration line 1): this user may write it\n"
            "         back\n"
            "OK       caller's line: COM1 is the door's standard input and output\n"
            "         (VANTOR_COM1 unset or stdio), as a BBS hands over a caller\n"
            "OK       sysop's terminal: none (VANTOR_CONSOLE unset); the game is not shown\n"
            "         locally, set VANTOR_CONSOLE=/dev/ttyN to watch it\n"
            "OK       game files: all 5 in the door folder\n"
            "OK       door folder: this user may write it (players, champions, SLAMBO.LOG,\n"
            "         VANTOR.ERR)\n"
            "OK       free space: N for this user on the door folder's disk\n");
  EXPECT_EQ(good.err, "");
  // A check may be run while callers play or by another user than the BBS's. Had it made USERS
  // itself, that folder would belong to the wrong owner.
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/USERS")) << "the check writes nothing";

  // Each row breaks one thing of the good set-up above.
  const auto settings = [](const std::string& line7, const std::string& line9) {
    return CrLfJoined({"node1/DOOR.SYS", "Harbor BBS", "Jane", "Doe", "CHAMPS.ANS", "CHAMPS.ASC", line7, "0",
                       line9, "Y"});
  };
  // The member with a default stands last so that rows can leave it out; the CHAIN.TXT row is the
  // one that sets it. Where a problem comes with advice, the row holds both as one running text.
  const struct {
    int line;
    const char* rule;
    std::string configuration;
    std::string removeFile;
    std::string dropFile;  // the drop file's bytes
    int status;            // 0: the door would start all the same (a warning)
    std::string says;      // in the report, its wrapped lines joined
    std::string dropFileName = "node1/DOOR.SYS";
  } broken[] = {
      {__LINE__, "the drop file is not there", Configuration("node9/DOOR.SYS"), "", DoorSysFor("Joe Caller"), 1,
       "PROBLEM  drop file node9/DOOR.SYS (configuration line 1), a DOOR.SYS: No such file or directory"
       " the BBS writes it while a caller is in the door: name the path it writes for this node on "
       "configuration line 1, or check with one left from a call\n"},
      // --check names the kinds in a fixed text of its own (start-up's
      // "Configuration error!" screen has its own words and order).
      {__LINE__, "a drop file of no known kind", Configuration("node1/CALLER.TXT"), "", DoorSysFor("Joe Caller"), 1,
       "PROBLEM  drop file node1/CALLER.TXT (configuration line 1): no known kind the name must end in DOOR.SYS, "
       "DOOR32.SYS, PCBOARD.SYS, USERS.SYS, CALLINFO.BBS, CHAIN.TXT, SFDOORS.DAT, USERINFO.DAT or hold DORINFO\n"},
      {__LINE__, "a game file is missing", Configuration("node1/DOOR.SYS"), "INSTRUCT.ASC",
       DoorSysFor("Joe Caller"), 1, "PROBLEM  game files missing from the door folder: INSTRUCT.ASC\n"},
      {__LINE__, "a local call and no sysop's terminal", Configuration("node1/DOOR.SYS"), "",
       DoorSysWith({{1, "COM0:"}, {2, "LOCAL"}}), 1,
       "PROBLEM  sysop's terminal: none (VANTOR_CONSOLE unset), and the drop file says a local call: nobody "
       "could play\n"},
      // Port 0 with a speed: start-up plays it as a remote call on COM0 (the
      // door's standard input and output), and so the check says.
      {__LINE__, "CHAIN.TXT: port 0 and a real speed is a call on COM0", Configuration("node1/CHAIN.TXT"), "",
       FixtureWith("dropfiles/CHAIN.TXT", {{21, "0"}}), 0,
       "OK       caller's line: COM0 is the door's standard input and output (VANTOR_COM0 unset or stdio), "
       "as a BBS hands over a caller\n",
       "node1/CHAIN.TXT"},
      // DOOR.SYS names only COM1-COM4 as ports: its COM0: is a local call
      // whatever speed line 2 gives.
      {__LINE__, "DOOR.SYS: COM0: and a real speed is a local call", Configuration("node1/DOOR.SYS"), "",
       DoorSysWith({{1, "COM0:"}, {2, "19200"}}), 1,
       "OK       drop file node1/DOOR.SYS (configuration line 1), a DOOR.SYS: caller Joe Caller, level 30, 60 "
       "minutes left, a local call\n"},
      {__LINE__, "the configuration stops after line 4", CrLfJoined({"node1/DOOR.SYS", "BBS", "Jane", "Doe"}), "",
       DoorSysFor("Joe Caller"), 1,
       "PROBLEM  configuration file slambo.cfg: the door's settings after line 4 are missing or short"
       " lines 5-10: the two lists of champions, Y to log plays, a number, the lowest security "
       "level, Y to offer Goodbye\n"},
      // A drop file that is there was written by the BBS: it is cut short
      // or of another kind, and no caller's coming will mend it.
      {__LINE__, "a drop file of too few lines", Configuration("node1/DOOR.SYS"), "", "COM1:\r\n19200\r\n8\r\n", 1,
       "PROBLEM  drop file node1/DOOR.SYS (configuration line 1), a DOOR.SYS: 3 lines, 52 needed"
       " the file is there but is no whole DOOR.SYS: set the BBS to write a DOOR.SYS for this door, "
       "or name the file it writes (its name gives the kind)\n"},
      // Lines 5-10 as the game reads them, each named by its line.
      {__LINE__, "a level the game cannot hold fails once a caller is in", settings("Y", "99999999999"), "",
       DoorSysFor("Joe Caller"), 1,
       "PROBLEM  configuration line 9: number \"99999999999\" outside -2147483648..2147483647 (the "
       "lowest security level that may play); the door would end with this failure once a caller is in"
       " write a whole number on configuration line 9\n"},
      {__LINE__, "a level in words is read as 0: everyone plays", settings("Y", "ten"), "",
       DoorSysFor("Joe Caller"), 0,
       "WARNING  configuration line 9: \"ten\" is not a whole number; the door reads it as 0 (the lowest "
       "security level that may play)\n"},
      {__LINE__, "Y/N lines are Y or N", settings("Yes", "10"), "", DoorSysFor("Joe Caller"), 0,
       "WARNING  configuration line 7: \"Yes\" is neither Y nor N (Y logs every play in SLAMBO.LOG)"
       " write Y or N on configuration line 7\n"},
      {__LINE__, "comma-separated settings are named by the line they stand on",
       CrLfJoined({"node1/DOOR.SYS", "BBS", "Jane", "Doe", "CHAMPS.ANS, CHAMPS.ASC, Y", "0, x10, Y"}), "",
       DoorSysFor("Joe Caller"), 0, "WARNING  configuration line 6: \"x10\" is not a whole number"},
      {__LINE__, "the caller's level is below line 9's", settings("Y", "31"), "", DoorSysFor("Joe Caller"), 1,
       "PROBLEM  caller Joe Caller: level 30 is below 31, the lowest level that may play (configuration line "
       "9): the door turns this caller away\n"},
      {__LINE__, "a list of champions in a folder that is not there",
       CrLfJoined({"node1/DOOR.SYS", "BBS", "Jane", "Doe", "lists/CHAMPS.ANS", "CHAMPS.ASC", "Y", "0", "10", "Y"}),
       "", DoorSysFor("Joe Caller"), 1,
       "PROBLEM  lists/CHAMPS.ANS (configuration line 5, the list of champions in ANSI colour): its folder "
       "lists does not exist\n"},
      // A configuration saved by an editor that marks UTF-8 files.
      {__LINE__, "a byte-order mark before line 1 is no part of the path",
       "\xEF\xBB\xBF" + Configuration("node1/DOOR.SYS"), "", DoorSysFor("Joe Caller"), 0,
       "OK       drop file node1/DOOR.SYS (configuration line 1), a DOOR.SYS: caller Joe Caller,"},
  };
  for (const auto& row : broken) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    scratch.Write("slambo.cfg", row.configuration);
    // The drop file is written even for rows whose configuration names another path:
    // node9/DOOR.SYS and node1/CALLER.TXT stay missing. For the second the report speaks of the
    // unknown kind, not of a missing file, so the name is judged first.
    scratch.Write(row.dropFileName, row.dropFile);
    const std::string removed = scratch.path() + "/" + row.removeFile;
    std::string kept;
    if (!row.removeFile.empty()) {
      // The bytes are kept before the file goes, and put back right after the run. Without that,
      // every later row would report a missing game file as well, and those that expect status 0
      // would fail.
      kept = scratch.Read(row.removeFile);
      std::filesystem::remove(removed);
    }
    const ProgramRun run = Slambo({"--check", "slambo.cfg"});
    if (!row.removeFile.empty()) scratch.Write(row.removeFile, kept);
    EXPECT_EQ(run.status, row.status) << run.out;
    // The report is searched for the row's finding and need not consist of it alone, since one
    // broken thing may lead to further lines.
    EXPECT_TRUE(Reports(run.out, row.says));
    EXPECT_TRUE(FitsEightyColumns(run.out));
  }
}

// What the door writes in its folder, as the BBS's user would write it:
// a player's file or LASTCHMP.DAT left by root stops a call halfway.
TEST_F(SetUpTest, CheckNamesEveryFileOfTheDoorFolderThatTheBbsUserMayNotWrite) {
  // Only root can both leave files of its own and start the door as nobody. For another tester the
  // files would be his, the door could write them, and no problem would be found.
  if (getuid() != 0) GTEST_SKIP() << "needs root to leave files that the BBS's user (nobody) may not write";
  scratch.Write("node1/DOOR.SYS", DoorSysFor("Joe Caller"));
  scratch.Write("slambo.cfg", Configuration("node1/DOOR.SYS"));
  const struct {
    int line;
    const char* rule;
    std::string file;  // left by root, mode 0644
    std::string says;
  } rows[] = {
      {__LINE__, "a player's file", "USERS/JOECALLE.USR",
       "PROBLEM  USERS/ in the door folder: this user may not write 1 of its files (JOECALLE.USR)"
       " give the door folder and all in it to the user the BBS runs doors as (slambo-setup --owner "
       "USER)\n"},
      {__LINE__, "the reigning champion", "LASTCHMP.DAT",
       "PROBLEM  LASTCHMP.DAT in the door folder: this user may not write it\n"},
      {__LINE__, "the log of plays", "SLAMBO.LOG", "PROBLEM  SLAMBO.LOG in the door folder: this user may not write it\n"},
      {__LINE__, "the error log", "VANTOR.ERR", "PROBLEM  VANTOR.ERR in the door folder: this user may not write it\n"},
      {__LINE__, "a list of champions (configuration line 5)", "CHAMPS.ANS",
       "PROBLEM  CHAMPS.ANS (configuration line 5, the list of champions in ANSI colour): this user may not "
       "write it\n"},
      {__LINE__, "the lock beside a list", "CHAMPS.ANS.lock",
       "PROBLEM  CHAMPS.ANS (configuration line 5, the list of champions in ANSI colour): this user may not "
       "write its lock CHAMPS.ANS.lock\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    // USERS is removed at the end of each row, so it has to be made again before its mode is set.
    std::filesystem::create_directories(scratch.path() + "/USERS");
    // The lock's row needs the list itself to be present and writable, so that the lock is the one
    // thing refused.
    if (row.file == "CHAMPS.ANS.lock") scratch.Write("CHAMPS.ANS", "");
    scratch.Write(row.file, "");
    // This must come before the row's file gets mode 0644: in the row where CHAMPS.ANS itself is
    // the obstacle, the later chmod has to have the last word. In rows without a list the call
    // fails and does nothing.
    chmod((scratch.path() + "/CHAMPS.ANS").c_str(), 0666);
    // Nobody must be able to enter and write the folders. Otherwise the report would be about the
    // folder, and the single file this row is about would not be tested.
    for (const char* path : {"", "/USERS", "/node1"}) chmod((scratch.path() + path).c_str(), 0777);
    chmod((scratch.path() + "/node1/DOOR.SYS").c_str(), 0666);
    // Owned by root with mode 0644, the file can be read by nobody but not written.
    chmod((scratch.path() + "/" + row.file).c_str(), 0644);
    const ProgramRun run = Slambo({"--check", "slambo.cfg"}, true);
    chmod(scratch.path().c_str(), 0755);
    // Each row leaves the folder without its obstacle, so the next report names its own file and
    // not this one as well. Removing a file that is not there is no error for
    // std::filesystem::remove.
    std::filesystem::remove_all(scratch.path() + "/USERS");
    std::filesystem::remove(scratch.path() + "/" + row.file);
    std::filesystem::remove(scratch.path() + "/CHAMPS.ANS");
    EXPECT_EQ(run.status, 1) << run.out;
    // The report must open with the user it was made for, here uid 65534, because every permission
    // finding below holds for that user alone.
    EXPECT_EQ(run.out.rfind(CheckedAsLines(true), 0), 0u) << "named first: " << run.out;
    EXPECT_TRUE(Reports(run.out, row.says));
  }
}

// The sysop's terminal as the door opens it, for reading and writing: a
// virtual console that others may only write to (as a tty's group may)
// is a problem until the BBS's user may read it too.
TEST_F(SetUpTest, CheckAsksThatTheBbsUserMayReadAndWriteTheSysopsTerminal) {
  // Without root the door could not be run as another user than the terminal's owner, and the
  // modes for others would not come into play.
  if (getuid() != 0) GTEST_SKIP() << "needs root to hand a terminal's modes to the BBS's user (nobody)";
  scratch.Write("node1/DOOR.SYS", DoorSysFor("Joe Caller"));
  scratch.Write("slambo.cfg", Configuration("node1/DOOR.SYS"));
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // A pseudo-terminal stands in for a virtual console: the slave's path goes into VANTOR_CONSOLE.
  // The name is copied because ttyname returns a buffer it may use again, and the pair stays open
  // until the last row, since the path lasts no longer than the terminal.
  const std::string terminal = ttyname(slave);
  // Nobody falls under the last digit of the mode. With 0622 that is 2, write without read, so
  // opening for both is refused; with 0666 it is 6 and the terminal opens.
  const struct {
    int line;
    mode_t mode;
    int status;
    std::string says;
  } rows[] = {
      {__LINE__, 0622, 1,  // writable by others, as a console is by its group, but not readable
       "PROBLEM  sysop's terminal: VANTOR_CONSOLE names " + terminal + ", which this user cannot open"},
      {__LINE__, 0666, 0, "OK       sysop's terminal: " + terminal + "\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line);
    // The mode is what the row tests, so a failure to set it ends the test at once instead of
    // giving a misleading report.
    ASSERT_EQ(chmod(terminal.c_str(), row.mode), 0);
    for (const char* path : {"", "/node1"}) chmod((scratch.path() + path).c_str(), 0777);
    chmod((scratch.path() + "/node1/DOOR.SYS").c_str(), 0666);
    // Called directly because the fixture's Slambo always passes an empty VANTOR_CONSOLE.
    const ProgramRun run = RunProgram(SLAMBO_BIN, {"--check", "slambo.cfg"},
                                      {{"VANTOR_CONSOLE", terminal}, {"VANTOR_COM1", ""}, {"LC_ALL", "C"},
                                       {"RUN_AS_NOBODY", "1"}});
    chmod(scratch.path().c_str(), 0755);
    EXPECT_EQ(run.status, row.status) << run.out;
    EXPECT_TRUE(Reports(run.out, row.says));
  }
  close(slave);
  close(master);
}

// The nodes of one door folder checked at once, as the shell expands
// slambo*.cfg: each on its own, and against each other.
TEST_F(SetUpTest, CheckOfSeveralConfigurationsFindsTwoNodesOnOneDropFile) {
  // Both drop files exist and are valid, so each configuration is good on its own. A status of 1
  // can then come only from comparing them with each other.
  scratch.Write("node1/DOOR.SYS", DoorSysFor("First Caller"));
  scratch.Write("node2/DOOR.SYS", DoorSysFor("Second Caller"));
  // In the second row three configurations are given but the message says "2 nodes": it counts
  // those that share the file, slambo1 and slambo3. The third row has one file on the disk under
  // two spellings, so comparing the paths as text would miss it.
  const struct {
    int line;
    const char* rule;
    std::vector<std::string> dropFiles;  // line 1 of slambo1.cfg, slambo2.cfg, ...
    int status;
    std::string says;
  } rows[] = {
      {__LINE__, "each node its own drop file", {"node1/DOOR.SYS", "node2/DOOR.SYS"}, 0,
       "== the door folder\nOK       drop files: each of the 2 configurations names its own\n"},
      {__LINE__, "two nodes on one drop file", {"node1/DOOR.SYS", "node2/DOOR.SYS", "node1/DOOR.SYS"}, 1,
       "PROBLEM  slambo1.cfg and slambo3.cfg name the same drop file node1/DOOR.SYS: 2 nodes would play as "
       "one caller"
       " give each node's configuration its own drop file on line 1 (slambo-setup --nodes 1-N "
       "--dropfile /bbs/node{node}/DOOR.SYS)\n"},
      {__LINE__, "one file in two spellings", {"node1/DOOR.SYS", "./node1/door.sys"}, 1,
       "PROBLEM  slambo1.cfg and slambo2.cfg name the same drop file node1/DOOR.SYS"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    std::vector<std::string> arguments = {"--check"};
    for (size_t i = 0; i < row.dropFiles.size(); ++i) {
      // The vector's index 0 becomes slambo1.cfg, so the numbers in the expected messages are
      // positions in the row's list, counted from 1.
      const std::string name = "slambo" + std::to_string(i + 1) + ".cfg";
      scratch.Write(name, Configuration(row.dropFiles[i]));
      arguments.push_back(name);
    }
    const ProgramRun run = Slambo(arguments);
    // The names are relative and rely on the scratch folder being the working directory.
    for (size_t i = 0; i < row.dropFiles.size(); ++i) std::filesystem::remove("slambo" + std::to_string(i + 1) + ".cfg");
    EXPECT_EQ(run.status, row.status) << run.out;
    EXPECT_TRUE(Reports(run.out, row.says));
    // Every row has at least two configurations, so slambo2.cfg is always there to look for. Its
    // own section must appear even when the comparison finds a problem.
    EXPECT_NE(run.out.find("== slambo2.cfg\nOK       configuration file slambo2.cfg"), std::string::npos)
        << "each configuration checked on its own: " << run.out;
    EXPECT_TRUE(FitsEightyColumns(run.out));
  }
}

// Started in another folder (cd elsewhere; slambo /bbs/doors/slambo/slambo1.cfg),
// the door finds none of its files: start-up says so once on standard error,
// naming both folders, and --check says the same.
TEST_F(SetUpTest, ADoorStartedOutsideItsFolderSaysWhereItsFilesAre) {
  const std::string door = scratch.path();
  scratch.Write("node1/DOOR.SYS", DoorSysFor("Joe Caller"));
  // The drop file is named by its absolute path so that it is found from the other folder too.
  // What the door then lacks is its own files, and the message is about them.
  scratch.Write("slambo.cfg", Configuration(door + "/node1/DOOR.SYS"));
  std::filesystem::create_directories(door + "/elsewhere");
  // The working directory belongs to the whole test process and is handed on to the programs it
  // starts. It has to be set back before the last run, which depends on being at home.
  std::filesystem::current_path(door + "/elsewhere");
  const std::string said = "slambo: SLAMBO.ANS is not in the working directory " + door +
                           "/elsewhere; the door's files are in " + door +
                           " (the configuration's folder): start the door there\n";
  const ProgramRun run = Slambo({door + "/slambo.cfg"});
  EXPECT_EQ(run.err.substr(0, said.size()), said) << run.err;
  // The search starts behind the expected sentence, so a second mention of the file fails the
  // test. If the output is shorter than that, find returns npos and the comparison above reports
  // the failure.
  EXPECT_EQ(run.err.find("SLAMBO.ANS", said.size()), std::string::npos) << "said once: " << run.err;
  const ProgramRun check = Slambo({"--check", door + "/slambo.cfg"});
  EXPECT_EQ(check.status, 1);
  // "slambo: " is 8 characters long; cutting it off leaves the sentence that --check prints behind
  // its own "PROBLEM" label.
  EXPECT_TRUE(Reports(check.out, "PROBLEM  " + said.substr(8)));
  std::filesystem::current_path(door);

  // In its own folder it says nothing of the kind.
  const ProgramRun home = Slambo({"slambo.cfg"});
  // This asks only that the message is absent. How the run ends is not compared here.
  EXPECT_EQ(home.err.find("working directory"), std::string::npos) << home.err;
}

// slambo-setup in a scratch folder, with the build's game files.
ProgramRun RunSetupScript(const std::vector<std::string>& arguments) {
  // The default --share goes in front of the row's arguments. A row that gives its own, such as
  // /nonexistent, comes later on the command line, and the expected error shows that the later
  // value counts.
  std::vector<std::string> withShare = {"--share", SLAMBO_GAME_FILES_DIR};
  withShare.insert(withShare.end(), arguments.begin(), arguments.end());
  return RunProgram(SLAMBO_SETUP_BIN, withShare);
}

TEST_F(SetUpTest, SetupScriptChecksItsCommandLineAndSaysWhy) {
  const std::string usage = " (slambo-setup --help shows the options)\n";
  // Wrong arguments end with status 2 and point to --help. The last row's command line is well
  // formed but its folder holds no game files, so it ends with 1 and without the pointer.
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
    // The arguments must be checked before anything is created, so that a mistyped call leaves no
    // half-made folder. As the rows share one scratch folder, a folder made by one of them would
    // fail the rows after it too.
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
  // {node} is replaced by each number of the range. The drop files themselves do not exist, and
  // set-up succeeds all the same, for the BBS writes them later.
  const ProgramRun run = RunSetupScript({"--nodes", "1-3", "--dropfile", "/sbbs/node{node}/DOOR.SYS", "--bbs",
                                "Harbor BBS", "--owner", "nobody", "door"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (int node = 1; node <= 3; ++node) {
    SCOPED_TRACE(node);
    const std::vector<std::string> lines = SplitTextLines(scratch.Read("door/slambo" + std::to_string(node) + ".cfg"));
    // This has to stop the test on failure, because the lines are indexed right after it. Ten is
    // the number of lines a whole configuration has, as in Configuration above.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "/sbbs/node" + std::to_string(node) + "/DOOR.SYS");
    EXPECT_EQ(lines[1], "Harbor BBS");
  }
  // The range includes its upper end and stops there: 3 exists, 4 does not. With numbered files
  // there is no plain slambo.cfg beside them.
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/door/slambo4.cfg"));
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/door/slambo.cfg"));
  EXPECT_TRUE(std::filesystem::exists(scratch.path() + "/door/COMMENT.DAT"));
  struct stat info {};
  ASSERT_EQ(stat((scratch.path() + "/door").c_str(), &info), 0);
  // Giving a folder to another user takes root, so the owner is compared for root alone. For other
  // testers the run still has to end with status 0.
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
  // The report repeats the value as the sysop typed it, so "CP437" in capitals is accepted and
  // shown in capitals. An unknown value gives status 1 even though the door would go on with code
  // page 437, since the caller would not get what was asked for.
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
    // Slambo's list of variables is fixed, so the run is made directly with the same three values
    // and the character set added.
    const ProgramRun run = RunProgram(SLAMBO_BIN, {"--check", "slambo.cfg"},
                                      {{"VANTOR_CONSOLE", ""}, {"VANTOR_COM1", ""}, {"LC_ALL", "C"},
                                       {"VANTOR_CALLER_CHARSET", row.value}});
    EXPECT_EQ(run.status, row.status) << run.out;
    EXPECT_TRUE(Reports(run.out, row.says));
  }
}

}  // namespace
