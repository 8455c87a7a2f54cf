// The set-up check (--check): everything a first call needs, looked over
// without a caller, so that the sysop mends it before a caller finds it.
//
// Each check prints one line on standard output: "OK", "WARNING" or
// "PROBLEM", what was checked, and for a problem or warning how to mend it,
// indented below; every line is kept within 80 columns. Only a problem
// makes the exit status 1. The first line names the user the check runs as
// (root passes every permission check, and a BBS runs doors as its own
// user). The checks are those of a start-up in its order (the
// configuration's lines, read as the door reads them, the drop file and
// the caller's level, the sysop's terminal and the caller's line, the
// game's files, what the door writes and the room for it), run in the
// current folder as the BBS runs the door. Several configurations (the
// nodes of one door folder) are checked one after the other and against
// each other. The drop file is read by its real reader; nothing is written
// and no line is opened (a terminal VANTOR_CONSOLE names is opened and
// closed at once, to ask whether it is one).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <vantor/core.h>
#include <vantor/dropfiles.h>

namespace vantor {

namespace {

// The widest line a report takes: a terminal of 80 columns.
constexpr size_t kReportColumns = 80;
// Where the text of every report line starts, after "PROBLEM  ".
constexpr std::string_view kReportIndent = "         ";
// Less room than this on the door folder's disk is a problem: a game writes
// a few hundred bytes (player, log, lists of champions), and a disk this
// full is filling.
constexpr int64_t kLeastFreeBytes = int64_t(1) << 20;
constexpr int64_t kLeastFreeFiles = 16;

// The problems found so far.
int problems = 0;

// `lead` and `text`, broken between words so that no line passes 80
// columns (a word longer than a line stands alone); the lines after the
// first are indented as the text is.
std::string Wrapped(std::string_view lead, std::string_view text) {
  std::string out(lead);
  size_t column = lead.size();
  bool lineEmpty = true;
  for (size_t at = 0; at < text.size();) {
    size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!lineEmpty && column + 1 + word.size() > kReportColumns) {
      out += "\n";
      out += kReportIndent;
      column = kReportIndent.size();
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineEmpty = false;
  }
  return out + "\n";
}

// One line for a check that passed.
void ReportOk(const std::string& text) { WriteStandardOutput(Wrapped("OK       ", text)); }

// A problem and, on its own indented line, how to mend it.
void ReportProblem(const std::string& text, const std::string& mend) {
  ++problems;
  WriteStandardOutput(Wrapped("PROBLEM  ", text) + Wrapped(kReportIndent, mend));
}

// Something the door would do otherwise than the sysop may think, and how
// to mend it; the door would still start.
void ReportWarning(const std::string& text, const std::string& mend) {
  WriteStandardOutput(Wrapped("WARNING  ", text) + Wrapped(kReportIndent, mend));
}

// "lines 5-10" for the settings' lines.
std::string LinesText(int first, int last) {
  return first == last ? "line " + std::to_string(first)
                       : "lines " + std::to_string(first) + "-" + std::to_string(last);
}

// The lowest security level the configuration lets play, when it says one.
std::optional<int32_t> lowestLevel;
int lowestLevelLine = 0;

// The hint that hands a folder to the BBS's user.
std::string OwnerHint() {
  return door.setUpProgram.empty() ? std::string("chown -R USER on the folder")
                                   : door.setUpProgram + " --owner USER";
}

// A file the door writes, named `shown`: this user must write it (and its
// lock, when there is one) or, for a new one, its folder. Empty when it may;
// otherwise what stands in the way.
std::string WriteHindrance(const std::string& path) {
  if (PathExists(path)) {
    if (!PathWritable(path)) return "this user may not write it";
    if (PathExists(path + ".lock") && !PathWritable(path + ".lock")) {
      return "this user may not write its lock " + path + ".lock";
    }
    return "";
  }
  const std::string folder = FolderOf(path);
  if (!IsDirectory(folder)) return "its folder " + folder + " does not exist";
  if (!PathWritable(folder)) return "this user may not write its folder " + folder;
  return "";
}

// A whole number as written: an optional sign and digits, blanks around.
bool IsWholeNumber(std::string_view text) {
  const std::string trimmed = Trim(text);
  size_t at = trimmed.starts_with('-') || trimmed.starts_with('+') ? 1 : 0;
  return at < trimmed.size() && trimmed.find_first_not_of("0123456789", at) == std::string::npos;
}

// One of the door's settings read as the door reads it; false when it has
// a problem or a warning.
bool CheckSetting(const SettingText& setting, const SettingField& field) {
  const std::string where = "configuration line " + std::to_string(setting.line);
  const std::string quoted = "\"" + setting.text + "\"";
  switch (field.kind) {
    case SettingKind::Text:
      return true;
    case SettingKind::WrittenFile: {
      if (Trim(setting.text).empty()) {
        ReportProblem(where + " is empty: it names " + field.what, "name the file on " + where);
        return false;
      }
      const std::string hindrance = WriteHindrance(ResolvePath(Trim(setting.text)));
      if (hindrance.empty()) return true;
      ReportProblem(setting.text + " (" + where + ", " + field.what + "): " + hindrance,
                    "give the file and its folder to the user the BBS runs doors as, or name "
                    "another file on " + where);
      return false;
    }
    case SettingKind::YesNo: {
      const std::string answer = UpperCase(Trim(setting.text));
      if (answer == "Y" || answer == "N") return true;
      ReportWarning(where + ": " + quoted + " is neither Y nor N (" + field.what + ")",
                    "write Y or N on " + where);
      return false;
    }
    case SettingKind::Number:
    case SettingKind::LowestLevel: {
      int32_t value = 0;
      try {
        value = ParseInt32(setting.text);
      } catch (const RunTimeError& error) {
        ReportProblem(where + ": " + error.what() + " (" + field.what +
                          "); the door would end with this failure once a caller is in",
                      "write a whole number on " + where);
        return false;
      }
      if (field.kind == SettingKind::LowestLevel) {
        lowestLevel = value;
        lowestLevelLine = setting.line;
      }
      if (IsWholeNumber(setting.text)) return true;
      ReportWarning(where + ": " + quoted + " is not a whole number; the door reads it as " +
                        std::to_string(value) + " (" + field.what + ")",
                    "write a whole number on " + where);
      return false;
    }
  }
  return true;
}

// The door's settings after line 4, one by one as the door describes them.
void CheckSettings(const std::vector<std::string>& rest) {
  const int count = static_cast<int>(door.settingFields.size());
  if (count == 0) return;
  const std::vector<SettingText> settings = ReadSettingTexts(rest, count);
  bool allRead = true;
  for (size_t i = 0; i < settings.size(); ++i) {
    allRead = CheckSetting(settings[i], door.settingFields[i]) && allRead;
  }
  if (allRead) {
    ReportOk("configuration " + LinesText(settings.front().line, settings.back().line) +
             ": read as the door reads them");
  }
}

// Fields of the lines after line 4: one per line, more where commas
// (outside double quotes) separate them.
size_t SettingFieldCount(const std::vector<std::string>& lines) {
  size_t count = 0;
  for (const std::string& line : lines) {
    bool quoted = false;
    ++count;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted) ++count;
    }
  }
  return count;
}

