// What a door costs at the limit, beside a reference door in C that does the
// same with one poll() (reference-door.c), run interleaved in one run: idle
// wake-ups and system calls, system calls and round trips per echoed key,
// exec to the first byte, peak memory, the writes of a screen file, and many
// nodes on two cores. Prints the table with the ratios and whether each goal
// is met; it asserts nothing. System calls are counted by strace when it is
// installed (otherwise those rows say n/a).
//
//   door-limits-bench [idle seconds (61)] [node counts (1,250)] [keys per node (50)]
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <vantor/platform.h>

#include "support/pty-caller.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A field of /proc/<pid>/status in kB or as a count ("VmHWM", "voluntary_ctxt_switches").
long StatusField(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = -1;
  while (in >> key) {
    if (key == name + ":") {
      in >> value;
      return value;
    }
    in.ignore(1 << 16, '\n');
  }
  return value;
}

// Wake-ups so far: every time the process was put back on a processor.
long WakeUps(pid_t pid) {
  return StatusField(pid, "voluntary_ctxt_switches") + StatusField(pid, "nonvoluntary_ctxt_switches");
}

// CPU seconds a process has run, to the nanosecond (/proc/<pid>/schedstat).
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds = 0;
  in >> nanoseconds;
  return nanoseconds / 1e9;
}

// Proportional set size in kB (shared pages divided among their users).
long PssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  while (in >> key) {
    if (key == "Pss:") {
      long value = 0;
      in >> value;
      return value;
    }
    in.ignore(1 << 16, '\n');
  }
  return -1;
}

bool HaveStrace() { return std::system("strace -V > /dev/null 2>&1") == 0; }

// strace counting the system calls of a running process until Stop.
class SyscallCounter {
 public:
  explicit SyscallCounter(pid_t target, const std::string& file) : file_(file) {
    pid_ = fork();
    if (pid_ == 0) {
      std::string pid = std::to_string(target);
      execlp("strace", "strace", "-qq", "-c", "-o", file.c_str(), "-p", pid.c_str(), nullptr);
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // attached
  }
  // Detaches; the calls counted (all, or of one name).
  void Stop() {
    kill(pid_, SIGINT);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  long Calls(const std::string& name = "total") const {
    std::ifstream in(file_);
    std::string row;
    while (std::getline(in, row)) {
      std::istringstream fields(row);
      std::vector<std::string> words;
      for (std::string word; fields >> word;) words.push_back(word);
      if (words.size() >= 5 && words.back() == name) return std::stol(words[3]);
    }
    return 0;
  }

 private:
  std::string file_;
  pid_t pid_ = -1;
};

// Reads from `fd` until `wanted` has come after what was there before; false
// after `seconds`. What follows it stays in `buffer`.
bool ReadUntil(int fd, std::string& buffer, const std::string& wanted, double seconds = 5) {
  auto start = Clock::now();
  for (;;) {
    size_t at = buffer.find(wanted);
    if (at != std::string::npos) {
      buffer.erase(0, at + wanted.size());
      return true;
    }
    double left = seconds - SecondsSince(start);
    if (left <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, int(left * 1000) + 1) <= 0) continue;
    char bytes[4096];
    ssize_t got = read(fd, bytes, sizeof bytes);
    if (got <= 0) return false;
    buffer.append(bytes, size_t(got));
  }
}

// Throws away what the sysop's terminal was sent.
void Discard(int fd) {
  char bytes[65536];
  while (fd >= 0) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0 || read(fd, bytes, sizeof bytes) <= 0) return;
  }
}

// The key number `n` and its echo: letters and Backspaces in turn, so the
// echo stays at one place however many keys are typed.
std::string Key(int n) { return n % 2 == 0 ? std::string(1, char('a' + (n / 2) % 26)) : "\b"; }
std::string Echo(int n) {
  return n % 2 == 0 ? "\x1b[2;12f\x1b[1;37;40m" + Key(n) : "\b \b";
}

