// The sysop's trapped keys: the BBS console switches (F3, F4, F7), the shell
// (F5), throwing the caller out (F8), the local display (F9) and the PCBoard
// "next" and "DOS" flags (Alt-X, Alt-N).
//
// StartDoor binds these procedures to the keys; ServiceEvents runs them
// between steps of the foreground and holds a key's own event while its
// procedure runs. The chat (F10) is in chat.cpp; the arrow and HOME keys are
// read by GetInput and act through the status line's procedures. A run-time
// failure inside a key's procedure goes to the framework's error trap.
#include <vantor/console.h>
#include <vantor/dropfiles.h>

namespace vantor {

// Flips a BBS console switch (-1 on, 0 off) and shows the key legend with
// the new marks.
void ToggleConsoleSwitch(int16_t& consoleSwitch) {
  try {
    consoleSwitch = consoleSwitch == -1 ? int16_t(0) : int16_t(-1);
    timing.helpLineShown = 0;
    ToggleHelpLine();
  } catch (const RunTimeError& error) {
    OnFrameworkError(error);
  }
}

// Gives the sysop's command interpreter the terminal and brings both screens
// back afterwards; the caller is told to wait. Without a sysop's terminal
// nothing is started, but the caller still sees both messages.
void DosShell() {
  try {
    NewLines(1);
    ShowText("Sysop has exited to DOS ...", 12, 0, 0, 0, 0, 0, 1, 0, 0);
    NewLines(1);
    ScreenSetWindow(1, kScreenRows);
    ScreenSetColor(7, 0);
    ScreenClearWindow();
    RunShell();  // the terminal's own mode meanwhile; the directory restored after
    ScreenClearWindow();
    input.lastKeyTime = NowSeconds();
    ClearScreen();
    NewLines(2);
    ShowText("I'm back. Thanks for waiting!", 11, 0, 0, 0, 0, 0, 1, 1, 0);
    NewLines(1);
    ShowText("Press ENTER to continue", 11, 0, 0, 0, 0, 0, 1, 1, 0);
  } catch (const RunTimeError& error) {
    OnFrameworkError(error);
  }
}

// Ends the call at once, with the farewell and the drop file written back.
void DumpCaller() { LeaveDoor("Y"); }

// Switches the local screen's mirror of the call off (a dark screen, F10
// off) or on again (the status bar back and the sysop's terminal repainted
// in full; the picture fills with the next output). The caller's output
// goes on either way.
void ToggleLocalDisplay() {
  try {
    if (caller.screenDisplay != 0) {
      caller.screenDisplay = 0;
      SetKeyTrapOn(TrappedKey::F10, false);
      ScreenSetWindow(1, kScreenRows);
      ScreenSetColor(7, 0);
      ScreenMoveCursor(1, 1);
      ScreenShowCursor(false);
      ScreenClearWindow();
      return;
    }
    SetKeyTrapOn(TrappedKey::F10, true);
    caller.screenDisplay = -1;
    ConsoleRepaint();  // the sysop's terminal drawn afresh, whatever wrote on it meanwhile
    ScreenSetWindow(1, kScreenRows);
    PaintStatusBar();
    ScreenSetColor(7, 0);
    ScreenSetWindow(1, kTextRows);
    ScreenMoveCursor(1, 1);
    ScreenShowCursor(true);
    UpdateStatusLine();
  } catch (const RunTimeError& error) {
    OnFrameworkError(error);
  }
}

// Sets the PCBoard sysop flag to the letter ("X" exit to DOS, "N" next
// caller), or back to a blank when it already holds it; other drop files
// have no such flag.
void ToggleSysopFlag(std::string_view letter) {
  try {
    if (!IsPcboardFamily(caller.dropFileKind)) return;
    caller.sysopFlag = caller.sysopFlag != letter ? std::string(letter) : std::string(" ");
    if (caller.screenDisplay == -1) UpdateStatusLine();
  } catch (const RunTimeError& error) {
    OnFrameworkError(error);
  }
}

}  // namespace vantor
