// Who played and who won: LASTCHMP.DAT (the reigning champion's name),
// SLAMBO.LOG (one line per play) and the two lists of champions, one with
// ANSI colour and one plain, each a header and one line per finished match.
//
// Every caller sees these files, so no name in them holds a control byte
// (PrintableName). Several nodes share them. LASTCHMP.DAT is replaced
// atomically, so a reader sees the old name or the new one, whole. The log
// and the lists are appended under a lock, one write per entry, so two
// matches ending at once on two nodes both land whole. Every line ends in CR LF.
//
// A door server serves callers of many BBSes in one league: their names in
// these files carry their BBS tag, and each finished match is also added to
// the lists of the challenger's BBS alone, beside the league's.
#include <string>
#include <string_view>
#include <vector>

#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "game/game.h"

using namespace vantor;

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kChampionFile = "LASTCHMP.DAT";
constexpr std::string_view kLogFile = "SLAMBO.LOG";
constexpr std::string_view kNoChampion = "BELT UNCLAIMED";

// Centring width of every centred line of the lists.
constexpr int kListWidth = 78;

// "░ ▒ ▓   SUPER SLAMBO   ▓ ▒ ░" in code page 437 (176, 177, 178).
const std::string kBanner =
    "\xB0 \xB1 \xB2   SUPER SLAMBO   \xB2 \xB1 \xB0";
// The maker's two notice lines under the banner.
constexpr std::string_view kNoticeLines[2] = {
    "Written for the Vantor door framework",
    "Free software under the MIT licence",
};
// A rule of 75 horizontal box lines (196).
const std::string kRule(75, '\xC4');
// The arrow before the points: 196 and ">".
constexpr std::string_view kArrow = "   \xC4> ";

// ANSI colours written into the ANSI list.
constexpr std::string_view kWhite = "\x1b[1;37m";
constexpr std::string_view kBlue = "\x1b[1;34m";
constexpr std::string_view kCyan = "\x1b[1;36m";
constexpr std::string_view kYellow = "\x1b[1;33m";

// One line of a file: the text and CR LF.
std::string Line(std::string_view text) {
  std::string line(text);
  line += kCrLf;
  return line;
}

// The ANSI list's header: clear screen, empty line, banner, notices, rule,
// empty line.
std::string AnsiListHeader() {
  std::string header = Line("\x1b[2J") + Line("");
  header += Line(std::string(kWhite) + CentreText(kBanner, kListWidth));
  for (std::string_view notice : kNoticeLines) {
    header += Line(std::string(kWhite) + CentreText(notice, kListWidth));
  }
  header += Line(std::string(kYellow) + CentreText(kRule, kListWidth));
  header += Line("");
  return header;
}

// The plain list's header: form feed, empty line, banner, notices, rule,
// empty line.
std::string PlainListHeader() {
  std::string header = Line("\f") + Line("");
  header += Line(CentreText(kBanner, kListWidth));
  for (std::string_view notice : kNoticeLines) header += Line(CentreText(notice, kListWidth));
  header += Line(CentreText(kRule, kListWidth));
  header += Line("");
  return header;
}

struct MatchResult {
  std::string winner, loser;
  int winnerPoints = 0, loserPoints = 0;
};

// The finished match from the match state: the challenger's name is
// upper-cased, the wrestler's stays as in the roster; no control byte of
// either reaches the lists.
MatchResult ResultOfMatch() {
  MatchResult result;
  std::string challenger = PrintableName(UpperCase(LeagueName(match.challenger.name)));
  if (match.challengerWon) {
    result = {challenger, PrintableName(match.opponent.name), match.challengerPoints,
              match.wrestlerPoints};
  } else {
    result = {PrintableName(match.opponent.name), challenger, match.wrestlerPoints,
              match.challengerPoints};
  }
  return result;
}

// Appends one piece to a list, with the list's header first when the file
// does not exist yet or is empty (a header that a full disk refused).
void AppendToList(const std::string& path, const std::string& header, const std::string& entry) {
  bool hasHeader = PathExists(path) && FileLength(path) > 0;
  AppendToFileLocked(path, hasHeader ? entry : header + entry);
}

}  // namespace

