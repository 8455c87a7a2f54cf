// What the game costs at the limit, beside a reference door in C that does
// the same with one poll() (reference-door.c), and the framework's test door
// as a second column: exec to the first byte and to the title (timed from a
// small C launcher with posix_spawn), CPU to the prompt, system calls from
// exec to the probe, a start on a board of many players, the writes of the
// title, idle wake-ups and system calls, round trips and system calls per
// echoed key, peak memory, and many nodes on two cores. The game waits at
// its alias prompt, as a new caller would; the others at their name prompt.
// Every row runs the doors interleaved in one run. Prints the table with the
// ratios and whether each goal is met; it asserts nothing. System calls are
// counted by strace when it is installed (otherwise those rows say n/a).
//
//   door-limits-bench [--idle SECONDS (120)] [--nodes COUNTS (1,250)]
//                     [--keys PER-NODE (50)] [--players COUNT (10000)]
//                     [--starts PAIRS (31)] [--cpus LIST] [--game PROGRAM]
//                     [--reference PROGRAM]
//
//                     [--rows start,board,board-after-play,traced,echo,idle,nodes (all)]
//
// --game measures another build of the game (an older one, to compare),
// --reference another build of the reference (linked dynamically, say);
// --rows runs only the rows named (a quick look at one change).
// It runs on the processors it is given (taskset, or --cpus 4-7,9): the
// nodes get the first two, the benchmark itself the others (all of them
// when there are only two).
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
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

#include "support/program-run.h"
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

// The three doors measured: the game, the reference, the test door.
enum class Door { Game, Reference, Test };

// How a caller takes a door from its probe to the prompt it then waits at:
// each text and the key sent on it, the prompt, and where the echo of a key
// typed there goes (the cursor and the colour before the character).
struct Script {
  std::vector<std::pair<std::string, std::string>> steps;
  std::string titleEnd;  // the last text of the title screen
  std::string prompt;
  std::string echoAt;
};

// The game measured: the one built beside the benchmark unless --game names another.
std::string gameProgram = SLAMBO_BIN;
std::string referenceProgram = REFERENCE_DOOR_BIN;

const std::string kProbe = "\x1b[6n";
const std::string kProbeReply = "\x1b[1;1R";

Script ScriptOf(Door door) {
  if (door == Door::Game) {
    return {{{kProbe, kProbeReply},
             {"to Exit", "\r"},
             {"<Q>uit) ", "N"},
             {"<y/N> : ", "N"},
             {"ALIAS? (y/N) ", "Y"}},
            "to Exit",
            "Please enter your ALIAS : ",
            "\x1b[7;27f\x1b[1;37;40m"};
  }
  return {{{kProbe, kProbeReply}}, "Your name: ", "Your name: ", "\x1b[2;12f\x1b[1;37;40m"};
}

// The key number `n` and its echo: letters and Backspaces in turn, so the
// echo stays at one place however many keys are typed.
std::string Key(int n) { return n % 2 == 0 ? std::string(1, char('a' + (n / 2) % 26)) : "\b"; }
std::string Echo(const Script& script, int n) { return n % 2 == 0 ? script.echoAt + Key(n) : "\b \b"; }

// A game folder: the shipped screens and comments, DOOR.SYS and slambo.cfg
// (plays not logged, level 10 to play).
// The game's folder; its drop file beside it, or in `nodeFolder` (a BBS's
// node folder, as on a board) when one is named.
void MakeGameFolder(const std::string& folder, const std::string& nodeFolder = "") {
  MakeDirectory(folder);
  for (const char* name : {"SLAMBO.ANS", "SLAMBO.ASC", "INSTRUCT.ANS", "INSTRUCT.ASC"}) {
    WriteWholeFile(folder + "/" + name, ReadWholeFile(std::string(SLAMBO_DATA_DIR) + "/" + name));
  }
  WriteWholeFile(folder + "/COMMENT.DAT", ReadWholeFile(std::string(SLAMBO_GAME_FILES_DIR) + "/COMMENT.DAT"));
  const std::string dropFile = nodeFolder.empty() ? "DOOR.SYS" : nodeFolder + "/DOOR.SYS";
  WriteWholeFile(folder + "/slambo.cfg", CrLfJoined({dropFile, "Harbor BBS", "Sam", "Sysop", "CHAMPS.ANS",
                                                     "CHAMPS.ASC", "N", "0", "10", "Y"}));
  if (!nodeFolder.empty() && !IsDirectory(nodeFolder)) MakeDirectory(nodeFolder);
  WriteWholeFile(nodeFolder.empty() ? folder + "/DOOR.SYS" : dropFile, FixtureBytes("core/DOOR.SYS"));
}

