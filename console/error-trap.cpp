// The error trap: a run-time failure is shown to the sysop in words on the
// local screen, appended to VANTOR.ERR with its number, location code, date
// and time, and ends the program at once, without writing the drop file
// back and without a word to the caller.
//
// Each module's trap catches RunTimeError at its entry points: the framework
// core's trap is OnFrameworkError (a banner first), the others call
// ReportErrorAndEnd directly. The error table and its errno map are the
// platform's (errors.cpp). Both forms of the VANTOR.ERR line are written
// here: the full one of the report, the short one of an error pending when
// the door leaves (LogPendingError).
//
// Besides the screen and the log, every failure leaves one line for the
// sysop (PrintProgramError: standard error, the BBS's log or the sysop's
// terminal when started by hand, or VANTOR.ERR when standard error is the
// caller's line; and the system log): the program, the file as the sysop
// wrote it and where, and the reason. The screen's pauses happen only where
// a sysop's terminal shows them.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include <vantor/console.h>
#include <vantor/dropfiles.h>

namespace vantor {

namespace {

constexpr int kBannerSeconds = 5;   // the "ERROR!" banner, unless a key is pressed
constexpr int kMessageSeconds = 2;  // between the two bells
constexpr int kBannerRow = 8;
constexpr int kBannerCol = 15;
constexpr Milliseconds kLineWait{100};  // see PauseForLocalKey
// All a caller learns of a failure; the sysop has the rest.
constexpr std::string_view kCallerSentence = "The door has a problem; the sysop has been told.";

// Appends one CR LF line to VANTOR.ERR in the working directory.
void AppendErrorLog(const std::string& line) {
  AppendToFileLocked(ResolvePath(kErrorLogName), line + "\r\n");
}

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
    Milliseconds wait = MillisecondsFromSeconds(left);
    if (SerialBytesWaiting() > 0 || SerialCarrierLost()) {
      SleepMilliseconds(std::min(wait, kLineWait));
    } else {
      WaitForReadiness(wait);
    }
  }
}

// The one line for a caller still on the line, on a line of its own.
void TellCaller() {
  if (caller.isLocal != 0 || !SerialIsOpen() || SerialCarrierLost()) return;
  SerialSend("\r\n" + std::string(kCallerSentence) + "\r\n");
  SerialSendPending();
}

}  // namespace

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

// The sysop's line for a failure: the file (and its line) and the reason
// when it is about a file, else the message and the detail.
std::string FailureText(const RunTimeError& error) {
  // "/bbs/node1/door.sys line 46: ...": the line says where in the file.
  if (!error.path.empty() && error.fileLine > 0) {
    return PathAsWritten(error.path) + " line " + std::to_string(error.fileLine) + ": " + error.reason;
  }
  if (!error.path.empty()) return PathForSysop(error.path) + ": " + error.reason;
  std::string text = ErrorMessage(error.number);
  if (*error.what() != '\0') text += std::string(" (") + error.what() + ")";
  return text;
}

// The report of a caught failure, with its line on standard error.
void ReportErrorAndEnd(const RunTimeError& error) {
  ReportErrorAndEnd(error.number, error.line, FailureText(error));
}

void ReportErrorAndEnd(ErrorNumber number, int line) {
  ReportErrorAndEnd(number, line, ErrorMessage(number));
}

// The door has not opened the sysop's terminal yet; the message must be
// seen where a sysop's terminal is named (never on the caller's line).
void OnDropFileReadError(const RunTimeError& error) {
  ConsoleOpenForCall(kCallNotKnown);
  ReportErrorAndEnd(error);
}

// The readers' and the writers' traps.
void ArmDropFileTraps() {
  DropFileTrap writerTrap = ReportErrorAndEnd;
  SetDropFileTraps(OnDropFileReadError, writerTrap);
}

// Tells a caller on the line that the door has a problem, shows the message
// on the local screen (also with the display off), logs the full VANTOR.ERR
// line, leaves `sysopLine` on standard error and ends the program.
void ReportErrorAndEnd(ErrorNumber number, int line, const std::string& sysopLine) {
  TellCaller();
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

// " 53 " or "-5 ": a blank or minus sign, the digits, one blank.
std::string SignedNumberText(long value) {
  return (value < 0 ? "-" : " ") + std::to_string(std::labs(value)) + " ";
}

// The short line: number, date and time, no location.
void LogPendingError(int number) {
  AppendErrorLog("Vantor: ERROR # " + SignedNumberText(number) + " ON " + DateText() + " AT " +
                 TimeText());
}

}  // namespace vantor
