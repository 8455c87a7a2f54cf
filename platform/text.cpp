// Text and numbers as the door's files and callers give them: blanks
// trimmed, ASCII upper case, a name made printable, the decimal-number
// parse (as DOS programs read numbers: leading blanks skipped, the longest
// numeric prefix, an exponent with E or D) and the two number forms the
// door writes. The drop files, the configuration, the game's files and the
// prompts all read and write by these rules.
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

#include <vantor/platform.h>

namespace vantor {

// Only blanks count: a drop file's tabs or other bytes are data.
std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Leading blanks only.
std::string TrimLeft(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? "" : std::string(text.substr(first));
}

// The first word, for drop files that give the caller's name whole.
std::string FirstWord(std::string_view name) {
  std::string trimmed = TrimLeft(name);
  return trimmed.substr(0, trimmed.find(' '));
}

// ASCII letters only, as DOS upper-cased names and answers.
std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return upper;
}

// Control bytes as "?", the rest as it is.
std::string PrintableName(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return shown;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest prefix of `text` that is a decimal number: a sign,
// digits with an optional point, and an exponent only when digits follow it.
size_t NumberPrefixLength(std::string_view text) {
  size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  size_t digits = 0;
  while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
  }
  if (digits == 0) return 0;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' ||
                           text[at] == 'd')) {
    size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && IsDigit(text[exponent])) {
      while (exponent < text.size() && IsDigit(text[exponent])) ++exponent;
      at = exponent;
    }
  }
  return at;
}

}  // namespace

// Leading blanks skipped, the longest numeric prefix taken, 0 otherwise.
double ParseNumber(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  size_t length = NumberPrefixLength(text);
  if (length == 0) return 0;
  std::string number(text.substr(0, length));
  if (number[0] == '+') number.erase(0, 1);
  for (char& c : number) {
    if (c == 'D' || c == 'd') c = 'e';  // the old double-precision exponent letter
  }
  double value = 0;
  auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large (caught by the range checks) or too small (0).
    size_t exponent = number.find('e');
    bool tiny = exponent != std::string::npos ? number[exponent + 1] == '-'
                                              : number.find_first_of("123456789") > number.find('.');
    if (tiny) return 0;
    return number[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  }
  return value;
}

// Rounded to the nearest integer (halves to the even neighbour); a value that
// does not fit is the Overflow run-time error.
int32_t ParseInteger(std::string_view text, int32_t low, int32_t high) {
  double value = std::nearbyint(ParseNumber(text));
  if (!(value >= double(low) && value <= double(high))) {
    ThrowRunTimeError(kErrOverflow, "number \"" + std::string(text) + "\" outside " +
                                        std::to_string(low) + ".." + std::to_string(high));
  }
  return int32_t(value);
}

int16_t ParseInt16(std::string_view text) { return int16_t(ParseInteger(text, -32768, 32767)); }

// A 32-bit member: the full range of int32_t.
int32_t ParseInt32(std::string_view text) {
  return ParseInteger(text, INT32_MIN, INT32_MAX);
}

// The shortest decimal text (never an exponent) that reads back as the same
// value; whole numbers have no point, and minus zero is written as 0.
std::string NumberText(double value) {
  if (value == 0 || !std::isfinite(value)) return "0";
  char buffer[400];  // the longest fixed form of a double is about 330 characters
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

// One blank before a number that is not negative.
std::string LeadingBlankNumber(double value) {
  return value < 0 ? NumberText(value) : " " + NumberText(value);
}

}  // namespace vantor
