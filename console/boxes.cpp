// Boxes and rules in the PC's line-drawing characters (code page 437):
// DrawBox frames a rectangle in one of four styles, with an optional title
// set into its top edge, a fill and a shadow; DrawLine draws a horizontal or
// vertical rule that joins the lines it crosses and may end in T-pieces.
//
// Both read the local screen to see what is already there (the shadow's
// characters and colours, the lines to cross) and write through ShowText, so
// the caller and the local screen show the same picture. With the local
// display off the local screen is dark, and what they read is what it holds.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include <vantor/console.h>

namespace vantor {

namespace {

constexpr int kLastLineRow = 22;  // a rule starts on rows 1-22
constexpr int kLastLineCol = 79;  // and ends in column 79 or row 22 at the latest

// The eight characters of a frame style.
struct BoxStyle {
  char topLeft, topRight, bottomLeft, bottomRight, vertical, horizontal, leftCap, rightCap;
};

constexpr BoxStyle kBoxStyles[] = {
    {char(218), char(191), char(192), char(217), char(179), char(196), char(180), char(195)},  // 1 single
    {char(201), char(187), char(200), char(188), char(186), char(205), char(181), char(198)},  // 2 double
    {char(214), char(183), char(211), char(189), char(186), char(196), char(180), char(195)},  // 3 double sides
    {char(213), char(184), char(212), char(190), char(179), char(205), char(181), char(198)},  // 4 double top
};
constexpr BoxStyle kBlankStyle = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};  // any other style

const BoxStyle& BoxStyleFor(int style) {
  if (style < 1 || style > int(std::size(kBoxStyles))) return kBlankStyle;
  return kBoxStyles[style - 1];
}

// Box-drawing codes used by the rules and their crossings.
constexpr uint8_t kSingleVertical = 179;
constexpr uint8_t kDoubleVertical = 186;
constexpr uint8_t kSingleHorizontal = 196;
constexpr uint8_t kDoubleHorizontal = 205;

// The characters of a rule for a cap style and line style: start, body and
// end of a horizontal rule, top, body and bottom of a vertical one. The
// first matching row wins; cap style 0 puts no caps on.
struct LineChars {
  int capStyle;   // -1: any nonzero cap style
  int lineStyle;  // -1: any
  uint8_t hStart, hBody, hEnd;
  uint8_t vTop, vBody, vBottom;
};

constexpr LineChars kLineChars[] = {
    {0, 2, 0, kDoubleHorizontal, 0, 0, kDoubleVertical, 0},
    {0, -1, 0, kSingleHorizontal, 0, 0, kSingleVertical, 0},
    {1, 2, 198, kDoubleHorizontal, 181, 210, kDoubleVertical, 208},
    {2, 1, 199, kSingleHorizontal, 182, 209, kSingleVertical, 207},
    {2, 2, 204, kDoubleHorizontal, 185, 203, kDoubleVertical, 202},
    {-1, -1, 195, kSingleHorizontal, 180, 194, kSingleVertical, 193},
};

const LineChars& LineCharsFor(int capStyle, int lineStyle) {
  for (const LineChars& row : kLineChars) {
    bool capMatches = row.capStyle == capStyle || (row.capStyle == -1 && capStyle != 0);
    if (capMatches && (row.lineStyle == -1 || row.lineStyle == lineStyle)) return row;
  }
  return kLineChars[std::size(kLineChars) - 1];
}

// A crossing: a rule with body `body` passing a cell that holds `held`.
struct Crossing {
  uint8_t body;
  uint8_t held;
  uint8_t crossing;
};

constexpr Crossing kCrossings[] = {
    {kSingleHorizontal, kSingleVertical, 197},  // ┼
    {kSingleHorizontal, kDoubleVertical, 215},  // ╫
    {kDoubleHorizontal, kSingleVertical, 216},  // ╪
    {kDoubleHorizontal, kDoubleVertical, 206},  // ╬
    {kSingleVertical, kSingleHorizontal, 197},  // ┼
    {kSingleVertical, kDoubleHorizontal, 216},  // ╪
    {kDoubleVertical, kSingleHorizontal, 215},  // ╫
    {kDoubleVertical, kDoubleHorizontal, 206},  // ╬
};

// The character a rule puts into (row, col): its body, or the crossing with
// the line of the other direction that the cell already holds.
char RuleCell(uint8_t body, int row, int col) {
  uint8_t held = ScreenReadCell(row, col).ch;
  for (const Crossing& crossing : kCrossings) {
    if (crossing.body == body && crossing.held == held) return char(crossing.crossing);
  }
  return char(body);
}

// Puts the caps on both ends (after the crossings, so an end always shows
// its cap); a single cell shows the end cap.
void PutCaps(std::string& cells, int capStyle, uint8_t start, uint8_t end) {
  if (capStyle == 0 || cells.empty()) return;
  cells.front() = char(start);
  cells.back() = char(end);
}

// The shadow's colour, kept from one box to the next.
int shadowColor = 0;

// The shadow of cells first..last of a row: the characters stay, their
// colour turns dim (bright colours to their dim forms, the rest to dark
// grey), on black. Cells beyond column 80 are skipped; so is a row beyond
// the door's window, which ShowText could only write over row 23.
void ShadowRun(int row, int first, int last) {
  if (row < 1 || row > kTextRows) return;
  std::string cells;
  for (int col = first; col <= last && col <= kScreenCols; ++col) {
    Cell cell = ScreenReadCell(row, col);
    int dim = (cell.attr & 15) - 8;
    shadowColor = dim > 0 ? dim : 8;
    cells += char(cell.ch);
  }
  if (cells.empty()) return;
  display.markupOff = 1;  // the screen's own characters, shown as they are
  ShowText(cells, shadowColor, 0, 0, 0, row, first, 0, 0, 0);
}

// The block set into a box's top edge: caps, blanks and the title, cut so
// that the block fits the inner width; empty when not one letter fits.
std::string TitleBlock(const BoxStyle& style, std::string_view title, int inner) {
  constexpr int kBlockFrame = 4;  // cap, blank, blank, cap
  int room = inner - kBlockFrame;
  if (title.empty() || room < 1) return "";
  std::string block(1, style.leftCap);
  block += ' ';
  block += title.substr(0, std::min(title.size(), size_t(room)));
  block += ' ';
  block += style.rightCap;
  return block;
}

}  // namespace

