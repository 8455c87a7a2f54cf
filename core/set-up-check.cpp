// The set-up check (--check): everything a first call needs, looked over
// without a caller, so that the sysop mends it before a caller finds it.
//
// Each check prints one line on standard output: "OK" or "PROBLEM", what
// was checked, and for a problem how to mend it. The checks are those of a
// start-up in its order (the configuration's lines, the drop file, the
// game's files, what the door writes, the sysop's terminal and the
// caller's line), run in the current folder as the BBS runs the door. The
// drop file is read by its real reader; nothing is written and no line is
// opened (a terminal VANTOR_CONSOLE names is opened and closed at once, to
// ask whether it is one).
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <vantor/core.h>
#include <vantor/dropfiles.h>

namespace vantor {

namespace {

struct KindFacts {
  DropFileKind kind;
  const char* name;
  int64_t minimumBytes;  // below this the reader ends the door ("Error reading")
};

constexpr KindFacts kKindFacts[] = {
    {DropFileKind::DoorSys, "DOOR.SYS", kShortDropFileBytes},
    {DropFileKind::Door32Sys, "DOOR32.SYS", 0},
    {DropFileKind::PcboardSys, "PCBOARD.SYS", kPcboardSysBytes},
    {DropFileKind::UsersSys, "USERS.SYS", 0},
    {DropFileKind::CallInfoBbs, "CALLINFO.BBS", kShortDropFileBytes},
    {DropFileKind::ChainTxt, "CHAIN.TXT", 0},
    {DropFileKind::DorInfoDef, "DORINFOx.DEF", kShortDropFileBytes},
    {DropFileKind::SfdoorsDat, "SFDOORS.DAT", 0},
    {DropFileKind::UserinfoDat, "USERINFO.DAT", 0},
};

// The facts of a kind; nullptr for None.
const KindFacts* FactsOf(DropFileKind kind) {
  for (const KindFacts& facts : kKindFacts) {
    if (facts.kind == kind) return &facts;
  }
  return nullptr;
}

// The problems found so far.
int problems = 0;

// One line for a check that passed.
void ReportOk(const std::string& text) { WriteStandardOutput("OK       " + text + "\n"); }

// A problem and, indented below it, how to mend it.
void ReportProblem(const std::string& text, const std::string& mend) {
  ++problems;
  WriteStandardOutput("PROBLEM  " + text + "\n         " + mend + "\n");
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
    lines = ReadTextLines(path, kConfigLineLimit);
  } catch (const RunTimeError& error) {
    ReportProblem("configuration file " + door.configFilePath + ": " + error.reason,
                  std::string("name the door's configuration file") +
                      (door.setUpProgram.empty() ? "" : " (" + door.setUpProgram + " writes one)") +
                      "; run the check in the door folder for a relative path");
    return false;
  }
  if (lines.size() < 4) {
    ReportProblem("configuration file " + door.configFilePath + ": " + std::to_string(lines.size()) +
                      " lines, 4 needed",
                  "lines 1-4 are the drop file, the BBS name and the sysop's first and last name");
    return false;
  }
  std::vector<std::string> rest(lines.begin() + 4, lines.end());
  if (SettingFieldCount(rest) < static_cast<size_t>(std::max(door.settingFieldCount, 0))) {
    ReportProblem("configuration file " + door.configFilePath + ": the door's settings after line 4 "
                      "are missing or short",
                  door.settingsText);
    return false;
  }
  if (caller.dropFileOrigin.empty()) {
    caller.dropFileLine = Trim(lines[0]);
    caller.dropFileOrigin = "configuration line 1";
  }
  ReportOk("configuration file " + door.configFilePath + ": BBS " + Trim(lines[1]) + ", sysop " +
           Trim(lines[2]) + " " + Trim(lines[3]));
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
  if (caller.connectSpeed == "LOCAL" || caller.comPort == 0) {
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
  const bool local = caller.connectSpeed == "LOCAL" || caller.comPort == 0;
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
  caller.dropFilePath = UpperCase(caller.dropFileLine);
  DropFileKind kind = DropFileKindForPath(caller.dropFilePath);
  const KindFacts* facts = FactsOf(kind);
  if (facts == nullptr) {
    ReportProblem("drop file " + shown + ": no known kind",
                  "the name must end in DOOR.SYS, DOOR32.SYS, PCBOARD.SYS, USERS.SYS, CALLINFO.BBS, "
                  "CHAIN.TXT, SFDOORS.DAT, USERINFO.DAT or hold DORINFO");
    return;
  }
  const std::string resolved = DropFileOnDisk(caller.dropFilePath);
  const std::string mend = "the BBS writes it while a caller is in the door: name the path it writes for "
                           "this node on configuration line 1, or give it with --dropfile";
  if (!PathExists(resolved)) {
    ReportProblem("drop file " + shown + ", a " + facts->name + ": No such file or directory", mend);
    return;
  }
  try {
    if (FileLength(resolved) < facts->minimumBytes) {
      ReportProblem("drop file " + shown + ", a " + facts->name + ": shorter than " +
                        std::to_string(facts->minimumBytes) + " bytes, so it describes no caller",
                    mend);
      return;
    }
    ReadDropFile(kind);
  } catch (const RunTimeError& error) {
    const std::string where = error.fileLine > 0 ? "line " + std::to_string(error.fileLine) + ": " : "";
    ReportProblem("drop file " + PathForSysop(error.path.empty() ? caller.dropFilePath : error.path) +
                      ", a " + facts->name + ": " + where + (error.path.empty() ? error.what() : error.reason),
                  mend);
    return;
  }
  const bool local = caller.connectSpeed == "LOCAL";
  ReportOk("drop file " + shown + ", a " + facts->name + ": caller " + caller.userName + ", level " +
           std::to_string(caller.securityLevel) + ", " + std::to_string(caller.timeLeft) +
           " minutes left, " +
           (local ? std::string("a local call") : "COM" + std::to_string(caller.comPort) + " at " +
                                                       caller.connectSpeed));
  if (PathWritable(resolved) && PathWritable(FolderOf(resolved))) {
    ReportOk("drop file " + shown + ": this user may write it back");
  } else {
    ReportProblem("drop file " + shown + ": this user may not write it or its folder",
                  "run the door as the user the BBS runs doors as, or give that user the folder");
  }
  CheckCallerLine();
  CheckSysopTerminal();
}

// The game's own files in the door folder (no line for a door that names
// none), and that the door may write there.
void CheckDoorFolder() {
  std::string missing;
  for (const std::string& name : door.doorFiles) {
    if (!PathExists(ResolvePath(name))) missing += (missing.empty() ? "" : ", ") + name;
  }
  if (door.doorFiles.empty()) {
    // A door with no files of its own has nothing here to report.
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
                  "give it to the user the BBS runs doors as (" +
                      (door.setUpProgram.empty() ? std::string("chown -R USER on the folder")
                                                 : door.setUpProgram + " --owner USER") +
                      ")");
  }
}

}  // namespace

// Runs every check; 0 when the door would start.
int CheckDoorSetUp() {
  problems = 0;
  if (CheckConfiguration()) CheckDropFile();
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
