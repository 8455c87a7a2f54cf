// The caller record and the conventions every drop-file reader and writer
// shares: the date and logon-time rules, reading and writing the text files (CR LF or
// LF when reading, CR LF when writing, always the file that was read
// whatever its letter case) and the "Error reading" end. Trimming, the
// decimal-number parse and the two number forms are the platform's text
// (platform/text.cpp).
//
// The line layouts of the text formats and the field tables of the binary
// ones live with each format (door-sys.cpp, pcboard-sys.cpp, ...); the
// generic line-table reader and writer are at the end of this file.
#include <charconv>
#include <functional>
#include <climits>
#include <cmath>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "line-layout.h"

namespace vantor {

CallerInfo caller;

namespace {

// A text drop file as it was read, for its write-back: its lines whole,
// which of them no field holds as read (longer than kTextLineLimit, or a
// number passed through that is outside its member's range), and the lines
// its writer would have written right after the reading. A kept line goes
// back as it was read while the writer still writes it as it would have
// then: the door left that field alone.
struct LinesAsRead {
  std::string key;  // NameKey of the path
  std::vector<std::string> whole;
  std::vector<bool> kept;
  std::vector<std::string> writtenAtRead;
};
std::vector<LinesAsRead> filesAsRead;
// True while RememberWriteBack runs a writer: its lines are kept, not written.
bool rememberingWriteBack = false;

// The file read under that key, nullptr when none.
LinesAsRead* FileAsRead(const std::string& key) {
  for (LinesAsRead& file : filesAsRead) {
    if (file.key == key) return &file;
  }
  return nullptr;
}

// The numbers the door acts on: one out of its member's range is an error
// naming the file and the line; any other number is only passed through and
// goes back as read.
constexpr MemberRef kNumbersTheDoorUses[] = {
    &CallerInfo::timeLeftAtEntry, &CallerInfo::securityLevel,  &CallerInfo::nodeNumber,
    &CallerInfo::comPort,         &CallerInfo::door32CommType, &CallerInfo::door32Handle,
    &CallerInfo::door32Emulation, &CallerInfo::isSysop,        &CallerInfo::minutesUsed,
    &CallerInfo::door32SecondsLeft,  // WWIV's time left
};

bool DoorUsesNumber(const MemberRef& member) {
  for (const MemberRef& used : kNumbersTheDoorUses) {
    if (used == member) return true;
  }
  return false;
}

}  // namespace

// Every member back to its empty start, and no drop file read.
void ResetCallerInfo() {
  caller = CallerInfo{};
  filesAsRead.clear();
  rememberingWriteBack = false;
}

// PCBOARD.SYS and USERS.SYS share the sysop flag and its keys.
bool IsPcboardFamily(DropFileKind kind) {
  return kind == DropFileKind::PcboardSys || kind == DropFileKind::UsersSys;
}

namespace {

// The folder part of a path up to and with its last separator ("" for none).
std::string_view FolderPart(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

}  // namespace

namespace {

// Characters `from` (1-based) to `from + count - 1`, fewer when the text is
// shorter (the old MID$).
std::string Middle(std::string_view text, size_t from, size_t count) {
  if (from == 0 || from > text.size()) return "";
  return std::string(text.substr(from - 1, count));
}

// The last `count` characters, all of a shorter text (the old RIGHT$).
std::string RightChars(std::string_view text, size_t count) {
  return std::string(text.size() <= count ? text : text.substr(text.size() - count));
}

}  // namespace

// yymmdd becomes mm-dd-yy (after trimming).
std::string DateFromYymmdd(std::string_view yymmdd) {
  std::string date = Trim(yymmdd);
  return Middle(date, 3, 2) + "-" + Middle(date, 5, 2) + "-" + Middle(date, 1, 2);
}

// Every "/" replaced by "-".
std::string DateWithDashes(std::string_view date) {
  std::string dashed(date);
  for (char& c : dashed) {
    if (c == '/') c = '-';
  }
  return dashed;
}

// mm-dd-yyyy keeps its first six characters and its last two.
std::string DateFromClockDate(std::string_view mmddyyyy) {
  return Middle(mmddyyyy, 1, 6) + RightChars(mmddyyyy, 2);
}

// First two characters x 60 plus the last two, each by the number parse.
int16_t MinuteFromHhmm(std::string_view hhmm) {
  double hours = ParseNumber(Middle(hhmm, 1, 2));
  double minutes = ParseNumber(RightChars(hhmm, 2));
  return int16_t(std::lround(hours) * 60 + std::lround(minutes));
}

// hh:mm and the minute of the day, now.
void SetLogonTimeFromClock() {
  caller.logonTimeText = TimeText().substr(0, 5);
  caller.logonMinute = int16_t(MinuteOfDay());
}

// The sysop's spelling resolved: the exact name wins over other cases.
std::string DropFileOnDisk(std::string_view path) {
  return ResolvePath(DropFileNameForSysop(path).asWritten);
}

// The lines of the file the path names, found ignoring letter case: kept
// whole for the write-back, each cut to kTextLineLimit for the fields.
std::vector<std::string> ReadDropFileLines(const std::string& path) {
  int64_t length = 0;
  return ReadDropFileLines(path, length);
}

std::vector<std::string> ReadDropFileLines(const std::string& path, int64_t& length) {
  const std::string contents = ReadWholeFileOfName(DropFileNameForSysop(path).asWritten);
  length = int64_t(contents.size());
  std::vector<std::string> lines = SplitTextLines(contents, kNoLineLimit);
  const std::string key = NameKey(path);
  LinesAsRead* file = FileAsRead(key);
  if (file == nullptr) file = &filesAsRead.emplace_back();
  *file = LinesAsRead{key, lines, std::vector<bool>(lines.size(), false), {}};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() > kTextLineLimit) {
      lines[i].resize(kTextLineLimit);
      file->kept[i] = true;
    }
  }
  return lines;
}