// Configuration lines 1-4 and the door's own settings after them (as many
// fields as door.settingFieldCount); false when the rest cannot be checked.
bool CheckConfiguration() {
  const std::string path = ResolvePath(door.configFilePath);
  std::vector<std::string> lines;
  try {
    lines = ReadConfigurationLines(path);
  } catch (const RunTimeError& error) {
    ReportProblem("configuration file " + door.configFilePath + ": " + error.reason,
                  std::string("name the door's configuration file") +
                      (door.setUpProgram.empty() ? "" : " (" + door.setUpProgram + " writes one)") +
                      "; run the check in the door folder for a relative path");
    return false;
  }
  if (lines.size() < kFrameworkConfigLines) {
    ReportProblem("configuration file " + door.configFilePath + ": " + std::to_string(lines.size()) +
                      " lines, " + std::to_string(kFrameworkConfigLines) + " needed",
                  "lines 1-4 are the drop file, the BBS name and the sysop's first and last name");
    return false;
  }
  std::vector<std::string> rest(lines.begin() + kFrameworkConfigLines, lines.end());
  if (SettingFieldCount(rest) < static_cast<size_t>(std::max(door.settingFieldCount, 0))) {
    ReportProblem("configuration file " + door.configFilePath + ": the door's settings after line 4 "
                      "are missing or short",
                  door.settingsText);
    return false;
  }
  TakeDropFileLine(lines);
  ReportOk("configuration file " + door.configFilePath + ": BBS " + Trim(lines[1]) + ", sysop " +
           Trim(lines[2]) + " " + Trim(lines[3]));
  CheckSettings(rest);
  return true;
}