struct Setup {
  ScratchDirectory scratch;
  std::string title;
  Setup() {
    scratch.Write("DOOR.SYS", FixtureBytes("core/DOOR.SYS"));
    title = ReadWholeFile(std::string(SLAMBO_DATA_DIR) + "/SLAMBO.ANS");
    scratch.Write("SLAMBO.ANS", title);
  }
};

// Ours (the framework's test door) or the reference, on a pty line, with or
// without a sysop's terminal named for it.
DoorLaunch Launch(Setup& setup, bool ours, bool sysop) {
  DoorLaunch launch;
  if (ours) {
    launch = TestDoorLaunch(setup.scratch, "DOOR.SYS");
  } else {
    launch.program = REFERENCE_DOOR_BIN;
    launch.arguments = {setup.scratch.path() + "/SLAMBO.ANS"};
    launch.directory = setup.scratch.path();
  }
  launch.line = DoorLaunch::Line::Com1Device;
  launch.sysopTerminal = sysop;
  return launch;
}

// A door started and answered up to its prompt.
struct Node {
  std::unique_ptr<DoorProcess> door;
  std::string buffer;
  double firstByteSeconds = 0;
  bool ok = false;
  int keys = 0;
  Node(Setup& setup, bool ours, bool sysop) {
    auto start = Clock::now();
    door = std::make_unique<DoorProcess>(Launch(setup, ours, sysop));
    int fd = door->caller().fd();
    if (!ReadUntil(fd, buffer, "\x1b[6n", 10)) return;
    firstByteSeconds = SecondsSince(start);
    door->caller().Send("\x1b[1;1R");
    ok = ReadUntil(fd, buffer, "Your name: ", 10);
  }
  // One key to its echo, in seconds (-1: no echo).
  double Type() {
    int fd = door->caller().fd();
    auto sent = Clock::now();
    door->caller().Send(Key(keys));
    bool echoed = ReadUntil(fd, buffer, Echo(keys));
    ++keys;
    Discard(door->sysop().fd());
    return echoed ? SecondsSince(sent) : -1;
  }
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t at = std::min(values.size() - 1, size_t(std::ceil(p * double(values.size())) - 1));
  return values[at];
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

// One row of the table.
struct Row {
  std::string what;
  std::string ours;
  std::string reference;
  std::string ratio;
  std::string goal;
};
std::vector<Row> rows;

std::string Number(double value, const char* format = "%.2f") {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Verdict(bool met, const std::string& goal) { return (met ? "met: " : "NOT met: ") + goal; }

// Idle: two windows, the first counting wake-ups untouched, the second
// counting system calls under strace.
void MeasureIdle(Setup& setup, double seconds, bool strace) {
  std::vector<std::unique_ptr<Node>> nodes;
  for (bool sysop : {false, true}) {
    for (bool ours : {true, false}) nodes.push_back(std::make_unique<Node>(setup, ours, sysop));
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  for (auto& node : nodes) Discard(node->door->sysop().fd());
  std::vector<long> before;
  for (auto& node : nodes) before.push_back(WakeUps(node->door->pid()));
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  std::vector<double> wakes;
  for (size_t i = 0; i < nodes.size(); ++i) {
    wakes.push_back(double(WakeUps(nodes[i]->door->pid()) - before[i]) / seconds);
  }
  std::vector<double> calls(nodes.size(), -1);
  if (strace) {
    std::vector<std::unique_ptr<SyscallCounter>> counters;
    for (size_t i = 0; i < nodes.size(); ++i) {
      counters.push_back(std::make_unique<SyscallCounter>(
          nodes[i]->door->pid(), setup.scratch.path() + "/idle-" + std::to_string(i) + ".strace"));
    }
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double spent = SecondsSince(start);
    for (size_t i = 0; i < nodes.size(); ++i) {
      counters[i]->Stop();
      calls[i] = double(counters[i]->Calls()) / spent;
    }
  }
  for (auto& node : nodes) Discard(node->door->sysop().fd());
  // nodes: ours, reference without a terminal, then with one.
  rows.push_back({"idle wake-ups per second, no sysop terminal / sysop terminal",
                  Number(wakes[0], "%.3f") + " / " + Number(wakes[2], "%.3f"),
                  Number(wakes[1], "%.3f") + " / " + Number(wakes[3], "%.3f"), "-",
                  Verdict(std::max(wakes[0], wakes[2]) <= 0.05, "at most 0.05")});
  if (strace) {
    rows.push_back({"idle system calls per second, no sysop terminal / sysop terminal",
                    Number(calls[0], "%.3f") + " / " + Number(calls[2], "%.3f"),
                    Number(calls[1], "%.3f") + " / " + Number(calls[3], "%.3f"), "-",
                    Verdict(calls[0] <= std::max(wakes[0], 1 / 30.0) * 12 &&
                                calls[2] <= std::max(wakes[2], 1 / 30.0) * 12,
                            "none between wake-ups (at most 12 per wake-up, for its tick)")});
  } else {
    rows.push_back({"idle system calls per second", "n/a", "n/a", "-", "strace not installed"});
  }
}

// Echo: round trips interleaved key by key over the four doors, then the
// system calls of a run of keys under strace, and the peak memory.
void MeasureEcho(Setup& setup, int keys, bool strace) {
  std::vector<std::unique_ptr<Node>> nodes;
  for (bool sysop : {false, true}) {
    for (bool ours : {true, false}) nodes.push_back(std::make_unique<Node>(setup, ours, sysop));
  }
  // Three rounds of keys interleaved door by door; each figure is the
  // median of the rounds' figures, each ratio the median of their ratios.
  constexpr int kRounds = 3;
  auto p99 = [](std::vector<double> values) { return Percentile(std::move(values), 0.99); };
  using Figure = double (*)(std::vector<double>);
  const std::pair<const char*, Figure> figures[] = {{"p50", Median}, {"p99", p99}};
  // [figure][door] per round, and [figure][with terminal] ratios per round.
  std::vector<double> perRound[2][4];
  std::vector<double> ratios[2][2];
  int lost = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::vector<double>> trips(nodes.size());
    for (int key = 0; key < keys; ++key) {
      for (size_t i = 0; i < nodes.size(); ++i) {
        double trip = nodes[i]->Type();
        if (trip < 0) {
          ++lost;
        } else {
          trips[i].push_back(trip * 1e6);
        }
      }
    }
    for (int f = 0; f < 2; ++f) {
      for (size_t i = 0; i < nodes.size(); ++i) perRound[f][i].push_back(figures[f].second(trips[i]));
      for (int t = 0; t < 2; ++t) ratios[f][t].push_back(perRound[f][2 * t].back() / perRound[f][2 * t + 1].back());
    }
  }
  for (int f = 0; f < 2; ++f) {
    double ratio0 = Median(ratios[f][0]);
    double ratio1 = Median(ratios[f][1]);
    rows.push_back({std::string("echo ") + figures[f].first + ", us, no sysop terminal / sysop terminal",
                    Number(Median(perRound[f][0]), "%.0f") + " / " + Number(Median(perRound[f][2]), "%.0f"),
                    Number(Median(perRound[f][1]), "%.0f") + " / " + Number(Median(perRound[f][3]), "%.0f"),
                    Number(ratio0) + " / " + Number(ratio1),
                    Verdict(ratio0 <= 1.1 && ratio1 <= 1.1, "at most 1.1")});
  }
  if (lost > 0) rows.push_back({"echoes missing or wrong", std::to_string(lost), "", "", "NOT met: none"});

  if (strace) {
    constexpr int kCountedKeys = 100;
    std::vector<double> perKey;
    for (size_t i = 0; i < nodes.size(); ++i) {
      SyscallCounter counter(nodes[i]->door->pid(),
                             setup.scratch.path() + "/echo-" + std::to_string(i) + ".strace");
      for (int key = 0; key < kCountedKeys; ++key) nodes[i]->Type();
      counter.Stop();
      perKey.push_back(double(counter.Calls()) / kCountedKeys);
    }
    double r0 = perKey[0] / perKey[1];
    double r1 = perKey[2] / perKey[3];
    rows.push_back({"system calls per echoed key, no sysop terminal / sysop terminal",
                    Number(perKey[0], "%.1f") + " / " + Number(perKey[2], "%.1f"),
                    Number(perKey[1], "%.1f") + " / " + Number(perKey[3], "%.1f"),
                    Number(r0, "%.1f") + " / " + Number(r1, "%.1f"),
                    Verdict(r0 <= 2 && r1 <= 2, "at most 2")});
  } else {
    rows.push_back({"system calls per echoed key", "n/a", "n/a", "-", "strace not installed"});
  }
  double oursMb = double(StatusField(nodes[0]->door->pid(), "VmHWM")) / 1024;
  double refMb = double(StatusField(nodes[1]->door->pid(), "VmHWM")) / 1024;
  rows.push_back({"peak RSS (VmHWM), MB", Number(oursMb, "%.1f"), Number(refMb, "%.1f"),
                  Number(oursMb / refMb, "%.1f"), Verdict(oursMb <= 2, "at most 2 MB")});
}

// Exec to the probe on the line, ours and the reference in turn; the
// median of the pairs' ratios.
void MeasureStart(Setup& setup, int rounds) {
  std::vector<double> ours;
  std::vector<double> ref;
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    Node a(setup, true, false);
    Node b(setup, false, false);
    ours.push_back(a.firstByteSeconds * 1000);
    ref.push_back(b.firstByteSeconds * 1000);
    ratios.push_back(a.firstByteSeconds / b.firstByteSeconds);
  }
  double ratio = Median(ratios);
  rows.push_back({"exec to first byte on the line, ms", Number(Median(ours)), Number(Median(ref)),
                  Number(ratio), Verdict(ratio <= 1.3, "at most 1.3")});
}

// The game's title screen file (2 kB): writes on the line from the probe's
// reply to the prompt, under strace from exec.
long TitleWrites(Setup& setup, bool ours) {
  std::string trace = setup.scratch.path() + (ours ? "/title-ours.strace" : "/title-ref.strace");
  DoorLaunch launch;
  std::string program;
  std::vector<std::string> arguments;
  if (ours) {
    const std::string game = setup.scratch.path() + "/game";
    MakeDirectory(game);
    for (const char* name : {"SLAMBO.ANS", "SLAMBO.ASC", "INSTRUCT.ANS", "INSTRUCT.ASC"}) {
      WriteWholeFile(game + "/" + name, ReadWholeFile(std::string(SLAMBO_DATA_DIR) + "/" + name));
    }
    WriteWholeFile(game + "/COMMENT.DAT",
                   ReadWholeFile(std::string(SLAMBO_GAME_FILES_DIR) + "/COMMENT.DAT"));
    WriteWholeFile(game + "/slambo.cfg", "DOOR.SYS\r\nHarbor BBS\r\nSam\r\nSysop\r\nCHAMPS.ANS\r\n"
                                         "CHAMPS.ASC\r\nN\r\n0\r\n10\r\nY\r\n");
    WriteWholeFile(game + "/DOOR.SYS", FixtureBytes("core/DOOR.SYS"));
    launch.directory = game;
    program = SLAMBO_BIN;
    arguments = {"slambo.cfg"};
  } else {
    launch.directory = setup.scratch.path();
    program = REFERENCE_DOOR_BIN;
    arguments = {setup.scratch.path() + "/SLAMBO.ANS"};
  }
  launch.program = "/usr/bin/strace";
  launch.arguments = {"-qq", "-e", "trace=write", "-e", "signal=none", "-o", trace, program};
  launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
  launch.line = DoorLaunch::Line::Com1Device;
  DoorProcess door(launch);
  std::string buffer;
  if (!ReadUntil(door.caller().fd(), buffer, "\x1b[6n", 10)) return -1;
  door.caller().Send("\x1b[1;1R");
  if (!ReadUntil(door.caller().fd(), buffer, ours ? "to Exit" : "Your name: ", 10)) return -1;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The writes to the descriptor the probe went to, after the probe.
  std::ifstream in(trace);
  std::string row;
  std::string lineFd;
  long writes = 0;
  while (std::getline(in, row)) {
    if (row.rfind("write(", 0) != 0) continue;
    std::string fd = row.substr(6, row.find(',') - 6);
    if (lineFd.empty()) {
      if (row.find("\\33[6n") != std::string::npos) lineFd = fd;
      continue;
    }
    if (fd == lineFd) ++writes;
  }
  return writes;
}

void MeasureTitle(Setup& setup, bool strace) {
  if (!strace) {
    rows.push_back({"writes for the 2 kB title screen file", "n/a", "n/a", "-", "strace not installed"});
    return;
  }
  long ours = TitleWrites(setup, true);
  long ref = TitleWrites(setup, false);
  rows.push_back({"writes from the probe's reply to the title's prompt (2 kB screen file)",
                  std::to_string(ours), std::to_string(ref), Number(double(ours) / double(ref), "%.0f"),
                  Verdict(ours >= 1 && ours <= 1, "one write for the page")});
}

// Many nodes on processors 0 and 1, each typed at 5 keys per second.
struct ManyNodes {
  double p99Ms = 0;
  double cpuMsPerSecond = 0;  // per node
  double pssKb = 0;           // per node
  int wrong = 0;              // echoes lost, late beyond 5 s or out of order
  int typed = 0;
};

ManyNodes MeasureNodes(Setup& setup, bool ours, int count, int keysEach) {
  ManyNodes result;
  std::vector<std::unique_ptr<Node>> nodes;
  cpu_set_t two;
  CPU_ZERO(&two);
  CPU_SET(0, &two);
  CPU_SET(1, &two);
  for (int i = 0; i < count; ++i) {
    nodes.push_back(std::make_unique<Node>(setup, ours, false));
    sched_setaffinity(nodes.back()->door->pid(), sizeof two, &two);
    if (!nodes.back()->ok) ++result.wrong;
  }
  constexpr double kKeySeconds = 0.2;
  std::vector<double> cpuBefore;
  for (auto& node : nodes) cpuBefore.push_back(CpuSeconds(node->door->pid()));
  auto start = Clock::now();
  std::vector<Clock::time_point> sent(nodes.size());
  std::vector<bool> waiting(nodes.size(), false);
  std::vector<double> due(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) due[i] = kKeySeconds * double(i) / double(nodes.size());
  std::vector<double> trips;
  int done = 0;
  std::vector<pollfd> fds(nodes.size());
  while (done < count && SecondsSince(start) < keysEach * kKeySeconds + 10) {
    double now = SecondsSince(start);
    double next = 1;
    for (size_t i = 0; i < nodes.size(); ++i) {
      Node& node = *nodes[i];
      if (!waiting[i] && node.keys < keysEach && now >= due[i]) {
        sent[i] = Clock::now();
        node.door->caller().Send(Key(node.keys));
        waiting[i] = true;
        due[i] += kKeySeconds;
      }
      if (!waiting[i] && node.keys < keysEach) next = std::min(next, due[i] - now);
      fds[i] = pollfd{node.door->caller().fd(), short(waiting[i] ? POLLIN : 0), 0};
    }
    if (poll(fds.data(), fds.size(), int(std::max(0.0, next) * 1000)) <= 0) continue;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      Node& node = *nodes[i];
      char bytes[4096];
      ssize_t got = read(fds[i].fd, bytes, sizeof bytes);
      if (got <= 0) continue;
      node.buffer.append(bytes, size_t(got));
      std::string echo = Echo(node.keys);
      if (node.buffer.size() < echo.size()) continue;
      if (node.buffer.compare(0, echo.size(), echo) != 0) ++result.wrong;
      trips.push_back(SecondsSince(sent[i]) * 1000);
      node.buffer.erase(0, echo.size());
      waiting[i] = false;
      ++result.typed;
      if (++node.keys == keysEach) ++done;
    }
  }
  double spent = SecondsSince(start);
  double cpu = 0;
  double pss = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    cpu += CpuSeconds(nodes[i]->door->pid()) - cpuBefore[i];
    pss += double(PssKb(nodes[i]->door->pid()));
  }
  result.wrong += count * keysEach - result.typed;
  result.p99Ms = Percentile(trips, 0.99);
  result.cpuMsPerSecond = 1000 * cpu / spent / count;
  result.pssKb = pss / count;
  return result;
}

