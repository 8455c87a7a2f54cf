/* The yardstick for the door benchmark: a door at the limit, in plain C. It
 * opens the caller's line (VANTOR_COM1, else stdio) and the sysop's terminal
 * (VANTOR_CONSOLE names it) in raw mode, sends the ANSI probe and waits for
 * its reply, sends the title (the file argv[1]) and a prompt in one write
 * to the line and one to the sysop's terminal (which mirrors the caller's
 * screen, as the framework's does), then echoes every key as the framework's GetInput does (the cursor, the
 * colour, the character; Backspace erases), on the line and the terminal,
 * in one poll() that wakes only for bytes or a 30-second tick. */
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

/* A named device opened raw; "stdio" or unset gives `fallback`, "none" -1. */
static int OpenRaw(const char* name, int fallback) {
  int fd = fallback;
  struct termios mode;
  if (name != NULL && strcmp(name, "none") == 0) return -1;
  if (name != NULL && *name != '\0' && strcmp(name, "stdio") != 0) fd = open(name, O_RDWR | O_NOCTTY);
  if (fd >= 0 && tcgetattr(fd, &mode) == 0) {
    cfmakeraw(&mode);
    tcsetattr(fd, TCSANOW, &mode);
  }
  return fd;
}

int main(int argc, char** argv) {
  static char out[65536], in[4096];
  const char* console = getenv("VANTOR_CONSOLE");
  int line = OpenRaw(getenv("VANTOR_COM1"), 0), sendFd = line == 0 ? 1 : line;
  int sysop = console == NULL ? -1 : OpenRaw(console, -1);
  int file = argc > 1 ? open(argv[1], O_RDONLY) : -1, length = 0, col = 12, got = 0, i;
  struct pollfd ready[2] = {{line, POLLIN, 0}, {sysop, POLLIN, 0}};
  write(sendFd, "\x1b[6n", 4);
  while (poll(ready, 1, 2000) > 0 && (got = (int)read(line, in, sizeof in)) > 0 && memchr(in, 'R', (size_t)got) == NULL) {
  }
  if (file >= 0) length = (int)read(file, out, sizeof out - 64);
  length += sprintf(out + length, "\x1b[2;1f\x1b[1;32;40mYour name: ");
  write(sendFd, out, (size_t)length);
  if (sysop >= 0) write(sysop, out, (size_t)length);
  for (;;) {
    if (poll(ready, sysop >= 0 ? 2 : 1, 30000) == 0) continue; /* the tick */
    if (ready[1].revents != 0 && read(sysop, in, sizeof in) <= 0) ready[1].fd = -1;
    if (ready[0].revents == 0) continue;
    got = (int)read(line, in, sizeof in);
    if (got <= 0) return 0;
    for (i = 0, length = 0; i < got; ++i) {
      if (in[i] == 8 && col > 12) length += sprintf(out + length, "\b \b"), --col;
      if (in[i] > 31) length += sprintf(out + length, "\x1b[2;%df\x1b[1;37;40m%c", col++, in[i]);
    }
    write(sendFd, out, (size_t)length);
    if (sysop >= 0) write(sysop, out, (size_t)length);
  }
}
