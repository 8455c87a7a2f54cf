// Who may play and as whom. CheckEligibility turns away callers below the
// configured security level and callers the sysop has barred with a marker
// file key + ".NO" in the players' folder. RegisterPlayer gives the caller
// his challenger profile: asked on the first visit and kept in the player
// file key + ".USR", read back without asking on later visits.
//
// The player file is one line of four double-quoted fields: name, age,
// weight, height. A double quote inside a value is written as it stands, so
// reading stops at it: the default height "5' 11"" reads back without its
// inch mark. Nothing in the answers is validated.
#include <string>
#include <string_view>
#include <vector>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "game/game.h"

using namespace vantor;

namespace {

constexpr size_t kKeyLength = 8;
constexpr char kReplacement = '_';

constexpr std::string_view kDefaultAge = "25";
constexpr std::string_view kDefaultWeight = "185";
const std::string kDefaultHeight = "5' 11\"";
// What GetInput leaves when its time ran out.
constexpr std::string_view kTimedOut = "-1";

// True for a character that would change where a key's file lies: a path
// separator (both kinds, "\" counting as one in DOS names), NUL and the
// other control characters.
bool ChangesPath(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return c == '/' || c == '\\' || u < 32 || u == 127;
}

// The players' folder and a file name in it.
std::string PlayerFilePath(std::string_view fileName) {
  return ResolvePath(game.usersFolder + "/" + std::string(fileName));
}

// The answer the caller gave, or `fallback` for no answer (nothing typed,
// or the time ran out).
std::string AnswerOr(std::string_view fallback) {
  if (input.inputText.empty() || input.inputText == kTimedOut) return std::string(fallback);
  return input.inputText;
}

// The alias loop: asked, confirmed, asked again until a non-empty alias is
// confirmed. A question that timed out is asked again at once.
std::string AskAlias() {
  for (;;) {
    ShowText("Please enter your ALIAS : ", 14, 1, 0, 0, 7, 1, 0, 0, 0);
    GetInput(18, 120, 15, 0);
    if (input.inputText == kTimedOut) {
      ShowText(std::string(15, ' '), 0, 0, 0, 0, 7, 26, 0, 0, 0);
      continue;
    }
    std::string alias = input.inputText;
    ShowText("Is " + UpperCase(alias) + " correct?  (y/N) ", 14, 1, 0, 0, 9, 1, 0, 0, 0);
    GetInput(1, 45, 0, 0);
    if (AnsweredYes() && !alias.empty()) return alias;
    ShowText(std::string(15, ' '), 0, 0, 0, 0, 7, 26, 0, 0, 0);
    ShowText(std::string(38, ' '), 0, 0, 0, 0, 9, 1, 0, 0, 0);
  }
}

// The first visit's questions: alias, age, weight, height.
void AskPlayer(WrestlerProfile& player) {
  ClearScreen();
  ShowText("Player Name : ", 14, 1, 0, 0, 3, 1, 0, 0, 0);
  ShowText(caller.userName, 15, 0, 0, 0, 3, 16, 0, 0, 1);
  ShowText("Would you like an ALIAS? (y/N) ", 14, 1, 0, 0, 5, 1, 0, 0, 0);
  GetInput(1, 45, 0, 0);
  player.name = AnsweredYes() ? AskAlias() : caller.userName;

  ShowText("What is your age : ", 14, 1, 0, 0, 11, 1, 0, 0, 0);
  GetInput(3, 30, 15, 0);
  player.age = AnswerOr(kDefaultAge);
  ShowText("What is your weight : ", 14, 1, 0, 0, 12, 1, 0, 0, 0);
  GetInput(4, 30, 15, 0);
  player.weight = AnswerOr(kDefaultWeight);
  ShowText("What is your height : <5'11\"> : ", 14, 1, 0, 0, 13, 1, 0, 0, 0);
  GetInput(8, 30, 15, 0);
  player.height = AnswerOr(kDefaultHeight);
}

// A returning player's four fields, read across the file's lines.
void ReadPlayerFile(const std::string& path, WrestlerProfile& player) {
  std::vector<std::string> fields;
  for (const std::string& line : ReadTextLines(path)) {
    for (std::string& field : ReadQuotedFields(line)) fields.push_back(std::move(field));
  }
  if (fields.size() < 4) ThrowRunTimeError(kErrInputPastEnd, path + ": fewer than four fields");
  player.name = fields[0];
  player.age = fields[1];
  player.weight = fields[2];
  player.height = fields[3];
}

// A value in double quotes, written as it stands.
std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

// `text` without every character that occurs in `chars`.
std::string StripChars(std::string_view text, std::string_view chars) {
  std::string kept;
  for (char c : text) {
    if (chars.find(c) == std::string_view::npos) kept += c;
  }
  return kept;
}

// userName upper-cased, blanks removed, cut to 8 characters. A character
// that would lead the player file or the bar marker out of the players'
// folder becomes "_", and so does every dot of a key made only of dots.
std::string PlayerKey(std::string_view userName) {
  std::string key = StripChars(UpperCase(userName), " ");
  if (key.size() > kKeyLength) key.resize(kKeyLength);
  for (char& c : key) {
    if (ChangesPath(c)) c = kReplacement;
  }
  if (!key.empty() && key.find_first_not_of('.') == std::string::npos) {
    key.assign(key.size(), kReplacement);
  }
  return key;
}

// Returns when the caller may play; otherwise back to the BBS. The level is
// checked first (no screen clearing before its message), then the marker.
void CheckEligibility() {
  if (caller.securityLevel < game.minimumSecurityLevel) {
    ShowText("Your User Level prohibits your entering this door.", 11, 0, 0, 1, 5, 1, 0, 1, 0);
    ShowText("Please wait while " + door.bbsName + " reloads.", 12, 0, 0, 0, 7, 1, 0, 1, 0);
    WaitSeconds(1);
    LeaveDoor("N");
  }
  if (PathExists(PlayerFilePath(PlayerKey(caller.userName) + ".NO"))) {
    ClearScreen();
    ShowText(caller.userName + " you are ineligible to play " + door.doorName, 12, 0, 0, 1, 5, 1,
             0, 1, 0);
    ShowText(door.bbsName + " is now re-loading.", 14, 0, 0, 0, 7, 1, 0, 1, 0);
    WaitSeconds(1);
    LeaveDoor("N");
  }
}

// The challenger's name, age, weight and height, from the player file or
// asked; the player file is then written anew with them.
void RegisterPlayer() {
  std::string path = PlayerFilePath(PlayerKey(caller.userName) + ".USR");
  WrestlerProfile& player = match.challenger;
  if (PathExists(path)) {
    ReadPlayerFile(path, player);
  } else {
    AskPlayer(player);
  }
  ReplaceFileAtomically(path, Quoted(player.name) + "," + Quoted(player.age) + "," +
                                  Quoted(player.weight) + "," + Quoted(player.height) + "\r\n");
}
