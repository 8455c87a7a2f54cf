// The centring rule shared by the game's screens and files and the comment
// converter: trim, then put half the spare width in blanks in front. Nothing
// is added behind, so a centred line never carries trailing blanks.
#include "comments/comments.h"

namespace {

// Blank is the only character trimmed: tabs and other bytes are content.
constexpr char kBlank = ' ';

}  // namespace

// The trimmed text with (width - length) / 2 blanks in front when positive.
std::string CentreText(std::string_view text, int width) {
  const auto first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlank);
  const std::string_view trimmed = text.substr(first, last - first + 1);
  // Integer division rounds toward zero, which is the rule for odd spares.
  const int64_t spare = static_cast<int64_t>(width) - static_cast<int64_t>(trimmed.size());
  const int64_t lead = spare / 2;
  std::string out;
  if (lead > 0) out.assign(static_cast<size_t>(lead), kBlank);
  out.append(trimmed);
  return out;
}
