// The caller's line: the operations of the serial-port kit over a Linux
// line, or over the memory line that tests script (serial-memory.cpp).
//
// Which line COM port n means comes from VANTOR_COM<n> (or a name set for
// the run): a device path (a serial port or a pty slave), "stdio" (the door's
// standard input and output, as BBSes on Linux hand a caller to a native
// door) or "fd:<k>" (an inherited descriptor: tty, pipe or socket). Unset is
// stdio. A tty line is put in raw mode and given back in its old mode (a
// device we open and close keeps HUPCL off, so the close never hangs the
// modem up); the line's descriptors are non-blocking while it is open so
// that a line that takes nothing never stalls the door for long.
//
// The receive buffer stands in for the kit's interrupt-filled buffer. The
// door's one wait (waiting.cpp) reads the line once when it is ready and
// says when it was not; the operations then answer from the buffer without
// a system call of their own until the bytes that wait read are taken, or,
// when it found nothing, until the next wait. Otherwise (before the first
// wait, after a sleep or the sysop's shell) they read what has arrived
// themselves (SerialPoll). Reading is also where hang-up, end of file and a
// dropped DCD are noticed. A device line whose caller hung up before the door
// opened it opens with its carrier lost, so the door ends as after any
// hang-up. A telnet call's raw socket has the protocol taken out of what
// arrives and put into what is sent (telnet.cpp). A caller whose terminal
// takes UTF-8 has the PC's codes above 127 sent as UTF-8 and UTF-8 read back
// as PC codes (caller-charset.cpp), inside the telnet protocol.
//
// The door's own line gathers its sends (SerialGatherSends): they go out in
// one write before the door waits or sleeps, before an event is served, and
// when the line closes (SerialSendPending), with the bytes and their order
// as sent; while sends are gathered the line is not read either (the wait
// does both). Once the carrier is lost, sends are dropped without waiting.
//
// Before the door ends on a line (the line closed, or the program's end
// with it open), what it sent is drained: some BBSes stop reading the
// door's pty the moment the door exits, and the farewell would be cut. A
// socket is waited on until the other side has it (its send queue,
// SIOCOUTQ, empty), a pipe until it is read, a serial line until its output
// queue is out (TIOCOUTQ, then tcdrain). A pty slave cannot see what its
// master has still to read (both queues read 0 and tcdrain returns at
// once), so the door gives the reader a short settle time after its last
// write. Every wait is bounded: a side that takes nothing for a second,
// or ten seconds in all, and the door ends all the same.
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <vantor/platform-testing.h>
#include <vantor/platform.h>

#include "platform-internal.h"
#include "serial-line.h"

