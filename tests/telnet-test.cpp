// The telnet protocol on a raw socket line: the decoder of received bytes,
// one read at a time and split across reads, the bound on a subnegotiation
// that never ends, and the doubling of 255 sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/platform.h>

using namespace vantor;

namespace {

using namespace std::string_literals;

// Runs received bytes through TelnetDecode from a table and checks that only the door's data comes
// out, then checks that TelnetEncode doubles each byte 255. Every table row gets a decoder of its
// own, which carries unfinished commands from one read to the next. The long rows are built from
// kLongestSubnegotiation, so they follow the bound when it changes.
const std::string IAC = "\xff"s, SB = "\xfa"s, SE = "\xf0"s;
const std::string WILL = "\xfb"s, WONT = "\xfc"s, DO = "\xfd"s, DONT = "\xfe"s;
const std::string ECHO_ = "\x01"s, SGA = "\x03"s, TTYPE = "\x18"s, NAWS = "\x1f"s;

struct DecodeRow {
  int line;
  const char* rule;
  // Each string is passed to one TelnetDecode call, so where a row splits its bytes is part of the
  // case.
  std::vector<std::string> reads;  // what arrives, read by read
  std::string data;                // what the door gets
};

// The bound counts the bytes behind IAC SB, the option included. NAWS and kLongestSubnegotiation -
// 1 letters fill it, so the two CR behind them are data; with one letter fewer, the closing IAC SE
// is still recognised.
const std::vector<DecodeRow> kDecodeRows = {
    {__LINE__, "plain bytes pass", {"abc\r"}, "abc\r"},
    {__LINE__, "WILL, WONT, DO and DONT with their option",
     {"a" + IAC + WILL + ECHO_ + IAC + WONT + SGA + "b" + IAC + DO + TTYPE + IAC + DONT + NAWS + "c"},
     "abc"},
    {__LINE__, "an option byte of 255 is the option, not data", {IAC + DO + IAC + "x"}, "x"},
    {__LINE__, "a subnegotiation is dropped whole",
     {"1" + IAC + SB + NAWS + "\x00\x50\x00\x18"s + IAC + SE + "2"}, "12"},
    {__LINE__, "IAC IAC inside a subnegotiation stays in it",
     {IAC + SB + TTYPE + IAC + IAC + "ANSI" + IAC + SE + "k"}, "k"},
    {__LINE__, "IAC IAC is one byte 255", {"y" + IAC + IAC + "z"}, "y\xffz"},
    {__LINE__, "IAC and any other command: NOP, AYT, GA",
     {IAC + "\xf1"s + "p" + IAC + "\xf6"s + "q" + IAC + "\xf9"s + "r"}, "pqr"},
    {__LINE__, "a negotiation split across reads", {"a" + IAC, WILL, ECHO_ + "b"}, "ab"},
    {__LINE__, "a subnegotiation split across reads",
     {IAC + SB + NAWS + "\x00"s, "\x50"s + IAC, SE + "ok"}, "ok"},
    {__LINE__, "IAC IAC split across reads", {"m" + IAC, IAC + "n"}, "m\xffn"},
    {__LINE__, "a subnegotiation of the longest length is dropped whole",
     {IAC + SB + NAWS + std::string(kLongestSubnegotiation - 2, 'z') + IAC + SE + "k"}, "k"},
    {__LINE__, "one whose IAC SE never comes ends at the bound: the keys behind are data",
     {IAC + SB + NAWS + std::string(kLongestSubnegotiation - 1, 'z') + "\r\r"}, "\r\r"},
    {__LINE__, "the bound counts across reads",
     {IAC + SB + NAWS, std::string(kLongestSubnegotiation - 2, 'z'), "z\r", "\r"}, "\r\r"},
    {__LINE__, "an IAC SE after the bound is a command, dropped",
     {IAC + SB + std::string(kLongestSubnegotiation, 'z') + IAC + SE + "ok"}, "ok"},
    {__LINE__, "IAC IAC inside counts two bytes",
     {IAC + SB + NAWS + std::string(kLongestSubnegotiation - 2, '\xff') + "z\r"}, "\r"},
    {__LINE__, "each subnegotiation has its own count",
     {IAC + SB + std::string(kLongestSubnegotiation - 3, 'z') + IAC + SE + IAC + SB + NAWS +
      std::string(kLongestSubnegotiation - 3, 'z') + IAC + SE + "k"}, "k"},
};

TEST(TelnetTest, ReceivedCommandsAreDroppedAndDataKept) {
  for (const DecodeRow& row : kDecodeRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    TelnetDecoder decoder;
    std::string data;
    for (const std::string& read : row.reads) data += TelnetDecode(decoder, read);
    EXPECT_EQ(data, row.data);
    // A decoder stuck inside a command would swallow the bytes that come next, which comparing
    // this row's data alone would not show.
    EXPECT_EQ(decoder.state, TelnetState::Data) << "at rest after a whole command";
  }
}

TEST(TelnetTest, SentBytes255AreDoubled) {
  EXPECT_EQ(TelnetEncode("plain"), "plain");
  // The literals are split before "b" because a \x escape takes in every hex digit that follows
  // it. Neighbouring bytes are doubled one by one, so two of them become four.
  EXPECT_EQ(TelnetEncode("a\xff" "b\xff\xff"), "a\xff\xff" "b\xff\xff\xff\xff");
  EXPECT_EQ(TelnetEncode(""), "");
}

}  // namespace
