// Test support shared by the unit tests.
#include "support/test-support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <vantor/bulletin.h>
#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>

#include "game/game.h"

using namespace vantor;

// Gives tests a temporary working directory, turns the library's exceptions into checkable
// results, and captures and searches output. A ScratchDirectory moves the whole process into its
// folder and its destructor moves it back, so nested ones must end in reverse order. A program's
// end arrives as ProgramExit and a run-time error as RunTimeError, each caught by its own helper.
// OutputOf puts a pipe in place of a descriptor and collects the text through ReadUntilQuiet.
ScratchDirectory::ScratchDirectory() {
  previous_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "slambo-test-XXXXXX").string();
  // mkdtemp replaces the X letters in place, so it needs the string's own writable buffer.
  char* made = mkdtemp(pattern.data());
  if (made == nullptr) std::abort();
  path_ = made;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  // File system errors go in here, since an exception leaving a destructor would end the test
  // program. The process leaves the folder before it is removed.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::Write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path target = std::filesystem::path(path_) / name;
  // A name such as "users/a.plr" needs no folder made beforehand.
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ScratchDirectory::Read(const std::string& name) const {
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

int RunUntilExit(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramExit& exit) {
    // Only ProgramExit is turned into a result; any other exception goes on to the test.
    return exit.status;
  }
  return -1;
}

void ExpectRunTimeError(const std::function<void()>& call, int number, const std::string& detail,
                        std::source_location where) {
  testing::ScopedTrace trace(where.file_name(), int(where.line()), "ExpectRunTimeError");
  try {
    call();
    // Reached only when the call returned without throwing. An exception of another type is not
    // caught here and passes to the test.
    ADD_FAILURE() << "no run-time error, expected " << number;
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, number) << error.what();
    if (!detail.empty()) {
      EXPECT_NE(std::string(error.what()).find(detail), std::string::npos) << error.what();
    }
  }
}

void UseRemoteCaller(const std::string& connectSpeed) {
  if (!connectSpeed.empty()) caller.connectSpeed = connectSpeed;
  caller.isLocal = 0;
}

std::string Cells(int row, int col, int count) {
  std::string text;
  for (int c = col; c < col + count; ++c) text += char(ScreenReadCell(row, c).ch);
  return text;
}

std::string CrLfJoined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  return joined;
}

std::vector<std::string> DoorSysLines(const std::vector<std::pair<int, std::string>>& changes) {
  std::vector<std::string> lines = {
      "COM1:", "38400", "8", "1", "38400", "Y", "N", "N", "N", "John Smith", "Home Town",
      "555-0100", "555-0101", "secret", "20", "5", "12-21-26", "3600", "60", "GR", "25", "N", "1",
      "1", "12-31-99", "2", "Z", "0", "0", "0", "1000", "01-01-80", "/bbs/", "/bbs/gen/",
      "Demo Sysop", "", "00:00", "Y", "Y", "Y", "7", "0", "12-21-26", "10:00", "10:00", "100", "0",
      "0", "0", "Demo account", "0", "0"};
  // Numbers start at 1, so {19, "5"} replaces "60" at index 18. A number outside 1 to 52 makes
  // at() throw.
  for (const auto& [number, text] : changes) lines.at(size_t(number - 1)) = text;
  return lines;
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
  // The wait starts anew after each chunk, so a descriptor that keeps delivering is read for
  // longer than quietMilliseconds. End of file ends the loop at once.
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
    // The next search starts behind this piece, so pieces cannot overlap: "ab" and then "ba" are
    // not both found in "aba".
    previous = found + piece.bytes.size();
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult AppearInOrder(const std::string& text, const std::vector<std::string>& pieces) {
  std::vector<OrderedPiece> unnumbered;
  for (const std::string& piece : pieces) unnumbered.push_back({0, piece});
  return AppearInOrder(text, unnumbered);
}

// The descriptor on a pipe while `body` runs, then as it was.
std::string OutputOf(int fd, const std::function<void()>& body) {
  // Text still in the stdio buffers belongs to the time before the switch and would otherwise end
  // up in the pipe.
  std::fflush(nullptr);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "pipe failed";
  const int saved = dup(fd);
  dup2(pipeFds[1], fd);
  // The copy at `fd` is now this process's only write end, so putting the old descriptor back
  // closes it and the reader can meet end of file.
  close(pipeFds[1]);
  body();
  std::fflush(nullptr);
  dup2(saved, fd);
  close(saved);
  // The pipe is read only after `body` has returned, so its output must fit in the pipe's buffer.
  std::string text = ReadUntilQuiet(pipeFds[0], 20);
  close(pipeFds[0]);
  return text;
}

timespec SetFolderAge(const std::string& folder, int age) {
  struct stat info {};
  stat(folder.c_str(), &info);
  timespec when = info.st_mtim;
  // A negative age is subtracted too: -30 gives a time 30 seconds ahead. Age 0 keeps the mtime
  // with its nanoseconds.
  if (age != 0) when = timespec{time(nullptr) - age, 0};
  // The access time is set to the same moment as the modification time.
  timespec times[2] = {when, when};
  utimensat(AT_FDCWD, folder.c_str(), times, 0);
  return when;
}
