// End-to-end support: a program started as a BBS starts a door, with the
// caller's line on a pty whose master the test holds.
#include "support/pty-caller.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Opens a pty pair of rows x cols; the slave in raw mode unless `cooked`.
void OpenPty(int& master, int& slave, bool cooked, int rows = 25, int cols = 80) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  termios mode{};
  tcgetattr(slave, &mode);
  if (cooked) {
    mode.c_lflag |= ICANON | ECHO | ISIG;
    mode.c_iflag |= ICRNL;
    mode.c_oflag |= OPOST | ONLCR;
  } else {
    cfmakeraw(&mode);
  }
  tcsetattr(slave, TCSANOW, &mode);
  fcntl(master, F_SETFD, FD_CLOEXEC);
}

}  // namespace

PtyEnd::PtyEnd(PtyEnd&& other) noexcept
    : fd_(other.fd_), output_(std::move(other.output_)), mark_(other.mark_) {
  other.fd_ = -1;
}

PtyEnd& PtyEnd::operator=(PtyEnd&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    output_ = std::move(other.output_);
    mark_ = other.mark_;
    other.fd_ = -1;
  }
  return *this;
}

PtyEnd::~PtyEnd() { Close(); }

void PtyEnd::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void PtyEnd::Send(const std::string& bytes) {
  size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    ssize_t n = write(fd_, bytes.data() + sent, bytes.size() - sent);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    sent += static_cast<size_t>(n);
  }
}

// Waits up to `seconds` for bytes and appends them; false on time-out or end.
bool PtyEnd::ReadSome(double seconds) {
  if (fd_ < 0) return false;
  pollfd wait{fd_, POLLIN, 0};
  int ready = poll(&wait, 1, static_cast<int>(seconds * 1000));
  if (ready <= 0) return false;
  char buffer[4096];
  ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n <= 0) return false;  // EIO once the program has closed the slave
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool PtyEnd::WaitFor(const std::string& text, double seconds) {
  double deadline = MonotonicSeconds() + seconds;
  while (output_.find(text, mark_) == std::string::npos) {
    double left = deadline - MonotonicSeconds();
    if (left <= 0) return false;
    if (!ReadSome(left)) {
      if (MonotonicSeconds() >= deadline) return false;
      // A closed slave reads as an error at once; do not spin on it.
      pollfd wait{fd_, POLLIN, 0};
      if (fd_ < 0 || (poll(&wait, 1, 0) > 0 && (wait.revents & (POLLHUP | POLLERR)))) {
        return output_.find(text, mark_) != std::string::npos;
      }
    }
  }
  return true;
}

void PtyEnd::Drain(double seconds) {
  double deadline = MonotonicSeconds() + seconds;
  while (MonotonicSeconds() < deadline) {
    if (!ReadSome(deadline - MonotonicSeconds())) {
      pollfd wait{fd_, POLLIN, 0};
      if (fd_ < 0 || (poll(&wait, 1, 0) > 0 && (wait.revents & (POLLHUP | POLLERR)))) return;
    }
  }
}

void PtyEnd::ReadWaiting() {
  while (ReadSome(0)) {
  }
}

void PtyEnd::SetSize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (fd_ >= 0) ioctl(fd_, TIOCSWINSZ, &size);
}

