// How a caller's Esc and the key after it arrive at the door, on the three
// kinds of line a BBS hands over: a pty, a socketpair and a TCP loopback
// connection (with and without Nagle's algorithm on the sending side).
//
// An Alt key is one write of ESC and its character. A BBS terminal that
// holds a lone Esc back sends it just before the next key, about 4 ms
// earlier, in a write of its own. A relay that passes bytes one by one
// writes an Alt key as two writes with no pause. For each form the door's
// side waits in poll() as GetInput does, reads what has arrived, and counts
// the reads it took to get both bytes; "busy" runs have the door look 10 ms
// late, as after drawing a screen. The figures say whether "ESC and its
// character in one read" can tell an Alt key from Esc and a key. Then the
// test door itself, on a pty, is sent held Escs and Alt keys at its name
// prompt: the name it greets says how many of the keys after a held Esc
// were typed and how many Alt keys were not.
//
// escape-arrival-bench [trials]   (default 300 per form and line)
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/pty-caller.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

namespace {

using Clock = std::chrono::steady_clock;

// The two ends of one line: the caller writes, the door reads.
struct LineEnds {
  int caller = -1;
  int door = -1;
};

void CloseEnds(LineEnds& ends) {
  if (ends.caller >= 0) close(ends.caller);
  if (ends.door >= 0) close(ends.door);
  ends = LineEnds{};
}

LineEnds OpenPty() {
  LineEnds ends;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::exit(1);
  termios mode{};
  tcgetattr(slave, &mode);
  cfmakeraw(&mode);
  tcsetattr(slave, TCSANOW, &mode);  // the door's raw mode
  ends.caller = master;
  ends.door = slave;
  return ends;
}

LineEnds OpenSocketPair() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::exit(1);
  return LineEnds{pair[0], pair[1]};
}

LineEnds OpenTcp(bool noDelay) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::exit(1);
  }
  int caller = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::exit(1);
  int door = accept(listener, nullptr, nullptr);
  close(listener);
  int on = noDelay ? 1 : 0;
  setsockopt(caller, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return LineEnds{caller, door};
}

// How the caller sends ESC and the key: the pause between the two writes
// (negative: one write of both).
struct SendForm {
  const char* name;
  int pauseMicroseconds;
  bool busyDoor;  // the door looks 10 ms after the line became ready
};

constexpr SendForm kForms[] = {
    {"Alt key (one write)", -1, false},
    {"ESC, then key 0 ms later (two writes)", 0, false},
    {"ESC, then key 1 ms later", 1000, false},
    {"ESC, then key 4 ms later (held Esc)", 4000, false},
    {"held Esc, door busy 10 ms", 4000, true},
};

struct Tally {
  int oneRead = 0;
  int twoReads = 0;
  std::vector<double> gapsMs;  // between the two reads, when two
};

// One trial: the caller sends, the door waits and reads until both bytes
// are in. Returns the reads it took, and the gap between the first two.
int RunTrial(const LineEnds& ends, const SendForm& form, double& gapMs) {
  std::thread caller([&] {
    if (form.pauseMicroseconds < 0) {
      (void)!write(ends.caller, "\x1bx", 2);
      return;
    }
    (void)!write(ends.caller, "\x1b", 1);
    if (form.pauseMicroseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(form.pauseMicroseconds));
    (void)!write(ends.caller, "1", 1);
  });
  int got = 0, reads = 0;
  Clock::time_point first{};
  while (got < 2) {
    pollfd ready{ends.door, POLLIN, 0};
    poll(&ready, 1, 1000);
    if (form.busyDoor) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    char buffer[16];
    ssize_t n = read(ends.door, buffer, sizeof buffer);
    if (n <= 0) break;
    if (reads == 0) first = Clock::now();
    if (reads == 1) gapMs = std::chrono::duration<double, std::milli>(Clock::now() - first).count();
    ++reads;
    got += int(n);
  }
  caller.join();
  return reads;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// The test door's name prompt takes 30 characters: per call, 25 keys after
// a held Esc ('a') and 4 Alt keys (ESC 'b' in one write).
struct DoorTally {
  int heldTyped = 0, heldSent = 0;
  int altTyped = 0, altSent = 0;
};

void RunDoorCall(DoorTally& tally) {
  ScratchDirectory scratch;
  scratch.Write("DOOR.SYS", FixtureBytes("core/DOOR.SYS"));
  DoorProcess door(TestDoorLaunch(scratch, "DOOR.SYS"));
  PtyEnd& line = door.caller();
  if (!line.WaitFor("\x1b[6n")) return;
  line.Send("\x1b[12;40R");
  if (!line.WaitFor("Your name: ")) return;
  for (int i = 0; i < 25; ++i) {
    line.Send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    line.Send("a");
    line.Drain(0.06);  // past the escape time: the next Esc starts afresh
    ++tally.heldSent;
  }
  for (int i = 0; i < 4; ++i) {
    line.Send("\x1b" "b");
    line.Drain(0.06);
    ++tally.altSent;
  }
  line.Mark();
  line.Send("\r");
  if (!line.WaitFor("Leave with")) return;
  std::string since = line.SinceMark();
  size_t hello = since.find("Hello, ");
  size_t end = since.find('\r', hello);
  if (hello == std::string::npos || end == std::string::npos) return;
  std::string name = since.substr(hello + 7, end - hello - 7);
  tally.heldTyped += int(std::count(name.begin(), name.end(), 'a'));
  tally.altTyped += int(std::count(name.begin(), name.end(), 'b'));
  line.Send("N");
  door.WaitExit();
}

}  // namespace

int main(int argc, char** argv) {
  int trials = argc > 1 ? std::atoi(argv[1]) : 300;
  struct LineKind {
    const char* name;
    std::function<LineEnds()> open;
  };
  const LineKind lines[] = {
      {"pty", OpenPty},
      {"socketpair", OpenSocketPair},
      {"TCP loopback, Nagle on", [] { return OpenTcp(false); }},
      {"TCP loopback, TCP_NODELAY", [] { return OpenTcp(true); }},
  };
  std::printf("%d trials per form and line; reads the door took for ESC and its key\n", trials);
  for (const LineKind& kind : lines) {
    std::printf("\n%s\n", kind.name);
    for (const SendForm& form : kForms) {
      LineEnds ends = kind.open();
      Tally tally;
      for (int i = 0; i < trials; ++i) {
        double gap = 0;
        int reads = RunTrial(ends, form, gap);
        if (reads == 1) ++tally.oneRead;
        if (reads >= 2) {
          ++tally.twoReads;
          tally.gapsMs.push_back(gap);
        }
      }
      CloseEnds(ends);
      std::printf("  %-40s one read %4d  two reads %4d", form.name, tally.oneRead, tally.twoReads);
      if (!tally.gapsMs.empty()) {
        std::printf("  gap ms min %.2f median %.2f max %.2f", Percentile(tally.gapsMs, 0),
                    Percentile(tally.gapsMs, 0.5), Percentile(tally.gapsMs, 1.0));
      }
      std::printf("\n");
    }
  }
  int calls = std::max(1, trials / 25);
  DoorTally door;
  for (int i = 0; i < calls; ++i) RunDoorCall(door);
  std::printf("\nthe test door on a pty, %d calls\n", calls);
  std::printf("  key 4 ms after a held Esc typed: %d of %d\n", door.heldTyped, door.heldSent);
  std::printf("  Alt key (one write) typed as its letter: %d of %d\n", door.altTyped, door.altSent);
  return 0;
}
