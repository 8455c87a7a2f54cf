// Start-up: the command line, the configuration file, the drop file, the
// sysop's terminal, the event traps, the caller's line and both screens.
//
// The command line is the arguments joined by one blank, once --local (-l:
// standard input and output are the sysop's terminal) is taken out. On Linux
// "/" is the path separator, so an IRQ suffix counts only at the very end: a last "/"
// and one character, when the text before it names an existing file
// ("/bbs/slambo.cfg/5") or the "/x" stands apart ("slambo.cfg /5").
// The configuration file is read whole; the lines after line 4 stay in
// door.configRest for the game. Failures before the sysop's terminal is
// opened for the run open it first, so a sysop starting the door by hand
// sees why it stopped.
#include <string>

#include "console/console.h"
#include "core/core.h"
#include "dropfiles/dropfiles.h"

DoorSettings door;

// The door's identity and configuration cleared.
void ResetDoorSettings() { door = DoorSettings{}; }

namespace {

constexpr int kLowestSystemMajor = 3;
constexpr int kFrameworkConfigLines = 4;

// Flow kind 2: RTS/CTS hardware handshake; speed 0 keeps the BBS's settings.
constexpr int kDataBits = 8;
constexpr int kNoParity = 0;
constexpr long kKeepSpeed = 0;
constexpr int kHardwareFlow = 2;

// True once StartDoor has opened the sysop's terminal (for the run or for a
// failure message).
bool consoleOpened = false;

// Opens the sysop's terminal for a failure message (once).
void OpenConsoleForMessage() {
  if (consoleOpened) return;
  consoleOpened = true;
  ConsoleOpen(false);
}

// Gives the terminal back and ends a door that could not start.
[[noreturn]] void EndStartUp() {
  ConsoleClose();
  EndProgram(1);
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
  WaitSeconds(5);
  EndStartUp();
}

// No configuration path: the big ERROR! and its line, 5 s, the end.
[[noreturn]] void EndWithoutConfigPath() {
  OpenConsoleForMessage();
  ClearLocalScreen();
  ScreenBell();
  DrawBigText("ERROR!", "", 8, 20, ColorAttribute(12, 0));
  ScreenMoveCursor(20, 20);
  ScreenPrint("No Configuration file has been specified!");
  WaitSeconds(5);
  EndStartUp();
}

// A drop-file path of no known kind: the three lines, 2 s, the end.
[[noreturn]] void EndWithConfigurationError() {
  OpenConsoleForMessage();
  ScreenBell();
  ScreenNewLine();
  PrintLocalLine("Configuration error!  You must specify the path to one of the following:");
  PrintLocalLine("USER.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
  PrintLocalLine("DORINFOx.DEF, SFDOORS.DAT or CHAIN.TXT.");
  WaitSeconds(2);
  EndStartUp();
}

// Lines 1-4 of the configuration file; the rest is kept open for the game.
void ReadConfiguration() {
  std::vector<std::string> lines = ReadTextLines(ResolvePath(door.configFilePath));
  if (lines.size() < kFrameworkConfigLines) {
    ThrowRunTimeError(kErrInputPastEnd, door.configFilePath + ": fewer than four lines");
  }
  door.dropFileLine = Trim(lines[0]);
  caller.dropFilePath = UpperCase(door.dropFileLine);
  door.bbsName = Trim(lines[1]);
  door.sysopFullName = Trim(lines[2]) + " " + Trim(lines[3]);
  door.configRest.assign(lines.begin() + kFrameworkConfigLines, lines.end());
  door.configOpen = true;
}

// A local call that nobody could play: no sysop's terminal is named and
// there is no caller's line. One line for the sysop, nothing drawn.
[[noreturn]] void EndWithoutPlayer() {
  std::string text = door.dropFileLine + " says a local call, and no sysop's terminal is named "
                     "(VANTOR_CONSOLE, or --local): nobody could play";
  if (caller.dropFileKind == DropFileKind::Door32Sys) {
    text += ". A BBS that writes DOOR32.SYS with comm type 0 for its remote callers: "
            "name its CHAIN.TXT or DORINFO1.DEF instead";
  }
  PrintProgramError(text);
  EndProgram(1);
}

// StartDoor's steps in their order; the configuration, the drop file and
// the line inside the core's trap.
void RunStartDoor(const std::vector<std::string>& arguments) {
  InstallSignalHandlers();
  int major = 0;
  int minor = 0;
  SystemVersion(major, minor);
  CheckSystemVersion(major);

  timing.timeAdjust = 0;
  MarkDoorStart();
  input.lastKeyTime = NowSeconds();
  caller.userInfoWriteBack = 0;

  for (size_t i = 0; i < arguments.size(); ++i) {
    door.commandLine += (i == 0 ? "" : " ") + arguments[i];
  }
  CommandLine commandLine = ParseCommandLine(arguments);
  door.configFilePath = commandLine.configFilePath;
  door.portIrq = commandLine.portIrq;
  ConsoleNameLocalStdio(commandLine.localConsole);
  if (door.configFilePath.empty()) EndWithoutConfigPath();

  try {
    ReadConfiguration();
    DropFileKind kind = DropFileKindForPath(caller.dropFilePath);
    if (kind == DropFileKind::None) EndWithConfigurationError();
    ReadDropFile(kind);

    caller.isLocal = caller.connectSpeed == "LOCAL" ? 1 : 0;
    bool remote = caller.isLocal == 0;
    if (!consoleOpened) {
      consoleOpened = true;
      ConsoleOpen(remote && SerialLineIsStdio(caller.comPort));
    }
    if (!remote && !KeyboardHasSysop()) EndWithoutPlayer();
    BindEventTraps();
    if (remote) OpenCallerLine();
    ClearScreen();
  } catch (const RunTimeError& error) {
    OpenConsoleForMessage();
    OnFrameworkError(error);
  }
}

}  // namespace

// Splits the command line into the configuration path and the port IRQ.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  std::string joined;
  for (const std::string& argument : arguments) {
    if (argument == "--local" || argument == "-l") {
      result.localConsole = true;
      continue;
    }
    joined += (joined.empty() ? "" : " ") + argument;
  }
  std::string text = Trim(joined);
  result.configFilePath = text;
  if (text.size() < 2 || text[text.size() - 2] != '/') return result;

  std::string before = text.substr(0, text.size() - 2);
  char irq = text.back();
  bool standsApart = !before.empty() && before.back() == ' ';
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

// Ends the program with its message when the system is older than version 3.
void CheckSystemVersion(int major) {
  if (major < kLowestSystemMajor) EndForOldSystem();
}

// Starts the door; ends the program itself when it cannot start.
void StartDoor(const std::vector<std::string>& arguments) {
  consoleOpened = false;
  RunStartDoor(arguments);
}

// Opens the caller's COM port on its line as the serial kit expects.
void OpenCallerLine() {
  SerialOpen(caller.comPort, door.portIrq, kDataBits, kNoParity, kKeepSpeed, kHardwareFlow);
}

// The game has read its configuration lines.
void CloseConfigFile() {
  door.configOpen = false;
  door.configRest.clear();
}
