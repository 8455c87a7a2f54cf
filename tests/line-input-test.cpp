// GetInput, CheckKeyboardTimeout and CheckCarrier driven by the test clock,
// scripted line bytes and injected local keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

class LineInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    setenv("VANTOR_CONSOLE", "none", 1);
    UseRemoteCaller();
    caller.screenDisplay = -1;
    caller.ansiDetected = -1;
    caller.ansiGraphics = -1;
    caller.comPort = 1;
    input.keyTimeoutSeconds = 180;
    ScreenSetWindow(1, 23);
  }
};

const std::string kUp = std::string("\0H", 2);
const std::string kDown = std::string("\0P", 2);
const std::string kLeft = std::string("\0K", 2);
const std::string kRight = std::string("\0M", 2);

struct InputRow {
  int line;
  const char* rule;
  std::string lineBytes;           // from the caller, at once
  std::vector<std::string> keys;   // from the sysop's keyboard
  int maxLength;
  int timeoutSeconds;
  std::string expected;
};

const std::vector<InputRow> kInputRows = {
    {__LINE__, "maxLength 1: the first character ends the input", "ab", {}, 1, 0, "a"},
    {__LINE__, "Enter alone gives an empty input", "\r", {}, 1, 0, ""},
    {__LINE__, "backspace on an empty input does nothing", "\bab\r", {}, 0, 0, "ab"},
    {__LINE__, "backspace drops the last character", "ab\b\r", {}, 0, 0, "a"},
    {__LINE__, "byte 31 is a typed character", "\x1f\r", {}, 0, 0, "\x1f"},
    {__LINE__, "DEL from the line is Backspace", "ab\x7f\r", {}, 0, 0, "a"},
    {__LINE__, "DEL on an empty input does nothing", "\x7f\x7fz\r", {}, 0, 0, "z"},
    {__LINE__, "0 and the byte after it are one DOORWAY key", std::string("\0xy\r", 4), {}, 0, 0, "y"},
    {__LINE__, "the length ends the input before Enter", "abcdef", {}, 3, 0, "abc"},
    {__LINE__, "local keys type too", "", {"h", "i", "\r"}, 0, 0, "hi"},
    {__LINE__, "local backspace", "", {"h", "x", "\b", "\r"}, 0, 0, "h"},
    {__LINE__, "local Esc outside a chat is ignored", "", {"\x1b", "k", "\r"}, 0, 0, "k"},
    {__LINE__, "extended keys are no characters", "", {std::string("\0;", 2), "z", "\r"}, 0, 0,
     "z"},
    {__LINE__, "both sides type into one input", "ab", {"c", "\r"}, 0, 0, "acb"},
    {__LINE__, "no answer within the time-out gives -1", "", {}, 1, 20, "-1"},
    {__LINE__, "a negative time-out counts as positive", "", {}, 1, -20, "-1"},
};

TEST_F(LineInputTest, GetInputFollowsItsRules) {
  for (const InputRow& row : kInputRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    SetUp();
    SerialScriptInput(row.lineBytes);
    for (const std::string& key : row.keys) KeyboardInjectKey(key);
    double start = NowSeconds();
    GetInput(row.maxLength, row.timeoutSeconds, 15, 0);
    EXPECT_EQ(input.inputText, row.expected);
    if (row.timeoutSeconds != 0) {
      double waited = NowSeconds() - start;
      EXPECT_GT(waited, 20.0);
      EXPECT_LT(waited, 21.0);
    }
  }
}

// Bytes from the caller, each piece arriving `afterSeconds` from the start.
// A UTF-8 caller's characters are read as the PC's: one whose PC form is a
// control code has none to type with, and one above 127 is not typed, as
// the same byte from a BBS terminal is not.
TEST_F(LineInputTest, AUtf8CallersCharactersAreTypedOnlyWhereThePcTypesThem) {
  const InputRow rows[] = {
      {__LINE__, "the note (the PC's 13) is no Enter", "J\xe2\x99\xaao\r", {}, 0, 0, "Jo"},
      {__LINE__, "the house (the PC's 127) is no Backspace", "Jo\xe2\x8c\x82\r", {}, 0, 0, "Jo"},
      {__LINE__, "a PC letter above 127 is not typed", "caf\xc3\xa9!\r", {}, 0, 0, "caf!"},
  };
  for (const InputRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    SetUp();
    SerialSetCharset(Charset::Utf8);
    SerialScriptInput(row.lineBytes);
    GetInput(row.maxLength, row.timeoutSeconds, 15, 0);
    EXPECT_EQ(input.inputText, row.expected);
  }
}