// The caller's character set, when the sysop has named one.
void CheckCallerCharset() {
  const char* value = std::getenv("VANTOR_CALLER_CHARSET");
  if (value == nullptr || *value == '\0') return;
  const std::string setting = std::string("VANTOR_CALLER_CHARSET=") + value;
  std::optional<Charset> named = CallerCharsetNamed();
  if (!named) {
    ReportProblem("caller's characters: " + setting +
                      " is neither cp437 nor utf8; the door sends the PC's code page 437",
                  "set it to utf8 for a UTF-8 terminal behind a BBS that passes the door's bytes "
                  "through, or unset it");
  } else if (*named == Charset::Utf8) {
    ReportOk("caller's characters: UTF-8 (" + setting +
             "), for a BBS that passes the door's bytes through");
  } else {
    ReportOk("caller's characters: the PC's code page 437 (" + setting +
             "), as BBS terminals take them");
  }
}

// The line the caller would be on.
void CheckCallerLine() {
  if (CallerIsLocal()) {
    ReportOk("caller's line: none (a local call, played at the sysop's terminal)");
    return;
  }
  const std::string name = SerialLineName(caller.comPort);
  const std::string port = "COM" + std::to_string(caller.comPort);
  if (name == "stdio") {
    ReportOk("caller's line: " + port + " is the door's standard input and output (VANTOR_COM" +
             std::to_string(caller.comPort) + " unset or stdio), as a BBS hands over a caller");
  } else if (name.rfind("fd:", 0) == 0) {
    ReportOk("caller's line: " + port + " is the inherited descriptor " + name.substr(3) +
             " (the BBS must pass it open)");
  } else if (PathExists(name) && PathWritable(name)) {
    ReportOk("caller's line: " + port + " is the serial device " + name);
  } else {
    ReportProblem("caller's line: " + port + " names " + name + ", which this user cannot open",
                  "set VANTOR_COM" + std::to_string(caller.comPort) +
                      " to the modem's device (and add this user to its group, often dialout)");
  }
  CheckCallerCharset();
}

// The sysop's terminal, which a local call needs; it must be a terminal,
// and never the caller's own line.
void CheckSysopTerminal() {
  const std::string name = ConsoleNamed();
  const bool local = CallerIsLocal();
  if (name.empty() || name == "none") {
    const std::string which = name.empty() ? "VANTOR_CONSOLE unset" : "VANTOR_CONSOLE=none";
    if (local) {
      ReportProblem("sysop's terminal: none (" + which + "), and the drop file says a local call: "
                    "nobody could play",
                    LocalCallHint(caller.dropFileKind == DropFileKind::Door32Sys));
    } else {
      ReportOk("sysop's terminal: none (" + which + "); the game is not shown locally, "
               "set VANTOR_CONSOLE=/dev/ttyN to watch it");
    }
    return;
  }
  if (name == "stdio") {
    ReportOk(std::string("sysop's terminal: standard input and output") +
             (local ? "" : " (refused while they are the caller's line)"));
    return;
  }
  switch (LookOverNamedTerminal(name, local ? 0 : caller.comPort)) {
    case NamedTerminal::Usable:
      ReportOk("sysop's terminal: " + name);
      break;
    case NamedTerminal::CannotOpen:
      ReportProblem("sysop's terminal: VANTOR_CONSOLE names " + name + ", which this user cannot open",
                    "name a terminal this user may read and write, or none");
      break;
    case NamedTerminal::NotATerminal:
      ReportProblem("sysop's terminal: VANTOR_CONSOLE names " + name + ", which is no terminal",
                    "name the machine's own terminal (a /dev/ttyN), or none");
      break;
    case NamedTerminal::CallersLine:
      ReportProblem("sysop's terminal: VANTOR_CONSOLE names " + name + ", the caller's own line "
                        "(COM" + std::to_string(caller.comPort) + "): the door refuses it",
                    "name the machine's own terminal (a /dev/ttyN), or none");
      break;
  }
}

