// The sysop chat: the minutes given back (also across midnight), one line
// typed from both sides, Esc from the sysop only, F10 off meanwhile, the
// other events live, and the game's suspended input kept.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

const std::string kEsc(1, char(27));

// Keys the sysop presses at given times of day while the chat runs; the
// timer event stands in for the sysop's hands (and, when asked, still runs
// the real 30-second tick first).
struct TimedKey {
  double atSeconds;  // seconds after midnight
  bool trapped;
  TrappedKey trap;
  std::string key;
};
std::deque<TimedKey> timedKeys;
bool realTick = false;
std::vector<std::string> minutesLeftSeen;  // row 25, columns 71-73, at each tick
std::vector<bool> f10OnSeen;
std::vector<int> chatActiveSeen;

// Seconds from now to a time of day, the shorter way round the clock.
double WallSecondsFromNow(double atSeconds) {
  double seconds = atSeconds - NowSeconds();
  if (seconds > 43200) seconds -= 86400;
  if (seconds < -43200) seconds += 86400;
  return seconds;
}

// The sysop's hands move at the next timed key (the tick runs on the
// monotonic clock).
void ArmHandsForNextKey() {
  if (!timedKeys.empty()) {
    events.nextTickSeconds = MonotonicSeconds() + WallSecondsFromNow(timedKeys.front().atSeconds);
  }
}

void SysopHands() {
  if (realTick) CheckTimeLimit();
  minutesLeftSeen.push_back(Cells(25, 71, 3));
  f10OnSeen.push_back(events.keyOn[int(TrappedKey::F10)]);
  chatActiveSeen.push_back(chat.chatActive);
  while (!timedKeys.empty() && WallSecondsFromNow(timedKeys.front().atSeconds) <= 1e-6) {
    const TimedKey& next = timedKeys.front();
    if (next.trapped) {
      KeyboardInjectTrapped(next.trap);
    } else {
      KeyboardInjectKey(next.key);
    }
    timedKeys.pop_front();
  }
  if (realTick) return;  // the tick's own 30-second rhythm
  ArmHandsForNextKey();
}

void PressAt(double atSeconds, std::string key) {
  timedKeys.push_back({atSeconds, false, TrappedKey::F3, std::move(key)});
}
void PressTrappedAt(double atSeconds, TrappedKey trap) {
  timedKeys.push_back({atSeconds, true, trap, ""});
}

class ChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    timedKeys.clear();
    realTick = false;
    minutesLeftSeen.clear();
    f10OnSeen.clear();
    chatActiveSeen.clear();
    door.doorName = "Super Slambo";
    caller.nodeNumber = 1;
    UseRemoteCaller("2400");
    caller.timeLeftAtEntry = 10;
    caller.dropFileKind = DropFileKind::None;
    input.keyTimeoutSeconds = 3000;
    StartAt(10 * 3600.0);
  }
  // The door starts at `seconds` after midnight with the sysop's hands as
  // its timer.
  void StartAt(double seconds) {
    UseTestClock(2026, 12, 21, seconds);
    timing.doorStartMinute = int16_t(MinuteOfDay());
    caller.logonMinute = timing.doorStartMinute;
    BindEventTraps();
    events.timerHandler = SysopHands;
  }
  void ArmHands() {
    if (!realTick) ArmHandsForNextKey();
  }
  ScratchDirectory scratch;
};

TEST(ChatMinutesTest, CountsWholeMinutesOfTheClock) {
  struct Case {
    int line;
    int start, end, minutes;
  };
  const Case cases[] = {
      {__LINE__, 615, 616, 1},     // 10:15 to 10:16
      {__LINE__, 615, 615, 0},     // within one minute
      {__LINE__, 600, 604, 4},
      {__LINE__, 1439, 0, 1},      // across midnight: given back, not taken
      {__LINE__, 1430, 10, 20},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(ChatMinutes(row.start, row.end), row.minutes);
  }
}

struct CreditCase {
  int line;
  const char* rule;
  double start;  // seconds after midnight
  double end;
  int credit;
  const char* startText;
  const char* endText;
};

TEST_F(ChatTest, GivesTheChatsMinutesBack) {
  const CreditCase cases[] = {
      {__LINE__, "10:15:59 to 10:16:00 is one minute", 36959, 36960, 1, "10:15", "10:16"},
      {__LINE__, "10:15:00 to 10:15:59 is none", 36900, 36959, 0, "10:15", "10:15"},
      {__LINE__, "23:59:30 to 00:00:30 is one minute", 86370, 30, 1, "23:59", "00:00"},
      {__LINE__, "23:50 to 00:10 is twenty", 85800, 600, 20, "23:50", "00:10"},
  };
  for (const CreditCase& row : cases) {
    SCOPED_TRACE(std::string("line ") + std::to_string(row.line) + ": " + row.rule);
    SetUp();
    StartAt(row.start);
    timing.timeAdjust = 3;
    PressAt(row.end, kEsc);
    ArmHands();
    SysopChat();
    EXPECT_EQ(timing.timeAdjust, 3 - row.credit);
    EXPECT_EQ(chat.chatActive, 0);
    std::string sent = SerialTakeOutput();
    EXPECT_NE(sent.find(std::string("Sysop CHAT active at ") + row.startText), std::string::npos)
        << sent;
    EXPECT_NE(sent.find(std::string("Sysop CHAT ended at ") + row.endText), std::string::npos)
        << sent;
  }
}

