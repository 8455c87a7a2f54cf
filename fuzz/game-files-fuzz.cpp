// The game's own files on any bytes: the comment picker over COMMENT.DAT,
// a player file's fields, LASTCHMP.DAT and the top-ten data file with its
// bulletin. The first input byte chooses the file, the rest is its bytes;
// each is read as the game reads it and ends in order or with its error.
#include <string>

#include "bulletin/bulletin.h"
#include "core/core.h"
#include "fuzz/fuzz-support.h"
#include "game/game.h"
#include "platform/platform.h"

namespace {

// Picks comments as the match does, turn after turn.
void PickComments() {
  OpenComments();
  for (int turn = 0; turn < 8; ++turn) PickComment();
  CloseComments();
}

// A player file's lines split into their quoted fields.
void ReadPlayerFields() {
  for (const std::string& line : ReadTextLines("USERS/JOHNSMIT.USR")) ReadQuotedFields(line);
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
    {"USERS/JOHNSMIT.USR", ReadPlayerFields},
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
