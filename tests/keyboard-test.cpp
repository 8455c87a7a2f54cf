// The sysop's keyboard: terminal key sequences of xterm, tmux and the Linux
// console decoded into PC key codes and trapped keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/platform.h>
#include <vantor/testing.h>

#include "platform/platform-internal.h"
#include "support/test-support.h"

using namespace vantor;

// Shows a decoded key in a failure message.
void PrintTo(const DecodedKey& key, std::ostream* out) {
  if (key.trapped) {
    *out << "trapped " << int(key.trap);
  } else {
    *out << "key";
    // Codes are printed, not characters, so the zero byte of an extended key shows: Up reads "key
    // 0 72". Going through unsigned char keeps \xff at 255 where a signed char would print -1.
    for (unsigned char c : key.key) *out << ' ' << int(c);
  }
}

namespace {

using namespace std::string_literals;

// F3 only fills the trap slot of an ordinary key; PrintTo reads that slot only when trapped is
// set.
DecodedKey Key(std::string key) { return DecodedKey{false, TrappedKey::F3, std::move(key)}; }
DecodedKey Trap(TrappedKey key) { return DecodedKey{true, key, {}}; }

// An extended key is a zero byte followed by a scan code. The s suffix is needed because a plain
// literal turned into a std::string would end at the zero and give an empty key. The tables below
// copy these constants when they are initialised, so the constants must stay above them.
const DecodedKey kUp = Key("\0H"s);
const DecodedKey kDown = Key("\0P"s);
const DecodedKey kLeft = Key("\0K"s);
const DecodedKey kRight = Key("\0M"s);
const DecodedKey kHome = Key("\0G"s);
const DecodedKey kEnter = Key("\r");
const DecodedKey kBackspace = Key("\b");
const DecodedKey kEscape = Key("\x1b");

// One row for a single read: bytes go in at once, and keys is everything that comes out, in order.
// An empty keys list means the bytes must vanish without being typed.
struct DecodeCase {
  // Filled with __LINE__, so a failing row names its own place in the table.
  int line;
  const char* rule;
  std::string bytes;
  std::vector<DecodedKey> keys;
};

// A hex escape in a C++ literal takes in every hex digit after it. \x1b may stand directly before
// [, O, x, n or q, but before a digit or a letter from a to f the literal has to be split in two.
const DecodeCase kDecodeCases[] = {
    {__LINE__, "printable characters", "aZ 9", {Key("a"), Key("Z"), Key(" "), Key("9")}},
    {__LINE__, "8-bit bytes are keys of their own", "\x80\xff", {Key("\x80"), Key("\xff")}},
    {__LINE__, "Enter as CR", "\r", {kEnter}},
    {__LINE__, "Enter as LF", "\n", {kEnter}},
    {__LINE__, "CR LF is one Enter", "\r\nx", {kEnter, Key("x")}},
    {__LINE__, "two CRs are two", "\r\r", {kEnter, kEnter}},
    {__LINE__, "Backspace as 8", "\b", {kBackspace}},
    {__LINE__, "Backspace as 127", "\x7f", {kBackspace}},
    {__LINE__, "arrows, normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
    {__LINE__, "arrows, application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {kUp, kDown, kRight, kLeft}},
    {__LINE__, "Home, xterm", "\x1b[H\x1bOH", {kHome, kHome}},
    {__LINE__, "Home, tmux and Linux console", "\x1b[1~\x1b[7~", {kHome, kHome}},
    {__LINE__, "F3 and F4, xterm", "\x1bOR\x1bOS", {Trap(TrappedKey::F3), Trap(TrappedKey::F4)}},
    {__LINE__, "F3 and F4, vt220", "\x1b[13~\x1b[14~", {Trap(TrappedKey::F3), Trap(TrappedKey::F4)}},
    {__LINE__, "F3-F5, Linux console", "\x1b[[C\x1b[[D\x1b[[E",
     {Trap(TrappedKey::F3), Trap(TrappedKey::F4), Trap(TrappedKey::F5)}},
    {__LINE__, "F5 and F7-F10", "\x1b[15~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {Trap(TrappedKey::F5), Trap(TrappedKey::F7), Trap(TrappedKey::F8), Trap(TrappedKey::F9),
      Trap(TrappedKey::F10)}},
    {__LINE__, "Alt-X, Esc prefix, either case", "\x1bx\x1bX", {Trap(TrappedKey::AltX), Trap(TrappedKey::AltX)}},
    {__LINE__, "Alt-N, Esc prefix, either case", "\x1bn\x1bN", {Trap(TrappedKey::AltN), Trap(TrappedKey::AltN)}},
    {__LINE__, "Alt-X and Alt-N, 8-bit meta", "\xf8\xd8\xee\xce",
     {Trap(TrappedKey::AltX), Trap(TrappedKey::AltX), Trap(TrappedKey::AltN), Trap(TrappedKey::AltN)}},
    {__LINE__, "Alt-X and Alt-N, 8-bit meta of a UTF-8 xterm", "\xc3\xb8\xc3\x98\xc3\xae\xc3\x8e",
     {Trap(TrappedKey::AltX), Trap(TrappedKey::AltX), Trap(TrappedKey::AltN), Trap(TrappedKey::AltN)}},
    {__LINE__, "other UTF-8 bytes stay keys", "\xc3\xa9", {Key("\xc3"), Key("\xa9")}},
    {__LINE__, "Alt-X between keys in one read", "a\x1bxb", {Key("a"), Trap(TrappedKey::AltX), Key("b")}},
    {__LINE__, "Linux console Home and F-keys after Enter", "\r\x1b[1~\x1b[[E",
     {kEnter, kHome, Trap(TrappedKey::F5)}},
    {__LINE__, "F1, F2, F6, F11, F12 are dropped whole",
     "\x1bOP\x1bOQ\x1b[11~\x1b[12~\x1b[[A\x1b[[B\x1b[17~\x1b[23~\x1b[24~", {}},
    {__LINE__, "Page Up, Page Down, Insert, Delete, End are dropped",
     "\x1b[5~\x1b[6~\x1b[2~\x1b[3~\x1b[4~\x1b[F\x1bOF", {}},
    {__LINE__, "modified arrows are dropped, not typed", "\x1b[1;5A\x1b[1;2Dq", {Key("q")}},
    {__LINE__, "bracketed paste marks are dropped", "\x1b[200~hi\x1b[201~", {Key("h"), Key("i")}},
    {__LINE__, "Esc then an unused letter: both keys", "\x1bq", {kEscape, Key("q")}},
    {__LINE__, "Esc Esc: the first is the Esc key", "\x1b\x1b[A", {kEscape, kUp}},
    {__LINE__, "keys around a sequence", "a\x1b[Ab", {Key("a"), kUp, Key("b")}},
};

TEST(KeyDecoderTest, DecodesTerminalSequencesIntoPcKeys) {
  for (const DecodeCase& row : kDecodeCases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    // The decoder's leftover bytes belong to the caller, so each row starts with its own empty
    // string.
    std::string pending;
    std::vector<DecodedKey> keys = DecodeKeys(pending, row.bytes, false);
    // No new bytes, but the flag now says that nothing more will come, so anything still held back
    // is handed out. Both results are joined, and a row passes whichever call delivers a key.
    std::vector<DecodedKey> finished = DecodeKeys(pending, {}, true);
    keys.insert(keys.end(), finished.begin(), finished.end());
    EXPECT_EQ(keys, row.keys);
    // Even a dropped sequence must be used up completely; a remainder would run into the bytes of
    // the next read.
    EXPECT_EQ(pending, "");
  }
}

// Each piece stands for one read of the keyboard, and an empty piece for a read that brought
// nothing.
struct SplitCase {
  int line;
  const char* rule;
  std::vector<std::string> pieces;
  std::vector<DecodedKey> keys;
};

// Every row has to end on a finished key or sequence, since the test never tells the decoder that
// the input is over. In the CR rows the decoder must remember across reads, even an empty one,
// that a CR came last; a key in between ends that, so "\r" and "a\n" give two Enters.
const SplitCase kSplitCases[] = {
    {__LINE__, "Esc and the rest of an arrow", {"\x1b", "[A"}, {kUp}},
    {__LINE__, "an arrow cut after its bracket", {"\x1b[", "D"}, {kLeft}},
    {__LINE__, "a function key in three reads", {"\x1b[1", "5", "~"}, {Trap(TrappedKey::F5)}},
    {__LINE__, "a Linux console F-key cut", {"\x1b[", "[", "C"}, {Trap(TrappedKey::F3)}},
    {__LINE__, "a dropped sequence cut", {"\x1b[1;", "5A", "z"}, {Key("z")}},
    {__LINE__, "CR and LF in two reads are one Enter", {"\r", "\n"}, {kEnter}},
    {__LINE__, "CR, then LF after a key, is two", {"\r", "a\n"}, {kEnter, Key("a"), kEnter}},
    {__LINE__, "CR, an empty read, then LF is one Enter", {"\r", "", "\n"}, {kEnter}},
    {__LINE__, "a UTF-8 Alt-X split after its first byte", {"\xc3", "\xb8"}, {Trap(TrappedKey::AltX)}},
    {__LINE__, "a UTF-8 Alt-N split, keys around", {"a\xc3", "\x8e", "b"},
     {Key("a"), Trap(TrappedKey::AltN), Key("b")}},
    {__LINE__, "another UTF-8 character split stays two keys", {"\xc3", "\xa9"}, {Key("\xc3"), Key("\xa9")}},
};

TEST(KeyDecoderTest, SequencesSplitAcrossReadsWaitForTheirRest) {
  for (const SplitCase& row : kSplitCases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    std::string pending;
    std::vector<DecodedKey> keys;
    // The flag stays false for every piece. With true, the "\x1b" of the first row would come out
    // as the Esc key before its "[A" arrived.
    for (const std::string& piece : row.pieces) {
      std::vector<DecodedKey> got = DecodeKeys(pending, piece, false);
      keys.insert(keys.end(), got.begin(), got.end());
    }
    EXPECT_EQ(keys, row.keys);
  }
}

struct LoneEscCase {
  int line;
  const char* rule;
  std::string bytes;
  std::vector<DecodedKey> atTheEnd;  // when the escape time has run out
};

// Once the wait is over, an unfinished sequence is not dropped but falls apart into its bytes:
// "\x1b[1;" gives the four keys Esc, [, 1 and ;.
const LoneEscCase kLoneEscCases[] = {
    {__LINE__, "a lone Esc", "\x1b", {kEscape}},
    {__LINE__, "Esc and a bracket", "\x1b[", {kEscape, Key("[")}},
    {__LINE__, "Esc O", "\x1bO", {kEscape, Key("O")}},
    {__LINE__, "a cut CSI with parameters", "\x1b[1;", {kEscape, Key("["), Key("1"), Key(";")}},
    {__LINE__, "the first byte of a UTF-8 meta key alone", "\xc3", {Key("\xc3")}},
};

TEST(KeyDecoderTest, ALoneEscWaitsThenCountsAsTheEscKey) {
  for (const LoneEscCase& row : kLoneEscCases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    std::string pending;
    EXPECT_EQ(DecodeKeys(pending, row.bytes, false), std::vector<DecodedKey>{});
    // The held bytes must be unchanged, because the closing call still has to turn them into
    // single keys.
    EXPECT_EQ(pending, row.bytes);
    EXPECT_EQ(DecodeKeys(pending, {}, true), row.atTheEnd);
    EXPECT_EQ(pending, "");
  }
}

class KeyboardTest : public ::testing::Test {
 protected:
  // The keyboard functions keep their queues and the held Esc between calls, so a test without
  // this reset could see keys left by the one before.
  void SetUp() override { ResetDoorState(); }
};

TEST_F(KeyboardTest, ALoneEscBecomesTheEscKeyAfterTheEscapeTime) {
  KeyboardInjectBytes("\x1b");
  // Reading does not force a decision: while the escape time runs, the Esc is held back and the
  // queue looks empty.
  EXPECT_EQ(KeyboardReadKey(), std::nullopt);
  EXPECT_TRUE(KeyboardEscapePending());
  WaitForReadiness(Milliseconds(30000));  // wakes for the escape time, not the full wait
  EXPECT_LT(KeyboardEscapeSecondsLeft(), 0.001);
  EXPECT_EQ(KeyboardReadKey(), "\x1b");
  EXPECT_FALSE(KeyboardEscapePending());
  EXPECT_EQ(KeyboardReadKey(), std::nullopt);
}

TEST_F(KeyboardTest, ASequenceFinishedInTimeIsOneKey) {
  KeyboardInjectBytes("\x1b");
  AdvanceTestClock(0.01);
  KeyboardInjectBytes("[B");
  // This is well past the escape time, but the sequence was complete after 0.01 s. The gap between
  // the bytes counts, not the moment the door gets round to reading.
  AdvanceTestClock(1);
  EXPECT_EQ(KeyboardReadKey(), "\0P"s);
  EXPECT_EQ(KeyboardReadKey(), std::nullopt);
}

TEST_F(KeyboardTest, ALetterReadAfterTheEscapeTimeIsNoAltKey) {
  KeyboardInjectBytes("\x1b");
  AdvanceTestClock(0.5);  // the door was busy: nobody finished the Esc
  KeyboardInjectBytes("x");
  // The half second separates Esc from x, so they are two ordinary keys; the same two bytes in one
  // read would be the trapped Alt-X.
  EXPECT_EQ(KeyboardTakeTrapped(), std::nullopt) << "Esc, then x typed later";
  EXPECT_EQ(KeyboardReadKey(), "\x1b");
  EXPECT_EQ(KeyboardReadKey(), "x");

  // The same gap with a different tail: a late letter is split from the Esc, but a late "[A" still
  // completes the arrow.
  KeyboardInjectBytes("\x1b");
  AdvanceTestClock(0.5);
  KeyboardInjectBytes("[A");  // a sequence's tail read late is still the sequence
  EXPECT_EQ(KeyboardReadKey(), "\0H"s);
  EXPECT_EQ(KeyboardReadKey(), std::nullopt);

  KeyboardInjectBytes("\x1bn");  // Alt-N in one read
  EXPECT_EQ(KeyboardTakeTrapped(), TrappedKey::AltN);
  EXPECT_EQ(KeyboardReadKey(), std::nullopt);
}

TEST_F(KeyboardTest, AUtf8AltKeyReadInTwoPiecesIsTheAltKey) {
  KeyboardInjectBytes("\xc3");
  EXPECT_EQ(KeyboardReadKey(), std::nullopt) << "the rest of the character is awaited";
  EXPECT_TRUE(KeyboardEscapePending());
  AdvanceTestClock(0.01);
  KeyboardInjectBytes("\xb8");
  EXPECT_EQ(KeyboardTakeTrapped(), TrappedKey::AltX);
  EXPECT_EQ(KeyboardReadKey(), std::nullopt);

  KeyboardInjectBytes("\xc3");  // nothing follows: the byte itself after the escape time
  // The wait moves the test clock past the escape time, after which the held byte may be read.
  WaitForReadiness(Milliseconds(30000));
  EXPECT_EQ(KeyboardReadKey(), "\xc3");
  EXPECT_EQ(KeyboardTakeTrapped(), std::nullopt);
}

TEST_F(KeyboardTest, TrappedKeysAndOrdinaryKeysHaveTheirOwnQueues) {
  // One read yields a, F10, b and Alt-X. The two injected keys that follow skip the decoder but
  // join the same queues at the end, so each queue keeps the order of arrival.
  KeyboardInjectBytes("a\x1b[21~b\x1bx");
  KeyboardInjectKey("\0G"s);
  KeyboardInjectTrapped(TrappedKey::F8);
  EXPECT_EQ(KeyboardTakeTrapped(), TrappedKey::F10);
  EXPECT_EQ(KeyboardTakeTrapped(), TrappedKey::AltX);
  EXPECT_EQ(KeyboardTakeTrapped(), TrappedKey::F8);
  EXPECT_EQ(KeyboardTakeTrapped(), std::nullopt);
  // Taking all the trapped keys first has not disturbed the ordinary ones.
  EXPECT_EQ(KeyboardReadKey(), "a");
  EXPECT_EQ(KeyboardReadKey(), "b");
  EXPECT_EQ(KeyboardReadKey(), "\0G"s);
  EXPECT_EQ(KeyboardReadKey(), std::nullopt);
  KeyboardInjectKey("q");
  // The q is still unread here, and the reset has to discard it.
  ResetKeyboard();
  EXPECT_EQ(KeyboardReadKey(), std::nullopt);
}

}  // namespace
