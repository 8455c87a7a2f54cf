// The caller's character set on the memory line: what a UTF-8 caller's
// terminal receives for the PC's text, what its typing is read as, how the
// telnet protocol stays outside it, and how VANTOR_CALLER_CHARSET names it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

using namespace std::string_literals;

// Opens port 1 as the door does.
void OpenCom1() { SerialOpen(1, 0, 8, 0, 0, 2); }

// Everything waiting on the line, read byte by byte as the door reads it.
std::string ReadAll() {
  std::string received;
  while (SerialBytesWaiting() > 0) received += char(SerialReadByte());
  return received;
}

// VANTOR_CALLER_CHARSET as a test sets it (the reset unsets it), unset
// again afterwards.
class CallerCharsetTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }
  void TearDown() override { unsetenv("VANTOR_CALLER_CHARSET"); }
  // A line whose caller's terminal takes UTF-8.
  static void UseUtf8Line() { SerialSetCharset(Charset::Utf8); }
};

struct ReceiveRow {
  int line;
  const char* rule;
  std::vector<std::string> reads;  // the bytes as they arrive, read by read
  std::string expected;            // the PC bytes the door reads
};

const std::vector<ReceiveRow> kReceiveRows = {
    {__LINE__, "ASCII passes as it is", {"Joe\r"}, "Joe\r"},
    {__LINE__, "the probe's reply passes as it is", {"\x1b[24;80R"}, "\x1b[24;80R"},
    {__LINE__, "a letter of the PC's code page", {"caf\xc3\xa9"}, "caf\x82"},
    {__LINE__, "a frame of three bytes", {"\xe2\x95\x90"}, "\xcd"},
    {__LINE__, "the no-break space is the PC's 255", {"\xc2\xa0"}, "\xff"},
    {__LINE__, "a character cut between two reads", {"\xe2\x95", "\x90!"}, "\xcd!"},
    {__LINE__, "no PC form: the euro sign is dropped", {"1\xe2\x82\xac" "2"}, "12"},
    {__LINE__, "four bytes, no PC form: dropped", {"a\xf0\x9f\x98\x80" "b"}, "ab"},
    {__LINE__, "the note is the PC's glyph of 13, no Enter", {"a\xe2\x99\xaa" "b"}, "ab"},
    {__LINE__, "the house is the PC's glyph of 127, no Backspace", {"a\xe2\x8c\x82" "b"}, "ab"},
    {__LINE__, "the smiling face is the glyph of 1, no control", {"\xe2\x98\xba" "x"}, "x"},
};

// Bytes that are no well-formed UTF-8: dropped, and what follows is read.
const std::vector<ReceiveRow> kMalformedRows = {
    {__LINE__, "a stray continuation byte", {"a\xa9" "b"}, "ab"},
    {__LINE__, "a character cut short by ASCII", {"\xc3" "A"}, "A"},
    {__LINE__, "a character cut short by another", {"\xe2\x95\xc3\xa9"}, "\x82"},
    {__LINE__, "C0 and C1 lead only longer forms of ASCII", {"\xc0\xa9\xc1\x81" "z"}, "z"},
    {__LINE__, "a longer form of a PC letter", {"\xe0\x83\xa9" "z"}, "z"},
    {__LINE__, "bytes no UTF-8 has", {"\xf5\xfe\xff" "z"}, "z"},
};

TEST_F(CallerCharsetTest, AUtf8CallersTypingIsReadAsThePcCharacters) {
  for (const auto* rows : {&kReceiveRows, &kMalformedRows}) {
    for (const ReceiveRow& row : *rows) {
      SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
      SetUp();
      UseUtf8Line();
      std::string received;
      for (const std::string& bytes : row.reads) {
        SerialScriptInput(bytes);
        received += ReadAll();
      }
      EXPECT_EQ(received, row.expected);
    }
  }
}

struct SendRow {
  int line;
  const char* rule;
  std::string pcText;
  std::string utf8;  // what a UTF-8 caller receives
};

