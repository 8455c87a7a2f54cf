// StartDoor and the command line: the path and IRQ rules, the failures on
// the local screen, the configuration lines, isLocal and the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

// Read during static initialisation, before any test runs, and shared by the tests that need a
// valid drop file.
const std::string kDoorSys = FixtureBytes("core/DOOR.SYS");

class StartUpTest : public ::testing::Test {
 protected:
  // The 1 given to setenv replaces a value inherited from the shell, so the outcome does not
  // depend on where the tests are run.
  void SetUp() override {
    ResetDoorState();
    setenv("VANTOR_CONSOLE", "none", 1);
  }
  // A DOOR.SYS whose lines 1 and 2 are given.
  void WriteDoorSys(const std::string& port, const std::string& speed) {
    std::vector<std::string> lines = SplitTextLines(kDoorSys);
    lines[0] = port;
    lines[1] = speed;
    scratch_.Write("door.sys", CrLfJoined(lines));
  }
  // Built anew for each test, before SetUp runs. The tests pass bare names such as "slambo.cfg" to
  // StartDoor and look for VANTOR.ERR here, so relative paths have to resolve in this directory.
  ScratchDirectory scratch_;
};

// One command line and its expected parse. `line` holds __LINE__, so that a failure inside the
// loop points at the row and not only at the shared EXPECT.
struct CommandLineRow {
  int line;
  const char* rule;
  std::vector<std::string> arguments;
  std::string path;
  int16_t irq;
};

// A digit joined to the path counts as the IRQ only when the text before the / is an existing
// file: "slambo.cfg/5" gives 5, "missing.cfg/5" stays a path with IRQ 0. Set apart by a blank, /5
// is the IRQ whether or not the file exists.
const std::vector<CommandLineRow> kCommandLineRows = {
    {__LINE__, "nothing", {}, "", 0},
    {__LINE__, "only blanks are an empty path", {"   "}, "", 0},
    {__LINE__, "an absolute path is a path, not a switch", {"/bbs/doors/slambo.cfg"},
     "/bbs/doors/slambo.cfg", 0},
    {__LINE__, "/5 behind an existing file is the IRQ", {"slambo.cfg/5"}, "slambo.cfg", 5},
    {__LINE__, "/5 as an argument of its own", {"slambo.cfg", "/5"}, "slambo.cfg", 5},
    {__LINE__, "/5 apart within one argument", {" slambo.cfg /5 "}, "slambo.cfg", 5},
    {__LINE__, "/5 apart from a file that does not exist", {"missing.cfg", "/5"}, "missing.cfg",
     5},
    {__LINE__, "a letter after the / gives IRQ 0", {"slambo.cfg/x"}, "slambo.cfg", 0},
    {__LINE__, "a one-letter file name in a directory is a path", {"cfgs/a"}, "cfgs/a", 0},
    {__LINE__, "a directory before the / is no file", {"cfgs/5"}, "cfgs/5", 0},
    {__LINE__, "no file before the /: the whole text is the path", {"missing.cfg/5"},
     "missing.cfg/5", 0},
    {__LINE__, "two characters after the / are a name", {"slambo.cfg/55"}, "slambo.cfg/55", 0},
    {__LINE__, "arguments are joined by one blank", {"my", "door.cfg"}, "my door.cfg", 0},
    {__LINE__, "/5 alone is the IRQ and no path", {"/5"}, "", 5},
    {__LINE__, "/5 alone behind blanks", {" ", "/5"}, "", 5},
};

TEST_F(StartUpTest, CommandLineGivesThePathAndTheIrq) {
  // The parse depends on what is on disk, so these files must be there before the loop.
  // missing.cfg is deliberately not written.
  scratch_.Write("slambo.cfg", "x\r\n");
  scratch_.Write("cfgs/a", "x\r\n");
  // The readme makes cfgs/5 a directory. In the row "cfgs/5" the text before the / is a directory
  // too and not a file, so the 5 stays part of the path.
  scratch_.Write("cfgs/5/readme", "x\r\n");
  for (const CommandLineRow& row : kCommandLineRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    CommandLine parsed = ParseCommandLine(row.arguments);
    EXPECT_EQ(parsed.configFilePath, row.path);
    EXPECT_EQ(parsed.portIrq, row.irq);
  }
}

