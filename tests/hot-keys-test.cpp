// The sysop's hot keys: the console switches and their legend, the PCBoard
// flags, the local display, the shell, throwing the caller out, the time and
// level keys on the status line, and a key held while its procedure runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

// How often `what` occurs in `text`, and where each occurrence begins.
std::vector<size_t> Occurrences(const std::string& text, const std::string& what) {
  std::vector<size_t> found;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    found.push_back(at);
  }
  return found;
}

class HotKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    door.doorName = "Super Slambo";
    door.bbsName = "The Ring BBS";
    caller.nodeNumber = 3;
    UseRemoteCaller("9600");
    caller.userName = "JANE ROE";
    caller.timeLeftAtEntry = 30;
    caller.securityLevel = 0;
    caller.dropFileKind = DropFileKind::DoorSys;
    timing.doorStartMinute = int16_t(MinuteOfDay());
    caller.logonMinute = timing.doorStartMinute;
    input.keyTimeoutSeconds = 1000;
  }
  ScratchDirectory scratch;  // whatever the door writes stays here
};

struct SwitchCase {
  int line;
  int16_t CallerInfo::*member;
  int markCol;  // its Y/N in the legend's row 25
};

TEST_F(HotKeysTest, ConsoleSwitchesFlipAndShowTheLegend) {
  const SwitchCase cases[] = {
      {__LINE__, &CallerInfo::printerOn, 12},  // F3
      {__LINE__, &CallerInfo::pageBell, 24},   // F4
      {__LINE__, &CallerInfo::callerAlarm, 47},  // F7
  };
  for (const SwitchCase& row : cases) {
    SCOPED_TRACE(row.line);
    SetUp();
    ToggleConsoleSwitch(caller.*row.member);
    EXPECT_EQ(caller.*row.member, -1);
    EXPECT_EQ(timing.helpLineShown, 1);
    EXPECT_EQ(Cells(25, row.markCol, 1), "Y");
    // Pressed again while the legend shows: the legend stays, with the new mark.
    ToggleConsoleSwitch(caller.*row.member);
    EXPECT_EQ(caller.*row.member, 0);
    EXPECT_EQ(timing.helpLineShown, 1);
    EXPECT_EQ(Cells(25, row.markCol, 1), "N");
    EXPECT_EQ(SerialTakeOutput(), "");
  }
}

TEST_F(HotKeysTest, ConsoleSwitchWithTheDisplayOffDrawsNothing) {
  caller.screenDisplay = 0;
  ToggleConsoleSwitch(caller.printerOn);
  EXPECT_EQ(caller.printerOn, -1);
  EXPECT_EQ(ScreenRowText(25), "");
  // The display back: the status line, not the legend; HOME then shows the mark.
  ToggleLocalDisplay();
  EXPECT_EQ(Cells(25, 60, 9), "HOME=Help");
  ToggleHelpLine();
  EXPECT_EQ(Cells(25, 1, 13), "  F3=Print[Y]");
}

struct FlagCase {
  int line;
  DropFileKind kind;
  std::vector<std::string> letters;  // pressed in order
  std::vector<std::string> flags;    // the flag after each
};

TEST_F(HotKeysTest, SysopFlagsForThePcboardFamilyOnly) {
  const FlagCase cases[] = {
      {__LINE__, DropFileKind::PcboardSys, {"X", "X"}, {"X", " "}},
      {__LINE__, DropFileKind::PcboardSys, {"X", "N"}, {"X", "N"}},
      {__LINE__, DropFileKind::UsersSys, {"N", "N", "N"}, {"N", " ", "N"}},
      {__LINE__, DropFileKind::DoorSys, {"X", "N"}, {"", ""}},
  };
  for (const FlagCase& row : cases) {
    SCOPED_TRACE(row.line);
    SetUp();
    caller.dropFileKind = row.kind;
    for (size_t i = 0; i < row.letters.size(); ++i) {
      ToggleSysopFlag(row.letters[i]);
      EXPECT_EQ(caller.sysopFlag, row.flags[i]) << "press " << i;
    }
    if (IsPcboardFamily(row.kind)) {
      EXPECT_EQ(ScreenReadCell(24, 74).ch, uint8_t(row.flags.back()[0]));
      EXPECT_EQ(ScreenReadCell(24, 74).attr, 0xf0) << "blinking black on white";
    } else {
      EXPECT_EQ(ScreenRowText(24), "") << "nothing redrawn";
    }
  }
}