const std::vector<SendRow> kSendRows = {
    {__LINE__, "ASCII goes as it is", "Hello\r\n", "Hello\r\n"},
    {__LINE__, "a PC letter", "caf\x82", "caf\xc3\xa9"},
    {__LINE__, "a frame", "\xc9\xcd\xbb", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"},
    {__LINE__, "255 is the no-break space", "\xff", "\xc2\xa0"},
    {__LINE__, "colour and cursor sequences", "\x1b[1;37;40m\x1b[2J\x1b[H\x1b[23;1f",
     "\x1b[1;37;40m\x1b[2J\x1b[H\x1b[23;1f"},
    {__LINE__, "the ANSI probe", "\x1b[6n", "\x1b[6n"},
    {__LINE__, "music ends in character 14", "\x1b[Mt120 o3 c\x0e", "\x1b[Mt120 o3 c\x0e"},
    {__LINE__, "the NUL behind a screen-file line, a bell, a backspace", "x\0\a\b \b"s,
     "x\0\a\b \b"s},
};

TEST_F(CallerCharsetTest, ThePcsCharactersGoToAUtf8CallerAsUtf8AndToOthersAsTheyAre) {
  for (const SendRow& row : kSendRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    SetUp();
    SerialSend(row.pcText);
    EXPECT_EQ(SerialTakeOutput(), row.pcText) << "code page 437, the default";
    UseUtf8Line();
    SerialSend(row.pcText);
    EXPECT_EQ(SerialTakeOutput(), row.utf8) << "UTF-8";
  }
}

// The telnet protocol is taken out before the UTF-8 is read and added after
// it is made: a command inside a character does not cut it, and a PC 255
// goes out as UTF-8, with no 255 to double.
TEST_F(CallerCharsetTest, TelnetStaysOutsideTheCharacters) {
  SerialSetTelnet(1, true);
  OpenCom1();
  UseUtf8Line();
  ASSERT_TRUE(SerialIsTelnet());
  SerialScriptInput("\xc3\xff\xfb\x01\xa9" "a\xff\xff"s);  // IAC WILL ECHO inside an é; IAC IAC
  EXPECT_EQ(ReadAll(), "\x82" "a");  // 255 alone is no UTF-8
  SerialSend("\xff\x82");
  EXPECT_EQ(SerialTakeOutput(), "\xc2\xa0\xc3\xa9");
}

struct NameRow {
  int line;
  std::optional<std::string> value;  // nullopt: unset
  std::optional<Charset> named;      // nullopt: not a name of one
};

TEST_F(CallerCharsetTest, VantorCallerCharsetNamesTheSetAtTheLinesOpening) {
  const NameRow rows[] = {
      {__LINE__, std::nullopt, Charset::Cp437},  // the default: BBS terminals
      {__LINE__, "", Charset::Cp437},
      {__LINE__, "cp437", Charset::Cp437},
      {__LINE__, "CP437", Charset::Cp437},
      {__LINE__, "utf8", Charset::Utf8},
      {__LINE__, "UTF-8", Charset::Utf8},
      {__LINE__, "Utf8", Charset::Utf8},
      {__LINE__, "latin1", std::nullopt},  // no such set here: the line keeps cp437
      {__LINE__, "utf", std::nullopt},
      {__LINE__, "ascii", std::nullopt},  // the sysop's terminal has it; a caller's line does not
  };
  for (const NameRow& row : rows) {
    SCOPED_TRACE(row.line);
    SetUp();
    if (row.value) setenv("VANTOR_CALLER_CHARSET", row.value->c_str(), 1);
    EXPECT_EQ(CallerCharsetNamed(), row.named);
    OpenCom1();
    EXPECT_EQ(SerialCharset(), row.named.value_or(Charset::Cp437));
    SerialSend("\x82");
    EXPECT_EQ(SerialTakeOutput(), SerialCharset() == Charset::Utf8 ? "\xc3\xa9" : "\x82");
  }
}

TEST_F(CallerCharsetTest, TheSetForTheRunOutranksTheVariableUntilTheReset) {
  setenv("VANTOR_CALLER_CHARSET", "utf8", 1);
  SerialSetCharset(Charset::Cp437);
  OpenCom1();
  EXPECT_EQ(SerialCharset(), Charset::Cp437);
  ResetSerial();
  SerialUseMemoryLine();
  EXPECT_EQ(SerialCharset(), Charset::Utf8) << "the variable again";
}

}  // namespace
