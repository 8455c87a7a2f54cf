// End-to-end support: Super Slambo as a door server, started as the system
// starts it, one process per connection through systemd-socket-activate on
// a free port of 127.0.0.1, and an RLogin client of a few lines that plays
// the BBS handing its caller over.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "support/pty-caller.h"
#include "support/test-support.h"

class RloginServer {
 public:
  // Writes `config` as server.cfg into the scratch directory (the door
  // folder) and starts `systemd-socket-activate --inetd -a -l
  // 127.0.0.1:PORT slambo --rlogin server.cfg` there; the server's log
  // goes to a file outside the folder.
  RloginServer(const ScratchDirectory& folder, const std::string& config);
  ~RloginServer();  // stops the listener and waits for it
  RloginServer(const RloginServer&) = delete;
  RloginServer& operator=(const RloginServer&) = delete;

  int port() const { return port_; }
  // A plain TCP connection to the server (-1 when it cannot connect).
  int Connect() const;
  // A connection that has sent `startUp` (bytes as given, in one write or,
  // with `byteByByte`, one write per byte); its output is what came back.
  PtyEnd Send(const std::string& startUp, bool byteByByte = false) const;
  // The RLogin start-up of a BBS's caller: zero byte, client user, server
  // user, terminal type/speed, each ended by a zero byte.
  static std::string StartUp(const std::string& clientUser, const std::string& serverUser,
                             const std::string& terminal = "ansi/38400");
  // The doors the listener has started that still run, and their ids.
  int DoorsRunning() const { return int(DoorPids().size()); }
  std::vector<pid_t> DoorPids() const;
  pid_t pid() const { return pid_; }
  // Waits until no door runs (up to `seconds`); true when none does.
  bool WaitUntilNoDoorRuns(double seconds = 20) const;
  // Everything the listener and the doors wrote on standard error.
  std::string Log() const;
  // Waits until `text` is in the log `count` times (up to `seconds`: the
  // listener may still be accepting); how many times it is.
  int WaitForLogLines(const std::string& text, int count, double seconds = 60) const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string logPath_;
};

// Every file under `folder` (relative path) and its bytes.
std::map<std::string, std::string> FolderFiles(const std::string& folder);
