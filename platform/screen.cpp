// The local PC text screen: 80 x 25 cells of character and attribute, a
// text window whose rows scroll (the status rows below it never do), a
// cursor with a delayed wrap at column 80, and the console device's ANSI
// interpreter.
//
// Two kinds of text output meet here. ScreenPrint is the door's own
// teletype (13 and 10 end the line, 28-31 move the cursor, everything else
// is a glyph). ScreenWriteAnsi is the console device that screen files are
// written to: CR and LF as a terminal knows them, and the ANSI sequences of
// a PC console driver, parsed by a table-driven state machine that keeps its
// state between calls. Rendering onto the sysop's terminal lives in
// console-terminal.cpp.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <vantor/platform.h>

namespace vantor {

LocalScreen localScreen;

namespace {

// ---------------------------------------------------------------------------
// Cursor and cells

// Every cursor move goes through here: clamped to the screen, and a move
// cancels a pending wrap.
void MoveTo(int row, int col) {
  localScreen.row = std::clamp(row, 1, kScreenRows);
  localScreen.col = std::clamp(col, 1, kScreenCols);
  localScreen.wrapPending = false;
}

// The cell at a 1-based row and column.
Cell& CellAt(int row, int col) { return localScreen.cells[row - 1][col - 1]; }

// Blanks columns first..last of a row in the current colour.
void BlankRow(int row, int first, int last) {
  for (int col = first; col <= last; ++col) CellAt(row, col) = Cell{' ', localScreen.attr};
}

// Scrolls the window's rows up by one; its bottom row becomes blank.
void ScrollWindowUp() {
  for (int row = localScreen.windowTop; row < localScreen.windowBottom; ++row) {
    std::copy_n(localScreen.cells[row], kScreenCols, localScreen.cells[row - 1]);
  }
  BlankRow(localScreen.windowBottom, 1, kScreenCols);
}

// Moves one row down, scrolling at the window's bottom; below the window
// (the status rows) the cursor only moves down, to the screen's last row.
void LineFeed() {
  int row = localScreen.row;
  if (row == localScreen.windowBottom) {
    ScrollWindowUp();
  } else {
    row = std::min(row + 1, kScreenRows);
  }
  MoveTo(row, localScreen.col);
}

// Writes one glyph at the cursor: a pending wrap is taken first, and the
// last column sets a new one instead of moving on.
void PutGlyph(uint8_t ch) {
  if (localScreen.wrapPending) {
    MoveTo(localScreen.row, 1);
    LineFeed();
  }
  CellAt(localScreen.row, localScreen.col) = Cell{ch, localScreen.attr};
  if (localScreen.col == kScreenCols) {
    localScreen.wrapPending = true;
  } else {
    ++localScreen.col;
  }
}

// ---------------------------------------------------------------------------
// The console device's ANSI interpreter

enum class AnsiState : uint8_t { Ground, Escape, EscapeIntermediate, CsiStart, Csi, Music };

enum class AnsiAction : uint8_t {
  Text,        // a glyph or a console control character
  StartEscape,
  StartCsi,
  Digit,
  Separator,
  Private,     // "?" and the like: the sequence is parsed and dropped
  Dispatch,
  Ignore,
};

// One transition: in `state`, bytes first..last do `action` and lead to
// `next`. The first matching row wins.
struct AnsiTransition {
  AnsiState state;
  uint8_t first;
  uint8_t last;
  AnsiAction action;
  AnsiState next;
};

constexpr uint8_t kMusicEnd = 14;  // ends an ANSI-music sequence

constexpr AnsiTransition kAnsiTable[] = {
    {AnsiState::Ground, kEsc, kEsc, AnsiAction::StartEscape, AnsiState::Escape},
    {AnsiState::Ground, 0, 255, AnsiAction::Text, AnsiState::Ground},
    {AnsiState::Escape, '[', '[', AnsiAction::StartCsi, AnsiState::CsiStart},
    {AnsiState::Escape, kEsc, kEsc, AnsiAction::StartEscape, AnsiState::Escape},
    // ESC ( B and the like (a character set, as "tput sgr0" writes it) go on
    // to their final byte, and are dropped whole.
    {AnsiState::Escape, 0x20, 0x2f, AnsiAction::Ignore, AnsiState::EscapeIntermediate},
    // Other escapes (ESC 7, ESC c, ...) mean nothing to a PC console.
    {AnsiState::Escape, 0, 255, AnsiAction::Ignore, AnsiState::Ground},
    {AnsiState::EscapeIntermediate, 0x20, 0x2f, AnsiAction::Ignore, AnsiState::EscapeIntermediate},
    {AnsiState::EscapeIntermediate, kEsc, kEsc, AnsiAction::StartEscape, AnsiState::Escape},
    {AnsiState::EscapeIntermediate, 0, 255, AnsiAction::Ignore, AnsiState::Ground},
    // ESC [ M with nothing between opens ANSI music, swallowed to its end.
    {AnsiState::CsiStart, 'M', 'M', AnsiAction::Ignore, AnsiState::Music},
    {AnsiState::CsiStart, '0', '9', AnsiAction::Digit, AnsiState::Csi},
    {AnsiState::CsiStart, ';', ';', AnsiAction::Separator, AnsiState::Csi},
    {AnsiState::CsiStart, '<', '?', AnsiAction::Private, AnsiState::Csi},
    {AnsiState::CsiStart, 0x40, 0x7e, AnsiAction::Dispatch, AnsiState::Ground},
    {AnsiState::CsiStart, kEsc, kEsc, AnsiAction::StartEscape, AnsiState::Escape},
    {AnsiState::CsiStart, 0, 255, AnsiAction::Ignore, AnsiState::Ground},
    {AnsiState::Csi, '0', '9', AnsiAction::Digit, AnsiState::Csi},
    {AnsiState::Csi, ';', ';', AnsiAction::Separator, AnsiState::Csi},
    {AnsiState::Csi, '<', '?', AnsiAction::Private, AnsiState::Csi},
    {AnsiState::Csi, 0x20, 0x2f, AnsiAction::Private, AnsiState::Csi},  // intermediates
    {AnsiState::Csi, 0x40, 0x7e, AnsiAction::Dispatch, AnsiState::Ground},
    {AnsiState::Csi, kEsc, kEsc, AnsiAction::StartEscape, AnsiState::Escape},
    {AnsiState::Csi, 0, 255, AnsiAction::Ignore, AnsiState::Ground},
    {AnsiState::Music, kMusicEnd, kMusicEnd, AnsiAction::Ignore, AnsiState::Ground},
    // A tune holds no ESC: one means the 14 never came (a screen file's
    // ESC [ M for "delete line"), and the screen goes on from there.
    {AnsiState::Music, kEsc, kEsc, AnsiAction::StartEscape, AnsiState::Escape},
    {AnsiState::Music, 0, 255, AnsiAction::Ignore, AnsiState::Music},
};

// Parameters beyond this many are dropped; values are capped at 9999 (no
// screen has more rows or columns, and the cap keeps the sum from overflowing).
constexpr int kMaxAnsiParams = 16;
constexpr int kMaxAnsiValue = 9999;

struct AnsiParser {
  AnsiState state = AnsiState::Ground;
  std::array<int, kMaxAnsiParams> params{};
  int count = 0;          // parameters started so far (kMaxAnsiParams + 1: some dropped)
  bool privateMarker = false;
  bool reversed = false;  // SGR 7 is in force: the colour nibbles are swapped
  int savedRow = 1;       // ESC [ s
  int savedCol = 1;
};
AnsiParser ansi;

// The n-th parameter, or `fallback` when missing or 0 where 0 means default.
int Param(int n, int fallback) {
  if (n >= std::min(ansi.count, kMaxAnsiParams) || ansi.params[size_t(n)] == 0) return fallback;
  return ansi.params[size_t(n)];
}

// ANSI colour numbers 0-7 (black, red, green, yellow, blue, magenta, cyan,
// white) as PC colours (black, blue, green, cyan, red, magenta, brown, white).
constexpr uint8_t kAnsiToPcColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The attribute with its foreground and background colours swapped (bright
// and blink stay where they are).
uint8_t SwapColours(uint8_t attr) {
  return uint8_t((attr & 0x88) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
}

// The attribute with the foreground (or, `background`, the background)
// colour set to PC colour 0-7; in reverse video each lands in the other's
// place, as the terminal shows it.
uint8_t WithColour(uint8_t attr, bool background, uint8_t colour) {
  if (background != ansi.reversed) return uint8_t((attr & 0x8f) | (colour << 4));
  return uint8_t((attr & 0xf8) | colour);
}

// Select Graphic Rendition onto the current attribute.
void SelectGraphicRendition() {
  uint8_t attr = localScreen.attr;
  int given = std::min(ansi.count, kMaxAnsiParams);
  int count = std::max(given, 1);  // ESC [ m is ESC [ 0 m
  for (int n = 0; n < count; ++n) {
    int code = n < given ? ansi.params[size_t(n)] : 0;
    if (code == 0) {
      attr = 7;
      ansi.reversed = false;
    } else if (code == 1) {
      attr |= 0x08;  // bold is the bright foreground
    } else if (code == 5 || code == 6) {
      attr |= 0x80;
    } else if (code == 7 || code == 27) {
      bool reverse = code == 7;
      if (ansi.reversed != reverse) attr = SwapColours(attr);  // a second 7 changes nothing
      ansi.reversed = reverse;
    } else if (code == 8) {
      attr = uint8_t((attr & 0xf0) | ((attr >> 4) & 0x07));  // concealed: fg = bg
    } else if (code == 22) {
      attr &= 0xf7;
    } else if (code == 25) {
      attr &= 0x7f;
    } else if (code >= 30 && code <= 37) {
      attr = WithColour(attr, false, kAnsiToPcColor[code - 30]);
    } else if (code == 39) {
      attr = WithColour(attr, false, 7);
    } else if (code >= 40 && code <= 47) {
      attr = WithColour(attr, true, kAnsiToPcColor[code - 40]);
    } else if (code == 49) {
      attr = WithColour(attr, true, 0);
    }
  }
  localScreen.attr = attr;
}

// Erase in display (ESC [ J): 0 to the end, 1 from the start, 2 all. The
// display is the text window: the status rows are the door's, not the
// screen file's.
void EraseDisplay(int mode) {
  int top = localScreen.windowTop;
  int bottom = localScreen.windowBottom;
  int row = std::clamp(localScreen.row, top, bottom);
  if (mode == 0) {
    BlankRow(row, localScreen.col, kScreenCols);
    for (int r = row + 1; r <= bottom; ++r) BlankRow(r, 1, kScreenCols);
  } else if (mode == 1) {
    for (int r = top; r < row; ++r) BlankRow(r, 1, kScreenCols);
    BlankRow(row, 1, localScreen.col);
  } else if (mode == 2) {
    for (int r = top; r <= bottom; ++r) BlankRow(r, 1, kScreenCols);
    MoveTo(top, 1);  // as a PC console driver does
  }
}

// Erase in line (ESC [ K): 0 to the end, 1 from the start, 2 all.
void EraseLine(int mode) {
  if (mode == 0) BlankRow(localScreen.row, localScreen.col, kScreenCols);
  if (mode == 1) BlankRow(localScreen.row, 1, localScreen.col);
  if (mode == 2) BlankRow(localScreen.row, 1, kScreenCols);
}

// Acts on a complete control sequence ending in `final`.
void DispatchCsi(uint8_t final) {
  if (ansi.privateMarker) return;  // ESC [ ? 7 h and the like
  int row = localScreen.row;
  int col = localScreen.col;
  switch (final) {
    case 'H':
    case 'f':
      MoveTo(Param(0, 1), Param(1, 1));
      break;
    case 'A':
      MoveTo(row - Param(0, 1), col);
      break;
    case 'B':
      MoveTo(row + Param(0, 1), col);
      break;
    case 'C':
      MoveTo(row, col + Param(0, 1));
      break;
    case 'D':
      MoveTo(row, col - Param(0, 1));
      break;
    case 'J':
      EraseDisplay(ansi.count > 0 ? ansi.params[0] : 0);
      break;
    case 'K':
      EraseLine(ansi.count > 0 ? ansi.params[0] : 0);
      break;
    case 'm':
      SelectGraphicRendition();
      break;
    case 's':
      ansi.savedRow = row;
      ansi.savedCol = col;
      break;
    case 'u':
      MoveTo(ansi.savedRow, ansi.savedCol);
      break;
    default:
      break;  // modes, scrolling regions and the rest: not a PC console's
  }
}

// A byte of plain text on the console device: the controls a PC console
// acts on, every other code a glyph.
void ConsoleText(uint8_t ch) {
  constexpr int kTabStop = 8;
  switch (ch) {
    case 7:
      ScreenBell();
      break;
    case 8:
      MoveTo(localScreen.row, localScreen.col - 1);
      break;
    case 9:
      do {
        PutGlyph(' ');
      } while (!localScreen.wrapPending && (localScreen.col - 1) % kTabStop != 0);
      break;
    case 10:
      LineFeed();
      break;
    case 13:
      MoveTo(localScreen.row, 1);
      break;
    default:
      PutGlyph(ch);
      break;
  }
}

// Feeds one byte through the interpreter.
void AnsiByte(uint8_t ch) {
  const AnsiTransition* transition = nullptr;
  for (const AnsiTransition& candidate : kAnsiTable) {
    if (candidate.state == ansi.state && ch >= candidate.first && ch <= candidate.last) {
      transition = &candidate;
      break;
    }
  }
  if (transition == nullptr) return;  // every state ends in a catch-all row
  switch (transition->action) {
    case AnsiAction::Text:
      ConsoleText(ch);
      break;
    case AnsiAction::StartEscape:
      break;
    case AnsiAction::StartCsi:
      ansi.params.fill(0);
      ansi.count = 0;
      ansi.privateMarker = false;
      break;
    case AnsiAction::Digit: {
      if (ansi.count == 0) ansi.count = 1;
      if (ansi.count <= kMaxAnsiParams) {
        int& value = ansi.params[size_t(ansi.count - 1)];
        value = std::min(value * 10 + (ch - '0'), kMaxAnsiValue);
      }
      break;
    }
    case AnsiAction::Separator:
      if (ansi.count == 0) ansi.count = 1;  // "ESC [ ; 5 H": the first is default
      if (ansi.count <= kMaxAnsiParams) ++ansi.count;  // past the last: dropped
      break;
    case AnsiAction::Private:
      ansi.privateMarker = true;
      break;
    case AnsiAction::Dispatch:
      DispatchCsi(ch);
      break;
    case AnsiAction::Ignore:
      break;
  }
  ansi.state = transition->next;
}

}  // namespace

// A blank screen in white on black, a full-screen window, the cursor home
// and shown, and the ANSI interpreter at rest.
void ResetLocalScreen() {
  localScreen = LocalScreen{};
  ansi = AnsiParser{};
}

// fg 0-15 (16-31 blinking), bg 0-7; a colour the door sets ends a screen
// file's reverse video.
void ScreenSetColor(int fg, int bg) {
  int blink = (fg & 16) != 0 ? 0x80 : 0;
  localScreen.attr = uint8_t(blink | (fg & 15) | ((bg & 7) << 4));
  ansi.reversed = false;
}

// The attribute byte for the following writes.
void ScreenSetAttribute(uint8_t attr) {
  localScreen.attr = attr;
  ansi.reversed = false;
}

// Rows top..bottom (clamped, in order) become the window.
void ScreenSetWindow(int top, int bottom) {
  top = std::clamp(top, 1, kScreenRows);
  bottom = std::clamp(bottom, 1, kScreenRows);
  if (top > bottom) std::swap(top, bottom);
  localScreen.windowTop = top;
  localScreen.windowBottom = bottom;
  MoveTo(top, 1);
}

// Moves the cursor, clamped to the screen.
void ScreenMoveCursor(int row, int col) { MoveTo(row, col); }

// Shows or hides the cursor.
void ScreenShowCursor(bool visible) { localScreen.cursorVisible = visible; }

// Blanks the window's rows in the current colour.
void ScreenClearWindow() {
  for (int row = localScreen.windowTop; row <= localScreen.windowBottom; ++row) {
    BlankRow(row, 1, kScreenCols);
  }
  MoveTo(localScreen.windowTop, 1);
}

// The door's teletype: 7 bell, 13 and 10 end the line, 28-31 move the
// cursor right, left, up and down, every other code is a glyph.
void ScreenPrint(std::string_view text) {
  for (char c : text) {
    uint8_t ch = uint8_t(c);
    switch (ch) {
      case 7:
        ScreenBell();
        break;
      case 10:
      case 13:
        ScreenNewLine();
        break;
      case 28:
        MoveTo(localScreen.row, localScreen.col + 1);
        break;
      case 29:
        MoveTo(localScreen.row, localScreen.col - 1);
        break;
      case 30:
        MoveTo(localScreen.row - 1, localScreen.col);
        break;
      case 31:
        MoveTo(localScreen.row + 1, localScreen.col);
        break;
      default:
        PutGlyph(ch);
        break;
    }
  }
}

// Column 1 of the next row, scrolling the window at its bottom.
void ScreenNewLine() {
  MoveTo(localScreen.row, 1);
  LineFeed();
}

// Sounds the bell: counted, for the renderer has no speaker.
void ScreenBell() { ++localScreen.bellCount; }

// The cell at row, col; a blank cell outside the screen.
Cell ScreenReadCell(int row, int col) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return Cell{};
  return CellAt(row, col);
}

// Writes a cell directly; the cursor stays. Outside the screen nothing.
void ScreenWriteCell(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
  CellAt(row, col) = Cell{ch, attr};
}

// Bytes to the console device, through the ANSI interpreter.
void ScreenWriteAnsi(std::string_view bytes) {
  for (char c : bytes) AnsiByte(uint8_t(c));
}

// The row's characters without its trailing blanks.
std::string ScreenRowText(int row) {
  if (row < 1 || row > kScreenRows) return "";
  std::string text;
  for (int col = 1; col <= kScreenCols; ++col) text += char(CellAt(row, col).ch);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace vantor
