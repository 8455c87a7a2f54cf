// The RLogin window-size filter: the message FF FF 's' 's' and eight bytes
// of sizes taken out of the caller's bytes, wherever reads cut it, and the
// caller's own bytes 255 kept when they begin no message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/platform.h>

using namespace vantor;

namespace {

// The message for a window of `rows` x `cols` (no pixel sizes).
std::string WindowSize(int rows, int cols) {
  std::string message = "\xff\xff" "ss";
  for (int value : {rows, cols, 0, 0}) {
    message += char(value / 256);
    message += char(value % 256);
  }
  return message;
}

struct DecodeRow {
  int line;
  const char* rule;
  std::vector<std::string> reads;  // what arrives, read by read
  std::string data;                // what the door takes as typed
  int rows, cols;                  // the last window size (0: none)
};

const std::vector<DecodeRow> kDecodeRows = {
    {__LINE__, "plain bytes pass", {"1y\r"}, "1y\r", 0, 0},
    {__LINE__, "no telnet on this line: IAC commands are the caller's bytes",
     {"\xff\xfb\x01" "a"}, "\xff\xfb\x01" "a", 0, 0},
    {__LINE__, "a message between keys", {"a" + WindowSize(25, 80) + "b"}, "ab", 25, 80},
    {__LINE__, "a message cut in every place", {"a\xff", "\xff", "s", std::string("s\0", 2), std::string(1, '\x19'),
     std::string("\0\x50\0\0\0", 5), std::string("\0b", 2)}, "ab", 25, 80},
    {__LINE__, "two messages, the last one counts",
     {WindowSize(24, 80) + WindowSize(50, 132)}, "", 50, 132},
    {__LINE__, "a 255 that begins no message is kept", {"\xff" "a"}, "\xff" "a", 0, 0},
    {__LINE__, "FF FF s and another key: all kept", {"\xff\xff" "sx"}, "\xff\xff" "sx", 0, 0},
    {__LINE__, "a third 255 begins the message itself", {"\xff" + WindowSize(30, 90)}, "\xff", 30, 90},
    {__LINE__, "sizes of 255 are sizes, not a new message",
     {WindowSize(0xffff, 0xffff) + "q"}, "q", 0xffff, 0xffff},
};

TEST(RloginDecode, TakesWindowSizeMessagesOut) {
  for (const DecodeRow& row : kDecodeRows) {
    SCOPED_TRACE(row.line);
    SCOPED_TRACE(row.rule);
    RloginState state;
    std::string data;
    for (const std::string& read : row.reads) data += RloginDecode(state, read);
    data += RloginHeldBytes(state);  // nothing more comes
    EXPECT_EQ(data, row.data);
    EXPECT_EQ(state.rows, row.rows);
    EXPECT_EQ(state.cols, row.cols);
  }
}

TEST(RloginDecode, HoldsTheStartOfAMessageUntilItIsDecided) {
  RloginState state;
  EXPECT_EQ(RloginDecode(state, "a\xff\xff"), "a");
  EXPECT_EQ(RloginHeldBytes(state), "\xff\xff");
  EXPECT_EQ(RloginDecode(state, "z"), "\xff\xff" "z");
  EXPECT_EQ(RloginHeldBytes(state), "");
}

}  // namespace