// Line `line` (1-based) of the file goes back as read unless the door
// changes its field.
void KeepLineAsRead(const std::string& path, int line) {
  LinesAsRead* file = FileAsRead(NameKey(path));
  if (file != nullptr && line >= 1 && size_t(line) <= file->kept.size()) file->kept[size_t(line - 1)] = true;
}

// The writer runs once with its lines kept, not written.
void RememberWriteBack(const std::function<void()>& write) {
  rememberingWriteBack = true;
  struct Done {
    ~Done() { rememberingWriteBack = false; }
  } done;
  write();
}

bool RememberingWriteBack() { return rememberingWriteBack; }

// The whole file is replaced at once, so a BBS (or a door killed half-way)
// never finds a half-written drop file. A line kept as read goes back byte
// for byte where the writer writes what it would have written at the read.
void WriteDropFileLines(const std::string& path, const std::vector<std::string>& lines) {
  LinesAsRead* file = FileAsRead(NameKey(path));
  if (rememberingWriteBack) {
    if (file != nullptr) file->writtenAtRead = lines;
    return;
  }
  std::string contents;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool asRead = file != nullptr && i < file->kept.size() && file->kept[i] &&
                  i < file->writtenAtRead.size() && lines[i] == file->writtenAtRead[i];
    contents += (asRead ? file->whole[i] : lines[i]) + "\r\n";
  }
  ReplaceFileAtomically(DropFileOnDisk(path), contents);
}

// " (where)" only when the sysop named the file somewhere.
std::string SysopName::WithOrigin() const {
  return origin.empty() ? asWritten : asWritten + " (" + origin + ")";
}

// Upper case, "/" for "\\", no drive letter.
std::string NameKey(std::string_view path) {
  std::string key = UpperCase(path);
  if (key.size() >= 2 && key[1] == ':' && key[0] >= 'A' && key[0] <= 'Z') key.erase(0, 2);
  for (char& c : key) {
    if (c == '\\') c = '/';
  }
  return key;
}

// The drop file as named, or a file in its folder with the folder as named.
SysopName DropFileNameForSysop(std::string_view path) {
  const std::string& dropFile = caller.dropFileLine;
  if (dropFile.empty()) return {std::string(path), ""};
  if (NameKey(dropFile) == NameKey(path)) return {dropFile, caller.dropFileOrigin};
  std::string_view folder = FolderPart(dropFile);
  if (!folder.empty() && NameKey(FolderPart(path)) == NameKey(folder)) {
    std::string name = std::string(folder) + std::string(path.substr(FolderPart(path).size()));
    return {name, "beside the drop file of " + caller.dropFileOrigin};
  }
  return {std::string(path), ""};
}

