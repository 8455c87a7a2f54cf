// The top-ten bulletin: a door built on the framework keeps ten best scores
// in a data file (topTenBaseName + ".BUL") and publishes them, every time a
// score is entered, as a plain and an ANSI bulletin that a BBS can show.
// An update is one locked read-modify-write of the data file; the bulletins
// are replaced atomically, so nodes entering scores at once lose nothing.
#pragma once

#include <string>
#include <string_view>

struct TopTenEntry {
  double score = 0;
  std::string name;
};

struct TopTenState {
  std::string bulletinFileName;  // line 1 of the data file, once read
  TopTenEntry entries[10];
};
extern TopTenState topTen;
void ResetTopTenState();

// Enters the caller's score keeping each player's best.
void UpdateTopTenBest(double score);
// Enters the caller's score keeping each player's latest.
void UpdateTopTenLatest(double score);
// Offers (ask "Y") and shows the plain bulletin, then PressEnter.
void ShowTopTen(std::string_view ask);
// The ANSI bulletin's name for the plain bulletin's name.
std::string AnsiBulletinName(std::string_view plainName);
