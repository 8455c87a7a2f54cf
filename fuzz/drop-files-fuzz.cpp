// Every drop-file reader on any bytes; after a good read, the write-back
// and a second read must give the same record, which the next write-back
// shows: it must be the one before byte for byte. A field the BBS wrote in
// a form of its own is brought into the door's form by the first rounds (a
// last-call date of the wrong length goes through the character rule of its
// line again and again until it has eight characters, at most twice), so
// the write-backs must agree from the third round on. The first input byte
// chooses the format, the rest is the file.
#include <cstdio>
#include <string>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "fuzz/fuzz-support.h"

using namespace vantor;

namespace {

struct Format {
  const char* fileName;
  DropFileKind kind;
};

constexpr Format kFormats[] = {
    {"DOOR.SYS", DropFileKind::DoorSys},         {"DOOR32.SYS", DropFileKind::Door32Sys},
    {"DORINFO1.DEF", DropFileKind::DorInfoDef},  {"CALLINFO.BBS", DropFileKind::CallInfoBbs},
    {"CHAIN.TXT", DropFileKind::ChainTxt},       {"SFDOORS.DAT", DropFileKind::SfdoorsDat},
    {"USERINFO.DAT", DropFileKind::UserinfoDat}, {"PCBOARD.SYS", DropFileKind::PcboardSys},
    {"USERS.SYS", DropFileKind::UsersSys},
};

// Reads the drop file as StartDoor does; true after a good read.
bool ReadAs(const Format& format) {
  ResetCallerInfo();
  return RunToItsEnd([&] { ReadDropFile(format.kind, format.fileName); });
}

// Writes it back as LeaveDoor does; true after a good write.
bool WriteBack(const Format& format) {
  return RunToItsEnd([&] { WriteDropFile(caller.dropFileKind, format.fileName, {"SUPER SLAMBO", 0, 0}); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Format& format = kFormats[data[0] % std::size(kFormats)];
  std::string contents(reinterpret_cast<const char*>(data + 1), size - 1);
  ResetForFuzzing();
  EnterEmptyScratchFolder();
  WriteFuzzFile(format.fileName, contents);
  if (format.kind == DropFileKind::UserinfoDat) WriteFuzzFile("DOOR.SYS", contents);
  if (!ReadAs(format) || !WriteBack(format)) return 0;
  constexpr int kRoundsToTheDoorsForm = 2;
  for (int round = 0; round < kRoundsToTheDoorsForm; ++round) {
    FuzzCheck(ReadAs(format), "the written-back drop file reads again");
    FuzzCheck(WriteBack(format), "the record read back is written again");
  }
  std::string first = ReadWholeFile(format.fileName);
  FuzzCheck(ReadAs(format), "the written-back drop file reads again");
  FuzzCheck(WriteBack(format), "the record read back is written again");
  std::string second = ReadWholeFile(format.fileName);
  if (second != first) {
    std::fprintf(stderr, "%s written back first:\n%s\nthen:\n%s\n", format.fileName, first.c_str(),
                 second.c_str());
  }
  FuzzCheck(second == first, "the second read gives the same record");
  return 0;
}
