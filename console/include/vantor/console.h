// The framework's event side and the sysop's console: time accounting and
// the status line, the sysop's hot keys and chat, the error trap and its
// log, box and line drawing, carrier loss.
//
// The handlers here are bound by StartDoor and run from ServiceEvents,
// between steps of whatever the door is doing; those that end the call
// do not return.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <vantor/core.h>

namespace vantor {

// ---------------------------------------------------------------------------
// status-line.cpp: time accounting, UpdateStatusLine, ToggleHelpLine,
// CheckTimeLimit

struct TimeState {
  int16_t timeAdjust = 0;       // minutes taken from the caller by the sysop
  int16_t minutesInDoor = 0;
  int16_t doorStartMinute = 0;  // minute of day at start
  int16_t helpLineShown = 0;    // 1/0
  // The start on the monotonic clock and the seconds it stood past
  // doorStartMinute, so that the door's own minutes survive a setting of the
  // wall clock; a negative start means unknown (the clock's minutes count).
  double doorStartMonotonic = -1;
  double doorStartSecond = 0;
};
extern TimeState timing;
void ResetTimeState();

// Recomputes minutesInDoor, minutesUsed and timeLeft from the clock.
void UpdateTimeCounters();
// Records the door's start: its minute of the day and its monotonic time.
void MarkDoorStart();
void UpdateStatusLine();
void ToggleHelpLine();
void CheckTimeLimit();

// ---------------------------------------------------------------------------
// hot-keys.cpp: the sysop's trapped keys

void ToggleConsoleSwitch(int16_t& consoleSwitch);
void DosShell();
[[noreturn]] void DumpCaller();
void ToggleLocalDisplay();
void ToggleSysopFlag(std::string_view letter);

// ---------------------------------------------------------------------------
// chat.cpp: the sysop chat

struct ChatState {
  int16_t chatActive = 0;  // 1/0
};
extern ChatState chat;
void ResetChatState();

void SysopChat();
// Minutes a chat from startMinute to endMinute gives back (midnight mended).
int ChatMinutes(int startMinute, int endMinute);

// ---------------------------------------------------------------------------
// error-trap.cpp: the error trap and both forms of the VANTOR.ERR line

// The framework core's trap: big "ERROR!", a pause, then ReportErrorAndEnd.
[[noreturn]] void OnFrameworkError(const RunTimeError& error);
// Shows the message locally, logs the full VANTOR.ERR line, leaves one line
// on standard error and ends without writing the drop file back (status 1;
// 2 when VANTOR.ERR itself cannot be written). The caught error's form names
// its file as the sysop wrote it; the numbers' form says only the message.
[[noreturn]] void ReportErrorAndEnd(const RunTimeError& error);
[[noreturn]] void ReportErrorAndEnd(ErrorNumber number, int line);
[[noreturn]] void ReportErrorAndEnd(ErrorNumber number, int line, const std::string& sysopLine);
// The sysop's line for a failure: the file as the sysop wrote it and the
// reason ("/bbs/node1/door.sys line 15: number ..." for a failure about one
// line of it), else the message and the detail.
std::string FailureText(const RunTimeError& error);
// The drop-file readers' trap: the sysop's terminal is opened for the
// message, then ReportErrorAndEnd.
[[noreturn]] void OnDropFileReadError(const RunTimeError& error);
// Arms the drop files' traps, as StartDoor does: the readers' above, and
// ReportErrorAndEnd (no banner) for the writers.
void ArmDropFileTraps();
// Appends the short VANTOR.ERR line of an error that was being handled when
// the door left (LeaveDoor).
void LogPendingError(int number);
// The log line's number form: sign or blank, digits, one blank.
std::string SignedNumberText(long value);

// ---------------------------------------------------------------------------
// boxes.cpp: DrawBox and DrawLine

void DrawBox(int top, int left, int bottom, int right, int style, int frameFg, int frameBg,
             int fillFg, int fillBg, int fillChar, int shadow, std::string_view title);
void DrawLine(int row, int col, int length, std::string_view direction, int capStyle,
              int lineStyle, int fg, int bg);
void ResetBoxState();

// ---------------------------------------------------------------------------
// carrier.cpp: carrier loss and the multi-player clean-up

// Upper-case names of real-time multi-player doors whose shared files are
// removed on carrier loss (a framework setting; empty for this game).
extern std::vector<std::string> multiPlayerDoors;
[[noreturn]] void OnCarrierLost();
// The carrier-lost screen shared by OnCarrierLost and CheckCarrier.
void ShowCarrierLost();
// Removes "synch.dat" (when asked) and "GAME" + node for a listed door.
void RemoveMultiPlayerFiles(bool synchToo);

}  // namespace vantor
