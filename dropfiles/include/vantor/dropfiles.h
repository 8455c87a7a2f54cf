// The caller record and the drop files that fill it.
//
// A BBS describes the caller and the line in a drop file; exactly one reader
// fills `caller` from it at start and the writer of the same kind puts it
// back at the end. Members a format gives but the door does not use are kept
// (pass-through members) so that every writer rebuilds its file in place.
// Texts are code page 437 bytes; BBS switches hold -1/0, framework flags 1/0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <vantor/platform.h>

namespace vantor {

enum class DropFileKind {
  None,
  CallInfoBbs,
  ChainTxt,
  DoorSys,
  DorInfoDef,
  PcboardSys,
  SfdoorsDat,
  UserinfoDat,
  UsersSys,
  Door32Sys,
};

struct CallerInfo {
  // Identity of the caller.
  std::string userName;
  std::string firstName;
  std::string lastName;
  std::string aliasName;
  std::string city;
  std::string password;  // kept only to be written back; never shown or logged
  std::string homePhone;
  std::string dataPhone;
  std::string birthDate;
  int16_t userRecord = 0;
  int16_t isSysop = 0;  // 1/0
  int32_t securityLevel = 0;
  int16_t timesOn = 0;
  std::string lastCallDate;  // mm-dd-yy
  std::string expirationDate;
  std::string userComment;

  // Line and terminal.
  std::string connectSpeed;  // "LOCAL" for a call at the BBS machine
  int16_t isLocal = 0;       // 1/0, from connectSpeed after the reader
  int16_t comPort = 0;       // 1-4, 0 none
  std::string comPortText;
  std::string portSpeed;
  int16_t errorCorrecting = 0;  // nonzero = true
  int16_t ansiGraphics = 0;     // -1/0
  std::string graphicsText;
  int16_t ansiDetected = 0;  // -1/0
  int16_t screenLength = 0;
  int16_t nodeNumber = 0;

  // Sysop toggles.
  int16_t screenDisplay = -1;  // -1/0
  int16_t printerOn = 0;
  int16_t pageBell = 0;
  int16_t callerAlarm = 0;
  std::string sysopFlag;  // "", " " or one letter

  // Time, in whole minutes unless said otherwise.
  int16_t timeLeftAtEntry = 0;
  int16_t timeLeft = 0;
  int16_t minutesUsed = 0;
  std::string logonTimeText;  // hh:mm
  int16_t logonMinute = 0;
  int32_t logonSecond = 0;
  std::string callTimeText;
  std::string secondsLeftText;
  int16_t timeLimit = 0;
  int16_t minutesToday = 0;
  int16_t timeCredits = 0;
  std::string eventTime;
  std::string lastCallTime;

  // Statistics and preferences.
  int16_t uploads = 0;
  int16_t downloads = 0;
  double uploadKTotal = 0;
  double downloadKTotal = 0;
  double downloadKToday = 0;
  double maxDailyDownloadK = 0;
  double downloadLimitBytes = 0;
  int16_t filesToday = 0;
  int16_t maxDailyFiles = 0;
  int16_t doorsOpened = 0;
  int16_t messagesLeft = 0;
  std::string expertMode;
  std::string defaultProtocol;
  int16_t defaultColor = 0;
  int16_t dataBits = 0;
  std::string dataBitsText;
  std::string conferenceList;
  std::string currentConference;
  std::string lastScanDate;
  std::string mainPath;
  std::string genPath;
  std::string sysopNameText;
  std::string systemName;
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string nodeChatFlag;

  // PCBoard storage.
  std::string pcboardSysRecord;  // 128 bytes as read
  std::string usersSysRecord;    // 258 bytes as read
  std::string pcbUserRecord;     // 400 bytes, read only
  std::string usersFilePath;
  std::string callerLogPath;

