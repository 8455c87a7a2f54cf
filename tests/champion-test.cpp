// LASTCHMP.DAT, SLAMBO.LOG and the two lists of champions: the first match
// ever, a later one, a list missing on its own, names with commas, and two
// nodes writing at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "game/game.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

const std::string kBanner = "\xB0 \xB1 \xB2   SUPER SLAMBO   \xB2 \xB1 \xB0";
const std::string kRule = std::string(75, '\xC4');

class ChampionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    game.championListAnsiFile = "CHAMPS.ANS";
    game.championListAsciiFile = " CHAMPS.ASC ";  // blanks around are dropped
  }

  // A finished match between the challenger and Tiny Mountain.
  static void Finish(const std::string& challenger, bool challengerWon, int cp, int wp) {
    match.challenger.name = challenger;
    match.opponent.name = "Tiny Mountain";
    match.challengerWon = challengerWon;
    match.challengerPoints = static_cast<int16_t>(cp);
    match.wrestlerPoints = static_cast<int16_t>(wp);
  }

  std::vector<std::string> Lines(const std::string& name) {
    return SplitTextLines(scratch.Read(name));
  }

  ScratchDirectory scratch;
};

const std::string kJohnWins =
    "\x1b[1;37m     JOHN SMITH\x1b[1;34m defeated \x1b[1;37mTiny Mountain\x1b[1;34m on "
    "12-21-2026\x1b[1;36m   \xC4> 510 to 100";
const std::string kJohnWinsPlain =
    std::string(7, ' ') + "JOHN SMITH defeated Tiny Mountain on 12-21-2026   \xC4> 510 to 100";

