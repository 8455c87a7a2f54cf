// End-to-end support: the caller's terminal as a person sees it. The bytes a
// door sent (code page 437 with ANSI sequences) are played into libvterm, a
// terminal emulator that is not ours, and the test reads back cells: their
// characters and their PC colours.
//
// BBS callers' terminals (ANSI-BBS, as ANSI.SYS and SyncTERM speak it) differ
// from an xterm in two places, and the model plays them as a BBS terminal
// does: erasing the display (ESC [2J) also homes the cursor, and a form feed
// clears the screen.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct VTerm;

// A PC colour pair as a terminal shows it: foreground 0-15 (bold makes the
// bright half), background 0-7.
struct TerminalColor {
  int fg = 7;
  int bg = 0;
  bool operator==(const TerminalColor&) const = default;
};

class CallerTerminal {
 public:
  // An 80 x 25 terminal, as the door's callers have.
  CallerTerminal();
  ~CallerTerminal();
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;
  // Plays bytes the door sent (code page 437) into the terminal.
  void Feed(std::string_view bytes);
  // The row's characters (1-based) as UTF-8, without trailing blanks.
  std::string RowText(int row) const;
  // All 25 rows, one per line (for failure messages).
  std::string Text() const;
  // The lowest row (1-based) whose text holds `text`, 0 when none does: the
  // latest a door wrote, as its output runs down the screen.
  int FindRow(std::string_view text) const;
  // The colours of the cell at row and column (1-based).
  TerminalColor ColorAt(int row, int col) const;
  // The colours of the first cell of `text` on the row, fg -1 when the row
  // does not hold it.
  TerminalColor ColorOf(int row, std::string_view text) const;

 private:
  VTerm* vt_ = nullptr;
  std::string pending_;  // the start of an ESC [2J cut off at a Feed's end
};
