// End-to-end support: a BBS caller's terminal, as a person sees it. The bytes
// a door sent the caller (code page 437 with ANSI sequences) go to the
// terminal model (libvterm, a terminal that is not ours) as a PC ANSI
// terminal takes them, and the test reads back cells: their characters and
// their PC colours.
//
// A PC ANSI terminal (ANSI.SYS and the BBS terminals after it) differs from
// a VT100 in three places, played here as it does them: bytes above 127 are
// the PC's glyphs, clearing the screen (ESC [2J) also homes the cursor, and
// a form feed clears the screen. The same terminal can play a caller behind
// a BBS that passes the door's bytes through to a general terminal (PuTTY,
// xterm): xterm's rules, where ESC [2J leaves the cursor where it was, and
// the line's bytes taken as UTF-8 (the door's VANTOR_CALLER_CHARSET=utf8)
// rather than as code page 437.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/terminal-model.h"

// The rules a caller's terminal follows.
enum class TerminalRules { PcAnsi, Xterm };
// What the caller's terminal takes the line's bytes for.
enum class LineCharset { Cp437, Utf8 };

// A PC colour pair: foreground 0-15, background 0-7.
struct TerminalColor {
  int fg = 7;
  int bg = 0;
  bool operator==(const TerminalColor&) const = default;
};

class PcAnsiTerminal {
 public:
  PcAnsiTerminal(int rows = 25, int cols = 80, TerminalRules rules = TerminalRules::PcAnsi,
                 LineCharset charset = LineCharset::Cp437)
      : model_(rows, cols), rules_(rules), charset_(charset) {}
  // Takes what has arrived on the line since the last call (`all` is a pty
  // end's growing output).
  void FeedNew(const std::string& all);
  // Takes bytes as they arrive on the line (what was on the screen before
  // the door, a memory line's output).
  void Feed(const std::string& bytes);
  const TerminalModel& model() const { return model_; }

  // The row's characters (1-based) as UTF-8, without trailing blanks.
  std::string RowText(int row) const { return model_.Row(row); }
  // Every row, one per line (for failure messages).
  std::string Text() const { return model_.All(); }
  // The lowest row (1-based) whose text holds `text`, 0 when none does: the
  // latest a door wrote, as its output runs down the screen.
  int FindRow(std::string_view text) const;
  // The colours of the cell at row and column (1-based); the terminal's
  // default colours count as 7 on 0.
  TerminalColor ColorAt(int row, int col) const;
  // The colours of the first cell of `text` on the row; fg -1 when the row
  // does not hold it.
  TerminalColor ColorOf(int row, std::string_view text) const;

 private:
  TerminalModel model_;
  TerminalRules rules_;
  LineCharset charset_;
  size_t fed_ = 0;
  std::string pending_;  // the start of an ESC [2J cut off at the end of a feed
};

// Success when rows 1-23 (the door's text window; the status line below is
// the sysop's alone) look the same on the caller's screen as on the local
// one: the same characters, in the same colours (a blank shows only its
// background); otherwise the first differing cells and both screens.
testing::AssertionResult SameTextWindow(const TerminalModel& callerScreen,
                                        const TerminalModel& sysopScreen);
