// DOOR.SYS: 52 lines, one field each, every line trimmed when read. The
// writer rebuilds all 52 lines from the record: the sysop's switches, the
// level and the time left as the door left them, every other line as read
// (numbers in plain form, the last-call date as mm-dd-yy).
//
// The same pair serves USERINFO.DAT (userinfo-dat.cpp), whose DOOR.SYS is
// read first and written last.
#include <string>
#include <vector>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "line-layout.h"

namespace vantor {

namespace {

constexpr size_t kDoorSysLines = 52;

// Lines with a member of their own; lines 1-3, 6-9, 17, 19 (read), 20, 24,
// 26 (the sysop test), 38 and 44 (the logon minute) also have rules below.
constexpr LineField kDoorSysLayout[] = {
    {3, &CallerInfo::dataBits},
    {4, &CallerInfo::nodeNumber},
    {5, &CallerInfo::portSpeed},
    {10, &CallerInfo::userName},
    {11, &CallerInfo::city},
    {12, &CallerInfo::homePhone},
    {13, &CallerInfo::dataPhone},
    {14, &CallerInfo::password},
    {15, &CallerInfo::securityLevel},
    {16, &CallerInfo::timesOn},
    {18, &CallerInfo::secondsLeftText},  // written back as read, never recomputed
    {19, &CallerInfo::timeLeftAtEntry, LineForm::Plain, &CallerInfo::timeLeft},
    {21, &CallerInfo::screenLength},
    {22, &CallerInfo::expertMode},
    {23, &CallerInfo::conferenceList},
    {25, &CallerInfo::expirationDate},
    {26, &CallerInfo::userRecord},
    {27, &CallerInfo::defaultProtocol},
    {28, &CallerInfo::uploads},
    {29, &CallerInfo::downloads},
    {30, &CallerInfo::downloadKToday},
    {31, &CallerInfo::maxDailyDownloadK},
    {32, &CallerInfo::birthDate},
    {33, &CallerInfo::mainPath},
    {34, &CallerInfo::genPath},
    {35, &CallerInfo::sysopNameText},
    {36, &CallerInfo::aliasName},
    {37, &CallerInfo::eventTime},
    {39, &CallerInfo::ngAnsiText},
    {40, &CallerInfo::recordLockingText},
    {41, &CallerInfo::defaultColor},
    {42, &CallerInfo::timeCredits},
    {43, &CallerInfo::lastScanDate},
    {44, &CallerInfo::logonTimeText},
    {45, &CallerInfo::lastCallTime},
    {46, &CallerInfo::maxDailyFiles},
    {47, &CallerInfo::filesToday},
    {48, &CallerInfo::uploadKTotal},
    {49, &CallerInfo::downloadKTotal},
    {50, &CallerInfo::userComment},
    {51, &CallerInfo::doorsOpened},
    {52, &CallerInfo::messagesLeft},
};

// The Y/N switches of lines 6-9: -1 when the line is exactly "Y".
struct SwitchLine {
  int line;
  int16_t CallerInfo::*member;
};
constexpr SwitchLine kSwitchLines[] = {
    {6, &CallerInfo::screenDisplay},
    {7, &CallerInfo::printerOn},
    {8, &CallerInfo::pageBell},
    {9, &CallerInfo::callerAlarm},
};

// Line 1: only these names are ports; any other is local. BBSes that write
// the name without its colon (WWIV) mean the same port.
struct PortName {
  const char* text;
  int16_t port;
};
constexpr PortName kPortNames[] = {
    {"COM1:", 1}, {"COM2:", 2}, {"COM3:", 3}, {"COM4:", 4},
    {"COM1", 1},  {"COM2", 2},  {"COM3", 3},  {"COM4", 4},
};

// mm-dd-yy from mm/dd/yy, mm-dd-yy or mm-dd-yyyy: characters 1-2, 4-5 and
// the last two.
std::string LastCallDate(const std::string& line) {
  auto part = [&](size_t from, size_t count) {
    return from < line.size() ? line.substr(from, count) : std::string();
  };
  std::string lastTwo = line.size() <= 2 ? line : line.substr(line.size() - 2);
  return part(0, 2) + "-" + part(3, 2) + "-" + lastTwo;
}

std::string YesNo(bool yes) { return yes ? "Y" : "N"; }

}  // namespace

// Fills the record from DOOR.SYS; a file under 12 bytes ends the door.
void ReadDoorSys(const std::string& path) {
  caller.dropFileKind = DropFileKind::DoorSys;
  int64_t length = 0;
  std::vector<std::string> lines = ReadDropFileLines(path, length);
  if (length < DropFileMinimumBytes(DropFileKind::DoorSys)) EndWithReadError(path, 3, kShortDropFileReason);
  RequireLines(lines, kDoorSysLines, path);
  lines.resize(kDoorSysLines);
  for (std::string& line : lines) line = Trim(line);

  caller.comPortText = lines[0];
  caller.doorSysSpeedText = lines[1];
  caller.connectSpeed = lines[1];
  caller.comPort = 0;
  for (const PortName& name : kPortNames) {
    if (lines[0] == name.text) caller.comPort = name.port;
  }
  if (caller.comPort == 0) {
    caller.isLocal = 1;
    caller.connectSpeed = "LOCAL";
  }
  caller.dataBitsText = lines[2];
  for (const SwitchLine& entry : kSwitchLines) {
    caller.*entry.member = lines[size_t(entry.line - 1)] == "Y" ? -1 : 0;
  }
  caller.lastCallDate = LastCallDate(lines[16]);
  caller.graphicsText = lines[19];
  caller.ansiGraphics = lines[19] == "GR" ? -1 : 0;
  caller.currentConference = lines[23];
  caller.errorCorrecting = lines[37] == "Y" ? 1 : 0;

  ReadLineFields(lines, kDoorSysLayout, path);
  caller.firstName = FirstWord(caller.userName);  // for the farewell
  caller.isSysop = caller.userRecord == 1 ? 1 : 0;
  caller.logonMinute = MinuteFromHhmm(caller.logonTimeText);
  caller.timeLeft = caller.timeLeftAtEntry;  // until the time accounting runs
}

// Rebuilds the 52 lines from the record.
void WriteDoorSys(const std::string& path) {
  std::vector<std::string> lines(kDoorSysLines);
  lines[0] = caller.comPortText;
  lines[1] = caller.doorSysSpeedText;
  for (const SwitchLine& entry : kSwitchLines) {
    lines[size_t(entry.line - 1)] = YesNo(caller.*entry.member == -1);
  }
  lines[16] = caller.lastCallDate;
  lines[19] = caller.graphicsText;
  lines[23] = TrimLeft(caller.currentConference);
  lines[37] = YesNo(caller.errorCorrecting == 1);
  WriteLineFields(lines, kDoorSysLayout);
  WriteDropFileLines(path, lines);
}

// The same pair on the configured drop file.
void ReadDoorSys() { ReadDoorSys(caller.dropFilePath); }
void WriteDoorSys() { WriteDoorSys(caller.dropFilePath); }

}  // namespace vantor
