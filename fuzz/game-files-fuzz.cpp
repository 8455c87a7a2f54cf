// The game's own files on any bytes: the comment picker over COMMENT.DAT,
// a returning player's file (read and written anew until it is the door's
// own form, then the same every time), LASTCHMP.DAT and the top-ten data file with its bulletin. The first input byte chooses the file, the rest is its bytes;
// each is read as the game reads it and ends in order or with its error.
#include <string>

#include <vantor/bulletin.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "fuzz/fuzz-support.h"
#include "game/game.h"

using namespace vantor;

namespace {

// Picks comments as the match does, turn after turn.
void PickComments() {
  OpenComments();
  for (int turn = 0; turn < 8; ++turn) PickComment();
  CloseComments();
}

// A returning player's file read as registration reads it and written anew,
// three times: from the second time on the profile and the file must stay
// the same. (The first time may change them: the quoted comma form has no
// escape, so a field holding a double quote, as the default height 5' 11"
// does, is read back only up to it, once.)
void RegisterThrice() {
  caller.userName = "John Smith";
  game.usersFolder = "USERS";
  RegisterPlayer();
  RegisterPlayer();
  const std::string once = ReadWholeFile("USERS/JOHNSMIT.USR");
  const WrestlerProfile profile = match.challenger;
  RegisterPlayer();
  FuzzCheck(ReadWholeFile("USERS/JOHNSMIT.USR") == once, "a player file written anew reads the same");
  FuzzCheck(match.challenger.name == profile.name && match.challenger.age == profile.age &&
                match.challenger.weight == profile.weight && match.challenger.height == profile.height,
            "the profile read back is the one written");
}

// The top-ten list shown as the door shows it; Enter answers every pause.
void ShowTopTenList() {
  SerialScriptInput("\r\r\r\r\r\r\r\r");
  ShowTopTen("N");
}

struct GameFile {
  const char* name;
  void (*read)();
};

const GameFile kGameFiles[] = {
    {"COMMENT.DAT", PickComments},
    {"USERS/JOHNSMIT.USR", RegisterThrice},
    {"LASTCHMP.DAT", LoadChampion},
    {"SLAMBO.BUL", ShowTopTenList},  // the top-ten data file
    {"TOPTEN.TXT", ShowTopTenList},  // the plain bulletin it names
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const GameFile& file = kGameFiles[data[0] % std::size(kGameFiles)];
  ResetForFuzzing();
  EnterEmptyScratchFolder();
  MakeDirectory("USERS");
  SeedRandomWith(size);
  door.doorName = "SLAMBO";
  door.topTenBaseName = "SLAMBO";
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (std::string(file.name) == "TOPTEN.TXT") {
    std::string list = "TOPTEN.TXT\r\n";
    for (int entry = 0; entry < 10; ++entry) list += "\"Caller\", 100\r\n";
    WriteFuzzFile("SLAMBO.BUL", list);
  }
  WriteFuzzFile(file.name, bytes);
  RunToItsEnd(file.read);
  return 0;
}
