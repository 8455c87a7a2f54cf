// LeaveDoor, the one orderly way out: the farewell ("Y"), the drop file
// written back, the log-off texts and hang-up ("G"), the short VANTOR.ERR
// line for a pending error, the line closed, the name lists of the folders
// the run changed written anew, and the program ended.
//
// Hang-up: a modem line gets DTR down and up and "ATH1"; any other line
// (stdio, an inherited descriptor, a pty) has no modem to talk to, so the
// door closes its side instead. Once the drop file is written no event is
// served any more, so nothing can leave a second time; a carrier loss
// during the farewell still takes over before it (LeaveDoor "N").
#include <algorithm>
#include <string>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>

namespace vantor {

namespace {

constexpr size_t kLongestMeasuredText = 78;

// (80 - length) / 2 rounded to the nearest whole number, an exact half to
// the even neighbour; the measured text counts at most 78 characters.
int FarewellIndent(size_t measuredLength) {
  int length = int(std::min(measuredLength, kLongestMeasuredText));
  int space = kTextCols - length;
  int half = space / 2;
  if (space % 2 != 0 && half % 2 != 0) ++half;
  return half;
}

// The thank-you and reload lines of mode "Y".
void ShowFarewell() {
  NewLines(2);
  std::string thanks = "Thank YOU FOR USING " + door.doorName;
  ShowText(std::string(FarewellIndent(thanks.size()), ' ') + "Thank you for using ^" +
               door.doorName + "^",
           14, 0, 0, 0, 0, 0, 1, 0, 0);
  NewLines(1);
  std::string bbs = Trim(door.bbsName);
  std::string wait = "PLEASE WAIT WHILE " + bbs + " RELOADS.";
  ShowText(std::string(FarewellIndent(wait.size()), ' ') + "Please wait while |" + bbs +
               "| reloads.",
           11, 0, 0, 0, 0, 0, 0, 0, 0);
  ShowText(" ", 15, 0, 0, 0, 0, 0, 1, 0, 0);
  NewLines(2);
}

// The drop file written back with the time counters as of now.
void WriteDropFileBack() {
  UpdateTimeCounters();
  if (door.serverCall) return;  // a door server's caller came without a drop file
  const WriteBackInfo info{door.doorName, timing.minutesInDoor, timing.timeAdjust};
  if (WriteDropFile(caller.dropFileKind, caller.dropFilePath, info)) return;
  ScreenBell();
  ScreenPrint("Error writing " + caller.dropFilePath);
  ScreenNewLine();
}

// Drops the call: DTR down and up and "ATH1" on a modem, else our side closed.
void HangUp() {
  ArmCarrierEvent(false);
  WaitSeconds(2);
  if (!SerialIsModemLine()) {
    SerialClose();
    return;
  }
  SerialSetDtr(false);
  WaitSeconds(2);
  SerialSetDtr(true);
  WaitSeconds(2);
  SerialSend("ATH1\r\n");
  WaitSeconds(2);
}

// The minutes used and the thanks of mode "G".
void ShowLogOff() {
  NewLines(1);
  ShowText("Minutes Used:" + LeadingBlankNumber(caller.minutesUsed), 11, 0, 0, 0, 0, 0, 1, 0, 0);
  NewLines(1);
  ShowText("Thanks for calling, " + caller.firstName + "!", 10, 0, 0, 0, 0, 0, 1, 0, 0);
}

// The steps of LeaveDoor, inside the core's trap.
void RunLeaveDoor(const std::string& mode) {
  CloseConfigFile();
  if (mode == "Y") ShowFarewell();
  if (mode == "G") caller.logoffOnExit = 1;
  WriteDropFileBack();
  events.endingCall = true;
  if (caller.logoffOnExit == 1) {
    ShowLogOff();
    if (caller.isLocal == 0) HangUp();
  }
  if (door.pendingErrorNumber != 0) LogPendingError(door.pendingErrorNumber);
  if (caller.isLocal == 0 && SerialIsOpen()) SerialClose();
}

}  // namespace

// Leaves the door in mode "Y", "N" or "G" (any other text acts as "N").
void LeaveDoor(std::string_view mode) {
  try {
    RunLeaveDoor(UpperCase(mode));
  } catch (const RunTimeError& error) {
    OnFrameworkError(error);
  }
  ConsoleClose();
  // The caller has had the last screen and the BBS its drop file: the name
  // lists of the door's folders this run changed are brought up to date
  // for the next start, unless a signal asked the door to end.
  if (!TerminationRequested()) RefreshChangedNameLists();
  EndProgram(0);
}

}  // namespace vantor