TEST_F(ChatTest, BothSidesTypeIntoOneLineInTheOrderTyped) {
  // Five letters from the caller (and a lone Esc of theirs, ignored), then
  // two from the sysop, then the caller's Enter and two more letters.
  SerialScriptInput("hel" + kEsc);
  SerialScriptInput("lo", 0.2);
  PressAt(10 * 3600.0 + 1, "a");
  PressAt(10 * 3600.0 + 1, "b");
  SerialScriptInput("\rxy", 2);
  PressAt(10 * 3600.0 + 3, kEsc);
  ArmHands();
  input.inputText = "Bo";  // what the caller had typed for the game before F10
  caller.ansiGraphics = -1;  // a colour caller: the echo is in 10 on 0
  SysopChat();

  EXPECT_EQ(ScreenRowText(1), "Sysop CHAT active at 10:00");
  EXPECT_EQ(ScreenRowText(3), "helloab");
  for (int col = 1; col <= 7; ++col) EXPECT_EQ(ScreenReadCell(3, col).attr, 0x0a) << col;
  EXPECT_EQ(ScreenRowText(4), "xy");
  EXPECT_EQ(ScreenRowText(6), "Sysop CHAT ended at 10:00");
  std::string sent = SerialTakeOutput();
  EXPECT_NE(sent.find("helloab\r\nxy"), std::string::npos) << sent;
  EXPECT_EQ(input.inputText, "Bo") << "the game's input goes on where it was";
}

TEST_F(ChatTest, F10IsOffDuringTheChatAndOnAfterIt) {
  PressTrappedAt(10 * 3600.0 + 1, TrappedKey::F10);  // dropped: no chat inside the chat
  PressTrappedAt(10 * 3600.0 + 1, TrappedKey::F3);   // the other keys stay live
  PressAt(10 * 3600.0 + 2, kEsc);
  ArmHands();
  SysopChat();
  ASSERT_FALSE(f10OnSeen.empty());
  EXPECT_FALSE(f10OnSeen.front());
  EXPECT_EQ(chatActiveSeen.front(), 1);
  EXPECT_TRUE(events.keyOn[int(TrappedKey::F10)]);
  EXPECT_EQ(caller.printerOn, -1);
  std::string sent = SerialTakeOutput();
  EXPECT_EQ(sent.find("Sysop CHAT active"), sent.rfind("Sysop CHAT active")) << "one chat";
}

TEST_F(ChatTest, F10ComesBackAfterTheChatAlthoughTheDisplayStaysOff) {
  PressTrappedAt(10 * 3600.0 + 1, TrappedKey::F9);
  PressAt(10 * 3600.0 + 2, kEsc);
  ArmHands();
  SysopChat();
  EXPECT_EQ(caller.screenDisplay, 0);
  EXPECT_TRUE(events.keyOn[int(TrappedKey::F10)]);
}

TEST_F(ChatTest, TheTickRunsOnAndTheCreditComesAtTheEnd) {
  // 10 minutes left at the start of a 4-minute chat.
  realTick = true;
  PressAt(10 * 3600.0 + 240, kEsc);
  SysopChat();
  ASSERT_EQ(minutesLeftSeen.size(), 8u);  // a tick every 30 seconds
  EXPECT_EQ(minutesLeftSeen.front(), " 10");
  EXPECT_EQ(minutesLeftSeen.back(), "  6");
  EXPECT_EQ(Cells(25, 71, 3), " 10");
  EXPECT_EQ(caller.timeLeft, 10);
}

TEST_F(ChatTest, TheTimeLimitEndsALongChat) {
  realTick = true;
  caller.timeLeftAtEntry = 3;
  PressAt(10 * 3600.0 + 600, kEsc);
  double start = NowSeconds();
  EXPECT_EQ(RunUntilExit(SysopChat), 0);
  EXPECT_NEAR(NowSeconds() - start, 120, 1);
  EXPECT_NE(SerialTakeOutput().find("Sorry, but your time has expired!"), std::string::npos);
}

TEST_F(ChatTest, F8DuringTheChatEndsTheCall) {
  PressTrappedAt(10 * 3600.0 + 1, TrappedKey::F8);
  PressAt(10 * 3600.0 + 2, kEsc);
  ArmHands();
  EXPECT_EQ(RunUntilExit(SysopChat), 0);
  EXPECT_NE(SerialTakeOutput().find("Thank you for using"), std::string::npos);
}

TEST_F(ChatTest, StartedByF10ThroughTheEvents) {
  KeyboardInjectTrapped(TrappedKey::F10);
  PressAt(10 * 3600.0 + 1, kEsc);
  ArmHands();
  ServiceEvents();
  EXPECT_NE(SerialTakeOutput().find("Sysop CHAT ended at 10:00"), std::string::npos);
  EXPECT_FALSE(events.keyRunning[int(TrappedKey::F10)]);
}

}  // namespace
