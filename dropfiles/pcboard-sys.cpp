// The PCBoard family: PCBOARD.SYS (a 128-byte record) and USERS.SYS (a
// 258-byte record beside a PCBOARD.SYS), completed from PCBoard's
// configuration PCBOARD.DAT (lines 29 and 30: the user file and the callers
// log) and the caller's 400-byte record of the user file, plus the callers
// log with its 64-byte lines.
//
// The records are kept whole as read; the writers change only their marked
// fields and write the record back in place, so PCBoard gets every other
// byte untouched and the file keeps its length (PCBoard may hold it open on
// other nodes). Integers are little-endian, taken and put byte by byte. The
// user file is never written.
#include <cassert>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "line-layout.h"

namespace vantor {

namespace {

constexpr int64_t kUsersSysBytes = 258;
constexpr int64_t kUserRecordBytes = 400;
constexpr int64_t kCallerLogLineBytes = 64;  // 62 characters, CR, LF
constexpr size_t kCallerLogTextLength = 62;
constexpr size_t kPcboardDatLines = 90;
constexpr int kUsersFileLine = 29;
constexpr int kCallerLogLine = 30;

// ---------------------------------------------------------------------------
// Little-endian fields of a record held as a string of bytes.

uint8_t ByteAt(const std::string& record, size_t offset) { return uint8_t(record.at(offset)); }

// Signed 16 bits, low byte first.
int16_t Int16At(const std::string& record, size_t offset) {
  return int16_t(uint16_t(ByteAt(record, offset) | ByteAt(record, offset + 1) << 8));
}

// Signed 32 bits, low byte first.
int32_t Int32At(const std::string& record, size_t offset) {
  uint32_t value = uint32_t(ByteAt(record, offset)) | uint32_t(ByteAt(record, offset + 1)) << 8 |
                   uint32_t(ByteAt(record, offset + 2)) << 16 |
                   uint32_t(ByteAt(record, offset + 3)) << 24;
  return int32_t(value);
}

// One byte in place.
void PutByte(std::string& record, size_t offset, uint8_t value) {
  record.at(offset) = char(value);
}

// The low 16 bits of `value`, low byte first.
void PutInt16(std::string& record, size_t offset, int value) {
  uint16_t bits = uint16_t(value);  // the low 16 bits
  PutByte(record, offset, uint8_t(bits & 0xff));
  PutByte(record, offset + 1, uint8_t(bits >> 8));
}

// 32 bits, low byte first.
void PutInt32(std::string& record, size_t offset, int32_t value) {
  uint32_t bits = uint32_t(value);
  for (size_t i = 0; i < 4; ++i) PutByte(record, offset + i, uint8_t(bits >> (8 * i) & 0xff));
}

// Characters over the record's bytes, the length unchanged.
void PutText(std::string& record, size_t offset, std::string_view text) {
  record.replace(offset, text.size(), text);
}

// "-1" when on, " 0" when off: PCBoard's switch form.
std::string SwitchText(int16_t value) { return value == -1 ? "-1" : " 0"; }

// The first character, a blank for an empty text.
char FirstOrBlank(const std::string& text) { return text.empty() ? ' ' : text[0]; }

// Every NUL made a blank, then trimmed.
std::string NulCleaned(std::string text) {
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return Trim(text);
}

// ---------------------------------------------------------------------------
// Field tables

enum class Encoding {
  Switch,       // "-1" gives -1, anything else 0
  Flag,         // "-1" gives 1, anything else 0
  Text,         // the bytes as they stand
  Trimmed,      // blanks removed at both ends
  NulCleaned,   // NULs made blanks, then trimmed
  Int16,        // signed 16-bit (also the low half of a 32-bit field)
  Int32,        // signed 32-bit
  Byte,         // unsigned 8-bit
  Digit,        // one character, by the number parse ("0" gives 0)
};

struct RecordField {
  size_t offset;
  size_t width;
  Encoding encoding;
  MemberRef member;
};

// Stores one field of `record` into its member.
void ReadRecordField(const std::string& record, const RecordField& field) {
  std::string bytes = record.substr(field.offset, field.width);
  if (auto text = std::get_if<std::string CallerInfo::*>(&field.member)) {
    switch (field.encoding) {
      case Encoding::Trimmed: caller.**text = Trim(bytes); break;
      case Encoding::NulCleaned: caller.**text = NulCleaned(bytes); break;
      default: caller.**text = bytes; break;
    }
    return;
  }
  int32_t value = 0;
  switch (field.encoding) {
    case Encoding::Switch: value = bytes == "-1" ? -1 : 0; break;
    case Encoding::Flag: value = bytes == "-1" ? 1 : 0; break;
    case Encoding::Int16: value = Int16At(record, field.offset); break;
    case Encoding::Int32: value = Int32At(record, field.offset); break;
    case Encoding::Byte: value = ByteAt(record, field.offset); break;
    case Encoding::Digit: value = int32_t(ParseNumber(bytes)); break;
    default: assert(false && "a text encoding on a number member"); break;
  }
  if (auto int16 = std::get_if<int16_t CallerInfo::*>(&field.member)) {
    caller.**int16 = int16_t(value);
  } else if (auto int32 = std::get_if<int32_t CallerInfo::*>(&field.member)) {
    caller.**int32 = value;
  }
}

// Every field of the table.
void ReadRecordFields(const std::string& record, std::span<const RecordField> fields) {
  for (const RecordField& field : fields) ReadRecordField(record, field);
}

// PCBOARD.SYS fields for both kinds; offsets 13 and 18 (the speeds), 11
// (graphics) and 63 (download limit) have rules of their own.
constexpr RecordField kPcboardSysFields[] = {
    {0, 2, Encoding::Switch, &CallerInfo::screenDisplay},
    {2, 2, Encoding::Switch, &CallerInfo::printerOn},
    {4, 2, Encoding::Switch, &CallerInfo::pageBell},
    {6, 2, Encoding::Switch, &CallerInfo::callerAlarm},
    {8, 1, Encoding::Trimmed, &CallerInfo::sysopFlag},
    {9, 2, Encoding::Flag, &CallerInfo::errorCorrecting},
    {12, 1, Encoding::Text, &CallerInfo::nodeChatFlag},
    {23, 2, Encoding::Int16, &CallerInfo::userRecord},
    {25, 15, Encoding::Trimmed, &CallerInfo::firstName},
    {52, 2, Encoding::Int16, &CallerInfo::logonMinute},
    {56, 5, Encoding::Text, &CallerInfo::logonTimeText},
    {61, 2, Encoding::Int16, &CallerInfo::timeLimit},
    {109, 2, Encoding::Int16, &CallerInfo::timeLeftAtEntry},
    {111, 1, Encoding::Byte, &CallerInfo::nodeNumber},
    {125, 1, Encoding::Digit, &CallerInfo::comPort},
    {65, 1, Encoding::Text, &CallerInfo::currentConference},
};

// Taken from PCBOARD.SYS only for the PCBOARD.SYS kind; for USERS.SYS the
// name and password come from USERS.SYS and the time accounting recomputes
// the minutes used.
constexpr RecordField kPcboardSysOnlyFields[] = {
    {40, 12, Encoding::Trimmed, &CallerInfo::password},
    {54, 2, Encoding::Int16, &CallerInfo::minutesUsed},
    {84, 25, Encoding::Trimmed, &CallerInfo::userName},
};

// The caller's record of the user file, PCBOARD.SYS kind.
constexpr RecordField kUserRecordFields[] = {
    {25, 24, Encoding::Trimmed, &CallerInfo::city},
    {61, 13, Encoding::Trimmed, &CallerInfo::dataPhone},
    {74, 13, Encoding::Trimmed, &CallerInfo::homePhone},
    {98, 1, Encoding::Text, &CallerInfo::expertMode},
    {99, 1, Encoding::Text, &CallerInfo::defaultProtocol},
    {107, 1, Encoding::Byte, &CallerInfo::securityLevel},
    {108, 2, Encoding::Int16, &CallerInfo::timesOn},
    {110, 1, Encoding::Byte, &CallerInfo::screenLength},
    {111, 2, Encoding::Int16, &CallerInfo::uploads},
    {113, 2, Encoding::Int16, &CallerInfo::downloads},
    {123, 30, Encoding::Text, &CallerInfo::userComment},
    {183, 2, Encoding::Int16, &CallerInfo::minutesToday},
};

// The user record's fields both kinds take (offset 87, the yymmdd date, is
// converted by the reader).
constexpr RecordField kUserRecordDateFields[] = {
    {101, 6, Encoding::Text, &CallerInfo::lastScanDate},
    {185, 6, Encoding::Text, &CallerInfo::expirationDate},
};
constexpr size_t kLastCallDateOffset = 87;
constexpr size_t kLastCallDateWidth = 6;

// USERS.SYS; offset 140 (expert mode, a byte 1 for "Y") has its own rule.
constexpr RecordField kUsersSysFields[] = {
    {40, 26, Encoding::NulCleaned, &CallerInfo::userName},
    {66, 25, Encoding::NulCleaned, &CallerInfo::city},
    {91, 13, Encoding::NulCleaned, &CallerInfo::password},
    {104, 14, Encoding::Trimmed, &CallerInfo::dataPhone},
    {118, 14, Encoding::Trimmed, &CallerInfo::homePhone},
    {141, 1, Encoding::Text, &CallerInfo::defaultProtocol},
    {145, 2, Encoding::Int16, &CallerInfo::securityLevel},
    {147, 2, Encoding::Int16, &CallerInfo::timesOn},
    {149, 1, Encoding::Byte, &CallerInfo::screenLength},
    {150, 2, Encoding::Int16, &CallerInfo::uploads},
    {152, 2, Encoding::Int16, &CallerInfo::downloads},
    {154, 4, Encoding::Int32, &CallerInfo::usersSysLong154},
    {158, 31, Encoding::NulCleaned, &CallerInfo::userComment},
    {220, 2, Encoding::Int16, &CallerInfo::minutesToday},  // low half of a 32-bit field
    {226, 2, Encoding::Int16, &CallerInfo::usersSysWord226},
    {228, 4, Encoding::Int32, &CallerInfo::usersSysLong228},
    {232, 4, Encoding::Int32, &CallerInfo::usersSysLong232},
    {236, 1, Encoding::Byte, &CallerInfo::usersSysByte236},
    {250, 2, Encoding::Int16, &CallerInfo::usersSysLong250},  // low half
    {254, 2, Encoding::Int16, &CallerInfo::messagesLeft},     // low half
};

// ---------------------------------------------------------------------------
// Paths

// The path with its last `count` characters replaced by `ending`.
std::string ReplaceEnd(const std::string& path, size_t count, std::string_view ending) {
  return path.substr(0, path.size() > count ? path.size() - count : 0) + std::string(ending);
}

// The PCBOARD.SYS in the folder of a USERS.SYS.
std::string PcboardSysBesideUsersSys(const std::string& usersSys) {
  return ReplaceEnd(usersSys, 9, "PCBOARD.SYS");
}

// PCBoard's callers log of this node: the base path, then the node number.
std::string CallerLogPath() {
  std::string path = Trim(caller.callerLogPath);
  if (caller.nodeNumber > 0) path += std::to_string(caller.nodeNumber);
  return ResolvePath(path);
}

// ---------------------------------------------------------------------------
// Reading

// Reads PCBOARD.SYS into pcboardSysRecord and takes its fields; a short
// file ends with `errorText` after `errorSeconds`, a blank connect speed
// ends silently (no caller on this node).
void ReadPcboardSysRecord(const std::string& path, const std::string& errorText,
                          int errorSeconds, bool pcboardKind) {
  std::string resolved = DropFileOnDisk(path);
  if (FileLength(resolved) < DropFileMinimumBytes(DropFileKind::PcboardSys)) {
    EndWithReadError(errorText, errorSeconds, "shorter than a PCBOARD.SYS (128 bytes)");
  }
  std::string& record = caller.pcboardSysRecord;
  record = ReadFileBytes(resolved, 0, kPcboardSysBytes);

  caller.connectSpeed = UpperCase(Trim(record.substr(18, 5)));  // "Local" becomes "LOCAL"
  caller.portSpeed = Trim(record.substr(13, 5));
  if (caller.connectSpeed.empty()) EndProgram(0);

  ReadRecordFields(record, kPcboardSysFields);
  if (pcboardKind) ReadRecordFields(record, kPcboardSysOnlyFields);
  bool graphics = record[11] == 'Y';
  caller.graphicsText = graphics ? "Y" : "N";
  caller.ansiGraphics = graphics ? -1 : 0;
  caller.downloadLimitBytes = double(Int16At(record, 63)) * 1024;
  caller.isSysop = caller.userRecord == 1 ? 1 : 0;
  caller.timeLeft = caller.timeLeftAtEntry;  // until the time accounting runs
}

// PCBOARD.DAT beside PCBOARD.SYS: the user file (line 29) and the callers
// log (line 30) out of its first 90 lines.
void ReadPcboardDat(const std::string& pcboardSysPath) {
  std::string path = ReplaceEnd(Trim(pcboardSysPath), 3, "DAT");
  std::vector<std::string> lines = ReadDropFileLines(path);
  RequireLines(lines, kPcboardDatLines, path);
  caller.usersFilePath = lines[kUsersFileLine - 1];
  caller.callerLogPath = lines[kCallerLogLine - 1];
}

// The caller's record (userRecord, from 1) of PCBoard's user file.
void ReadUserRecord(bool pcboardKind) {
  std::string path = ResolvePath(Trim(caller.usersFilePath));
  if (caller.userRecord <= 0) {
    ThrowRunTimeError(kErrBadRecordNumber,
                      path + ": user record " + std::to_string(caller.userRecord));
  }
  std::string& record = caller.pcbUserRecord;
  record = ReadFileBytes(path, (int64_t(caller.userRecord) - 1) * kUserRecordBytes,
                         kUserRecordBytes);
  if (pcboardKind) ReadRecordFields(record, kUserRecordFields);
  caller.lastCallDate = DateFromYymmdd(record.substr(kLastCallDateOffset, kLastCallDateWidth));
  ReadRecordFields(record, kUserRecordDateFields);
}

// ---------------------------------------------------------------------------
// Writing

// The log-off record: the switches and the sysop flag, the rest blanks.
std::string LogoffRecord() {
  std::string record(size_t(kPcboardSysBytes), ' ');
  PutText(record, 0, SwitchText(caller.screenDisplay));
  PutText(record, 2, SwitchText(caller.printerOn));
  PutText(record, 4, SwitchText(caller.pageBell));
  PutText(record, 6, SwitchText(caller.callerAlarm));
  PutByte(record, 8, uint8_t(FirstOrBlank(caller.sysopFlag)));
  return record;
}

// pcboardSysRecord with the fields a normal exit gives back.
std::string UpdatedPcboardSysRecord() {
  std::string record = caller.pcboardSysRecord;
  assert(record.size() == size_t(kPcboardSysBytes));
  PutText(record, 0, SwitchText(caller.screenDisplay));
  PutText(record, 2, SwitchText(caller.printerOn));
  PutText(record, 4, SwitchText(caller.pageBell));
  PutText(record, 6, SwitchText(caller.callerAlarm));
  PutInt16(record, 109, caller.timeLeft);
  PutInt16(record, 63, int(std::llround(caller.downloadLimitBytes) / 1024));
  PutInt16(record, 54, caller.minutesUsed);
  PutByte(record, 11, uint8_t(FirstOrBlank(caller.graphicsText)));
  PutByte(record, 8, uint8_t(FirstOrBlank(caller.sysopFlag)));
  PutByte(record, 12, uint8_t(FirstOrBlank(caller.nodeChatFlag)));
  return record;
}

// Record 1 of PCBOARD.SYS overwritten in place.
void WritePcboardSysRecord(const std::string& path) {
  std::string record = caller.logoffOnExit == 1 ? LogoffRecord() : UpdatedPcboardSysRecord();
  WriteFileBytes(DropFileOnDisk(path), 0, record);
}

// One 64-byte line at the last whole line boundary; the caller holds the
// log's lock.
void WriteCallerLogLine(const std::string& path, const std::string& line) {
  std::string record = line.substr(0, kCallerLogTextLength);
  record.resize(kCallerLogTextLength, ' ');
  record += "\r\n";
  int64_t at = FileLength(path) / kCallerLogLineBytes * kCallerLogLineBytes;
  WriteFileBytes(path, at, record);
}

// The four lines of the log-off entry, under one lock so that another
// node's entry never comes between them.
void AppendLogoffEntry(const std::string& doorName) {
  std::string path = CallerLogPath();
  FileLock lock(path);
  AppendToFileLocked(path, "");  // creates the log when missing, never truncates
  std::string date = DateFromClockDate(DateText());
  std::string time = TimeText().substr(0, 5);
  const std::string lines[] = {
      "      Logged off from (" + doorName + ")",
      "      Minutes Used:" + LeadingBlankNumber(caller.minutesUsed),
      date + " (" + time + ") (" + NumberText(caller.nodeNumber) + ") " + Trim(caller.userName) +
          " Off Normally",
      std::string(kCallerLogTextLength, '*'),
  };
  for (const std::string& line : lines) WriteCallerLogLine(path, line);
}

}  // namespace

// PCBOARD.SYS, then PCBOARD.DAT, then the caller's user record.
void ReadPcboardSys(const std::string& path) {
  caller.dropFileKind = DropFileKind::PcboardSys;
  ReadPcboardSysRecord(path, path, 2, true);
  ReadPcboardDat(path);
  ReadUserRecord(true);
}

// The PCBOARD.SYS beside USERS.SYS, PCBOARD.DAT, the user record, then
// USERS.SYS itself.
void ReadUsersSys(const std::string& path) {
  caller.dropFileKind = DropFileKind::UsersSys;
  std::string pcboardSys = PcboardSysBesideUsersSys(path);
  ReadPcboardSysRecord(pcboardSys, "PCBOARD.SYS", 4, false);
  ReadPcboardDat(pcboardSys);
  ReadUserRecord(false);

  std::string& record = caller.usersSysRecord;
  record = ReadFileBytes(DropFileOnDisk(path), 0, kUsersSysBytes);
  ReadRecordFields(record, kUsersSysFields);
  caller.expertMode = ByteAt(record, 140) == 1 ? "Y" : "N";
}

// PCBOARD.SYS in place; after a log-off also the callers-log entry.
void WritePcboardSys(const std::string& path, const WriteBackInfo& info) {
  WritePcboardSysRecord(path);
  if (caller.logoffOnExit == 1) AppendLogoffEntry(info.doorName);  // local calls too
}

// The PCBOARD.SYS beside it (the log entry only after a remote log-off),
// then USERS.SYS in place.
void WriteUsersSys(const std::string& path, const WriteBackInfo& info) {
  WritePcboardSysRecord(PcboardSysBesideUsersSys(path));
  if (caller.logoffOnExit == 1 && caller.isLocal == 0) AppendLogoffEntry(info.doorName);

  std::string record = caller.usersSysRecord;
  assert(record.size() == size_t(kUsersSysBytes));
  PutByte(record, 39, 1);
  PutByte(record, 141, uint8_t(FirstOrBlank(caller.defaultProtocol)));
  PutInt16(record, 145, caller.securityLevel);
  PutByte(record, 149, uint8_t(caller.screenLength));
  PutInt16(record, 150, caller.uploads);
  PutInt16(record, 152, caller.downloads);
  PutInt32(record, 154, caller.usersSysLong154);
  // Minutes today in the low half; the high half stays as read.
  PutInt16(record, 220, caller.minutesToday + info.minutesInDoor + info.timeAdjust);
  PutInt16(record, 226, caller.usersSysWord226);
  PutInt32(record, 228, caller.usersSysLong228);
  PutInt32(record, 232, caller.usersSysLong232);
  PutByte(record, 236, uint8_t(caller.usersSysByte236));
  PutInt32(record, 250, caller.usersSysLong250);  // sign-extended
  PutInt32(record, 254, caller.messagesLeft);
  WriteFileBytes(DropFileOnDisk(path), 0, record);
}

// The same procedures on the configured drop file.
void ReadPcboardSys() { ReadPcboardSys(caller.dropFilePath); }
void ReadUsersSys() { ReadUsersSys(caller.dropFilePath); }
void WritePcboardSys(const WriteBackInfo& info) { WritePcboardSys(caller.dropFilePath, info); }
void WriteUsersSys(const WriteBackInfo& info) { WriteUsersSys(caller.dropFilePath, info); }

// Standalone form: takes the log's lock for the one line.
void AppendCallerLogLine(const std::string& line) {
  std::string path = CallerLogPath();
  FileLock lock(path);
  AppendToFileLocked(path, "");
  WriteCallerLogLine(path, line);
}

}  // namespace vantor
