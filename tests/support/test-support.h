// Test support: one reset of every shared record and of the platform's test
// forms, a scratch directory, a runner that catches the program's end, the
// run-time error check, a remote caller, cells of the local screen, CR LF
// text and a DOOR.SYS to start from.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "support/door-state.h"

// Makes the caller remote, as StartDoor does for a drop file with a connect
// speed: isLocal 0 and, when given, that speed ("LOCAL" is a local call).
// The memory line is port 1.
void UseRemoteCaller(const std::string& connectSpeed = "");

// A fresh temporary directory that is the working directory while the
// object lives; removed afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file (relative to the directory) with the given bytes.
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_;
};

// Runs `body`; returns the exit status when it ended the program, -1 when it
// returned normally.
int RunUntilExit(const std::function<void()>& body);

// Expects `call` to throw the run-time error `number`, whose detail holds
// `detail` when one is given; a failure names the line of the check.
void ExpectRunTimeError(const std::function<void()>& call, int number, const std::string& detail = "",
                        std::source_location where = std::source_location::current());

// The characters of `count` cells of a local-screen row from a column.
std::string Cells(int row, int col, int count);

// What `body` writes on descriptor `fd` (standard output or error), caught
// on a pipe while it runs.
std::string OutputOf(int fd, const std::function<void()>& body);

// Everything `fd` delivers until it stays quiet for `quietMilliseconds`.
std::string ReadUntilQuiet(int fd, int quietMilliseconds);

// One piece of expected output, with the table row it comes from.
struct OrderedPiece {
  int line;
  std::string bytes;
};
// Success when every piece occurs in `text`, each after the one before it;
// otherwise names the first piece missing or out of order (and its row).
testing::AssertionResult AppearInOrder(const std::string& text, const std::vector<OrderedPiece>& pieces);
testing::AssertionResult AppearInOrder(const std::string& text, const std::vector<std::string>& pieces);

// The lines joined with CR LF after each, as a DOS program writes a text file.
std::string CrLfJoined(const std::vector<std::string>& lines);

// The 52 lines of DOOR.SYS for a remote caller as a DOS BBS writes it: John
// Smith on COM1 at 38400, security 20, 60 minutes left, ANSI graphics ("GR"),
// dates as mm-dd-yy. `changes` replaces lines by their number (1-based).
std::vector<std::string> DoorSysLines(const std::vector<std::pair<int, std::string>>& changes = {});
// The fixture file's bytes (tests/fixtures/<name>).
std::string FixtureBytes(const std::string& name);

// Sets the folder's mtime to `age` seconds ago, as if it had last changed
// then (0: left as it is; below 0: that far ahead); gives the time set.
timespec SetFolderAge(const std::string& folder, int age);