void ResetBoxState() { shadowColor = 0; }

// Draws a framed box with corners (top, left) and (bottom, right), an
// optional title in its top edge, an optional fill and an optional shadow.
void DrawBox(int top, int left, int bottom, int right, int style, int frameFg, int frameBg,
             int fillFg, int fillBg, int fillChar, int shadow, std::string_view title) {
  const BoxStyle& chars = BoxStyleFor(style);
  int inner = std::max(right - left - 1, 0);  // columns between the two verticals
  bool filling = fillFg != 0 || fillBg != 0;

  std::string edge(1, chars.topLeft);
  std::string block = TitleBlock(chars, title, inner);
  if (block.empty()) {
    edge.append(size_t(inner), chars.horizontal);
  } else {
    int rest = inner - int(block.size());
    int half = rest / 2;
    edge.append(size_t(half), chars.horizontal);
    edge += block;
    edge.append(size_t(half + rest % 2), chars.horizontal);
  }
  edge += chars.topRight;
  ShowText(edge, frameFg, frameBg, 0, 0, top, left, 0, 0, 0);

  const std::string vertical(1, chars.vertical);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    ShowText(vertical, frameFg, frameBg, 0, 0, row, left, 0, 0, 0);
    if (filling) {
      ShowText(std::string(size_t(inner), char(fillChar)), fillFg, fillBg, 0, 0, 0, 0, 0, 0, 0);
    }
    ShowText(vertical, frameFg, frameBg, 0, 0, row, right, 0, 0, 0);
    if (shadow != 0) ShadowRun(row, right + 1, right + 2);
  }

  std::string bottomEdge(1, chars.bottomLeft);
  bottomEdge.append(size_t(inner), chars.horizontal);
  bottomEdge += chars.bottomRight;
  ShowText(bottomEdge, frameFg, frameBg, 0, 0, bottom, left, 0, 0, 0);

  if (shadow != 0) {
    ShadowRun(bottom, right + 1, right + 2);
    ShadowRun(bottom + 1, left + 2, right + 2);
  }
  if (filling) ScreenSetColor(fillFg, fillBg);
}

// Draws a horizontal ("H") or vertical ("V") rule of `length` cells from
// (row, col), joining the lines it crosses; both cursors are put back.
void DrawLine(int row, int col, int length, std::string_view direction, int capStyle,
              int lineStyle, int fg, int bg) {
  int savedRow = display.cursorRow;
  int savedCol = display.cursorCol;
  length = std::max(length, 2);
  row = std::clamp(row, 1, kLastLineRow);
  col = std::clamp(col, 1, kScreenCols);
  const LineChars& chars = LineCharsFor(capStyle, lineStyle);
  std::string kind = direction.size() == 1 ? std::string(1, char(std::toupper(uint8_t(direction[0])))) : "";

  if (kind == "H") {
    // A rule from column 80 has no room at all and draws nothing.
    length = std::min(length, kLastLineCol + 1 - col);
    std::string cells;
    for (int c = col; c < col + length; ++c) cells += RuleCell(chars.hBody, row, c);
    PutCaps(cells, capStyle, chars.hStart, chars.hEnd);
    if (!cells.empty()) ShowText(cells, fg, bg, 0, 0, row, col, 0, 0, 0);
  } else if (kind == "V") {
    length = std::min(length, kLastLineRow + 1 - row);
    std::string cells;
    for (int r = row; r < row + length; ++r) cells += RuleCell(chars.vBody, r, col);
    PutCaps(cells, capStyle, chars.vTop, chars.vBottom);
    for (size_t i = 0; i < cells.size(); ++i) {
      ShowText(std::string(1, cells[i]), fg, bg, 0, 0, row + int(i), col, 0, 0, 0);
    }
  } else {
    NewLines(1);
    ShowText("Invalid Direction! Must be H or V string variable.", 12, 0, 1, 0, 0, 0, 1, 1, 0);
  }
  ShowText("", 15, 0, 0, 0, savedRow, savedCol, 0, 0, 0);
}

}  // namespace vantor
