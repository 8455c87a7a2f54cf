// The system log as a test sees it: a datagram socket that a program run in
// a namespace of its own (DoorLaunch::systemLogSocket) has as /dev/log, so
// what its syslog(3) calls send arrives here, as a syslog daemon gets it.
#pragma once

#include <string>
#include <vector>

class SystemLogSocket {
 public:
  // Binds the socket at `path`.
  explicit SystemLogSocket(std::string path);
  ~SystemLogSocket();
  SystemLogSocket(const SystemLogSocket&) = delete;
  SystemLogSocket& operator=(const SystemLogSocket&) = delete;
  const std::string& path() const { return path_; }
  // Every message that has arrived, as sent ("<11>Dec 25 21:00:00 name[pid]: text").
  std::vector<std::string> Messages();

 private:
  std::string path_;
  int fd_ = -1;
  std::vector<std::string> messages_;
};
