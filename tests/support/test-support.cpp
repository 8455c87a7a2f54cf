// Test support shared by the unit tests.
#include "support/test-support.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bulletin/bulletin.h"
#include "console/console.h"
#include "core/core.h"
#include "dropfiles/dropfiles.h"
#include "game/game.h"
#include "platform/platform.h"

ScratchDirectory::ScratchDirectory() {
  previous_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "slambo-test-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  if (made == nullptr) std::abort();
  path_ = made;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::Write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path target = std::filesystem::path(path_) / name;
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ScratchDirectory::Read(const std::string& name) const {
  std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

int RunUntilExit(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return -1;
}

std::string CrLfLines(std::initializer_list<std::string> lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  return joined;
}

std::string FixtureBytes(const std::string& name) {
  std::ifstream in(std::string(SLAMBO_FIXTURES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

std::string ReadUntilQuiet(int fd, int quietMilliseconds) {
  std::string bytes;
  char buffer[65536];
  pollfd ready{fd, POLLIN, 0};
  while (poll(&ready, 1, quietMilliseconds) > 0 && (ready.revents & POLLIN) != 0) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, size_t(got));
  }
  return bytes;
}

testing::AssertionResult AppearInOrder(const std::string& text, const std::vector<OrderedPiece>& pieces) {
  size_t previous = 0;
  for (const OrderedPiece& piece : pieces) {
    size_t found = text.find(piece.bytes, previous);
    if (found == std::string::npos) {
      testing::AssertionResult failure = testing::AssertionFailure();
      if (piece.line != 0) failure << "row " << piece.line << ": ";
      return failure << "missing or out of order: " << piece.bytes;
    }
    previous = found + piece.bytes.size();
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult AppearInOrder(const std::string& text, const std::vector<std::string>& pieces) {
  std::vector<OrderedPiece> unnumbered;
  for (const std::string& piece : pieces) unnumbered.push_back({0, piece});
  return AppearInOrder(text, unnumbered);
}
