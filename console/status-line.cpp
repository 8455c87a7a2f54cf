// Time accounting and the status bar: the door's minutes from the clock, the
// two bottom rows of the sysop's local screen (the status line or the legend
// of the sysop keys), and the 30-second tick that ends a call whose time is
// used up.
//
// Time is counted in minutes of the day (hours x 60 + minutes, seconds
// ignored); a door that runs past midnight counts on beyond 1439. Rows 24
// and 25 lie below the scrolling window and are written cell by cell onto
// the local screen: nothing of them goes to the caller. The hot keys that
// change the counters are in hot-keys.cpp, the chat's credit in chat.cpp.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include <vantor/console.h>
#include <vantor/dropfiles.h>

namespace vantor {

TimeState timing;

void ResetTimeState() { timing = TimeState{}; }

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr int kStatusRow = kTextRows + 1;  // the first row of the status bar
constexpr int kLowerRow = 25;   // the second
constexpr int kTitleSpan = 79;  // the title is centred on columns 1-79
constexpr int kEndMinutes = 2;  // a tick with fewer minutes left ends the call

// The bar's colours as screen attributes (fg + bg x 16, bit 7 blinks).
constexpr uint8_t kBarAttr = 0x70;    // 0 on 7
constexpr uint8_t kNodeAttr = 0x4e;   // 14 on 4
constexpr uint8_t kFlagAttr = 0xf0;   // 16 (blinking black) on 7

// Writes text from (row, col) in one colour straight into the cells, cut at
// the screen's right edge so that nothing wraps or scrolls; returns the
// column behind the text.
int PutText(int row, int col, std::string_view text, uint8_t attr) {
  for (char c : text) {
    ScreenWriteCell(row, col, uint8_t(c), attr);
    ++col;
  }
  return col;
}


// The node number in 14 on 4 at row 24, column 1, with a blank behind it
// below 10 so that the bar's text always starts in column 3 for nodes 1-99.
int PutNode() {
  std::string node = std::to_string(caller.nodeNumber);
  if (caller.nodeNumber < 10) node += ' ';
  return PutText(kStatusRow, 1, node, kNodeAttr);
}

// A number right-aligned in three columns ("###"); a wider one is written in
// full from the same column.
std::string ThreeColumns(int value) {
  std::string digits = std::to_string(value);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
  return digits;
}

// timesOn in the width of its digits, thousands grouped with ","; below 10
// as a signed number (a blank, the digit, a blank).
std::string TimesOnText(int timesOn) {
  if (timesOn < 10) return SignedNumberText(timesOn);
  std::string digits = std::to_string(timesOn);
  constexpr int kGroupFrom = 1000;
  if (timesOn >= kGroupFrom) digits.insert(digits.size() - 3, ",");
  return digits;
}

// The status line's own cells on rows 24 and 25.
void DrawStatusCells() {
  int col = PutNode();
  std::string line = "(" + caller.connectSpeed;
  if (caller.isLocal == 0 && caller.errorCorrecting != 0) line += "E";
  line += ") " + caller.userName;
  col = PutText(kStatusRow, col, line, kBarAttr);

  // Centred on columns 1-79; behind a long user name, two columns on instead.
  // A title of 78 or more characters gives a column of 0 or less, which the
  // name always passes.
  std::string title = door.doorName + door.doorVersion;
  int titleCol = (kTitleSpan - int(title.size())) / 2;
  if (col > titleCol) titleCol = col + 2;
  PutText(kStatusRow, titleCol, title, kBarAttr);

  PutText(kStatusRow, 71, ThreeColumns(caller.minutesUsed), kBarAttr);
  if (IsPcboardFamily(caller.dropFileKind)) PutText(kStatusRow, 74, caller.sysopFlag, kFlagAttr);
  PutText(kStatusRow, 75, caller.logonTimeText, kBarAttr);

  PutText(kLowerRow, 1, caller.ansiDetected == -1 ? "G" : "A", kBarAttr);
  PutText(kLowerRow, 3, "(" + caller.lastCallDate + ")  ", kBarAttr);
  // The figure in "Sec(0)=" has no source in this door: it is always 0.
  PutText(kLowerRow, 15, "Sec(0)=" + std::to_string(caller.securityLevel), kBarAttr);
  PutText(kLowerRow, 27,
          "Times On=" + TimesOnText(caller.timesOn) + "  Up:Dn=" + std::to_string(caller.uploads) +
              ":" + std::to_string(caller.downloads),
          kBarAttr);
  PutText(kLowerRow, 60, "HOME=Help", kBarAttr);
  PutText(kLowerRow, 71, ThreeColumns(caller.timeLeft), kBarAttr);
  PutText(kLowerRow, 75, TimeText().substr(0, 5), kBarAttr);
}

// One arrow of the key legend with its short (PCBoard) and long texts.
struct ArrowLegend {
  char arrow;  // code page 437 arrow glyph
  std::string_view shortText;
  std::string_view longText;
};

constexpr ArrowLegend kArrowLegend[] = {
    {char(24), " = Time+   ", " = Add Time     "},           // Up: 5 minutes more
    {char(25), " = Time-   ", " = Subtract Time     "},      // Down: 5 minutes fewer
    {char(26), " = Level+   ", " = Add Level     "},         // Right: level + 1
    {char(27), " = Level-", " = Subtract Level "},           // Left: level - 1
};

constexpr std::string_view kPcboardKeys = "ALT-N = NEXT   ALT-X = DOS    ";
constexpr std::string_view kFunctionKeys =
    "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat";

// "Y" for a switch that is on (-1), else "N".
std::string_view Mark(int16_t consoleSwitch) { return consoleSwitch == -1 ? "Y" : "N"; }

// The key legend's cells on rows 24 and 25 (the bar already blank).
void DrawLegendCells() {
  int col = PutNode();
  bool pcboard = IsPcboardFamily(caller.dropFileKind);
  col = PutText(kStatusRow, col, pcboard ? kPcboardKeys : " ", kBarAttr);
  for (const ArrowLegend& legend : kArrowLegend) {
    col = PutText(kStatusRow, col, std::string_view(&legend.arrow, 1), kBarAttr);
    col = PutText(kStatusRow, col, pcboard ? legend.shortText : legend.longText, kBarAttr);
  }
  PutText(kLowerRow, 1, kFunctionKeys, kBarAttr);
  PutText(kLowerRow, 12, Mark(caller.printerOn), kBarAttr);
  PutText(kLowerRow, 24, Mark(caller.pageBell), kBarAttr);
  PutText(kLowerRow, 47, Mark(caller.callerAlarm), kBarAttr);
}

// The door's window (rows 1-23) and colour 7 on 0 again, the local cursor at
// (row, col).
void RestoreTextWindow(int row, int col) {
  ScreenSetWindow(1, kTextRows);
  ScreenSetColor(7, 0);
  ScreenMoveCursor(row, col);
}

}  // namespace