TEST_F(HotKeysTest, LocalDisplayOffBlanksTheScreenAndSwitchesF10Off) {
  BindEventTraps();
  ClearScreen();
  ShowText("Before", 14, 0, 0, 0, 5, 1, 0, 0, 0);
  SerialTakeOutput();

  ToggleLocalDisplay();
  EXPECT_EQ(caller.screenDisplay, 0);
  EXPECT_FALSE(events.keyOn[int(TrappedKey::F10)]);
  EXPECT_FALSE(localScreen.cursorVisible);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(ScreenReadCell(row, col), (Cell{' ', 0x07})) << row << "," << col;
    }
  }
  // The caller's output goes on; the local screen stays dark.
  ShowText("During", 14, 0, 0, 0, 6, 1, 0, 0, 0);
  EXPECT_NE(SerialTakeOutput().find("During"), std::string::npos);
  EXPECT_EQ(ScreenRowText(6), "");

  ToggleLocalDisplay();
  EXPECT_EQ(caller.screenDisplay, -1);
  EXPECT_TRUE(events.keyOn[int(TrappedKey::F10)]);
  EXPECT_TRUE(localScreen.cursorVisible);
  EXPECT_EQ(ScreenReadCell(24, 1), (Cell{'3', 0x4e}));
  EXPECT_EQ(Cells(25, 60, 9), "HOME=Help");
  EXPECT_EQ(ScreenRowText(5), "") << "the picture is not restored";
  EXPECT_EQ(localScreen.windowBottom, 23);
}

TEST_F(HotKeysTest, DosShellTellsTheCallerAndComesBack) {
  // Without a sysop's terminal no shell starts; the texts are shown all the same.
  AdvanceTestClock(100);
  input.lastKeyTime = 0;
  DosShell();
  std::string sent = SerialTakeOutput();
  std::vector<size_t> away = Occurrences(sent, "Sysop has exited to DOS ...");
  std::vector<size_t> back = Occurrences(sent, "I'm back. Thanks for waiting!");
  std::vector<size_t> enter = Occurrences(sent, "Press ENTER to continue");
  ASSERT_EQ(away.size(), 1u);
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(enter.size(), 1u);
  EXPECT_LT(away[0], back[0]);
  EXPECT_LT(back[0], enter[0]);
  EXPECT_DOUBLE_EQ(input.lastKeyTime, NowSeconds());
  // Both screens were cleared: the local screen shows only the return texts.
  EXPECT_EQ(ScreenRowText(1), "");
  EXPECT_EQ(ScreenRowText(3), std::string(24, ' ') + "I'm back. Thanks for waiting!");
  EXPECT_EQ(ScreenRowText(5), std::string(27, ' ') + "Press ENTER to continue");
  EXPECT_EQ(Cells(25, 60, 9), "HOME=Help");
}

TEST_F(HotKeysTest, DumpCallerEndsWithTheFarewell) {
  caller.dropFileKind = DropFileKind::None;  // no drop file to write back
  EXPECT_EQ(RunUntilExit(DumpCaller), 0);
  EXPECT_NE(SerialTakeOutput().find("Thank you for using"), std::string::npos);
}

struct KeyCase {
  int line;
  const char* rule;
  std::vector<std::string> keys;
  int timeAdjust;
  int securityLevel;
  std::string minutesLeft;  // row 25, columns 71-73
  std::string level;        // row 25 from column 15
};

TEST_F(HotKeysTest, TimeAndLevelKeysShowOnTheStatusLineAtOnce) {
  const std::string up("\0H", 2), down("\0P", 2), left("\0K", 2), right("\0M", 2);
  const KeyCase cases[] = {
      {__LINE__, "Up three times: 15 minutes more", {up, up, up}, -15, 0, " 45", "Sec(0)=0 "},
      {__LINE__, "Down: 5 minutes fewer", {down}, 5, 0, " 25", "Sec(0)=0 "},
      {__LINE__, "Left at level 0 gives -1", {left}, 0, -1, " 30", "Sec(0)=-1 "},
      {__LINE__, "Right twice", {right, right}, 0, 2, " 30", "Sec(0)=2 "},
      {__LINE__, "Down seven times: no time left", {down, down, down, down, down, down, down},
       35, 0, "  0", "Sec(0)=0 "},
  };
  for (const KeyCase& row : cases) {
    SCOPED_TRACE(std::string("line ") + std::to_string(row.line) + ": " + row.rule);
    SetUp();
    caller.isLocal = 1;
    for (const std::string& key : row.keys) KeyboardInjectKey(key);
    KeyboardInjectKey("\r");
    GetInput(0, 0, 7, 0);
    EXPECT_EQ(timing.timeAdjust, row.timeAdjust);
    EXPECT_EQ(caller.securityLevel, row.securityLevel);
    EXPECT_EQ(Cells(25, 71, 3), row.minutesLeft);
    EXPECT_EQ(Cells(25, 15, int(row.level.size())), row.level);
    EXPECT_EQ(input.inputText, "") << "the keys never reach the game";
  }
}

