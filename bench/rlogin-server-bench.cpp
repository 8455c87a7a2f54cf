// The door server at 250 callers: for each caller in turn, the time from
// connecting (or, under a BBS, from starting the door) to the title screen,
// while the callers before it stay at their title screens; then the memory
// each door takes with all 250 in. Once through systemd-socket-activate
// with `slambo --rlogin`, one door per connection as the socket unit starts
// them, and once for the door started by a BBS on a pty with DOOR.SYS.
// Memory is the proportional share (PSS: pages shared by the doors, such as
// the program's text, divided among them) and the resident size (RSS).
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/rlogin-server.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

namespace {

constexpr const char* kTitlePrompt = "> to Exit";

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Kilobytes of a field ("Pss:", "Rss:") of /proc/PID/smaps_rollup.
long RollupKilobytes(pid_t pid, const std::string& field) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string name;
  long value = 0;
  std::string unit;
  while (rollup >> name) {
    if (name == field) {
      rollup >> value;
      return value;
    }
  }
  return 0;
}

// The ANSI probe answered, the title awaited; false when it did not come.
bool ReachTitle(PtyEnd& line) {
  if (!line.WaitFor("\x1b[6n", 30)) return false;
  line.Send("\x1b[1;1R");
  return line.WaitFor(kTitlePrompt, 30);
}

struct Figures {
  std::vector<double> milliseconds;
  long pssKilobytes = 0;
  long rssKilobytes = 0;
  int doors = 0;
};

void Report(const char* what, Figures figures) {
  std::vector<double>& times = figures.milliseconds;
  std::sort(times.begin(), times.end());
  auto at = [&](double share) { return times[std::min(times.size() - 1, size_t(share * double(times.size())))]; };
  std::printf("%-44s %4zu callers: to the title median %6.1f ms, 95%% %6.1f ms, slowest %6.1f ms; "
              "per door PSS %5ld KiB, RSS %5ld KiB\n",
              what, times.size(), at(0.5), at(0.95), times.back(),
              figures.doors ? figures.pssKilobytes / figures.doors : 0,
              figures.doors ? figures.rssKilobytes / figures.doors : 0);
}

Figures SocketActivation(int callers) {
  ScratchDirectory folder;
  WriteSlamboGameFiles(folder);
  std::string config = "sysop = Sam Sysop\nsettings = CHAMPS.ANS, CHAMPS.ASC, Y, 0, 10, Y\n[HARBOR]\n"
                       "bbs = Harbor BBS\n";
  RloginServer server(folder, config);
  Figures figures;
  std::vector<PtyEnd> lines;
  for (int i = 0; i < callers; ++i) {
    double start = Now();
    lines.push_back(server.Send(RloginServer::StartUp("bbs", "[HARBOR]Caller " + std::to_string(i))));
    if (!ReachTitle(lines.back())) {
      std::fprintf(stderr, "caller %d reached no title: %s\n", i, server.Log().c_str());
      std::exit(1);
    }
    figures.milliseconds.push_back((Now() - start) * 1000);
  }
  for (pid_t pid : server.DoorPids()) {
    figures.pssKilobytes += RollupKilobytes(pid, "Pss:");
    figures.rssKilobytes += RollupKilobytes(pid, "Rss:");
    ++figures.doors;
  }
  for (PtyEnd& line : lines) line.Close();
  server.WaitUntilNoDoorRuns(60);
  return figures;
}

Figures StartedByBbs(int callers) {
  ScratchDirectory folder;
  const DoorLaunch launch = SlamboLaunch(folder, CrLfJoined(DoorSysLines()));
  Figures figures;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  for (int i = 0; i < callers; ++i) {
    double start = Now();
    doors.push_back(std::make_unique<DoorProcess>(launch));
    if (!ReachTitle(doors.back()->caller())) {
      std::fprintf(stderr, "door %d reached no title: %s\n", i, doors.back()->Stderr().c_str());
      std::exit(1);
    }
    figures.milliseconds.push_back((Now() - start) * 1000);
  }
  for (const auto& door : doors) {
    figures.pssKilobytes += RollupKilobytes(door->pid(), "Pss:");
    figures.rssKilobytes += RollupKilobytes(door->pid(), "Rss:");
    ++figures.doors;
  }
  for (const auto& door : doors) door->HangUp();
  for (const auto& door : doors) door->WaitExit();
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const int callers = argc > 1 ? std::atoi(argv[1]) : 250;
  Report("door server (systemd-socket-activate, RLogin)", SocketActivation(callers));
  Report("door started by a BBS (pty, DOOR.SYS)", StartedByBbs(callers));
  return 0;
}
