// The door server under systemd-socket-activate, and its RLogin client.
#include "support/rlogin-server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// Runs a door server behind a socket-activation listener on loopback and plays the network client
// against it. The constructor starts the listener and returns only once its log reports that it is
// listening, so a connection can be made as soon as the object exists. The listener and the
// programs it starts share one temporary log as standard error, and tests read progress from that
// log. Running doors are found by looking in /proc for children of the listener. The destructor
// ends the listener, then removes the log.
constexpr const char* kActivate = "/usr/bin/systemd-socket-activate";
constexpr int kStartTries = 5;

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void SleepSeconds(double seconds) {
  // Whole seconds and the remainder go in separate fields: 0.01 becomes 0 s and about 10,000,000
  // ns.
  timespec pause{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
  nanosleep(&pause, nullptr);
}

// A port of 127.0.0.1 that nothing listens on just now.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, so the kernel picks a free one and getsockname reads it back.
  // Once the socket is closed another process may take that port, which is why the constructor
  // tries several times.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

RloginServer::RloginServer(const ScratchDirectory& folder, const std::string& config) {
  folder.Write("server.cfg", config);
  char logTemplate[] = "/tmp/rlogin-server-log-XXXXXX";
  int logFd = mkostemp(logTemplate, O_APPEND);  // the doors write their lines at once
  if (logFd < 0) throw std::runtime_error("mkstemp");
  logPath_ = logTemplate;

  // The door sees no sysop's terminal and no line named: as under systemd.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (text.rfind("VANTOR_", 0) != 0) environment.push_back(text);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // pid_ stays negative until a listener has reported itself, so it both ends this loop and tells
  // success from failure after it.
  for (int attempt = 0; attempt < kStartTries && pid_ < 0; ++attempt) {
    port_ = FreePort();
    std::string listen = "127.0.0.1:" + std::to_string(port_);
    // With -a a new program is started for each connection, and --inetd gives it the socket as
    // standard input and output. The relative server.cfg is found because the child changes to the
    // folder before execve.
    std::vector<std::string> arguments = {kActivate, "--inetd", "-a", "-l", listen,
                                          SLAMBO_BIN, "--rlogin", "server.cfg"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Empties the log so that a line from an earlier attempt cannot pass for this one's; with
    // O_APPEND the next write lands at the new end.
    ftruncate(logFd, 0);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
      if (chdir(folder.path().c_str()) != 0) _exit(127);
      int devNull = open("/dev/null", O_RDWR);
      dup2(devNull, 0);
      dup2(devNull, 1);
      dup2(logFd, 2);
      execve(kActivate, argv.data(), envp.data());
      _exit(127);
    }
    // Listening once it says so; gone when the port was taken meanwhile.
    const double deadline = Now() + 10;
    while (Now() < deadline) {
      if (Log().find("Listening on") != std::string::npos) {
        pid_ = pid;
        break;
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      SleepSeconds(0.01);
    }
    if (pid_ < 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  close(logFd);
  if (pid_ < 0) throw std::runtime_error("systemd-socket-activate did not listen: " + Log());
}

RloginServer::~RloginServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  unlink(logPath_.c_str());
}

// The caller owns the returned descriptor; -1 means the connection failed.
int RloginServer::Connect() const {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port_));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// PtyEnd serves here as the socket's owner. After a failed connect it holds -1, and its Send then
// does nothing.
PtyEnd RloginServer::Send(const std::string& startUp, bool byteByByte) const {
  PtyEnd connection(Connect());
  if (!byteByByte) {
    connection.Send(startUp);
    return connection;
  }
  for (char byte : startUp) {
    connection.Send(std::string(1, byte));
    SleepSeconds(0.002);  // each byte its own segment, so the door reads it alone
  }
  return connection;
}

std::string RloginServer::StartUp(const std::string& clientUser, const std::string& serverUser,
                                  const std::string& terminal) {
  // Built by count, because the literal "\0" would convert to an empty string. For "a", "b" and
  // "xterm" the result is 1 + 2 + 2 + 6 = 11 bytes.
  std::string bytes(1, '\0');
  for (const std::string* field : {&clientUser, &serverUser, &terminal}) {
    bytes += *field;
    bytes += '\0';
  }
  return bytes;
}

std::vector<pid_t> RloginServer::DoorPids() const {
  std::vector<pid_t> running;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return running;
  while (dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    // A process that ended since readdir reads as empty text, has no ")" and is skipped.
    std::string stat = ReadFile(std::string("/proc/") + entry->d_name + "/stat");
    size_t close = stat.rfind(')');  // the name may hold blanks: the fields follow its ")"
    if (close == std::string::npos) continue;
    // Skips the ")" and the blank after it: "12 (a b) S 7" leaves "S 7", state then parent.
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    // Zombies have ended but are not yet reaped, so they do not count as running.
    if (parent == pid_ && state != 'Z') running.push_back(pid_t(std::atoi(entry->d_name)));
  }
  closedir(proc);
  return running;
}

bool RloginServer::WaitUntilNoDoorRuns(double seconds) const {
  const double deadline = Now() + seconds;
  while (DoorsRunning() != 0) {
    if (Now() > deadline) return false;
    SleepSeconds(0.02);
  }
  return true;
}

std::string RloginServer::Log() const { return ReadFile(logPath_); }

// Counts occurrences, not lines, rereading the whole log each round. On a time-out it returns the
// smaller number found, so the caller must compare it with `count`.
int RloginServer::WaitForLogLines(const std::string& text, int count, double seconds) const {
  const double deadline = Now() + seconds;
  for (;;) {
    const std::string log = Log();
    int found = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
    if (found >= count || Now() > deadline) return found;
    SleepSeconds(0.05);
  }
}

std::map<std::string, std::string> FolderFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::string relative = std::filesystem::relative(entry.path(), folder).string();
    // Folders get a marker value, so even an empty one has an entry.
    files[relative] = entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
  }
  return files;
}
