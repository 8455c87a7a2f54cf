// A whole call cut at many moments, as callers and BBSes cut calls: the
// caller's side closed, SIGHUP, SIGTERM. At every cut the door ends within
// 2 seconds, its drop file is written back whole, and the files the nodes
// share (the log, the champion, both lists, the player file) are whole:
// never half a line, never a list without its header.
//
// The cut moments are spread over the bytes a whole call sends. CI runs a
// few; SLAMBO_CUT_POINTS sets how many (bench/carrier-cuts.sh runs hundreds).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/pty-caller.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

constexpr int kDefaultCutPoints = 12;
constexpr int kDriversAtOnce = 12;
constexpr int kMostTurns = 600;

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const std::string kDoorSys =
    Lines({"COM1:", "38400", "08", "1", "38400", "Y", "N", "N", "N", "John Smith", "Home Town",
           "555-0100", "555-0101", "secret", "20", "5", "12/21/26", "3600", "60", "NG", "25", "N",
           "1", "1", "12-31-99", "2", "Z", "0", "0", "0", "1000", "01-01-80", "/bbs/", "/bbs/gen/",
           "Sam Sysop", "", "00:00", "Y", "Y", "Y", "7", "0", "12-21-26", "10:00", "10:00", "100",
           "0", "0", "0", "Demo account", "0", "0"});

enum class Cut { None, Close, Hangup, Terminate };

// What a cut call left wrong; kWhole when nothing.
enum Outcome {
  kWhole = 0,
  kStillRunning,   // not ended within 2 s of the cut
  kBadStatus,
  kDropFile,       // DOOR.SYS not written back whole
  kLog,            // SLAMBO.LOG with a line that is not whole
  kChampion,       // LASTCHMP.DAT not one whole line
  kLists,          // a list of champions without its header or cut off
  kPlayerFile,
  kErrorLog,       // VANTOR.ERR written
  kPlayFailed,     // the call went wrong before its cut
};

const char* const kOutcomeText[] = {
    "whole", "not ended within 2 s", "exit status not 0", "DOOR.SYS not written back whole",
    "SLAMBO.LOG not whole", "LASTCHMP.DAT not whole", "a list of champions not whole",
    "the player file not whole", "VANTOR.ERR written", "the call failed before its cut"};

// A scratch folder as a node's door folder, with a champion and both lists
// from an earlier call.
void PrepareFolder() {
  for (const char* name : {"SLAMBO.ANS", "SLAMBO.ASC", "INSTRUCT.ANS", "INSTRUCT.ASC"}) {
    WriteWholeFile(name, ReadWholeFile(std::string(SLAMBO_DATA_DIR) + "/" + name));
  }
  WriteWholeFile("COMMENT.DAT", ReadWholeFile(std::string(SLAMBO_GAME_FILES_DIR) + "/COMMENT.DAT"));
  WriteWholeFile("slambo.cfg", Lines({"DOOR.SYS", "Harbor BBS", "Sam", "Sysop", "CHAMPS.ANS",
                                      "CHAMPS.ASC", "Y", "0", "10", "Y"}));
  WriteWholeFile("DOOR.SYS", kDoorSys);
}

// Checks the files a call left, cut or not.
Outcome CheckFiles() {
  if (PathExists("VANTOR.ERR")) return kErrorLog;
  std::string doorSys = ReadWholeFile("DOOR.SYS");
  std::vector<std::string> lines = SplitTextLines(doorSys);
  if (lines.size() != 52 || lines[2] != "8" || !doorSys.ends_with("\r\n")) return kDropFile;
  if (PathExists("SLAMBO.LOG")) {
    std::string log = ReadWholeFile("SLAMBO.LOG");
    static const std::regex kLogLine(R"("John Smith",1,"\d\d-\d\d-\d{4}","\d\d:\d\d:\d\d")");
    if (!log.ends_with("\r\n")) return kLog;
    for (const std::string& line : SplitTextLines(log)) {
      if (!std::regex_match(line, kLogLine)) return kLog;
    }
  }
  if (PathExists("LASTCHMP.DAT")) {
    std::string champion = ReadWholeFile("LASTCHMP.DAT");
    if (SplitTextLines(champion).size() != 1 || !champion.ends_with("\r\n") || champion.size() < 3) {
      return kChampion;
    }
  }
  for (const char* list : {"CHAMPS.ANS", "CHAMPS.ASC"}) {
    if (!PathExists(list)) continue;
    std::string text = ReadWholeFile(list);
    std::vector<std::string> listLines = SplitTextLines(text);
    if (listLines.size() < 8 || !text.ends_with("\r\n")) return kLists;
    if (listLines[0] != (std::string(list) == "CHAMPS.ANS" ? "\x1b[2J" : "\f")) return kLists;
  }
  if (PathExists("USERS/JOHNSMIT.USR") &&
      ReadWholeFile("USERS/JOHNSMIT.USR") != "\"John Smith\",\"25\",\"185\",\"5' 11\"\"\r\n") {
    return kPlayerFile;
  }
  return kWhole;
}

