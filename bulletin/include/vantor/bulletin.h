// The top-ten bulletin: a door built on the framework keeps ten best scores
// in a data file (topTenBaseName + ".BUL") and publishes them, every time a
// score is entered, as a plain and an ANSI bulletin that a BBS can show.
// An update is one locked read-modify-write of the data file; the bulletins
// are replaced atomically, so nodes entering scores at once lose nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor {

// A data file shorter than this is damaged and counts as no list.
constexpr int64_t kTopTenDamagedBelowBytes = 10;

struct TopTenEntry {
  double score = 0;
  std::string name;
};

struct TopTenState {
  std::string bulletinFileName;  // line 1 of the data file, once read
  TopTenEntry entries[10];
};
extern TopTenState topTen;
// No list read yet: no bulletin name, ten empty places.
void ResetTopTenState();

// ---------------------------------------------------------------------------
// top-ten.cpp: the three procedures a door calls, and the two ways a score
// enters the list

// Enters the caller's score keeping each player's best.
void UpdateTopTenBest(double score);
// Enters the caller's score keeping each player's latest.
void UpdateTopTenLatest(double score);
// Offers (ask "Y") and shows the plain bulletin, then PressEnter.
void ShowTopTen(std::string_view ask);

// The list rules on topTen.entries (no files): the player's best score is
// re-inserted in its place, or the player's latest score replaces the old
// one (or entry 10) and the list is sorted again.
void EnterBestScore(double score, const std::string& name);
void EnterLatestScore(double score, const std::string& name);

// ---------------------------------------------------------------------------
// top-ten-files.cpp: the data file and the two bulletins

// The ANSI bulletin's name for the plain bulletin's name.
std::string AnsiBulletinName(std::string_view plainName);
// The data file's path: the trimmed topTenBaseName + ".BUL", found ignoring
// letter case (a new file gets the name as spelled).
std::string TopTenDataPath();
// Loads the data file into topTen; a damaged one (under 10 bytes) or none is
// replaced by a fresh list first. The caller holds the data file's lock.
void LoadTopTenData(const std::string& dataPath);
// Writes the plain bulletin, the data file and the ANSI bulletin from topTen,
// each replaced whole. The caller holds the data file's lock.
void WriteTopTenFiles(const std::string& dataPath);
// A score as the data file holds it: sign or blank, digits, one blank.
std::string TopTenScoreText(double score);

}  // namespace vantor