TEST_F(HotKeysTest, TrappedKeysNeverReachTheGame) {
  caller.isLocal = 1;
  BindEventTraps();
  KeyboardInjectKey("a");
  KeyboardInjectTrapped(TrappedKey::F3);
  KeyboardInjectTrapped(TrappedKey::AltX);
  KeyboardInjectKey("b");
  KeyboardInjectKey("\r");
  GetInput(0, 0, 7, 0);
  EXPECT_EQ(input.inputText, "ab");
  EXPECT_EQ(caller.printerOn, -1);
}

struct BusyCase {
  int line;
  const char* rule;
  TrappedKey key;
  std::function<bool()> acted;
};

TEST_F(HotKeysTest, TrappedKeysActBetweenTwoOutputsOfABusyDoor) {
  // No GetInput runs: the game is busy writing a screen to a remote caller,
  // and the key must act at the next send, before the game's next output.
  const BusyCase cases[] = {
      {__LINE__, "F3", TrappedKey::F3, [] { return caller.printerOn == -1; }},
      {__LINE__, "F4", TrappedKey::F4, [] { return caller.pageBell == -1; }},
      {__LINE__, "F7", TrappedKey::F7, [] { return caller.callerAlarm == -1; }},
      {__LINE__, "F9", TrappedKey::F9, [] { return caller.screenDisplay == 0; }},
      {__LINE__, "Alt-X", TrappedKey::AltX, [] { return caller.sysopFlag == "X"; }},
      {__LINE__, "Alt-N", TrappedKey::AltN, [] { return caller.sysopFlag == "N"; }},
  };
  for (int local : {0, 1})
  for (const BusyCase& row : cases) {
    SCOPED_TRACE(std::string("line ") + std::to_string(row.line) + ": " + row.rule +
                 (local ? ", local game" : ", remote caller"));
    SetUp();
    caller.isLocal = int16_t(local);  // a local game sends nothing, and is served all the same
    caller.dropFileKind = DropFileKind::PcboardSys;
    BindEventTraps();
    ShowText("First line of the screen", 7, 0, 0, 0, 0, 0, 1, 0, 0);
    KeyboardInjectTrapped(row.key);
    ShowText("Second line of the screen", 7, 0, 0, 0, 0, 0, 1, 0, 0);
    EXPECT_TRUE(row.acted());
    // The key was taken as an event, never as the game's input.
    KeyboardInjectKey("\r");
    GetInput(0, 0, 7, 0);
    EXPECT_EQ(input.inputText, "");
  }
  // F8 ends the call at the send that follows the press.
  SetUp();
  caller.dropFileKind = DropFileKind::None;  // no drop file to write back
  BindEventTraps();
  int shown = 0;
  EXPECT_EQ(RunUntilExit([&] {
              for (shown = 0; shown < 10; ++shown) {
                if (shown == 3) KeyboardInjectTrapped(TrappedKey::F8);
                ShowText("Line " + std::to_string(shown), 7, 0, 0, 0, 0, 0, 1, 0, 0);
              }
            }),
            0);
  EXPECT_EQ(shown, 3);
  EXPECT_NE(SerialTakeOutput().find("Thank you for using"), std::string::npos);
}

// A key served while the game shows a text literally (an echo) shows its
// own texts with their markup: F8's farewell highlights the door's name.
TEST_F(HotKeysTest, AKeyServedDuringALiteralTextKeepsItsOwnMarkup) {
  caller.dropFileKind = DropFileKind::None;
  caller.ansiDetected = -1;
  caller.ansiGraphics = -1;
  BindEventTraps();
  EXPECT_EQ(RunUntilExit([] {
              KeyboardInjectTrapped(TrappedKey::F8);
              display.markupOff = 1;
              ShowText("@echo@", 7, 0, 0, 0, 0, 0, 0, 0, 0);
            }),
            0);
  std::string sent = SerialTakeOutput();
  EXPECT_NE(sent.find("@echo@"), std::string::npos) << "the game's own text stays literal";
  EXPECT_NE(sent.find("\x1b[1;31;40mSuper Slambo\x1b[0m"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("^Super Slambo^"), std::string::npos);
}

TEST_F(HotKeysTest, AKeyPressedWhileItsProcedureRunsIsServedAfterIt) {
  // The shell's own output serves events: the second F5 is taken while the
  // first shell's procedure runs, held, and run when it has returned.
  BindEventTraps();
  KeyboardInjectTrapped(TrappedKey::F5);
  KeyboardInjectTrapped(TrappedKey::F5);
  ServiceEvents();
  std::string sent = SerialTakeOutput();
  std::vector<size_t> away = Occurrences(sent, "Sysop has exited to DOS");
  std::vector<size_t> back = Occurrences(sent, "Press ENTER to continue");
  ASSERT_EQ(away.size(), 2u);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_LT(back[0], away[1]) << "one after the other, never nested";
  EXPECT_FALSE(events.keyRunning[int(TrappedKey::F5)]);
}

}  // namespace