struct Setup {
  ScratchDirectory scratch;
  std::string title;
  std::string game;   // the game's folder
  std::string board;  // the game's folder on a board of many players
  std::string emptyBoard;  // the same with no players, laid out as the board
  // Each folder's configuration for new players of another node (their
  // drop file in its own node folder), who play before a start.
  static constexpr const char* kNewcomerConfig = "newcomer.cfg";
  std::string test;   // the test door's folder
  explicit Setup(int players) {
    title = ReadWholeFile(std::string(SLAMBO_DATA_DIR) + "/SLAMBO.ANS");
    scratch.Write("SLAMBO.ANS", title);
    game = scratch.path() + "/game";
    MakeGameFolder(game);
    test = scratch.path() + "/test";
    MakeDirectory(test);
    WriteWholeFile(test + "/DOOR.SYS", FixtureBytes("core/DOOR.SYS"));
    WriteWholeFile(test + "/slambo.cfg", CrLfJoined({"DOOR.SYS", "Harbor BBS", "Jane", "Doe"}));
    // Players who have played (a player file each) and as many
    // configuration files of other nodes and doors beside the game's.
    // On a board the drop file is in the BBS's node folder, not the door's.
    board = scratch.path() + "/board";
    MakeGameFolder(board, scratch.path() + "/node1");
    MakeDirectory(board + "/USERS");
    emptyBoard = scratch.path() + "/empty-board";
    MakeGameFolder(emptyBoard, scratch.path() + "/node2");
    MakeDirectory(emptyBoard + "/USERS");
    for (const std::string& folder : {board, emptyBoard}) {
      const std::string node = folder + "-newcomers";
      MakeDirectory(node);
      WriteWholeFile(folder + "/" + kNewcomerConfig,
                     CrLfJoined({node + "/DOOR.SYS", "Harbor BBS", "Sam", "Sysop", "CHAMPS.ANS", "CHAMPS.ASC", "N",
                                 "0", "10", "Y"}));
    }
    const std::string config = ReadWholeFile(board + "/slambo.cfg");
    for (int i = 0; i < players; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "P%07d", i);
      WriteWholeFile(board + "/USERS/" + key + ".USR", "\"Player " + std::to_string(i) + "\",\"25\",\"185\",\"6'\"\r\n");
      WriteWholeFile(board + "/NODE" + std::to_string(i) + ".CFG", config);
    }
    // Folders last changed a minute ago, as on a board between two calls.
    timespec then[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    utimensat(AT_FDCWD, board.c_str(), then, 0);
    utimensat(AT_FDCWD, (board + "/USERS").c_str(), then, 0);
    utimensat(AT_FDCWD, emptyBoard.c_str(), then, 0);
    utimensat(AT_FDCWD, (emptyBoard + "/USERS").c_str(), then, 0);
  }
  const std::string& Folder(Door door) const { return door == Door::Test ? test : game; }
};

// A door on a pty line, with or without a sysop's terminal named for it.
DoorLaunch Launch(const Setup& setup, Door door, bool sysop) {
  DoorLaunch launch;
  if (door == Door::Reference) {
    launch.program = referenceProgram;
    launch.arguments = {setup.scratch.path() + "/SLAMBO.ANS"};
    launch.directory = setup.scratch.path();
  } else {
    launch.program = door == Door::Game ? gameProgram : TEST_DOOR_BIN;
    launch.arguments = {"slambo.cfg"};
    launch.directory = setup.Folder(door);
  }
  launch.line = DoorLaunch::Line::Com1Device;
  launch.sysopTerminal = sysop;
  return launch;
}