// The drop file: its kind, that it reads, and what it says; then the line
// and terminal it asks for.
void CheckDropFile() {
  const std::string shown = PathForSysop(caller.dropFileLine);
  const DropFileKind kind = DropFileKindForPath(caller.dropFilePath);
  const std::string kindName(DropFileKindName(kind));
  const int64_t minimumBytes = DropFileMinimumBytes(kind);
  if (kind == DropFileKind::None) {
    ReportProblem("drop file " + shown + ": no known kind",
                  "the name must end in DOOR.SYS, DOOR32.SYS, PCBOARD.SYS, USERS.SYS, CALLINFO.BBS, "
                  "CHAIN.TXT, SFDOORS.DAT, USERINFO.DAT or hold DORINFO");
    return;
  }
  const std::string resolved = DropFileOnDisk(caller.dropFilePath);
  if (!PathExists(resolved)) {
    ReportProblem("drop file " + shown + ", a " + kindName + ": No such file or directory",
                  "the BBS writes it while a caller is in the door: name the path it writes for "
                  "this node on " + caller.dropFileOrigin + ", or check with one left from a call");
    return;
  }
  // The file is there, so no caller is missing: it is cut short, or the BBS
  // writes another kind under this name.
  const std::string mend = std::string("the file is there but is no whole ") + kindName +
                           ": set the BBS to write a " + kindName + " for this door, or name "
                           "the file it writes (its name gives the kind)";
  try {
    if (FileLength(resolved) < minimumBytes) {
      ReportProblem("drop file " + shown + ", a " + kindName + ": shorter than " +
                        std::to_string(minimumBytes) + " bytes, so it describes no caller",
                    mend);
      return;
    }
    ReadDropFile(kind, caller.dropFilePath);
  } catch (const RunTimeError& error) {
    const std::string where = error.fileLine > 0 ? "line " + std::to_string(error.fileLine) + ": " : "";
    ReportProblem("drop file " + PathForSysop(error.path.empty() ? caller.dropFilePath : error.path) +
                      ", a " + kindName + ": " + where + (error.path.empty() ? error.what() : error.reason),
                  mend);
    return;
  }
  const bool local = CallerIsLocal();
  ReportOk("drop file " + shown + ", a " + kindName + ": caller " + caller.userName + ", level " +
           std::to_string(caller.securityLevel) + ", " + std::to_string(caller.timeLeft) +
           " minutes left, " +
           (local ? std::string("a local call") : "COM" + std::to_string(caller.comPort) + " at " +
                                                       caller.connectSpeed));
  if (lowestLevel && caller.securityLevel < *lowestLevel) {
    ReportProblem("caller " + caller.userName + ": level " + std::to_string(caller.securityLevel) +
                      " is below " + std::to_string(*lowestLevel) + ", the lowest level that may "
                      "play (configuration line " + std::to_string(lowestLevelLine) +
                      "): the door turns this caller away",
                  "if this caller should play, lower configuration line " +
                      std::to_string(lowestLevelLine) + " or raise the caller's level at the BBS");
  }
  if (PathWritable(resolved) && PathWritable(FolderOf(resolved))) {
    ReportOk("drop file " + shown + ": this user may write it back");
  } else {
    ReportProblem("drop file " + shown + ": this user may not write it or its folder",
                  "run the door as the user the BBS runs doors as, or give that user the folder");
  }
  CheckCallerLine();
  CheckSysopTerminal();
}

