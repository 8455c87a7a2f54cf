// DORINFOx.DEF: 12 lines (a 13th optional), the node number in the file's
// name in place of the x. Lines are kept as read; the writer gives back the
// level and the time left with a leading blank, "COM0" for a local call,
// and every other line as read.
#include <string>
#include <vector>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "line-layout.h"

namespace vantor {

namespace {

constexpr size_t kDorInfoLines = 12;
constexpr size_t kNodeDigitWindow = 12;  // the x is the 8th of the last 12 characters
constexpr size_t kNodeDigitIndex = 7;

// Lines 1 (written trimmed), 4 (the port), 5 (the speed), 10 (graphics)
// and 13 (optional) have rules of their own.
constexpr LineField kDorInfoLayout[] = {
    {2, &CallerInfo::sysopFirstName},
    {3, &CallerInfo::sysopLastName},
    {6, &CallerInfo::recordLockingText},
    {7, &CallerInfo::firstName},
    {8, &CallerInfo::lastName},
    {9, &CallerInfo::city},
    {11, &CallerInfo::securityLevel, LineForm::LeadingBlank},
    {12, &CallerInfo::timeLeftAtEntry, LineForm::LeadingBlank, &CallerInfo::timeLeft},
};

// Line 4, compared exactly; "COM0" is the sysop at the BBS machine.
struct PortName {
  const char* text;
  int16_t port;
};
constexpr PortName kPortNames[] = {{"COM1", 1}, {"COM2", 2}, {"COM3", 3}, {"COM4", 4}};

// The x of DORINFOx.DEF as a number; no digit there means node 1.
int16_t NodeFromFileName(const std::string& path) {
  std::string tail =
      path.size() > kNodeDigitWindow ? path.substr(path.size() - kNodeDigitWindow) : path;
  int16_t node = 0;
  if (tail.size() > kNodeDigitIndex) node = int16_t(ParseNumber(tail.substr(kNodeDigitIndex, 1)));
  return node == 0 ? 1 : node;
}

}  // namespace

// Fills the record from DORINFOx.DEF; a file under 12 bytes ends the door.
void ReadDorInfoDef(const std::string& path) {
  caller.dropFileKind = DropFileKind::DorInfoDef;
  int64_t length = 0;
  std::vector<std::string> lines = ReadDropFileLines(path, length);
  if (length < DropFileMinimumBytes(DropFileKind::DorInfoDef)) {
    ScreenSetColor(12, 0);  // light red
    EndWithReadError(path, 3, kShortDropFileReason);
  }
  RequireLines(lines, kDorInfoLines, path);

  caller.systemName = lines[0];
  caller.comPortText = lines[3];
  caller.dorInfoBaudLine = lines[4];
  size_t blank = lines[4].find(' ');
  if (blank != std::string::npos) caller.connectSpeed = lines[4].substr(0, blank);
  if (caller.comPortText == "COM0") {
    caller.isLocal = 1;
    caller.comPort = 1;
    caller.isSysop = 1;
    caller.connectSpeed = "LOCAL";
  } else {
    caller.comPort = 1;
    for (const PortName& name : kPortNames) {
      if (caller.comPortText == name.text) {
        caller.isLocal = 0;
        caller.comPort = name.port;
      }
    }
  }
  ReadLineFields(lines, kDorInfoLayout, path);
  caller.userName = caller.firstName + " " + caller.lastName;
  caller.graphicsText = lines[9];
  caller.ansiGraphics = TrimLeft(lines[9]) == "0" ? 0 : -1;
  if (lines.size() > kDorInfoLines) caller.dorInfoLine13 = lines[kDorInfoLines];

  caller.nodeNumber = NodeFromFileName(path);
  caller.screenDisplay = -1;
  caller.portSpeed = caller.connectSpeed;
  SetLogonTimeFromClock();
  caller.timesOn = 1;
  caller.lastCallDate = "01-01-80";
  caller.timeLeft = caller.timeLeftAtEntry;  // until the time accounting runs
}

// Rebuilds the 12 lines, and line 13 when the file had one.
void WriteDorInfoDef(const std::string& path) {
  std::vector<std::string> lines(kDorInfoLines);
  lines[0] = Trim(caller.systemName);
  lines[3] = caller.isLocal == 1 ? "COM0" : caller.comPortText;
  lines[4] = caller.dorInfoBaudLine;
  lines[9] = caller.graphicsText;
  WriteLineFields(lines, kDorInfoLayout);
  if (!caller.dorInfoLine13.empty()) lines.push_back(caller.dorInfoLine13);
  WriteDropFileLines(path, lines);
}

// The same pair on the configured drop file.
void ReadDorInfoDef() { ReadDorInfoDef(caller.dropFilePath); }
void WriteDorInfoDef() { WriteDorInfoDef(caller.dropFilePath); }

}  // namespace vantor
