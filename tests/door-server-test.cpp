// The door server's configuration: the settings and the tags let in, the
// lines it refuses with the line named, and the command line of --rlogin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/core.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

// Runs ReadDoorServerConfiguration on small server.cfg files and ParseCommandLine on argument
// lists. The reader leaves its result in the global doorServer, which the tests inspect, or raises
// a run-time error whose number and detail they compare. SetUp resets the shared state and then
// describes a door that wants six settings, the number a settings line is measured against. The
// refusals and the command lines are tables whose rows carry their own __LINE__, so a failure in a
// loop points at its row.
class DoorServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    door.configFilePath = "server.cfg";
    // The expected messages depend on this pair: "6 needed" comes from the count and "the game's
    // six" from the text below, so changing either means changing the rows of kBadConfigRows too.
    door.settingFieldCount = 6;
    door.settingsText = "the game's six";
  }
  ScratchDirectory scratch_;
};

// The input mixes forms the reader has to accept: a comment, a blank line, a key in capitals, and
// blanks inside the brackets of "[ Docks ]", which must not become part of the tag.
TEST_F(DoorServerTest, ReadsTheSettingsAndTheTags) {
  scratch_.Write("server.cfg",
                 "# a comment\r\n"
                 "sysop = Jane Doe\r\n"
                 "MINUTES = 45\r\n"
                 "security = 30\r\n"
                 "settings = CHAMPS.ANS, CHAMPS.ASC, Y, 0, 10, Y\r\n"
                 "untagged = Slambo Arena\r\n"
                 "\r\n"
                 "[HARBOR]\r\n"
                 "bbs = Harbor BBS\r\n"
                 "minutes = 20\r\n"
                 "[ Docks ]\r\n"
                 "security = 99\r\n"
                 "league = Own\r\n");
  ReadDoorServerConfiguration("server.cfg");
  EXPECT_EQ(doorServer.sysopName, "Jane Doe");
  EXPECT_EQ(doorServer.minutes, 45);
  EXPECT_EQ(doorServer.securityLevel, 30);
  // The six fields are counted but not split here: the whole text after "settings =" stays one
  // string, commas included.
  EXPECT_EQ(doorServer.settingLines,
            std::vector<std::string>{"CHAMPS.ANS, CHAMPS.ASC, Y, 0, 10, Y"});
  EXPECT_EQ(doorServer.untaggedBbsName, "Slambo Arena");
  ASSERT_EQ(doorServer.tags.size(), 2u);
  EXPECT_EQ(doorServer.tags[0].tag, "HARBOR");
  EXPECT_EQ(doorServer.tags[0].bbsName, "Harbor BBS");
  EXPECT_EQ(doorServer.tags[0].minutes, 20);
  // HARBOR names no security level, so its value stays empty rather than becoming a copy of the
  // server's 30.
  EXPECT_FALSE(doorServer.tags[0].securityLevel.has_value());
  EXPECT_FALSE(doorServer.tags[0].ownLeague);
  EXPECT_EQ(doorServer.tags[1].tag, "Docks");
  EXPECT_EQ(doorServer.tags[1].bbsName, "Docks");  // the tag, without a bbs line
  EXPECT_EQ(doorServer.tags[1].securityLevel, 99);
  EXPECT_TRUE(doorServer.tags[1].ownLeague);
}

struct BadConfigRow {
  int line;
  const char* why;
  std::string text;
  // Rows may give just a fragment of the message, such as "league is all".
  std::string detail;
};

// Put before a row's faulty line so that the missing settings are not what gets reported. It must
// stay defined above kBadConfigRows, since both are built at start-up in the order they stand in.
const std::string kSettings = "settings = A.ANS, A.ASC, Y, 0, 10, Y\n";