// What the door writes in its folder (door.writtenFiles and VANTOR.ERR):
// each may be written by this user, and so may every file in a folder the
// door writes files in (a player's file left by root stops that player).
void CheckWrittenFiles() {
  std::vector<std::string> names = door.writtenFiles;
  names.emplace_back("VANTOR.ERR");
  for (const std::string& name : names) {
    const bool folder = name.ends_with('/');
    const std::string path = ResolvePath(folder ? name.substr(0, name.size() - 1) : name);
    std::string hindrance;
    if (folder && IsDirectory(path)) {
      std::vector<std::string> blocked;
      if (!PathWritable(path)) hindrance = "this user may not write it";
      std::error_code failure;
      for (const auto& entry : std::filesystem::directory_iterator(path, failure)) {
        if (!PathWritable(entry.path().string())) blocked.push_back(entry.path().filename().string());
      }
      if (hindrance.empty() && !blocked.empty()) {
        hindrance = "this user may not write " + std::to_string(blocked.size()) + " of its files (" +
                    blocked.front() + (blocked.size() > 1 ? ", ..." : "") + ")";
      }
    } else if (!folder || PathExists(path)) {
      hindrance = WriteHindrance(path);
    }
    if (hindrance.empty()) continue;
    ReportProblem(name + " in the door folder: " + hindrance,
                  "give the door folder and all in it to the user the BBS runs doors as (" + OwnerHint() +
                      ")");
  }
}

// Room for what the door writes on the door folder's disk.
void CheckFreeSpace() {
  const FreeSpace space = FreeSpaceOn(".");
  if (space.bytes < 0) return;  // a file system that does not tell
  const int64_t kib = space.bytes / 1024;
  const std::string room = kib >= 10 * 1024 * 1024 ? std::to_string(kib / 1024 / 1024) + " GB"
                           : kib >= 10 * 1024      ? std::to_string(kib / 1024) + " MB"
                                                   : std::to_string(kib) + " kB";
  if (space.bytes < kLeastFreeBytes || (space.files >= 0 && space.files < kLeastFreeFiles)) {
    ReportProblem("free space: " + room + " and " + std::to_string(std::max<int64_t>(space.files, 0)) +
                      " new files left for this user on the door folder's disk",
                  "make room there: a write that fails ends the door in the middle of a call");
  } else {
    ReportOk("free space: " + room + " for this user on the door folder's disk");
  }
}

// The game's own files in the door folder (found in the working
// directory, as start-up finds them; no line for a door that names none),
// that this user may write the folder and what the door writes in it, and
// the room left there.
void CheckDoorFolder() {
  std::string missing;
  for (const std::string& name : door.doorFiles) {
    if (!PathExists(ResolvePath(name))) missing += (missing.empty() ? "" : ", ") + name;
  }
  if (door.doorFiles.empty()) {
    // A door with no files of its own has nothing here to report.
  } else if (const std::string elsewhere = DoorFilesMissingText(); !elsewhere.empty()) {
    ReportProblem(elsewhere, "the door finds its files in its working directory; missing here: " + missing);
  } else if (missing.empty()) {
    ReportOk("game files: all " + std::to_string(door.doorFiles.size()) + " in the door folder");
  } else {
    ReportProblem("game files missing from the door folder: " + missing,
                  "run the check (and the door) in the door folder" +
                      (door.setUpProgram.empty() ? std::string() : ", or make it with " + door.setUpProgram));
  }
  if (PathWritable(".")) {
    std::string kept = door.keptFilesText.empty() ? "" : door.keptFilesText + ", ";
    ReportOk("door folder: this user may write it (" + kept + "VANTOR.ERR)");
  } else {
    ReportProblem("door folder: this user may not write it",
                  "give it to the user the BBS runs doors as (" + OwnerHint() + ")");
  }
  CheckWrittenFiles();
  CheckFreeSpace();
}

// The user the check runs as: every permission check below is this user's.
void CheckUser() {
  const std::string who = CurrentUserName() + " (uid " + std::to_string(CurrentUserId()) + ")";
  if (CurrentUserId() == 0) {
    ReportWarning("checked as " + who + ": every permission check passes for root, and a BBS runs "
                  "its doors as its own user",
                  "check as that user: sudo -u USER " + ProgramName() + " --check ...");
  } else {
    ReportOk("checked as " + who);
  }
}

// A configuration and the drop file it names: as written, and as the key
// two names of one file share.
struct NamedDropFile {
  std::string configFilePath;
  std::string asWritten;
  std::string key;
};

