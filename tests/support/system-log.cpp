// The test's stand-in for a syslog daemon's /dev/log.
#include "support/system-log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// Binds a non-blocking datagram socket at a path and, when asked, moves what has queued there into
// a list that grows over the object's life.
SystemLogSocket::SystemLogSocket(std::string path) : path_(std::move(path)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path_.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path_);
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // A file already at the path would make bind fail with "address in use".
  unlink(path_.c_str());
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("system log socket " + path_ + ": " + std::strerror(errno));
  }
}

SystemLogSocket::~SystemLogSocket() {
  if (fd_ >= 0) close(fd_);
  unlink(path_.c_str());
}

std::vector<std::string> SystemLogSocket::Messages() {
  // Each recv takes one datagram; what exceeds 8192 bytes of it is cut off.
  char buffer[8192];
  ssize_t got;
  while ((got = recv(fd_, buffer, sizeof buffer, 0)) > 0) messages_.emplace_back(buffer, size_t(got));
  return messages_;
}
