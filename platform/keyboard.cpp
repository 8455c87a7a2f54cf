// The sysop's keyboard: key sequences of xterm, tmux and the Linux console
// decoded into PC key codes and trapped-key events.
//
// The decoder is one const table of {sequence, key}. Bytes that start a
// sequence but do not finish it wait in `pending`; a lone Esc becomes the Esc
// key once the escape time has passed with nothing after it (the keyboard
// polls again then: KeyboardEscapePending tells the waiter to wake up). The
// start of a UTF-8 meta character (C3 of C3 B8, Alt-X) waits the same way
// for the rest of it, and counts as the byte it is when nothing follows. Any
// other escape sequence a terminal sends (F1, Page Up, Ctrl+arrows, ...) is
// recognised by its form and dropped whole, never typed as its letters.
// Reading the terminal's bytes is here; opening it is console-terminal.cpp's
// (the door reads it without blocking). The door's one wait reads it once
// when it is ready and says when it was not: KeyboardPoll then reads nothing
// until the keys that wait read are taken, or, when it found nothing, until
// the next wait; nor while sends to the line are gathered (the wait does both).
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vantor/platform-testing.h>
#include <vantor/platform.h>

#include "platform-internal.h"

namespace vantor {

namespace {

// What a sequence means: an ordinary key (a string), a trapped key, or
// nothing (a known key the door has no use for).
enum class KeyKind { Key, Trapped, Dropped };

struct KeySequence {
  std::string_view sequence;
  KeyKind kind;
  std::string_view key;     // for KeyKind::Key
  TrappedKey trap = TrappedKey::F3;
};

using namespace std::string_view_literals;
constexpr std::string_view kUp = "\0H"sv;
constexpr std::string_view kDown = "\0P"sv;
constexpr std::string_view kRight = "\0M"sv;
constexpr std::string_view kLeft = "\0K"sv;
constexpr std::string_view kHome = "\0G"sv;

constexpr KeySequence kKeySequences[] = {
    // Cursor keys: normal and application mode (xterm, tmux, Linux console).
    {"\x1b[A", KeyKind::Key, kUp},
    {"\x1b[B", KeyKind::Key, kDown},
    {"\x1b[C", KeyKind::Key, kRight},
    {"\x1b[D", KeyKind::Key, kLeft},
    {"\x1bOA", KeyKind::Key, kUp},
    {"\x1bOB", KeyKind::Key, kDown},
    {"\x1bOC", KeyKind::Key, kRight},
    {"\x1bOD", KeyKind::Key, kLeft},
    // Home: xterm, application mode, and the vt220 forms of tmux and Linux.
    {"\x1b[H", KeyKind::Key, kHome},
    {"\x1bOH", KeyKind::Key, kHome},
    {"\x1b[1~", KeyKind::Key, kHome},
    {"\x1b[7~", KeyKind::Key, kHome},
    // Function keys: xterm's SS3 forms for F1-F4, vt220 forms, and the Linux
    // console's ESC [ [ A-E for F1-F5.
    {"\x1bOR", KeyKind::Trapped, {}, TrappedKey::F3},
    {"\x1b[13~", KeyKind::Trapped, {}, TrappedKey::F3},
    {"\x1b[[C", KeyKind::Trapped, {}, TrappedKey::F3},
    {"\x1bOS", KeyKind::Trapped, {}, TrappedKey::F4},
    {"\x1b[14~", KeyKind::Trapped, {}, TrappedKey::F4},
    {"\x1b[[D", KeyKind::Trapped, {}, TrappedKey::F4},
    {"\x1b[15~", KeyKind::Trapped, {}, TrappedKey::F5},
    {"\x1b[[E", KeyKind::Trapped, {}, TrappedKey::F5},
    {"\x1b[18~", KeyKind::Trapped, {}, TrappedKey::F7},
    {"\x1b[19~", KeyKind::Trapped, {}, TrappedKey::F8},
    {"\x1b[20~", KeyKind::Trapped, {}, TrappedKey::F9},
    {"\x1b[21~", KeyKind::Trapped, {}, TrappedKey::F10},
    // Alt-X and Alt-N: Esc-prefix meta (either case); 8-bit meta below.
    {"\x1bx", KeyKind::Trapped, {}, TrappedKey::AltX},
    {"\x1bX", KeyKind::Trapped, {}, TrappedKey::AltX},
    {"\x1bn", KeyKind::Trapped, {}, TrappedKey::AltN},
    {"\x1bN", KeyKind::Trapped, {}, TrappedKey::AltN},
    {"\xf8", KeyKind::Trapped, {}, TrappedKey::AltX},
    {"\xd8", KeyKind::Trapped, {}, TrappedKey::AltX},
    {"\xee", KeyKind::Trapped, {}, TrappedKey::AltN},
    {"\xce", KeyKind::Trapped, {}, TrappedKey::AltN},
    // The same meta characters as a UTF-8 xterm sends them (U+00F8 ...).
    {"\xc3\xb8", KeyKind::Trapped, {}, TrappedKey::AltX},
    {"\xc3\x98", KeyKind::Trapped, {}, TrappedKey::AltX},
    {"\xc3\xae", KeyKind::Trapped, {}, TrappedKey::AltN},
    {"\xc3\x8e", KeyKind::Trapped, {}, TrappedKey::AltN},
    // Known keys with no use here whose form the rule below would misread.
    {"\x1b[[A", KeyKind::Dropped, {}},  // Linux console F1
    {"\x1b[[B", KeyKind::Dropped, {}},  // Linux console F2
    // Enter and Backspace as terminals send them.
    {"\r", KeyKind::Key, "\r"},
    {"\n", KeyKind::Key, "\r"},
    {"\x08", KeyKind::Key, "\x08"},
    {"\x7f", KeyKind::Key, "\x08"},
};

// `pending` holds this alone after a CR: the CR is delivered, an LF right
// after it is the same Enter.
constexpr std::string_view kAfterCr = "\r";

// Length of a complete control sequence (ESC [ ... final, ESC O ... final)
// at the start of `bytes`; 0 when `bytes` is not one, -1 when it is cut off.
int GenericSequenceLength(std::string_view bytes) {
  if (bytes.size() < 2 || bytes[0] != kEsc) return bytes.size() == 1 ? -1 : 0;
  if (bytes[1] != '[' && bytes[1] != 'O') return 0;
  for (size_t i = 2; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x40 && c <= 0x7e) return int(i + 1);  // the final byte
    if (c < 0x20 || c > 0x3f) return 0;  // not a parameter or intermediate
  }
  return -1;
}

struct Decoder {
  std::vector<DecodedKey> keys;

