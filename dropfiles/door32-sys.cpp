// DOOR32.SYS: the drop file of today's BBSes. Eleven lines (comm type,
// handle, speed, BBS id, user record, real name, alias, level, minutes
// left, emulation, node), each trimmed when read; lines after the 11th are
// kept and written back as read.
//
// Comm type 0 is a call at the BBS machine. Types 1 (serial) and 2
// (telnet or socket) run on COM1: a handle above 0 is a descriptor the BBS
// passes on (the line "fd:<handle>"; with type 2, when it is a socket, the
// telnet call's raw socket); -1 or 0 leaves the line that VANTOR_COM1 names
// (stdio by default), as BBSes that hand the caller over on standard input
// and output write it.
//
// WWIV (its BBS id on line 4 says so) writes comm type 0 for every caller
// and runs the door with the caller on standard input and output, and it
// gives the time left on line 9 in seconds: its file is read as what it is,
// a call on COM1 (so on VANTOR_COM1's line, stdio unless named), with the
// minutes made from the seconds and the seconds written back. Taken for a
// local call, the caller would have the sysop's console.
#include <algorithm>
#include <string>
#include <vector>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "line-layout.h"

namespace vantor {

namespace {

constexpr size_t kDoor32Lines = 11;
constexpr int16_t kCommLocal = 0;
constexpr int16_t kCommTelnet = 2;
constexpr int16_t kDoor32Port = 1;
constexpr int kHandleLine = 2;
constexpr int16_t kEmulationAnsi = 1;  // 1 ANSI, 2 AVATAR, 3 RIP, 4 all
constexpr int16_t kEmulationAll = 4;

// Line 3 (the speed) and line 6 (the name, also the first name) have rules
// of their own; line 9, the time left, is in the tables below it.
constexpr LineField kDoor32Layout[] = {
    {1, &CallerInfo::door32CommType},
    {2, &CallerInfo::door32Handle},
    {3, &CallerInfo::door32SpeedText},
    {4, &CallerInfo::door32BbsId},
    {5, &CallerInfo::userRecord},
    {6, &CallerInfo::userName},
    {7, &CallerInfo::aliasName},
    {8, &CallerInfo::securityLevel},
    {10, &CallerInfo::door32Emulation},
    {11, &CallerInfo::nodeNumber},
};
// Line 9 in minutes, written back as the door left it.
constexpr LineField kMinutesLeft[] = {
    {9, &CallerInfo::timeLeftAtEntry, LineForm::Plain, &CallerInfo::timeLeft},
};
// Line 9 in seconds, as WWIV writes it.
constexpr LineField kWwivSecondsLeft[] = {
    {9, &CallerInfo::door32SecondsLeft},
};

constexpr int kSecondsPerMinute = 60;
constexpr size_t kBbsIdLine = 4;

// True when the BBS id line names WWIV, in any letter case.
bool WrittenByWwiv(const std::string& bbsId) { return UpperCase(bbsId).find("WWIV") != std::string::npos; }

}  // namespace

// Fills the record from DOOR32.SYS and names the caller's line.
void ReadDoor32Sys(const std::string& path) {
  caller.dropFileKind = DropFileKind::Door32Sys;
  std::vector<std::string> lines = ReadDropFileLines(path);
  RequireLines(lines, kDoor32Lines, path);
  caller.door32ExtraLines.assign(lines.begin() + kDoor32Lines, lines.end());
  lines.resize(kDoor32Lines);
  for (std::string& line : lines) line = Trim(line);

  ReadLineFields(lines, kDoor32Layout, path);
  caller.door32Wwiv = WrittenByWwiv(lines[kBbsIdLine - 1]);
  if (caller.door32Wwiv) {
    ReadLineFields(lines, kWwivSecondsLeft, path);
    int32_t minutes = std::clamp(caller.door32SecondsLeft / kSecondsPerMinute, 0, 32767);
    caller.timeLeftAtEntry = int16_t(minutes);
  } else {
    ReadLineFields(lines, kMinutesLeft, path);
  }
  caller.isSysop = caller.userRecord == 1 ? 1 : 0;
  caller.firstName = FirstWord(caller.userName);
  // ANSI, AVATAR, RIP and "all" terminals all take ANSI.
  bool ansi = caller.door32Emulation >= kEmulationAnsi && caller.door32Emulation <= kEmulationAll;
  caller.ansiGraphics = ansi ? -1 : 0;
  caller.screenDisplay = -1;
  SetLogonTimeFromClock();

  if (caller.door32CommType == kCommLocal && !caller.door32Wwiv) {
    caller.comPort = 0;
    caller.connectSpeed = "LOCAL";
  } else {
    caller.comPort = kDoor32Port;
    caller.connectSpeed = caller.door32SpeedText;
    if (caller.door32Handle > 0) {
      SerialSetLineName(kDoor32Port, "fd:" + std::to_string(caller.door32Handle), path, kHandleLine);
      // Comm type 2 is telnet: a socket handed over is the call's raw one.
      SerialSetTelnet(kDoor32Port, caller.door32CommType == kCommTelnet);
    }
  }
  caller.timeLeft = caller.timeLeftAtEntry;  // until the time accounting runs
}

// Rebuilds the 11 lines and the ones after them.
void WriteDoor32Sys(const std::string& path) {
  std::vector<std::string> lines(kDoor32Lines);
  WriteLineFields(lines, kDoor32Layout);
  if (caller.door32Wwiv) {
    caller.door32SecondsLeft = int32_t(caller.timeLeft) * kSecondsPerMinute;
    WriteLineFields(lines, kWwivSecondsLeft);
  } else {
    WriteLineFields(lines, kMinutesLeft);
  }
  lines.insert(lines.end(), caller.door32ExtraLines.begin(), caller.door32ExtraLines.end());
  WriteDropFileLines(path, lines);
}

// The same pair on the configured drop file.
void ReadDoor32Sys() { ReadDoor32Sys(caller.dropFilePath); }
void WriteDoor32Sys() { WriteDoor32Sys(caller.dropFilePath); }

}  // namespace vantor
