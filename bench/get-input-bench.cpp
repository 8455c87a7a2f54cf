// GetInput on a real line: the CPU time a door uses while it idles 10 s
// waiting for its caller, and the round trip from a byte the caller sends
// to its echo. Runs the test door on a pty (VANTOR_COM1) and reports
// figures; it asserts nothing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/pty-caller.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

namespace {

// User plus system CPU seconds the process has used (from /proc).
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double Seconds(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double>(span).count();
}

}  // namespace

int main() {
  ScratchDirectory scratch;
  scratch.Write("door.sys", FixtureBytes("core/DOOR.SYS"));
  DoorLaunch launch = TestDoorLaunch(scratch, "DOOR.SYS");
  launch.line = DoorLaunch::Line::Com1Device;
  DoorProcess door(launch);
  PtyEnd& caller = door.caller();
  if (!caller.WaitFor("\x1b[6n")) {
    std::fprintf(stderr, "the door did not probe the terminal\n");
    return 1;
  }
  caller.Send("\x1b[1;1R");
  if (!caller.WaitFor("Your name: ")) {
    std::fprintf(stderr, "the door did not ask for a name\n");
    return 1;
  }

  // Idle: the door waits in GetInput with nothing arriving.
  constexpr double kIdleSeconds = 10;
  double cpuBefore = CpuSeconds(door.pid());
  caller.Drain(kIdleSeconds);
  double idleCpu = CpuSeconds(door.pid()) - cpuBefore;
  std::printf("GetInput idle on a pty line: %.3f CPU seconds in %.0f s (%.2f%%)\n", idleCpu,
              kIdleSeconds, 100 * idleCpu / kIdleSeconds);

  // Round trip: one byte out, until its echo (the cursor sequence, colour and
  // the character) has come back.
  std::vector<double> trips;
  const std::string letters = "abcdefghijklmnopqrstuvwxy";  // 25 of the 30 GetInput takes
  for (size_t i = 0; i < letters.size(); ++i) {
    char letter = letters[i];
    // The echo of the i-th character stands at row 2, column 12 + i.
    std::string echo = "\x1b[2;" + std::to_string(12 + i) + "f\x1b[1;37;40m" + letter;
    auto sent = std::chrono::steady_clock::now();
    caller.Send(std::string(1, letter));
    if (!caller.WaitFor(echo, 5)) {
      std::fprintf(stderr, "no echo of %c\n", letter);
      return 1;
    }
    trips.push_back(Seconds(std::chrono::steady_clock::now() - sent));
  }
  std::sort(trips.begin(), trips.end());
  double total = 0;
  for (double trip : trips) total += trip;
  std::printf(
      "byte to echo over the pty: median %.3f ms, mean %.3f ms, worst %.3f ms (%zu bytes)\n",
      1000 * trips[trips.size() / 2], 1000 * total / double(trips.size()), 1000 * trips.back(),
      trips.size());

  caller.Send("\r");
  caller.WaitFor("Leave with (Y/N/G): ");
  caller.Send("N");
  int status = door.WaitExit();
  std::printf("door ended with status %d\n", status);
  return status == 0 ? 0 : 1;
}
