// The top-ten bulletin: the list rules, the data file and both bulletins
// byte for byte, ShowTopTen on the memory line and the local screen, and
// two nodes entering scores at once.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vantor/bulletin.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

// Checks a ten-place score list from the ranking rules through its files to the screen. An update
// reads the data file, enters the score of caller.userName, and rewrites the data file together
// with a plain and an ANSI bulletin; ShowTopTen later finds the bulletin through the data file's
// first line. The global topTen holds the list between these steps, so tests that must prove a
// value came from disk reset it first. Files live in a scratch directory, and expected texts are
// built byte by byte with the helpers at the top.
const std::string kEsc = "\x1b";
const std::string kEqualsBar(79, '=');
// The ANSI bar has the same 79 columns as the plain one, drawn in yellow with the code page 437
// double line.
const std::string kAnsiBar = kEsc + "[1;33;40m" + std::string(79, '\xcd');
// An unused place as the data file writes it: a blank where a minus sign would stand, the digits,
// another blank, then the comma and the name.
const std::string kNoName = " 0 ,NO NAME";

// A list written compactly: "800 ANN; 700 BOB"; places not given are the
// fresh file's "0 NO NAME".
std::vector<std::string> Places(const std::string& compact) {
  std::vector<std::string> places;
  std::stringstream in(compact);
  std::string item;
  while (std::getline(in, item, ';')) {
    // The blank after each semicolon is skipped. A piece with nothing but blanks adds no place, so
    // an empty text gives ten unused ones.
    size_t start = item.find_first_not_of(' ');
    if (start != std::string::npos) places.push_back(item.substr(start));
  }
  while (places.size() < 10) places.push_back("0 NO NAME");
  return places;
}

// Overwrites all ten entries of the global list, leaving nothing from the previous table row.
// Splits at the first blank only, so "0 NO NAME" becomes score 0 and the name "NO NAME".
void SetList(const std::string& compact) {
  std::vector<std::string> places = Places(compact);
  for (int i = 0; i < 10; ++i) {
    size_t blank = places[size_t(i)].find(' ');
    topTen.entries[i] = {std::stod(places[size_t(i)].substr(0, blank)),
                         places[size_t(i)].substr(blank + 1)};
  }
}

// Turns the global list back into text. Expected and actual lists both pass through here, so they
// are formatted alike, 5.5 as "5.5" and 800 as "800".
std::vector<std::string> ListNow() {
  std::vector<std::string> places;
  for (const TopTenEntry& entry : topTen.entries) {
    std::ostringstream place;
    place << entry.score << " " << entry.name;
    places.push_back(place.str());
  }
  return places;
}

// A line of blanks with texts placed at 1-based columns.
std::string AtColumns(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string line;
  for (const auto& [column, text] : pieces) {
    // Pads up to the column before the piece. Pieces must come in rising order without overlap,
    // because resize would cut a line that is already longer. For {11, " 1. Joe"} and {57, ...}:
    // ten blanks, seven characters, then blanks up to column 56.
    line.resize(size_t(column - 1), ' ');
    line += text;
  }
  return line;
}

// Gives each test a clean state, a known door and the caller JOE, in whose name the updates enter
// their scores.
class TopTenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    // The base name determines the files: SLAMBO.BUL for the data, SLAMBO.BLT for the plain
    // bulletin and SLAMBOG.BLT for the ANSI one.
    door.topTenBaseName = "SLAMBO";
    door.doorName = "Super Slambo";
    caller.userName = "JOE";
  }

  // The data file of a list given as its 11 lines.
  void WriteData(std::initializer_list<std::string> lines) { dir.Write("SLAMBO.BUL", CrLfJoined(lines)); }

  // The tested code reads and writes its files here although the tests never pass it this path.
  ScratchDirectory dir;
};

// ---------------------------------------------------------------------------
// The list rules

struct RuleRow {
  // The lists before and after are in the compact form that Places reads, so a row names just the
  // places that matter.
  int line;
  const char* rule;
  std::string before;
  std::string player;
  double score;
  std::string after;
};