// Configurations that name one drop file: their nodes would play as one
// caller, and each would write the other's drop file back.
void CheckDropFilesApart(const std::vector<NamedDropFile>& dropFiles) {
  bool apart = true;
  std::vector<bool> told(dropFiles.size(), false);
  for (size_t i = 0; i < dropFiles.size(); ++i) {
    if (told[i]) continue;
    std::vector<std::string> sharing = {dropFiles[i].configFilePath};
    for (size_t j = i + 1; j < dropFiles.size(); ++j) {
      if (dropFiles[j].key != dropFiles[i].key) continue;
      told[j] = true;
      sharing.push_back(dropFiles[j].configFilePath);
    }
    if (sharing.size() == 1) continue;
    apart = false;
    std::string names;
    for (size_t k = 0; k < sharing.size(); ++k) {
      names += (k == 0 ? "" : k + 1 == sharing.size() ? " and " : ", ") + sharing[k];
    }
    ReportProblem(names + " name the same drop file " + dropFiles[i].asWritten + ": " +
                      std::to_string(sharing.size()) + " nodes would play as one caller",
                  "give each node's configuration its own drop file on line 1" +
                      (door.setUpProgram.empty()
                           ? std::string()
                           : " (" + door.setUpProgram + " --nodes 1-N --dropfile /bbs/node{node}/DOOR.SYS)"));
  }
  if (apart) {
    ReportOk("drop files: each of the " + std::to_string(dropFiles.size()) + " configurations names its own");
  }
}

// Where a configuration's line 1 leads, to compare two: absolute and in
// one letter case, as the door's resolver finds names.
std::string DropFileKey(const std::string& line) {
  std::error_code failure;
  const std::filesystem::path path = std::filesystem::absolute(NameKey(line), failure);
  return failure ? NameKey(line) : path.lexically_normal().string();
}

// One configuration's checks: its lines, then the drop file and what it
// asks for.
void CheckOneConfiguration() {
  lowestLevel.reset();
  lowestLevelLine = 0;
  if (CheckConfiguration()) CheckDropFile();
}

}  // namespace

// Runs every check; 0 when the door would start.
int CheckDoorSetUp() { return CheckDoorSetUps({door.configFilePath}); }

// Every configuration in turn, each with the drop file it names (or the
// one --dropfile gives), then the door folder once.
int CheckDoorSetUps(const std::vector<std::string>& configFilePaths) {
  problems = 0;
  CheckUser();
  const std::string givenDropFile = caller.dropFileLine;
  const std::string givenOrigin = caller.dropFileOrigin;
  std::vector<NamedDropFile> dropFiles;
  for (const std::string& path : configFilePaths) {
    ResetCallerInfo();
    caller.dropFileLine = givenDropFile;
    caller.dropFileOrigin = givenOrigin;
    door.configFilePath = path;
    if (configFilePaths.size() > 1) WriteStandardOutput("== " + path + "\n");
    CheckOneConfiguration();
    if (!caller.dropFileLine.empty() && givenOrigin.empty()) {
      dropFiles.push_back({path, caller.dropFileLine, DropFileKey(caller.dropFileLine)});
    }
  }
  if (configFilePaths.size() > 1) {
    WriteStandardOutput("== the door folder\n");
    if (givenOrigin.empty()) CheckDropFilesApart(dropFiles);
  }
  CheckDoorFolder();
  return problems == 0 ? kExitInOrder : kExitFailure;
}

// The door server's configuration, then the door folder as for a BBS's door.
int CheckDoorServerSetUp() {
  problems = 0;
  const std::string shown = door.configFilePath;
  try {
    ReadDoorServerConfiguration(door.configFilePath);
    ReportOk("server configuration " + shown + ": " + DoorServerSummary());
    if (doorServer.tags.empty() && !doorServer.untaggedBbsName) {
      ReportProblem("server configuration " + shown + ": no BBS is let in",
                    "add a [TAG] section for each BBS you serve, with bbs = its name");
    }
  } catch (const RunTimeError& error) {
    ReportProblem("server configuration " + shown + ": " +
                      (error.reason.empty() ? std::string(error.what()) : error.reason),
                  "mend it as README.md shows (\"A door server for many BBSes\")");
  }
  CheckDoorFolder();
  return problems == 0 ? kExitInOrder : kExitFailure;
}

}  // namespace vantor