std::vector<int> NodeCounts(const char* text) {
  std::vector<int> counts;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) counts.push_back(std::atoi(item.c_str()));
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  double idleSeconds = argc > 1 ? std::atof(argv[1]) : 61;
  std::vector<int> nodeCounts = NodeCounts(argc > 2 ? argv[2] : "1,250");
  int keysEach = argc > 3 ? std::atoi(argv[3]) : 50;
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  signal(SIGPIPE, SIG_IGN);
  // The benchmark keeps off the two processors the nodes get.
  cpu_set_t rest;
  CPU_ZERO(&rest);
  long processors = sysconf(_SC_NPROCESSORS_ONLN);
  for (long cpu = 2; cpu < processors; ++cpu) CPU_SET(cpu, &rest);
  if (processors > 2) sched_setaffinity(0, sizeof rest, &rest);

  bool strace = HaveStrace();
  Setup setup;
  std::fprintf(stderr, "start-up...\n");
  MeasureStart(setup, 31);
  std::fprintf(stderr, "title...\n");
  MeasureTitle(setup, strace);
  std::fprintf(stderr, "echo...\n");
  MeasureEcho(setup, 300, strace);
  std::fprintf(stderr, "idle (%.0f s twice)...\n", idleSeconds);
  MeasureIdle(setup, idleSeconds, strace);
  for (int count : nodeCounts) {
    std::fprintf(stderr, "%d nodes...\n", count);
    ManyNodes ours = MeasureNodes(setup, true, count, keysEach);
    ManyNodes ref = MeasureNodes(setup, false, count, keysEach);
    std::string at = " at " + std::to_string(count) + " nodes on 2 cores, 5 keys/s each";
    // The goals are set for 250 nodes; the other counts show how it grows.
    bool judged = count == 250;
    std::string wrong = " (" + std::to_string(ours.wrong) + " wrong)";
    rows.push_back({"echo p99, ms" + at, Number(ours.p99Ms), Number(ref.p99Ms),
                    Number(ours.p99Ms / ref.p99Ms),
                    judged ? Verdict(ours.p99Ms < 5 && ours.wrong == 0,
                                     "under 5 ms, nothing lost or reordered" + wrong)
                           : Verdict(ours.wrong == 0, "nothing lost or reordered" + wrong)});
    double ratio = ours.cpuMsPerSecond / ref.cpuMsPerSecond;
    rows.push_back({"CPU per node, ms/s" + at, Number(ours.cpuMsPerSecond, "%.3f"),
                    Number(ref.cpuMsPerSecond, "%.3f"), Number(ratio),
                    judged ? Verdict(ratio <= 1.3, "at most 1.3") : "-"});
    rows.push_back({"memory per node (PSS), kB" + at, Number(ours.pssKb, "%.0f"),
                    Number(ref.pssKb, "%.0f"), Number(ours.pssKb / ref.pssKb), "-"});
  }

  std::printf("| | ours | reference | ratio | goal |\n|---|---|---|---|---|\n");
  for (const Row& row : rows) {
    std::printf("| %s | %s | %s | %s | %s |\n", row.what.c_str(), row.ours.c_str(),
                row.reference.c_str(), row.ratio.c_str(), row.goal.c_str());
  }
  return 0;
}
