// The caller's character set: what the door's PC text becomes on its way to
// the caller's line, and what the caller's bytes are read as.
//
// BBS terminals take code page 437 as it is, and so that is the default. A
// BBS that passes the door's bytes straight through to a UTF-8 terminal (a
// PuTTY or xterm caller) needs UTF-8 instead (VANTOR_CALLER_CHARSET=utf8):
// then each byte 128-255 goes out as the UTF-8 of its glyph, and each UTF-8
// character that comes in is read as the PC byte of the same glyph. Bytes
// below 128 pass both ways untouched, for they carry the escape sequences,
// the ANSI probe and its reply, ANSI music and the controls (CR, LF, BS, ESC,
// the NUL behind a screen-file line). Received, a character whose glyph has
// no PC code 128-255 is dropped, as a byte above 127 is dropped by the input
// that reads it; so are the PC's glyphs of control codes (a typed "♪" is no
// Enter, a "⌂" no Backspace) and whatever is not well-formed UTF-8.
//
// serial.cpp applies both directions on the line: the telnet protocol is
// taken out of what arrives before the decoding, and added to what goes out
// after the encoding, so telnet never sees the difference (UTF-8 has no byte
// 255 to double). The glyph table itself is console-terminal.cpp's.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <vantor/platform-testing.h>
#include <vantor/platform.h>

#include "serial-line.h"

namespace vantor {

namespace {

constexpr uint8_t kFirstHighCode = 128;  // codes below are ASCII on every terminal

// VANTOR_CALLER_CHARSET's names, in any letter case.
struct CallerCharsetName {
  std::string_view name;
  Charset charset;
};
constexpr CallerCharsetName kCallerCharsetNames[] = {
    {"cp437", Charset::Cp437},
    {"utf8", Charset::Utf8},
    {"utf-8", Charset::Utf8},
};

std::optional<Charset> charsetForRun;  // SerialSetCharset

// True when two names are the same ignoring ASCII letter case.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// One glyph of code page 437 by its code point, for reading UTF-8 back.
struct GlyphCode {
  uint32_t codePoint;
  uint8_t code;
};

// The code point of one whole UTF-8 character (the table's own entries).
uint32_t CodePointOf(std::string_view utf8) {
  auto byte = [&](size_t i) { return uint32_t(uint8_t(utf8[i])); };
  switch (utf8.size()) {
    case 1: return byte(0);
    case 2: return (byte(0) & 0x1f) << 6 | (byte(1) & 0x3f);
    case 3: return (byte(0) & 0x0f) << 12 | (byte(1) & 0x3f) << 6 | (byte(2) & 0x3f);
    default:
      return (byte(0) & 0x07) << 18 | (byte(1) & 0x3f) << 12 | (byte(2) & 0x3f) << 6 |
             (byte(3) & 0x3f);
  }
}

// Codes 128-255 sorted by their glyphs' code points, made once.
const std::array<GlyphCode, 256 - kFirstHighCode>& HighGlyphs() {
  static const std::array<GlyphCode, 256 - kFirstHighCode> glyphs = [] {
    std::array<GlyphCode, 256 - kFirstHighCode> table{};
    for (int code = kFirstHighCode; code <= 255; ++code) {
      uint32_t codePoint = CodePointOf(Cp437ToUtf8(uint8_t(code)));
      table[size_t(code - kFirstHighCode)] = {codePoint, uint8_t(code)};
    }
    std::sort(table.begin(), table.end(),
              [](const GlyphCode& a, const GlyphCode& b) { return a.codePoint < b.codePoint; });
    return table;
  }();
  return glyphs;
}

// The PC code 128-255 of a code point; nullopt when it has none.
std::optional<uint8_t> HighCodeOf(uint32_t codePoint) {
  const auto& glyphs = HighGlyphs();
  auto below = [](const GlyphCode& glyph, uint32_t cp) { return glyph.codePoint < cp; };
  auto found = std::lower_bound(glyphs.begin(), glyphs.end(), codePoint, below);
  if (found == glyphs.end() || found->codePoint != codePoint) return std::nullopt;
  return found->code;
}

// The smallest code point each length of UTF-8 may carry (shorter forms
// of the same character are not well-formed).
constexpr uint32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};

}  // namespace

// VANTOR_CALLER_CHARSET's character set: unset or empty is cp437.
std::optional<Charset> CallerCharsetNamed() {
  const char* value = std::getenv("VANTOR_CALLER_CHARSET");
  if (value == nullptr || *value == '\0') return Charset::Cp437;
  for (const CallerCharsetName& known : kCallerCharsetNames) {
    if (SameName(value, known.name)) return known.charset;
  }
  return std::nullopt;
}

// The set for the line opened next: the one set for the run, else the named
// one, else (unknown) cp437.
Charset CallerCharsetForRun() {
  if (charsetForRun) return *charsetForRun;
  return CallerCharsetNamed().value_or(Charset::Cp437);
}

// The caller's character set for the rest of the run, whatever the variable
// says; a line open now takes it at once.
void SerialSetCharset(Charset charset) {
  charsetForRun = charset;
  if (serialLine.kind != LineKind::None) serialLine.utf8 = charset == Charset::Utf8;
}

// Back to VANTOR_CALLER_CHARSET (ResetSerial).
void ForgetCallerCharsetForRun() { charsetForRun.reset(); }

// PC text as the caller's UTF-8 terminal shows it; text without a byte
// above 127 comes back as it is.
std::string CallerLineEncode(std::string_view pcText) {
  std::string utf8;
  utf8.reserve(pcText.size() + pcText.size() / 2);
  for (char c : pcText) {
    uint8_t code = uint8_t(c);
    if (code < kFirstHighCode) {
      utf8 += c;
    } else {
      utf8 += Cp437ToUtf8(code);
    }
  }
  return utf8;
}

// The PC bytes of received UTF-8; a character cut off at the end of `bytes`
// waits in `decoder` for the rest.
std::string CallerLineDecode(Utf8Decoder& decoder, std::string_view bytes) {
  std::string pc;
  pc.reserve(bytes.size());
  for (char c : bytes) {
    uint8_t byte = uint8_t(c);
    if (decoder.needed > 0 && (byte & 0xc0) == 0x80) {
      decoder.codePoint = decoder.codePoint << 6 | (byte & 0x3f);
      if (--decoder.needed > 0) continue;
      bool wellFormed = decoder.codePoint >= kSmallestOfLength[decoder.length];
      if (std::optional<uint8_t> code = HighCodeOf(decoder.codePoint); code && wellFormed) {
        pc += char(*code);
      }
      continue;
    }
    decoder = Utf8Decoder{};  // a character cut short is dropped; this byte starts afresh
    if (byte < 0x80) {
      pc += c;
    } else if (byte >= 0xc2 && byte <= 0xdf) {
      decoder = {uint32_t(byte & 0x1f), 1, 2};
    } else if (byte >= 0xe0 && byte <= 0xef) {
      decoder = {uint32_t(byte & 0x0f), 2, 3};
    } else if (byte >= 0xf0 && byte <= 0xf4) {
      decoder = {uint32_t(byte & 0x07), 3, 4};
    }
    // A stray continuation byte or a byte no UTF-8 has (C0, C1, F5-FF) is dropped.
  }
  return pc;
}

}  // namespace vantor
