// The caller's terminal on libvterm: code page 437 turned into UTF-8 on the
// way in (the terminal then takes the PC's glyphs as the characters they
// draw), cells read back as UTF-8 and PC colours.
#include "support/caller-terminal.h"

#include <vterm.h>

#include <algorithm>
#include <string>

#include "platform/platform.h"

namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;
// Erase display as a BBS terminal does it: the cursor goes home too.
const std::string kEraseDisplay = "\x1b[2J";
const std::string kHomeAfterErase = kEraseDisplay + "\x1b[H";

// A code point as UTF-8.
std::string Utf8(uint32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// ANSI colour numbers (red 1, blue 4) to the PC's (blue 1, red 4).
constexpr int kPcColorOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The cell's colour as a PC colour (the default colours are 7 on 0); the
// bright half of ANSI's 16 is the PC's bright half too.
int ColorIndex(const VTermColor& color, int fallback) {
  if (!VTERM_COLOR_IS_INDEXED(&color) || color.indexed.idx > 15) return fallback;
  int index = color.indexed.idx;
  return kPcColorOfAnsi[index % 8] + (index >= 8 ? 8 : 0);
}

}  // namespace

CallerTerminal::CallerTerminal() {
  vt_ = vterm_new(kRows, kCols);
  vterm_set_utf8(vt_, 1);
  vterm_screen_reset(vterm_obtain_screen(vt_), 1);
}

CallerTerminal::~CallerTerminal() { vterm_free(vt_); }

void CallerTerminal::Feed(std::string_view bytes) {
  std::string text = pending_ + std::string(bytes);
  pending_.clear();
  // Hold back what may be the start of an ESC [2J that the next Feed ends.
  for (size_t keep = std::min<size_t>(text.size(), kEraseDisplay.size() - 1); keep > 0; --keep) {
    if (kEraseDisplay.compare(0, keep, text, text.size() - keep, keep) == 0) {
      pending_ = text.substr(text.size() - keep);
      text.resize(text.size() - keep);
      break;
    }
  }
  std::string utf8;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t byte = static_cast<uint8_t>(text[i]);
    if (byte == '\f') {
      utf8 += kHomeAfterErase;  // a form feed clears the screen
    } else if (text.compare(i, kEraseDisplay.size(), kEraseDisplay) == 0) {
      utf8 += kHomeAfterErase;
      i += kEraseDisplay.size() - 1;
    } else {
      utf8 += byte < 0x80 ? std::string(1, text[i]) : Cp437ToUtf8(byte);
    }
  }
  vterm_input_write(vt_, utf8.data(), utf8.size());
}

std::string CallerTerminal::RowText(int row) const {
  VTermScreen* screen = vterm_obtain_screen(vt_);
  std::string text;
  for (int col = 0; col < kCols; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row - 1, col}, &cell);
    text += cell.chars[0] == 0 ? std::string(" ") : Utf8(cell.chars[0]);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string CallerTerminal::Text() const {
  std::string text;
  for (int row = 1; row <= kRows; ++row) text += RowText(row) + "\n";
  return text;
}

int CallerTerminal::FindRow(std::string_view text) const {
  for (int row = kRows; row >= 1; --row) {
    if (RowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

TerminalColor CallerTerminal::ColorAt(int row, int col) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row - 1, col - 1}, &cell);
  int fg = ColorIndex(cell.fg, 7);
  if (fg < 8 && cell.attrs.bold) fg += 8;
  return TerminalColor{fg, ColorIndex(cell.bg, 0)};
}

TerminalColor CallerTerminal::ColorOf(int row, std::string_view text) const {
  std::string line = RowText(row);
  size_t at = line.find(text);
  if (at == std::string::npos) return TerminalColor{-1, -1};
  // The column counts characters, not UTF-8 bytes.
  int col = 1;
  for (size_t i = 0; i < at; ++i) {
    if ((static_cast<uint8_t>(line[i]) & 0xC0) != 0x80) ++col;
  }
  return ColorAt(row, col);
}
