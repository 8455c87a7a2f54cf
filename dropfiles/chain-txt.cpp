// CHAIN.TXT: 21 lines, or 30 with the optional block; times in seconds. The
// writer always writes all 30 lines, numbers with a leading blank, the time
// left and the time used in seconds as 32-bit numbers (600 minutes is
// 36000, never wrapped to 16 bits).
#include <cstdint>
#include <string>
#include <vector>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "line-layout.h"

namespace vantor {

namespace {

constexpr size_t kChainLines = 21;
constexpr size_t kChainAllLines = 30;
constexpr int32_t kSecondsPerMinute = 60;

// Lines 3 (name), 13 (sysop), 14 (graphics), 15 (remote), 16 (seconds
// left), 20 (speed), 21 (port) and 25 (seconds used) have rules of their own.
constexpr LineField kChainLayout[] = {
    {1, &CallerInfo::userRecord, LineForm::LeadingBlank},
    {2, &CallerInfo::aliasName},
    {4, &CallerInfo::chainLine4},
    {5, &CallerInfo::chainLine5},
    {6, &CallerInfo::chainLine6},
    {7, &CallerInfo::chainLine7},
    {8, &CallerInfo::lastCallDate, LineForm::Trimmed},
    {9, &CallerInfo::chainLine9},
    {10, &CallerInfo::screenLength, LineForm::LeadingBlank},
    {11, &CallerInfo::securityLevel, LineForm::LeadingBlank},
    {12, &CallerInfo::chainLine12, LineForm::LeadingBlank},
    {17, &CallerInfo::chainLine17},
    {18, &CallerInfo::chainLine18},
    {19, &CallerInfo::chainLine19},
};

// The optional block, read whole when the file goes on after line 21.
constexpr LineField kChainOptionalLayout[] = {
    {22, &CallerInfo::systemName},
    {23, &CallerInfo::chainLine23},
    {24, &CallerInfo::logonSecond, LineForm::LeadingBlank},
    {26, &CallerInfo::uploadKTotal, LineForm::LeadingBlank},
    {27, &CallerInfo::uploads, LineForm::LeadingBlank},
    {28, &CallerInfo::downloadKTotal, LineForm::LeadingBlank},
    {29, &CallerInfo::downloads, LineForm::LeadingBlank},
    {30, &CallerInfo::dataBitsText},
};
constexpr size_t kSecondsUsedLine = 25;

// Seconds in a 32-bit line (1-based `number` of `path`) as whole minutes
// (integer division).
int16_t MinutesFromSeconds(const std::vector<std::string>& lines, size_t number, const std::string& path) {
  const std::string& line = lines[number - 1];
  int32_t minutes = UsedNumber(line, INT32_MIN, INT32_MAX, path, int(number)) / kSecondsPerMinute;
  if (minutes < INT16_MIN || minutes > INT16_MAX) {
    ThrowFileLineProblem(kErrOverflow, path, int(number),
                         "seconds \"" + line + "\" outside a 16-bit minute count");
  }
  return int16_t(minutes);
}

// Minutes as 32-bit seconds with a leading blank.
std::string SecondsText(int16_t minutes) {
  return LeadingBlankNumber(double(int32_t(minutes) * kSecondsPerMinute));
}

}  // namespace

// Fills the record from CHAIN.TXT and its optional block.
void ReadChainTxt(const std::string& path) {
  caller.dropFileKind = DropFileKind::ChainTxt;
  std::vector<std::string> lines = ReadDropFileLines(path);
  RequireLines(lines, kChainLines, path);

  ReadLineFields(lines, kChainLayout, path);
  caller.userName = Trim(lines[2]);
  caller.firstName = FirstWord(caller.userName);
  caller.chainLine23 = lines[12];
  caller.isSysop = int16_t(UsedNumber(lines[12], INT16_MIN, INT16_MAX, path, 13));
  if (lines[13].find('1') != std::string::npos) caller.ansiGraphics = -1;
  caller.isLocal = ParseNumber(lines[14]) == 1 ? 0 : 1;
  caller.timeLeftAtEntry = MinutesFromSeconds(lines, 16, path);
  caller.connectSpeed = lines[19].find("KB") != std::string::npos ? "LOCAL" : Trim(lines[19]);
  caller.comPortText = lines[20];
  caller.comPort = int16_t(UsedNumber(lines[20], INT16_MIN, INT16_MAX, path, 21));

  if (lines.size() > kChainLines) {
    RequireLines(lines, kChainAllLines, path);  // a block cut short is a read error
    ReadLineFields(lines, kChainOptionalLayout, path);
    caller.minutesUsed = MinutesFromSeconds(lines, kSecondsUsedLine, path);
  }
  caller.screenDisplay = -1;
  caller.nodeNumber = 1;
  SetLogonTimeFromClock();
  caller.timeLeft = caller.timeLeftAtEntry;  // until the time accounting runs
}

// Rebuilds all 30 lines.
void WriteChainTxt(const std::string& path) {
  std::vector<std::string> lines(kChainAllLines);
  lines[2] = caller.userName;
  lines[12] = LeadingBlankNumber(caller.isSysop);
  lines[13] = caller.ansiGraphics == -1 ? "1" : "0";
  lines[14] = caller.isLocal == 1 ? "0" : "1";
  lines[15] = SecondsText(caller.timeLeft);
  lines[19] = caller.connectSpeed;
  lines[20] = LeadingBlankNumber(caller.comPort);
  lines[kSecondsUsedLine - 1] = SecondsText(caller.minutesUsed);
  WriteLineFields(lines, kChainLayout);
  WriteLineFields(lines, kChainOptionalLayout);
  WriteDropFileLines(path, lines);
}

// The same pair on the configured drop file.
void ReadChainTxt() { ReadChainTxt(caller.dropFilePath); }
void WriteChainTxt() { WriteChainTxt(caller.dropFilePath); }

}  // namespace vantor