struct TimedBytes {
  double afterSeconds;
  std::string bytes;
};

struct EscapeRow {
  int line;
  const char* rule;
  std::vector<TimedBytes> lineBytes;
  std::string expected;  // the input, and all that is echoed
};

const std::vector<EscapeRow> kEscapeRows = {
    {__LINE__, "Up, Down, Right, Left", {{0, "a\x1b[A\x1b[B\x1b[C\x1b[Db\r"}}, "ab"},
    {__LINE__, "cursor keys in application mode", {{0, "\x1bOAx\x1bOD\r"}}, "x"},
    {__LINE__, "Home and End in their xterm, vt220 and BBS forms",
     {{0, "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1bOF\x1b[Kq\r"}}, "q"},
    {__LINE__, "F1 and F12", {{0, "\x1bOP\x1b[11~\x1b[24~7\r"}}, "7"},
    {__LINE__, "Ctrl-Up with its parameters", {{0, "\x1b[1;5Ak\r"}}, "k"},
    {__LINE__, "Alt-H is ESC and one character", {{0, "\x1bh\x1bHn\r"}}, "n"},
    {__LINE__, "Esc Esc Up: one sequence after a lone Esc", {{0, "\x1b\x1b[Am\r"}}, "m"},
    {__LINE__, "a control byte ends a sequence and counts", {{0, "ab\x1b[1\x7f\r"}}, "a"},
    {__LINE__, "the rest within the escape time is swallowed",
     {{0, "\x1b"}, {0.03, "["}, {0.06, "A"}, {0.5, "z\r"}}, "z"},
    {__LINE__, "a lone Esc is ignored, the key after it is typed",
     {{0, "\x1b"}, {0.2, "x\r"}}, "x"},
    {__LINE__, "what comes after the escape time is typed", {{0, "\x1b["}, {0.2, "A\r"}}, "A"},
    {__LINE__, "Alt keys typed late are letters", {{0, "\x1b"}, {0.2, "[A\r"}}, "[A"},
    {__LINE__, "a lone 0 from the line is ignored", {{0, std::string(1, '\0')}, {0.2, "x\r"}}, "x"},
    {__LINE__, "DOORWAY keys: Up, F1, Alt-X", {{0, std::string("\0Hq\0;\0-\r", 8)}}, "q"},
    {__LINE__, "Linux console F1-F5 play no letters", {{0, "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[Ek\r"}}, "k"},
    {__LINE__, "PuTTY SCO and VT100+ F-keys", {{0, "\x1b[M\x1b[X\x1bOT\x1bO[j\r"}}, "j"},
    {__LINE__, "an Alt key in one piece is swallowed", {{0, "\x1b" "1\r"}}, ""},
    {__LINE__, "an Esc held back and the key 4 ms later: the key is typed",
     {{0, "\x1b"}, {0.004, "1\r"}}, "1"},
    {__LINE__, "an Esc alone and an arrow split after it", {{0, "\x1b"}, {0.004, "[Ab\r"}}, "b"},
};

// The caller's terminal sends its cursor, function and Alt keys as escape
// sequences: none of them is typed, echoed or ends the input.
TEST_F(LineInputTest, EscapeSequencesFromTheLineAreSwallowedWhole) {
  for (const EscapeRow& row : kEscapeRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    SetUp();
    for (const TimedBytes& piece : row.lineBytes) SerialScriptInput(piece.bytes, piece.afterSeconds);
    GetInput(0, 0, 15, 0);
    EXPECT_EQ(input.inputText, row.expected);
    EXPECT_EQ(ScreenRowText(1), row.expected) << "what the sysop saw echoed";
  }
}

struct AnswersRow {
  int line;
  const char* rule;
  std::vector<TimedBytes> lineBytes;
  std::vector<std::string> answers;  // of one-key GetInputs, as the game asks
};

