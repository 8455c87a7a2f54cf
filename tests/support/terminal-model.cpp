// The terminal model over libvterm's screen layer: cells, colours, the
// cursor, and a count of lines scrolled off the top.
#include "support/terminal-model.h"

#include <vterm.h>

#include <algorithm>

// libvterm's screen tells of lines leaving the top through this callback.
struct TerminalModelCallbacks {
  // One call stands for one line, so counting calls counts lines. The cells handed over are not
  // kept.
  static int PushLine(int, const VTermScreenCell*, void* user) {
    ++static_cast<TerminalModel*>(user)->scrolled_;
    return 1;
  }
};

namespace {

// libvterm keeps the pointer to this table, not a copy, so it must outlive every terminal.
const VTermScreenCallbacks kCallbacks = [] {
  VTermScreenCallbacks callbacks{};
  callbacks.sb_pushline = TerminalModelCallbacks::PushLine;
  return callbacks;
}();

// ANSI colour numbers 0-7 as PC colours (red 1 is PC 4, blue 4 is PC 1, ...).
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// An indexed colour 0-15 as a PC colour 0-15; -1 for the default colour.
int PcColour(const VTermColor& colour) {
  // An RGB colour has no index and a default colour is marked by a flag, so both are ruled out
  // before the index counts. Indexes above 15 have no PC counterpart.
  if (!VTERM_COLOR_IS_INDEXED(&colour) || VTERM_COLOR_IS_DEFAULT_FG(&colour) ||
      VTERM_COLOR_IS_DEFAULT_BG(&colour) || colour.indexed.idx > 15) {
    return -1;
  }
  int index = colour.indexed.idx;
  // The low three bits go through the table and bit 8, the brightness, stays: bright red 9 gives
  // kAnsiToPc[1] + 8 = 12.
  return kAnsiToPc[index & 7] + (index & 8);
}

}  // namespace

// The size of the code point chooses one to four bytes, six bits in each byte after the first:
// U+00E9 becomes c3 a9.
std::string Utf8(uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xc0 | (c >> 6));
    out += char(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += char(0xe0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3f));
    out += char(0x80 | (c & 0x3f));
  } else {
    out += char(0xf0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3f));
    out += char(0x80 | ((c >> 6) & 0x3f));
    out += char(0x80 | (c & 0x3f));
  }
  return out;
}

TerminalModel::TerminalModel(int rows, int cols, bool utf8) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  // Bold makes colours 0-7 bright, as on the PC's ANSI terminals ("1;37" is
  // white 15, not 7 in bold letters).
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  // libvterm wants a reset before the screen is first used; the hard one also clears the cells.
  vterm_screen_reset(screen_, 1);
}

// This frees the state and screen layers too, so screen_ needs no call of its own.
TerminalModel::~TerminalModel() { vterm_free(vt_); }

// The parser keeps its state between calls, so an escape sequence may be split over two of them.
void TerminalModel::Feed(const std::string& bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void TerminalModel::FeedNew(const std::string& all) {
  // Output shorter than what was fed before is taken for a new one and fed from its start. After
  // 100 bytes, an `all` of 150 feeds only the last 50.
  if (fed_ > all.size()) fed_ = 0;
  Feed(all.substr(fed_));
  fed_ = all.size();
}

void TerminalModel::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  int scrolled = scrolled_;  // lines a smaller window pushes out are no scrolling
  vterm_set_size(vt_, rows, cols);
  vterm_screen_flush_damage(screen_);
  scrolled_ = scrolled;
}

uint32_t TerminalModel::Char(int row, int col) const {
  VTermScreenCell cell{};
  // libvterm counts rows and columns from 0. A position outside the screen gives 0, like a cell
  // never written.
  if (vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell) == 0) return 0;
  return cell.chars[0];
}

int TerminalModel::Attribute(int row, int col) const {
  VTermScreenCell cell{};
  if (vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell) == 0) return -1;
  int fg = PcColour(cell.fg);
  int bg = PcColour(cell.bg);
  // A bright background gives -1 as well: its bit in the attribute is the one used for blink.
  // Blinking yellow on blue is 14 + 16 + 0x80 = 0x9e.
  if (fg < 0 || bg < 0 || bg > 7) return -1;
  return fg + bg * 16 + (cell.attrs.blink ? 0x80 : 0);
}

int TerminalModel::PcAttribute(int row, int col) const {
  VTermScreenCell cell{};
  if (vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell) == 0) return 0x07;
  int fg = PcColour(cell.fg);
  int bg = PcColour(cell.bg);
  if (fg < 0) fg = 7;
  if (bg < 0) bg = 0;
  // Unlike in Attribute, a bright background is reduced to its dark colour instead of giving up
  // the whole cell.
  return fg + (bg & 7) * 16 + (cell.attrs.blink ? 0x80 : 0);
}

std::string TerminalModel::Row(int row) const {
  std::string text;
  std::string blanks;
  for (int col = 1; col <= cols_; ++col) {
    uint32_t c = Char(row, col);
    // Blanks are held back until a character follows them, so those at the end of the row are
    // never added.
    if (c == 0 || c == ' ') {
      blanks += ' ';
      continue;
    }
    text += blanks + Utf8(c);
    blanks.clear();
  }
  return text;
}

std::string TerminalModel::Text(int row, int firstCol, int lastCol) const {
  std::string text;
  for (int col = firstCol; col <= lastCol; ++col) {
    uint32_t c = Char(row, col);
    text += c == 0 ? " " : Utf8(c);
  }
  return text;
}

std::string TerminalModel::All() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += Row(row) + "\n";
  return text;
}

bool TerminalModel::Shows(const std::string& text) const {
  for (int row = 1; row <= rows_; ++row) {
    // The search goes row by row, so text wrapped onto a second row is not found, nor are blanks
    // at the end of a row, which Row cuts.
    if (Row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

bool TerminalModel::Blank() const {
  for (int row = 1; row <= rows_; ++row) {
    if (!Row(row).empty()) return false;
  }
  return true;
}

int TerminalModel::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int TerminalModel::CursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}
