// CALLINFO.BBS: 30 lines, lines 31-36 optional, the connect speed coded as
// a digit. Lines are kept as read; the writer always writes all 36 lines,
// the speed coded back and the time left as the door left it.
#include <string>
#include <vector>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "line-layout.h"

namespace vantor {

namespace {

constexpr size_t kCallInfoLines = 30;
constexpr size_t kCallInfoAllLines = 36;
constexpr size_t kMnpLine = 33;

// Lines 2 (speed code), 11 (call time), 18 (date), 28 (local), 29 (port)
// and the optional 31-36 have rules of their own.
constexpr LineField kCallInfoLayout[] = {
    {1, &CallerInfo::userName},
    {3, &CallerInfo::city},
    {4, &CallerInfo::securityLevel},
    {5, &CallerInfo::timeLeftAtEntry, LineForm::Plain, &CallerInfo::timeLeft},
    {6, &CallerInfo::graphicsText},
    {7, &CallerInfo::password},
    {8, &CallerInfo::userRecord},
    {9, &CallerInfo::minutesUsed},
    {10, &CallerInfo::callInfoLine10},
    {11, &CallerInfo::callTimeText},
    {12, &CallerInfo::conferenceList},
    {13, &CallerInfo::filesToday},
    {14, &CallerInfo::maxDailyDownloadK},
    {15, &CallerInfo::downloadKToday},
    {16, &CallerInfo::callInfoLine16},
    {17, &CallerInfo::homePhone},
    {18, &CallerInfo::callInfoDateText},
    {19, &CallerInfo::expertMode},
    {20, &CallerInfo::defaultProtocol},
    {21, &CallerInfo::lastScanDate},
    {22, &CallerInfo::timesOn},
    {23, &CallerInfo::screenLength},
    {24, &CallerInfo::callInfoLine24},
    {25, &CallerInfo::uploads},
    {26, &CallerInfo::downloads},
    {27, &CallerInfo::callInfoLine27},
    {28, &CallerInfo::callInfoLine28},
    {29, &CallerInfo::comPortText},
    {30, &CallerInfo::birthDate},
};

// The optional lines, each read only when the file has it.
constexpr LineField kCallInfoOptionalLayout[] = {
    {31, &CallerInfo::portSpeed},
    {32, &CallerInfo::callInfoLine32},
    {33, &CallerInfo::callInfoMnpText},
    {34, &CallerInfo::callInfoLine34},
    {35, &CallerInfo::nodeNumber},
    {36, &CallerInfo::callInfoLine36},
};

// Line 2: the speed codes.
struct SpeedCode {
  const char* code;
  const char* speed;
};
constexpr SpeedCode kSpeedCodes[] = {
    {"0", "2400"}, {"1", "300"}, {"2", "1200"}, {"3", "9600"}, {"4", "19200"}, {"5", "LOCAL"},
};

// Line 29, compared exactly; a bare digit (WWIV) is the same port.
struct PortName {
  const char* text;
  int16_t port;
};
constexpr PortName kPortNames[] = {
    {"COM1", 1}, {"COM1:", 1}, {"1", 1}, {"COM2", 2}, {"COM2:", 2}, {"2", 2},
    {"COM3", 3}, {"COM3:", 3}, {"3", 3}, {"COM4", 4}, {"COM4:", 4}, {"4", 4},
};

// An unknown code stays as it was read.
std::string SpeedFromCode(const std::string& line) {
  std::string code = Trim(line);
  for (const SpeedCode& entry : kSpeedCodes) {
    if (code == entry.code) return entry.speed;
  }
  return line;
}

// An unknown speed is written back as it stands.
std::string CodeFromSpeed(const std::string& speed) {
  for (const SpeedCode& entry : kSpeedCodes) {
    if (speed == entry.speed) return entry.code;
  }
  return speed;
}

// A call at the BBS machine.
void SetLocal() {
  caller.connectSpeed = "LOCAL";
  caller.isLocal = 1;
}

}  // namespace

// Fills the record from CALLINFO.BBS; a file under 12 bytes ends the door.
void ReadCallInfoBbs(const std::string& path) {
  caller.dropFileKind = DropFileKind::CallInfoBbs;
  int64_t length = 0;
  std::vector<std::string> lines = ReadDropFileLines(path, length);
  if (length < DropFileMinimumBytes(DropFileKind::CallInfoBbs)) {
    ScreenSetColor(12, 0);  // light red
    EndWithReadError(path, 3, kShortDropFileReason);
  }
  RequireLines(lines, kCallInfoLines, path);

  ReadLineFields(lines, kCallInfoLayout, path);
  caller.firstName = FirstWord(caller.userName);  // for the farewell
  caller.connectSpeed = SpeedFromCode(lines[1]);
  if (caller.connectSpeed == "LOCAL") caller.isLocal = 1;
  caller.ansiGraphics = Trim(caller.graphicsText) == "COLOR" ? -1 : 0;
  caller.isSysop = caller.userRecord == 1 ? 1 : 0;
  caller.logonTimeText = Trim(caller.callTimeText.substr(0, 5));
  caller.logonMinute = MinuteFromHhmm(caller.logonTimeText);
  caller.lastCallDate = DateWithDashes(caller.callInfoDateText.substr(0, 8));
  if (UpperCase(Trim(caller.callInfoLine28)) == "LOCAL") SetLocal();
  caller.comPort = 0;
  for (const PortName& name : kPortNames) {
    if (caller.comPortText == name.text) caller.comPort = name.port;
  }
  if (caller.comPort == 0) SetLocal();
  caller.nodeNumber = 1;

  for (const LineField& field : kCallInfoOptionalLayout) {
    if (lines.size() < size_t(field.line)) break;
    ReadLineFields(lines, {&field, 1}, path);
  }
  // "MNP" counts only when a line follows line 33.
  if (lines.size() > kMnpLine && caller.callInfoMnpText.find("MNP") != std::string::npos) {
    caller.errorCorrecting = -1;
  }
  caller.screenDisplay = -1;
  caller.timeLeft = caller.timeLeftAtEntry;  // until the time accounting runs
}

// Rebuilds all 36 lines, the speed coded back.
void WriteCallInfoBbs(const std::string& path) {
  std::vector<std::string> lines(kCallInfoAllLines);
  lines[1] = CodeFromSpeed(caller.connectSpeed);
  WriteLineFields(lines, kCallInfoLayout);
  WriteLineFields(lines, kCallInfoOptionalLayout);
  WriteDropFileLines(path, lines);
}

// The same pair on the configured drop file.
void ReadCallInfoBbs() { ReadCallInfoBbs(caller.dropFilePath); }
void WriteCallInfoBbs() { WriteCallInfoBbs(caller.dropFilePath); }

}  // namespace vantor