TEST_F(StartUpTest, ASystemOlderThanVersion3ShowsItsMessageAndEnds) {
  // Called outside RunUntilExit because it has to return: 3 is the lowest version accepted, and 2
  // below is the highest refused.
  CheckSystemVersion(3);  // version 3 starts
  // A mark on the screen that the message does not overwrite. Row 5 being empty afterwards proves
  // that the screen was cleared.
  ScreenWriteCell(5, 5, 'q', 7);
  int bells = localScreen.bellCount;
  double start = NowSeconds();
  // RunUntilExit gives the exit code of a door that ended, here 1, and -1 when the function
  // returned without ending the program.
  EXPECT_EQ(RunUntilExit([] { CheckSystemVersion(2); }), 1);
  EXPECT_GT(NowSeconds() - start, 4.9);
  EXPECT_EQ(localScreen.bellCount, bells + 2);  // before the clear and after the text
  EXPECT_EQ(ScreenRowText(1), "");              // the cleared screen's empty line
  EXPECT_EQ(ScreenRowText(2), "This program requires the use of DOS 3.x and above!!");
  EXPECT_EQ(ScreenRowText(5), "");
  EXPECT_EQ(SerialTakeOutput(), "");
  EXPECT_EQ(SerialModemLog(), std::vector<std::string>{});
}

TEST_F(StartUpTest, NoConfigurationPathShowsTheBigErrorAndEnds) {
  // Both forms leave the path empty. "/5" does set an IRQ, but an IRQ alone is not enough to
  // start.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{" "}, {"/5"}}) {
    SCOPED_TRACE(arguments[0]);
    // SetUp runs once per test, not per round. Without this reset the banner left by the first
    // round could satisfy the checks of the second.
    ResetDoorState();
    int bells = localScreen.bellCount;
    double start = NowSeconds();
    EXPECT_EQ(RunUntilExit([&] { StartDoor(arguments); }), 1);
    EXPECT_GT(NowSeconds() - start, 4.9);
    EXPECT_EQ(localScreen.bellCount, bells + 1);
    // "E" of the banner: its top row is seven pixels from column 20.
    for (int col = 20; col < 27; ++col) EXPECT_EQ(ScreenReadCell(8, col), (Cell{219, 12}));
    // Together with the loop this fixes the bar's width: columns 20 to 26 are filled and 27 is
    // not. The next check fixes its top edge at row 8.
    EXPECT_NE(ScreenReadCell(8, 27).ch, 219);
    EXPECT_EQ(ScreenReadCell(7, 20).ch, ' ');
    // The text is 41 characters wide. After 19 blanks it fills columns 20 to 60, which leaves 20
    // columns on its right.
    EXPECT_EQ(ScreenRowText(20), std::string(19, ' ') + "No Configuration file has been specified!");
    EXPECT_EQ(SerialModemLog(), std::vector<std::string>{});
  }
}

TEST_F(StartUpTest, AMissingConfigurationFileIsARunTimeError) {
  EXPECT_EQ(RunUntilExit([] { StartDoor({"slambo.cfg"}); }), 1);
  // rfind with position 0 finds the text only at the very start, so the result 0 means "begins
  // with". The line number that follows is left open.
  EXPECT_EQ(scratch_.Read("VANTOR.ERR").rfind("Vantor: ERROR #  53  in Line", 0), 0u);
}

TEST_F(StartUpTest, AConfigurationOfThreeLinesIsARunTimeError) {
  // One line short: the drop file, the BBS name and the sysop's first name are there, but the
  // fourth line, the last name, is missing.
  scratch_.Write("slambo.cfg", "DOOR.SYS\r\nTest BBS\r\nSam\r\n");
  EXPECT_EQ(RunUntilExit([] { StartDoor({"slambo.cfg"}); }), 1);
  EXPECT_EQ(scratch_.Read("VANTOR.ERR").rfind("Vantor: ERROR #  62  in Line", 0), 0u);
}