  // Pass-through members.
  std::string doorSysSpeedText;
  std::string ngAnsiText;
  std::string recordLockingText;
  std::string callInfoDateText;
  std::string callInfoLine10;
  double callInfoLine16 = 0;
  std::string callInfoLine24;
  std::string callInfoLine27;
  std::string callInfoLine28;
  std::string callInfoLine32;
  std::string callInfoMnpText;
  std::string callInfoLine34;
  std::string callInfoLine36;
  std::string chainLine4, chainLine5, chainLine6, chainLine7, chainLine9;
  std::string chainLine17, chainLine18, chainLine19;
  int16_t chainLine12 = 0;
  std::string chainLine23;
  std::string dorInfoBaudLine;
  std::string dorInfoLine13;
  int32_t sfDoorsLine8 = 0;
  int32_t sfDoorsLine16 = 0;
  std::string sfDoorsLine9, sfDoorsLine17, sfDoorsLine18, sfDoorsLine19, sfDoorsLine20;
  std::string sfDoorsLine22, sfDoorsLine23;
  std::string sfAnsiText;
  int16_t sfDoorsLine25 = 0;
  int16_t sfDoorsLine26 = 0;
  double sfDoorsLine27 = 0;
  std::string userInfoLine9, userInfoLine12, userInfoLine16;
  int16_t userInfoLine11 = 0;
  int16_t userInfoLine13 = 0;
  int32_t userInfoLine17 = 0;
  int32_t userInfoLine18 = 0;
  int16_t usersSysWord226 = 0;
  int32_t usersSysLong154 = 0;
  int32_t usersSysLong228 = 0;
  int32_t usersSysLong232 = 0;
  int16_t usersSysLong250 = 0;
  int16_t usersSysByte236 = 0;

  // DOOR32.SYS.
  int16_t door32CommType = 0;  // 0 local, 1 serial, 2 telnet/socket
  int32_t door32Handle = 0;    // the line's descriptor, -1/0 for VANTOR_COM1
  std::string door32BbsId;
  std::string door32SpeedText;  // line 3 as read (connectSpeed may be "LOCAL")
  // WWIV writes line 9 in seconds; the time left in minutes is made from it.
  bool door32Wwiv = false;
  int32_t door32SecondsLeft = 0;
  int16_t door32Emulation = 0;
  std::vector<std::string> door32ExtraLines;  // lines after 11, as read

