// The error trap: a run-time failure is shown to the sysop in words on the
// local screen, appended to VANTOR.ERR with its number, location code, date
// and time, and ends the program at once, without writing the drop file
// back and without a word to the caller.
//
// Each module's trap catches RunTimeError at its entry points: the framework
// core's trap is OnFrameworkError (a banner first), the others call
// ReportErrorAndEnd directly. The error numbers come from the platform's
// errno mapping; LeaveDoor writes the short log form itself.
//
// Besides the screen and the log, every failure leaves one line on standard
// error (the BBS's log, or the sysop's terminal when started by hand): the
// program, the file as the sysop wrote it and where, and the reason. The
// screen's pauses happen only where a sysop's terminal shows them.
#include <string>
#include <string_view>

#include "console/console.h"
#include "dropfiles/dropfiles.h"

namespace {

struct ErrorEntry {
  int number;
  std::string_view message;
};

// The log's vocabulary, capitals exactly as the sysop has always seen them.
// Numbers of the program's own faults stay in the table although this door
// cannot produce them.
constexpr ErrorEntry kErrorMessages[] = {
    {1, "NEXT without FOR"},
    {2, "Syntax Error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal Function Call"},
    {6, "Overflow"},
    {7, "Out of Memory"},
    {9, "Subscript out of range"},
    {10, "Duplicate Definition"},
    {11, "Division by Zero"},
    {13, "Type Mismatch"},
    {14, "Out of String Space"},
    {24, "Device Timeout"},
    {26, "FOR without NEXT"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {50, "FIELD overflow"},
    {52, "Bad File Number"},
    {53, "File not found"},
    {54, "Bad File Mode"},
    {55, "File already OPEN"},
    {57, "Device I/O Error"},
    {58, "File Already Exists"},
    {61, "Disk Full"},
    {62, "Input Past End"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};

constexpr int kBannerSeconds = 5;   // the "ERROR!" banner, unless a key is pressed
constexpr int kMessageSeconds = 2;  // between the two bells
constexpr int kBannerRow = 8;
constexpr int kBannerCol = 15;
constexpr int64_t kLineWaitMilliseconds = 100;  // see PauseForLocalKey

// True once the sysop has pressed a key (any key, trapped ones too).
bool TakeLocalKey() {
  KeyboardPoll();
  bool pressed = false;
  while (KeyboardReadKey()) pressed = true;
  while (KeyboardTakeTrapped()) pressed = true;
  return pressed;
}

// Waits up to `seconds`, or until a key on the local keyboard, or until
// SIGHUP or SIGTERM asks the door to end; no event is served. While the
// caller's line has something pending (bytes nobody reads now, a lost
// carrier) a wait for activity would return at once, so the wait then goes
// in short sleeps instead of spinning.
void PauseForLocalKey(int seconds) {
  if (!KeyboardHasSysop()) return;  // nobody sees the banner
  double deadline = MonotonicSeconds() + seconds;
  while (!TakeLocalKey() && !TerminationRequested()) {
    double left = deadline - MonotonicSeconds();
    if (left <= 0) return;
    auto milliseconds = int64_t(left * 1000.0 + 0.5);
    if (milliseconds < 1) milliseconds = 1;
    if (SerialBytesWaiting() > 0 || SerialCarrierLost()) {
      SleepMilliseconds(milliseconds < kLineWaitMilliseconds ? milliseconds : kLineWaitMilliseconds);
    } else {
      WaitForActivity(milliseconds);
    }
  }
}

}  // namespace

std::string ErrorMessage(int number) {
  for (const ErrorEntry& entry : kErrorMessages) {
    if (entry.number == number) return std::string(entry.message);
  }
  return "Undefined error";
}

// The framework core's trap: the big "ERROR!" banner for 5 seconds (a local
// key ends the pause), then the report.
void OnFrameworkError(const RunTimeError& error) {
  ScreenSetColor(7, 0);
  ScreenClearWindow();
  DrawBigText("ERROR!", "", kBannerRow, kBannerCol, ColorAttribute(12, 0));
  ConsoleRender();
  PauseForLocalKey(kBannerSeconds);
  ReportErrorAndEnd(error);
}

// The sysop's line for a failure: the file and the reason when it is about
// a file, else the message and the detail.
std::string FailureText(const RunTimeError& error) {
  if (!error.path.empty()) return PathForSysop(error.path) + ": " + error.reason;
  std::string text = ErrorMessage(error.number);
  if (*error.what() != '\0') text += std::string(" (") + error.what() + ")";
  return text;
}

// The report of a caught failure, with its line on standard error.
void ReportErrorAndEnd(const RunTimeError& error) {
  ReportErrorAndEnd(error.number, error.line, FailureText(error));
}

void ReportErrorAndEnd(int number, int line) { ReportErrorAndEnd(number, line, ErrorMessage(number)); }

// The door has not opened the sysop's terminal yet; the message must be seen.
void OnDropFileReadError(const RunTimeError& error) {
  ConsoleOpen(false);
  ReportErrorAndEnd(error);
}

// The readers' and the writers' traps.
void ArmDropFileTraps() {
  DropFileTrap writerTrap = ReportErrorAndEnd;
  SetDropFileTraps(OnDropFileReadError, writerTrap);
}

// Shows the message on the local screen only (also with the display off),
// logs the full VANTOR.ERR line, leaves `sysopLine` on standard error and
// ends the program.
void ReportErrorAndEnd(int number, int line, const std::string& sysopLine) {
  ScreenSetColor(28, 0);  // blinking light red
  ScreenBell();
  ScreenNewLine();
  ScreenPrint(ErrorMessage(number));
  ScreenSetColor(15, 0);
  ScreenPrint("  Aborting.......");
  ScreenNewLine();
  ConsoleRender();
  WaitSecondsOnSysopScreen(kMessageSeconds);
  ScreenBell();
  ConsoleRender();
  std::string entry = "Vantor: ERROR # " + SignedNumberText(number) + " in Line" +
                      SignedNumberText(line) + " ON " + DateText() + " AT " + TimeText();
  try {
    AppendErrorLog(entry);
  } catch (const RunTimeError& failure) {
    // The log itself cannot be written: say so where the sysop or the BBS
    // will see it, and end with a status of its own.
    ConsoleClose();
    PrintProgramError(sysopLine);
    PrintProgramError("cannot write VANTOR.ERR (" + FailureText(failure) + "); the entry was: " + entry);
    EndProgram(kExitUsage);
  }
  ConsoleClose();
  PrintProgramError(sysopLine);
  EndProgram(kExitFailure);
}