  void Emit(const KeySequence& entry) {
    if (entry.kind == KeyKind::Key) keys.push_back(DecodedKey{false, TrappedKey::F3, std::string(entry.key)});
    if (entry.kind == KeyKind::Trapped) keys.push_back(DecodedKey{true, entry.trap, {}});
  }
  void EmitByte(char c) { keys.push_back(DecodedKey{false, TrappedKey::F3, std::string(1, c)}); }
};

// A lookup's result: the entry `bytes` starts with, or whether `bytes` is
// the start of one.
struct TableMatch {
  const KeySequence* complete = nullptr;
  bool prefix = false;
};

// Looks the start of `bytes` up in the table.
TableMatch MatchTable(std::string_view bytes) {
  TableMatch match;
  for (const KeySequence& entry : kKeySequences) {
    if (bytes.substr(0, entry.sequence.size()) == entry.sequence) {
      match.complete = &entry;
      return match;
    }
    if (bytes.size() < entry.sequence.size() && entry.sequence.substr(0, bytes.size()) == bytes) {
      match.prefix = true;
    }
  }
  return match;
}

// The keyboard's queues and decoder state.
struct Keyboard {
  std::deque<std::string> keys;
  std::deque<TrappedKey> trapped;
  std::string pending;
  double pendingSince = 0;   // MonotonicSeconds when an Esc began to wait
  bool inputEnded = false;   // the terminal's input reached its end
  bool injectedSysop = false;  // tests play the sysop with injected keys
  bool settled = false;      // the last wait's readiness still holds
};
Keyboard keyboard;

// Queues decoded keys.
void QueueKeys(const std::vector<DecodedKey>& decoded) {
  for (const DecodedKey& key : decoded) {
    if (key.trapped) {
      keyboard.trapped.push_back(key.trap);
    } else {
      keyboard.keys.push_back(key.key);
    }
  }
}

// Decodes terminal bytes into the queues, timing a lone Esc. A lone Esc
// whose escape time ran out before these bytes were read is the Esc key on
// its own when they do not go on with a sequence: Esc and then a letter
// typed later is no Alt key, even when the door was too busy to look.
void FeedBytes(std::string_view bytes) {
  if (keyboard.pending == "\x1b" && KeyboardEscapeSecondsLeft() <= 1e-6 && !bytes.empty() &&
      bytes[0] != '[' && bytes[0] != 'O') {
    QueueKeys(DecodeKeys(keyboard.pending, {}, true));
  }
  bool wasWaiting = KeyboardEscapePending();
  QueueKeys(DecodeKeys(keyboard.pending, bytes, false));
  bool waiting = KeyboardEscapePending();
  if (waiting && (!wasWaiting || !bytes.empty())) keyboard.pendingSince = MonotonicSeconds();
}

}  // namespace

