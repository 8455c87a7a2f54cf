// Test support: one reset of every shared record and of the platform's test
// forms, a scratch directory, and a runner that catches the program's end.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/door-state.h"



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

// Lines joined with CR LF after each.
std::string CrLfLines(std::initializer_list<std::string> lines);
// The fixture file's bytes (tests/fixtures/<name>).
std::string FixtureBytes(const std::string& name);
