// What an idle door costs: the CPU seconds that 10 s of WaitForReadiness use
// on a caller's line (a pty) where nothing happens. A door that blocks in
// poll() uses next to nothing; one that spins uses about 10.
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <vantor/platform.h>
#include <vantor/testing.h>

using namespace vantor;

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  double waitSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  int master = -1;
  int slave = -1;
  char name[256];
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return 1;
  }
  setenv("VANTOR_COM1", name, 1);
  UseRealClock();
  InstallSignalHandlers();
  SerialOpen(1, 0, 8, 0, 0, 2);

  // The door's waiting loop: GetInput waits in steps no longer than the next
  // due event (the 30-second tick), here one second.
  double cpuBefore = CpuSeconds();
  auto start = std::chrono::steady_clock::now();
  auto end = start + std::chrono::duration<double>(waitSeconds);
  int waits = 0;
  while (std::chrono::steady_clock::now() < end) {
    WaitForReadiness(Milliseconds(1000));
    ++waits;
    if (SerialBytesWaiting() > 0 || SerialCarrierLost()) break;
  }
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double cpu = CpuSeconds() - cpuBefore;
  SerialClose();

  std::printf("idle wait on a pty line: %.2f s waited in %d waits, %.4f CPU seconds (%.3f%% of one core)\n",
              elapsed, waits, cpu, 100.0 * cpu / elapsed);
  close(slave);
  close(master);
  return 0;
}