const std::vector<AnswersRow> kAnswersRows = {
    {__LINE__, "telnet's CR NUL is one Enter: the key after it is typed",
     {{0, std::string("\r\0" "1", 3)}}, {"", "1"}},
    {__LINE__, "CR NUL and then a DOORWAY key: no hold H",
     {{0, std::string("\r\0", 2)}, {0.3, std::string("\0H" "2", 3)}}, {"", "2"}},
    {__LINE__, "a DOORWAY key after a lone Enter is a key", {{0, "\r"}, {0.3, std::string("\0H" "3", 3)}},
     {"", "3"}},
};

// The decoder's state carries from one answer to the next, as the game's
// prompts follow each other.
TEST_F(LineInputTest, KeysAcrossAnswers) {
  for (const AnswersRow& row : kAnswersRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    SetUp();
    for (const TimedBytes& piece : row.lineBytes) SerialScriptInput(piece.bytes, piece.afterSeconds);
    for (const std::string& answer : row.answers) {
      GetInput(1, 5, 15, 0);
      EXPECT_EQ(input.inputText, answer);
    }
  }
}

TEST_F(LineInputTest, EchoAndBackspaceReachBothScreens) {
  display.cursorRow = 4;
  display.cursorCol = 10;
  SerialScriptInput("ab\b\r");
  GetInput(0, 0, 14, 1);
  const std::string E = "\x1b";
  EXPECT_EQ(SerialTakeOutput(), E + "[4;10f" + E + "[1;33;44ma" + E + "[4;11f" + E +
                                    "[1;33;44mb" + "\b \b" + "\r\n");
  EXPECT_EQ(ScreenRowText(4), std::string(9, ' ') + "a");
  EXPECT_EQ(ScreenReadCell(4, 10).attr, 14 + 16);
  EXPECT_EQ(display.cursorRow, 5);
}

TEST_F(LineInputTest, BackspaceMovesTheColumnBack) {
  display.cursorCol = 10;
  SerialScriptInput("ab\b");
  GetInput(0, 5, 7, 0);  // ends by its time-out, without a new line
  EXPECT_EQ(input.inputText, "-1");
  EXPECT_EQ(display.cursorCol, 11);
}

TEST_F(LineInputTest, NoInputNewlineIsOneShot) {
  input.noInputNewline = 1;
  SerialScriptInput("a\r");
  GetInput(0, 0, 7, 0);
  EXPECT_EQ(input.noInputNewline, 0);
  EXPECT_EQ(SerialTakeOutput().find("\r\n"), std::string::npos);

  input.noInputNewline = 1;
  GetInput(0, 2, 7, 0);  // a time-out leaves the flag set
  EXPECT_EQ(input.inputText, "-1");
  EXPECT_EQ(input.noInputNewline, 1);
}

TEST_F(LineInputTest, WordWrapMovesTheLastWordToTheNextLine) {
  display.cursorRow = 1;
  display.cursorCol = 70;
  SerialScriptInput("abc defghij\r");
  GetInput(0, 0, 10, 0);
  EXPECT_EQ(input.inputText, "abc defghi");  // the whole text, tail included
  EXPECT_EQ(ScreenRowText(1), std::string(69, ' ') + "abc");
  EXPECT_EQ(ScreenRowText(2), "defghi");
  EXPECT_EQ(display.cursorRow, 2);
  EXPECT_EQ(display.cursorCol, 7);
  // What the caller typed after the wrap waits for the next input.
  GetInput(0, 0, 10, 0);
  EXPECT_EQ(input.inputText, "j");
}

// The caller's bytes of one echoed text at row, col in the prefix's colours.
std::string EchoBytes(int row, int col, const std::string& prefix, const std::string& text) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f" + prefix + text;
}

struct WrapRow {
  int line;
  const char* rule;
  bool fromLine;       // typed on the line, else at the local keyboard
  int startCol;
  std::string typed;
  std::string expectedInput;
  std::string sent;    // everything the caller receives
  uint8_t eraseAttr;   // the erasing blanks on the local screen (row 1)
  int endRow, endCol;
  int16_t noInputNewlineAfter;  // the flag was set before the call
};

const std::string kYellow = "\x1b[1;33;40m";  // echo colour 14 on 0
const std::string kCyan = "\x1b[1;36;40m";    // the local keyboard's erase colour 11 on 0

