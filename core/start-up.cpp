// Start-up: the command line, the configuration file, the drop file, the
// sysop's terminal, the event traps, the caller's line and both screens.
//
// The command line is the arguments joined by one blank, once the options
// are taken out: --local (-l: standard input and output are the sysop's
// terminal), --dropfile PATH (stands in for configuration line 1, so one
// configuration serves every node), --check, --help and --version. Any other
// argument that starts with "-" is a usage error (exit 2); "--" ends the
// options. On Linux "/" is the path separator, so an IRQ suffix counts only
// at the very end: a last "/" and one character, when the text before it
// names an existing file ("/bbs/slambo.cfg/5") or the "/x" stands apart
// ("slambo.cfg /5"; "/5" alone is the IRQ with no configuration path).
// The configuration file is read whole; the lines after line 4 stay in
// door.configRest for the game. Failures before the sysop's terminal is
// opened for the run open it first, so a sysop starting the door by hand
// sees why it stopped; before the drop file says where the caller is,
// standard input and output count as the sysop's only with --local (under a
// BBS they are the caller's pty). Every failure also leaves one line for
// the sysop naming the file as the sysop wrote it, and the screens pause
// only where a sysop's terminal shows them. That line goes to standard
// error unless standard error is the caller's line (a BBS that runs the
// door on a pty gives it all three), when it goes to VANTOR.ERR, and the
// caller reads only that the door cannot start; the system log has it
// either way. The set-up check (--check) is in set-up-check.cpp.
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>

