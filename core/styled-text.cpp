// ShowText's arguments as one value: the PC's colours by name, TextStyle,
// the plain form for text from outside the door, and ShowFormatted, which
// puts several pieces, each in its own colour, on the screen in one call.
//
// Everything here is ShowText underneath (text-output.cpp): the caller and
// the local screen see the same bytes and cells as from the ten-argument
// form with the same values.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <vantor/core.h>
#include <vantor/dropfiles.h>

namespace vantor {

namespace {

constexpr std::string_view kPlaceholder = "{}";

// One piece of a formatted text: its text, its style, and whether markup counts.
struct Piece {
  std::string text;
  TextStyle style;
  bool plain = false;
};

// The pattern cut at its placeholders, each filled by the next argument.
std::vector<Piece> PiecesOf(const TextStyle& style, std::string_view pattern,
                            const std::vector<FormatArgument>& arguments) {
  std::vector<Piece> pieces;
  size_t next = 0;
  for (;;) {
    size_t at = pattern.find(kPlaceholder);
    std::string_view literal = pattern.substr(0, at);
    if (!literal.empty()) pieces.push_back({std::string(literal), style, false});
    if (at == std::string_view::npos) break;
    if (next < arguments.size()) {
      const FormatArgument& argument = arguments[next];
      if (!argument.text.empty()) pieces.push_back({argument.text, argument.style.value_or(style), true});
    }
    ++next;
    pattern.remove_prefix(at + kPlaceholder.size());
  }
  return pieces;
}

}  // namespace

void ShowText(std::string_view text, const TextStyle& style) {
  ShowText(text, int(style.fg), int(style.bg), style.blink ? 1 : 0, style.beep ? 1 : 0, style.row,
           style.col, style.newLine ? 1 : 0, style.centre ? 1 : 0, int(style.letterCase));
}

void ShowPlain(std::string_view text, const TextStyle& style) {
  display.markupOff = 1;
  ShowText(text, style);
}

std::string FormatArgument::DecimalText(double value) { return NumberText(value); }

// The pieces in turn: the first placed as `style` says (centred on the
// length of them all), the last ending the line and sounding the bell.
void ShowFormattedArguments(const TextStyle& style, std::string_view pattern,
                            const std::vector<FormatArgument>& arguments) {
  std::vector<Piece> pieces = PiecesOf(style, pattern, arguments);
  if (pieces.empty()) pieces.push_back({"", style, false});
  int row = style.row;
  int col = style.col;
  if (style.centre) {
    size_t length = 0;
    for (const Piece& piece : pieces) length += piece.text.size();
    col = std::max(1, (kTextCols - int(length)) / 2);
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    TextStyle shown = pieces[i].style;
    bool first = i == 0;
    bool last = i + 1 == pieces.size();
    shown.row = first ? row : 0;
    shown.col = first ? col : 0;
    shown.centre = false;
    shown.newLine = last && style.newLine;
    shown.beep = last && style.beep;
    if (pieces[i].plain) {
      ShowPlain(pieces[i].text, shown);
    } else {
      ShowText(pieces[i].text, shown);
    }
  }
}

}  // namespace vantor
