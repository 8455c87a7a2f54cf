// A PC ANSI terminal over the terminal model: code page 437 turned into
// UTF-8 on the way in, the two clears that home the cursor, cells read back
// as UTF-8 and PC colours; or, under xterm's rules or for a UTF-8 line, less
// of that. Below it, the comparison of a caller's text window with the
// local screen's.
#include "support/pc-ansi-terminal.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include <vantor/platform.h>

using namespace vantor;

namespace {

const std::string kEraseDisplay = "\x1b[2J";
const std::string kEraseAndHome = kEraseDisplay + "\x1b[H";

}  // namespace

void PcAnsiTerminal::FeedNew(const std::string& all) {
  if (fed_ > all.size()) fed_ = 0;
  std::string bytes = all.substr(fed_);
  fed_ = all.size();
  Feed(bytes);
}

void PcAnsiTerminal::Feed(const std::string& bytes) {
  std::string text = pending_ + bytes;
  pending_.clear();
  if (rules_ == TerminalRules::Xterm && charset_ == LineCharset::Utf8) {
    model_.Feed(text);  // libvterm is such a terminal itself
    return;
  }
  // Hold back what may be the start of an ESC [2J that the next feed ends.
  for (size_t keep = std::min(text.size(), kEraseDisplay.size() - 1); keep > 0; --keep) {
    if (kEraseDisplay.compare(0, keep, text, text.size() - keep, keep) == 0) {
      pending_ = text.substr(text.size() - keep);
      text.resize(text.size() - keep);
      break;
    }
  }
  const bool pcRules = rules_ == TerminalRules::PcAnsi;
  std::string utf8;
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<uint8_t>(text[i]);
    if (pcRules && byte == '\f') {
      utf8 += kEraseAndHome;
    } else if (pcRules && text.compare(i, kEraseDisplay.size(), kEraseDisplay) == 0) {
      utf8 += kEraseAndHome;
      i += kEraseDisplay.size() - 1;
    } else if (byte < 0x80 || charset_ == LineCharset::Utf8) {
      utf8 += text[i];
    } else {
      utf8 += Cp437ToUtf8(byte);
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

namespace {

// The most differing cells a failure lists.
constexpr int kMostMismatchesShown = 12;
constexpr int kComparedRows = 23;

// One cell as a person sees it: the character, and its colours as a PC
// attribute (a terminal's default colours count as 7 on 0).
struct SeenCell {
  uint32_t ch;
  int attr;
};

SeenCell CellOf(const TerminalModel& model, int row, int col) {
  uint32_t ch = model.Char(row, col);
  return {ch == 0 ? ' ' : ch, model.PcAttribute(row, col)};
}

// A blank shows only its background; a character shows both colours and
// its blinking.
bool LooksTheSame(const SeenCell& a, const SeenCell& b) {
  if (a.ch != b.ch) return false;
  const bool blank = a.ch == ' ' || a.ch == 0xa0;
  if (blank) return (a.attr & 0x70) == (b.attr & 0x70);
  return a.attr == b.attr;
}

}  // namespace

testing::AssertionResult SameTextWindow(const TerminalModel& callerScreen,
                                        const TerminalModel& sysopScreen) {
  std::ostringstream differences;
  int mismatches = 0;
  const int cols = std::min(callerScreen.cols(), sysopScreen.cols());
  for (int row = 1; row <= kComparedRows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      SeenCell seen = CellOf(callerScreen, row, col);
      SeenCell local = CellOf(sysopScreen, row, col);
      if (LooksTheSame(seen, local)) continue;
      if (++mismatches <= kMostMismatchesShown) {
        differences << "  row " << row << " col " << col << ": caller U+" << std::hex << seen.ch
                    << " attr " << seen.attr << ", local U+" << local.ch << " attr " << local.attr
                    << std::dec << "\n";
      }
    }
  }
  if (mismatches == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << mismatches << " cells differ:\n"
                                     << differences.str() << "the caller's screen:\n"
                                     << callerScreen.All() << "the local screen:\n"
                                     << sysopScreen.All();
}
