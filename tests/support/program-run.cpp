// Runs a program on pipes and collects what it says (see program-run.h).
#include "support/program-run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

// The user a BBS runs doors as, for runs that must not be root's.
constexpr uid_t kNobody = 65534;

// A copy of `program` that the user nobody may run, for a build tree in a
// folder only root may enter (a clone in /root, mode 0700): a folder of
// its own in the temporary folder, removed when the run is over. The door
// is linked statically, so the copy needs nothing beside it.
class ProgramCopyForNobody {
 public:
  explicit ProgramCopyForNobody(const std::string& program) {
    std::string pattern = (std::filesystem::temp_directory_path() / "slambo-nobody-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    const std::string copy = folder_ + "/" + std::filesystem::path(program).filename().string();
    std::error_code failure;
    std::filesystem::copy_file(program, copy, failure);
    if (failure || chmod(folder_.c_str(), 0755) != 0 || chmod(copy.c_str(), 0755) != 0) return;
    path_ = copy;
  }
  ~ProgramCopyForNobody() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  ProgramCopyForNobody(const ProgramCopyForNobody&) = delete;
  ProgramCopyForNobody& operator=(const ProgramCopyForNobody&) = delete;
  // The copy, empty when it could not be made.
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

// True when every folder on the way to `program` lets others through and
// the program lets others run it: what nobody needs to start it.
bool OthersMayRun(const std::string& program) {
  std::filesystem::path at = std::filesystem::absolute(program);
  struct stat info {};
  if (stat(at.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
  for (at = at.parent_path(); !at.empty(); at = at.parent_path()) {
    if (stat(at.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
    if (at == at.root_path()) break;
  }
  return true;
}

}  // namespace

ProgramRun RunProgram(const std::string& givenProgram, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment) {
  std::string program = givenProgram;
  bool asNobody = false;
  for (const auto& variable : environment) asNobody = asNobody || variable.first == "RUN_AS_NOBODY";
  std::optional<ProgramCopyForNobody> copy;
  if (asNobody && getuid() == 0 && !OthersMayRun(program)) {
    copy.emplace(program);
    if (!copy->path().empty()) program = copy->path();
  }
  int outPipe[2];
  int errPipe[2];
  int inPipe[2] = {-1, -1};
  ProgramRun run;
  bool holdInput = false;
  for (const auto& variable : environment) holdInput = holdInput || variable.first == "STDIN_HELD_OPEN";
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0 || (holdInput && pipe(inPipe) != 0)) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    int null = holdInput ? inPipe[0] : open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    if (holdInput) close(inPipe[1]);
    for (const auto& [name, value] : environment) {
      if (name == "STDIN_HELD_OPEN") continue;
      if (name == "RUN_AS_NOBODY") {
        // As the unprivileged user a BBS runs doors as, so that file
        // permissions count even when the tests run as root.
        if (getuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
        continue;
      }
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  if (holdInput) close(inPipe[0]);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0 && poll(fds, 2, 30000) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (holdInput) close(inPipe[1]);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}
