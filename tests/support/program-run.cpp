// Runs a program on pipes and collects what it says (see program-run.h).
#include "support/program-run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment) {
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
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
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