namespace vantor {

DoorSettings door;

// The door's identity and configuration cleared.
void ResetDoorSettings() { door = DoorSettings{}; }

namespace {

constexpr int kLowestSystemMajor = 3;

// Flow kind 2: RTS/CTS hardware handshake; speed 0 keeps the BBS's settings.
constexpr int kDataBits = 8;
constexpr int kNoParity = 0;
constexpr long kKeepSpeed = 0;
constexpr int kHardwareFlow = 2;

// True once StartDoor has opened the sysop's terminal (for the run or for a
// failure message).
bool consoleOpened = false;

// Opens the sysop's terminal for a failure message (once), before the call
// is known.
void OpenConsoleForMessage() {
  if (consoleOpened) return;
  consoleOpened = true;
  ConsoleOpenForCall(kCallNotKnown);
}

// What standard error was found to be at the last routing: a standard
// error that is no line at all (a file, a pipe) stays one for the run, so
// it is not looked at again.
StandardErrorRole errorRole = StandardErrorRole::AnotherLine;

// Where the sysop's lines go for the call on `linePort` (0 local, below 0
// not known yet): away from standard error when it is the caller's line.
// With --local and no caller's line, standard input and output, and so a
// standard error that is the same terminal, are the sysop's.
void RouteSysopLines(int linePort, bool localStdio) {
  if (errorRole != StandardErrorRole::NoLine) errorRole = StandardErrorRoleFor(linePort);
  bool callers = errorRole == StandardErrorRole::CallersLine;
  if (localStdio && linePort <= 0) callers = false;
  if (ConsoleIsStandardError()) callers = false;
  SendSysopLinesTo(callers ? kErrorLogName : "");
}

// Gives the terminal back, leaves the sysop's line on standard error and
// ends a door that could not start.
[[noreturn]] void EndStartUp(std::string_view sysopLine) {
  ConsoleClose();
  PrintProgramError(sysopLine);
  EndProgram(kExitFailure);
}

// Clears the whole local screen in white on black.
void ClearLocalScreen() {
  ScreenSetWindow(1, kScreenRows);
  ScreenSetColor(7, 0);
  ScreenClearWindow();
}

// One line on the local screen only.
void PrintLocalLine(std::string_view text) {
  ScreenPrint(text);
  ScreenNewLine();
}

// The system is older than version 3: the message, 5 s, the end.
[[noreturn]] void EndForOldSystem() {
  OpenConsoleForMessage();
  ScreenBell();
  ClearLocalScreen();
  ScreenNewLine();
  PrintLocalLine("This program requires the use of DOS 3.x and above!!");
  ScreenBell();
  WaitSecondsOnSysopScreen(5);
  EndStartUp("this system is too old for the door");
}

// No configuration path: the big ERROR! and its line, 5 s, the end.
[[noreturn]] void EndWithoutConfigPath() {
  OpenConsoleForMessage();
  ClearLocalScreen();
  ScreenBell();
  DrawBigText("ERROR!", "", 8, 20, ColorAttribute(12, 0));
  ScreenMoveCursor(20, 20);
  ScreenPrint("No Configuration file has been specified!");
  WaitSecondsOnSysopScreen(5);
  EndStartUp("no configuration file is named on the command line (" + ProgramName() +
             " --help shows how to call the door)");
}

// A drop-file path of no known kind: the three lines, 2 s, the end.
[[noreturn]] void EndWithConfigurationError() {
  OpenConsoleForMessage();
  ScreenBell();
  ScreenNewLine();
  PrintLocalLine("Configuration error!  You must specify the path to one of the following:");
  PrintLocalLine("USER.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
  PrintLocalLine("DORINFOx.DEF, SFDOORS.DAT or CHAIN.TXT.");
  WaitSecondsOnSysopScreen(2);
  EndStartUp(PathForSysop(caller.dropFileLine) +
             ": no drop file of a known kind (the name must end in DOOR.SYS, DOOR32.SYS, "
             "PCBOARD.SYS, USERS.SYS, CALLINFO.BBS, CHAIN.TXT, SFDOORS.DAT, USERINFO.DAT or hold "
             "DORINFO)");
}

// Lines 1-4 of the configuration file; the rest is kept open for the game.
void ReadConfiguration() {
  std::vector<std::string> lines = ReadConfigurationLines(door.configFilePath);
  if (lines.size() < kFrameworkConfigLines) {
    ThrowFileProblem(kErrInputPastEnd, door.configFilePath,
                     std::to_string(lines.size()) + " lines, 4 needed (drop file, BBS name, "
                     "sysop's first and last name)");
  }
  TakeDropFileLine(lines);
  door.bbsName = Trim(lines[1]);
  door.sysopFullName = Trim(lines[2]) + " " + Trim(lines[3]);
  door.configRest.assign(lines.begin() + kFrameworkConfigLines, lines.end());
  door.configOpen = true;
}

// A local call that nobody could play: no sysop's terminal is named and
// there is no caller's line. One line for the sysop, nothing drawn. The
// drop file came from a BBS, so the way out named is never --local or
// stdio (under a BBS standard input and output are a caller's): it is the
// drop file that must say where the caller is.
[[noreturn]] void EndWithoutPlayer() {
  std::string text = PathForSysop(caller.dropFilePath) + " says a local call (" +
                     LocalCallHint(caller.dropFileKind == DropFileKind::Door32Sys) + ")";
  PrintProgramError(text);
  EndProgram(kExitFailure);
}

// A command line the door cannot use: one line on standard error, exit 2.
[[noreturn]] void EndWithUsageError(const std::string& problem) {
  PrintProgramError(problem + " (" + ProgramName() + " --help shows the options)");
  EndProgram(kExitUsage);
}

// Prints `text` on standard output and ends in order.
[[noreturn]] void EndWithText(const std::string& text) {
  WriteStandardOutput(text);
  EndProgram(kExitInOrder);
}

// The sysop's own spelling of `path` and where it was named: the drop file
// and the files beside it as the drop files know them, and the
// configuration file.
SysopName FindSysopName(std::string_view path) {
  const std::string key = NameKey(path);
  const bool isDropFile = !caller.dropFileLine.empty() && NameKey(caller.dropFileLine) == key;
  if (!isDropFile && !door.configFilePath.empty() && NameKey(door.configFilePath) == key) {
    return {door.configFilePath, "configuration file"};
  }
  if (!isDropFile) {
    for (const auto& [asWritten, origin] : door.namedFiles) {
      if (NameKey(Trim(asWritten)) == key) return {Trim(asWritten), origin};
    }
  }
  return DropFileNameForSysop(path);
}

// The door's files missing from the working directory, said once at start
// where the sysop reads it: not on a terminal that is also standard input
// or output unless the sysop named it (--local, VANTOR_CONSOLE=stdio), for
// under a BBS that terminal is the caller's. --check says the same.
void WarnOfDoorFilesElsewhere() {
  const std::string text = DoorFilesMissingText();
  if (text.empty()) return;
  if (StandardErrorIsInputTerminal() && ConsoleNamed() != "stdio") return;
  PrintProgramError(text);
}

// The configurations --check looks over: several words that do not name one
// file together (slambo*.cfg as the shell gives it) are one each.
std::vector<std::string> CheckedConfigurations(const CommandLine& commandLine) {
  if (commandLine.words.size() < 2) return {commandLine.configFilePath};
  const std::string joined = ResolvePath(commandLine.configFilePath);
  if (PathExists(joined) && !IsDirectory(joined)) return {commandLine.configFilePath};
  return commandLine.words;
}

// Splits `argument` of the form --name=value; false when it is not one.
bool SplitOptionValue(const std::string& argument, std::string_view name, std::string& value) {
  if (argument.size() <= name.size() || argument.compare(0, name.size(), name) != 0 ||
      argument[name.size()] != '=') {
    return false;
  }
  value = argument.substr(name.size() + 1);
  return true;
}

// A door server's call: its configuration, the RLogin start-up, the
// caller's line and the screens. Standard input and output are the
// connection, so the sysop's terminal is only ever one that is named.
void StartServerDoor() {
  try {
    ReadDoorServerConfiguration(door.configFilePath);
    StartServerCall();
    caller.isLocal = 0;
    consoleOpened = true;
    ConsoleOpen(true);
    BindEventTraps();
    OpenCallerLine();
    ClearScreen();
    SetDoorStarting(false);
  } catch (const RunTimeError& error) {
    if (!consoleOpened) {
      consoleOpened = true;
      ConsoleOpen(true);  // never standard input and output: they are the connection
    }
    OnFrameworkError(error);
  }
}

// StartDoor's steps in their order; the configuration, the drop file and
// the line inside the core's trap.
void RunStartDoor(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    door.commandLine += (i == 0 ? "" : " ") + arguments[i];
  }
  CommandLine commandLine = ParseCommandLine(arguments);
  // Asked at a shell (--check, --help, --version), standard error is the
  // sysop's; otherwise it may be a caller's until the drop file says.
  if (!commandLine.check && !commandLine.help && !commandLine.version) {
    RouteSysopLines(kCallNotKnown, commandLine.localConsole);
  }
  if (!commandLine.usageError.empty()) EndWithUsageError(commandLine.usageError);
  if (commandLine.help) EndWithText(UsageText());
  if (commandLine.version) {
    EndWithText(ProgramName() + " " + door.releaseVersion + " (" + door.doorName + door.doorVersion +
                ", a door on the Vantor framework)\n");
  }
  door.configFilePath = commandLine.configFilePath;
  door.portIrq = commandLine.portIrq;
  ConsoleNameLocalStdio(commandLine.localConsole);
  if (commandLine.dropFile) {
    caller.dropFileLine = Trim(*commandLine.dropFile);
    caller.dropFileOrigin = "--dropfile";
  }
  if (commandLine.check) {
    if (door.configFilePath.empty()) EndWithUsageError("--check needs the configuration file");
    EndProgram(commandLine.rlogin ? CheckDoorServerSetUp()
                                  : CheckDoorSetUps(CheckedConfigurations(commandLine)));
  }

  InstallSignalHandlers();
  int major = 0;
  int minor = 0;
  SystemVersion(major, minor);
  CheckSystemVersion(major);

  timing.timeAdjust = 0;
  MarkDoorStart();
  input.lastKeyTime = NowSeconds();
  caller.userInfoWriteBack = 0;

  if (door.configFilePath.empty()) EndWithoutConfigPath();
  if (commandLine.rlogin) {
    StartServerDoor();
    return;
  }

  try {
    ReadConfiguration();
    WarnOfDoorFilesElsewhere();
    DropFileKind kind = DropFileKindForPath(caller.dropFilePath);
    if (kind == DropFileKind::None) EndWithConfigurationError();
    ArmDropFileTraps();
    ReadDropFile(kind, caller.dropFilePath);

    caller.isLocal = CallerIsLocal() ? 1 : 0;
    bool remote = caller.isLocal == 0;
    int linePort = remote ? caller.comPort : 0;
    RouteSysopLines(linePort, commandLine.localConsole);
    if (!consoleOpened) {
      consoleOpened = true;
      // Only an open sysop's terminal can change where the lines go.
      if (ConsoleOpenForCall(linePort)) RouteSysopLines(linePort, commandLine.localConsole);
    }
    if (!remote && !KeyboardHasSysop()) EndWithoutPlayer();
    BindEventTraps();
    if (remote) OpenCallerLine();
    SetDoorStarting(false);  // from here a failure's caller sentence goes on the line
    ClearScreen();
  } catch (const RunTimeError& error) {
    OpenConsoleForMessage();
    OnFrameworkError(error);
  }
}

}  // namespace

// Takes the options out and splits the rest into the configuration path
// and the port IRQ.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  std::string joined;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    std::string value;
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      joined += (joined.empty() ? "" : " ") + argument;
      result.words.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--local" || argument == "-l") {
      result.localConsole = true;
    } else if (argument == "--check") {
      result.check = true;
    } else if (argument == "--rlogin") {
      result.rlogin = true;
    } else if (argument == "--help" || argument == "-h") {
      result.help = true;
    } else if (argument == "--version") {
      result.version = true;
    } else if (SplitOptionValue(argument, "--dropfile", value)) {
      result.dropFile = value;
    } else if (argument == "--dropfile") {
      if (i + 1 == arguments.size() || Trim(arguments[i + 1]).empty()) {
        if (result.usageError.empty()) result.usageError = "--dropfile needs the path of the drop file";
        continue;
      }
      result.dropFile = arguments[++i];
    } else if (result.usageError.empty()) {
      result.usageError = "unknown option " + argument;
    }
  }
  if (result.dropFile && Trim(*result.dropFile).empty() && result.usageError.empty()) {
    result.usageError = "--dropfile needs the path of the drop file";
  }
  if (result.rlogin && result.usageError.empty()) {
    // The connection is standard input and output: neither the sysop's
    // terminal nor a drop file's caller can be.
    if (result.localConsole) result.usageError = "--rlogin and --local exclude each other";
    if (result.dropFile) result.usageError = "--rlogin takes no drop file";
  }
  if (result.rlogin && Trim(joined).empty() && result.usageError.empty()) {
    result.usageError = "--rlogin needs the server's configuration file";
  }
  std::string text = Trim(joined);
  result.configFilePath = text;
  if (text.size() < 2 || text[text.size() - 2] != '/') return result;

  std::string before = text.substr(0, text.size() - 2);
  char irq = text.back();
  // "/x" as the whole command line stands apart too: the IRQ, and no path.
  bool standsApart = before.empty() || before.back() == ' ';
  std::string trimmedBefore = Trim(before);
  bool namesFile = false;
  if (!standsApart && !trimmedBefore.empty()) {
    std::string resolved = ResolvePath(trimmedBefore);
    namesFile = PathExists(resolved) && !IsDirectory(resolved);
  }
  if (!standsApart && !namesFile) return result;
  result.configFilePath = trimmedBefore;
  result.portIrq = int16_t(irq >= '0' && irq <= '9' ? irq - '0' : 0);
  return result;
}