// Plays a whole call in the working directory, cut once the caller has
// received `cutAt` bytes; the outcome, and in `sent` the bytes received.
Outcome PlayCall(Cut cut, size_t cutAt, size_t& sent) {
  DoorLaunch launch;
  launch.program = SLAMBO_BIN;
  launch.arguments = {"slambo.cfg"};
  launch.directory = std::filesystem::current_path();
  launch.line = DoorLaunch::Line::Stdio;
  DoorProcess door(launch);
  PtyEnd& line = door.caller();
  bool cutDone = false;
  double cutTime = 0;
  // Cuts the call when its moment has come; true once it is cut.
  auto cutNow = [&] {
    if (cutDone || cut == Cut::None || line.Output().size() < cutAt) return cutDone;
    cutDone = true;
    cutTime = MonotonicSeconds();
    if (cut == Cut::Close) door.HangUp();
    if (cut == Cut::Hangup) door.Signal(SIGHUP);
    if (cut == Cut::Terminate) door.Signal(SIGTERM);
    return true;
  };
  // Waits for `text` in short slices so that the cut comes in time.
  auto waitFor = [&](const std::string& text) {
    double deadline = MonotonicSeconds() + 20;
    while (!cutNow()) {
      if (line.WaitFor(text, 0.01)) return !cutNow();
      if (MonotonicSeconds() > deadline) return false;
    }
    return false;
  };
  auto answer = [&](const std::string& text, const std::string& keys) {
    if (!waitFor(text)) return false;
    line.Mark();
    line.Send(keys);
    return true;
  };
  bool played = answer("\x1b[6n", "") && answer("> to Exit", " ") &&
                answer("Do you need instructions? (Y/N/<Q>uit) ", "n") &&
                answer("Does your TERM program receive ANSI Music? <y/N> : ", "n") &&
                answer("Would you like an ALIAS? (y/N) ", "n") && answer("What is your age : ", "\r") &&
                answer("What is your weight : ", "\r") && answer("What is your height : ", "\r");
  for (int turn = 0; played && turn < kMostTurns; ++turn) {
    if (!answer("Choose your hold", std::string(1, "123456789ABCDEFGHI"[turn % 18]))) {
      played = false;
      break;
    }
    // The match is over once the next question is the rematch.
    for (int wait = 0; wait < 300 && !cutNow(); ++wait) {
      if (line.WaitFor("Choose your hold", 0.01)) break;
      if (line.SinceMark().find(" again? (Y/N) ") != std::string::npos) {
        played = false;
        break;
      }
    }
    if (cutDone) break;
  }
  if (!cutDone && line.SinceMark().find(" again? (Y/N) ") != std::string::npos) {
    line.Mark();
    line.Send("n");
    // A lost match has one more screen before the question of the list.
    const std::string list = " Would you like to see the List of Champions? <Y/N> : ";
    double deadline = MonotonicSeconds() + 20;
    while (!cutNow() && !line.WaitFor(list, 0.01) && MonotonicSeconds() < deadline) {
      if (line.SinceMark().find("to Continue") != std::string::npos) {
        line.Mark();
        line.Send(" ");
      }
    }
    answer(list, "n") && waitFor("Thank you for using ");
  }
  int status = door.WaitExit(cutDone && cutTime > 0 ? 2.0 : 20.0);
  line.Drain(0.05);
  sent = line.Output().size();
  if (status == -1) return kStillRunning;
  if (status != 0) return kBadStatus;
  return CheckFiles();
}

int CutPoints() {
  const char* text = std::getenv("SLAMBO_CUT_POINTS");
  int points = text != nullptr ? std::atoi(text) : kDefaultCutPoints;
  return points > 0 ? points : kDefaultCutPoints;
}

TEST(CarrierCutTest, ACallCutAtAnyMomentEndsInOrderWithEveryFileWhole) {
  // A whole call first, for its length in bytes.
  size_t callBytes = 0;
  {
    ScratchDirectory scratch;
    PrepareFolder();
    ASSERT_EQ(PlayCall(Cut::None, 0, callBytes), kWhole);
    ASSERT_TRUE(PathExists("LASTCHMP.DAT"));
  }
  const int points = CutPoints();
  const Cut kinds[] = {Cut::Close, Cut::Hangup, Cut::Terminate};
  struct Running {
    pid_t pid;
    int point;
  };
  std::vector<Running> running;
  int failures = 0;
  // Waits for one driver and reports its outcome.
  auto reap = [&] {
    int status = 0;
    pid_t done = wait(&status);
    for (size_t i = 0; i < running.size(); ++i) {
      if (running[i].pid != done) continue;
      int outcome = WIFEXITED(status) ? WEXITSTATUS(status) : kPlayFailed;
      if (outcome > kPlayFailed) outcome = kPlayFailed;
      if (outcome != kWhole) ++failures;
      EXPECT_EQ(outcome, kWhole) << "cut " << running[i].point << " (" << int(kinds[running[i].point % 3])
                                 << ", at byte " << callBytes * size_t(running[i].point + 1) / size_t(points + 1)
                                 << "): " << kOutcomeText[outcome];
      running.erase(running.begin() + long(i));
      return;
    }
  };
  for (int point = 0; point < points; ++point) {
    if (running.size() >= size_t(kDriversAtOnce)) reap();
    size_t cutAt = callBytes * size_t(point + 1) / size_t(points + 1);
    pid_t driver = fork();
    ASSERT_GE(driver, 0);
    if (driver == 0) {
      int outcome = kPlayFailed;
      {
        ScratchDirectory scratch;  // removed before the driver ends
        PrepareFolder();
        size_t sent = 0;
        outcome = PlayCall(kinds[point % 3], cutAt, sent);
      }
      _exit(outcome);
    }
    running.push_back({driver, point});
  }
  while (!running.empty()) reap();
  std::cout << points << " cuts over a call of " << callBytes << " bytes, " << failures << " not whole\n";
}

}  // namespace
