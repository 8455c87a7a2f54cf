// The top-ten files: the data file (line 1 the plain bulletin's name, lines
// 2-11 "score,name" for entries 1-10) and the two bulletins built from it,
// a plain one and an ANSI one, 14 lines each, lines ended by CR LF. The
// title is door.topTenTitle (by default the door's name + " Top Ten
// Scores"); door.topTenHideEmptyPlaces leaves the places nobody has taken
// blank in both bulletins.
//
// Loading and writing run under the data file's lock, taken by the update
// in top-ten.cpp; every file is replaced whole, so a BBS showing a bulletin
// or a node reading the list never sees half of one.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <vantor/bulletin.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>

namespace vantor {

namespace {

constexpr int kEntryCount = 10;
constexpr int kDataLineCount = 1 + kEntryCount;
constexpr int kBarWidth = 79;
constexpr int kScoreWidth = 10;
constexpr int kScoreColumn = 57;  // plain bulletin: the score field's first column
constexpr char kDoubleBar = '\xcd';  // code page 437 double horizontal line
constexpr const char* kFreshName = "NO NAME";  // the name of a fresh data file's places

// Where an entry's text sits: entries 1-9 start one column further right
// than entry 10, so that the dots after the numbers line up.
struct EntryLayout {
  int plainIndent;       // blanks before the entry text in the plain bulletin
  int ansiIndent;        // cursor-forward count before it in the ANSI bulletin
  int ansiScoreForward;  // minus the text's length: the forward count to the score
  const char* ansiColor;
};
constexpr EntryLayout kFirstEntry = {10, 11, 49, "[1;31;40m"};
constexpr EntryLayout kOtherEntry = {10, 11, 49, "[1;36;40m"};
constexpr EntryLayout kTenthEntry = {9, 10, 50, "[1;36;40m"};

const EntryLayout& LayoutOf(int number) {
  if (number == 1) return kFirstEntry;
  return number == kEntryCount ? kTenthEntry : kOtherEntry;
}

// Blanks that centre `text` on the 80-column line, rounded down.
int CentringIndent(const std::string& text) {
  return std::max(0, (kTextCols - int(text.size())) / 2);
}

std::string CursorForward(int count) { return std::string(1, kEsc) + "[" + std::to_string(count) + "C"; }

std::string ColorSequence(const char* sequence) { return std::string(1, kEsc) + sequence; }

// The entry's text " n. name", the name cut so that the text is at most
// `longest` characters (too long a name would push the score out of place).
std::string EntryText(int number, const std::string& name, int longest) {
  std::string text = " " + std::to_string(number) + ". " + name;
  if (int(text.size()) > longest) text.resize(size_t(longest));
  return text;
}

// The score rounded to a whole number, right-aligned in ten columns; a
// number too wide for them is written whole.
std::string ScoreField(double score) {
  double rounded = std::round(score) + 0.0;  // + 0.0 turns -0 into 0
  std::string digits = NumberText(rounded);
  if (int(digits.size()) >= kScoreWidth) return digits;
  return std::string(size_t(kScoreWidth) - digits.size(), ' ') + digits;
}

std::string PlainEntryLine(int number, const TopTenEntry& entry) {
  const EntryLayout& layout = LayoutOf(number);
  int textWidth = kScoreColumn - 1 - layout.plainIndent;  // the text ends before the score
  std::string line(size_t(layout.plainIndent), ' ');
  line += EntryText(number, entry.name, textWidth);
  line.resize(size_t(kScoreColumn - 1), ' ');
  return line + ScoreField(entry.score);
}

std::string AnsiEntryLine(int number, const TopTenEntry& entry) {
  const EntryLayout& layout = LayoutOf(number);
  // The forward count to the score must stay at least 1: a count of 0
  // moves the cursor one column all the same.
  std::string text = EntryText(number, entry.name, layout.ansiScoreForward - 1);
  int forward = layout.ansiScoreForward - int(text.size());
  return ColorSequence(layout.ansiColor) + CursorForward(layout.ansiIndent) + text +
         ColorSequence(layout.ansiColor) + CursorForward(forward) + ScoreField(entry.score);
}

// An empty place: never entered (no comma on its line) or the fresh
// "0,NO NAME".
bool IsEmptyPlace(const TopTenEntry& entry) {
  return entry.score == 0 && (entry.name.empty() || entry.name == kFreshName);
}

// The bulletins' line of an entry, or an empty line for an empty place when
// the door hides them (the bulletin keeps its 14 lines).
std::string ShownLine(int number, const TopTenEntry& entry, bool ansi) {
  if (door.topTenHideEmptyPlaces && IsEmptyPlace(entry)) return "";
  return ansi ? AnsiEntryLine(number, entry) : PlainEntryLine(number, entry);
}

// The score in the shortest exponent form that reads back as the same
// number ("1e+230"), for a score whose digits would not fit the line.
std::string ExponentScoreText(double score) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(score), std::chars_format::scientific);
  return (score < 0 ? "-" : " ") + std::string(buffer, result.ptr) + " ";
}

// An entry's data line, at most as long as the reader keeps a line
// (kTextLineLimit): the score in digits when the line fits, else in the
// shorter of its digits and its exponent form; the name cut to what is left.
// Read back, the line gives the same score, and the name as far as the line
// holds it.
std::string DataLine(const TopTenEntry& entry) {
  std::string score = TopTenScoreText(entry.score);
  if (score.size() + 1 + entry.name.size() > kTextLineLimit) {
    std::string exponent = ExponentScoreText(entry.score);
    if (exponent.size() < score.size()) score = exponent;
  }
  std::string line = score + "," + entry.name;
  if (line.size() > kTextLineLimit) line.resize(kTextLineLimit);
  return line;
}