// The reigning champion from LASTCHMP.DAT, or "BELT UNCLAIMED" without one.
void LoadChampion() {
  std::string path = ResolvePath(kChampionFile);
  if (!PathExists(path)) {
    game.reigningChampion = kNoChampion;
    return;
  }
  std::vector<std::string> lines = ReadTextLines(path);
  if (lines.empty()) ThrowRunTimeError(kErrInputPastEnd, path + ": no champion's name");
  game.reigningChampion = ReadQuotedFields(lines[0]).front();
}

// One line for this play in SLAMBO.LOG: name, node, date and time.
void LogPlay() {
  std::string line = "\"" + PrintableName(LeagueName(caller.userName)) + "\"," +
                     std::to_string(caller.nodeNumber) + ",\"" + DateText() + "\",\"" + TimeText() + "\"";
  AppendToFileLocked(ResolvePath(kLogFile), Line(line));
}

// LASTCHMP.DAT replaced by a file holding this one name.
void SaveChampion(std::string_view name) {
  ReplaceFileAtomically(ResolvePath(kChampionFile), Line(PrintableName(name)));
}

// The finished match added to both lists of champions. A list that does not
// exist yet starts with its header; a list that exists is only appended to.
// The lock beside the ANSI list keeps two nodes from both writing a header.
void AddChampionEntry() {
  const MatchResult result = ResultOfMatch();
  const std::string date = DateText();
  const std::string points =
      std::to_string(result.winnerPoints) + " to " + std::to_string(result.loserPoints);
  const std::string ansiEntry = Line(std::string(kWhite) + "     " + result.winner +
                                     std::string(kBlue) + " defeated " + std::string(kWhite) +
                                     result.loser + std::string(kBlue) + " on " + date +
                                     std::string(kCyan) + std::string(kArrow) + points);
  const std::string plainEntry =
      Line(CentreText(result.winner + " defeated " + result.loser + " on " + date +
                          std::string(kArrow) + points,
                      kListWidth));

  const std::string ansiPath = ResolvePath(Trim(game.championListAnsiFile));
  const std::string plainPath = ResolvePath(Trim(game.championListAsciiFile));
  {
    FileLock lists(ansiPath);
    AppendToList(ansiPath, AnsiListHeader(), ansiEntry);
    AppendToList(plainPath, PlainListHeader(), plainEntry);
  }
  if (door.bbsTag.empty()) return;
  const std::string ownAnsiPath = ResolvePath(OwnListPath(Trim(game.championListAnsiFile)));
  const std::string ownPlainPath = ResolvePath(OwnListPath(Trim(game.championListAsciiFile)));
  FileLock ownLists(ownAnsiPath);
  AppendToList(ownAnsiPath, AnsiListHeader(), ansiEntry);
  AppendToList(ownPlainPath, PlainListHeader(), plainEntry);
}

// The name with the caller's BBS tag, for a door server's caller.
std::string LeagueName(std::string_view name) {
  if (door.bbsTag.empty()) return std::string(name);
  return std::string(name) + " [" + door.bbsTag + "]";
}

// The list's path with "-TAG" before the extension of its file name.
std::string OwnListPath(std::string_view listPath) {
  std::string path(listPath);
  if (door.bbsTag.empty()) return path;
  size_t nameStart = path.find_last_of("/\\");
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameStart) dot = path.size();
  return path.substr(0, dot) + "-" + door.bbsTag + path.substr(dot);
}

// The header screen before the instructions and music questions.
void ShowReigningChampion() {
  ClearScreen();
  ShowText(" Reigning Champion : @" + game.reigningChampion + "@ ", 14, 4, 1, 0, 4, 5, 1, 1, 0);
  ShowText(door.bbsName, 12, 0, 0, 0, 17, 2, 1, 1, 0);
  ShowText(door.sysopFullName + " :SysOp", 12, 0, 0, 0, 18, 2, 1, 1, 0);
}