// Decodes `pending` + `bytes`; an unfinished sequence at the end waits in
// `pending` (or, when `final`, its Esc is the Esc key and the rest keys).
std::vector<DecodedKey> DecodeKeys(std::string& pending, std::string_view bytes, bool final) {
  std::string buffer;
  if (pending == kAfterCr && bytes.empty() && !final) return {};  // an LF may still come
  if (pending == kAfterCr) {
    if (!bytes.empty() && bytes[0] == '\n') bytes.remove_prefix(1);
  } else {
    buffer = pending;
  }
  pending.clear();
  buffer.append(bytes);

  Decoder decoder;
  std::string_view rest = buffer;
  while (!rest.empty()) {
    TableMatch match = MatchTable(rest);
    if (match.complete != nullptr) {
      decoder.Emit(*match.complete);
      rest.remove_prefix(match.complete->sequence.size());
      if (match.complete->sequence == "\r") {
        if (rest.empty()) {
          pending = kAfterCr;
        } else if (rest[0] == '\n') {
          rest.remove_prefix(1);  // CR LF is one Enter
        }
      }
      continue;
    }
    if (rest[0] != kEsc) {
      if (match.prefix && !final) {
        pending = rest;  // the rest of a UTF-8 character is on its way
        break;
      }
      decoder.EmitByte(rest[0]);
      rest.remove_prefix(1);
      continue;
    }
    int generic = GenericSequenceLength(rest);
    if ((match.prefix || generic < 0) && !final) {
      pending = rest;  // the rest of the sequence is still on its way
      break;
    }
    if (generic > 0) {
      rest.remove_prefix(size_t(generic));  // a key we have no use for
      continue;
    }
    // A lone Esc: the key itself, and what follows is typed on its own.
    decoder.EmitByte(kEsc);
    rest.remove_prefix(1);
  }
  if (final && pending == kAfterCr) pending.clear();
  return decoder.keys;
}