// A score counts when it is strictly higher than the player's own. The old entry is then vacated
// and the new one placed behind equal scores: with 800, 700, 600, 300 and 200, a change from 300
// to 650 moves just the 600 down. Names match regardless of case, and an improvement also takes
// over the new spelling.
TEST_F(TopTenTest, BestKeepsEachPlayersBestScore) {
  const RuleRow rows[] = {
      {__LINE__, "a score of 0 on a fresh list beats nobody", "", "JOE", 0, ""},
      {__LINE__, "a negative score on a fresh list beats nobody", "", "JOE", -5, ""},
      {__LINE__, "a first score goes to place 1", "", "JOE", 10, "10 JOE"},
      {__LINE__, "place 3 with 500 and a new 400: nothing changes",
       "800 ANN; 700 BOB; 500 JOE; 100 CAT", "JOE", 400, "800 ANN; 700 BOB; 500 JOE; 100 CAT"},
      {__LINE__, "an equal score is no improvement", "800 ANN; 700 BOB; 500 JOE", "JOE", 500,
       "800 ANN; 700 BOB; 500 JOE"},
      {__LINE__, "a new 900 over 800: places 1-2 become 2-3, nothing drops out",
       "800 ANN; 700 BOB; 500 JOE; 1 D; 1 E; 1 F; 1 G; 1 H; 1 I; 1 K", "JOE", 900,
       "900 JOE; 800 ANN; 700 BOB; 1 D; 1 E; 1 F; 1 G; 1 H; 1 I; 1 K"},
      {__LINE__, "an improvement within the list moves only the places between",
       "800 ANN; 700 BOB; 600 CAT; 300 JOE; 200 DAN", "JOE", 650,
       "800 ANN; 700 BOB; 650 JOE; 600 CAT; 200 DAN"},
      {__LINE__, "a newcomer pushes entry 10 out",
       "10 A; 9 B; 8 C; 7 D; 6 E; 5 F; 4 G; 3 H; 2 I; 1 K", "JOE", 5.5,
       "10 A; 9 B; 8 C; 7 D; 6 E; 5.5 JOE; 5 F; 4 G; 3 H; 2 I"},
      {__LINE__, "a tie goes after the equal score", "800 ANN; 500 BOB; 100 CAT", "JOE", 500,
       "800 ANN; 500 BOB; 500 JOE; 100 CAT"},
      {__LINE__, "a newcomer equal to entry 10 of a full list stays out",
       "10 A; 9 B; 8 C; 7 D; 6 E; 5 F; 4 G; 3 H; 2 I; 1 K", "JOE", 1,
       "10 A; 9 B; 8 C; 7 D; 6 E; 5 F; 4 G; 3 H; 2 I; 1 K"},
      {__LINE__, "joe improves JOE's entry and takes the caller's spelling",
       "800 ANN; 500 JOE", "joe", 900, "900 joe; 800 ANN"},
      {__LINE__, "joe without an improvement leaves JOE as it was", "800 ANN; 500 JOE", "joe",
       400, "800 ANN; 500 JOE"},
      {__LINE__, "only the first of two entries of the player is vacated",
       "800 JOE; 700 ANN; 600 JOE", "JOE", 900, "900 JOE; 700 ANN; 600 JOE"},
  };
  for (const RuleRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.rule);
    // The expected list passes through the same global as the real one, so it has to be captured
    // before the starting list is loaded.
    SetList(row.after);
    std::vector<std::string> expected = ListNow();
    SetList(row.before);
    EnterBestScore(row.score, row.player);
    EXPECT_EQ(ListNow(), expected);
  }
}

// Here a lower score replaces a higher one, and the order is restored by a sort that keeps equal
// scores as they stood. JOE falling from 900 to 100 therefore stays ahead of BOB's 100, because he
// stood above him. Unlike the best-score rule, the entry keeps its old spelling. A newcomer has to
// beat entry 10 to get in.
TEST_F(TopTenTest, LatestKeepsEachPlayersLatestScore) {
  const RuleRow rows[] = {
      {__LINE__, "place 1 with 900 and a new 100: the sort moves the entry down",
       "900 JOE; 800 ANN; 100 BOB; 50 CAT", "JOE", 100, "800 ANN; 100 JOE; 100 BOB; 50 CAT"},
      {__LINE__, "a higher latest score moves up", "800 ANN; 700 BOB; 100 JOE", "JOE", 750,
       "800 ANN; 750 JOE; 700 BOB"},
      {__LINE__, "joe updates JOE, which keeps its upper-case name", "800 ANN; 500 JOE", "joe",
       900, "900 JOE; 800 ANN"},
      {__LINE__, "a newcomer beating entry 10 enters and is sorted up",
       "10 A; 9 B; 8 C; 7 D; 6 E; 5 F; 4 G; 3 H; 2 I; 1 K", "JOE", 7,
       "10 A; 9 B; 8 C; 7 D; 7 JOE; 6 E; 5 F; 4 G; 3 H; 2 I"},
      {__LINE__, "a newcomer equal to entry 10 stays out",
       "10 A; 9 B; 8 C; 7 D; 6 E; 5 F; 4 G; 3 H; 2 I; 1 K", "JOE", 1,
       "10 A; 9 B; 8 C; 7 D; 6 E; 5 F; 4 G; 3 H; 2 I; 1 K"},
      {__LINE__, "a score of 0 on a fresh list enters nothing", "", "JOE", 0, ""},
      {__LINE__, "a first score goes to the top", "", "JOE", 3, "3 JOE"},
      {__LINE__, "a list out of order is sorted, equal scores keep their order",
       "1 A; 5 B; 3 C; 5 D; 3 JOE", "JOE", 3, "5 B; 5 D; 3 C; 3 JOE; 1 A"},
  };
  for (const RuleRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.rule);
    // As in the best-score test, the expected list is captured first because both lists use the
    // same global.
    SetList(row.after);
    std::vector<std::string> expected = ListNow();
    SetList(row.before);
    EnterLatestScore(row.score, row.player);
    EXPECT_EQ(ListNow(), expected);
  }
}

// ---------------------------------------------------------------------------
// The ANSI bulletin's name

