// Operating-system services: the system's version and the sysop's shell.
//
// The version is the kernel's (DOS's version check only needs 3 or more).
// The shell runs on the sysop's terminal, given back in its own mode while
// the shell has it; the caller's line stays open and waits.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <vantor/platform-testing.h>
#include <vantor/platform.h>

#include "platform-internal.h"

namespace vantor {

namespace {

// The working directory, "" when it cannot be named.
std::string WorkingDirectory() {
  char* path = getcwd(nullptr, 0);
  if (path == nullptr) return "";
  std::string directory = path;
  std::free(path);
  return directory;
}

// In the child: the sysop's terminal as standard input, output and error,
// signals as a shell expects them, then the shell. Reports a failed exec
// through `reportFd` (closed on a successful exec).
[[noreturn]] void StartShellInChild(const std::string& shell, int in, int out, int reportFd) {
  // A terminal that is not ours to control becomes the shell's own, so
  // that it has job control.
  if (in >= 0 && isatty(in) && tcgetsid(in) != getsid(0)) {
    setsid();
    ioctl(in, TIOCSCTTY, 0);
  }
  // The caller's line (an inherited socket, say) is not the shell's to keep.
  int lineFd = SerialInputFd();
  if (lineFd > STDERR_FILENO && lineFd != in && lineFd != out) fcntl(lineFd, F_SETFD, FD_CLOEXEC);
  if (in >= 0 && in != STDIN_FILENO) dup2(in, STDIN_FILENO);
  if (out >= 0 && out != STDOUT_FILENO) dup2(out, STDOUT_FILENO);
  if (out >= 0 && out != STDERR_FILENO) dup2(out, STDERR_FILENO);
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTERM, SIGPIPE, SIGCHLD, SIGTTOU}) {
    signal(sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execl(shell.c_str(), shell.c_str(), static_cast<char*>(nullptr));
  int err = errno;
  ssize_t ignored = write(reportFd, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

}  // namespace

// The kernel's release as major.minor, at least 3.0.
void SystemVersion(int& major, int& minor) {
  major = 3;
  minor = 0;
  utsname name{};
  if (uname(&name) != 0) return;
  int kernelMajor = 0;
  int kernelMinor = 0;
  if (std::sscanf(name.release, "%d.%d", &kernelMajor, &kernelMinor) >= 1 && kernelMajor >= 3) {
    major = kernelMajor;
    minor = kernelMinor;
  }
}

// $SHELL (else /bin/sh) on the sysop's terminal; waits for it.
int RunShell() {
  if (!ConsoleActive()) return -1;
  const char* variable = std::getenv("SHELL");
  std::string shell = variable != nullptr && *variable != '\0' ? variable : "/bin/sh";
  std::string directory = WorkingDirectory();

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) ThrowFileError(errno, shell);
  // A BBS may have started us with SIGCHLD ignored, which would make the
  // child vanish before we could wait for it.
  struct sigaction defaultChild {};
  defaultChild.sa_handler = SIG_DFL;
  sigemptyset(&defaultChild.sa_mask);
  struct sigaction oldChild {};
  sigaction(SIGCHLD, &defaultChild, &oldChild);

  SerialSendPending();
  int in = ConsoleInputFd();
  int out = ConsoleOutputFd();
  ConsoleSuspend();
  pid_t child = fork();
  if (child == 0) StartShellInChild(shell, in, out, report[1]);
  int forkErr = errno;
  close(report[1]);

  int status = 0;
  int execErr = 0;
  if (child > 0) {
    ssize_t got;
    do {
      got = read(report[0], &execErr, sizeof execErr);
    } while (got < 0 && errno == EINTR);
    if (got != sizeof execErr) execErr = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(report[0]);
  sigaction(SIGCHLD, &oldChild, nullptr);

  // The shell may have left its own process group in the foreground.
  if (in >= 0 && isatty(in) && tcgetsid(in) == getsid(0)) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction oldTtou {};
    sigaction(SIGTTOU, &ignore, &oldTtou);
    tcsetpgrp(in, getpgrp());
    sigaction(SIGTTOU, &oldTtou, nullptr);
  }
  ConsoleResume();
  ForgetReadiness();
  if (!directory.empty() && chdir(directory.c_str()) != 0) {
    // The directory went away while the shell ran; the door carries on where it is.
  }

  if (child < 0) ThrowRunTimeError(ErrorNumberFromErrno(forkErr), "fork for " + shell + ": " + std::strerror(forkErr));
  if (execErr != 0) ThrowFileError(execErr, shell);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The user's name from /etc/passwd, else its number. The file is read by
// hand: the door is linked statically, where the C library's user lookup
// would load the system's name-service libraries at run time.
std::string CurrentUserName() {
  const std::string uid = std::to_string(geteuid());
  std::ifstream passwd("/etc/passwd");
  std::string entry;
  while (std::getline(passwd, entry)) {
    const size_t nameEnd = entry.find(':');
    const size_t uidStart = entry.find(':', nameEnd == std::string::npos ? entry.size() : nameEnd + 1);
    if (uidStart == std::string::npos) continue;
    const size_t uidEnd = entry.find(':', uidStart + 1);
    if (uidEnd != std::string::npos && entry.compare(uidStart + 1, uidEnd - uidStart - 1, uid) == 0) {
      return entry.substr(0, nameEnd);
    }
  }
  return "uid " + uid;
}

// The effective user id, which every permission check is made for.
unsigned CurrentUserId() { return geteuid(); }

// Standard error and standard input or output are one terminal.
bool StandardErrorIsInputTerminal() {
  struct stat err {};
  if (!isatty(STDERR_FILENO) || fstat(STDERR_FILENO, &err) != 0) return false;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat other {};
    if (fstat(fd, &other) == 0 && other.st_rdev == err.st_rdev && other.st_ino == err.st_ino) return true;
  }
  return false;
}

// statvfs's room for an unprivileged writer, within the disk-full switch.
FreeSpace FreeSpaceOn(const std::string& path) {
  FreeSpace space;
  struct statvfs info {};
  if (statvfs(path.c_str(), &info) != 0) return space;
  space.bytes = int64_t(info.f_bavail) * int64_t(info.f_frsize);
  space.files = info.f_files == 0 ? -1 : int64_t(info.f_favail);  // 0 files: a file system without a count
  const int64_t budget = FileWriteBudget();
  if (budget >= 0 && budget < space.bytes) space.bytes = budget;
  return space;
}

}  // namespace vantor