// Rows 24 and 25 as 80 blanks each in 0 on 7, straight into the cells.
void PaintStatusBar() {
  const std::string blanks(kScreenCols, ' ');
  PutText(kStatusRow, 1, blanks, kBarAttr);
  PutText(kLowerRow, 1, blanks, kBarAttr);
}


// Records the door's start: its minute of the day and its monotonic time.
void MarkDoorStart() {
  timing.doorStartMinute = int16_t(MinuteOfDay());
  timing.doorStartMonotonic = MonotonicSeconds();
  timing.doorStartSecond = std::fmod(NowSeconds(), 60.0);
}

// Minutes in the door, minutes since logon and minutes left, from the clock.
// The door's minutes are the clock minutes passed since its start; they are
// counted on the monotonic clock when the start is known there, which gives
// the same count while the wall clock runs undisturbed and keeps it when the
// clock is set (time sync, the end of summer time), where the minutes of the
// day would jump by an hour or, set back, make every call look a day long.
// The minutes since logon are then the door's start minute plus its minutes
// less the logon minute, a day added only when that is negative: the same
// as the clock rule while the clock runs undisturbed, also when a reader
// took the logon minute from the clock just after the door's start minute.
void UpdateTimeCounters() {
  int now = MinuteOfDay();
  int adjusted = now < timing.doorStartMinute ? now + kMinutesPerDay : now;  // past midnight
  int inDoor = adjusted - timing.doorStartMinute;
  int used = adjusted - caller.logonMinute;
  if (used < 0) used += kMinutesPerDay;
  if (timing.doorStartMonotonic >= 0) {
    double passed = MonotonicSeconds() - timing.doorStartMonotonic;
    inDoor = int(std::floor((timing.doorStartSecond + std::max(0.0, passed)) / 60.0));
    used = timing.doorStartMinute + inDoor - caller.logonMinute;
    if (used < 0) used += kMinutesPerDay;
  }
  int left = caller.timeLeftAtEntry - timing.timeAdjust - inDoor;
  if (left < 1) left = 0;
  timing.minutesInDoor = int16_t(inDoor);
  caller.minutesUsed = int16_t(used);
  caller.timeLeft = int16_t(left);
}

// Recomputes the counters and, with the local display on, redraws rows 24-25
// as the status line; the window, colour and cursor are put back either way.
void UpdateStatusLine() {
  try {
    UpdateTimeCounters();
    if (caller.screenDisplay == -1) {
      timing.helpLineShown = 0;
      ConsoleKeepRowsInSight(0, 0);
      // The bar is blanked every time, so that a shorter value (a level
      // going from 10 to 9) leaves no digit of the longer one behind.
      PaintStatusBar();
      DrawStatusCells();
    }
    RestoreTextWindow(display.cursorRow, display.cursorCol);
  } catch (const RunTimeError& error) {
    ReportErrorAndEnd(error);
  }
}

// Shows the key legend in rows 24-25, or takes it away again and brings the
// status line back.
void ToggleHelpLine() {
  try {
    if (timing.helpLineShown == 0) {
      timing.helpLineShown = 1;
      if (caller.screenDisplay != -1) return;
      int row = display.cursorRow < kTextRows ? display.cursorRow : kTextRows;
      int col = display.cursorCol;
      PaintStatusBar();
      DrawLegendCells();
      // Both rows of keys, also on a terminal of 24 rows (80 x 24 is the
      // default of most terminals), where they cover text row 23 meanwhile.
      ConsoleKeepRowsInSight(kStatusRow, kLowerRow);
      RestoreTextWindow(row, col);
      ScreenShowCursor(true);
      display.cursorRow = int16_t(row);
      display.cursorCol = int16_t(col);
      return;
    }
    timing.helpLineShown = 0;
    if (caller.screenDisplay == -1) {
      PaintStatusBar();
      RestoreTextWindow(display.cursorRow, display.cursorCol);
      ScreenShowCursor(true);
    }
    UpdateStatusLine();
  } catch (const RunTimeError& error) {
    ReportErrorAndEnd(error);
  }
}

// The 30-second tick: redraws the status line and ends the call when fewer
// than 2 minutes are left.
void CheckTimeLimit() {
  UpdateStatusLine();
  if (caller.timeLeft < kEndMinutes) {
    NewLines(1);
    ShowText("Sorry, but your time has expired!", 12, 0, 0, 1, 0, 0, 1, 1, 0);
    LeaveDoor("Y");
  }
  ScreenMoveCursor(display.cursorRow, display.cursorCol);
}

}  // namespace vantor
