// Styled output to the caller and the local screen at once: ShowText with
// its one-segment markup, NewLines, ClearScreen and the ANSI probe.
//
// The caller is served in one of three forms (ANSI with colour, ANSI without
// colour, plain text), chosen per call from the caller record; the local
// screen gets the same text through the platform's teletype, in colour,
// whenever the sysop's display is on. The door keeps the cursor position
// itself (display), so it never asks the terminal where it is. Each of
// ShowText, NewLines and ClearScreen serves events once its output stands on
// both screens (in a local game too), so a dropped carrier ends the door
// within one output and a sysop key never lands between the two copies.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>

namespace vantor {

DisplayState display;

// The cursor home, no one-shot flag.
void ResetDisplayState() { display = DisplayState{}; }

namespace {

// Foreground colours 0-15 as the ANSI text after ESC.
constexpr const char* kForegroundText[16] = {
    "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;", "[0;33;", "[0;37;",
    "[1;30;", "[1;34;", "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;", "[1;37;",
};
// Background colours 0-7, completing the sequence.
constexpr const char* kBackgroundText[8] = {"40m", "44m", "42m", "46m",
                                            "41m", "45m", "43m", "47m"};

// The markers in the order they are tried, with their highlight colours
// (bright, and dim when a "*" stands before the opening marker).
struct Marker {
  char ch;
  int bright;
  int dim;
};
constexpr Marker kMarkers[] = {
    {'@', 11, 3}, {'^', 12, 4}, {'|', 13, 5}, {'~', 9, 1},
    {'`', 10, 2}, {'{', 14, 6}, {'}', 15, 7},
};

// What scrolls an ANSI caller's rows 1-23 by one when a line ends on row
// 23, whatever the terminal's height: down to its last row (24 on an xterm,
// 25 on a BBS terminal, more on a taller window; already there after an
// earlier scroll), then one line end there. The door never writes below row
// 23, so what scrolls into row 23 is blank, as on the local screen. Two
// CR LFs do the same only on 24 rows, and only from row 23: on 25 rows the
// second reaches row 25 and nothing scrolls. The text that follows is placed
// on row 23 by its own cursor sequence.
constexpr const char* kScrollCallersTextRows = "\x1b[255B\r\n";

// The probe's wait while a local key waits unread (see DetectAnsi).
constexpr Milliseconds kKeyPendingSleep{20};

constexpr int kBlinkOffset = 16;  // local colours 16-31 blink
constexpr char kBlinkDigit = '5';  // replaces the intensity digit in a prefix

// A text split at its highlighted segment.
struct Segment {
  bool found = false;
  std::string before, middle, after;
  int highlight = 0;
};

// Colours out of range are replaced: fg by 15, bg by 0.
int ValidForeground(int fg) { return fg >= 0 && fg <= 15 ? fg : 15; }
int ValidBackground(int bg) { return bg >= 0 && bg <= 7 ? bg : 0; }

// caseMode 1 upper case, -1 lower case, else unchanged (ASCII letters only,
// as the PC's case functions did).
std::string ApplyCase(std::string_view text, int caseMode) {
  std::string shown(text);
  for (char& c : shown) {
    if (caseMode == 1 && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (caseMode == -1 && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return shown;
}

// The first marker that occurs twice opens and closes the one segment.
Segment FindSegment(const std::string& text) {
  Segment segment;
  for (const Marker& marker : kMarkers) {
    size_t open = text.find(marker.ch);
    if (open == std::string::npos) continue;
    size_t close = text.find(marker.ch, open + 1);
    if (close == std::string::npos) continue;
    bool dim = open > 0 && text[open - 1] == '*';
    segment.found = true;
    segment.highlight = dim ? marker.dim : marker.bright;
    segment.before = text.substr(0, dim ? open - 1 : open);
    segment.middle = text.substr(open + 1, close - open - 1);
    segment.after = text.substr(close + 1);
    return segment;
  }
  return segment;
}

// The cursor sequence for the caller.
std::string CursorSequence() {
  return std::string(1, kEsc) + "[" + std::to_string(display.cursorRow) + ";" +
         std::to_string(display.cursorCol) + "f";
}

// The caller record's switches that choose the caller's form and the local screen.
bool CallerHasAnsi() { return caller.ansiDetected == -1; }
bool CallerHasColour() { return caller.ansiGraphics == -1; }
bool Remote() { return caller.isLocal == 0; }
bool LocalDisplayOn() { return caller.screenDisplay == -1; }

// True when a complete cursor-position reply ESC "[" n ";" m "R" starts at
// `at`; `end` is set behind it.
bool CursorReplyAt(const std::string& bytes, size_t at, size_t& end) {
  size_t i = at;
  if (i + 1 >= bytes.size() || bytes[i] != kEsc || bytes[i + 1] != '[') return false;
  i += 2;
  for (int field = 0; field < 2; ++field) {
    size_t digits = i;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') ++i;
    if (i == digits || i >= bytes.size()) return false;
    if (bytes[i] != (field == 0 ? ';' : 'R')) return false;
    ++i;
  }
  end = i;
  return true;
}

// Where a complete reply ends in the received bytes (npos when none yet).
size_t CompleteReplyEnd(const std::string& bytes) {
  for (size_t at = bytes.find(kEsc); at != std::string::npos; at = bytes.find(kEsc, at + 1)) {
    size_t end = 0;
    if (CursorReplyAt(bytes, at, end)) return end;
  }
  return std::string::npos;
}

}  // namespace

// ESC + the foreground text + the background text of a pair.
std::string ColorPrefix(int fg, int bg) {
  return std::string(1, kEsc) + kForegroundText[ValidForeground(fg)] +
         kBackgroundText[ValidBackground(bg)];
}

// Shows one text to the caller and on the local screen (see the file's notes).
void ShowText(std::string_view text, int fg, int bg, int blink, int beep, int row, int col,
              int newLine, int centre, int caseMode) {
  // The one-shot flag is taken at once, so that a sysop key served during
  // this call never shows its own texts without markup.
  bool literal = display.markupOff != 0;
  display.markupOff = 0;
  if (row != 0) display.cursorRow = int16_t(row);
  if (col != 0) display.cursorCol = int16_t(col);
  std::string shown = ApplyCase(text, caseMode);
  if (centre == 1) display.cursorCol = int16_t((kTextCols - int(shown.size())) / 2);

  fg = ValidForeground(fg);
  bg = ValidBackground(bg);
  if (!CallerHasColour()) {
    fg = 15;
    bg = 0;
  }
  int localFg = fg;
  std::string prefix = ColorPrefix(fg, bg);

  Segment segment;
  if (!literal) segment = FindSegment(shown);
  std::string coloured;
  int localHighlight = 0;
  if (segment.found) {
    int highlight = CallerHasColour() ? segment.highlight : 15;
    localHighlight = highlight;
    std::string highlightPrefix = ColorPrefix(highlight, bg);
    if (blink != 0) {
      localHighlight += kBlinkOffset;
      highlightPrefix[2] = kBlinkDigit;
    }
    if (!segment.before.empty()) coloured = prefix + segment.before;
    coloured += highlightPrefix + segment.middle + kEsc + "[0m" + prefix + segment.after;
  } else {
    if (blink != 0) {
      localFg += kBlinkOffset;
      prefix[2] = kBlinkDigit;
    }
    coloured = prefix + shown;
  }

  display.cursorRow = int16_t(std::clamp<int>(display.cursorRow, 1, kTextRows));
  display.cursorCol = int16_t(std::clamp<int>(display.cursorCol, 1, kTextCols));

  std::string plain = segment.found ? segment.before + segment.middle + segment.after : shown;
  std::string forCaller;
  if (CallerHasAnsi()) {
    forCaller = CursorSequence() + (CallerHasColour() ? coloured : plain);
  } else {
    forCaller = plain;
  }
  if (beep != 0) forCaller += '\a';
  // Events are served once the text stands on both screens (below), so a
  // sysop key never lands between the caller's copy and the local one.
  if (Remote()) SerialSend(forCaller);

  if (LocalDisplayOn()) {
    ScreenSetColor(localFg, bg);
    ScreenMoveCursor(display.cursorRow, display.cursorCol);
    if (segment.found) {
      ScreenPrint(segment.before);
      ScreenSetColor(localHighlight, bg);
      ScreenPrint(segment.middle);
      ScreenSetColor(localFg, bg);
      ScreenPrint(segment.after);
    } else {
      ScreenPrint(shown);
    }
  }

  if (newLine != 0) {
    NewLines(1);
  } else {
    display.cursorCol = int16_t(std::min<int>(display.cursorCol + int(text.size()), kTextCols));
  }
  if (Remote() && blink != 0) SerialSend(std::string(1, kEsc) + "[0m");
  ScreenSetColor(15, 0);
  // Served also in a local game, where nothing is sent.
  ServiceEvents();
}

// Ends the line `count` times. A line ended on the last text row scrolls
// rows 1-23 by one on both screens (see ScrollCallersTextRows).
void NewLines(int count) {
  for (int i = 0; i < count; ++i) {
    bool scrolls = display.cursorRow >= kTextRows;
    if (Remote()) {
      if (!scrolls) {
        SerialSend("\r\n");
      } else if (CallerHasAnsi()) {
        SerialSend(kScrollCallersTextRows);
      } else {
        SerialSend("\r\n\r\n");
      }
    }
    if (LocalDisplayOn()) ScreenNewLine();
    display.cursorRow = int16_t(std::min(display.cursorRow + 1, kTextRows));
    display.cursorCol = 1;
    ServiceEvents();
  }
}

// Clears both screens, paints the status bar and puts the cursor home;
// events are served once both screens are clear. A PC ANSI terminal homes
// the cursor on ESC [2J by itself; an xterm, PuTTY or tmux leaves it where
// it was, so the clear is followed by ESC [H (a no-op on the first kind).
void ClearScreen() {
  display.cursorRow = 1;
  display.cursorCol = 1;
  if (Remote()) {
    SerialSend(CallerHasAnsi() ? std::string(1, kEsc) + "[1;37;40m" + kEsc + "[2J" + kEsc + "[H"
                               : std::string(1, '\f'));
  }
  if (LocalDisplayOn()) {
    ScreenSetWindow(1, kScreenRows);
    ScreenSetColor(7, 0);
    ScreenClearWindow();
    PaintStatusBar();
    ScreenSetColor(7, 0);
    ScreenSetWindow(1, kTextRows);
    ScreenMoveCursor(1, 1);
    ScreenShowCursor(true);
    UpdateStatusLine();
  }
  ServiceEvents();
}

// Asks the caller's terminal for the cursor position: an answer means ANSI.
// The wait ends as soon as a complete reply has come (at most 36 ticks);
// the reply is discarded and bytes typed behind it stay for the next input.
void DetectAnsi() {
  if (caller.isLocal == 1) {
    caller.ansiDetected = -1;
    return;
  }
  try {
    SerialFlushInput();
    input.lineLookahead.clear();
    SendToCaller(std::string(1, kEsc) + "[6n");
    const double waitSeconds = WaitSecondsSpan(2);
    double start = MonotonicSeconds();  // a span: never across midnight or a clock step
    std::string received;
    size_t replyEnd = std::string::npos;
    for (;;) {
      // What has come is taken, and the line is not read again for a
      // reply already in.
      SerialPoll();
      for (int waiting = SerialBytesWaiting(); waiting > 0; --waiting) received += char(SerialReadByte());
      replyEnd = CompleteReplyEnd(received);
      if (replyEnd != std::string::npos || SerialCarrierLost()) break;
      double elapsed = MonotonicSeconds() - start;
      double left = waitSeconds - elapsed;
      if (left <= 0) break;
      Milliseconds wait = MillisecondsFromSeconds(left);
      double asleep = MonotonicSeconds();
      WaitForReadiness(wait);
      // A local key also ends the wait early; it is not ours to read, so a
      // short sleep keeps this loop from spinning while it stays unread.
      double slept = MonotonicSeconds() - asleep;
      if (SerialBytesWaiting() == 0 && slept * 1000 < double(wait.count()) - 1) {
        SleepMilliseconds(std::min(kKeyPendingSleep, wait));
      }
    }
    if (replyEnd != std::string::npos) {
      caller.ansiDetected = -1;
      input.lineLookahead = received.substr(replyEnd);
    } else if (received.find('[') != std::string::npos) {
      caller.ansiDetected = -1;  // an answer of another shape: ANSI all the same
    }
  } catch (const RunTimeError& error) {
    OnFrameworkError(error);
  }
}

}  // namespace vantor
