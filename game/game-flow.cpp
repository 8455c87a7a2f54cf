// PlayGame, the door's main procedure: it names the door to the framework,
// starts it, reads the game's six configuration fields, checks that the
// caller may play, logs the play, shows the title and the reigning champion,
// offers instructions and music, registers the player and runs matches
// until the caller stops. Every way out ends in LeaveDoor; a run-time error
// from the game goes through the game's trap to ReportErrorAndEnd.
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "game/game.h"

using namespace vantor;

GameSettings game;

// The last answer, upper-cased, is "Y" (answers are taken in either case).
bool AnsweredYes() { return UpperCase(input.inputText) == "Y"; }

namespace {

constexpr int kConfigFieldCount = 6;
// The game's fields start on configuration line 5.
constexpr int kFirstGameLine = 5;

// The files of the door folder that the game reads and the sysop installs
// (slambo-setup copies them), as the build names them, separated by blanks:
// the title and instruction screens in both forms and the comments.
constexpr std::string_view kDoorFiles = SLAMBO_DOOR_FILES;

// The door files one by one.
std::vector<std::string> DoorFiles() {
  std::vector<std::string> names;
  for (size_t at = 0; at < kDoorFiles.size();) {
    size_t end = std::min(kDoorFiles.find(' ', at), kDoorFiles.size());
    names.emplace_back(kDoorFiles.substr(at, end - at));
    at = end + 1;
  }
  return names;
}
constexpr std::string_view kUsersFolderName = "USERS";

// The caller wants colour: ANSI screen files and the ANSI list.
bool AnsiCaller() {
  return caller.ansiGraphics == -1;
}

// The game's settings from configuration lines 5-10.
void ReadGameSettings() {
  std::vector<int> fieldLines;
  std::vector<std::string> fields = ReadConfigFields(door.configRest, kConfigFieldCount, &fieldLines);
  CloseConfigFile();
  game.championListAnsiFile = fields[0];
  game.championListAsciiFile = fields[1];
  // A message about a list names it as the sysop wrote it, and where.
  for (int i = 0; i < 2; ++i) {
    NameFileForSysop(fields[size_t(i)],
                     "configuration line " + std::to_string(fieldLines[size_t(i)] + kFirstGameLine - 1));
  }
  game.logPlays = fields[2];
  game.unusedNumber = ParseInt32(fields[3]);
  game.minimumSecurityLevel = ParseInt32(fields[4]);
  game.allowGoodbye = fields[5];
}

// USERS in the working directory (an existing folder of that name in any
// letter case is the same folder), created when missing. A door server's
// caller from a BBS tag has his files in the tag's folder inside it, so
// that two BBSes' callers of one name are two players.
void SetUpUsersFolder() {
  std::error_code failure;
  std::filesystem::path here = std::filesystem::current_path(failure);
  if (failure) ThrowFileError(failure.value(), ".", 0);
  std::string resolved = ResolvePath(kUsersFolderName);
  game.usersFolder = (here / resolved).string();
  if (!IsDirectory(game.usersFolder)) MakeDirectory(game.usersFolder);
  if (door.bbsTag.empty()) return;
  game.usersFolder = ResolvePath(game.usersFolder + "/" + door.bbsTag);
  if (!IsDirectory(game.usersFolder)) MakeDirectory(game.usersFolder);
}

// The game's own folders keep a list of their names in other letter cases
// (see KeepNameListIn), so that a start looks up a new player's files and a
// missing champion without reading a folder of many players or files. The
// drop file's folder is the BBS's: it keeps none, even as the game's own.
void KeepNameLists() {
  if (!caller.dropFileLine.empty()) NeverKeepNameListIn(FolderOf(DropFileOnDisk(caller.dropFileLine)));
  KeepNameListIn(".");
  KeepNameListIn(game.usersFolder);
}

// The title screen and its prompt; "E" leaves.
void ShowTitle() {
  ClearScreen();
  ShowFile(AnsiCaller() ? "SLAMBO.ANS" : "SLAMBO.ASC", 0);
  MorePrompt();
  if (UpperCase(input.inputText) == "E") {
    ClearScreen();
    LeaveDoor("Y");
  }
}

// "Y" shows the instructions, "Q" leaves, anything else goes on.
void OfferInstructions() {
  ClearScreen();
  ShowReigningChampion();
  ShowText("Do you need instructions? (Y/N/<Q>uit) ", 14, 0, 0, 0, 7, 5, 0, 1, 0);
  GetInput(1, 30, 0, 0);
  std::string answer = UpperCase(input.inputText);
  if (answer == "Y") {
    ShowFile(AnsiCaller() ? "INSTRUCT.ANS" : "INSTRUCT.ASC", 1);
  } else if (answer == "Q") {
    ClearScreen();
    ShowText(" Youse kin run, but u kaint hide ", 0, 6, 0, 0, 3, 1, 1, 1, 0);
    LeaveDoor("Y");
  }
}

// Music only for a caller who says his terminal plays it and wants it.
void AskAboutMusic() {
  ClearScreen();
  ShowReigningChampion();
  ShowText("Does your TERM program receive ANSI Music? <y/N> : ", 14, 0, 0, 0, 6, 5, 0, 1, 0);
  GetInput(1, 30, 0, 0);
  game.musicOn = false;
  if (!AnsweredYes()) return;
  ShowText("Do you want to receive ANSI music? : ", 14, 0, 0, 0, 8, 5, 0, 1, 0);
  GetInput(1, 30, 0, 0);
  game.musicOn = AnsweredYes();
}

// The last question: the list of champions, then back to the BBS.
[[noreturn]] void OfferChampionList(int echoFg) {
  ClearScreen();
  ShowText(" Would you like to see the List of Champions? <Y/N> : ", 14, 4, 0, 0, 5, 2, 0, 1, 0);
  GetInput(1, 15, echoFg, 0);
  if (AnsweredYes()) {
    std::string list = AnsiCaller() ? game.championListAnsiFile : game.championListAsciiFile;
    ShowFile(door.ownLeague ? OwnListPath(list) : list, 1);
  }
  ClearScreen();
  LeaveDoor("Y");
}

// Matches until the caller declines another one.
[[noreturn]] void RunMatches() {
  for (;;) {
    StartMatch();
    if (match.challengerWon) {
      ShowText(" Would you like to 'SLAMBO' again? (Y/N) ", 11, 5, 0, 0, 12, 1, 0, 1, 0);
      GetInput(1, 15, 7, 0);
      if (AnsweredYes()) continue;
      OfferChampionList(15);
    }
    ShowText(" Would you like to 'slambo' again? (Y/N) ", 11, 5, 0, 0, 12, 1, 0, 1, 0);
    GetInput(1, 15, 7, 0);
    if (AnsweredYes()) continue;
    ClearScreen();
    ShowText(" I knowt youse wuz skeert uv me ", 10, 0, 1, 0, 5, 1, 1, 1, 0);
    PressEnter();
    OfferChampionList(7);
  }
}

// Everything after StartDoor, in order.
[[noreturn]] void RunGame() {
  DetectAnsi();
  ReadGameSettings();
  SetUpUsersFolder();
  KeepNameLists();
  CheckEligibility();
  if (!game.logPlays.empty() && UpperCase(game.logPlays.substr(0, 1)) == "Y") LogPlay();
  LoadChampion();
  ShowTitle();
  OfferInstructions();
  AskAboutMusic();
  SeedRandom();
  RegisterPlayer();
  OpenComments();
  RunMatches();
}

}  // namespace