  // Framework state kept with the record.
  DropFileKind dropFileKind = DropFileKind::None;
  std::string dropFilePath;  // as configured: trimmed, upper case
  std::string dropFileLine;    // configuration line 1 as the sysop wrote it (or --dropfile)
  std::string dropFileOrigin;  // "configuration line 1", or "--dropfile" when given there
  int16_t userInfoWriteBack = 0;  // 1/0
  int16_t logoffOnExit = 0;       // 1/0
};

extern CallerInfo caller;
// Every member at its default: no caller, no drop file.
void ResetCallerInfo();

// True for the PCBoard family (PCBOARD.SYS and USERS.SYS).
bool IsPcboardFamily(DropFileKind kind);

// ---------------------------------------------------------------------------
// caller-info.cpp: conventions shared by every reader and writer

// The text helpers every reader uses (Trim, UpperCase, ParseNumber,
// NumberText, ...) are the platform's text (<vantor/platform.h>).
// lastCallDate in mm-dd-yy from yymmdd, "/"-separated or mm-dd-yyyy forms.
std::string DateFromYymmdd(std::string_view yymmdd);
std::string DateWithDashes(std::string_view date);
std::string DateFromClockDate(std::string_view mmddyyyy);
// hh:mm to minutes after midnight: first two characters x 60 + last two.
int16_t MinuteFromHhmm(std::string_view hhmm);
// Logon time from the clock, for formats that give none.
void SetLogonTimeFromClock();
// The file a drop-file path (or a file beside the drop file) names on disk:
// the sysop's own spelling first, so a configuration naming door.sys reads
// and writes door.sys even beside a DOOR.SYS, then any other letter case.
std::string DropFileOnDisk(std::string_view path);
// The drop file's lines (CR LF or LF, last line end optional), from the file
// that the drop-file path names, whatever its letter case. Each line is kept
// whole for the write-back; the fields get at most kTextLineLimit bytes of it.
std::vector<std::string> ReadDropFileLines(const std::string& path);
// The same, and the file's length in bytes in `length` (one reading of the
// file serves a kind's check of its least length and its fields).
std::vector<std::string> ReadDropFileLines(const std::string& path, int64_t& length);
// Writes lines, each ended by CR LF, to the file the path names (the file
// that was read, when it exists under another letter case). A line that no
// field could hold as read (too long, a number out of range that the door
// passes through) goes back byte for byte, unless the door changed what the
// writer puts there since the reading (RememberWriteBack).
void WriteDropFileLines(const std::string& path, const std::vector<std::string>& lines);
// Runs `write`, a writer, with its lines remembered instead of written: what
// it would write right after the reading, against which the write-back
// tells the lines the door changed. ReadDropFile calls it.
void RememberWriteBack(const std::function<void()>& write);
// True while RememberWriteBack runs (a writer that writes only on a
// condition writes then too).
bool RememberingWriteBack();
// A path the door upper-cased or resolved, as the sysop wrote it, and where
// the sysop named it (empty: nowhere, and the path comes back unchanged).
struct SysopName {
  std::string asWritten;
  std::string origin;
  // "/bbs/node1/DOOR.SYS (configuration line 1)", or the path alone.
  std::string WithOrigin() const;
};
// The path with "\" as "/", upper-cased and without a drive letter: two
// spellings of one DOS name compare equal.
std::string NameKey(std::string_view path);
// The drop file as caller.dropFileLine names it, and a file beside it (USERINFO.DAT's
// DOOR.SYS, PCBOARD.DAT) with the sysop's spelling of the folder.
SysopName DropFileNameForSysop(std::string_view path);
// The bell, "Error reading " + path (as the sysop wrote it) on the local
// screen, a pause of `seconds` where a sysop sees it, the path and `reason`
// on standard error, and the end of the program.
[[noreturn]] void EndWithReadError(const std::string& path, int seconds, const std::string& reason);
// A text drop file (DOOR.SYS, DORINFOx.DEF, CALLINFO.BBS) under 12 bytes
// describes no caller: its reader ends with "Error reading", for this reason.
constexpr int64_t kShortDropFileBytes = 12;
constexpr const char* kShortDropFileReason = "shorter than 12 bytes, so it describes no caller";
// PCBOARD.SYS is one record of 128 bytes; a shorter file ends the same way.
constexpr int64_t kPcboardSysBytes = 128;

// ---------------------------------------------------------------------------
// One reader and one writer per kind. Readers set dropFileKind, fill the
// record from the file at `path` and return only on success; writers
// rebuild the file at `path` from the record. Each pair also has the form
// without a path, which works on caller.dropFilePath (the configured drop
// file), as StartDoor and LeaveDoor use them.

// What the writers need from the door beyond the caller record.
struct WriteBackInfo {
  std::string doorName;   // named in PCBoard's callers-log entry
  int minutesInDoor = 0;  // counted into USERS.SYS's minutes today
  int timeAdjust = 0;     // minutes the sysop took from the caller
};

// DOOR.SYS, 52 lines: fills `caller`; writes the 52 lines back with the
// time left, the level and the sysop's switches as the door left them and
// every other line as read.
void ReadDoorSys(const std::string& path);
void WriteDoorSys(const std::string& path);
void ReadDoorSys();
void WriteDoorSys();
// PCBOARD.SYS (one 128-byte record, with PCBOARD.DAT and the user file
// beside it): fills `caller`; writes the record and the caller's user
// record back, and a callers-log entry naming info.doorName.
void ReadPcboardSys(const std::string& path);
void WritePcboardSys(const std::string& path, const WriteBackInfo& info);
void ReadPcboardSys();
void WritePcboardSys(const WriteBackInfo& info);
// USERS.SYS (PCBoard's other form, with the PCBOARD.SYS and PCBOARD.DAT
// of its folder): as PCBOARD.SYS; the minutes in the door are counted into
// the minutes today.
void ReadUsersSys(const std::string& path);
void WriteUsersSys(const std::string& path, const WriteBackInfo& info);
void ReadUsersSys();
void WriteUsersSys(const WriteBackInfo& info);
// Appends one line to PCBoard's callers log (caller.callerLogPath), under
// its lock.
void AppendCallerLogLine(const std::string& line);
// DORINFOx.DEF (the node from the x of the path's name): fills `caller`;
// writes the file back with the time left.
void ReadDorInfoDef(const std::string& path);
void WriteDorInfoDef(const std::string& path);
void ReadDorInfoDef();
void WriteDorInfoDef();
// CALLINFO.BBS: fills `caller`; writes the file back with the
// time left, the level and the pass-through lines as read.
void ReadCallInfoBbs(const std::string& path);
void WriteCallInfoBbs(const std::string& path);
void ReadCallInfoBbs();
void WriteCallInfoBbs();
// SFDOORS.DAT: fills `caller`; writes the file back with the time left.
void ReadSfdoorsDat(const std::string& path);
void WriteSfdoorsDat(const std::string& path);
void ReadSfdoorsDat();
void WriteSfdoorsDat();
// CHAIN.TXT: fills `caller`; writes the file back with the time left.
void ReadChainTxt(const std::string& path);
void WriteChainTxt(const std::string& path);
void ReadChainTxt();
void WriteChainTxt();
// USERINFO.DAT alone: its lines over the members the DOOR.SYS beside it
// gave (ReadDropFile reads that DOOR.SYS first and writes it back last).
void ReadUserinfoDat(const std::string& path);
void WriteUserinfoDat(const std::string& path);
void ReadUserinfoDat();
void WriteUserinfoDat();
// DOOR32.SYS, 11 lines (and any after them, kept): fills `caller` and names
// the caller's line (an inherited socket for a handle above 0); writes the
// file back with the time left and the level.
void ReadDoor32Sys(const std::string& path);
void WriteDoor32Sys(const std::string& path);
void ReadDoor32Sys();
void WriteDoor32Sys();

// The reader for a drop-file path (upper case), by its end; None when no
// kind matches. USERINFO.DAT also reads the DOOR.SYS beside it.
DropFileKind DropFileKindForPath(std::string_view upperPath);
// The kind's name as the sysop sets a BBS to write it ("DOOR.SYS",
// "DORINFOx.DEF"); empty for None.
std::string_view DropFileKindName(DropFileKind kind);
// The size below which the kind's reader ends the door ("Error reading"):
// kShortDropFileBytes for DOOR.SYS, DORINFOx.DEF and CALLINFO.BBS,
// kPcboardSysBytes for PCBOARD.SYS; 0 for the others and for None.
int64_t DropFileMinimumBytes(DropFileKind kind);
// True when the drop file that was read says a local call (its reader
// wrote "LOCAL" for the connect speed): no caller's line is opened, and
// only the sysop's terminal can play. Start-up and --check both ask it.
bool CallerIsLocal();
// The readers' and the writers' error traps: each takes a run-time error
// of a reader or a writer and ends the program. StartDoor arms them
// (ArmDropFileTraps); unarmed (nullptr), the error goes on to the caller of
// ReadDropFile or WriteDropFile.
using DropFileTrap = void (*)(const RunTimeError& error);
void SetDropFileTraps(DropFileTrap readerTrap, DropFileTrap writerTrap);
// Runs the reader(s) of `kind` on the drop file at `path`, under the trap
// (USERINFO.DAT: the DOOR.SYS beside it, then USERINFO.DAT); nothing for
// None.
void ReadDropFile(DropFileKind kind, const std::string& path);
// Runs the writer(s) of `kind` on the drop file at `path`, under the trap
// (USERINFO.DAT: USERINFO.DAT after the game's log-off command, then the
// DOOR.SYS beside it); false when the kind is None.
bool WriteDropFile(DropFileKind kind, const std::string& path, const WriteBackInfo& info);
// The DOOR.SYS beside a USERINFO.DAT path (its last 12 characters replaced).
std::string DoorSysBesideUserinfo(const std::string& path);

}  // namespace vantor