// Why a local call is one and what mends it, for the sysop: BBS-neutral,
// and never --local or stdio, which are the caller's under a BBS.
std::string LocalCallHint(bool door32) {
  std::string hint = "no sysop's terminal is named, so nobody could play it; a local game needs "
                     "VANTOR_CONSOLE naming the machine's own terminal (a /dev/ttyN)";
  if (door32) {
    return hint + ". A BBS that runs the door on standard input and output and writes DOOR32.SYS "
                  "with comm type 0 for its callers (Synchronet's Standard I/O) says nothing of the "
                  "caller's line there: name the DOOR.SYS it writes instead, or let it hand the door "
                  "the caller's socket (its Socket I/O, comm type 2)";
  }
  return hint + ". For a caller's call, the BBS must name the caller's line in the drop file (a COM "
                "port), not LOCAL or COM0";
}

// What --help prints.
std::string UsageText() {
  const std::string name = ProgramName();
  return "Usage: " + name + " [--local] [--dropfile PATH] CONFIG [/IRQ]\n"
         "       " + name + " --check CONFIG... [--dropfile PATH]\n"
         "       " + name + " [--check] --rlogin SERVER-CONFIG\n"
         "Runs the door for the caller that the BBS's drop file describes. CONFIG is\n"
         "the door's configuration file; its line 1 names the drop file, whose name\n"
         "gives its kind.\n"
         "\n"
         "  -l, --local       this terminal (standard input and output) is the sysop's:\n"
         "                    a local game; never under a BBS, where they are the\n"
         "                    caller's\n"
         "      --dropfile PATH\n"
         "                    the drop file, in place of configuration line 1 (one\n"
         "                    configuration for every node, with the path the BBS\n"
         "                    puts on the command line)\n"
         "      --check       look the set-up over without a caller: one line per\n"
         "                    check, exit 0 when the door would start; several\n"
         "                    configurations (" + name + "*.cfg) are checked one by one\n"
         "                    and against each other\n"
         "      --rlogin      a door server: standard input and output are one RLogin\n"
         "                    connection (socket activation or inetd); SERVER-CONFIG\n"
         "                    gives the callers' minutes and level and the BBS tags\n"
         "                    let in\n"
         "  -h, --help        this text\n"
         "      --version     the door's version\n"
         "  /IRQ              a serial port's IRQ digit (no effect on Linux)\n"
         "\n"
         "Environment: VANTOR_CONSOLE (the sysop's terminal: a tty path, stdio or\n"
         "none), VANTOR_COM1..4 (the caller's line: stdio, a serial device or fd:N),\n"
         "VANTOR_CHARSET (utf8, cp437 or ascii).\n"
         "Exit status: 0 the door ended in order (or --check found nothing wrong),\n"
         "1 it could not start or a failure ended it (standard error and VANTOR.ERR\n"
         "say why), 2 a bad command line.\n";
}

