// RLogin on the caller's line: a BBS that hands its caller to a door server
// connects over RLogin and opens with the start-up, four fields: a zero
// byte, the client user, the server user and the terminal type/speed, each
// ended by a zero byte. The server answers with one zero byte, and from then
// on the connection carries the caller's bytes both ways, with no protocol
// in them but one: when the client's window changes it may send, after
// urgent data, the 12-byte window-size message FF FF 's' 's' and four 16-bit
// numbers (rows, columns, pixels across and down, most significant byte
// first). That message is taken out of what arrives; the urgent byte itself
// stays out of band (it is never read), and there is no telnet on this line.
//
// The start-up is read here from the inherited descriptor before the door
// opens its line, one byte at a time so that nothing behind it is taken
// early, each field bounded and the whole within a time limit, so that a
// connection that sends nothing or too much costs one process for a few
// seconds and no more. Which line speaks RLogin is serial.cpp's decision.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include <vantor/platform.h>

namespace vantor {

namespace {

// The longest field we take, without its zero byte: a server user holds a
// BBS tag in brackets and the caller's name; terminal types are short.
constexpr size_t kFieldLimit = 64;
constexpr int kFieldCount = 3;
constexpr std::string_view kFieldNames[kFieldCount] = {"client user", "server user",
                                                       "terminal type"};

// The window-size message: four marker bytes, then 8 bytes of sizes.
constexpr std::string_view kWindowMarker = "\xff\xff" "ss";
constexpr int kWindowSizeBytes = 8;

// True for a byte that no field of the start-up may hold: the control
// characters (the zero byte ends the field) and DEL.
bool IsControlByte(uint8_t byte) { return byte < 32 || byte == 127; }

// One byte from `fd`, waiting until `deadline` on the monotonic clock; -1
// at end of file or on an error, -2 when the time ran out.
int ReadStartUpByte(int fd, double deadline) {
  for (;;) {
    double left = deadline - MonotonicSeconds();
    if (left <= 0) return -2;
    pollfd ready{fd, POLLIN, 0};
    int polled = poll(&ready, 1, int(MillisecondsFromSeconds(left).count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return -1;
    if (polled == 0) continue;  // the loop's clock decides
    uint8_t byte = 0;
    ssize_t got = read(fd, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return -1;
  }
}

}  // namespace

// The start-up from standard input, or what is wrong with it.
RloginStartUp RloginReadStartUp(double seconds) {
  const int fd = STDIN_FILENO;
  RloginStartUp result;
  const double deadline = MonotonicSeconds() + seconds;
  int first = ReadStartUpByte(fd, deadline);
  if (first != 0) {
    result.problem = first == -2   ? "no RLogin start-up within " + std::to_string(int(seconds)) + " s"
                     : first == -1 ? "the connection ended before the RLogin start-up"
                                   : "no RLogin start-up (the first byte is not zero)";
    return result;
  }
  std::string* fields[kFieldCount] = {&result.clientUser, &result.serverUser, &result.terminal};
  for (int i = 0; i < kFieldCount; ++i) {
    std::string& field = *fields[i];
    for (;;) {
      int byte = ReadStartUpByte(fd, deadline);
      if (byte == 0) break;
      if (byte < 0) {
        result.problem = std::string(byte == -2 ? "the RLogin start-up did not end in time"
                                                : "the connection ended within the RLogin start-up") +
                         " (in the " + std::string(kFieldNames[i]) + ")";
        return result;
      }
      if (IsControlByte(uint8_t(byte))) {
        result.problem = "the RLogin " + std::string(kFieldNames[i]) + " holds a control byte";
        return result;
      }
      if (field.size() == kFieldLimit) {
        result.problem = "the RLogin " + std::string(kFieldNames[i]) + " is longer than " +
                         std::to_string(kFieldLimit) + " bytes";
        return result;
      }
      field += char(byte);
    }
  }
  result.complete = true;
  return result;
}

// The caller's bytes of `bytes`, with window-size messages taken out; a
// message cut between two reads is finished in the next.
std::string RloginDecode(RloginState& state, std::string_view bytes) {
  std::string data;
  data.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    uint8_t byte = uint8_t(bytes[i]);
    if (state.sizeBytesLeft > 0) {
      state.size[kWindowSizeBytes - state.sizeBytesLeft] = byte;
      if (--state.sizeBytesLeft == 0) {
        state.rows = state.size[0] * 256 + state.size[1];
        state.cols = state.size[2] * 256 + state.size[3];
      }
      ++i;
      continue;
    }
    if (byte == uint8_t(kWindowMarker[state.markerMatched])) {
      ++i;
      if (++state.markerMatched == int(kWindowMarker.size())) {
        state.markerMatched = 0;
        state.sizeBytesLeft = kWindowSizeBytes;
      }
      continue;
    }
    if (state.markerMatched == 0) {
      data += char(byte);
      ++i;
      continue;
    }
    // Not the message after all: the first byte held was the caller's; the
    // others are looked at again, as they may begin a message themselves.
    data += kWindowMarker[0];
    std::string_view heldRest = kWindowMarker.substr(1, size_t(state.markerMatched - 1));
    state.markerMatched = 0;
    std::string again = RloginDecode(state, heldRest);
    data += again;
  }
  return data;
}

// The caller's bytes held back because they might begin a window-size
// message, given up when no more arrive (end of the call).
std::string RloginHeldBytes(const RloginState& state) {
  return std::string(kWindowMarker.substr(0, size_t(state.markerMatched)));
}

// " from ADDRESS port PORT" for a connection on standard input; empty when
// standard input is no network connection.
std::string RloginPeerText() {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (getpeername(STDIN_FILENO, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return "";
  char address[INET6_ADDRSTRLEN] = {};
  int port = 0;
  if (peer.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
    inet_ntop(AF_INET, &in->sin_addr, address, sizeof address);
    port = ntohs(in->sin_port);
  } else if (peer.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&peer);
    inet_ntop(AF_INET6, &in6->sin6_addr, address, sizeof address);
    port = ntohs(in6->sin6_port);
  } else {
    return "";
  }
  return " from " + std::string(address) + " port " + std::to_string(port);
}

}  // namespace vantor
