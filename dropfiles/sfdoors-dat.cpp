// SFDOORS.DAT: 32 lines; a connect speed of 0 is a local call and the logon
// time comes in seconds after midnight. Lines are kept as read (the names
// trimmed); the writer gives back the time left and every other line.
#include <string>
#include <vector>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "line-layout.h"

namespace vantor {

namespace {

constexpr size_t kSfdoorsLines = 32;

// Lines 5 (speed), 10 (ANSI) and 21 (error-correcting) have rules of their
// own; line 15 also gives the logon time text.
constexpr LineField kSfdoorsLayout[] = {
    {1, &CallerInfo::userRecord},
    {2, &CallerInfo::userName, LineForm::Trimmed},
    {3, &CallerInfo::password, LineForm::Trimmed},
    {4, &CallerInfo::firstName, LineForm::Trimmed},
    {6, &CallerInfo::comPortText},
    {7, &CallerInfo::timeLeftAtEntry, LineForm::Plain, &CallerInfo::timeLeft},
    {8, &CallerInfo::sfDoorsLine8},
    {9, &CallerInfo::sfDoorsLine9},
    {10, &CallerInfo::sfAnsiText},
    {11, &CallerInfo::securityLevel},
    {12, &CallerInfo::uploads},
    {13, &CallerInfo::downloads},
    {14, &CallerInfo::timeLimit},
    {15, &CallerInfo::logonSecond},
    {16, &CallerInfo::sfDoorsLine16},
    {17, &CallerInfo::sfDoorsLine17},
    {18, &CallerInfo::sfDoorsLine18},
    {19, &CallerInfo::sfDoorsLine19},
    {20, &CallerInfo::sfDoorsLine20},
    {22, &CallerInfo::sfDoorsLine22},
    {23, &CallerInfo::sfDoorsLine23},
    {24, &CallerInfo::nodeNumber},
    {25, &CallerInfo::sfDoorsLine25},
    {26, &CallerInfo::sfDoorsLine26},
    {27, &CallerInfo::sfDoorsLine27},
    {28, &CallerInfo::downloadKToday},
    {29, &CallerInfo::uploadKTotal},
    {30, &CallerInfo::downloadKTotal},
    {31, &CallerInfo::homePhone},
    {32, &CallerInfo::city},
};

}  // namespace

// Fills the record from SFDOORS.DAT.
void ReadSfdoorsDat(const std::string& path) {
  caller.dropFileKind = DropFileKind::SfdoorsDat;
  caller.screenDisplay = -1;
  caller.lastCallDate = DateFromClockDate(DateText());
  SetLogonTimeFromClock();
  caller.timesOn = 1;

  std::vector<std::string> lines = ReadDropFileLines(path);
  RequireLines(lines, kSfdoorsLines, path);
  ReadLineFields(lines, kSfdoorsLayout, path);
  caller.connectSpeed = ParseNumber(lines[4]) != 0 ? lines[4] : "LOCAL";
  caller.comPort = int16_t(UsedNumber(caller.comPortText, INT16_MIN, INT16_MAX, path, 6));
  if (UpperCase(Trim(caller.sfAnsiText)) == "TRUE") {
    caller.ansiDetected = -1;
    caller.ansiGraphics = -1;
  }
  if (UpperCase(lines[20]) == "TRUE") caller.errorCorrecting = 1;
  // The logon time as h:m, plain numbers; logonMinute stays the clock's.
  caller.logonTimeText = std::to_string(caller.logonSecond / 3600) + ":" +
                         std::to_string(caller.logonSecond % 3600 / 60);
  caller.timeLeft = caller.timeLeftAtEntry;  // until the time accounting runs
}

// Rebuilds the 32 lines.
void WriteSfdoorsDat(const std::string& path) {
  std::vector<std::string> lines(kSfdoorsLines);
  lines[4] = caller.connectSpeed == "LOCAL" ? "0" : caller.connectSpeed;
  lines[20] = caller.errorCorrecting == 1 ? "TRUE" : "FALSE";
  WriteLineFields(lines, kSfdoorsLayout);
  WriteDropFileLines(path, lines);
}

// The same pair on the configured drop file.
void ReadSfdoorsDat() { ReadSfdoorsDat(caller.dropFilePath); }
void WriteSfdoorsDat() { WriteSfdoorsDat(caller.dropFilePath); }

}  // namespace vantor