const std::vector<WrapRow> kWrapRows = {
    {__LINE__, "from the line: the tail erased in the echo colours, redrawn below", true, 74,
     "ab cde", "ab cde",
     EchoBytes(1, 74, kYellow, "a") + EchoBytes(1, 75, kYellow, "b") +
         EchoBytes(1, 76, kYellow, " ") + EchoBytes(1, 77, kYellow, "c") +
         EchoBytes(1, 78, kYellow, "d") + EchoBytes(1, 79, kYellow, "e") +
         EchoBytes(1, 77, kYellow, "   ") + "\r\n" + EchoBytes(2, 1, kYellow, "cde"),
     14, 2, 4, 1},
    {__LINE__, "from the keyboard: the tail erased in 11 on 0", false, 74, "ab cde", "ab cde",
     EchoBytes(1, 74, kYellow, "a") + EchoBytes(1, 75, kYellow, "b") +
         EchoBytes(1, 76, kYellow, " ") + EchoBytes(1, 77, kYellow, "c") +
         EchoBytes(1, 78, kYellow, "d") + EchoBytes(1, 79, kYellow, "e") +
         EchoBytes(1, 77, kCyan, "   ") + "\r\n" + EchoBytes(2, 1, kYellow, "cde"),
     11, 2, 4, 1},
    {__LINE__, "no blank: typing goes on, echoed in column 80, Enter ends it", true, 78,
     "abcd\r", "abcd",
     EchoBytes(1, 78, kYellow, "a") + EchoBytes(1, 79, kYellow, "b") +
         EchoBytes(1, 80, kYellow, "c") + EchoBytes(1, 80, kYellow, "d"),
     0, 1, 80, 0},
};

TEST_F(LineInputTest, WordWrapErasesTheTailAndRedrawsItOnTheNextLine) {
  for (const WrapRow& row : kWrapRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    SetUp();
    display.cursorRow = 1;
    display.cursorCol = int16_t(row.startCol);
    input.noInputNewline = 1;
    if (row.fromLine) {
      SerialScriptInput(row.typed);
    } else {
      for (char c : row.typed) KeyboardInjectKey(std::string(1, c));
    }
    GetInput(0, 0, 14, 0);
    EXPECT_EQ(input.inputText, row.expectedInput);
    EXPECT_EQ(SerialTakeOutput(), row.sent);
    EXPECT_EQ(display.cursorRow, row.endRow);
    EXPECT_EQ(display.cursorCol, row.endCol);
    EXPECT_EQ(input.noInputNewline, row.noInputNewlineAfter);  // a wrap skips the ending rule
    if (row.eraseAttr != 0) {
      EXPECT_EQ(ScreenRowText(1), std::string(73, ' ') + "ab");
      for (int col = 77; col <= 79; ++col) {
        EXPECT_EQ(ScreenReadCell(1, col), (Cell{' ', row.eraseAttr})) << "column " << col;
      }
      EXPECT_EQ(ScreenRowText(2), "cde");
    }
  }
}

TEST_F(LineInputTest, HomeTogglesTheHelpLine) {
  timing.helpLineShown = 0;
  KeyboardInjectKey(std::string("\0G", 2));
  KeyboardInjectKey("\r");
  GetInput(0, 0, 7, 0);
  EXPECT_EQ(timing.helpLineShown, 1);
  EXPECT_EQ(input.inputText, "");
}

TEST_F(LineInputTest, TimeAndLevelKeysChangeTheirValues) {
  caller.securityLevel = 0;
  for (const std::string& key : {kUp, kUp, kDown, kLeft, kLeft, kRight}) KeyboardInjectKey(key);
  KeyboardInjectKey("\r");
  GetInput(0, 0, 7, 0);
  EXPECT_EQ(timing.timeAdjust, -5);
  EXPECT_EQ(caller.securityLevel, -1);
}

TEST_F(LineInputTest, EscDuringAChatEndsTheInput) {
  chat.chatActive = 1;
  KeyboardInjectKey("a");
  KeyboardInjectKey("\x1b");
  KeyboardInjectKey("b");
  GetInput(0, 0, 10, 0);
  EXPECT_EQ(input.inputText, "\x1b");
  EXPECT_EQ(display.cursorRow, 1);  // no new line
}

