// The sysop chat: F10 breaks into the game, both screens are cleared, and
// the caller and the sysop type into one shared input until the sysop
// presses Esc; the chat's minutes are given back to the caller.
//
// The chat runs inside the F10 event, on the game's thread: the game's own
// GetInput is suspended meanwhile and continues afterwards with the text the
// caller had typed before F10. The other trapped keys, the 30-second tick
// and the carrier event stay live during the chat (ServiceEvents serves
// them from the chat's GetInput); the time limit is tested without the
// chat's credit, which is applied only when the chat ends.
#include <string>

#include <vantor/console.h>
#include <vantor/dropfiles.h>

namespace vantor {

ChatState chat;

void ResetChatState() { chat = ChatState{}; }

namespace {

constexpr int kMinutesPerDay = 1440;
const std::string kEscape(1, kEsc);

}  // namespace

// Minutes from the chat's start to its end; a chat across midnight counts on
// past 1439 instead of taking minutes away.
int ChatMinutes(int startMinute, int endMinute) {
  int length = endMinute - startMinute;
  if (endMinute < startMinute) length += kMinutesPerDay;
  return length;
}

// Chats with the caller until the sysop presses Esc on the local keyboard.
void SysopChat() {
  try {
    input.lastKeyTime = NowSeconds();
    SetKeyTrapOn(TrappedKey::F10, false);  // further presses are dropped
    ClearScreen();
    ShowText("Sysop CHAT active at " + TimeText().substr(0, 5), 15, 0, 0, 0, 0, 0, 1, 0, 0);
    int startMinute = MinuteOfDay();
    chat.chatActive = 1;
    display.cursorRow = 3;
    display.cursorCol = 1;
    ScreenMoveCursor(3, 1);

    // The game's suspended input is kept aside, so that the chat neither
    // ends at once on an Esc left from an earlier chat nor hands the game an
    // answer that begins with Esc; each chat line ends with a new line.
    std::string gameInput = input.inputText;
    int16_t gameNoNewline = input.noInputNewline;
    input.inputText.clear();
    input.noInputNewline = 0;
    while (input.inputText != kEscape) {
      GetInput(0, 0, 10, 0);
      ScreenMoveCursor(display.cursorRow, display.cursorCol);
    }

    SetKeyTrapOn(TrappedKey::F10, true);
    input.lastKeyTime = NowSeconds();
    NewLines(2);
    ShowText("Sysop CHAT ended at " + TimeText().substr(0, 5), 15, 0, 0, 0, 0, 0, 1, 0, 0);
    int endMinute = MinuteOfDay();
    timing.timeAdjust = int16_t(timing.timeAdjust - ChatMinutes(startMinute, endMinute));
    UpdateStatusLine();
    chat.chatActive = 0;
    input.inputText = gameInput;
    input.noInputNewline = gameNoNewline;
  } catch (const RunTimeError& error) {
    OnFrameworkError(error);
  }
}

}  // namespace vantor
