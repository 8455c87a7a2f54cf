// The caller's key decoder: each terminal's sequences for its cursor,
// editing, function and Alt keys, key by key and all in one stream, and the
// decoder's boundaries (sequences cut short, split across reads, DOORWAY
// pairs, telnet's CR NUL, a lone Esc held back by a BBS terminal).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/core.h>

#include "support/test-support.h"

using namespace vantor;

namespace vantor {
// Shows a decoded key in a failure message.
void PrintTo(const CallerKey& key, std::ostream* out) {
  *out << (key.sequence ? "sequence" : "byte");
  // The loop variable is unsigned so that codes above 127 print as positive numbers: F11 shows as
  // "sequence 0 133", where a signed char would give -123.
  for (unsigned char c : key.key) *out << ' ' << int(c);
}
}  // namespace vantor

namespace {

using namespace std::string_literals;

// The PC's codes: character 0 and the scan code.
const std::string kUp = "\0H"s, kDown = "\0P"s, kRight = "\0M"s, kLeft = "\0K"s;
// The s suffix keeps the leading 0 in the string. Without it the literal would be read as a C
// string, which ends at its first 0, and all these codes would be empty and equal.
const std::string kHome = "\0G"s, kEnd = "\0O"s, kPageUp = "\0I"s, kPageDown = "\0Q"s;
const std::string kInsert = "\0R"s, kDelete = "\0S"s;
// F1 to F10 have consecutive scan codes, ';' (59) to 'D' (68). F11 and F12 do not continue that
// run but sit at 0x85 and 0x86.
const std::string kF1 = "\0;"s, kF2 = "\0<"s, kF3 = "\0="s, kF4 = "\0>"s, kF5 = "\0?"s,
                  kF6 = "\0@"s, kF7 = "\0A"s, kF8 = "\0B"s, kF9 = "\0C"s, kF10 = "\0D"s,
                  kF11 = "\0\x85"s, kF12 = "\0\x86"s;
// Alt-N's scan code is the character '1', written \x31 because "\01" would be a single octal
// escape. Alt-1 is a different code, 0 and the letter x; an x cannot extend the octal escape, so
// it can stand directly after \0.
const std::string kAltX = "\0-"s, kAltN = "\0\x31"s, kAlt1 = "\0x"s, kAltH = "\0#"s;

// An empty code is a valid expectation: the decoder recognised a whole sequence and consumed it,
// but the PC has no code for that key. That differs from no key at all, which is an empty vector
// in the tables.
CallerKey Sequence(std::string code) { return CallerKey{true, std::move(code)}; }
// The count-and-character constructor makes a string of length 1 even for character 0, so
// Byte('\0') is one zero byte and not an empty key.
CallerKey Byte(char c) { return CallerKey{false, std::string(1, c)}; }

// Decodes what arrives read by read, as GetInput feeds it: nothing follows
// the last byte of a read until the next one; at the end the escape time
// has passed.
std::vector<CallerKey> Decode(const std::vector<std::string>& reads) {
  // One decoder serves all the reads, because its state must survive from one to the next:
  // "\x1b[", "2" and "4~" make F12 only if the first two parts are remembered.
  CallerKeyDecoder decoder;
  std::vector<CallerKey> keys;
  // A single call may give no key, as in the middle of a sequence, or several. For the reads
  // "\x1b" and "1", the held Esc and the '1' both come out of the call for the '1'. Only the first
  // count entries are taken.
  auto take = [&](const CallerKeys& got) {
    for (int i = 0; i < got.count; ++i) keys.push_back(got.keys[i]);
  };
  for (const std::string& read : reads) {
    for (size_t i = 0; i < read.size(); ++i) {
      CallerKeys got;
      // The cast keeps bytes above 127 in the range 0 to 255 instead of passing on a negative
      // char.
      DecodeCallerByte(decoder, uint8_t(read[i]), got);
      // The question is put after the byte has been decoded, since the answer depends on the state
      // that byte left. Only the last byte of a read can have nothing after it. This is what tells
      // "\x1b" "1" in one read (Alt-1) from "\x1b" and "1" in two reads (Esc, then 1).
      if (CallerKeyAsksWhatFollows(decoder) && i + 1 == read.size()) CallerKeyNothingFollowed(decoder);
      take(got);
    }
  }
  // Whatever is still pending is settled here. A lone Esc or a lone 0 becomes its own byte, while
  // an unfinished "\x1b[1;" gives nothing. Without this step a key held back at the end would be
  // missing from the result.
  CallerKeys ended;
  EndCallerKey(decoder, ended);
  take(ended);
  return keys;
}

// One key as a terminal sends it, and the key the door reads.
struct SentKey {
  // Used only in failure traces; nothing is looked up by it, so names may repeat, as they do in
  // the DOORWAY rows.
  const char* name;
  std::string bytes;
  CallerKey read;
};

// The line member holds __LINE__, so a failing test points at the table row and not just at the
// shared loop that checks it.
struct TerminalRow {
  int line;
  const char* terminal;
  // The order counts: the test also sends these keys back to back in this order and expects them
  // back in the same order.
  std::vector<SentKey> keys;
};

// The cursor keys of every terminal in normal cursor mode.
std::vector<SentKey> Arrows() {
  // Up, Down, Right and Left end in A, B, C and D in that order. Application cursor mode uses the
  // same letters after ESC O, so those forms are listed in their own xterm row.
  return {{"Up", "\x1b[A", Sequence(kUp)},
          {"Down", "\x1b[B", Sequence(kDown)},
          {"Right", "\x1b[C", Sequence(kRight)},
          {"Left", "\x1b[D", Sequence(kLeft)}};
}

// The editing keys in their vt220 forms (ESC [ n ~).
std::vector<SentKey> Vt220Editing() {
  // The number alone picks the key here, so 1 is Home and 4 is End whatever the key cap says. The
  // VT400 row depends on that when its Insert key sends 1.
  return {{"Home", "\x1b[1~", Sequence(kHome)},      {"Insert", "\x1b[2~", Sequence(kInsert)},
          {"Delete", "\x1b[3~", Sequence(kDelete)},  {"End", "\x1b[4~", Sequence(kEnd)},
          {"Page Up", "\x1b[5~", Sequence(kPageUp)}, {"Page Down", "\x1b[6~", Sequence(kPageDown)}};
}

// F5 (or F6) to F12 in their vt220 numbers.
std::vector<SentKey> Vt220Functions(bool withF5) {
  // Pass false for a terminal whose F5 has another form, such as "\x1b[[E" on the Linux console or
  // "\x1bOt" in SyncTERM. The caller then lists that F5 itself.
  std::vector<SentKey> keys;
  if (withF5) keys.push_back({"F5", "\x1b[15~", Sequence(kF5)});
  // The numbers have gaps, so they cannot be computed from the key number: F5 is 15 but F6 is 17,
  // and F10 is 21 but F11 is 23.
  std::vector<SentKey> rest = {
      {"F6", "\x1b[17~", Sequence(kF6)},  {"F7", "\x1b[18~", Sequence(kF7)},
      {"F8", "\x1b[19~", Sequence(kF8)},  {"F9", "\x1b[20~", Sequence(kF9)},
      {"F10", "\x1b[21~", Sequence(kF10)}, {"F11", "\x1b[23~", Sequence(kF11)},
      {"F12", "\x1b[24~", Sequence(kF12)}};
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

// F1-F4 as SS3.
std::vector<SentKey> Ss3Functions() {
  // The final letters P to S mean F1 to F4 only after ESC O. After ESC [ the SCO keyboard uses P
  // to S for F4 to F7, so the decoder must keep the two introducers apart.
  return {{"F1", "\x1bOP", Sequence(kF1)}, {"F2", "\x1bOQ", Sequence(kF2)},
          {"F3", "\x1bOR", Sequence(kF3)}, {"F4", "\x1bOS", Sequence(kF4)}};
}

// Alt keys as ESC and the character.
std::vector<SentKey> EscAlt() {
  // Upper and lower case letters give the same code, as both Alt-X rows show. Alt-1 is written as
  // two literals because a hex escape takes every hex digit that follows, and "\x1b1" would be
  // read as one oversized character. Alt-comma must still be consumed as one key, with an empty
  // code, and not leave a typed comma behind.
  return {{"Alt-X", "\x1bx", Sequence(kAltX)},
          {"Alt-Shift-X", "\x1bX", Sequence(kAltX)},
          {"Alt-N", "\x1bn", Sequence(kAltN)},
          {"Alt-1", "\x1b" "1", Sequence(kAlt1)},
          {"Alt-H", "\x1bh", Sequence(kAltH)},
          {"Alt-comma (no PC code)", "\x1b,", Sequence("")}};
}

// Everything a BBS terminal in DOORWAY mode sends: 0 and the scan code,
// which is the PC's key code itself.
std::vector<SentKey> Doorway() {
  // All the entries share one name, so a failure is told apart by the bytes that PrintTo shows.
  std::vector<SentKey> keys;
  for (const std::string& code : {kUp, kDown, kRight, kLeft, kHome, kEnd, kInsert, kDelete, kPageUp,
                                  kPageDown, kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
                                  kF11, kF12, kAltX, kAltN, kAlt1, kAltH}) {
    // The same string is both the bytes sent and the key expected; decoding adds only the sequence
    // flag. A new code constant has to be added to the list above to be covered in this mode.
    keys.push_back({"DOORWAY key", code, Sequence(code)});
  }
  return keys;
}

// Parts are appended in the order given, with no sorting and no removal of duplicates. Helper
// results and braced lists can be mixed, which lets a row add its own keys between the shared
// groups.
std::vector<SentKey> Join(std::initializer_list<std::vector<SentKey>> parts) {
  std::vector<SentKey> keys;
  for (const std::vector<SentKey>& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

// The table is built on the first call and then shared by reference. That call comes from a
// running test, when the string constants it copies have long been initialised.
const std::vector<TerminalRow>& TerminalRows() {
  static const std::vector<TerminalRow> rows = {
      {__LINE__, "xterm, normal cursor mode",
       Join({Arrows(),
             {{"Home", "\x1b[H", Sequence(kHome)},
              {"End", "\x1b[F", Sequence(kEnd)},
              {"Insert", "\x1b[2~", Sequence(kInsert)},
              {"Delete", "\x1b[3~", Sequence(kDelete)},
              {"Page Up", "\x1b[5~", Sequence(kPageUp)},
              {"Page Down", "\x1b[6~", Sequence(kPageDown)}},
             Ss3Functions(), Vt220Functions(true), EscAlt(),
             {{"Ctrl-Up (no PC code)", "\x1b[1;5A", Sequence("")},
              {"Shift-F1 (no PC code)", "\x1b[1;2P", Sequence("")},
              {"Shift-F5 (no PC code)", "\x1b[15;2~", Sequence("")}}})},
      {__LINE__, "xterm, application cursor mode",
       {{"Up", "\x1bOA", Sequence(kUp)},
        {"Down", "\x1bOB", Sequence(kDown)},
        {"Right", "\x1bOC", Sequence(kRight)},
        {"Left", "\x1bOD", Sequence(kLeft)},
        {"Home", "\x1bOH", Sequence(kHome)},
        {"End", "\x1bOF", Sequence(kEnd)},
        {"old xterm Shift-F1 (no PC code)", "\x1bO2P", Sequence("")}}},
      {__LINE__, "PuTTY, ESC[n~ keyboard (its default)",
       Join({Arrows(), Vt220Editing(),
             {{"F1", "\x1b[11~", Sequence(kF1)},
              {"F2", "\x1b[12~", Sequence(kF2)},
              {"F3", "\x1b[13~", Sequence(kF3)},
              {"F4", "\x1b[14~", Sequence(kF4)}},
             Vt220Functions(true), EscAlt()})},
      {__LINE__, "PuTTY, Linux keyboard (as telnet from a Linux text console)",
       Join({Arrows(), Vt220Editing(),
             {{"F1", "\x1b[[A", Sequence(kF1)},
              {"F2", "\x1b[[B", Sequence(kF2)},
              {"F3", "\x1b[[C", Sequence(kF3)},
              {"F4", "\x1b[[D", Sequence(kF4)},
              {"F5", "\x1b[[E", Sequence(kF5)}},
             Vt220Functions(false), EscAlt()})},
      {__LINE__, "PuTTY, Xterm R6 keyboard",
       Join({Arrows(), Vt220Editing(), Ss3Functions(), Vt220Functions(true), EscAlt()})},
      // VT400 puts the six editing keys in the VT220's places (Find, Insert
      // Here, Remove / Select, Prev, Next): each is read as the VT220 key of
      // its place.
      {__LINE__, "PuTTY, VT400 keyboard",
       Join({Arrows(),
             {{"Insert (VT220 Find)", "\x1b[1~", Sequence(kHome)},
              {"Home (VT220 Insert Here)", "\x1b[2~", Sequence(kInsert)},
              {"Page Up (VT220 Remove)", "\x1b[3~", Sequence(kDelete)},
              {"Delete (VT220 Select)", "\x1b[4~", Sequence(kEnd)},
              {"End (VT220 Prev Screen)", "\x1b[5~", Sequence(kPageUp)},
              {"Page Down (VT220 Next Screen)", "\x1b[6~", Sequence(kPageDown)},
              {"F1", "\x1b[11~", Sequence(kF1)},
              {"F4", "\x1b[14~", Sequence(kF4)}},
             Vt220Functions(true), EscAlt()})},
      {__LINE__, "PuTTY, VT100+ keyboard",
       Join({Arrows(), Vt220Editing(), Ss3Functions(),
             {{"F5", "\x1bOT", Sequence(kF5)},
              {"F6", "\x1bOU", Sequence(kF6)},
              {"F7", "\x1bOV", Sequence(kF7)},
              {"F8", "\x1bOW", Sequence(kF8)},
              {"F9", "\x1bOX", Sequence(kF9)},
              {"F10", "\x1bOY", Sequence(kF10)},
              {"F11", "\x1bOZ", Sequence(kF11)},
              {"F12", "\x1bO[", Sequence(kF12)}},
             EscAlt()})},
      // SCO's Delete is DEL, which the door reads as Backspace; its F9 and
      // F10 are the BBS terminals' Page Down and Page Up.
      {__LINE__, "PuTTY, SCO keyboard",
       Join({Arrows(),
             {{"Home", "\x1b[H", Sequence(kHome)},
              {"End", "\x1b[F", Sequence(kEnd)},
              {"Insert", "\x1b[L", Sequence(kInsert)},
              {"Delete", "\x7f", Byte('\x7f')},
              {"Page Up", "\x1b[I", Sequence(kPageUp)},
              {"Page Down", "\x1b[G", Sequence(kPageDown)},
              {"F1", "\x1b[M", Sequence(kF1)},
              {"F2", "\x1b[N", Sequence(kF2)},
              {"F3", "\x1b[O", Sequence(kF3)},
              {"F4", "\x1b[P", Sequence(kF4)},
              {"F5", "\x1b[Q", Sequence(kF5)},
              {"F6", "\x1b[R", Sequence(kF6)},
              {"F7", "\x1b[S", Sequence(kF7)},
              {"F8", "\x1b[T", Sequence(kF8)},
              {"F9", "\x1b[U", Sequence(kPageDown)},
              {"F10", "\x1b[V", Sequence(kPageUp)},
              {"F11", "\x1b[W", Sequence(kF11)},
              {"F12", "\x1b[X", Sequence(kF12)}},
             EscAlt()})},
      {__LINE__, "PuTTY and rxvt, rxvt Home and End",
       {{"Home", "\x1b[H", Sequence(kHome)},
        {"End", "\x1bOw", Sequence(kEnd)},
        {"rxvt Home", "\x1b[7~", Sequence(kHome)},
        {"rxvt End", "\x1b[8~", Sequence(kEnd)}}},
      {__LINE__, "Linux console",
       Join({Arrows(), Vt220Editing(),
             {{"F1", "\x1b[[A", Sequence(kF1)},
              {"F2", "\x1b[[B", Sequence(kF2)},
              {"F3", "\x1b[[C", Sequence(kF3)},
              {"F4", "\x1b[[D", Sequence(kF4)},
              {"F5", "\x1b[[E", Sequence(kF5)},
              {"Shift-F1 (no PC code)", "\x1b[25~", Sequence("")}},
             Vt220Functions(false), EscAlt()})},
      // The ANSI-BBS forms; Delete is DEL and Backspace 8.
      {__LINE__, "SyncTERM",
       Join({Arrows(),
             {{"Home", "\x1b[H", Sequence(kHome)},
              {"End", "\x1b[K", Sequence(kEnd)},
              {"Insert", "\x1b[@", Sequence(kInsert)},
              {"Delete", "\x7f", Byte('\x7f')},
              {"Backspace", "\b", Byte('\b')},
              {"Page Up", "\x1b[V", Sequence(kPageUp)},
              {"Page Down", "\x1b[U", Sequence(kPageDown)},
              {"F5", "\x1bOt", Sequence(kF5)}},
             Ss3Functions(), Vt220Functions(false), EscAlt()})},
      {__LINE__, "SyncTERM, DOORWAY mode", Doorway()},
      {__LINE__, "NetRunner",
       Join({Arrows(),
             {{"Home", "\x1b[H", Sequence(kHome)},
              {"End", "\x1b[K", Sequence(kEnd)},
              {"Insert", "\x1b[@", Sequence(kInsert)},
              {"Delete", "\x7f", Byte('\x7f')},
              {"Page Up", "\x1b[V", Sequence(kPageUp)},
              {"Page Down", "\x1b[U", Sequence(kPageDown)}},
             Ss3Functions(), Vt220Functions(true), EscAlt()})},
      {__LINE__, "NetRunner, DOORWAY mode", Doorway()},
  };
  return rows;
}

// Each key alone in a read is one key; all of a terminal's keys in one
// stream are the same keys in order.
TEST(CallerKeysTest, EveryTerminalsKeysAreTheKeysTheyAre) {
  for (const TerminalRow& row : TerminalRows()) {
    // The outer trace names the terminal and the inner one the key, so a single-key failure
    // carries both.
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.terminal << ")");
    std::string stream;
    std::vector<CallerKey> expected;
    for (const SentKey& key : row.keys) {
      SCOPED_TRACE(key.name);
      // Each call to Decode starts with a fresh decoder, so a key that leaves state behind cannot
      // disturb the next one here. Such a leftover shows up in the stream check instead.
      EXPECT_EQ(Decode({key.bytes}), std::vector<CallerKey>{key.read});
      stream += key.bytes;
      expected.push_back(key.read);
    }
    // No read ends between these keys, so the decoder has to find each end from the bytes alone.
    // On the Linux console, for example, the F5 bytes "\x1b[[E" are followed directly by the
    // "\x1b[17~" of F6. Only the last key is followed by nothing.
    EXPECT_EQ(Decode({stream}), expected) << "all of them in one read";
  }
}

// Unlike a terminal row, a row here controls where the reads are split and may expect several keys
// or none.
struct BoundaryRow {
  int line;
  const char* rule;
  // Each element is one read. The comma matters: {"\x1b" "1"} is one read of two bytes, while
  // {"\x1b", "1"} is two reads and gives different keys.
  std::vector<std::string> reads;
  // Everything the reads produce, including what the end of input releases. Empty means that all
  // the bytes are dropped.
  std::vector<CallerKey> keys;
};

// In "\r\0\0Hx" the first 0 belongs to the CR and vanishes, the second pairs with H as Up, and x
// is typed. When the CR ends its read, a 0 in the next read starts a key instead, so "\r" and then
// "\0H" is Enter and Up. A control inside a sequence discards what came before it: "\x1b[1\x7f"
// leaves only the DEL. An overlong CSI is swallowed up to its final letter, so the k after the A
// is still typed.
const std::vector<BoundaryRow>& BoundaryRows() {
  static const std::vector<BoundaryRow> rows = {
      {__LINE__, "plain bytes are GetInput's", {"a1\r"}, {Byte('a'), Byte('1'), Byte('\r')}},
      {__LINE__, "Linux F5 and then E: the E is typed", {"\x1b[[EE"}, {Sequence(kF5), Byte('E')}},
      {__LINE__, "Linux F1-F5 are no letters", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
       {Sequence(kF1), Sequence(kF2), Sequence(kF3), Sequence(kF4), Sequence(kF5)}},
      {__LINE__, "ESC [ [ and a control: cut short, the control counts", {"\x1b[[\r"}, {Byte('\r')}},
      {__LINE__, "DOORWAY Up is no H", {"\0Hq"s}, {Sequence(kUp), Byte('q')}},
      {__LINE__, "DOORWAY split across reads", {"\0"s, "H"}, {Sequence(kUp)}},
      {__LINE__, "a lone 0 is the byte once the escape time has passed", {"\0"s}, {Byte('\0')}},
      {__LINE__, "telnet's CR NUL is one CR", {"\r\0x"s}, {Byte('\r'), Byte('x')}},
      {__LINE__, "CR NUL and a DOORWAY key", {"\r\0\0Hx"s}, {Byte('\r'), Sequence(kUp), Byte('x')}},
      {__LINE__, "CR LF stays two bytes (GetInput ignores the LF)", {"\r\n"}, {Byte('\r'), Byte('\n')}},
      {__LINE__, "a DOORWAY key that comes after Enter", {"\r", "\0H"s}, {Byte('\r'), Sequence(kUp)}},
      {__LINE__, "an Alt key comes in one read", {"\x1b" "1"}, {Sequence(kAlt1)}},
      {__LINE__, "an Esc held back comes alone: Esc, then the key",
       {"\x1b", "1"}, {Byte('\x1b'), Byte('1')}},
      {__LINE__, "an Esc alone and then a split arrow", {"\x1b", "[A"}, {Sequence(kUp)}},
      {__LINE__, "an Esc alone and then a split SS3 key", {"\x1b", "OP"}, {Sequence(kF1)}},
      {__LINE__, "a CSI split anywhere", {"\x1b[", "2", "4~"}, {Sequence(kF12)}},
      {__LINE__, "Esc Esc and an arrow: a lone Esc first", {"\x1b\x1b[A"}, {Byte('\x1b'), Sequence(kUp)}},
      {__LINE__, "a control cuts a CSI short and counts", {"\x1b[1\x7f"}, {Byte('\x7f')}},
      {__LINE__, "a control cuts an SS3 short and counts", {"\x1bO\r"}, {Byte('\r')}},
      {__LINE__, "a CSI too long for any key is one key with no code",
       {"\x1b[1;2;3;4;5;6;7;8;9A" "k"}, {Sequence(""), Byte('k')}},
      {__LINE__, "a sequence cut off at the end is nothing", {"\x1b[1;"}, {}},
      {__LINE__, "a lone Esc at the end is the Esc", {"\x1b"}, {Byte('\x1b')}},
  };
  return rows;
}

TEST(CallerKeysTest, SequencesEndWhereTheyEnd) {
  for (const BoundaryRow& row : BoundaryRows()) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    // The whole vectors are compared, so an extra, missing or misplaced key fails just as a wrong
    // one does.
    EXPECT_EQ(Decode(row.reads), row.keys);
  }
}

}  // namespace