TEST_F(LineInputTest, TimeOutAcrossMidnightEndsOnTime) {
  UseTestClock(2026, 12, 21, 86400 - 10);
  GetInput(1, 20, 7, 0);
  EXPECT_EQ(input.inputText, "-1");
  EXPECT_GT(NowSeconds(), 10.0);
  EXPECT_LT(NowSeconds(), 11.0);
  EXPECT_EQ(DateText(), "12-22-2026");
}

struct TimeoutRow {
  int line;
  const char* rule;
  int16_t keyTimeoutSeconds;
  double idleSeconds;  // until the call ends
  std::string message;
};

const std::vector<TimeoutRow> kTimeoutRows = {
    {__LINE__, "180 s read as 3.0 minutes", 180, 180, "Keyboard timeout after 3.0 minutes . . ."},
    {__LINE__, "90 s read as 1.50 minutes", 90, 90, "Keyboard timeout after 1.50 minutes . . ."},
    {__LINE__, "below 60 s the limit is 300 s", 45, 300,
     "Keyboard timeout after 5.0 minutes . . ."},
};

TEST_F(LineInputTest, KeyboardTimeoutEndsTheCallWithItsMessage) {
  for (const TimeoutRow& row : kTimeoutRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    SetUp();
    caller.ansiDetected = 0;
    input.keyTimeoutSeconds = row.keyTimeoutSeconds;
    double start = NowSeconds();
    EXPECT_EQ(RunUntilExit([] { GetInput(0, 0, 7, 0); }), 0);
    double idle = NowSeconds() - start;
    EXPECT_GT(idle, row.idleSeconds);
    EXPECT_LT(idle, row.idleSeconds + 3 + 1);  // the message's 3 s and a little
    std::string sent = SerialTakeOutput();
    EXPECT_NE(sent.find(row.message + "\a"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Thank you for using"), std::string::npos);  // LeaveDoor "Y"
  }
}

TEST_F(LineInputTest, KeyboardTimeoutMessageIsCentredInLightRedWithABell) {
  display.cursorRow = 4;
  display.cursorCol = 33;
  input.keyTimeoutSeconds = 180;
  EXPECT_EQ(RunUntilExit([] { GetInput(0, 0, 7, 0); }), 0);
  std::string sent = SerialTakeOutput();
  // Two new lines, then the 40 characters centred at column 20, bell, new line.
  EXPECT_EQ(sent.rfind("\r\n\r\n\x1b[6;20f\x1b[1;31;40mKeyboard timeout after 3.0 minutes . . .\a\r\n",
                       0),
            0u)
      << sent;
}

TEST_F(LineInputTest, KeyboardTimeoutMeasuresIdleTimeAcrossMidnight) {
  UseTestClock(2026, 12, 22, 20);
  CheckKeyboardTimeout(86400 - 100);  // 120 s idle: within 180
  EXPECT_EQ(RunUntilExit([] { CheckKeyboardTimeout(86400 - 200); }), 0);  // 220 s
}

TEST_F(LineInputTest, AClockSetBackIsNoIdleTime) {
  // The last key seems to lie ahead: the system clock was set back a little
  // (a time sync) or an hour (the end of summer time); no time has passed.
  for (double back : {2.0, 3600.0}) {
    SCOPED_TRACE(back);
    EXPECT_EQ(RunUntilExit([back] { CheckKeyboardTimeout(NowSeconds() + back); }), -1);
  }
  EXPECT_EQ(SerialTakeOutput(), "");
}

TEST_F(LineInputTest, IdleModemLineHasItsPortReset) {
  SerialSetModemLine(true);
  GetInput(1, 60, 7, 0);
  EXPECT_EQ(input.inputText, "-1");
  std::vector<std::string> log = SerialModemLog();
  // 50-55 s idle: close, 2 s, reopen, as often as the window holds.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "close");
  EXPECT_EQ(log[1], "open");
  EXPECT_LE(log.size(), 6u);
  EXPECT_TRUE(SerialIsOpen());
  EXPECT_TRUE(events.carrierOn);
}

// The port is reset at 50-55 and at 110-115 idle seconds, both ends
// included, and at no other idle time.
TEST_F(LineInputTest, PortResetWindowsAndTheirEdges) {
  struct Row {
    int line;
    double idle;
    bool reset;
  } rows[] = {
      {__LINE__, 49.9, false}, {__LINE__, 50, true},     {__LINE__, 52.5, true},
      {__LINE__, 55, true},    {__LINE__, 55.1, false},  {__LINE__, 80, false},
      {__LINE__, 109.9, false}, {__LINE__, 110, true},   {__LINE__, 112, true},
      {__LINE__, 115, true},   {__LINE__, 115.1, false}, {__LINE__, 170, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.idle << " s idle");
    SetUp();
    SerialSetModemLine(true);
    const double idle = row.idle;
    EXPECT_EQ(RunUntilExit([idle] { CheckKeyboardTimeout(NowSeconds() - idle); }), -1);
    const std::vector<std::string> reset = {"close", "open"};
    EXPECT_EQ(SerialModemLog(), row.reset ? reset : std::vector<std::string>());
    EXPECT_TRUE(SerialIsOpen());
  }
}

TEST_F(LineInputTest, OtherLinesAreNotReset) {
  SerialSetModemLine(false);
  GetInput(1, 120, 7, 0);
  EXPECT_TRUE(SerialModemLog().empty());
}

TEST_F(LineInputTest, CarrierLossEndsTheCallThroughLeaveDoorN) {
  door.bbsName = "Test BBS";
  SerialScriptInput("ab");
  SerialScriptInput("", 3);
  SerialDropCarrier();
  EXPECT_EQ(RunUntilExit([] { GetInput(0, 0, 7, 0); }), 0);
  EXPECT_EQ(ScreenRowText(10), std::string(19, ' ') + "Carrier lost ... Loading Test BBS");
  EXPECT_EQ(SerialTakeOutput().find("Thank you"), std::string::npos);
}

// With the carrier there CheckCarrier returns and touches nothing: no
// exit, nothing sent or shown, the carrier event still armed. Without it,
// the call ends.
TEST_F(LineInputTest, CheckCarrierReturnsWhileTheCarrierIsThere) {
  ArmCarrierEvent(true);
  SerialTakeOutput();
  EXPECT_EQ(RunUntilExit(CheckCarrier), -1) << "returned";
  EXPECT_EQ(SerialTakeOutput(), "");
  EXPECT_EQ(ScreenRowText(10), "");
  EXPECT_TRUE(events.carrierOn);
  EXPECT_FALSE(events.endingCall);

  SerialDropCarrier();
  EXPECT_EQ(RunUntilExit(CheckCarrier), 0) << "LeaveDoor N";
  EXPECT_TRUE(events.endingCall);
}

// A time-out and a caller who types "-1" leave the same text; the flag
// tells them apart.
struct TimedOutRow {
  int line;
  const char* rule;
  std::string lineBytes;
  std::string expected;
  bool timedOut;
};

const std::vector<TimedOutRow> kTimedOutRows = {
    {__LINE__, "the time-out", "", "-1", true},
    {__LINE__, "a caller who types -1", "-1\r", "-1", false},
    {__LINE__, "an answer", "y\r", "y", false},
};

TEST_F(LineInputTest, TimedOutIsSetByTheTimeOutAlone) {
  for (const TimedOutRow& row : kTimedOutRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    SetUp();
    input.timedOut = !row.timedOut;  // each call sets it afresh
    SerialScriptInput(row.lineBytes);
    GetInput(0, 10, 15, 0);
    EXPECT_EQ(input.inputText, row.expected);
    EXPECT_EQ(input.timedOut, row.timedOut);
  }
}

// waitForEnter: at maxLength the input waits for Enter, and what is typed
// beyond it is neither taken nor echoed, nor left for the next prompt.
struct WaitForEnterRow {
  int line;
  const char* rule;
  int16_t waitForEnter;
  std::string lineBytes;
  std::string expected;
  std::string echoed;  // row 1 of the local screen
  std::string nextInput;  // what a second GetInput(0, ...) reads after it
};

const std::vector<WaitForEnterRow> kWaitForEnterRows = {
    {__LINE__, "off: the length ends it, the rest spills into the next prompt", 0, "abcdef\r", "abc",
     "abc", "def"},
    {__LINE__, "on: the rest of the line is dropped up to Enter", 1, "abcdef\rxy\r", "abc", "abc",
     "xy"},
    {__LINE__, "on: Backspace at the length makes room again", 1, "abcd\bz\r", "abz", "abz", ""},
    {__LINE__, "on: Enter before the length ends it as always", 1, "ab\r", "ab", "ab", ""},
};

TEST_F(LineInputTest, WaitForEnterHoldsTheInputAtItsLengthUntilEnter) {
  for (const WaitForEnterRow& row : kWaitForEnterRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    SetUp();
    input.waitForEnter = row.waitForEnter;
    SerialScriptInput(row.lineBytes);
    GetInput(3, 0, 15, 0);
    EXPECT_EQ(input.inputText, row.expected);
    EXPECT_EQ(ScreenRowText(1), row.echoed);
    GetInput(0, 5, 15, 0);
    EXPECT_EQ(input.timedOut ? "" : input.inputText, row.nextInput);
  }
}

// GetKey: one key of a set, from either side, nothing echoed.
struct GetKeyRow {
  int line;
  const char* rule;
  std::string allowed;
  std::string lineBytes;
  std::vector<std::string> keys;  // the sysop's
  int timeoutSeconds;
  char expected;  // 0: timed out
};

const std::vector<GetKeyRow> kGetKeyRows = {
    {__LINE__, "a key of the set, as the set spells it", "ATQ", "t", {}, 0, 'T'},
    {__LINE__, "keys outside the set are ignored", "ATQ", "xz1q", {}, 0, 'Q'},
    {__LINE__, "a lower-case set takes upper-case keys", "yn", "N", {}, 0, 'n'},
    {__LINE__, "Enter only when the set has it", "Y\r", "\r", {}, 0, '\r'},
    {__LINE__, "Enter is ignored otherwise", "Y", "\ry", {}, 0, 'Y'},
    {__LINE__, "the caller's escape sequences are no keys", "AB", "\x1b[A\x1b[Bb", {}, 0, 'B'},
    {__LINE__, "the sysop's keyboard answers too", "12", "", {"3", "2"}, 0, '2'},
    {__LINE__, "an empty set takes any typed key", "", "\r%", {}, 0, '%'},
    {__LINE__, "... as it was typed", "", "x", {}, 0, 'x'},
    {__LINE__, "the time-out gives 0", "ATQ", "x", {}, 15, 0},
};

TEST_F(LineInputTest, GetKeyTakesOneKeyOfItsSetWithoutEcho) {
  for (const GetKeyRow& row : kGetKeyRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    SetUp();
    display.cursorRow = 5;
    display.cursorCol = 1;
    SerialScriptInput(row.lineBytes);
    for (const std::string& key : row.keys) KeyboardInjectKey(key);
    SerialTakeOutput();
    char key = GetKey(row.allowed, row.timeoutSeconds);
    EXPECT_EQ(key, row.expected);
    EXPECT_EQ(input.timedOut, row.expected == 0);
    EXPECT_EQ(input.inputText, row.expected == 0 ? "-1" : std::string(1, row.expected));
    EXPECT_EQ(SerialTakeOutput(), "") << "nothing echoed to the caller";
    EXPECT_EQ(ScreenRowText(5), "") << "nor on the local screen";
    EXPECT_EQ(display.cursorRow, 5) << "no new line";
  }
}

// The sysop's chat while GetKey waits reads its lines as GetInput does,
// and GetKey goes on waiting for its key afterwards.
TEST_F(LineInputTest, AnInputInsideGetKeyReadsWholeLines) {
  events.keyHandler[int(TrappedKey::F10)] = [] {
    GetInput(0, 0, 15, 0);  // what a chat does
    ASSERT_EQ(input.inputText, "hello");
  };
  events.keyOn[int(TrappedKey::F10)] = true;
  KeyboardUseInjectedSysop(true);
  KeyboardInjectTrapped(TrappedKey::F10);
  SerialScriptInput("hello\r", 1);
  SerialScriptInput("q", 2);
  char key = GetKey("Q");
  EXPECT_EQ(ScreenRowText(1), "hello") << "the chat's line, echoed";
  EXPECT_EQ(key, 'Q');
}

}  // namespace