TEST_F(ChampionTest, FirstMatchEverWritesBothHeaders) {
  Finish("John Smith", true, 510, 100);
  AddChampionEntry();

  std::vector<std::string> ansi = Lines("CHAMPS.ANS");
  ASSERT_EQ(ansi.size(), 8u);
  EXPECT_EQ(ansi[0], "\x1b[2J");
  EXPECT_EQ(ansi[1], "");
  EXPECT_EQ(ansi[2], "\x1b[1;37m" + std::string(25, ' ') + kBanner);
  for (int notice : {3, 4}) {
    EXPECT_EQ(ansi[notice].substr(0, 7), "\x1b[1;37m");
    EXPECT_EQ(ansi[notice].substr(7), CentreText(ansi[notice].substr(7), 78));
    EXPECT_GT(ansi[notice].size(), 10u);
  }
  EXPECT_EQ(ansi[5], "\x1b[1;33m " + kRule);
  EXPECT_EQ(ansi[6], "");
  EXPECT_EQ(ansi[7], kJohnWins);

  std::vector<std::string> plain = Lines("CHAMPS.ASC");
  ASSERT_EQ(plain.size(), 8u);
  EXPECT_EQ(plain[0], "\f");
  EXPECT_EQ(plain[1], "");
  EXPECT_EQ(plain[2], std::string(25, ' ') + kBanner);
  EXPECT_EQ(plain[3], ansi[3].substr(7));
  EXPECT_EQ(plain[4], ansi[4].substr(7));
  EXPECT_EQ(plain[5], " " + kRule);
  EXPECT_EQ(plain[6], "");
  EXPECT_EQ(plain[7], kJohnWinsPlain);

  // Every line ends in CR LF.
  std::string bytes = scratch.Read("CHAMPS.ASC");
  EXPECT_EQ(bytes.substr(0, 3), "\f\r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

// A later match only appends; the wrestler's name stays as in the roster.
TEST_F(ChampionTest, LaterMatchAppends) {
  Finish("John Smith", true, 510, 100);
  AddChampionEntry();
  Finish("Jane Doe", false, 45, 750);
  AddChampionEntry();
  std::vector<std::string> ansi = Lines("CHAMPS.ANS");
  std::vector<std::string> plain = Lines("CHAMPS.ASC");
  ASSERT_EQ(ansi.size(), 9u);
  ASSERT_EQ(plain.size(), 9u);
  EXPECT_EQ(ansi[7], kJohnWins);
  EXPECT_EQ(ansi[8],
            "\x1b[1;37m     Tiny Mountain\x1b[1;34m defeated \x1b[1;37mJANE DOE\x1b[1;34m on "
            "12-21-2026\x1b[1;36m   \xC4> 750 to 45");
  EXPECT_EQ(plain[8], CentreText("Tiny Mountain defeated JANE DOE on 12-21-2026   \xC4> 750 to 45", 78));
}

// Whichever list is missing gets its header; the other keeps its entries.
TEST_F(ChampionTest, OnlyTheMissingListStartsAnew) {
  struct Row {
    int line;
    std::string present;  // the list that exists beforehand
    std::string missing;
  } rows[] = {
      {__LINE__, "CHAMPS.ASC", "CHAMPS.ANS"},  // the plain list is not truncated
      {__LINE__, "CHAMPS.ANS", "CHAMPS.ASC"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    std::filesystem::remove(row.missing);
    scratch.Write(row.present, "old entries\r\n");
    Finish("John Smith", true, 510, 100);
    AddChampionEntry();
    std::vector<std::string> kept = Lines(row.present);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], "old entries");
    EXPECT_EQ(Lines(row.missing).size(), 8u);
    std::filesystem::remove(row.present);
  }
}

// A list left empty (a full disk refused its header once) is started as a
// missing one is; a full disk now leaves both lists as they were.
TEST_F(ChampionTest, AnEmptyListGetsItsHeaderAndAFullDiskLeavesTheListsWhole) {
  scratch.Write("CHAMPS.ANS", "");
  scratch.Write("CHAMPS.ASC", "");
  Finish("John Smith", true, 510, 100);
  AddChampionEntry();
  EXPECT_EQ(Lines("CHAMPS.ANS").size(), 8u);
  EXPECT_EQ(Lines("CHAMPS.ASC").size(), 8u);

  const std::string ansi = scratch.Read("CHAMPS.ANS");
  const std::string plain = scratch.Read("CHAMPS.ASC");
  FailFileWritesAfter(20, ENOSPC);
  EXPECT_THROW(AddChampionEntry(), RunTimeError);
  ResetFileFaults();
  EXPECT_EQ(scratch.Read("CHAMPS.ANS"), ansi) << "no half entry";
  EXPECT_EQ(scratch.Read("CHAMPS.ASC"), plain);
}

// A plain entry longer than 78 characters gets no leading blanks.
TEST_F(ChampionTest, LongPlainEntryIsNotIndented) {
  Finish(std::string(40, 'W'), true, 510, 5);
  AddChampionEntry();
  EXPECT_EQ(Lines("CHAMPS.ASC").back().substr(0, 40), std::string(40, 'W'));
}

TEST_F(ChampionTest, ChampionFile) {
  struct Row {
    int line;
    std::string contents;  // of LASTCHMP.DAT, or "none"
    std::string expected;
  } rows[] = {
      {__LINE__, "none", "BELT UNCLAIMED"},
      {__LINE__, "JOHN SMITH\r\n", "JOHN SMITH"},
      {__LINE__, "Smith, John\r\n", "Smith"},                // read only up to the comma
      {__LINE__, "  Tiny Mountain  \n", "Tiny Mountain"},    // LF and blanks around
      {__LINE__, "\"Smith, John\" x\r\n", "Smith, John"},    // a quoted name holds its comma
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    if (row.contents == "none") {
      std::filesystem::remove("LASTCHMP.DAT");
    } else {
      scratch.Write("LASTCHMP.DAT", row.contents);
    }
    LoadChampion();
    EXPECT_EQ(game.reigningChampion, row.expected);
  }
}

// SaveChampion replaces the file; a name with a comma is read back up to it.
TEST_F(ChampionTest, SaveAndLoad) {
  SaveChampion("Tiny Mountain");
  EXPECT_EQ(scratch.Read("LASTCHMP.DAT"), "Tiny Mountain\r\n");
  SaveChampion("Smith, John");
  EXPECT_EQ(scratch.Read("LASTCHMP.DAT"), "Smith, John\r\n");
  LoadChampion();
  EXPECT_EQ(game.reigningChampion, "Smith");
}

// A name a BBS gave with control bytes in it reaches the files every caller
// sees with each such byte as "?"; code page 437 letters stay.
TEST_F(ChampionTest, NamesOtherCallersSeeCarryNoControlByte) {
  struct Case {
    int line;
    const char* rule;
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {__LINE__, "an ANSI sequence that would clear a later caller's screen", "\x1b[2JEvil",
       "?[2JEvil"},
      {__LINE__, "bell, carriage return and line feed", "Be\x07ll\r\nX", "Be?ll??X"},
      {__LINE__, "NUL and DEL", std::string("N\0u\x7fl", 5), "N?u?l"},
      {__LINE__, "letters of code page 437 above 127 stay", "Ren\x82" "e M\x81ller", "Ren\x82" "e M\x81ller"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    ScratchDirectory here;
    caller.userName = row.name;
    caller.nodeNumber = 1;
    LogPlay();
    Finish(row.name, true, 510, 100);
    AddChampionEntry();
    SaveChampion(row.name);
    EXPECT_EQ(here.Read("LASTCHMP.DAT"), row.shown + "\r\n");
    EXPECT_EQ(here.Read("SLAMBO.LOG").rfind("\"" + row.shown + "\",1,", 0), 0u) << here.Read("SLAMBO.LOG");
    const std::string shownUpper = UpperCase(row.shown);
    const std::vector<std::string> ansi = SplitTextLines(here.Read("CHAMPS.ANS"));
    const std::vector<std::string> plain = SplitTextLines(here.Read("CHAMPS.ASC"));
    ASSERT_EQ(ansi.size(), 8u) << "no line end of the name's";
    ASSERT_EQ(plain.size(), 8u);
    EXPECT_EQ(ansi[7].rfind("\x1b[1;37m     " + shownUpper + "\x1b[1;34m defeated ", 0), 0u) << ansi[7];
    EXPECT_NE(plain[7].find(shownUpper + " defeated "), std::string::npos) << plain[7];
  }
}

TEST_F(ChampionTest, LogLines) {
  caller.userName = "John \"JJ\" Smith";
  caller.nodeNumber = 3;
  LogPlay();
  AdvanceTestClock(65);
  caller.userName = "Jane";
  caller.nodeNumber = 12;
  LogPlay();
  EXPECT_EQ(scratch.Read("SLAMBO.LOG"),
            "\"John \"JJ\" Smith\",3,\"12-21-2026\",\"10:00:00\"\r\n"
            "\"Jane\",12,\"12-21-2026\",\"10:01:05\"\r\n");
}

// The header screen: the reigning champion, the BBS and its sysop.
TEST_F(ChampionTest, ReigningChampionScreen) {
  caller.ansiDetected = -1;
  caller.ansiGraphics = -1;
  door.bbsName = "Harbor";
  door.sysopFullName = "Sam Sysop";
  game.reigningChampion = "Tiny Mountain";
  ShowReigningChampion();
  EXPECT_NE(ScreenRowText(4).find(" Reigning Champion : Tiny Mountain"), std::string::npos)
      << ScreenRowText(4);
  EXPECT_NE(ScreenRowText(17).find("Harbor"), std::string::npos);
  EXPECT_NE(ScreenRowText(18).find("Sam Sysop :SysOp"), std::string::npos);
  std::string sent = SerialTakeOutput();
  EXPECT_NE(sent.find("Tiny Mountain"), std::string::npos);
  EXPECT_EQ(sent.find('@'), std::string::npos);  // the markup is not sent
  // Centred with the markup counted; the BBS and the sysop in 12 on 0.
  EXPECT_NE(sent.find("\x1b[4;21f" + ColorPrefix(14, 4) + " Reigning Champion : "), std::string::npos);
  EXPECT_NE(sent.find("\x1b[17;37f" + ColorPrefix(12, 0) + "Harbor"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[18;32f" + ColorPrefix(12, 0) + "Sam Sysop :SysOp"), std::string::npos);
}

// Only the champion's name blinks; an "@" in the name moves the end of the
// highlighted part to it.
TEST_F(ChampionTest, ReigningChampionHighlight) {
  struct Row {
    int line;
    std::string champion;
    std::string blinking;  // the cells that blink
    std::string shown;     // the line as shown (up to its last non-blank)
  } rows[] = {
      {__LINE__, "Tiny Mountain", "Tiny Mountain", " Reigning Champion : Tiny Mountain"},
      {__LINE__, "A@B", "A", " Reigning Champion : AB@"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ResetDoorState();
    caller.ansiDetected = -1;
    caller.ansiGraphics = -1;
    game.reigningChampion = row.champion;
    ShowReigningChampion();
    std::string line = ScreenRowText(4);
    size_t first = line.find(row.shown);
    ASSERT_NE(first, std::string::npos) << line;
    std::string blinking;
    for (size_t i = 0; i < row.shown.size(); ++i) {
      if (ScreenReadCell(4, static_cast<int>(first + i) + 1).attr & 0x80) blinking += row.shown[i];
    }
    EXPECT_EQ(blinking, row.blinking);
  }
}

// Two nodes finishing matches at the same time: one header per list, every
// entry and log line whole, LASTCHMP.DAT always one whole name.
TEST_F(ChampionTest, TwoNodesAtOnce) {
  constexpr int kMatches = 40;
  const std::string names[2] = {"Node One Player", "Node Two Player"};
  pid_t children[2];
  for (int node = 0; node < 2; ++node) {
    children[node] = fork();
    ASSERT_GE(children[node], 0);
    if (children[node] == 0) {
      int status = 0;
      try {
        caller.userName = names[node];
        caller.nodeNumber = static_cast<int16_t>(node + 1);
        for (int i = 0; i < kMatches; ++i) {
          Finish(names[node], true, 500, 0);
          AddChampionEntry();
          LogPlay();
          SaveChampion(names[node]);
          LoadChampion();
          if (game.reigningChampion != names[0] && game.reigningChampion != names[1]) status = 3;
        }
      } catch (const RunTimeError&) {
        status = 2;
      }
      _exit(status);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  for (const std::string& list : {std::string("CHAMPS.ANS"), std::string("CHAMPS.ASC")}) {
    SCOPED_TRACE(list);
    std::vector<std::string> lines = Lines(list);
    ASSERT_EQ(lines.size(), 7u + 2 * kMatches);
    int entries[2] = {0, 0};
    for (size_t i = 7; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].substr(lines[i].size() - 8), "500 to 0") << lines[i];
      for (int node = 0; node < 2; ++node) {
        std::string upper = UpperCase(names[node]);
        if (lines[i].find(upper + (list == "CHAMPS.ANS" ? "\x1b[1;34m defeated" : " defeated")) !=
            std::string::npos) {
          entries[node]++;
        }
      }
    }
    EXPECT_EQ(entries[0], kMatches);
    EXPECT_EQ(entries[1], kMatches);
  }
  std::vector<std::string> log = Lines("SLAMBO.LOG");
  ASSERT_EQ(log.size(), 2u * kMatches);
  for (const std::string& line : log) {
    EXPECT_TRUE(line == "\"Node One Player\",1,\"12-21-2026\",\"10:00:00\"" ||
                line == "\"Node Two Player\",2,\"12-21-2026\",\"10:00:00\"")
        << line;
  }
}

// A door server's caller: names in the league's files with the BBS tag,
// and the BBS's own lists beside the league's.
struct OwnListRow {
  int line;
  const char* rule;
  std::string listPath;
  std::string ownPath;
};

const std::vector<OwnListRow> kOwnListRows = {
    {__LINE__, "the tag before the extension", "CHAMPS.ANS", "CHAMPS-HARBOR.ANS"},
    {__LINE__, "a list in a folder", "lists/champs.asc", "lists/champs-HARBOR.asc"},
    {__LINE__, "a dot in the folder is no extension", "my.lists/CHAMPS", "my.lists/CHAMPS-HARBOR"},
    {__LINE__, "DOS separators count too", "my.lists\\CHAMPS", "my.lists\\CHAMPS-HARBOR"},
};

TEST_F(ChampionTest, OwnListPathPutsTheTagBeforeTheExtension) {
  door.bbsTag = "HARBOR";
  for (const OwnListRow& row : kOwnListRows) {
    SCOPED_TRACE(row.line);
    SCOPED_TRACE(row.rule);
    EXPECT_EQ(OwnListPath(row.listPath), row.ownPath);
  }
  door.bbsTag.clear();
  EXPECT_EQ(OwnListPath("CHAMPS.ANS"), "CHAMPS.ANS");  // a BBS's door has one list
}

TEST_F(ChampionTest, ADoorServersMatchGoesToTheLeagueAndTheBbsList) {
  door.bbsTag = "HARBOR";
  Finish("Hammer", true, 500, 120);
  AddChampionEntry();
  for (const char* list : {"CHAMPS.ASC", "CHAMPS-HARBOR.ASC"}) {
    SCOPED_TRACE(list);
    EXPECT_NE(ReadWholeFile(list).find("HAMMER [HARBOR] defeated Tiny Mountain"), std::string::npos);
  }
  EXPECT_EQ(LeagueName("Hammer"), "Hammer [HARBOR]");
  door.bbsTag.clear();
  EXPECT_EQ(LeagueName("Hammer"), "Hammer");
}

}  // namespace