namespace {

// One read of the terminal; its end (or an error) ends its input. True when
// nothing more is waiting.
bool ReadTerminal(int fd) {
  char buffer[4096];
  ssize_t got;
  do {
    got = read(fd, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (got <= 0) {
    keyboard.inputEnded = true;  // hung up: nothing more will come
    return true;
  }
  FeedBytes(std::string_view(buffer, size_t(got)));
  return size_t(got) < sizeof buffer;
}

// Finishes a lone Esc whose escape time has passed (or whose terminal ended).
void FinishEscape() {
  // The microsecond allows for rounding when a wait ends exactly at the time.
  if (KeyboardEscapePending() && (KeyboardEscapeSecondsLeft() <= 1e-6 || keyboard.inputEnded)) {
    QueueKeys(DecodeKeys(keyboard.pending, {}, true));
  }
}

}  // namespace

// Reads the terminal without waiting (unless the last wait did), and
// finishes a lone Esc whose escape time has passed.
void KeyboardPoll() {
  int fd = KeyboardWaitFd();
  if (fd >= 0 && !keyboard.settled && !SerialSendsGathered()) {
    while (!ReadTerminal(fd)) {
    }
  }
  FinishEscape();
}

// What the wait saw of the terminal: ready, it is read once; either way it
// is not read again before the next wait.
void KeyboardTakeReadiness(bool ready) {
  int fd = KeyboardWaitFd();
  if (fd < 0) return;
  keyboard.settled = ready ? ReadTerminal(fd) && KeyboardHasInput() : true;
  FinishEscape();
}

// Time has passed outside a wait: the terminal is read again when asked.
void KeyboardForgetReadiness() { keyboard.settled = false; }

// The next ordinary key, after reading what the terminal sent.
std::optional<std::string> KeyboardReadKey() {
  KeyboardPoll();
  if (keyboard.keys.empty()) return std::nullopt;
  std::string key = std::move(keyboard.keys.front());
  keyboard.keys.pop_front();
  if (!KeyboardHasInput()) keyboard.settled = false;  // what the wait read is taken
  return key;
}

// The next trapped key, after reading what the terminal sent.
std::optional<TrappedKey> KeyboardTakeTrapped() {
  KeyboardPoll();
  if (keyboard.trapped.empty()) return std::nullopt;
  TrappedKey key = keyboard.trapped.front();
  keyboard.trapped.pop_front();
  if (!KeyboardHasInput()) keyboard.settled = false;
  return key;
}

// True while an Esc (or the start of a UTF-8 character) waits for the rest
// of its sequence; a CR waiting for its LF does not wait for time.
bool KeyboardEscapePending() { return !keyboard.pending.empty() && keyboard.pending != kAfterCr; }

// Tests: a key as if typed.
void KeyboardInjectKey(std::string key) { keyboard.keys.push_back(std::move(key)); }

// Tests: a trapped key as if pressed.
void KeyboardInjectTrapped(TrappedKey key) { keyboard.trapped.push_back(key); }

// Tests: terminal bytes through the decoder.
void KeyboardInjectBytes(std::string_view bytes) { FeedBytes(bytes); }

// Empty queues, nothing pending, the terminal readable again.
void ResetKeyboard() { keyboard = Keyboard{}; }

// A sysop's terminal, or a test standing in for its keyboard.
bool KeyboardHasSysop() { return ConsoleActive() || keyboard.injectedSysop; }

// Tests: the injected keys are the sysop's.
void KeyboardUseInjectedSysop(bool on) { keyboard.injectedSysop = on; }

// True when a key or a trapped key is queued.
bool KeyboardHasInput() { return !keyboard.keys.empty() || !keyboard.trapped.empty(); }

// The terminal to wait on, none once its input has ended.
int KeyboardWaitFd() { return keyboard.inputEnded ? -1 : ConsoleKeyFd(); }

// Seconds until a pending Esc counts as the Esc key.
double KeyboardEscapeSecondsLeft() {
  if (!KeyboardEscapePending()) return 0;
  return kEscapeTimeSeconds - (MonotonicSeconds() - keyboard.pendingSince);
}

}  // namespace vantor