TEST_F(StartUpTest, ADropFileOfNoKnownKindIsAConfigurationError) {
  scratch_.Write("slambo.cfg", "C:\\BBS\\CALLER.TXT\nTest BBS\nSam\nSysop\n");
  EXPECT_EQ(RunUntilExit([] { StartDoor({"slambo.cfg"}); }), 1);
  EXPECT_EQ(ScreenRowText(2),
            "Configuration error!  You must specify the path to one of the following:");
  EXPECT_EQ(ScreenRowText(3), "USER.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
  EXPECT_EQ(ScreenRowText(4), "DORINFOx.DEF, SFDOORS.DAT or CHAIN.TXT.");
  // The run-time errors above also end with code 1. The absence of the error file is what tells
  // this ending from those.
  EXPECT_FALSE(PathExists(scratch_.path() + "/VANTOR.ERR"));
}

TEST_F(StartUpTest, ARemoteCallStartsWithTheConfigurationAndTheLine) {
  WriteDoorSys("COM1:", "19200");
  // The name on disk is in capitals while the command line has it in small letters, so the file
  // must be found whatever its case. The blanks around the first four fields must be trimmed.
  scratch_.Write("SLAMBO.CFG",
                 "  door.sys  \r\n  Test BBS \r\n Sam \r\n Sysop \r\nfield 5\r\nfield 6\r\n");
  door.doorName = "Test Door";
  ASSERT_EQ(RunUntilExit([] { StartDoor({"slambo.cfg/4"}); }), -1);
  EXPECT_EQ(door.configFilePath, "slambo.cfg");
  EXPECT_EQ(door.portIrq, 4);
  EXPECT_EQ(door.commandLine, "slambo.cfg/4");
  // The path is held in capitals although the configuration line has it in small letters and with
  // blanks around it.
  EXPECT_EQ(caller.dropFilePath, "DOOR.SYS");
  EXPECT_EQ(door.bbsName, "Test BBS");
  EXPECT_EQ(door.sysopFullName, "Sam Sysop");
  // Lines after the fourth are kept for the door to read, and the configuration counts as open
  // until CloseConfigFile empties them.
  EXPECT_EQ(door.configRest, (std::vector<std::string>{"field 5", "field 6"}));
  EXPECT_TRUE(door.configOpen);
  EXPECT_EQ(caller.dropFileKind, DropFileKind::DoorSys);
  EXPECT_EQ(caller.isLocal, 0);
  EXPECT_EQ(SerialModemLog(), std::vector<std::string>{"open"});
  EXPECT_TRUE(events.carrierOn);
  EXPECT_TRUE(events.timerOn);
  EXPECT_TRUE(events.keyOn[int(TrappedKey::F10)]);
  // The start minute and the last key time are the same moment, 10:00: 600 minutes or 36000
  // seconds after midnight.
  EXPECT_EQ(timing.doorStartMinute, 600);
  EXPECT_EQ(timing.timeAdjust, 0);
  EXPECT_EQ(input.lastKeyTime, 36000);
  EXPECT_EQ(SerialTakeOutput(), "\f");  // ClearScreen before the ANSI probe
  // The bottom right cell has the status bar's colour, so the bar was drawn to its end. The window
  // stops at row 23 to keep rows 24 and 25 out of the scrolling text.
  EXPECT_EQ(ScreenReadCell(25, 80).attr, 0x70);
  EXPECT_EQ(localScreen.windowBottom, 23);

  CloseConfigFile();
  EXPECT_FALSE(door.configOpen);
  EXPECT_TRUE(door.configRest.empty());
}

// Configuration lines are paths: a drop file deep in folders, named by a
// line far longer than a field of a drop file, is found whole.
TEST_F(StartUpTest, AConfigurationLineTakesAPathAsLongAsTheSystemAllows) {
  std::string folder = scratch_.path();
  // Each level adds a / and 80 letters, so twelve levels add 972 characters, while each single
  // name stays short enough for the file system.
  for (int depth = 0; depth < 12; ++depth) folder += "/" + std::string(80, char('a' + depth));
  ASSERT_GT(folder.size(), 900u);
  // Write takes a name relative to the scratch directory, so its path and the / after it are cut
  // off.
  scratch_.Write(folder.substr(scratch_.path().size() + 1) + "/door.sys", kDoorSys);
  scratch_.Write("slambo.cfg", folder + "/door.sys\nBBS\nSam\nSysop\n");
  ASSERT_EQ(RunUntilExit([] { StartDoor({"slambo.cfg"}); }), -1);
  EXPECT_EQ(caller.dropFileLine, folder + "/door.sys");
  EXPECT_EQ(caller.dropFileKind, DropFileKind::DoorSys);
}

struct LocalRow {
  int line;
  const char* rule;
  std::string port, speed;
  int16_t isLocal;
};

const std::vector<LocalRow> kLocalRows = {
    {__LINE__, "a connect speed: remote", "COM1:", "19200", 0},
    {__LINE__, "LOCAL: no line, no carrier event", "COM1:", "LOCAL", 1},
    {__LINE__, "no port: the reader gives LOCAL", "COM0:", "2400", 1},
};

TEST_F(StartUpTest, IsLocalComesFromTheConnectSpeed) {
  // Written once for all rows, as only door.sys changes from row to row.
  scratch_.Write("slambo.cfg", "DOOR.SYS\nBBS\nSam\nSysop\n");
  for (const LocalRow& row : kLocalRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    ResetDoorState();
    WriteDoorSys(row.port, row.speed);
    caller.isLocal = int16_t(1 - row.isLocal);  // whatever was there is replaced
    ASSERT_EQ(RunUntilExit([] { StartDoor({"slambo.cfg"}); }), -1);
    EXPECT_EQ(caller.isLocal, row.isLocal);
    // The three checks belong together: a remote call watches the carrier, opens the port and
    // sends a form feed, while a local call does none of these.
    EXPECT_EQ(events.carrierOn, row.isLocal == 0);
    EXPECT_EQ(SerialModemLog().size(), row.isLocal == 0 ? 1u : 0u);
    EXPECT_EQ(SerialTakeOutput(), row.isLocal == 0 ? "\f" : "");
  }
}

}  // namespace
