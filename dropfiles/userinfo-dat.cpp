// USERINFO.DAT: 18 lines read on top of the DOOR.SYS beside it (that pair
// of reads and writes is in drop-file-kinds.cpp). Lines are kept as read;
// the file is written back only after the game's log-off command.
#include <string>
#include <vector>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "line-layout.h"

namespace vantor {

namespace {

constexpr size_t kUserinfoLines = 18;

// Line 5 (error-correcting) has a rule of its own; line 6 also gives the
// logon time.
constexpr LineField kUserinfoLayout[] = {
    {1, &CallerInfo::userName},
    {2, &CallerInfo::connectSpeed},
    {3, &CallerInfo::callInfoLine27},
    {4, &CallerInfo::ngAnsiText},
    {6, &CallerInfo::callTimeText},
    {7, &CallerInfo::callInfoLine10},
    {8, &CallerInfo::timeLeftAtEntry, LineForm::Plain, &CallerInfo::timeLeft},
    {9, &CallerInfo::userInfoLine9},
    {10, &CallerInfo::usersSysWord226},
    {11, &CallerInfo::userInfoLine11},
    {12, &CallerInfo::userInfoLine12},
    {13, &CallerInfo::userInfoLine13},
    {14, &CallerInfo::callInfoLine36},
    {15, &CallerInfo::aliasName},
    {16, &CallerInfo::userInfoLine16},
    {17, &CallerInfo::userInfoLine17},
    {18, &CallerInfo::userInfoLine18},
};

}  // namespace

// USERINFO.DAT's lines over the members its DOOR.SYS gave.
void ReadUserinfoDat(const std::string& path) {
  caller.dropFileKind = DropFileKind::UserinfoDat;
  std::vector<std::string> lines = ReadDropFileLines(path);
  RequireLines(lines, kUserinfoLines, path);
  ReadLineFields(lines, kUserinfoLayout, path);
  caller.firstName = FirstWord(caller.userName);  // for the farewell
  caller.errorCorrecting = Trim(lines[4]) == "Y" ? 1 : 0;
  caller.logonTimeText = Trim(caller.callTimeText.substr(0, 5));
  caller.logonMinute = MinuteFromHhmm(caller.logonTimeText);
  caller.timeLeft = caller.timeLeftAtEntry;  // until the time accounting runs
}

// Rebuilds the 18 lines.
void WriteUserinfoDat(const std::string& path) {
  std::vector<std::string> lines(kUserinfoLines);
  lines[4] = caller.errorCorrecting == 1 ? "Y" : "N";
  WriteLineFields(lines, kUserinfoLayout);
  WriteDropFileLines(path, lines);
}

// The same pair on the configured drop file.
void ReadUserinfoDat() { ReadUserinfoDat(caller.dropFilePath); }
void WriteUserinfoDat() { WriteUserinfoDat(caller.dropFilePath); }

}  // namespace vantor
