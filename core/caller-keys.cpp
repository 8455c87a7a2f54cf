// The caller's keys as terminals send them: cursor, editing, function and
// Alt keys arrive as escape sequences (xterm, PuTTY in each of its keyboard
// modes, the Linux console, SyncTERM, NetRunner) or, from a BBS terminal in
// DOORWAY mode, as character 0 and the PC's scan code. This decoder finds
// where each key's bytes end and says which key they are, in the PC's form
// (character 0 + scan code, as the sysop's keyboard gives them); every other
// byte is GetInput's to act on, one by one. What a key does at a prompt is
// GetInput's decision (none of these keys has a use there).
//
// Two const tables: the transitions that find a key's last byte, and the
// sequences that name the key. A sequence cut short waits the escape time
// for its rest (GetInput times it; bytes already waiting go on with it). Two
// questions are decided by whether anything had arrived behind a byte when
// it was taken (GetInput looks and tells): an Esc with nothing behind it is
// a lone Esc when the next byte starts no sequence (a BBS terminal that
// holds Esc back sends it alone, a few milliseconds before the next key,
// while an Alt key comes in one piece); and a 0 that came with a CR is the
// padding of telnet's CR NUL, not a DOORWAY key.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include <vantor/core.h>

namespace vantor {

namespace {

using namespace std::string_view_literals;

// What a transition does with the byte.
enum class KeyAction : uint8_t {
  Pass,     // a key of its own: GetInput's byte
  Collect,  // part of the sequence under way
  Finish,   // the sequence's last byte: the sequence so far and it are one key
  Drop,     // nothing (the 0 of telnet's CR NUL)
  Again,    // the sequence ends before it (a lone Esc, or cut short) and
            // the byte is taken again in the next state
};

// In `state`, bytes first..last get `action` and lead to `next`. The first
// matching row wins; every state ends in a catch-all row.
struct KeyTransition {
  CallerKeyState state;
  uint8_t first;
  uint8_t last;
  KeyAction action;
  CallerKeyState next;
};

using S = CallerKeyState;
using A = KeyAction;
constexpr uint8_t kNul = 0;
constexpr uint8_t kCr = 13;
constexpr uint8_t kEscByte = 0x1b;

constexpr KeyTransition kKeyTransitions[] = {
    {S::Ground, kEscByte, kEscByte, A::Collect, S::Escape},
    {S::Ground, kNul, kNul, A::Collect, S::Doorway},       // DOORWAY: 0 + scan code
    {S::Ground, kCr, kCr, A::Pass, S::AfterCr},
    {S::Ground, 0, 255, A::Pass, S::Ground},
    {S::AfterCr, kNul, kNul, A::Drop, S::Ground},          // telnet's CR NUL is one CR
    {S::AfterCr, 0, 255, A::Again, S::Ground},
    {S::Escape, '[', '[', A::Collect, S::CsiStart},
    {S::Escape, 'O', 'O', A::Collect, S::Ss3},
    {S::Escape, kEscByte, kEscByte, A::Again, S::Ground},  // Esc again: a lone Esc, then anew
    {S::Escape, 0, 255, A::Finish, S::Ground},             // ESC and one character: an Alt key
    {S::EscapeAlone, '[', '[', A::Collect, S::CsiStart},   // the rest of a sequence, split
    {S::EscapeAlone, 'O', 'O', A::Collect, S::Ss3},
    {S::EscapeAlone, 0, 255, A::Again, S::Ground},         // a lone Esc, then a key
    {S::CsiStart, '[', '[', A::Collect, S::LinuxFunction}, // ESC [ [ A-E: Linux F1-F5
    {S::CsiStart, 0x20, 0x3f, A::Collect, S::Csi},
    {S::CsiStart, 0x40, 0x7e, A::Finish, S::Ground},
    {S::CsiStart, 0, 255, A::Again, S::Ground},            // no sequence after all: the byte counts
    {S::Csi, 0x20, 0x3f, A::Collect, S::Csi},              // parameters and intermediates
    {S::Csi, 0x40, 0x7e, A::Finish, S::Ground},            // the final byte
    {S::Csi, 0, 255, A::Again, S::Ground},
    {S::LinuxFunction, 0x40, 0x7e, A::Finish, S::Ground},
    {S::LinuxFunction, 0, 255, A::Again, S::Ground},
    {S::Ss3, 0x20, 0x3f, A::Collect, S::Ss3},              // xterm's old modifier digits
    {S::Ss3, 0x40, 0x7e, A::Finish, S::Ground},
    {S::Ss3, 0, 255, A::Again, S::Ground},
    {S::Doorway, 0, 255, A::Finish, S::Ground},
};

// The PC's codes of the keys below: character 0 and the scan code.
constexpr std::string_view kUp = "\0H"sv, kDown = "\0P"sv, kRight = "\0M"sv, kLeft = "\0K"sv;
constexpr std::string_view kHome = "\0G"sv, kEnd = "\0O"sv, kPageUp = "\0I"sv, kPageDown = "\0Q"sv;
constexpr std::string_view kInsert = "\0R"sv, kDelete = "\0S"sv;
constexpr std::string_view kF1 = "\0;"sv, kF2 = "\0<"sv, kF3 = "\0="sv, kF4 = "\0>"sv,
                           kF5 = "\0?"sv, kF6 = "\0@"sv, kF7 = "\0A"sv, kF8 = "\0B"sv,
                           kF9 = "\0C"sv, kF10 = "\0D"sv, kF11 = "\0\x85"sv, kF12 = "\0\x86"sv;

struct KeySequence {
  std::string_view sequence;
  std::string_view key;
};

// Every sequence of a key with a PC code, with the terminals that send it.
// Where two terminals send one sequence for different keys, the BBS
// terminals' meaning is kept (noted at the entry).
constexpr KeySequence kKeySequences[] = {
    // Cursor keys: every terminal; ESC O in application cursor mode.
    {"\x1b[A", kUp}, {"\x1b[B", kDown}, {"\x1b[C", kRight}, {"\x1b[D", kLeft},
    {"\x1bOA", kUp}, {"\x1bOB", kDown}, {"\x1bOC", kRight}, {"\x1bOD", kLeft},
    // Home and End: xterm, SyncTERM and NetRunner (End ESC [ K), PuTTY's SCO
    // mode, its rxvt Home and End (ESC [ H, ESC O w), the vt220 forms of
    // PuTTY and the Linux console (ESC [ 1 ~, ESC [ 4 ~), and rxvt's own.
    {"\x1b[H", kHome}, {"\x1bOH", kHome}, {"\x1b[1~", kHome}, {"\x1b[7~", kHome},
    {"\x1b[F", kEnd}, {"\x1bOF", kEnd}, {"\x1b[4~", kEnd}, {"\x1b[K", kEnd},
    {"\x1bOw", kEnd}, {"\x1b[8~", kEnd},
    // Insert, Delete, Page Up, Page Down: vt220 forms (xterm, PuTTY, the
    // Linux console); the ANSI-BBS forms of SyncTERM and NetRunner (ESC [ @,
    // ESC [ V, ESC [ U; their Delete is DEL); PuTTY's SCO mode (ESC [ L,
    // ESC [ I, ESC [ G; its Delete is DEL).
    {"\x1b[2~", kInsert}, {"\x1b[3~", kDelete}, {"\x1b[5~", kPageUp}, {"\x1b[6~", kPageDown},
    {"\x1b[@", kInsert}, {"\x1b[V", kPageUp}, {"\x1b[U", kPageDown},
    {"\x1b[L", kInsert}, {"\x1b[I", kPageUp}, {"\x1b[G", kPageDown},
    // F1-F4 as SS3 (xterm, PuTTY's Xterm R6 and VT100+ modes, SyncTERM);
    // SyncTERM's F5 is ESC O t.
    {"\x1bOP", kF1}, {"\x1bOQ", kF2}, {"\x1bOR", kF3}, {"\x1bOS", kF4}, {"\x1bOt", kF5},
    // PuTTY's VT100+ mode goes on with SS3 to F12.
    {"\x1bOT", kF5}, {"\x1bOU", kF6}, {"\x1bOV", kF7}, {"\x1bOW", kF8},
    {"\x1bOX", kF9}, {"\x1bOY", kF10}, {"\x1bOZ", kF11}, {"\x1bO[", kF12},
    // The vt220 numbers: F1-F5 of PuTTY's ESC[n~ and VT400 modes, F5-F12 of
    // nearly every terminal.
    {"\x1b[11~", kF1}, {"\x1b[12~", kF2}, {"\x1b[13~", kF3}, {"\x1b[14~", kF4},
    {"\x1b[15~", kF5}, {"\x1b[17~", kF6}, {"\x1b[18~", kF7}, {"\x1b[19~", kF8},
    {"\x1b[20~", kF9}, {"\x1b[21~", kF10}, {"\x1b[23~", kF11}, {"\x1b[24~", kF12},
    // The Linux console and PuTTY's Linux mode: F1-F5.
    {"\x1b[[A", kF1}, {"\x1b[[B", kF2}, {"\x1b[[C", kF3}, {"\x1b[[D", kF4}, {"\x1b[[E", kF5},
    // PuTTY's SCO mode: F1-F12 are ESC [ M to ESC [ X; its F9 and F10
    // (ESC [ U, ESC [ V) are read as the BBS terminals' Page Down and Up above.
    {"\x1b[M", kF1}, {"\x1b[N", kF2}, {"\x1b[O", kF3}, {"\x1b[P", kF4},
    {"\x1b[Q", kF5}, {"\x1b[R", kF6}, {"\x1b[S", kF7}, {"\x1b[T", kF8},
    {"\x1b[W", kF11}, {"\x1b[X", kF12},
};

// Alt and a letter or digit, sent as ESC and the character (either case):
// the PC's scan code of each key, row by row of the keyboard.
struct AltRow {
  std::string_view characters;
  uint8_t firstScan;
};
constexpr AltRow kAltRows[] = {
    {"1234567890-=", 120}, {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44},
};

// The PC code of a finished sequence; empty for a key the PC has none for
// (a modified cursor key, Shift-F1, Alt-punctuation ...).
std::string KeyOfSequence(std::string_view sequence) {
  for (const KeySequence& entry : kKeySequences) {
    if (entry.sequence == sequence) return std::string(entry.key);
  }
  if (sequence.size() == 2 && sequence[0] == '\0') return std::string(sequence);  // DOORWAY
  if (sequence.size() == 2 && sequence[0] == kEsc) {
    char c = char(std::tolower(static_cast<unsigned char>(sequence[1])));
    for (const AltRow& row : kAltRows) {
      size_t at = row.characters.find(c);
      if (at != std::string_view::npos) return std::string(1, '\0') + char(row.firstScan + at);
    }
  }
  return {};
}

// The key a sequence ended before its last byte stands for: a lone Esc or
// a lone 0 is the byte itself; a sequence cut short is nothing.
void EndSequence(CallerKeyDecoder& decoder, CallerKeys& keys) {
  if (decoder.collected.size() == 1) keys.Add(CallerKey{false, decoder.collected});
  decoder.collected.clear();
  decoder.tooLong = false;
}

}  // namespace

// Adds a key; a byte yields at most two (what it ended, and itself).
void CallerKeys::Add(CallerKey key) {
  if (count < 2) keys[count++] = std::move(key);
}

// Feeds one byte from the line.
void DecodeCallerByte(CallerKeyDecoder& decoder, uint8_t byte, CallerKeys& keys) {
  for (bool again = true; again;) {
    again = false;
    for (const KeyTransition& row : kKeyTransitions) {
      if (row.state != decoder.state || byte < row.first || byte > row.last) continue;
      decoder.state = row.next;
      switch (row.action) {
        case A::Pass:
          keys.Add(CallerKey{false, std::string(1, char(byte))});
          break;
        case A::Collect:
          // The longest sequence with a key is 5 bytes; a longer one is no key.
          if (decoder.collected.size() < kLongestCallerSequence) {
            decoder.collected += char(byte);
          } else {
            decoder.tooLong = true;
          }
          decoder.since = MonotonicSeconds();
          break;
        case A::Finish:
          decoder.collected += char(byte);
          keys.Add(CallerKey{true, decoder.tooLong ? std::string() : KeyOfSequence(decoder.collected)});
          decoder.collected.clear();
          decoder.tooLong = false;
          break;
        case A::Drop:
          break;
        case A::Again:
          EndSequence(decoder, keys);
          again = true;
          break;
      }
      break;
    }
  }
}

// After an Esc or a CR, what had arrived behind it decides what it is.
bool CallerKeyAsksWhatFollows(const CallerKeyDecoder& decoder) {
  return decoder.state == S::Escape || decoder.state == S::AfterCr;
}

// Nothing had arrived behind the last byte: an Esc is alone, and a CR came
// without telnet's 0.
void CallerKeyNothingFollowed(CallerKeyDecoder& decoder) {
  if (decoder.state == S::Escape) decoder.state = S::EscapeAlone;
  if (decoder.state == S::AfterCr) decoder.state = S::Ground;
}

// True while a sequence waits for its rest.
bool CallerKeyPending(const CallerKeyDecoder& decoder) { return !decoder.collected.empty() || decoder.tooLong; }

// Seconds until a waiting sequence counts as ended (0 when none waits).
double CallerKeySecondsLeft(const CallerKeyDecoder& decoder) {
  if (!CallerKeyPending(decoder)) return 0;
  return std::max(0.0, kEscapeTimeSeconds - (MonotonicSeconds() - decoder.since));
}

// Ends a waiting sequence: nothing more came within the escape time.
void EndCallerKey(CallerKeyDecoder& decoder, CallerKeys& keys) {
  if (!CallerKeyPending(decoder)) return;
  EndSequence(decoder, keys);
  decoder.state = S::Ground;
}

}  // namespace vantor