// A door started and taken to its prompt.
struct Node {
  Script script;
  std::unique_ptr<DoorProcess> door;
  std::string buffer;
  bool ok = false;
  int keys = 0;
  Node(const Setup& setup, Door kind, bool sysop) : Node(setup, kind, sysop, ScriptOf(kind)) {}
  Node(const Setup& setup, Door kind, bool sysop, Script taken) : script(std::move(taken)) {
    door = std::make_unique<DoorProcess>(Launch(setup, kind, sysop));
    int fd = door->caller().fd();
    for (const auto& [text, key] : script.steps) {
      if (!ReadUntil(fd, buffer, text, 10)) return;
      Discard(door->sysop().fd());
      door->caller().Send(key);
    }
    ok = ReadUntil(fd, buffer, script.prompt, 10);
    Discard(door->sysop().fd());
  }
  // One key to its echo, in seconds (-1: no echo).
  double Type() {
    int fd = door->caller().fd();
    auto sent = Clock::now();
    door->caller().Send(Key(keys));
    bool echoed = ReadUntil(fd, buffer, Echo(script, keys));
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

// One row of the table: the game, the reference, their ratio, the goal, and
// the test door where it says something.
struct Row {
  std::string what;
  std::string ours;
  std::string reference;
  std::string ratio;
  std::string goal;
  std::string test = "";
};
std::vector<Row> rows;

std::string Number(double value, const char* format = "%.2f") {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Verdict(bool met, const std::string& goal) { return (met ? "met: " : "NOT met: ") + goal; }

// ---------------------------------------------------------------------------
// Start-up, from the launcher

// One start timed by the launcher in `folder`: the first byte and then each
// text of the script (microseconds since the spawn and of CPU); empty when
// one was lost.
struct StartTimes {
  std::vector<double> elapsedUs;
  std::vector<double> cpuUs;
};

StartTimes TimeStart(const Setup& setup, Door door, const std::string& folder) {
  Script script = ScriptOf(door);
  std::vector<std::string> arguments = {folder};
  if (door == Door::Reference) {
    arguments.insert(arguments.end(), {referenceProgram, setup.scratch.path() + "/SLAMBO.ANS"});
  } else {
    arguments.insert(arguments.end(), {door == Door::Game ? gameProgram : TEST_DOOR_BIN, "slambo.cfg"});
  }
  arguments.push_back("--");
  for (const auto& [text, key] : script.steps) arguments.insert(arguments.end(), {text, key});
  arguments.push_back(script.prompt);
  ProgramRun run = RunProgram(START_TIMER_BIN, arguments);
  StartTimes times;
  std::istringstream in(run.out);
  for (double elapsed = 0, cpu = 0; in >> elapsed >> cpu;) {
    times.elapsedUs.push_back(elapsed);
    times.cpuUs.push_back(cpu);
  }
  if (times.elapsedUs.size() != script.steps.size() + 2) times = {};
  return times;
}

// The figures of one door's starts: exec to the first byte, to the end of
// the title, and the CPU to the prompt, in ms.
struct StartFigures {
  std::vector<double> firstByte, title, cpuToPrompt;
  int lost = 0;
  void Add(const Script& script, const StartTimes& times) {
    if (times.elapsedUs.empty()) {
      ++lost;
      return;
    }
    firstByte.push_back(times.elapsedUs[0] / 1000);
    // The title has ended when the text after it came (the reference and
    // the test door send their prompt with it).
    size_t titleAt = 1;
    while (titleAt < script.steps.size() && script.steps[titleAt - 1].first != script.titleEnd) ++titleAt;
    if (script.steps[titleAt - 1].first != script.titleEnd) titleAt = script.steps.size() + 1;
    title.push_back(times.elapsedUs[titleAt] / 1000);
    cpuToPrompt.push_back(times.cpuUs.back() / 1000);
  }
};

// Starts of the game, the reference and the test door in turn, the order
// turned round every round; each ratio is the median of the rounds' ratios.
void MeasureStart(const Setup& setup, int rounds) {
  const Door doors[] = {Door::Game, Door::Reference, Door::Test};
  StartFigures figures[3];
  std::vector<double> ratios[3];  // first byte, title, CPU: the game over the reference
  for (int round = 0; round < rounds; ++round) {
    StartTimes times[3];
    for (int k = 0; k < 3; ++k) {
      int d = round % 2 == 0 ? k : 2 - k;
      times[d] = TimeStart(setup, doors[d], setup.Folder(doors[d]));
      figures[d].Add(ScriptOf(doors[d]), times[d]);
    }
    if (times[0].elapsedUs.empty() || times[1].elapsedUs.empty()) continue;
    ratios[0].push_back(figures[0].firstByte.back() / figures[1].firstByte.back());
    ratios[1].push_back(figures[0].title.back() / figures[1].title.back());
    ratios[2].push_back(figures[0].cpuToPrompt.back() / figures[1].cpuToPrompt.back());
  }
  double firstByte = Median(ratios[0]);
  rows.push_back({"exec to first byte on the line, ms", Number(Median(figures[0].firstByte)),
                  Number(Median(figures[1].firstByte)), Number(firstByte),
                  Verdict(firstByte <= 1.05, "at most 1.05"), Number(Median(figures[2].firstByte))});
  rows.push_back({"exec to the title on the line (the game: its last line), ms", Number(Median(figures[0].title)),
                  Number(Median(figures[1].title)), Number(Median(ratios[1])), "-",
                  Number(Median(figures[2].title))});
  rows.push_back({"CPU from exec to the prompt (the game: its alias prompt), ms",
                  Number(Median(figures[0].cpuToPrompt), "%.3f"), Number(Median(figures[1].cpuToPrompt), "%.3f"),
                  Number(Median(ratios[2])), "-", Number(Median(figures[2].cpuToPrompt), "%.3f")});
  int lost = figures[0].lost + figures[1].lost + figures[2].lost;
  if (lost > 0) rows.push_back({"starts that did not reach the prompt", std::to_string(lost), "", "", "NOT met: none"});
}

// A new player's whole call in the game's `folder`, on another node: the
// sign-on, which writes his file in USERS/, a while at the hold prompt (a
// caller who plays at all stays longer than the second that a list of a
// changed folder waits for), then "Q" and the door's end, timed into `end`.
// False when a prompt did not come or the door did not end.
// The time and CPU from the caller's "Q" to the door's end, in ms.
struct EndFigures {
  std::vector<double> elapsedMs, cpuMs;
};

bool PlayAsNewPlayer(const std::string& folder, int number, EndFigures* end) {
  char name[32];
  std::snprintf(name, sizeof name, "N%07d Newcomer", number);
  WriteWholeFile(folder + "-newcomers/DOOR.SYS", CrLfJoined(DoorSysLines({{10, name}})));
  DoorLaunch launch;
  launch.program = gameProgram;
  launch.arguments = {Setup::kNewcomerConfig};
  launch.directory = folder;
  launch.line = DoorLaunch::Line::Com1Device;
  DoorProcess door(launch);
  int fd = door.caller().fd();
  std::string buffer;
  const std::pair<std::string, std::string> steps[] = {
      {kProbe, kProbeReply}, {"to Exit", "\r"},          {"<Q>uit) ", "N"},
      {"<y/N> : ", "N"},     {"ALIAS? (y/N) ", "N"},      {"What is your age : ", "\r"},
      {"What is your weight : ", "\r"}, {"What is your height : ", "\r"},
      {"Choose your hold", ""},
  };
  for (const auto& [text, key] : steps) {
    if (!ReadUntil(fd, buffer, text, 10)) return false;
    if (!key.empty()) door.caller().Send(key);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  const double cpuBefore = CpuSeconds(door.pid());
  const auto sent = Clock::now();
  door.caller().Send("Q");
  // The end, seen without reaping it, so that the CPU it ran is still
  // there; the line read meanwhile, as a BBS reads it.
  for (;;) {
    siginfo_t ended{};
    if (waitid(P_PID, id_t(door.pid()), &ended, WEXITED | WNOWAIT | WNOHANG) != 0) return false;
    if (ended.si_pid != 0) break;
    if (SecondsSince(sent) > 10) return false;
    pollfd ready{fd, POLLIN, 0};
    char bytes[4096];
    if (poll(&ready, 1, 1) > 0 && read(fd, bytes, sizeof bytes) < 0) fd = -1;
  }
  if (end != nullptr) {
    end->elapsedMs.push_back(SecondsSince(sent) * 1000);
    end->cpuMs.push_back((CpuSeconds(door.pid()) - cpuBefore) * 1000);
  }
  return door.WaitExit(10) == 0;
}

// The game on a board of many players and as many configuration files
// beside its own, against the same game on an empty board, in turn; with
// `afterNewPlayer`, each start comes right after a new player's call there
// (every call that reaches the match writes a player's file in USERS/).
void MeasureBoard(const Setup& setup, int players, int rounds, bool afterNewPlayer) {
  StartFigures empty;
  StartFigures board;
  std::vector<double> titleRatios, cpuRatios;
  EndFigures boardEnd, emptyEnd;
  Script script = ScriptOf(Door::Game);
  // A board in use has had calls before this one, seconds apart: they leave
  // what the door keeps in its folders from one call to the next (a folder
  // changed less than a second before a start is read by that start).
  for (int warm = 0; warm < 3; ++warm) {
    if (warm > 0) sleep(2);
    TimeStart(setup, Door::Game, setup.board);
    TimeStart(setup, Door::Game, setup.emptyBoard);
  }
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < 2; ++k) {
      bool onBoard = (round + k) % 2 == 1;
      const std::string& folder = onBoard ? setup.board : setup.emptyBoard;
      if (afterNewPlayer && !PlayAsNewPlayer(folder, 2 * round + k, onBoard ? &boardEnd : &emptyEnd)) {
        ++(onBoard ? board : empty).lost;
        continue;
      }
      (onBoard ? board : empty).Add(script, TimeStart(setup, Door::Game, folder));
    }
    if (board.title.size() != empty.title.size() || board.title.empty()) continue;
    titleRatios.push_back(board.title.back() / empty.title.back());
    cpuRatios.push_back(board.cpuToPrompt.back() / empty.cpuToPrompt.back());
  }
  std::string at = " with " + std::to_string(players) + " players and " + std::to_string(players) +
                   " configuration files" + (afterNewPlayer ? ", right after a new player's call" : "") +
                   " (ours: the board; reference: an empty folder)";
  double title = Median(titleRatios);
  double cpu = Median(cpuRatios);
  rows.push_back({"game: exec to the title, ms" + at, Number(Median(board.title)), Number(Median(empty.title)),
                  Number(title), Verdict(title <= 1.1, "at most 1.1")});
  rows.push_back({"game: CPU from exec to the alias prompt, ms" + at, Number(Median(board.cpuToPrompt), "%.3f"),
                  Number(Median(empty.cpuToPrompt), "%.3f"), Number(cpu), Verdict(cpu <= 1.1, "at most 1.1")});
  if (afterNewPlayer) {
    rows.push_back({"game: the new player's call, from his \"Q\" to the door's end, ms" + at,
                    Number(Median(boardEnd.elapsedMs)), Number(Median(emptyEnd.elapsedMs)),
                    Number(Median(boardEnd.elapsedMs) / Median(emptyEnd.elapsedMs)), "-"});
    rows.push_back({"game: the new player's call, CPU from his \"Q\" to the door's end, ms" + at,
                    Number(Median(boardEnd.cpuMs), "%.3f"), Number(Median(emptyEnd.cpuMs), "%.3f"),
                    Number(Median(boardEnd.cpuMs) / Median(emptyEnd.cpuMs)), "-"});
  }
  if (board.lost + empty.lost > 0) {
    rows.push_back({"calls and starts that did not come through" + at, std::to_string(board.lost),
                    std::to_string(empty.lost), "", "NOT met: none"});
  }
}

// ---------------------------------------------------------------------------
// Under strace, from exec

// One start under strace to the prompt: the calls up to the probe's write
// (the execve counted), up to the prompt, and the writes to the line from
// the probe's reply to the prompt.
struct TracedStart {
  long toProbe = -1;
  long toPrompt = -1;
  long titleWrites = -1;
};

TracedStart TraceStart(const Setup& setup, Door door) {
  static int runs = 0;
  std::string trace = setup.scratch.path() + "/start-" + std::to_string(runs++) + ".strace";
  DoorLaunch launch = Launch(setup, door, false);
  std::vector<std::string> arguments = {"-qq", "-s", "1000000", "-e", "signal=none", "-o", trace, launch.program};
  arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
  launch.program = "/usr/bin/strace";
  launch.arguments = arguments;
  Script script = ScriptOf(door);
  TracedStart result;
  {
    DoorProcess process(launch);
    std::string buffer;
    for (const auto& [text, key] : script.steps) {
      if (!ReadUntil(process.caller().fd(), buffer, text, 10)) return result;
      process.caller().Send(key);
    }
    if (!ReadUntil(process.caller().fd(), buffer, script.prompt, 10)) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // The prompt's write is the last write to the line before the door was
  // killed; the title's writes come after the read of the probe's reply.
  std::ifstream in(trace);
  std::vector<std::string> calls;
  for (std::string row; std::getline(in, row);) {
    if (!row.empty() && row[0] != '+' && row.find("resumed>") == std::string::npos) calls.push_back(row);
  }
  std::string lineFd;
  long lastLineWrite = -1;
  long replyRead = -1;
  for (size_t i = 0; i < calls.size(); ++i) {
    const std::string& row = calls[i];
    bool write = row.rfind("write(", 0) == 0;
    std::string fd = row.substr(row.find('(') + 1, row.find(',') - row.find('(') - 1);
    if (lineFd.empty() && write && row.find("\\33[6n") != std::string::npos) {
      lineFd = fd;
      result.toProbe = long(i) + 1;
      continue;
    }
    if (lineFd.empty() || fd != lineFd) continue;
    if (replyRead < 0 && row.rfind("read(", 0) == 0 && row.find("\\33[1;1R") != std::string::npos) replyRead = long(i);
    if (write) lastLineWrite = long(i);
  }
  result.toPrompt = lastLineWrite + 1;
  // The title's writes: from the probe's reply to the write with its end.
  long writes = 0;
  std::string end = door == Door::Game ? "to Exit" : "Your name: ";
  for (long i = replyRead + 1; replyRead >= 0 && i < long(calls.size()); ++i) {
    const std::string& row = calls[size_t(i)];
    if (row.rfind("write(" + lineFd + ",", 0) != 0) continue;
    ++writes;
    if (row.find(end) != std::string::npos) break;
  }
  result.titleWrites = replyRead >= 0 ? writes : -1;
  return result;
}

void MeasureTraced(const Setup& setup, bool strace) {
  if (!strace) {
    rows.push_back({"system calls from exec to the probe", "n/a", "n/a", "-", "strace not installed"});
    return;
  }
  // Three of each in turn; the fewest counts (a start never makes fewer).
  TracedStart best[3];
  const Door doors[] = {Door::Game, Door::Reference, Door::Test};
  for (int round = 0; round < 3; ++round) {
    for (int d = 0; d < 3; ++d) {
      TracedStart traced = TraceStart(setup, doors[d]);
      auto fewer = [](long& kept, long now) {
        if (now >= 0 && (kept < 0 || now < kept)) kept = now;
      };
      fewer(best[d].toProbe, traced.toProbe);
      fewer(best[d].toPrompt, traced.toPrompt);
      fewer(best[d].titleWrites, traced.titleWrites);
    }
  }
  rows.push_back({"system calls from exec to the probe", std::to_string(best[0].toProbe),
                  std::to_string(best[1].toProbe), Number(double(best[0].toProbe) / double(best[1].toProbe)),
                  Verdict(best[0].toProbe >= 0 && best[0].toProbe <= 30, "at most 30"),
                  std::to_string(best[2].toProbe)});
  rows.push_back({"system calls from exec to the prompt (the game: its alias prompt)",
                  std::to_string(best[0].toPrompt), std::to_string(best[1].toPrompt),
                  Number(double(best[0].toPrompt) / double(best[1].toPrompt)), "-", std::to_string(best[2].toPrompt)});
  rows.push_back({"writes from the probe's reply to the title's end (2 kB screen file)",
                  std::to_string(best[0].titleWrites), std::to_string(best[1].titleWrites),
                  Number(double(best[0].titleWrites) / double(best[1].titleWrites), "%.0f"),
                  Verdict(best[0].titleWrites == 1, "one write for the page"), std::to_string(best[2].titleWrites)});
}

// ---------------------------------------------------------------------------
// Idle and echo

// The game idle at its title's prompt, which has no time-out of its own
// (the alias prompt asks again after 120 s, which is no idle wait).
Script IdleScriptOf(Door door) {
  Script script = ScriptOf(door);
  if (door == Door::Game) {
    script.steps.resize(1);
    script.prompt = script.titleEnd;
  }
  return script;
}

// Six nodes: the game, the reference and the test door, each without and
// with a sysop's terminal (index 3 * terminal + door).
std::vector<std::unique_ptr<Node>> SixNodes(const Setup& setup, bool idle = false) {
  std::vector<std::unique_ptr<Node>> nodes;
  for (bool sysop : {false, true}) {
    for (Door door : {Door::Game, Door::Reference, Door::Test}) {
      nodes.push_back(std::make_unique<Node>(setup, door, sysop, idle ? IdleScriptOf(door) : ScriptOf(door)));
    }
  }
  return nodes;
}

// "no terminal / terminal" for door `d` of six figures.
std::string Pair(const std::vector<double>& values, int d, const char* format) {
  return Number(values[size_t(d)], format) + " / " + Number(values[size_t(d) + 3], format);
}

// Idle: two windows, the first counting wake-ups untouched, the second
// counting system calls under strace, each on nodes of its own, so that
// neither reaches the doors' limit of 180 s without a key.
void MeasureIdle(const Setup& setup, double seconds, bool strace) {
  std::vector<std::unique_ptr<Node>> nodes = SixNodes(setup, true);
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
    nodes = SixNodes(setup, true);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (auto& node : nodes) Discard(node->door->sysop().fd());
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
  std::string window = " (" + Number(seconds, "%.0f") + " s)";
  rows.push_back({"idle wake-ups per second (the game at its title), no sysop terminal / sysop terminal" + window, Pair(wakes, 0, "%.3f"),
                  Pair(wakes, 1, "%.3f"), "-", Verdict(std::max(wakes[0], wakes[3]) <= 0.05, "at most 0.05"),
                  Pair(wakes, 2, "%.3f")});
  if (strace) {
    rows.push_back({"idle system calls per second (the game at its title), no sysop terminal / sysop terminal" + window,
                    Pair(calls, 0, "%.3f"), Pair(calls, 1, "%.3f"), "-",
                    Verdict(calls[0] <= std::max(wakes[0], 1 / 30.0) * 12 &&
                                calls[3] <= std::max(wakes[3], 1 / 30.0) * 12,
                            "none between wake-ups (at most 12 per wake-up, for its tick)"),
                    Pair(calls, 2, "%.3f")});
  } else {
    rows.push_back({"idle system calls per second", "n/a", "n/a", "-", "strace not installed"});
  }
}

// Echo: round trips interleaved key by key over the six doors, then the
// system calls of a run of keys under strace, and the peak memory.
void MeasureEcho(const Setup& setup, int keys, bool strace) {
  std::vector<std::unique_ptr<Node>> nodes = SixNodes(setup);
  // Three rounds of keys interleaved door by door; each figure is the
  // median of the rounds' figures, each ratio the median of their ratios.
  constexpr int kRounds = 3;
  auto p99 = [](std::vector<double> values) { return Percentile(std::move(values), 0.99); };
  using Figure = double (*)(std::vector<double>);
  const std::pair<const char*, Figure> figures[] = {{"p50", Median}, {"p99", p99}};
  // [figure][node] per round, and [figure][with terminal] ratios per round.
  std::vector<double> perRound[2][6];
  std::vector<double> ratios[2][2];
  int lost = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::vector<double>> trips(nodes.size());
    for (int key = 0; key < keys; ++key) {
      for (size_t k = 0; k < nodes.size(); ++k) {
        size_t i = (key + round) % 2 == 0 ? k : nodes.size() - 1 - k;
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
      for (int t = 0; t < 2; ++t) ratios[f][t].push_back(perRound[f][3 * t].back() / perRound[f][3 * t + 1].back());
    }
  }
  for (int f = 0; f < 2; ++f) {
    std::vector<double> medians;
    for (auto& values : perRound[f]) medians.push_back(Median(values));
    double ratio0 = Median(ratios[f][0]);
    double ratio1 = Median(ratios[f][1]);
    rows.push_back({std::string("echo ") + figures[f].first + ", us, no sysop terminal / sysop terminal",
                    Pair(medians, 0, "%.0f"), Pair(medians, 1, "%.0f"), Number(ratio0) + " / " + Number(ratio1),
                    Verdict(ratio0 <= 1.1 && ratio1 <= 1.1, "at most 1.1"), Pair(medians, 2, "%.0f")});
  }
  if (lost > 0) rows.push_back({"echoes missing or wrong", std::to_string(lost), "", "", "NOT met: none"});

  if (strace) {
    constexpr int kCountedKeys = 100;
    std::vector<double> perKey;
    for (size_t i = 0; i < nodes.size(); ++i) {
      SyscallCounter counter(nodes[i]->door->pid(), setup.scratch.path() + "/echo-" + std::to_string(i) + ".strace");
      for (int key = 0; key < kCountedKeys; ++key) nodes[i]->Type();
      counter.Stop();
      perKey.push_back(double(counter.Calls()) / kCountedKeys);
    }
    double r0 = perKey[0] / perKey[1];
    double r1 = perKey[3] / perKey[4];
    rows.push_back({"system calls per echoed key, no sysop terminal / sysop terminal", Pair(perKey, 0, "%.1f"),
                    Pair(perKey, 1, "%.1f"), Number(r0, "%.1f") + " / " + Number(r1, "%.1f"),
                    Verdict(r0 <= 2 && r1 <= 2, "at most 2"), Pair(perKey, 2, "%.1f")});
  } else {
    rows.push_back({"system calls per echoed key", "n/a", "n/a", "-", "strace not installed"});
  }
  double mb[3];
  for (int d = 0; d < 3; ++d) mb[d] = double(StatusField(nodes[size_t(d)]->door->pid(), "VmHWM")) / 1024;
  rows.push_back({"peak RSS (VmHWM), MB", Number(mb[0], "%.1f"), Number(mb[1], "%.1f"), Number(mb[0] / mb[1], "%.1f"),
                  Verdict(mb[0] <= 2, "at most 2 MB"), Number(mb[2], "%.1f")});
}

// ---------------------------------------------------------------------------
// Many nodes

// Many nodes on two processors, each typed at 5 keys per second.
struct ManyNodes {
  double p99Ms = 0;
  double cpuMsPerSecond = 0;  // per node
  double pssKb = 0;           // per node
  int wrong = 0;              // echoes lost, late beyond 5 s or out of order
  int typed = 0;
};

ManyNodes MeasureNodes(const Setup& setup, Door door, int count, int keysEach, const cpu_set_t& cores) {
  ManyNodes result;
  std::vector<std::unique_ptr<Node>> nodes;
  for (int i = 0; i < count; ++i) {
    nodes.push_back(std::make_unique<Node>(setup, door, false));
    sched_setaffinity(nodes.back()->door->pid(), sizeof cores, &cores);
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
      std::string echo = Echo(node.script, node.keys);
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

// Each count runs the three doors in turn, the order turned round from one
// count to the next.
void MeasureManyNodes(const Setup& setup, const std::vector<int>& counts, int keysEach, const cpu_set_t& cores,
                      const std::string& coreNames) {
  for (size_t c = 0; c < counts.size(); ++c) {
    int count = counts[c];
    std::fprintf(stderr, "%d nodes...\n", count);
    const Door doors[] = {Door::Game, Door::Reference, Door::Test};
    ManyNodes result[3];
    for (int k = 0; k < 3; ++k) {
      int d = c % 2 == 0 ? k : 2 - k;
      result[d] = MeasureNodes(setup, doors[d], count, keysEach, cores);
    }
    const ManyNodes& ours = result[0];
    const ManyNodes& ref = result[1];
    const ManyNodes& test = result[2];
    std::string at = " at " + std::to_string(count) + " nodes on cores " + coreNames + ", 5 keys/s each";
    // The goals are set for 250 nodes; the other counts show how it grows.
    bool judged = count == 250;
    std::string wrong = " (" + std::to_string(ours.wrong) + " wrong)";
    rows.push_back({"echo p99, ms" + at, Number(ours.p99Ms), Number(ref.p99Ms), Number(ours.p99Ms / ref.p99Ms),
                    judged ? Verdict(ours.p99Ms < 5 && ours.wrong == 0, "under 5 ms, nothing lost or reordered" + wrong)
                           : Verdict(ours.wrong == 0, "nothing lost or reordered" + wrong),
                    Number(test.p99Ms)});
    double ratio = ours.cpuMsPerSecond / ref.cpuMsPerSecond;
    rows.push_back({"CPU per node, ms/s" + at, Number(ours.cpuMsPerSecond, "%.3f"), Number(ref.cpuMsPerSecond, "%.3f"),
                    Number(ratio), judged ? Verdict(ratio <= 1.05, "at most 1.05") : "-",
                    Number(test.cpuMsPerSecond, "%.3f")});
    double pss = ours.pssKb / ref.pssKb;
    rows.push_back({"memory per node (PSS), kB" + at, Number(ours.pssKb, "%.0f"), Number(ref.pssKb, "%.0f"),
                    Number(pss), judged ? Verdict(pss <= 1.1, "at most 1.1") : "-", Number(test.pssKb, "%.0f")});
  }
}

// ---------------------------------------------------------------------------
// Options and processors

std::vector<int> NumberList(const std::string& text) {
  std::vector<int> counts;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) counts.push_back(std::atoi(item.c_str()));
  return counts;
}

// "0-3,8" as a set of processors; false when it names none.
bool ParseCpuList(const std::string& text, cpu_set_t& set) {
  CPU_ZERO(&set);
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    size_t dash = item.find('-');
    int first = std::atoi(item.substr(0, dash).c_str());
    int last = dash == std::string::npos ? first : std::atoi(item.substr(dash + 1).c_str());
    for (int cpu = first; cpu <= last && cpu < CPU_SETSIZE; ++cpu) CPU_SET(cpu, &set);
  }
  return CPU_COUNT(&set) > 0;
}

std::string CpuNames(const cpu_set_t& set) {
  std::string names;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) names += (names.empty() ? "" : ",") + std::to_string(cpu);
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  double idleSeconds = 120;
  std::vector<int> nodeCounts = {1, 250};
  int keysEach = 50;
  int players = 10000;
  int startPairs = 31;
  std::string only = "start,board,board-after-play,traced,echo,idle,nodes";
  cpu_set_t given;
  sched_getaffinity(0, sizeof given, &given);
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    std::string value = argv[i + 1];
    if (option == "--idle") {
      idleSeconds = std::atof(value.c_str());
    } else if (option == "--nodes") {
      nodeCounts = NumberList(value);
    } else if (option == "--keys") {
      keysEach = std::atoi(value.c_str());
    } else if (option == "--players") {
      players = std::atoi(value.c_str());
    } else if (option == "--starts") {
      startPairs = std::atoi(value.c_str());
    } else if (option == "--rows") {
      only = value;
    } else if (option == "--reference") {
      referenceProgram = value;
    } else if (option == "--game") {
      gameProgram = value;
    } else if (option == "--cpus" && ParseCpuList(value, given)) {
    } else {
      std::fprintf(stderr, "door-limits-bench: unknown option %s %s\n", option.c_str(), value.c_str());
      return 2;
    }
  }
  if (argc % 2 == 0) {
    std::fprintf(stderr, "door-limits-bench: %s wants a value\n", argv[argc - 1]);
    return 2;
  }
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  signal(SIGPIPE, SIG_IGN);
  // The nodes get the first two processors given, the benchmark the rest.
  cpu_set_t nodeCores;
  cpu_set_t rest;
  CPU_ZERO(&nodeCores);
  CPU_ZERO(&rest);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &given)) continue;
    if (CPU_COUNT(&nodeCores) < 2) {
      CPU_SET(cpu, &nodeCores);
    } else {
      CPU_SET(cpu, &rest);
    }
  }
  if (sched_setaffinity(0, sizeof(cpu_set_t), CPU_COUNT(&rest) > 0 ? &rest : &given) != 0) {
    std::fprintf(stderr, "door-limits-bench: cannot run on processors %s\n", CpuNames(given).c_str());
    return 2;
  }
  std::fprintf(stderr, "nodes on processors %s, the benchmark on %s\n", CpuNames(nodeCores).c_str(),
               CpuNames(CPU_COUNT(&rest) > 0 ? rest : given).c_str());

  bool strace = HaveStrace();
  std::fprintf(stderr, "a board of %d players...\n", players);
  Setup setup(only.find("board") == std::string::npos ? 0 : players);
  // The start-up rows run the doors on the nodes' processors, as nodes run.
  sched_setaffinity(0, sizeof nodeCores, &nodeCores);
  auto runs = [&only](const std::string& row) { return ("," + only + ",").find("," + row + ",") != std::string::npos; };
  std::fprintf(stderr, "start-up...\n");
  if (runs("start")) MeasureStart(setup, startPairs);
  if (runs("board")) MeasureBoard(setup, players, startPairs, false);
  if (runs("board-after-play")) MeasureBoard(setup, players, startPairs, true);
  sched_setaffinity(0, sizeof(cpu_set_t), CPU_COUNT(&rest) > 0 ? &rest : &given);
  std::fprintf(stderr, "system calls from exec...\n");
  if (runs("traced")) MeasureTraced(setup, strace);
  std::fprintf(stderr, "echo...\n");
  if (runs("echo")) MeasureEcho(setup, 300, strace);
  std::fprintf(stderr, "idle (%.0f s twice)...\n", idleSeconds);
  if (runs("idle")) MeasureIdle(setup, idleSeconds, strace);
  if (runs("nodes")) MeasureManyNodes(setup, nodeCounts, keysEach, nodeCores, CpuNames(nodeCores));

  std::printf("| | game | reference | ratio | goal | test door |\n|---|---|---|---|---|---|\n");
  for (const Row& row : rows) {
    std::printf("| %s | %s | %s | %s | %s | %s |\n", row.what.c_str(), row.ours.c_str(), row.reference.c_str(),
                row.ratio.c_str(), row.goal.c_str(), row.test.c_str());
  }
  return 0;
}