// The port is not open yet when a reader fails, so the message goes to the
// local screen only, with the path as the sysop wrote it; the pause is for a
// sysop who sees it, the line on standard error for everyone.
void EndWithReadError(const std::string& path, int seconds, const std::string& reason) {
  if (!ConsoleActive()) ConsoleOpenForCall(kCallNotKnown);
  ScreenBell();
  const SysopName name = DropFileNameForSysop(path);
  ScreenPrint("Error reading " + name.asWritten);
  ScreenNewLine();
  ConsoleRender();
  WaitSecondsOnSysopScreen(seconds);
  ConsoleClose();  // the last frame shown, the terminal's own mode back
  PrintProgramError(name.WithOrigin() + ": " + reason);
  EndProgram(kExitFailure);
}

// ---------------------------------------------------------------------------
// The generic line table (line-layout.h)

// A file shorter than its format is a read past its end.
void RequireLines(const std::vector<std::string>& lines, size_t count, const std::string& path) {
  if (lines.size() < count) {
    ThrowFileProblem(kErrInputPastEnd, path,
                     std::to_string(lines.size()) + " lines, " + std::to_string(count) + " needed");
  }
}

// The number of a line the door acts on; out of [low, high] it is an error
// about that line of the file.
int32_t UsedNumber(std::string_view text, int32_t low, int32_t high, const std::string& path, int line) {
  double value = std::nearbyint(ParseNumber(text));
  if (!(value >= double(low) && value <= double(high))) {
    ThrowFileLineProblem(kErrOverflow, path, line,
                         "number \"" + std::string(text) + "\" outside " + std::to_string(low) + ".." +
                             std::to_string(high));
  }
  return int32_t(value);
}

namespace {

// A number line into an integer member: one the door uses must fit; one it
// only passes through and that does not fit is 0 and goes back as read.
int32_t LineNumber(const LineField& field, std::string_view text, int32_t low, int32_t high,
                   const std::string& path) {
  if (DoorUsesNumber(field.member)) return UsedNumber(text, low, high, path, field.line);
  double value = std::nearbyint(ParseNumber(text));
  if (value >= double(low) && value <= double(high)) return int32_t(value);
  KeepLineAsRead(path, field.line);
  return 0;
}

}  // namespace

// Each row's line into its member, by the member's type.
void ReadLineFields(const std::vector<std::string>& lines, std::span<const LineField> layout,
                    const std::string& path) {
  for (const LineField& field : layout) {
    const std::string& line = lines.at(size_t(field.line - 1));
    if (auto text = std::get_if<std::string CallerInfo::*>(&field.member)) {
      caller.**text = field.form == LineForm::Trimmed ? Trim(line) : line;
    } else if (auto int16 = std::get_if<int16_t CallerInfo::*>(&field.member)) {
      caller.**int16 = int16_t(LineNumber(field, line, INT16_MIN, INT16_MAX, path));
    } else if (auto int32 = std::get_if<int32_t CallerInfo::*>(&field.member)) {
      caller.**int32 = LineNumber(field, line, INT32_MIN, INT32_MAX, path);
    } else if (auto real = std::get_if<double CallerInfo::*>(&field.member)) {
      caller.**real = ParseNumber(line);
    }
  }
}

namespace {

// A number in the field's form.
std::string FieldNumber(double value, LineForm form) {
  return form == LineForm::LeadingBlank ? LeadingBlankNumber(value) : NumberText(value);
}

}  // namespace

// Each row's member (or its write-back member) into its line.
void WriteLineFields(std::vector<std::string>& lines, std::span<const LineField> layout) {
  for (const LineField& field : layout) {
    const MemberRef& source =
        std::holds_alternative<std::monostate>(field.writeFrom) ? field.member : field.writeFrom;
    std::string& line = lines.at(size_t(field.line - 1));
    if (auto text = std::get_if<std::string CallerInfo::*>(&source)) {
      line = caller.**text;
    } else if (auto int16 = std::get_if<int16_t CallerInfo::*>(&source)) {
      line = FieldNumber(caller.**int16, field.form);
    } else if (auto int32 = std::get_if<int32_t CallerInfo::*>(&source)) {
      line = FieldNumber(caller.**int32, field.form);
    } else if (auto real = std::get_if<double CallerInfo::*>(&source)) {
      line = FieldNumber(caller.**real, field.form);
    }
  }
}

}  // namespace vantor
