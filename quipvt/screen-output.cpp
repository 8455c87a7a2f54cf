// The converter's screen: the PC screen operations it uses (clear, cursor
// position, colour, teletype text) written straight to standard output. On a
// terminal they become ANSI sequences. PC characters follow the door's own
// character-set rule (OutputCharset: VANTOR_CHARSET, else the locale:
// UTF-8 or ASCII), on a terminal and in a pipe alike. When standard output is not a
// terminal only the text goes out, so a redirected run leaves a readable
// record of what was shown.
#include <unistd.h>

#include <cstdio>
#include <string>

#include <vantor/platform.h>

#include "quipvt/quipvt.h"

using namespace vantor;

namespace {

enum class OutputForm { Plain, Ansi };

OutputForm outputForm = OutputForm::Plain;
Charset outputCharset = Charset::Ascii;

// PC colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown,
// white) as ANSI colour digits; the PC's bit order differs from ANSI's.
constexpr char kAnsiColourDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// Writes bytes as they are; a failed write to the screen is not worth
// stopping the conversion for (the files are what matters).
void WriteRaw(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace

// Plain text unless standard output is a terminal; the character set by the door's rule.
void OpenScreenOutput() {
  outputForm = isatty(STDOUT_FILENO) == 0 ? OutputForm::Plain : OutputForm::Ansi;
  outputCharset = OutputCharset();
}

bool ScreenOutputIsTerminal() { return outputForm != OutputForm::Plain; }

// Erases the terminal and homes the cursor.
void ClearOutputScreen() {
  if (ScreenOutputIsTerminal()) WriteRaw("\x1b[2J\x1b[H");
}

// Cursor position sequence; a plain output has no cursor to move.
void MoveOutputCursor(int row, int col) {
  if (!ScreenOutputIsTerminal()) return;
  WriteRaw("\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H");
}

// Resets the attributes and sets the foreground: 8-15 are the bright
// colours (ANSI 90-97, which every terminal shows bright, where bold is often
// just a heavier font), 16-31 blink. The background stays the terminal's.
void SetOutputColour(int colour) {
  if (!ScreenOutputIsTerminal()) return;
  const bool blink = colour >= 16 && colour <= 31;
  const int pc = colour & 15;
  std::string sgr = "\x1b[0;";
  sgr += pc >= 8 ? '9' : '3';
  sgr += kAnsiColourDigit[pc & 7];
  if (blink) sgr += ";5";
  sgr += 'm';
  WriteRaw(sgr);
}

// PC text in the output's character set.
void PrintOutput(std::string_view text) { WriteRaw(CharsetText(outputCharset, text)); }

// The terminal's line discipline turns the LF into CR LF on the screen.
void PrintOutputLine(std::string_view text) {
  PrintOutput(text);
  WriteRaw("\n");
}

// The sysop's shell prompt should not come back in the converter's colour.
void CloseScreenOutput() {
  if (ScreenOutputIsTerminal()) WriteRaw("\x1b[0m");
  std::fflush(stdout);
}