namespace vantor {

// The one line, shared with serial-memory.cpp.
SerialLine serialLine;

namespace {

SerialLine& line = serialLine;

// A line that accepts nothing for this long has the rest of a send dropped:
// a stuck caller must not freeze the sysop's console.
constexpr double kSendStallSeconds = 5.0;
// The receive buffer holds at most this much; the rest waits in the kernel.
constexpr size_t kReceiveLimit = 65536;
// Gathered output goes out at once when it grows to this much.
constexpr size_t kGatherLimit = 65536;
// The most of the gathering's buffer kept from one write to the next.
constexpr size_t kKeptSendBuffer = 4096;

// The drain before the end: given up when the other side takes nothing for
// this long, or after the longest time in all (a slow modem still drains).
constexpr double kDrainStallSeconds = 1.0;
constexpr double kDrainLongestSeconds = 10.0;
constexpr int kDrainPollMilliseconds = 10;
// A pty's reader gets this long after the door's last write: one that
// polls a few times a second has taken it by then.
constexpr double kPtySettleSeconds = 0.25;
// Unix 98 pty slaves (/dev/pts/N) have these majors.
constexpr unsigned kPtySlaveFirstMajor = 136;
constexpr unsigned kPtySlaveLastMajor = 143;

// Saved modes, given back by SerialClose, at exit and on a fatal signal.
// Plain data so a signal handler may use them.
struct SavedModes {
  int ttyFd = -1;            // -1: no terminal mode saved
  termios mode{};
  int flagFds[2] = {-1, -1}; // descriptors whose O_NONBLOCK we set
  int flags[2] = {0, 0};
};
SavedModes saved;
bool exitHookInstalled = false;

std::map<int, std::string> lineNames;  // SerialSetLineName
// The file and line that named a port's line (a drop file's handle line).
struct LineOrigin {
  std::string path;
  int line = 0;
};
std::map<int, LineOrigin> lineOrigins;
// When the door last wrote to a descriptor line or a caller's standard
// error, on the system's monotonic clock (the test clock never moves it).
double lastWriteSeconds = -1;
std::map<int, bool> telnetPorts;       // SerialSetTelnet
std::map<int, bool> rloginPorts;       // SerialSetRlogin
bool gatherSends = false;              // SerialGatherSends

// True when reading now could find nothing new: the last wait's readiness
// still holds, or sends wait to be written (the wait does both).
bool Settled() { return line.settled || !line.outgoing.empty(); }

// "fd:<k>" names an inherited descriptor k (0-65535).
constexpr std::string_view kDescriptorPrefix = "fd:";
constexpr long kLastDescriptor = 65535;

// The descriptor of an "fd:<k>" name; -1 when the rest is no plain number
// in range.
int DescriptorOfName(const std::string& name) {
  const char* digits = name.c_str() + kDescriptorPrefix.size();
  char* end = nullptr;
  long fd = std::strtol(digits, &end, 10);
  if (end == digits || *end != '\0' || fd < 0 || fd > kLastDescriptor) return -1;
  return int(fd);
}

// The line name of a port: the name set for the run, VANTOR_COM<n>, stdio.
std::string LineName(int port) {
  auto named = lineNames.find(port);
  if (named != lineNames.end()) return named->second;
  std::string variable = "VANTOR_COM" + std::to_string(port);
  const char* value = std::getenv(variable.c_str());
  return value == nullptr || *value == '\0' ? "stdio" : value;
}

}  // namespace

// Received bytes into the receive buffer, without the RLogin or telnet
// protocol on such a line, as PC bytes on a UTF-8 caller's.
void LineReceive(std::string_view bytes) {
  std::string data;
  if (line.rlogin) {
    data = RloginDecode(line.rloginState, bytes);
    bytes = data;
  } else if (line.telnet) {
    data = TelnetDecode(line.telnetDecoder, bytes);
    bytes = data;
  }
  if (line.utf8) {
    data = CallerLineDecode(line.utf8Decoder, bytes);
    bytes = data;
  }
  // Appended at the back one by one: a range inserted into an empty deque
  // goes in at its front, which takes a new block from the heap (and gives
  // one back when read) for every key.
  for (char byte : bytes) line.received.push_back(uint8_t(byte));
}

// True when port `port` was named a telnet socket for the run.
bool LineIsTelnet(int port) {
  auto named = telnetPorts.find(port);
  return named != telnetPorts.end() && named->second;
}

// What a COM port means on this run.
std::string SerialLineName(int port) { return LineName(port); }

namespace {

// Sets a line's mode at once (TCSANOW) with the one call that does it.
// The C library's tcsetattr here reads the mode back before and after
// (two more calls). The kernel takes its own record, which the library's
// begins with: its flags, the line discipline and 19 control characters
// on these processors; elsewhere the library's call is used.
// Async-signal-safe.
void SetLineMode(int fd, const termios& mode) {
#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
  struct KernelTermios {
    tcflag_t c_iflag, c_oflag, c_cflag, c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
  };
  static_assert(sizeof(termios::c_cc) >= sizeof(KernelTermios::c_cc));
  KernelTermios kernel{mode.c_iflag, mode.c_oflag, mode.c_cflag, mode.c_lflag, mode.c_line, {}};
  std::memcpy(kernel.c_cc, mode.c_cc, sizeof kernel.c_cc);
  ioctl(fd, TCSETS, &kernel);
#else
  tcsetattr(fd, TCSANOW, &mode);
#endif
}

// Raw mode as cfmakeraw gives it: 8 bits through untouched, no echo, no
// line editing, no signal keys; the speed stays. `flowKind` 2 is RTS/CTS
// and 1 XON/XOFF (3 both). Closing never drops DTR (HUPCL off), and a
// line with modem control watches DCD (CLOCAL off).
termios RawMode(termios mode, int flowKind, bool modemControl) {
  mode.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                            IXOFF | IXANY);
  mode.c_oflag &= ~tcflag_t(OPOST);
  mode.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | HUPCL | CRTSCTS);
  mode.c_cflag |= CS8 | CREAD;
  if (flowKind == 2 || flowKind == 3) mode.c_cflag |= CRTSCTS;
  if (flowKind == 1 || flowKind == 3) mode.c_iflag |= IXON | IXOFF;
  if (modemControl) {
    mode.c_cflag &= ~tcflag_t(CLOCAL);
  } else {
    mode.c_cflag |= CLOCAL;
  }
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

// Makes a descriptor non-blocking, remembering its old flags.
void MakeNonBlocking(int fd) {
  for (int i = 0; i < 2; ++i) {
    if (saved.flagFds[i] == fd) return;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  for (int i = 0; i < 2; ++i) {
    if (saved.flagFds[i] < 0) {
      saved.flagFds[i] = fd;
      saved.flags[i] = flags;
      break;
    }
  }
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// The system's monotonic clock in seconds, whatever clock the door keeps.
double SystemSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Bytes written to `fd` that its other side has not taken yet, for the kinds
// that tell (-1 for the others).
int BytesNotTaken(int fd, const struct stat& info) {
  int count = 0;
  if (S_ISSOCK(info.st_mode)) return ioctl(fd, SIOCOUTQ, &count) == 0 ? count : -1;
  if (S_ISFIFO(info.st_mode)) return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
  if (isatty(fd)) return ioctl(fd, TIOCOUTQ, &count) == 0 ? count : -1;
  return -1;
}

// True for a pty slave: its master's queue cannot be seen from here.
bool IsPtySlave(const struct stat& info) {
  return S_ISCHR(info.st_mode) && major(info.st_rdev) >= kPtySlaveFirstMajor &&
         major(info.st_rdev) <= kPtySlaveLastMajor;
}

// Waits while the other side of `fd` takes what is queued, bounded.
void WaitUntilTaken(int fd, const struct stat& info) {
  double start = SystemSeconds();
  double lastProgress = start;
  int left = BytesNotTaken(fd, info);
  while (left > 0) {
    double now = SystemSeconds();
    if (now - lastProgress >= kDrainStallSeconds || now - start >= kDrainLongestSeconds) return;
    pollfd hangUp{fd, 0, 0};
    if (poll(&hangUp, 1, kDrainPollMilliseconds) > 0 && (hangUp.revents & (POLLHUP | POLLERR)) != 0) {
      return;  // the other side is gone: nothing will be taken
    }
    int remaining = BytesNotTaken(fd, info);
    if (remaining < left) lastProgress = SystemSeconds();
    left = remaining;
  }
  // A serial port's last bytes in its chip (bounded by the driver).
  if (left == 0 && isatty(fd) && !IsPtySlave(info)) tcdrain(fd);
}

// A pty's reader gets its settle time after the last write.
void SettlePty(int fd) {
  if (lastWriteSeconds < 0) return;
  double left = lastWriteSeconds + kPtySettleSeconds - SystemSeconds();
  while (left > 0) {
    pollfd hangUp{fd, 0, 0};
    int polled = poll(&hangUp, 1, int(left * 1000) + 1);
    if (polled > 0 && (hangUp.revents & (POLLHUP | POLLERR)) != 0) return;
    left = lastWriteSeconds + kPtySettleSeconds - SystemSeconds();
  }
}

// Sends what is gathered and drains the line, then restores the saved
// terminal mode and descriptor flags at program exit.
void RestoreAtExit() {
  SerialSendPending();
  if (line.kind == LineKind::Descriptor && !line.carrierLost) DrainDescriptor(line.outFd);
  SerialRestoreModeNow();
}

// True while DCD is up (always on a line without modem control).
bool CarrierDetect() {
  if (!line.modem) return true;
  int status = 0;
  if (ioctl(line.inFd, TIOCMGET, &status) != 0) return false;
  return (status & TIOCM_CAR) != 0;
}

// One read of what the descriptor has for us; end of file, EIO and a
// hang-up mean the caller is gone. True when it took all there was.
bool ReadDescriptor() {
  char buffer[4096];
  bool all = true;
  if (line.received.size() < kReceiveLimit) {
    ssize_t got;
    do {
      got = read(line.inFd, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
      LineReceive(std::string_view(buffer, size_t(got)));
      all = size_t(got) < sizeof buffer;
    } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      line.carrierLost = true;  // 0: end of file; EIO: the pty's other side closed
    }
  }
  if (!CarrierDetect()) line.carrierLost = true;
  return all;
}

// Waits up to `seconds` for the line to take more; false when it will not.
bool WaitWritable(double seconds) {
  pollfd ready{line.outFd, POLLOUT, 0};
  int polled = poll(&ready, 1, int(MillisecondsFromSeconds(seconds).count()));
  if (polled < 0) return errno == EINTR;
  if (polled == 0) return false;
  if ((ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    line.carrierLost = true;
    return false;
  }
  return true;
}

// Writes all bytes to the line's descriptor; a write error loses the carrier.
// After a stall, sends are dropped at once until the line takes bytes again,
// so a stuck caller costs the door one stall, not one per send.
void SendToDescriptor(std::string_view bytes) {
  if (line.stalled) {
    pollfd ready{line.outFd, POLLOUT, 0};
    if (poll(&ready, 1, 0) <= 0 || (ready.revents & POLLOUT) == 0) return;
    line.stalled = false;
  }
  double lastProgress = MonotonicSeconds();
  while (!bytes.empty() && !line.carrierLost) {
    ssize_t written = write(line.outFd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(size_t(written));
      lastProgress = MonotonicSeconds();
      lastWriteSeconds = SystemSeconds();
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (SignalCarrierLost()) return;
      double left = kSendStallSeconds - (MonotonicSeconds() - lastProgress);
      if (left <= 0 || !WaitWritable(left)) {
        line.stalled = !line.carrierLost;  // the rest is dropped
        return;
      }
      continue;
    }
    line.carrierLost = true;  // EPIPE, EIO, ECONNRESET, ...
  }
}

// True when opening the line's device failed because its caller has hung up
// already: a pty slave goes away (ENOENT) once its other side is closed,
// and a tty whose other side is gone answers EIO.
bool LineAlreadyHungUp(const std::string& name, int err) {
  return err == EIO || (err == ENOENT && name.rfind("/dev/pts/", 0) == 0);
}

// Opens the named Linux line for port `port`.
void OpenDescriptorLine(int port, int flowKind) {
  std::string name = LineName(port);
  line = SerialLine{};
  line.port = port;
  line.kind = LineKind::Descriptor;
  if (name == "stdio") {
    line.inFd = STDIN_FILENO;
    line.outFd = STDOUT_FILENO;
  } else if (name.rfind(kDescriptorPrefix, 0) == 0) {
    int fd = DescriptorOfName(name);
    if (fd < 0 || fcntl(fd, F_GETFD) < 0) {
      line = SerialLine{};
      const std::string reason = "line " + name + " for COM" + std::to_string(port) + " is no open descriptor";
      // A drop file gave the descriptor: the error names that file and line.
      auto origin = lineOrigins.find(port);
      if (origin != lineOrigins.end() && !origin->second.path.empty()) {
        ThrowFileLineProblem(kErrBadFileNumber, origin->second.path, origin->second.line, reason);
      }
      ThrowRunTimeError(kErrBadFileNumber, reason);
    }
    line.inFd = line.outFd = fd;
  } else {
    int fd;
    do {
      fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && LineAlreadyHungUp(name, errno)) {
      line.carrierLost = true;  // the caller is gone: the door ends as after a hang-up
      return;
    }
    if (fd < 0) {
      int err = errno;
      line = SerialLine{};
      ErrorNumber number = err == ENOENT ? kErrDeviceUnavailable : ErrorNumberFromErrno(err);
      ThrowRunTimeError(number, name + " (COM" + std::to_string(port) + "): " + std::strerror(err));
    }
    line.inFd = line.outFd = fd;
    line.ownsFd = true;
  }

  termios mode{};
  line.tty = tcgetattr(line.inFd, &mode) == 0;
  if (line.tty) {
    // A pty slave has no modem lines (TIOCMGET answers ENOTTY), so one
    // named by its /dev/pts name is not asked.
    int status = 0;
    bool ptySlave = line.ownsFd && name.rfind("/dev/pts/", 0) == 0;
    line.modem = !ptySlave && ioctl(line.inFd, TIOCMGET, &status) == 0;
    saved.ttyFd = line.inFd;
    saved.mode = mode;
    // A device we open we also close, and its last close must not drop
    // DTR (a port reset, the door's end): it goes back without HUPCL.
    if (line.ownsFd) saved.mode.c_cflag &= ~tcflag_t(HUPCL);
    termios raw = RawMode(mode, flowKind, line.modem);
    SetLineMode(line.inFd, raw);
  }
  struct stat file {};
  line.telnet = LineIsTelnet(port) && fstat(line.inFd, &file) == 0 && S_ISSOCK(file.st_mode);
  auto rlogin = rloginPorts.find(port);
  line.rlogin = rlogin != rloginPorts.end() && rlogin->second;
  if (line.rlogin) line.telnet = false;
  line.utf8 = CallerCharsetForRun() == Charset::Utf8;
  // A device we open is opened without blocking and closed by us; only an
  // inherited descriptor is switched, and switched back at the end.
  if (!line.ownsFd) {
    MakeNonBlocking(line.inFd);
    MakeNonBlocking(line.outFd);
  }
  if (!exitHookInstalled) {
    std::atexit(RestoreAtExit);
    exitHookInstalled = true;
  }
}

}  // namespace

// Opens COM port `port`; port 0 opens nothing. The IRQ, data bits, parity
// and speed have no meaning on Linux beyond what the line already has.
void SerialOpen(int port, int irq, int dataBits, int parity, long speed, int flowKind) {
  (void)irq;
  (void)dataBits;
  (void)parity;
  (void)speed;  // 0: the line keeps the speed the BBS left it at
  if (MemoryLineActive()) {
    MemoryLineOpen(port);
    return;
  }
  if (line.kind != LineKind::None) SerialClose();
  if (port <= 0) return;
  OpenDescriptorLine(port, flowKind);
}

// Waits, bounded, until the other side of `fd` has what was written to it.
void DrainDescriptor(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return;
  if (IsPtySlave(info)) {
    SettlePty(fd);
  } else {
    WaitUntilTaken(fd, info);
  }
}

// Notes a write to a caller's standard error for the drain.
void NoteDescriptorWrite() { lastWriteSeconds = SystemSeconds(); }

// Gives the line back in its old mode and closes what we opened, once what
// was sent has been taken.
void SerialClose() {
  SerialSendPending();
  if (line.kind == LineKind::Memory) {
    MemoryLineClose();
    return;
  }
  if (line.kind == LineKind::Descriptor) {
    if (!line.carrierLost) DrainDescriptor(line.outFd);
    SerialRestoreModeNow();
    if (line.ownsFd) close(line.inFd);
  }
  line = SerialLine{};
}

// Sends all bytes, or drops them when the line is gone.
void SerialSend(std::string_view bytes) {
  if (line.kind == LineKind::None || bytes.empty()) return;
  if (gatherSends && line.kind == LineKind::Descriptor) {
    if (line.carrierLost || SignalCarrierLost()) return;
  } else if (SerialCarrierLost()) {
    return;
  }
  std::string encoded;
  if (line.utf8) {
    encoded = CallerLineEncode(bytes);
    bytes = encoded;
  }
  if (line.telnet) {
    encoded = TelnetEncode(bytes);
    bytes = encoded;
  }
  if (line.kind == LineKind::Memory) {
    MemoryLineSend(bytes);
    return;
  }
  if (!gatherSends) {
    SendToDescriptor(bytes);
    return;
  }
  line.outgoing.append(bytes);
  if (line.outgoing.size() >= kGatherLimit) SerialSendPending();
}

// Writes what SerialSend has gathered; a dead line shows in the write.
void SerialSendPending() {
  if (line.kind != LineKind::Descriptor || line.outgoing.empty()) return;
  std::string bytes;
  bytes.swap(line.outgoing);
  if (!line.carrierLost && !SignalCarrierLost()) SendToDescriptor(bytes);
  // A small buffer is kept for the next sends (an echo would otherwise take
  // a block from the heap and give it back at every key); a screen's is not.
  if (line.outgoing.empty() && bytes.capacity() <= kKeptSendBuffer) {
    bytes.clear();
    line.outgoing.swap(bytes);
  }
}

// True while sends wait in the gathering.
bool SerialSendsGathered() { return !line.outgoing.empty(); }

// The door's own line gathers its sends from now on (or sends at once).
void SerialGatherSends(bool on) {
  if (!on) SerialSendPending();
  gatherSends = on;
}

// Reads what has arrived into the receive buffer.
void SerialPoll() {
  if (line.kind == LineKind::Memory) MemoryLineDeliver();
  if (line.kind == LineKind::Descriptor && !line.carrierLost && !Settled()) ReadDescriptor();
}

// Bytes received and not yet read.
int SerialBytesWaiting() {
  SerialPoll();
  return int(line.received.size());
}

// The next received byte, 0 when none is waiting.
int SerialReadByte() {
  SerialPoll();
  if (line.received.empty()) return 0;
  uint8_t byte = line.received.front();
  line.received.pop_front();
  if (line.received.empty()) line.settled = false;  // what the wait read is taken
  return byte;
}

// Drops what has arrived, in our buffer and the kernel's.
void SerialFlushInput() {
  SerialPoll();
  line.received.clear();
  if (line.kind == LineKind::Descriptor && line.tty) tcflush(line.inFd, TCIFLUSH);
}

// Lost on DCD down, hang-up, end of file, a write error or a signal; a port
// that was never opened never loses its carrier.
bool SerialCarrierLost() {
  if (line.kind == LineKind::None) return false;
  if (SignalCarrierLost()) return true;
  SerialPoll();
  return line.carrierLost;
}

// Raises or drops DTR on a modem line (the memory line logs it).
void SerialSetDtr(bool on) {
  if (line.kind == LineKind::Memory) {
    MemoryLineSetDtr(on);
    return;
  }
  if (line.kind != LineKind::Descriptor || !line.modem) return;
  SerialSendPending();
  int bits = TIOCM_DTR;
  ioctl(line.inFd, on ? TIOCMBIS : TIOCMBIC, &bits);
}

// True for an open line with modem control.
bool SerialIsModemLine() { return line.kind != LineKind::None && line.modem; }

// True while a port is open.
bool SerialIsOpen() { return line.kind != LineKind::None; }

// The line port `port` means for the rest of the run.
void SerialSetLineName(int port, const std::string& name, const std::string& originPath, int originLine) {
  lineNames[port] = name;
  lineOrigins[port] = {originPath, originLine};
}

// True when port `port` would be the door's standard input or output:
// "stdio", or a descriptor or device that is the same file (fd:0, a dup of
// it, the pty's own path, /dev/tty), so that the caller's line is never
// taken for the sysop's terminal (whose F5 is a shell).
bool SerialLineIsStdio(int port) {
  if (port <= 0 || MemoryLineActive()) return false;
  std::string name = LineName(port);
  if (name == "stdio") return true;
  struct stat lineFile {};
  if (name.rfind(kDescriptorPrefix, 0) == 0) {
    int fd = DescriptorOfName(name);
    if (fd < 0 || fstat(fd, &lineFile) != 0) return false;
  } else if (name == "/dev/tty") {
    return isatty(STDIN_FILENO) || isatty(STDOUT_FILENO);  // the controlling terminal
  } else if (stat(name.c_str(), &lineFile) != 0) {
    return false;
  }
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat standard {};
    if (fstat(fd, &standard) != 0) continue;
    bool sameDevice = S_ISCHR(lineFile.st_mode) && S_ISCHR(standard.st_mode) &&
                      lineFile.st_rdev == standard.st_rdev;
    bool sameFile = lineFile.st_dev == standard.st_dev && lineFile.st_ino == standard.st_ino;
    if (sameDevice || sameFile) return true;
  }
  return false;
}

namespace {

// /dev/tty, which stands for the opener's controlling terminal.
const dev_t kControllingTerminal = makedev(5, 0);

// The device of this process's controlling terminal (0 when it has none),
// from the tty_nr field of /proc/self/stat.
dev_t ControllingTerminalDevice() {
  std::string stat;
  try {
    stat = ReadWholeFile("/proc/self/stat");
  } catch (const RunTimeError&) {
    return 0;
  }
  size_t end = stat.rfind(')');  // the command's name may hold blanks
  if (end == std::string::npos) return 0;
  char state = 0;
  int parent = 0, group = 0, session = 0;
  unsigned terminal = 0;
  if (std::sscanf(stat.c_str() + end + 1, " %c %d %d %d %u", &state, &parent, &group, &session,
                  &terminal) != 5) {
    return 0;
  }
  return dev_t(terminal);
}

// The terminal device a character device's status stands for.
dev_t TerminalDevice(const struct stat& info) {
  return info.st_rdev == kControllingTerminal ? ControllingTerminalDevice() : info.st_rdev;
}

}  // namespace

// The files of standard input and output.
std::vector<struct stat> StandardLineFiles() {
  std::vector<struct stat> files;
  struct stat file {};
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    if (fstat(fd, &file) == 0) files.push_back(file);
  }
  return files;
}

// The files of port `port`'s line.
std::vector<struct stat> SerialLineFiles(int port) {
  std::vector<struct stat> files;
  if (port <= 0) return files;
  std::string name = LineName(port);
  struct stat file {};
  if (name == "stdio") {
    files = StandardLineFiles();
  } else if (name.rfind(kDescriptorPrefix, 0) == 0) {
    int fd = DescriptorOfName(name);
    if (fd >= 0 && fstat(fd, &file) == 0) files.push_back(file);
  } else if (stat(name.c_str(), &file) == 0) {
    files.push_back(file);
  }
  return files;
}

// One line: one terminal device, or one file.
bool SameLineFile(const struct stat& a, const struct stat& b) {
  if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) {
    dev_t device = TerminalDevice(a);
    return device != 0 && device == TerminalDevice(b);
  }
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What standard error is: the caller's line when it is a terminal or a
// socket that is one of the files of port `port`'s line, or, with no line known
// (port 0 or below: the call not read yet, or a local call), the same as
// standard input or output, which a BBS gives the caller. A file or a pipe
// is a log, never the caller's.
StandardErrorRole StandardErrorRoleFor(int port) {
  if (MemoryLineActive()) return StandardErrorRole::NoLine;  // a test's line is in memory
  struct stat error {};
  if (fstat(STDERR_FILENO, &error) != 0) return StandardErrorRole::NoLine;
  bool terminal = S_ISCHR(error.st_mode) && isatty(STDERR_FILENO);
  if (!terminal && !S_ISSOCK(error.st_mode)) return StandardErrorRole::NoLine;
  std::vector<struct stat> files = port > 0 ? SerialLineFiles(port) : StandardLineFiles();
  for (const struct stat& file : files) {
    if (SameLineFile(error, file)) return StandardErrorRole::CallersLine;
  }
  return StandardErrorRole::AnotherLine;
}

// Port `port` speaks telnet from its next opening on.
void SerialSetTelnet(int port, bool telnet) { telnetPorts[port] = telnet; }

// Port `port` is an RLogin connection from its next opening on.
void SerialSetRlogin(int port, bool rlogin) { rloginPorts[port] = rlogin; }

// The caller's window from the last window-size message.
void SerialRloginWindow(int& rows, int& cols) {
  rows = line.rloginState.rows;
  cols = line.rloginState.cols;
}

// True while the open line is a telnet socket.
bool SerialIsTelnet() { return line.kind != LineKind::None && line.telnet; }

// UTF-8 once a line opened so.
Charset SerialCharset() {
  return line.kind != LineKind::None && line.utf8 ? Charset::Utf8 : Charset::Cp437;
}

// The descriptor to wait on; none once the carrier is gone (a hung-up
// descriptor is always ready and would make waiting spin).
int SerialInputFd() {
  if (line.kind != LineKind::Descriptor || line.carrierLost) return -1;
  return line.inFd;
}

// Closes any line and forgets the memory line, its script and the names set.
void ResetSerial() {
  if (line.kind == LineKind::Descriptor) SerialClose();
  line = SerialLine{};
  ResetMemoryLine();
  lineNames.clear();
  lineOrigins.clear();
  telnetPorts.clear();
  rloginPorts.clear();
  ForgetCallerCharsetForRun();
  gatherSends = false;
}

// What the wait saw of the line: ready, it is read once; either way it is
// not read again before the next wait.
void SerialTakeReadiness(bool ready) {
  if (line.kind != LineKind::Descriptor || line.carrierLost) return;
  line.settled = ready ? ReadDescriptor() : true;
  if (line.received.empty() && ready) line.settled = false;
}

// Time has passed outside a wait: the line is read again when asked.
void SerialForgetReadiness() { line.settled = false; }

// Async-signal-safe: only the mode's ioctl and fcntl on saved plain data.
void SerialRestoreModeNow() {
  if (saved.ttyFd >= 0) {
    SetLineMode(saved.ttyFd, saved.mode);
    saved.ttyFd = -1;
  }
  // Newest first: standard input and output usually share one open file,
  // so the second saved flags are the first ones' change, not the original.
  for (int i = 1; i >= 0; --i) {
    if (saved.flagFds[i] >= 0) {
      fcntl(saved.flagFds[i], F_SETFL, saved.flags[i]);
      saved.flagFds[i] = -1;
    }
  }
}

}  // namespace vantor
