// End-to-end support: runs a built program as a BBS would, with the caller's
// line on a pty that the test plays, and optionally a second pty as the
// sysop's terminal.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct DoorLaunch {
  std::string program;                  // path of the program
  std::vector<std::string> arguments;   // after the program name
  std::string directory;                // working directory
  // Where the caller's line is: on the program's stdin/stdout (as BBSes on
  // Linux give it), a pty whose slave path is in VANTOR_COM1, or a socket
  // inherited as descriptor `socketFd` with /dev/null on stdin and stdout
  // (a BBS relaying the caller over a loopback socket).
  enum class Line { Stdio, Com1Device, Socket, None } line = Line::Stdio;
  int socketFd = 5;
  // Put the caller's pty in cooked mode with echo first (as a BBS leaves it).
  bool cookedLine = false;
  // Give the program a second pty as the sysop's terminal (VANTOR_CONSOLE);
  // otherwise VANTOR_CONSOLE is `console`, or unset (as under a BBS) when
  // that is nullopt.
  bool sysopTerminal = false;
  std::optional<std::string> console = "none";
  // VANTOR_CONSOLE names the caller's own pty by its /dev/pts/N path (a
  // sysop's mistake the door must refuse).
  bool consoleIsLine = false;
  // Standard error on the caller's pty too, as a BBS that runs the door on
  // a pty gives it (otherwise a pipe the test reads, as a BBS's log).
  bool stderrOnLine = false;
  // Run the program in a mount namespace of its own whose /dev holds only
  // /dev/log, bound to this datagram socket (support/system-log.h), so its
  // syslog(3) calls reach the test; an exit status of 125 says the system
  // gives no such namespace.
  std::string systemLogSocket;
  // The size of the sysop's terminal (the caller's pty is 80 x 25).
  int sysopRows = 25;
  int sysopCols = 80;
  std::vector<std::pair<std::string, std::string>> environment;  // extra variables
};

// One end of a pty that the test holds.
class PtyEnd {
 public:
  PtyEnd() = default;
  explicit PtyEnd(int fd) : fd_(fd) {}
  PtyEnd(PtyEnd&& other) noexcept;
  PtyEnd& operator=(PtyEnd&& other) noexcept;
  ~PtyEnd();
  int fd() const { return fd_; }
  // Sends bytes to the program.
  void Send(const std::string& bytes);
  // Reads until `text` has arrived (anywhere in all output so far) or the
  // time runs out; true when it arrived.
  bool WaitFor(const std::string& text, double seconds = 10);
  // Reads whatever arrives within `seconds`.
  void Drain(double seconds);
  // Reads what has arrived, without waiting.
  void ReadWaiting();
  // Gives the pty a new size, as a terminal window resized does (the
  // program is told by SIGWINCH only where the pty is its controlling
  // terminal).
  void SetSize(int rows, int cols);
  // Everything received so far, and what arrived since the last mark.
  const std::string& Output() const { return output_; }
  std::string SinceMark() const { return output_.substr(mark_); }
  void Mark() { mark_ = output_.size(); }
  void Close();

 private:
  bool ReadSome(double seconds);
  int fd_ = -1;
  std::string output_;
  size_t mark_ = 0;
};

class DoorProcess {
 public:
  explicit DoorProcess(const DoorLaunch& launch);
  ~DoorProcess();  // kills the program if it still runs
  PtyEnd& caller() { return caller_; }
  PtyEnd& sysop() { return sysop_; }
  // Output the program wrote to a stdout that is not the line (Line::Com1Device
  // and Line::None send it to a pipe), and stderr.
  std::string Stderr();
  // The caller hangs up: the pty master is closed.
  void HangUp() {
    ReleaseSlave();
    caller_.Close();
  }
  void Signal(int signal);
  // Waits for the end: the exit status, 128 + signal when killed by one, or
  // -1 when it did not end within `seconds` (then it is killed).
  int WaitExit(double seconds = 15);
  // The same as a BBS that stops reading the door's line the moment the door
  // exits: every `intervalSeconds` it looks whether the program has ended and,
  // while it runs, reads what the line has (unless `readLine` is false: a
  // side that takes nothing more); nothing is read after the end.
  int WaitExitReadingWhileRunning(double intervalSeconds, double seconds = 15, bool readLine = true);
  pid_t pid() const { return pid_; }
  // Closes the test's own slave of a device line (held so that nothing sent
  // before the program opened the line is lost); after this the program's
  // closing of the line shows on the master as a hang-up.
  void ReleaseSlave();

 private:
  // True when the program has ended (reaped, status_ its status) or the
  // deadline has passed (then it is killed and status_ is -1).
  bool EndedBy(double deadline);

  int heldSlave_ = -1;
  pid_t pid_ = -1;
  PtyEnd caller_;
  PtyEnd sysop_;
  int stderrFd_ = -1;
  std::string stderr_;
  bool exited_ = false;
  int status_ = -1;
};