// A fresh data file: the plain bulletin in the current directory and ten
// empty places.
std::string FreshDataFile() {
  std::string contents = Trim(door.topTenBaseName) + ".BLT\r\n";
  for (int i = 0; i < kEntryCount; ++i) contents += std::string("0,") + kFreshName + "\r\n";
  return contents;
}

// One entry from a data line: the score before the first comma, the name
// after it; a line without a comma is an empty place.
TopTenEntry EntryFromLine(const std::string& line) {
  size_t comma = line.find(',');
  if (comma == std::string::npos) return {};
  return {ParseNumber(std::string_view(line).substr(0, comma)), line.substr(comma + 1)};
}

// A bulletin's name from line 1 as a path of this system; blanks at either
// end were never part of a DOS file name.
std::string BulletinPath(std::string_view name) { return ResolvePath(Trim(name)); }

// The ANSI name as the rule counts it, over the whole text.
std::string CountedAnsiName(std::string_view plain) {
  size_t dot = plain.find('.');
  if (dot == std::string_view::npos) {
    std::string name(plain.substr(0, std::min<size_t>(plain.size(), 7)));
    return (plain.size() < 8 ? std::string(plain) : name) + "G";
  }
  // A dot in 9th place follows an 8-character base name, which loses its
  // last character to the "G".
  size_t keep = dot + 1 == 9 ? 7 : dot;
  return std::string(plain.substr(0, keep)) + "G" + std::string(plain.substr(dot));
}

bool SameIgnoringCase(std::string_view a, std::string_view b) { return UpperCase(a) == UpperCase(b); }

}  // namespace

// The counted rule, unless its answer would leave the file's own name
// (a "." in a directory, a cut into the directory) or name the plain
// bulletin itself (an 8-character name ending in "G"); then the "G" goes
// before the file name's extension.
std::string AnsiBulletinName(std::string_view plainName) {
  std::string counted = CountedAnsiName(plainName);
  size_t nameStart = plainName.find_last_of("\\/");
  nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
  size_t kept = std::min(plainName.size(), nameStart + 1);  // directory + the name's first character
  bool staysInName = counted.compare(0, kept, plainName, 0, kept) == 0;
  if (staysInName && !SameIgnoringCase(counted, plainName)) return counted;
  size_t dot = plainName.find('.', nameStart);
  if (dot == std::string_view::npos) dot = plainName.size();
  return std::string(plainName.substr(0, dot)) + "G" + std::string(plainName.substr(dot));
}

std::string TopTenDataPath() { return ResolvePath(Trim(door.topTenBaseName) + ".BUL"); }

// A missing or damaged data file becomes a fresh one on disk first, as a
// sysop would find it after the first update; then all 11 lines are read.
void LoadTopTenData(const std::string& dataPath) {
  std::vector<std::string> lines;
  if (!PathExists(dataPath) || FileLength(dataPath) < kTopTenDamagedBelowBytes) {
    std::string fresh = FreshDataFile();
    ReplaceFileAtomically(dataPath, fresh);
    lines = SplitTextLines(fresh);
  } else {
    lines = ReadTextLines(dataPath);
  }
  if (int(lines.size()) < kDataLineCount) {
    ThrowRunTimeError(kErrInputPastEnd, dataPath + ": " + std::to_string(lines.size()) +
                                            " lines, the top-ten list needs 11");
  }
  topTen.bulletinFileName = lines[0];
  for (int i = 0; i < kEntryCount; ++i) topTen.entries[i] = EntryFromLine(lines[size_t(i) + 1]);
}

// All three files are built first, with one reading of the clock, then each
// is replaced whole: the plain bulletin, the data file, the ANSI bulletin.
void WriteTopTenFiles(const std::string& dataPath) {
  std::string title = door.topTenTitle.empty() ? door.doorName + " Top Ten Scores" : door.topTenTitle;
  std::string updated = "Last updated on " + DateText() + " at " + TimeText().substr(0, 5);
  std::string plain = std::string(size_t(CentringIndent(title)), ' ') + title + "\r\n" +
                      std::string(size_t(CentringIndent(updated)), ' ') + updated + "\r\n" +
                      std::string(kBarWidth, '=') + "\r\n";
  std::string ansiBar = ColorSequence("[1;33;40m") + std::string(kBarWidth, kDoubleBar) + "\r\n";
  std::string ansi = ColorSequence("[1;37;40m") + CursorForward(CentringIndent(title)) + title + "\r\n" +
                     ColorSequence("[1;32;40m") + CursorForward(CentringIndent(updated)) + updated +
                     "\r\n" + ansiBar;
  std::string data = topTen.bulletinFileName + "\r\n";
  for (int i = 0; i < kEntryCount; ++i) {
    // A name as callers may see it, also one an older list holds.
    const TopTenEntry entry{topTen.entries[i].score, PrintableName(topTen.entries[i].name)};
    data += DataLine(entry) + "\r\n";
    plain += ShownLine(i + 1, entry, false) + "\r\n";
    ansi += ShownLine(i + 1, entry, true) + "\r\n";
  }
  plain += std::string(kBarWidth, '=') + "\r\n";
  ansi += ansiBar;

  ReplaceFileAtomically(BulletinPath(topTen.bulletinFileName), plain);
  ReplaceFileAtomically(dataPath, data);
  ReplaceFileAtomically(BulletinPath(AnsiBulletinName(topTen.bulletinFileName)), ansi);
}

std::string TopTenScoreText(double score) {
  return (score < 0 ? "-" : " ") + NumberText(std::fabs(score)) + " ";
}

}  // namespace vantor