TEST_F(TopTenTest, AnsiBulletinNameInsertsG) {
  struct Row {
    int line;
    const char* rule;
    std::string plain;
    std::string ansi;
  };
  // When the first dot is the 9th character, the first seven characters are kept and G is added,
  // so TOPSCORE.BLT becomes TOPSCORG.BLT. The count includes the directory: in C:\ABCDE.BLT the
  // dot is 9th too, which gives C:\ABCDG.BLT. With the dot elsewhere, G goes in front of it.
  // Without a dot, a text of seven characters or fewer just gets the G.
  const Row rows[] = {
      {__LINE__, "G before the dot", "SLAMBO.BLT", "SLAMBOG.BLT"},
      {__LINE__, "an 8-character base name loses its 8th character", "TOPSCORE.BLT",
       "TOPSCORG.BLT"},
      {__LINE__, "with a directory the first dot is later than 9th", "C:\\BBS\\TOPSCORE.BLT",
       "C:\\BBS\\TOPSCOREG.BLT"},
      {__LINE__, "the 9th character counts over the whole text", "C:\\ABCDE.BLT",
       "C:\\ABCDG.BLT"},
      {__LINE__, "no dot, shorter than 8: G appended", "TOPTEN", "TOPTENG"},
      {__LINE__, "no dot, 9 characters: the first 7 and G", "TOPSCORES", "TOPSCORG"},
      {__LINE__, "no dot, 7 characters: G appended", "BULLETN", "BULLETNG"},
      {__LINE__, "the extension stays as it is", "slambo.ans", "slamboG.ans"},
  };
  // Answers the counted rule would get wrong: a dot in a directory, a cut
  // into the directory, or the plain bulletin's own name.
  const Row mended[] = {
      {__LINE__, "a dot in a directory", "..\\BULL\\SLAMBO.BLT", "..\\BULL\\SLAMBOG.BLT"},
      {__LINE__, "a dot in a Linux directory", "/srv/bbs.d/SLAMBO.BLT",
       "/srv/bbs.d/SLAMBOG.BLT"},
      {__LINE__, "no dot, the cut would eat the file name", "C:\\BBS\\TOPSCORE",
       "C:\\BBS\\TOPSCOREG"},
      {__LINE__, "an 8-character name ending in G", "BULLFROG.BLT", "BULLFROGG.BLT"},
      {__LINE__, "8 characters ending in g, no dot", "bullfrog", "bullfrogG"},
  };
  // The tables differ in length and so in type; as vectors they can share one loop. In the second
  // table, cutting BULLFROG.BLT to seven characters and adding G would give BULLFROG.BLT again,
  // and the ANSI bulletin would overwrite the plain one, so the full name is kept and G added.
  for (const auto& table : {std::vector<Row>(std::begin(rows), std::end(rows)),
                            std::vector<Row>(std::begin(mended), std::end(mended))}) {
    for (const Row& row : table) {
      SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.rule);
      EXPECT_EQ(AnsiBulletinName(row.plain), row.ansi);
    }
  }
}

// ---------------------------------------------------------------------------
// The files

TEST_F(TopTenTest, FirstUpdateEverCreatesTheListAndWritesBothBulletins) {
  // With no data file yet and a score of 0, which beats nobody, the update still writes all three
  // files with ten unused places.
  UpdateTopTenBest(0);

  std::vector<std::string> data = {"SLAMBO.BLT"};
  for (int i = 0; i < 10; ++i) data.push_back(kNoName);
  EXPECT_EQ(dir.Read("SLAMBO.BUL"), CrLfJoined(data));

  // "Super Slambo Top Ten Scores" is 27 long, the date line 35.
  std::string plain = std::string(26, ' ') + "Super Slambo Top Ten Scores\r\n" +
                      std::string(22, ' ') + "Last updated on 12-21-2026 at 10:00\r\n" +
                      kEqualsBar + "\r\n";
  // The ANSI bulletin indents by moving the cursor, not with blanks. Both forms centre by the same
  // sum: (80 - 27) / 2 = 26 for the title and (80 - 35) / 2 = 22 for the date line.
  std::string ansi = kEsc + "[1;37;40m" + kEsc + "[26CSuper Slambo Top Ten Scores\r\n" + kEsc +
                     "[1;32;40m" + kEsc + "[22CLast updated on 12-21-2026 at 10:00\r\n" +
                     kAnsiBar + "\r\n";
  for (int n = 1; n <= 10; ++n) {
    std::string text = " " + std::to_string(n) + ". NO NAME";
    // Place 10 starts one column earlier because its number has one more digit; the names of all
    // ten places then begin at column 15.
    plain += AtColumns({{n < 10 ? 11 : 10, text}, {57, "         0"}}) + "\r\n";
    // The leader is bright red and the other places bright cyan. The colour is sent twice per
    // line, before the name and again before the score.
    std::string color = kEsc + (n == 1 ? "[1;31;40m" : "[1;36;40m");
    // The jump shrinks as the text grows, so the scores line up. " 1. NO NAME" has 11 characters:
    // 49 - 11 = 38. Place 10 starts one column further left and so counts from 50.
    int forward = (n < 10 ? 49 : 50) - int(text.size());
    ansi += color + kEsc + (n < 10 ? "[11C" : "[10C") + text + color + kEsc + "[" +
            std::to_string(forward) + "C" + "         0\r\n";
  }
  plain += kEqualsBar + "\r\n";
  ansi += kAnsiBar + "\r\n";
  EXPECT_EQ(dir.Read("SLAMBO.BLT"), plain);
  EXPECT_EQ(dir.Read("SLAMBOG.BLT"), ansi);
  EXPECT_EQ(topTen.bulletinFileName, "SLAMBO.BLT");
}

// The top ten that every caller may be shown holds no control byte of a
// name; a code page 437 letter stays.
TEST_F(TopTenTest, NamesCarryNoControlByteIntoTheListOrTheBulletins) {
  // The literal is split after \x82 because a hex escape takes in every hex digit that follows,
  // and the e would become part of it.
  caller.userName = "\x1b[2JRen\x82" "e\x07";
  UpdateTopTenBest(500);
  // The escape and bell bytes each become a question mark, so the name keeps its length; the
  // accented letter is left alone.
  const std::string shown = "?[2JRen\x82" "e?";
  EXPECT_EQ(SplitTextLines(dir.Read("SLAMBO.BUL"))[1], " 500 ," + shown);
  // Index 3 is place 1, behind the title, the date and the bar.
  EXPECT_NE(SplitTextLines(dir.Read("SLAMBO.BLT"))[3].find(" 1. " + shown + " "), std::string::npos);
  EXPECT_NE(SplitTextLines(dir.Read("SLAMBOG.BLT"))[3].find(" 1. " + shown + kEsc + "["), std::string::npos);
  // The caller's raw name is compared with the cleaned one in the file. If they did not match,
  // this lower score would enter as a second player in place 2.
  UpdateTopTenBest(400);
  EXPECT_EQ(SplitTextLines(dir.Read("SLAMBO.BUL"))[2], kNoName) << "the same player, found again";
}