// When the door's own files are not in the working directory: the first of
// them that is missing, the working directory, and the configuration's
// folder when that holds it. One look at one name when all is well (the
// folder is searched for another spelling only when the name is missing).
std::string DoorFilesMissingText() {
  if (door.doorFiles.empty()) return "";
  const std::string& name = door.doorFiles.front();
  if (PathExists(name) || PathExists(ResolvePath(name))) return "";
  std::error_code failure;
  const std::filesystem::path here = std::filesystem::current_path(failure);
  std::string text = name + " is not in the working directory " + here.string();
  std::filesystem::path configFolder =
      std::filesystem::absolute(ResolvePath(door.configFilePath), failure).parent_path().lexically_normal();
  const std::string inConfigFolder = (configFolder / name).string();
  if (!failure && configFolder != here &&
      (PathExists(inConfigFolder) || PathExists(ResolvePath(inConfigFolder)))) {
    return text + "; the door's files are in " + configFolder.string() +
           " (the configuration's folder): start the door there";
  }
  return text + ": start the door in its folder" +
         (door.setUpProgram.empty() ? "" : " (" + door.setUpProgram + " makes one)");
}

// Line 1 names the drop file unless --dropfile stands in for it.
void TakeDropFileLine(const std::vector<std::string>& lines) {
  if (caller.dropFileOrigin.empty()) {
    caller.dropFileLine = Trim(lines[0]);
    caller.dropFileOrigin = "configuration line 1";
  }
  caller.dropFilePath = UpperCase(caller.dropFileLine);
}

