/* Times one start of a door as a BBS starts it, with nothing of its own in
 * the way: a pty for the caller's line (its slave named in VANTOR_COM1),
 * /dev/null on the door's standard input, output and error, a session of
 * its own, and posix_spawn. It then plays the caller: it waits for each
 * text in turn and sends the key that follows it, and prints one line per
 * text waited for, the first byte's line first:
 *
 *   <microseconds since the spawn> <microseconds of CPU the door had run>
 *
 * and "lost" for a text that did not come within 10 s. The door is killed
 * once the last text has come.
 *
 *   start-timer DIRECTORY PROGRAM [ARGUMENTS...] -- [TEXT KEY]... [TEXT]
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec * 1e6 + (double)now.tv_nsec / 1e3;
}

/* The CPU the process has run so far, in microseconds. */
static double CpuMicroseconds(pid_t pid) {
  char path[64];
  double nanoseconds = -1000;
  snprintf(path, sizeof path, "/proc/%d/schedstat", (int)pid);
  FILE* in = fopen(path, "r");
  if (in != NULL) {
    if (fscanf(in, "%lf", &nanoseconds) != 1) nanoseconds = -1000;
    fclose(in);
  }
  return nanoseconds / 1e3;
}

int main(int argc, char** argv) {
  static char seen[1 << 20];
  size_t have = 0, from = 0;
  int dashes = 1, line, held, i, envCount = 0;
  pid_t pid;
  double start;
  char comName[128];
  while (dashes < argc && strcmp(argv[dashes], "--") != 0) ++dashes;
  if (argc < 3 || dashes >= argc) {
    fprintf(stderr, "usage: start-timer DIRECTORY PROGRAM [ARGUMENTS...] -- [TEXT KEY]... [TEXT]\n");
    return 2;
  }
  argv[dashes] = NULL;
  line = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (line < 0 || grantpt(line) != 0 || unlockpt(line) != 0) return 1;
  snprintf(comName, sizeof comName, "VANTOR_COM1=%s", ptsname(line));
  /* Held open until the door has its own, so nothing sent early is lost. */
  held = open(ptsname(line), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (held < 0 || chdir(argv[1]) != 0) return 1;

  /* The environment less any line or sysop's terminal of our own. */
  for (char** entry = environ; *entry != NULL; ++entry) ++envCount;
  char** env = calloc((size_t)envCount + 2, sizeof *env);
  envCount = 0;
  for (char** entry = environ; *entry != NULL; ++entry) {
    if (strncmp(*entry, "VANTOR_COM1=", 12) != 0 && strncmp(*entry, "VANTOR_CONSOLE=", 15) != 0) {
      env[envCount++] = *entry;
    }
  }
  env[envCount++] = comName;

  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&files);
  for (i = 0; i < 3; ++i) posix_spawn_file_actions_addopen(&files, i, "/dev/null", O_RDWR, 0);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  start = Now();
  if (posix_spawn(&pid, argv[2], &files, &attributes, argv + 2, env) != 0) return 1;
  /* The first byte, then each text in turn (found only in what came after
   * the key before it) and its key. */
  for (i = dashes; i < argc; i += 2) {
    const char* wanted = i == dashes ? NULL : argv[i];
    while (wanted == NULL ? have == 0 : memmem(seen + from, have - from, wanted, strlen(wanted)) == NULL) {
      struct pollfd ready = {line, POLLIN, 0};
      ssize_t got = 0;
      if (poll(&ready, 1, 10000) <= 0 || (got = read(line, seen + have, sizeof seen - have)) <= 0) {
        printf("lost\n");
        kill(pid, SIGKILL);
        waitpid(pid, NULL, 0);
        return 1;
      }
      have += (size_t)got;
    }
    printf("%.1f %.1f\n", Now() - start, CpuMicroseconds(pid));
    if (i == dashes) {
      i -= 1; /* the first text follows the "--" directly */
      continue;
    }
    if (i + 1 >= argc) break;
    from = have;
    if (write(line, argv[i + 1], strlen(argv[i + 1])) < 0) break;
  }
  kill(pid, SIGKILL);
  waitpid(pid, NULL, 0);
  close(held);
  return 0;
}