TEST_F(TopTenTest, EntryLinesKeepTheirColumnsInBothBulletins) {
  // 42 is the widest name the plain bulletin can hold: behind the four characters " 2. " it fills
  // columns 15 to 56, and the score begins at 57.
  const std::string name42(42, 'N');
  struct Row {
    int line;
    const char* rule;
    int place;
    TopTenEntry entry;
    std::string plain;
    std::string ansi;
  };
  const std::string red = kEsc + "[1;31;40m";
  const std::string cyan = kEsc + "[1;36;40m";
  // Names are cut differently in the two bulletins. The plain one cuts at 42 characters. The ANSI
  // one lets the cursor jump shrink instead: 49 - 46 = 3 for 42 characters, 2 for 43, 1 for 44,
  // and it cuts from the 45th on, so that the jump never falls below 1. Scores are rounded to
  // whole numbers, and one wider than ten columns is written in full.
  const Row rows[] = {
      {__LINE__, "entry 1: text at column 11, score in 57-66, red", 1, {1500, "Joe"},
       AtColumns({{11, " 1. Joe"}, {57, "      1500"}}),
       red + kEsc + "[11C 1. Joe" + red + kEsc + "[42C      1500"},
      {__LINE__, "entries 2-9 are cyan", 5, {20, "Ann Lee"},
       AtColumns({{11, " 5. Ann Lee"}, {57, "        20"}}),
       cyan + kEsc + "[11C 5. Ann Lee" + cyan + kEsc + "[38C        20"},
      {__LINE__, "entry 10 starts a column earlier", 10, {7, "Bob"},
       AtColumns({{10, " 10. Bob"}, {57, "         7"}}),
       cyan + kEsc + "[10C 10. Bob" + cyan + kEsc + "[42C         7"},
      {__LINE__, "the score is rounded half away from zero", 2, {1499.5, "X"},
       AtColumns({{11, " 2. X"}, {57, "      1500"}}),
       cyan + kEsc + "[11C 2. X" + cyan + kEsc + "[44C      1500"},
      {__LINE__, "a fraction below a half is dropped", 2, {1234.4, "X"},
       AtColumns({{11, " 2. X"}, {57, "      1234"}}),
       cyan + kEsc + "[11C 2. X" + cyan + kEsc + "[44C      1234"},
      {__LINE__, "a negative score keeps its sign", 3, {-3, "X"},
       AtColumns({{11, " 3. X"}, {57, "        -3"}}),
       cyan + kEsc + "[11C 3. X" + cyan + kEsc + "[44C        -3"},
      {__LINE__, "a score rounding to -0 shows 0", 3, {-0.2, "X"},
       AtColumns({{11, " 3. X"}, {57, "         0"}}),
       cyan + kEsc + "[11C 3. X" + cyan + kEsc + "[44C         0"},
      {__LINE__, "a score too wide for ten columns is written whole", 2, {12345678901.0, "X"},
       AtColumns({{11, " 2. X"}, {57, "12345678901"}}),
       cyan + kEsc + "[11C 2. X" + cyan + kEsc + "[44C12345678901"},
      {__LINE__, "a 42-character name just fits", 2, {9, name42},
       AtColumns({{11, " 2. " + name42}, {57, "         9"}}),
       cyan + kEsc + "[11C 2. " + name42 + cyan + kEsc + "[3C         9"},
      {__LINE__, "43 characters: the plain name is cut to 42", 2, {9, name42 + "A"},
       AtColumns({{11, " 2. " + name42}, {57, "         9"}}),
       cyan + kEsc + "[11C 2. " + name42 + "A" + cyan + kEsc + "[2C         9"},
      {__LINE__, "44 characters: the ANSI count comes down to 1", 2, {9, name42 + "AB"},
       AtColumns({{11, " 2. " + name42}, {57, "         9"}}),
       cyan + kEsc + "[11C 2. " + name42 + "AB" + cyan + kEsc + "[1C         9"},
      {__LINE__, "45 characters: the ANSI name is cut to 44", 2, {9, name42 + "ABC"},
       AtColumns({{11, " 2. " + name42}, {57, "         9"}}),
       cyan + kEsc + "[11C 2. " + name42 + "AB" + cyan + kEsc + "[1C         9"},
      {__LINE__, "entry 10 with a long name is cut the same way", 10, {9, name42 + "ABC"},
       AtColumns({{10, " 10. " + name42}, {57, "         9"}}),
       cyan + kEsc + "[10C 10. " + name42 + "AB" + cyan + kEsc + "[1C         9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.rule);
    // Clears the place filled by the previous row, which may have been a different one.
    ResetTopTenState();
    // Set by hand because this test writes without loading first, and the writer takes the
    // bulletin's name from topTen.
    topTen.bulletinFileName = "SLAMBO.BLT";
    topTen.entries[row.place - 1] = row.entry;
    WriteTopTenFiles(TopTenDataPath());
    std::vector<std::string> plain = SplitTextLines(dir.Read("SLAMBO.BLT"));
    std::vector<std::string> ansi = SplitTextLines(dir.Read("SLAMBOG.BLT"));
    std::vector<std::string> data = SplitTextLines(dir.Read("SLAMBO.BUL"));
    // 14 lines: title, date, bar, ten places and the closing bar. The data file has 11, its first
    // line naming the bulletin.
    ASSERT_EQ(plain.size(), 14u);
    ASSERT_EQ(ansi.size(), 14u);
    ASSERT_EQ(data.size(), 11u);
    // Three heading lines come first, so place 1 is at index 3. In the data file below there is
    // just one, and place n is at index n.
    EXPECT_EQ(plain[size_t(row.place) + 2], row.plain);
    EXPECT_EQ(ansi[size_t(row.place) + 2], row.ansi);
    // The data file keeps the whole name.
    EXPECT_EQ(data[size_t(row.place)], TopTenScoreText(row.entry.score) + "," + row.entry.name);
  }
}

// Positive numbers and zero get a blank in the sign's position, and a blank follows the digits in
// each case. Unlike the bulletins, the data file keeps fractions: 12.5 stays " 12.5 ".
TEST_F(TopTenTest, DataFileScoresAreSignedNumbersWithATrailingBlank) {
  struct Row {
    int line;
    double score;
    std::string text;
  };
  const Row rows[] = {
      {__LINE__, 1500, " 1500 "},
      {__LINE__, 0, " 0 "},
      {__LINE__, -3, "-3 "},
      {__LINE__, 12.5, " 12.5 "},
      {__LINE__, -0.25, "-0.25 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    EXPECT_EQ(TopTenScoreText(row.score), row.text);
  }
}

// The split is at the first comma, so "12,Smith, John" gives the name "Smith, John". Text that is
// not a number reads as 0 with its name kept, whereas a line without a comma loses both score and
// name.
TEST_F(TopTenTest, DataLinesAreReadScoreBeforeTheFirstCommaNameAfterIt) {
  struct Row {
    int line;
    const char* rule;
    std::string dataLine;
    double score;
    std::string name;
  };
  const Row rows[] = {
      {__LINE__, "the written form", " 1500 ,Joe", 1500, "Joe"},
      {__LINE__, "leading blanks skipped", "   42,Ann", 42, "Ann"},
      {__LINE__, "a negative score", "-7 ,Bob", -7, "Bob"},
      {__LINE__, "a fraction", " 2.5 ,Cat", 2.5, "Cat"},
      {__LINE__, "no digits: 0", "abc,Dan", 0, "Dan"},
      {__LINE__, "commas after the first belong to the name", "12,Smith, John", 12, "Smith, John"},
      {__LINE__, "no comma: an empty place", "1500 Joe", 0, ""},
      {__LINE__, "an empty name", "9,", 9, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.rule);
    WriteData({"SLAMBO.BLT", row.dataLine, "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME",
               "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME"});
    LoadTopTenData(TopTenDataPath());
    EXPECT_EQ(topTen.entries[0].score, row.score);
    EXPECT_EQ(topTen.entries[0].name, row.name);
    // The next place is checked too, to show that an odd line uses up exactly one place and does
    // not shift those behind it.
    EXPECT_EQ(topTen.entries[1].name, "NO NAME");
  }
}

// What the writer writes, the reader reads back: no data line is longer
// than the reader keeps, whatever the score or the name.
TEST_F(TopTenTest, EveryDataLineReadsBackAsItsScoreAndName) {
  struct Row {
    int line;
    const char* rule;
    double score;
    std::string name;
    // Differs from name just when the whole line would be too long. " 123456789 ," takes 12
    // characters of 255, so 243 of the 300 letters remain.
    std::string readName;  // what can be kept of it
  };
  const std::string longName(300, 'n');
  const Row rows[] = {
      {__LINE__, "an ordinary score in digits", 1500, "Joe", "Joe"},
      {__LINE__, "a score of 1e230 has 231 digits, too many beside a name", 1e230, "Joe", "Joe"},
      {__LINE__, "the largest score there is", 1.7976931348623157e308, "Ann", "Ann"},
      {__LINE__, "a large negative score", -3.5e250, "Bob", "Bob"},
      {__LINE__, "digits and a long name: the name is cut to the line", 123456789, longName,
       longName.substr(0, 255 - std::string(" 123456789 ,").size())},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.rule);
    // Gives topTen a bulletin name for the writer. No data file exists on the first row; later
    // rows load what the row before wrote.
    LoadTopTenData(TopTenDataPath());
    topTen.entries[0] = {row.score, row.name};
    WriteTopTenFiles(TopTenDataPath());
    for (const std::string& line : SplitTextLines(dir.Read("SLAMBO.BUL"))) {
      EXPECT_LE(line.size(), kTextLineLimit);
    }
    // Empties the memory, so the values compared below can only come from the file.
    ResetTopTenState();
    LoadTopTenData(TopTenDataPath());
    // Compared exactly: even the largest double has to survive the trip through text without
    // losing a bit.
    EXPECT_EQ(topTen.entries[0].score, row.score);
    EXPECT_EQ(topTen.entries[0].name, row.readName);
  }
  // A score that fits stays in the digits the data file has always had.
  EXPECT_NE(dir.Read("SLAMBO.BUL").find("\r\n 123456789 ,nnn"), std::string::npos);
}

// The bulletins' title is the door's to choose; the places nobody has
// taken may be left blank (the bulletins keep their 14 lines).
TEST_F(TopTenTest, TheTitleIsASettingAndEmptyPlacesMayBeHidden) {
  // The title is centred by its own length, (80 - 12) / 2 = 34, in the plain and in the ANSI
  // bulletin.
  door.topTenTitle = "Hall of Fame";
  door.topTenHideEmptyPlaces = true;
  caller.userName = "Joe";
  UpdateTopTenBest(1500);
  std::vector<std::string> plain = SplitTextLines(dir.Read("SLAMBO.BLT"));
  std::vector<std::string> ansi = SplitTextLines(dir.Read("SLAMBOG.BLT"));
  ASSERT_EQ(plain.size(), 14u);
  ASSERT_EQ(ansi.size(), 14u);
  EXPECT_EQ(plain[0], std::string(34, ' ') + "Hall of Fame");
  EXPECT_EQ(ansi[0], kEsc + "[1;37;40m" + kEsc + "[34CHall of Fame");
  EXPECT_NE(plain[3].find("1. Joe"), std::string::npos);
  // Indexes 4 to 12 are places 2 to 10. They become empty lines instead of being left out, because
  // readers of the bulletin count on 14 lines.
  for (size_t i = 4; i < 13; ++i) {
    SCOPED_TRACE(testing::Message() << "bulletin line " << i + 1);
    EXPECT_EQ(plain[i], "");
    EXPECT_EQ(ansi[i], "");
  }
  EXPECT_EQ(plain[13], kEqualsBar);
  // The data file keeps its ten places as ever.
  EXPECT_NE(dir.Read("SLAMBO.BUL").find(kNoName), std::string::npos);

  door.topTenHideEmptyPlaces = false;
  // With an empty title the bulletins go back to the door's name followed by "Top Ten Scores".
  door.topTenTitle.clear();
  // An equal score does not change the list, but the files are still rewritten, so the new
  // settings show at once.
  UpdateTopTenBest(1500);
  plain = SplitTextLines(dir.Read("SLAMBO.BLT"));
  EXPECT_EQ(plain[0], std::string(26, ' ') + "Super Slambo Top Ten Scores") << "the default title";
  EXPECT_NE(plain[4].find("2. NO NAME"), std::string::npos);
}

// The input mixes accepted forms: bare line feeds, no line end after the last line, and scores
// without their blanks. The rewrite brings them all into the one written form.
TEST_F(TopTenTest, UpdatesReadAndRewriteAnExistingList) {
  dir.Write("SLAMBO.BUL", "SLAMBO.BLT\n 800 ,ANN\n 700 ,BOB\n 500 ,JOE\n0,NO NAME\n0,NO NAME\n"
                          "0,NO NAME\n0,NO NAME\n0,NO NAME\n0,NO NAME\n0,NO NAME");  // LF, no last end
  UpdateTopTenBest(900);
  EXPECT_EQ(dir.Read("SLAMBO.BUL"),
            CrLfJoined({"SLAMBO.BLT", " 900 ,JOE", " 800 ,ANN", " 700 ,BOB", kNoName, kNoName,
                       kNoName, kNoName, kNoName, kNoName, kNoName}));
  std::vector<std::string> plain = SplitTextLines(dir.Read("SLAMBO.BLT"));
  ASSERT_EQ(plain.size(), 14u);
  EXPECT_EQ(plain[3], AtColumns({{11, " 1. JOE"}, {57, "       900"}}));

  // The lower-case name has to find ANN's entry. The latest-score rule then takes her from 800
  // down to 100 and keeps the upper-case spelling.
  caller.userName = "ann";
  // 125 seconds are two minutes and five seconds, so the date line moves from 10:00 to 10:02.
  AdvanceTestClock(125);  // the bulletins carry the time of every update
  UpdateTopTenLatest(100);
  EXPECT_EQ(dir.Read("SLAMBO.BUL"),
            CrLfJoined({"SLAMBO.BLT", " 900 ,JOE", " 700 ,BOB", " 100 ,ANN", kNoName, kNoName,
                       kNoName, kNoName, kNoName, kNoName, kNoName}));
  plain = SplitTextLines(dir.Read("SLAMBO.BLT"));
  ASSERT_EQ(plain.size(), 14u);
  EXPECT_EQ(plain[1], std::string(22, ' ') + "Last updated on 12-21-2026 at 10:02");
}

// Both names differ in case from what is on disk, and line one uses a backslash as a DOS path
// does. On a case-sensitive file system the names have to be matched against the directory's real
// entries.
TEST_F(TopTenTest, FilesAreFoundIgnoringCaseAndBulletinsGoWhereLineOneSays) {
  std::filesystem::create_directory(dir.path() + "/bull");
  dir.Write("slambo.bul", CrLfJoined({"BULL\\SLAMBO.BLT", " 5 ,ANN", "0,NO NAME", "0,NO NAME",
                                     "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME",
                                     "0,NO NAME", "0,NO NAME", "0,NO NAME"}));
  UpdateTopTenBest(6);
  // A second data file in upper case would split the scores between two lists; the lower-case one
  // has to be rewritten in place.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SLAMBO.BUL"));
  EXPECT_EQ(SplitTextLines(dir.Read("slambo.bul"))[1], " 6 ,JOE");
  EXPECT_EQ(SplitTextLines(dir.Read("slambo.bul"))[0], "BULL\\SLAMBO.BLT");
  EXPECT_EQ(SplitTextLines(dir.Read("bull/SLAMBO.BLT")).size(), 14u);
  EXPECT_EQ(SplitTextLines(dir.Read("bull/SLAMBOG.BLT")).size(), 14u);
  // With a directory given in line one, no bulletin may appear next to the data file.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SLAMBO.BLT"));
}

// A data file under 10 bytes counts as damaged and gives way to a new list, into which the score
// is then entered. The next test has the other side of the limit, a file of exactly 10 bytes.
TEST_F(TopTenTest, DamagedDataFileIsReplacedByAFreshList) {
  dir.Write("SLAMBO.BUL", "SLAMBO.B\r");  // 9 bytes
  UpdateTopTenBest(100);
  EXPECT_EQ(dir.Read("SLAMBO.BUL"),
            CrLfJoined({"SLAMBO.BLT", " 100 ,JOE", kNoName, kNoName, kNoName, kNoName, kNoName,
                       kNoName, kNoName, kNoName, kNoName}));
}

// A file long enough to pass the damage check but with too few lines raises an error instead of
// being filled up, and stays on disk as it was.
TEST_F(TopTenTest, ShortDataFilesAreInputPastEnd) {
  struct Row {
    int line;
    const char* why;
    std::string contents;
  };
  const Row rows[] = {
      {__LINE__, "exactly 10 bytes is not damaged, but holds one line", "SLAMBO.BLT"},
      {__LINE__, "ten lines, one entry short",
       CrLfJoined({"SLAMBO.BLT", "1,A", "1,B", "1,C", "1,D", "1,E", "1,F", "1,G", "1,H", "1,I"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.why);
    dir.Write("SLAMBO.BUL", row.contents);
    ExpectRunTimeError([] { LoadTopTenData(TopTenDataPath()); }, kErrInputPastEnd);
    EXPECT_EQ(dir.Read("SLAMBO.BUL"), row.contents);
  }
}

TEST_F(TopTenTest, RunTimeErrorsGoToTheFrameworkTrap) {
  WriteData({"SLAMBO.BLT", "1,A"});
  // RunUntilExit returns the exit status, or -1 when the code ran to its end without leaving the
  // program. Here the error ends it with 1.
  EXPECT_EQ(RunUntilExit([] { UpdateTopTenBest(5); }), 1);  // the error trap's end
  std::string log = dir.Read("VANTOR.ERR");
  // rfind with position 0 tests for a prefix, so the log entry has to begin with the error number
  // 62.
  EXPECT_EQ(log.rfind("Vantor: ERROR #  62 ", 0), 0u) << log;
}

// The first line names a directory that does not exist. The steps of an update are called singly
// here, so the error reaches the test directly instead of the framework's trap.
TEST_F(TopTenTest, BulletinThatCannotBeCreatedLeavesTheListAsItWas) {
  std::string contents = CrLfJoined({"NODIR\\SLAMBO.BLT", " 5 ,ANN", "0,NO NAME", "0,NO NAME",
                                    "0,NO NAME", "0,NO NAME", "0,NO NAME", "0,NO NAME",
                                    "0,NO NAME", "0,NO NAME", "0,NO NAME"});
  dir.Write("SLAMBO.BUL", contents);
  std::string dataPath = TopTenDataPath();
  LoadTopTenData(dataPath);
  EnterBestScore(9, "JOE");
  ExpectRunTimeError([&] { WriteTopTenFiles(dataPath); }, kErrPathNotFound);
  // The new score must not reach the data file when a bulletin fails, or the list and the
  // bulletins would disagree.
  EXPECT_EQ(dir.Read("SLAMBO.BUL"), contents);
}

// ---------------------------------------------------------------------------
// ShowTopTen

class ShowTopTenTest : public TopTenTest {
 protected:
  void SetUp() override {
    // Comes first because it resets the door's state, which would undo the caller settings made
    // below.
    TopTenTest::SetUp();
    UseRemoteCaller();
    caller.ansiDetected = -1;
    caller.ansiGraphics = -1;
    caller.screenDisplay = -1;
  }
};

TEST_F(ShowTopTenTest, AsksThenShowsTheFourteenLinesInTheirColours) {
  caller.userName = "Joe";
  UpdateTopTenBest(1500);
  std::vector<std::string> lines = SplitTextLines(dir.Read("SLAMBO.BLT"));
  ASSERT_EQ(lines.size(), 14u);
  // Drops the list and the bulletin's name from memory, as in a new run of the door, so that
  // ShowTopTen has to find both on disk.
  ResetTopTenState();  // a fresh run: the name comes from the data file
  SerialTakeOutput();
  SerialScriptInput("Y");
  // The Y alone answers the question; this Enter, one second later, is for the pause after the
  // list.
  SerialScriptInput("\r", 1);

  EXPECT_EQ(RunUntilExit([] { ShowTopTen("y"); }), -1);

  std::string sent = SerialTakeOutput();
  std::string question = kEsc + "[11;1f" + kEsc + "[1;33;40m" +
                         "                Would you like to see the Top Ten List? [Y/n] > ";
  size_t asked = sent.find(question);
  ASSERT_NE(asked, std::string::npos) << sent;
  // White title, green date, yellow bars, light red for the leader and light cyan for places 2 to
  // 10. The plain bulletin holds no colours, so ShowTopTen picks them by line number.
  const int colors[14] = {15, 10, 14, 12, 11, 11, 11, 11, 11, 11, 11, 11, 11, 14};
  size_t previous = asked;
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(testing::Message() << "bulletin line " << i + 1);
    std::string shown = kEsc + "[" + std::to_string(i + 1) + ";1f" + ColorPrefix(colors[i], 0) +
                        lines[size_t(i)];
    // The search starts where the previous line was found, so lines sent in the wrong order fail
    // as well as missing ones.
    size_t at = sent.find(shown, previous);
    ASSERT_NE(at, std::string::npos);
    previous = at;
    // Compares just the width of the bulletin line, so other text further along the same screen
    // row does not matter.
    EXPECT_EQ(ScreenRowText(i + 1).substr(0, lines[size_t(i)].size()), lines[size_t(i)]);
    // The colour is read at the first visible character, behind the indent.
    size_t first = lines[size_t(i)].find_first_not_of(' ');
    EXPECT_EQ(ScreenReadCell(i + 1, int(first) + 1).attr, colors[i]);
  }
  EXPECT_NE(sent.find("ENTER", previous), std::string::npos) << "PressEnter follows";
  EXPECT_EQ(topTen.bulletinFileName, "SLAMBO.BLT");
}

TEST_F(ShowTopTenTest, AnswerNShowsNothingMore) {
  UpdateTopTenBest(1500);
  SerialTakeOutput();
  SerialScriptInput("n");
  EXPECT_EQ(RunUntilExit([] { ShowTopTen("Y"); }), -1);
  std::string sent = SerialTakeOutput();
  EXPECT_NE(sent.find("Would you like"), std::string::npos);
  // The title says "Top Ten Scores" and the question "Top Ten List", so this looks for the
  // bulletin without matching the question.
  EXPECT_EQ(sent.find("Top Ten Scores"), std::string::npos);
  EXPECT_EQ(sent.find("ENTER"), std::string::npos);
}

TEST_F(ShowTopTenTest, WithoutAskingTheListIsShownAtOnce) {
  UpdateTopTenBest(1500);
  SerialTakeOutput();
  // Answers the pause after the list. With "N" passed in, no question is asked that could use up
  // the key.
  SerialScriptInput("\r");
  EXPECT_EQ(RunUntilExit([] { ShowTopTen("N"); }), -1);
  std::string sent = SerialTakeOutput();
  EXPECT_EQ(sent.find("Would you like"), std::string::npos);
  EXPECT_NE(sent.find("Super Slambo Top Ten Scores"), std::string::npos);
  EXPECT_NE(sent.find("ENTER"), std::string::npos);
}

// A missing and a damaged data file end the same way for the caller: an apology and the pause,
// with no error.
TEST_F(ShowTopTenTest, NoUsableListSaysSorry) {
  struct Row {
    int line;
    const char* why;
    bool write;
    std::string contents;
  };
  const Row rows[] = {
      {__LINE__, "no data file at all", false, ""},
      {__LINE__, "a damaged data file, which is deleted", true, "SLAMBO"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.why);
    // Clears away a data file before the row sets up its own; remove does not mind when there is
    // none.
    std::filesystem::remove(dir.path() + "/SLAMBO.BUL");
    if (row.write) dir.Write("SLAMBO.BUL", row.contents);
    SerialTakeOutput();
    SerialScriptInput("\r");
    EXPECT_EQ(RunUntilExit([] { ShowTopTen("N"); }), -1);
    std::string sent = SerialTakeOutput();
    // Centred: (80 - 38) / 2 = column 21, light red, with a bell.
    EXPECT_NE(sent.find(kEsc + "[3;21f" + kEsc + "[1;31;40m" +
                        "Sorry, couldn't find the Top Ten List!\a"),
              std::string::npos)
        << sent;
    EXPECT_NE(sent.find("ENTER"), std::string::npos) << "PressEnter follows";
    // Showing the list does not create a new file in place of the damaged one; that is left to the
    // next update.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SLAMBO.BUL"));
  }
}

TEST_F(ShowTopTenTest, ShortBulletinIsInputPastEnd) {
  UpdateTopTenBest(1500);
  std::vector<std::string> lines = SplitTextLines(dir.Read("SLAMBO.BLT"));
  // Leaves 13 of the 14 lines. The data file is intact, so the bulletin is found and opened, and
  // the error comes from reading it.
  lines.pop_back();
  dir.Write("SLAMBO.BLT", CrLfJoined(lines));
  EXPECT_EQ(RunUntilExit([] { ShowTopTen("N"); }), 1);  // the error trap's end
  EXPECT_EQ(dir.Read("VANTOR.ERR").rfind("Vantor: ERROR #  62 ", 0), 0u);
}

// ---------------------------------------------------------------------------
// Two nodes at once

TEST_F(TopTenTest, TwoNodesEnteringScoresAtOnceLoseNeither) {
  constexpr int kRounds = 8;
  // Works as a starting gate. Nothing is ever written to it; the children wait until its last
  // write end is closed.
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  const char* nodeNames[2] = {"ANN", "BOB"};
  pid_t children[2];
  for (int node = 0; node < 2; ++node) {
    children[node] = fork();
    ASSERT_GE(children[node], 0);
    if (children[node] == 0) {
      // The child inherits its own copy of the write end. While that is open, its read below would
      // never see the end of the pipe.
      close(start[1]);
      char go;
      if (read(start[0], &go, 1) != 0) _exit(3);  // both start when the pipe closes
      // Catches a door error that would leave the program, so that it becomes an exit status the
      // parent can check.
      int status = RunUntilExit([&] {
        for (int round = 1; round <= kRounds; ++round) {
          for (int k = 1; k <= 5; ++k) {
            caller.userName = nodeNames[node] + std::to_string(k);
            // The score tells round, player and node apart: ANN3 has 130 in round 1 and 830 in
            // round 8, BOB3 131 and 831. Five players on each of two nodes fill the ten places
            // exactly, so nobody is pushed out and a missing name means a lost update.
            UpdateTopTenBest(round * 100 + k * 10 + node);
          }
        }
      });
      // _exit ends the child at once; returning would let it carry on with the parent's test run.
      _exit(status == -1 ? 0 : 1);
    }
  }
  // Closing the parent's copies opens the gate, once the children have closed theirs.
  close(start[0]);
  close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    // Waits for both children before the file is read, since the list is final only then.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  // The children changed their own copies of topTen, so the parent has to load the result from
  // disk.
  LoadTopTenData(TopTenDataPath());
  std::map<std::string, double> found;
  // Keyed by name, so the order of places does not matter. A player entered twice would leave
  // fewer than ten keys and fail the comparison.
  for (const TopTenEntry& entry : topTen.entries) found[entry.name] = entry.score;
  std::map<std::string, double> expected;
  for (int node = 0; node < 2; ++node) {
    for (int k = 1; k <= 5; ++k) {
      // Scores rise from round to round, so the last round's are the best: for BOB5, 8 * 100 + 50
      // + 1 = 851.
      expected[nodeNames[node] + std::to_string(k)] = kRounds * 100 + k * 10 + node;
    }
  }
  EXPECT_EQ(found, expected);
}

}  // namespace