// Kept for messages; a name given twice keeps its first origin.
void NameFileForSysop(std::string_view asWritten, std::string origin) {
  door.namedFiles.emplace_back(std::string(asWritten), std::move(origin));
}

// The sysop's spelling of a path the door names.
std::string PathAsWritten(std::string_view path) { return FindSysopName(path).asWritten; }

// The sysop's spelling and where it was named.
std::string PathForSysop(std::string_view path) { return FindSysopName(path).WithOrigin(); }

// Ends the program with its message when the system is older than version 3.
void CheckSystemVersion(int major) {
  if (major < kLowestSystemMajor) EndForOldSystem();
}

// Starts the door; ends the program itself when it cannot start.
void StartDoor(const std::vector<std::string>& arguments) {
  consoleOpened = false;
  errorRole = StandardErrorRole::AnotherLine;
  SetDoorStarting(true);
  RunStartDoor(arguments);
}

// Opens the caller's COM port on its line as the serial kit expects.
void OpenCallerLine() {
  SerialGatherSends(true);  // one write for what goes out between two waits
  SerialOpen(caller.comPort, door.portIrq, kDataBits, kNoParity, kKeepSpeed, kHardwareFlow);
}

// The game has read its configuration lines.
void CloseConfigFile() {
  door.configOpen = false;
  door.configRest.clear();
}

}  // namespace vantor
