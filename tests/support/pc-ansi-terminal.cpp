// A PC ANSI terminal over the terminal model: code page 437 turned into
// UTF-8 on the way in, the two clears that home the cursor, cells read back
// as UTF-8 and PC colours.
#include "support/pc-ansi-terminal.h"

#include <algorithm>
#include <string>

#include <vantor/platform.h>

using namespace vantor;

namespace {

const std::string kEraseDisplay = "\x1b[2J";
const std::string kEraseAndHome = kEraseDisplay + "\x1b[H";

}  // namespace

void PcAnsiTerminal::FeedNew(const std::string& all) {
  if (fed_ > all.size()) fed_ = 0;
  std::string text = pending_ + all.substr(fed_);
  fed_ = all.size();
  pending_.clear();
  // Hold back what may be the start of an ESC [2J that the next feed ends.
  for (size_t keep = std::min(text.size(), kEraseDisplay.size() - 1); keep > 0; --keep) {
    if (kEraseDisplay.compare(0, keep, text, text.size() - keep, keep) == 0) {
      pending_ = text.substr(text.size() - keep);
      text.resize(text.size() - keep);
      break;
    }
  }
  std::string utf8;
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<uint8_t>(text[i]);
    if (byte == '\f') {
      utf8 += kEraseAndHome;
    } else if (text.compare(i, kEraseDisplay.size(), kEraseDisplay) == 0) {
      utf8 += kEraseAndHome;
      i += kEraseDisplay.size() - 1;
    } else {
      utf8 += byte < 0x80 ? std::string(1, text[i]) : Cp437ToUtf8(byte);
    }
  }
  model_.Feed(utf8);
}

int PcAnsiTerminal::FindRow(std::string_view text) const {
  for (int row = model_.rows(); row >= 1; --row) {
    if (RowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

TerminalColor PcAnsiTerminal::ColorAt(int row, int col) const {
  int attr = model_.PcAttribute(row, col);
  return TerminalColor{attr & 0x0f, (attr >> 4) & 0x07};
}

TerminalColor PcAnsiTerminal::ColorOf(int row, std::string_view text) const {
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
