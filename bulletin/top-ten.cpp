// The top-ten list as a door uses it: UpdateTopTenBest and
// UpdateTopTenLatest enter the caller's score, ShowTopTen offers and shows
// the plain bulletin. The files themselves live in top-ten-files.cpp.
//
// An update holds the data file's lock from loading to writing, so two
// nodes entering scores at the same moment each see the other's score.
// ShowTopTen never holds the lock while it waits for the caller.
//
// These are framework entry points: a run-time error inside them goes to
// the framework's trap (OnFrameworkError), which ends the program.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vantor/bulletin.h>
#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>

namespace vantor {

TopTenState topTen;

void ResetTopTenState() { topTen = TopTenState{}; }

namespace {

constexpr int kEntryCount = 10;
constexpr int kBulletinLineCount = 14;

constexpr std::string_view kQuestion =
    "                Would you like to see the Top Ten List? [Y/n] > ";
constexpr std::string_view kNoList = "Sorry, couldn't find the Top Ten List!";

// ShowTopTen's colour for each line of the plain bulletin: title, date,
// bar, entry 1, entries 2-10, bar.
constexpr int kBulletinLineColor[kBulletinLineCount] = {15, 10, 14, 12, 11, 11, 11,
                                                        11, 11, 11, 11, 11, 11, 14};

// The first entry whose name is `name` ignoring letter case, -1 when none.
int FindPlayer(const std::string& name) {
  std::string wanted = UpperCase(name);
  for (int i = 0; i < kEntryCount; ++i) {
    if (UpperCase(topTen.entries[i].name) == wanted) return i;
  }
  return -1;
}

// Loads, enters the score by `enter` and writes, all under the data file's
// lock. The name is entered as other callers will see it.
void EnterCallerScore(double score, void (*enter)(double, const std::string&)) {
  std::string dataPath = TopTenDataPath();
  FileLock lock(dataPath);
  LoadTopTenData(dataPath);
  enter(score, PrintableName(caller.userName));
  WriteTopTenFiles(dataPath);
}

// Reads the plain bulletin's name from the data file; false when there is
// no usable list (no data file, or a damaged one, which is deleted).
bool ReadBulletinName() {
  std::string dataPath = TopTenDataPath();
  if (!PathExists(dataPath)) return false;
  {
    // Under the lock: an update may be replacing the damaged file right now.
    FileLock lock(dataPath);
    if (PathExists(dataPath) && FileLength(dataPath) < kTopTenDamagedBelowBytes) {
      RemoveFile(dataPath);
      return false;
    }
  }
  std::vector<std::string> lines = ReadTextLines(dataPath);
  if (lines.empty()) ThrowRunTimeError(kErrInputPastEnd, dataPath + ": no bulletin name");
  topTen.bulletinFileName = lines[0];
  return true;
}

void ShowList(std::string_view ask) {
  ClearScreen();
  if (ask == "Y" || ask == "y") {
    ShowText(kQuestion, 14, 0, 0, 0, 11, 1, 0, 0, 0);
    GetInput(1, 0, 10, 0);
    if (input.inputText == "N" || input.inputText == "n") return;
  }
  if (!ReadBulletinName()) {
    NewLines(2);
    ShowText(kNoList, 12, 0, 0, 1, 0, 0, 1, 1, 0);
    PressEnter();
    return;
  }
  ClearScreen();
  std::vector<std::string> lines = ReadTextLines(ResolvePath(Trim(topTen.bulletinFileName)), kNoLineLimit);
  for (int i = 0; i < kBulletinLineCount; ++i) {
    if (size_t(i) >= lines.size()) {
      ThrowRunTimeError(kErrInputPastEnd, topTen.bulletinFileName + ": " +
                                              std::to_string(lines.size()) +
                                              " lines, the bulletin has 14");
    }
    ShowText(lines[size_t(i)], kBulletinLineColor[i], 0, 0, 0, 0, 0, 1, 0, 0);
  }
  PressEnter();
}

}  // namespace

// Keeps the better of the player's old and new score: a better one leaves
// its old place and goes in after every score at least as high.
void EnterBestScore(double score, const std::string& name) {
  int vacate = FindPlayer(name);
  if (vacate >= 0 && topTen.entries[vacate].score >= score) return;
  if (vacate < 0) vacate = kEntryCount - 1;  // a newcomer pushes out entry 10
  int place = 0;
  while (place < kEntryCount && topTen.entries[place].score >= score) ++place;
  if (place == kEntryCount) return;  // beats nobody
  for (int i = vacate - 1; i >= place; --i) topTen.entries[i + 1] = std::move(topTen.entries[i]);
  topTen.entries[place] = {score, name};
}

// Replaces the player's score (the name keeps its letter case) or, for a
// newcomer beating entry 10, entry 10; then sorts by an exchange sort that
// starts again from the top after every swap, so equal scores keep their
// order.
void EnterLatestScore(double score, const std::string& name) {
  int found = FindPlayer(name);
  if (found >= 0) {
    topTen.entries[found].score = score;
  } else if (topTen.entries[kEntryCount - 1].score < score) {
    topTen.entries[kEntryCount - 1] = {score, name};
  }
  for (int i = 0; i + 1 < kEntryCount;) {
    if (topTen.entries[i + 1].score > topTen.entries[i].score) {
      std::swap(topTen.entries[i], topTen.entries[i + 1]);
      i = 0;
    } else {
      ++i;
    }
  }
}

void UpdateTopTenBest(double score) {
  try {
    EnterCallerScore(score, EnterBestScore);
  } catch (const RunTimeError& error) {
    OnFrameworkError(error);
  }
}

void UpdateTopTenLatest(double score) {
  try {
    EnterCallerScore(score, EnterLatestScore);
  } catch (const RunTimeError& error) {
    OnFrameworkError(error);
  }
}

void ShowTopTen(std::string_view ask) {
  try {
    ShowList(ask);
  } catch (const RunTimeError& error) {
    OnFrameworkError(error);
  }
}

}  // namespace vantor
