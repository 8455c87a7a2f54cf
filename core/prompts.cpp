// The prompts between screens (PressEnter, MorePrompt), screen files and
// text the door builds shown a page at a time (ShowFile, ShowPaged) and ANSI
// music (PlayMusic).
//
// For an ANSI caller the prompts stand on row 23 and are erased after the
// key, with the cursor put back where it was; other callers get a plain
// prompt line. A screen-file line is an ANSI line when ESC occurs among its
// first 5 or last 7 characters: it goes to the caller as it is (with a
// character 0 behind it) and through the console's ANSI interpreter to the
// local screen; the other lines are shown with ShowText and its markup.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>

namespace vantor {

namespace {

constexpr int kPromptRow = kTextRows;  // the window's last row
constexpr int kLinesPerPage = 21;
constexpr size_t kAnsiHead = 5;
constexpr size_t kAnsiTail = 7;

// The prompts stand on row 23 for an ANSI caller only.
bool CallerHasAnsi() { return caller.ansiDetected == -1; }

// True when the text holds an ESC.
bool EscIn(std::string_view text) { return text.find(kEsc) != std::string_view::npos; }

// ESC among the last 7 characters: the line continues on the same line.
bool EndsInEscape(std::string_view line) {
  return EscIn(line.substr(line.size() > kAnsiTail ? line.size() - kAnsiTail : 0));
}

// ESC among the first 5 or the last 7 characters.
bool IsAnsiLine(std::string_view line) {
  return EscIn(line.substr(0, kAnsiHead)) || EndsInEscape(line);
}

// The cursor the prompts put back.
struct SavedCursor {
  int16_t row = display.cursorRow;
  int16_t col = display.cursorCol;
  void Restore() const {
    display.cursorRow = row;
    display.cursorCol = col;
  }
};

// An ANSI line as it is, to both screens; it ends the line unless it ends in an escape.
void ShowAnsiLine(const std::string& line) {
  if (caller.screenDisplay == -1) {
    ScreenMoveCursor(display.cursorRow, display.cursorCol);
    DosWriteText(line);
  }
  if (caller.isLocal == 0) SendToCaller(line + '\0');
  if (EndsInEscape(line)) return;
  display.cursorRow = int16_t(std::min(display.cursorRow + 1, kTextRows));
  display.cursorCol = 1;
  if (caller.isLocal == 0) SendToCaller("\r\n");
}

// The pager of ShowFile and ShowPaged: the screen cleared, then the lines
// 21 a page with MorePrompt between pages.
void ShowPages(const std::vector<std::string>& lines, int pauseAtEnd) {
  ClearScreen();
  int counter = 1;
  for (const std::string& line : lines) {
    if (IsAnsiLine(line)) {
      ShowAnsiLine(line);
      if (!EndsInEscape(line)) ++counter;
    } else {
      ShowText(line, 15, 0, 0, 0, display.cursorRow, display.cursorCol, 1, 0, 0);
      ++counter;
    }
    if (counter > kLinesPerPage) {
      MorePrompt();
      if (UpperCase(input.inputText) == "E") break;
      counter = 1;
      ClearScreen();
    }
  }
  if (pauseAtEnd == 1) PressEnter();
}

// ShowFile's steps, inside the core's trap.
void RunShowFile(std::string_view fileName, int pauseAtEnd) {
  std::optional<std::vector<std::string>> lines = ReadTextLinesIfPresent(ResolvePath(Trim(fileName)), kNoLineLimit);
  if (!lines) {
    NewLines(1);
    ShowText("File not found!", 12, 0, 0, 1, 0, 0, 1, 1, 0);
    WaitSeconds(2);
    return;
  }
  ShowPages(*lines, pauseAtEnd);
}

}  // namespace

// A one-key pause; the key is left in inputText.
void PressEnter() {
  NewLines(1);
  SavedCursor saved;
  if (CallerHasAnsi()) {
    ShowText(std::string(27, ' ') + "Press <}ENTER}> to Continue", 12, 0, 1, 0, kPromptRow, 1, 0,
             0, 0);
  } else {
    ShowText(std::string(27, ' ') + "Press <ENTER> to Continue", 15, 0, 0, 0, 0, 0, 1, 0, 0);
  }
  input.noInputNewline = 1;
  GetInput(1, 0, 10, 0);
  if (CallerHasAnsi()) {
    ShowText(std::string(55, ' '), 12, 0, 0, 0, kPromptRow, 1, 0, 0, 0);
    saved.Restore();
  }
}

// Continue or exit; the key ("E" or "e" to exit) is left in inputText.
void MorePrompt() {
  NewLines(1);
  SavedCursor saved;
  if (CallerHasAnsi()) {
    ShowText(std::string(20, ' ') + "Press <}ENTER}> to Continue or", 12, 0, 1, 0, kPromptRow, 1,
             0, 0, 0);
    ShowText("<}E}> to Exit", 12, 0, 1, 0, 0, 0, 0, 0, 0);
  } else {
    ShowText(std::string(20, ' ') + "Press <ENTER> to Continue or <E> to Exit", 15, 0, 0, 0, 0,
             0, 1, 0, 0);
  }
  input.noInputNewline = 1;
  GetInput(1, 0, 10, 0);
  if (CallerHasAnsi()) {
    ShowText(std::string(65, ' '), 12, 0, 0, 0, kPromptRow, 0, 0, 1, 0);
    saved.Restore();
  }
}

// Shows a screen file a page of 21 lines at a time; pauseAtEnd 1 waits for
// a key after it. A missing file is reported and skipped.
void ShowFile(std::string_view fileName, int pauseAtEnd) {
  try {
    RunShowFile(fileName, pauseAtEnd);
  } catch (const RunTimeError& error) {
    OnFrameworkError(error);
  }
}

// Built text through the screen files' pager.
void ShowPaged(const std::vector<std::string>& lines, int pauseAtEnd) {
  try {
    ShowPages(lines, pauseAtEnd);
  } catch (const RunTimeError& error) {
    OnFrameworkError(error);
  }
}

// Sends a tune to a remote caller's terminal; nothing is played locally.
void PlayMusic(std::string_view music) {
  if (caller.isLocal != 0) return;
  SendToCaller(std::string(1, kEsc) + "[M" + std::string(music) + '\x0e');
}

}  // namespace vantor