// The game's settings as at program start; the comment file closed.
void ResetGameSettings() {
  game = GameSettings{};
  CloseComments();
}

// The whole game.
void PlayGame(const std::vector<std::string>& arguments) {
  door.doorName = "Super Slambo";
  door.doorVersion = " v" SLAMBO_SHORT_VERSION;
  door.releaseVersion = SLAMBO_VERSION;
  door.topTenBaseName = "SLAMBO";
  door.doorFiles = DoorFiles();
  door.settingFieldCount = kConfigFieldCount;
  door.settingFields = {
      {SettingKind::WrittenFile, "the list of champions in ANSI colour"},
      {SettingKind::WrittenFile, "the plain list of champions"},
      {SettingKind::YesNo, "Y logs every play in SLAMBO.LOG"},
      {SettingKind::Number, "a number the game reads and ignores"},
      {SettingKind::LowestLevel, "the lowest security level that may play"},
      {SettingKind::YesNo, "Y offers Goodbye at the hold prompt"},
  };
  door.writtenFiles = {std::string(kUsersFolderName) + "/", "LASTCHMP.DAT", "SLAMBO.LOG"};
  door.settingsText =
      "lines 5-10: the two lists of champions, Y to log plays, a number, the lowest security level, "
      "Y to offer Goodbye";
  door.setUpProgram = "slambo-setup";
  door.keptFilesText = "players, champions, SLAMBO.LOG";
  input.keyTimeoutSeconds = 180;
  StartDoor(arguments);
  try {
    RunGame();
  } catch (const RunTimeError& error) {
    ReportErrorAndEnd(error);
  }
}