// The limits are tested just outside where possible: 0 minutes, and a tag of 17 letters against
// 16. In the last row the quoted "A, B.ANS" is one field, which leaves five; were its comma a
// separator, the line would have six fields and be accepted.
const std::vector<BadConfigRow> kBadConfigRows = {
    {__LINE__, "no key = value", kSettings + "minutes 60\n", "no \"key = value\""},
    {__LINE__, "an unknown key", kSettings + "color = red\n", "unknown setting \"color\""},
    {__LINE__, "minutes of no number", kSettings + "minutes = sixty\n", "minutes must be a whole number"},
    {__LINE__, "minutes of 0", kSettings + "minutes = 0\n", "from 1 to 32767"},
    {__LINE__, "minutes beyond 16 bits", kSettings + "minutes = 40000\n", "from 1 to 32767"},
    {__LINE__, "a tag's key before any tag", kSettings + "bbs = Harbor\n", "belongs under a [TAG]"},
    {__LINE__, "a server key under a tag", kSettings + "[A]\nsysop = Jane\n",
     "belongs before the first [TAG]"},
    {__LINE__, "a tag that could lead out of USERS", kSettings + "[../X]\n", "a tag is 1 to 16"},
    {__LINE__, "a tag longer than 16", kSettings + "[ABCDEFGHIJKLMNOPQ]\n", "a tag is 1 to 16"},
    {__LINE__, "an empty tag", kSettings + "[]\n", "a tag is 1 to 16"},
    {__LINE__, "a tag not closed", kSettings + "[HARBOR\n", "must end in \"]\""},
    {__LINE__, "a tag twice, in two cases", kSettings + "[A]\n[a]\n", "given twice"},
    {__LINE__, "a league of neither kind", kSettings + "[A]\nleague = mine\n", "league is all"},
    {__LINE__, "untagged without a name", kSettings + "untagged =\n", "untagged needs"},
    {__LINE__, "no settings line", "minutes = 60\n", "no settings = line, 6 needed"},
    {__LINE__, "settings short of the door's six", "settings = A.ANS, A.ASC\n",
     "settings = gives 2 fields, 6 needed (the door's settings: the game's six)"},
    {__LINE__, "a quoted comma is no separator", "settings = \"A, B.ANS\", A.ASC, Y, 0, 10\n",
     "settings = gives 5 fields"},
};

// SetUp runs once for the whole table. The file is rewritten for each row but doorServer is not
// reset, so no row may count on a clean one.
TEST_F(DoorServerTest, RefusesLinesItCannotUse) {
  for (const BadConfigRow& row : kBadConfigRows) {
    SCOPED_TRACE(row.line);
    SCOPED_TRACE(row.why);
    scratch_.Write("server.cfg", row.text);
    ExpectRunTimeError([] { ReadDoorServerConfiguration("server.cfg"); }, kErrSyntaxError,
                       row.detail);
  }
}

// Reading without an error also shows that the sample's settings line has the six fields set up in
// SetUp.
TEST_F(DoorServerTest, TheShippedSampleReadsAndLetsNoBbsIn) {
  scratch_.Write("server.cfg", ReadWholeFile(std::string(SLAMBO_DATA_DIR) + "/rlogin.cfg"));
  ReadDoorServerConfiguration("server.cfg");
  EXPECT_EQ(doorServer.sysopName, "Jane Doe");
  EXPECT_EQ(doorServer.settingLines.size(), 1u);
  EXPECT_TRUE(doorServer.tags.empty());  // until the sysop names the BBSes
  EXPECT_FALSE(doorServer.untaggedBbsName.has_value());
}

TEST_F(DoorServerTest, AMissingConfigurationIsAMissingFile) {
  ExpectRunTimeError([] { ReadDoorServerConfiguration("server.cfg"); }, kErrFileNotFound);
}

struct RloginCommandRow {
  int line;
  const char* rule;
  std::vector<std::string> arguments;
  std::string usageError;  // empty: --rlogin with that configuration
};

const std::vector<RloginCommandRow> kRloginCommandRows = {
    {__LINE__, "the server's configuration", {"--rlogin", "server.cfg"}, ""},
    {__LINE__, "--check looks the server over", {"--check", "--rlogin", "server.cfg"}, ""},
    {__LINE__, "no configuration", {"--rlogin"}, "--rlogin needs the server's configuration file"},
    {__LINE__, "the connection is no sysop's terminal", {"--rlogin", "--local", "s.cfg"},
     "--rlogin and --local exclude each other"},
    {__LINE__, "no drop file", {"--rlogin", "--dropfile", "DOOR.SYS", "s.cfg"},
     "--rlogin takes no drop file"},
};

TEST_F(DoorServerTest, CommandLine) {
  for (const RloginCommandRow& row : kRloginCommandRows) {
    SCOPED_TRACE(row.line);
    SCOPED_TRACE(row.rule);
    CommandLine parsed = ParseCommandLine(row.arguments);
    // The flag is expected on refused command lines as well, so usageError has to be looked at
    // before acting on it.
    EXPECT_TRUE(parsed.rlogin);
    EXPECT_EQ(parsed.usageError, row.usageError);
    // The accepted rows all name server.cfg, which is why the path is fixed here; a row with
    // another name would need a column for it.
    if (row.usageError.empty()) {
      EXPECT_EQ(parsed.configFilePath, "server.cfg");
    }
  }
}

}  // namespace
