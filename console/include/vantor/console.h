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
// No adjustment, no minutes counted, the status line shown, no start known.
void ResetTimeState();

// Recomputes timing.minutesInDoor, caller.minutesUsed and caller.timeLeft
// (minutes at entry, less those in the door and the sysop's adjustment)
// from the clock now; changes nothing else.
void UpdateTimeCounters();
// Records the door's start: its minute of the day and its monotonic time.
void MarkDoorStart();
// The status bar's ground: rows 24 and 25 of the local screen blank in 0 on
// 7 (the window, cursor and colour untouched); UpdateStatusLine writes on it.
void PaintStatusBar();
// UpdateTimeCounters, then (with the local display on) rows 24-25 of the
// local screen redrawn as the status line: the caller, the door, the level
// and the minutes left; the window, colour and cursor are put back. Nothing
// is sent to the caller.
void UpdateStatusLine();
// The sysop's Home: shows the key legend in rows 24-25 in place of the
// status line, or the status line again (timing.helpLineShown 1/0).
void ToggleHelpLine();
// The 30-second tick's work: redraws the status line and ends the call
// (LeaveDoor "Y" after a notice) when fewer than 2 minutes are left.
void CheckTimeLimit();

// ---------------------------------------------------------------------------
// hot-keys.cpp: the sysop's trapped keys

// Flips a BBS console switch (caller.printerOn, pageBell, callerAlarm:
// -1 on, 0 off) and shows the key legend with the new marks (F3, F4, F7).
void ToggleConsoleSwitch(int16_t& consoleSwitch);
// The sysop's F5: tells the caller to wait, runs the sysop's shell on the
// sysop's terminal, then brings both screens back. Without a sysop's
// terminal nothing is started, but the caller still sees both messages.
void DosShell();
// The sysop's F8: ends the call at once (the farewell, the drop file
// written back, LeaveDoor "Y").
[[noreturn]] void DumpCaller();
// The sysop's F9: switches the local screen's mirror of the call off (a
// dark screen) or on again (the status bar back, the sysop's terminal
// repainted); the caller's output goes on either way.
void ToggleLocalDisplay();
// Sets PCBoard's sysop flag (caller.sysopFlag) to `letter` ("X" exit to
// DOS, "N" next caller), or back to a blank when it already holds it; other
// drop files have no such flag.
void ToggleSysopFlag(std::string_view letter);

// ---------------------------------------------------------------------------
// chat.cpp: the sysop chat

struct ChatState {
  int16_t chatActive = 0;  // 1/0
};
extern ChatState chat;
// No chat under way.
void ResetChatState();

// The sysop's F10: chats with the caller (each side's lines on both screens)
// until the sysop presses Esc; the caller's minutes of the chat are given
// back to the time limit.
void SysopChat();
// Minutes a chat from startMinute to endMinute gives back (midnight mended).
int ChatMinutes(int startMinute, int endMinute);

// ---------------------------------------------------------------------------
// error-trap.cpp: the error trap and both forms of the VANTOR.ERR line

// The error log in the working directory; the sysop's lines go there too
// when standard error is the caller's line.
inline constexpr const char* kErrorLogName = "VANTOR.ERR";

// The framework core's trap: big "ERROR!", a pause, then ReportErrorAndEnd.
[[noreturn]] void OnFrameworkError(const RunTimeError& error);
// Shows the message locally, logs the full VANTOR.ERR line, leaves one line
// on standard error and ends without writing the drop file back (status 1;
// 2 when VANTOR.ERR itself cannot be written). The caught error's form names
// its file as the sysop wrote it; the numbers' form says only the message.
[[noreturn]] void ReportErrorAndEnd(const RunTimeError& error);
// The same for an error number alone, at location `line` (0: none known).
[[noreturn]] void ReportErrorAndEnd(ErrorNumber number, int line);
// The same, with `sysopLine` as the line on standard error.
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

// Draws a frame on both screens with corners (top, left) and (bottom,
// right) in frameFg on frameBg: style 1 single, 2 double, 3 double sides, 4
// double top and bottom (others single). fillChar in fillFg on fillBg fills
// the inside when either colour is nonzero; shadow nonzero adds a shadow to
// the right and below; a non-empty title is set into the top edge. The
// door's cursor is put back.
void DrawBox(int top, int left, int bottom, int right, int style, int frameFg, int frameBg,
             int fillFg, int fillBg, int fillChar, int shadow, std::string_view title);
// Draws a rule of `length` cells from (row, col) on both screens, direction
// "H" (across) or "V" (down), lineStyle 1 single or 2 double, capStyle 0 no
// caps or T-pieces that join a frame at both ends; it crosses the lines it
// meets with the right junction characters. The door's cursor is put back.
void DrawLine(int row, int col, int length, std::string_view direction, int capStyle,
              int lineStyle, int fg, int bg);
// The shadow colour a box leaves for the next one back at its default.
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