DoorProcess::DoorProcess(const DoorLaunch& launch) {
  int lineMaster = -1, lineSlave = -1;
  if (launch.line == DoorLaunch::Line::Socket) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) throw std::runtime_error("socketpair");
    lineMaster = pair[0];
    lineSlave = pair[1];
    fcntl(lineMaster, F_SETFD, FD_CLOEXEC);
  } else if (launch.line != DoorLaunch::Line::None) {
    OpenPty(lineMaster, lineSlave, launch.cookedLine);
  }
  int sysopMaster = -1, sysopSlave = -1;
  if (launch.sysopTerminal) OpenPty(sysopMaster, sysopSlave, false, launch.sysopRows, launch.sysopCols);
  int errPipe[2];
  if (pipe(errPipe) != 0) throw std::runtime_error("pipe");

  std::string linePath =
      lineSlave >= 0 && launch.line != DoorLaunch::Line::Socket ? ttyname(lineSlave) : "";
  std::string sysopPath = sysopSlave >= 0 ? ttyname(sysopSlave) : "";

  // Everything the child needs is made here: between fork and exec it calls
  // only async-signal-safe functions (no allocation, no setenv), so a lock
  // held by the parent's runtime at the fork can never stop it.
  std::vector<std::pair<std::string, std::string>> settings = {
      {"TERM", "xterm"},
      {"LANG", "C.UTF-8"},
  };
  if (launch.sysopTerminal) {
    settings.push_back({"VANTOR_CONSOLE", sysopPath});
  } else if (launch.consoleIsLine) {
    settings.push_back({"VANTOR_CONSOLE", linePath});
  } else if (launch.console) {
    settings.push_back({"VANTOR_CONSOLE", *launch.console});
  }
  if (launch.line == DoorLaunch::Line::Com1Device) settings.push_back({"VANTOR_COM1", linePath});
  for (const auto& setting : launch.environment) settings.push_back(setting);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    std::string name = text.substr(0, text.find('='));
    // Only the launch names the line and the sysop's terminal.
    bool replaced = name == "VANTOR_COM1" || name == "VANTOR_CONSOLE";
    for (const auto& setting : settings) replaced = replaced || setting.first == name;
    if (!replaced) environment.push_back(text);
  }
  for (const auto& [name, value] : settings) environment.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(launch.program.c_str()));
  for (const std::string& argument : launch.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  const bool ownDev = !launch.systemLogSocket.empty();
  const char* logSocket = launch.systemLogSocket.c_str();
  // For a namespace without root: the test's own user is root in it.
  const std::string uidMap = "0 " + std::to_string(getuid()) + " 1";
  const std::string gidMap = "0 " + std::to_string(getgid()) + " 1";

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    if (ownDev) {
      if (unshare(CLONE_NEWNS) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(125);
        const std::pair<const char*, const std::string*> maps[] = {{"/proc/self/uid_map", &uidMap},
                                                                   {"/proc/self/gid_map", &gidMap}};
        int setgroups = open("/proc/self/setgroups", O_WRONLY);
        if (setgroups >= 0 && write(setgroups, "deny", 4) < 0) _exit(125);
        if (setgroups >= 0) close(setgroups);
        for (const auto& [file, map] : maps) {
          int fd = open(file, O_WRONLY);
          if (fd < 0 || write(fd, map->data(), map->size()) < 0) _exit(125);
          close(fd);
        }
      }
      // Nothing of this reaches the system's mounts; /dev/log is the test's.
      if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(125);
      if (mount("none", "/dev", "tmpfs", 0, "mode=755") != 0) _exit(125);
      int target = open("/dev/log", O_CREAT | O_WRONLY, 0666);
      if (target < 0) _exit(125);
      close(target);
      if (mount(logSocket, "/dev/log", nullptr, MS_BIND, nullptr) != 0) _exit(125);
    }
    setsid();
    if (launch.line == DoorLaunch::Line::Stdio) {
      ioctl(lineSlave, TIOCSCTTY, 0);
      dup2(lineSlave, 0);
      dup2(lineSlave, 1);
    } else {
      dup2(devNull, 0);
      dup2(launch.line == DoorLaunch::Line::Socket ? devNull : errPipe[1], 1);
    }
    dup2(launch.stderrOnLine && launch.line == DoorLaunch::Line::Stdio ? lineSlave : errPipe[1], 2);
    if (launch.line == DoorLaunch::Line::Socket) dup2(lineSlave, launch.socketFd);
    // A device line is opened by the program itself from VANTOR_COM1.
    for (int fd = 3; fd < 256; ++fd) {
      if (launch.line != DoorLaunch::Line::Socket || fd != launch.socketFd) close(fd);
    }
    if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(126);
    execve(launch.program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (devNull >= 0) close(devNull);
  close(errPipe[1]);
  stderrFd_ = errPipe[0];
  fcntl(stderrFd_, F_SETFL, O_NONBLOCK);
  // For a device line the test keeps a slave open until the program has
  // opened its own, so nothing sent early is lost to a pty without a slave.
  if (launch.line == DoorLaunch::Line::Com1Device) {
    heldSlave_ = lineSlave;
  } else if (lineSlave >= 0) {
    close(lineSlave);
  }
  if (sysopSlave >= 0) close(sysopSlave);
  caller_ = PtyEnd(lineMaster);
  sysop_ = PtyEnd(sysopMaster);
}

DoorProcess::~DoorProcess() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (stderrFd_ >= 0) close(stderrFd_);
  ReleaseSlave();
}

void DoorProcess::ReleaseSlave() {
  if (heldSlave_ >= 0) close(heldSlave_);
  heldSlave_ = -1;
}

std::string DoorProcess::Stderr() {
  char buffer[4096];
  ssize_t n;
  while (stderrFd_ >= 0 && (n = read(stderrFd_, buffer, sizeof buffer)) > 0) {
    stderr_.append(buffer, static_cast<size_t>(n));
  }
  return stderr_;
}

bool DoorProcess::EndedBy(double deadline) {
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    exited_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }
  if (MonotonicSeconds() < deadline) return false;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  exited_ = true;
  status_ = -1;
  return true;
}

int DoorProcess::WaitExitReadingWhileRunning(double intervalSeconds, double seconds, bool readLine) {
  if (exited_) return status_;
  double deadline = MonotonicSeconds() + seconds;
  while (true) {
    if (EndedBy(deadline)) {
      if (status_ >= 0) Stderr();
      return status_;  // and nothing more is read from the line
    }
    if (readLine) caller_.ReadWaiting();
    sysop_.ReadWaiting();
    Stderr();
    usleep(static_cast<useconds_t>(intervalSeconds * 1e6));
  }
}

void DoorProcess::Signal(int signal) {
  if (!exited_) kill(pid_, signal);
}

int DoorProcess::WaitExit(double seconds) {
  if (exited_) return status_;
  double deadline = MonotonicSeconds() + seconds;
  while (true) {
    if (EndedBy(deadline)) {
      if (status_ >= 0) {
        // Collect what is still in the ptys and the pipe.
        caller_.Drain(0.05);
        sysop_.Drain(0.05);
        Stderr();
      }
      return status_;
    }
    // Keep the ptys drained so the program never blocks on a full buffer.
    caller_.Drain(0.02);
    sysop_.Drain(0.02);
    Stderr();
  }
}
