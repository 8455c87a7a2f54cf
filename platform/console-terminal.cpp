// The sysop's terminal: the local screen mirrored onto it, its keyboard in
// raw mode, and its own mode given back on every way out.
//
// The renderer keeps a copy of what the terminal shows and sends only the
// cells that differ (everything on the first frame, after a resume, a resize
// or SIGWINCH, and when asked to repaint), in SGR colours for the 16 PC
// colours and blink. Code page 437 goes out in the terminal's character set:
// UTF-8, the PC's own bytes, or the nearest ASCII (VANTOR_CHARSET names it;
// otherwise a UTF-8 locale means UTF-8 and any other means ASCII). The
// picture sits at the terminal's top left; a terminal smaller than the PC's
// 80 x 25 shows what fits (rows 1-23 first, then the status rows that fit,
// rows cut at its last column), and nothing is ever drawn past its edge, so
// no line wraps and nothing scrolls. It hides the terminal's cursor while
// drawing and leaves it where the screen's cursor is. Frames are drawn when
// the door is about to block (sleeping or waiting) and when the terminal is
// closed; a frame with nothing changed sends nothing. A terminal that stops
// taking bytes costs the door one second, not the game: frames are dropped
// until it takes bytes again, and then drawn whole. The door reads and
// writes the terminal through an open of its own that never blocks, so the
// descriptors the sysop's shell gets stay as they were; where the terminal
// cannot be opened again (no tty name), its descriptors are non-blocking
// while the door has it and get their own flags back for the shell and at
// the end. Key decoding is keyboard.cpp's.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <vantor/platform-testing.h>
#include <vantor/platform.h>

#include "platform-internal.h"

namespace vantor {

namespace {

// Code page 437 as UTF-8: the PC's glyphs for the control codes 1-31 and 127,
// 0 as a blank, 255 as a no-break space.
constexpr const char* kCp437Utf8[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  // 00
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",  // 10
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",  // 20
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",  // 30
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",  // 40
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",  // 50
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",  // 60
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",  // 70
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",  // 80
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",  // 90
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",  // A0
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  // B0
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  // C0
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  // D0
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",  // E0
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\xc2\xa0",  // F0
};

// Stand-ins for 0-31 and 127 on a terminal that takes raw bytes: sent as
// they are, they would be control codes.
constexpr char kAsciiControlGlyphs[] = " @@****o*o*mf!!*><|!PS_|^v><L-^v";
constexpr char kAsciiDelete = '^';  // 127, the PC's house

// The nearest ASCII of codes 128-255 for a terminal of ASCII alone: letters
// without their accents, frames as + - |, blocks and shades as #.
constexpr char kAsciiHighGlyphs[] =
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--%%!<>"   // A0
    "###|++++++|+++++"   // B0
    "++++-++++++++-++"   // C0
    "+++++++++++#####"   // D0
    "aBGpSsutFOOd8fen"   // E0
    "=+><()/~o..vn2# ";  // F0
static_assert(sizeof kAsciiHighGlyphs == 129);

// VANTOR_CHARSET's names, in any letter case.
struct CharsetName {
  const char* name;
  Charset charset;
};
constexpr CharsetName kCharsetNames[] = {
    {"utf8", Charset::Utf8},
    {"utf-8", Charset::Utf8},
    {"cp437", Charset::Cp437},
    {"ascii", Charset::Ascii},
};

// The PC's screen in full: a smaller terminal shows part of it.
constexpr int kFullRows = kScreenRows;
constexpr int kFullCols = kScreenCols;

struct Terminal {
  bool active = false;
  bool suspended = false;
  int inFd = -1;
  int outFd = -1;
  bool ownsFd = false;
  Charset charset = Charset::Ascii;
  int rows = kFullRows;          // the terminal's size (80 x 25 when it tells none)
  int cols = kFullCols;
  int doorFd = -1;               // our own non-blocking open, -1: none
  bool drawn = false;            // the terminal shows `shown`
  Cell shown[kScreenRows][kScreenCols];
  bool cursorShown = true;
  int cursorRow = 0;             // where the terminal's cursor is, 0: unknown
  int cursorCol = 0;
  int attr = -1;                 // the terminal's current attribute, -1: unknown
  bool stalled = false;          // a frame was cut short: wait until it takes bytes
};
Terminal terminal;

// Screen rows that must be seen (the sysop keys' legend in rows 24-25): on
// a terminal too short to show them where they are, they take its last
// rows, over the rows above them. 0: none. Kept across opens of the terminal.
int keptFirstRow = 0;
int keptLastRow = 0;

// The terminal row on which the kept rows start; 0 when every row is drawn
// where it is (a tall enough terminal, or nothing to keep).
int KeptRowsStart() {
  const int count = keptLastRow - keptFirstRow + 1;
  if (keptFirstRow == 0 || keptLastRow <= terminal.rows || count > terminal.rows) return 0;
  return terminal.rows - count + 1;
}

// The screen row that terminal row `row` shows.
int ScreenRowShownAt(int row) {
  const int start = KeptRowsStart();
  return start != 0 && row >= start ? keptFirstRow + (row - start) : row;
}

// The terminal row that shows screen row `row`: a row covered by the kept
// rows counts as the last row above them.
int TerminalRowOf(int row) {
  const int start = KeptRowsStart();
  if (start == 0 || row < start) return row;
  if (row >= keptFirstRow && row <= keptLastRow) return start + (row - keptFirstRow);
  return start > 1 ? start - 1 : start;
}

// Plain data for the fatal-signal path: the descriptor and its saved mode.
struct SavedMode {
  int fd = -1;
  int outFd = -1;
  int inFd = -1;
  int inFlags = -1;   // the descriptors' own flags while we have them non-blocking
  int outFlags = -1;
  termios mode{};
};
SavedMode saved;
bool exitHookInstalled = false;
bool unknownCharsetNamed = false;  // VANTOR_CHARSET's bad value is told once a run
bool smallTerminalNoted = false;   // and so is the note on a small terminal

// Sets O_NONBLOCK on `fd`: its own flags, or -1 when it had it already.
int SetNonBlocking(int fd) {
  int own = fcntl(fd, F_GETFL);
  if (own < 0 || (own & O_NONBLOCK) != 0) return -1;
  fcntl(fd, F_SETFL, own | O_NONBLOCK);
  return own;
}

// Makes the terminal's descriptors non-blocking, keeping their own flags
// (input and output may be one open file: the second then has it already).
void TakeDescriptors() {
  saved.inFd = terminal.inFd;
  saved.inFlags = SetNonBlocking(terminal.inFd);
  saved.outFlags = SetNonBlocking(terminal.outFd);
}

// Gives the descriptors their own flags back, newest first (async-signal-safe).
void GiveDescriptorsBack() {
  if (saved.outFlags >= 0) fcntl(saved.outFd, F_SETFL, saved.outFlags);
  if (saved.inFlags >= 0) fcntl(saved.inFd, F_SETFL, saved.inFlags);
  saved.inFlags = saved.outFlags = -1;
}

// Writes all bytes, waiting up to a second at a time while the terminal is
// busy; false when it has gone away or takes nothing (a frozen ssh session,
// a stopped terminal), so that a sysop's terminal never stops the door.
bool WriteTerminal(std::string_view bytes) {
  int fd = terminal.doorFd >= 0 ? terminal.doorFd : terminal.outFd;
  if (fd < 0) return false;
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(size_t(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLOUT, 0};
      if (poll(&ready, 1, 1000) > 0 && (ready.revents & POLLOUT) != 0) continue;
    }
    return false;  // gone or stuck: the rest of the frame is dropped
  }
  return true;
}

// True when the user's locale says UTF-8, asked without changing ours (the
// door's upper-casing must stay the C locale's).
bool LocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string previous = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}

// The terminal's character set: VANTOR_CHARSET names it outright (for a
// door started without a locale, a BBS run as a service); otherwise, or
// when it names none we know (said once on stderr), the locale decides:
// UTF-8, or ASCII, which every terminal shows.
Charset TerminalCharset() {
  if (const char* value = std::getenv("VANTOR_CHARSET"); value != nullptr && *value != '\0') {
    std::string name = value;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    for (const CharsetName& known : kCharsetNames) {
      if (name == known.name) return known.charset;
    }
    if (!unknownCharsetNamed) {
      PrintProgramNotice("VANTOR_CHARSET=" + std::string(value) +
                         " is none of utf8, utf-8, cp437, ascii; the locale decides");
      unknownCharsetNamed = true;
    }
  }
  return LocaleIsUtf8() ? Charset::Utf8 : Charset::Ascii;
}

// Reads the terminal's size; one that tells none (a serial terminal) is
// taken for the PC's 80 x 25.
void ReadTerminalSize() {
  winsize size{};
  bool told = ioctl(terminal.outFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  terminal.rows = told ? size.ws_row : kFullRows;
  terminal.cols = told ? size.ws_col : kFullCols;
}

// Raw keyboard: every key at once, no echo, no signal keys, no flow control
// keys, 8 bits through; output processing stays as it was.
void EnterRawMode() {
  if (saved.fd < 0) return;
  termios raw = saved.mode;
  raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(saved.fd, TCSANOW, &raw);
}

// The terminal's saved mode back.
void LeaveRawMode() {
  if (saved.fd >= 0) tcsetattr(saved.fd, TCSANOW, &saved.mode);
}

// At exit: the terminal's mode back even when nobody closed it.
void RestoreAtExit() {
  if (terminal.active) ConsoleRestoreModeNow();
}

// PC colours 0-7 (black, blue, green, cyan, red, magenta, brown, white) as
// ANSI colour numbers.
constexpr int kPcToAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The SGR sequence for a PC attribute: bright foregrounds as 90-97.
std::string AttributeSequence(uint8_t attr) {
  int fg = attr & 7;
  bool bright = (attr & 8) != 0;
  int bg = (attr >> 4) & 7;
  bool blink = (attr & 0x80) != 0;
  std::string sequence = "\x1b[0";
  if (blink) sequence += ";5";
  sequence += ";" + std::to_string((bright ? 90 : 30) + kPcToAnsiColor[fg]);
  sequence += ";" + std::to_string(40 + kPcToAnsiColor[bg]) + "m";
  return sequence;
}

// The cursor position sequence for row, col (1-based).
std::string MoveSequence(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// The bytes that show one character on this terminal.
std::string GlyphBytes(uint8_t ch) {
  if (terminal.charset == Charset::Utf8) return kCp437Utf8[ch];
  if (ch < 32) return std::string(1, kAsciiControlGlyphs[ch]);
  if (ch == 127) return std::string(1, kAsciiDelete);
  if (ch >= 128 && terminal.charset == Charset::Ascii) return std::string(1, kAsciiHighGlyphs[ch - 128]);
  return std::string(1, char(ch));
}

// Standard input and output by --local, which outranks VANTOR_CONSOLE.
bool localStdio = false;

// The terminal's bottom-right cell (row, col), drawn so that no terminal
// scrolls: one without a delayed wrap would scroll on writing it. Its glyph
// goes into the column before, an inserted blank pushes it to the last
// column, and the column before is drawn again; the cursor is left on the
// last column.
void AppendLastCell(std::string& out, int row, int col, const Cell& last, const Cell& before) {
  out += MoveSequence(row, col - 1);
  out += AttributeSequence(last.attr);
  out += GlyphBytes(last.ch);
  out += MoveSequence(row, col - 1);
  out += "\x1b[@";
  out += AttributeSequence(before.attr);
  out += GlyphBytes(before.ch);
  terminal.attr = before.attr;
  terminal.cursorRow = row;
  terminal.cursorCol = col;
}

// The next frame draws everything afresh on a cleared terminal.
void ForgetShown() {
  terminal.drawn = false;
  terminal.attr = -1;
  terminal.cursorRow = terminal.cursorCol = 0;
}

// Once a run, where the sysop reads it when the door gives the terminal
// up (to the shell or at the end): a terminal smaller than 80 x 25 shows
// only part of the screen.
void NoteSmallTerminal() {
  if ((terminal.rows >= kFullRows && terminal.cols >= kFullCols) || smallTerminalNoted) return;
  smallTerminalNoted = true;
  WriteTerminal("\x1b[0mThis terminal is " + std::to_string(terminal.cols) + " x " +
                std::to_string(terminal.rows) + ": one of 80 x 25 shows all of the door's screen.\r\n");
}

// The call the terminal is opened for: its line's port (0 a local call,
// below 0 not known yet), for OpenDescriptors' refusals.
int callLinePort = 0;

// Opens a terminal path the way the door takes it: without waiting, so a
// serial terminal without carrier cannot hold the door at start.
int OpenTerminalPath(const std::string& name) {
  int fd;
  do {
    fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// True when the open terminal `fd` is the caller's line of a call on
// `linePort`: one of that line's files, or the door's standard input or
// output, which a BBS gives the caller (also when its drop file says a
// local call: only --local makes them the sysop's).
bool IsCallersLine(int fd, int linePort) {
  struct stat named {};
  if (fstat(fd, &named) != 0) return false;
  std::vector<struct stat> files = SerialLineFiles(linePort);
  for (const struct stat& standard : StandardLineFiles()) files.push_back(standard);
  for (const struct stat& file : files) {
    if (SameLineFile(named, file)) return true;
  }
  return false;
}

// Opens the terminal that is named; false when none is. Nothing is implied:
// under a BBS, standard input and output are the caller's even when they
// are a terminal, and a terminal named that is the caller's line is refused
// (said once on the sysop's side while the call goes on).
bool OpenDescriptors(bool stdioIsLine) {
  const std::string name = ConsoleNamed();
  if (name.empty() || name == "none") return false;
  if (name == "stdio") {
    // Before the call is known, only --local makes them the sysop's.
    if (stdioIsLine || (callLinePort < 0 && !localStdio)) {
      if (callLinePort > 0) {
        PrintProgramNotice(std::string(localStdio ? "--local" : "VANTOR_CONSOLE=stdio") +
                           ": standard input and output are the caller's line, never the sysop's "
                           "terminal; the call goes on without one");
      }
      return false;  // the caller's bytes are never the sysop's keys
    }
    terminal.inFd = STDIN_FILENO;
    terminal.outFd = STDOUT_FILENO;
    return true;
  }
  int fd = OpenTerminalPath(name);
  if (fd < 0) return false;
  if (IsCallersLine(fd, callLinePort)) {
    close(fd);
    if (callLinePort >= 0) {
      PrintProgramNotice("VANTOR_CONSOLE=" + name + " is the caller's own line, never the sysop's "
                         "terminal; the call goes on without one");
    }
    return false;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);  // as the shell expects it
  terminal.inFd = terminal.outFd = fd;
  terminal.ownsFd = true;
  return true;
}

// The door's own non-blocking open of the terminal, when input and output
// are one tty; -1 otherwise.
int OpenDoorDescriptor() {
  struct stat in {};
  struct stat out {};
  if (!isatty(terminal.inFd) || fstat(terminal.inFd, &in) != 0 ||
      fstat(terminal.outFd, &out) != 0 || in.st_rdev != out.st_rdev) {
    return -1;
  }
  const char* path = ttyname(terminal.inFd);
  if (path == nullptr) return -1;
  int fd;
  do {
    fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

// The sysop started the door with --local (or not).
void ConsoleNameLocalStdio(bool local) { localStdio = local; }

// What names the sysop's terminal, for the set-up check.
std::string ConsoleNamed() {
  const char* value = std::getenv("VANTOR_CONSOLE");
  return localStdio ? "stdio" : value != nullptr ? value : "";
}

// Opens the sysop's terminal for the call on `linePort` (0 local, below 0
// not known yet, else the caller's port).
bool ConsoleOpenForCall(int linePort) {
  callLinePort = linePort;
  // Whether the line is standard input and output counts only for a
  // terminal named "stdio"; no other is asked for it.
  bool opened = ConsoleOpen(linePort > 0 && ConsoleNamed() == "stdio" && SerialLineIsStdio(linePort));
  callLinePort = 0;
  return opened;
}

// What a named terminal is, for the set-up check, against the caller's line
// on `linePort` (0: none). Opened and closed at once, no byte read or
// written.
NamedTerminal LookOverNamedTerminal(const std::string& name, int linePort) {
  int fd = OpenTerminalPath(name);
  if (fd < 0) return NamedTerminal::CannotOpen;
  NamedTerminal found = NamedTerminal::Usable;
  struct stat named {};
  if (!isatty(fd)) {
    found = NamedTerminal::NotATerminal;
  } else if (linePort > 0) {
    std::vector<struct stat> files = SerialLineFiles(linePort);
    bool stdioLine = SerialLineName(linePort) == "stdio";
    // Under a BBS with the caller on standard input and output, /dev/tty
    // is the caller's pty, whatever it is where the check runs.
    if (stdioLine && fstat(fd, &named) == 0 && S_ISCHR(named.st_mode) && named.st_rdev == makedev(5, 0)) {
      found = NamedTerminal::CallersLine;
    }
    for (const struct stat& file : stdioLine ? std::vector<struct stat>{} : files) {
      if (fstat(fd, &named) == 0 && SameLineFile(named, file)) found = NamedTerminal::CallersLine;
    }
  }
  close(fd);
  return found;
}

// Opens the sysop's terminal and takes it into raw mode.
bool ConsoleOpen(bool stdioIsLine) {
  if (terminal.active) return true;
  // Nothing named: nothing to open, and the closed terminal's record (set
  // back whole at each close) is left as it is.
  const std::string name = ConsoleNamed();
  if (name.empty() || name == "none") return false;
  terminal = Terminal{};
  if (!OpenDescriptors(stdioIsLine)) {
    terminal = Terminal{};
    return false;
  }
  terminal.active = true;
  terminal.charset = TerminalCharset();
  ReadTerminalSize();
  saved = SavedMode{};
  saved.outFd = terminal.outFd;
  terminal.doorFd = OpenDoorDescriptor();
  if (terminal.doorFd < 0) TakeDescriptors();
  if (isatty(terminal.inFd) && tcgetattr(terminal.inFd, &saved.mode) == 0) {
    saved.fd = terminal.inFd;
    EnterRawMode();
  }
  if (!exitHookInstalled) {
    std::atexit(RestoreAtExit);
    exitHookInstalled = true;
  }
  return true;
}

// The last frame, the cursor below it, the terminal's own mode back.
void ConsoleClose() {
  if (!terminal.active) return;
  if (!terminal.suspended) {
    ConsoleRender();
    WriteTerminal("\x1b[0m" + MoveSequence(std::min(kScreenRows, terminal.rows), 1) + "\r\n\x1b[?25h");
    NoteSmallTerminal();
  }
  LeaveRawMode();
  GiveDescriptorsBack();
  if (terminal.doorFd >= 0) close(terminal.doorFd);
  if (terminal.ownsFd) close(terminal.inFd);
  terminal = Terminal{};
  saved = SavedMode{};
}

// True while a sysop terminal is open.
bool ConsoleActive() { return terminal.active; }

// True when the open sysop's terminal is the door's standard error.
bool ConsoleIsStandardError() {
  struct stat console {};
  struct stat error {};
  return terminal.active && fstat(terminal.outFd, &console) == 0 && fstat(STDERR_FILENO, &error) == 0 &&
         SameLineFile(console, error);
}

// Sends the cells that changed since the last frame, then the cursor.
void ConsoleRender() {
  if (!terminal.active || terminal.suspended) return;
  if (terminal.stalled) {
    // Nothing is drawn until the terminal takes bytes again; then all of it.
    pollfd ready{terminal.doorFd >= 0 ? terminal.doorFd : terminal.outFd, POLLOUT, 0};
    if (poll(&ready, 1, 0) <= 0 || (ready.revents & POLLOUT) == 0) return;
    terminal.stalled = false;
  }
  // A new size (told by SIGWINCH, or found at a frame) is drawn afresh: the
  // terminal may have moved, cut or reflowed what it showed.
  int rows = terminal.rows;
  int cols = terminal.cols;
  ReadTerminalSize();
  if (TakeWindowResized() || rows != terminal.rows || cols != terminal.cols) ForgetShown();
  int shownRows = std::min(kScreenRows, terminal.rows);
  int shownCols = std::min(kScreenCols, terminal.cols);

  std::string out;
  if (!terminal.drawn) {
    // The first frame starts from a clear terminal: a terminal larger than
    // the PC's screen shows nothing of what was there before.
    out = "\x1b[?25l\x1b[0m\x1b[2J";
    terminal.attr = -1;
  }
  // `shown` holds what each terminal row shows, whichever screen row that is.
  for (int row = 1; row <= shownRows; ++row) {
    const Cell* screenRow = localScreen.cells[ScreenRowShownAt(row) - 1];
    // A row the terminal shows as it is needs nothing: compared whole first,
    // as a frame mostly changes a cell or two (a key's echo).
    static_assert(sizeof(Cell) == 2, "cells compare as their bytes");
    if (terminal.drawn && std::memcmp(screenRow, terminal.shown[row - 1], sizeof(Cell) * size_t(shownCols)) == 0) {
      continue;
    }
    for (int col = 1; col <= shownCols; ++col) {
      const Cell& cell = screenRow[col - 1];
      Cell& shown = terminal.shown[row - 1][col - 1];
      if (terminal.drawn && cell == shown) continue;
      if (out.empty()) out = "\x1b[?25l";  // no cursor flying about while drawing
      if (row == terminal.rows && col == terminal.cols && col > 1) {
        AppendLastCell(out, row, col, cell, screenRow[col - 2]);
        shown = cell;
        terminal.shown[row - 1][col - 2] = screenRow[col - 2];
        continue;
      }
      if (terminal.cursorRow != row || terminal.cursorCol != col) out += MoveSequence(row, col);
      if (terminal.attr != cell.attr) {
        out += AttributeSequence(cell.attr);
        terminal.attr = cell.attr;
      }
      out += GlyphBytes(cell.ch);
      shown = cell;
      terminal.cursorRow = row;
      // After the terminal's last column its cursor is in doubt (wrap).
      terminal.cursorCol = col < terminal.cols ? col + 1 : 0;
    }
  }
  terminal.drawn = true;
  bool drew = !out.empty();  // the cursor is hidden now
  // A cursor outside a small terminal waits at its edge.
  int cursorRow = std::min(TerminalRowOf(localScreen.row), shownRows);
  int cursorCol = std::min(localScreen.col, shownCols);
  if (drew || terminal.cursorRow != cursorRow || terminal.cursorCol != cursorCol) {
    out += MoveSequence(cursorRow, cursorCol);
    terminal.cursorRow = cursorRow;
    terminal.cursorCol = cursorCol;
  }
  bool shownBefore = drew ? false : terminal.cursorShown;
  if (shownBefore != localScreen.cursorVisible) {
    out += localScreen.cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
  }
  terminal.cursorShown = localScreen.cursorVisible;
  if (out.empty()) return;  // nothing changed: no call at all
  if (!WriteTerminal(out)) {
    // What the terminal shows is in doubt: the next frame is a first frame.
    terminal.stalled = true;
    ForgetShown();
  }
}

// Rows `firstRow`-`lastRow` kept in sight on a shorter terminal (0, 0: none).
void ConsoleKeepRowsInSight(int firstRow, int lastRow) {
  keptFirstRow = firstRow;
  keptLastRow = firstRow == 0 ? 0 : lastRow;
}

// Something other than the renderer wrote on the terminal: the next frame
// draws it all again.
void ConsoleRepaint() {
  if (terminal.active) ForgetShown();
}

// The terminal back as the sysop's shell wants it: its own mode, cursor
// shown, colours reset, screen cleared.
void ConsoleSuspend() {
  if (!terminal.active || terminal.suspended) return;
  ConsoleRender();
  WriteTerminal("\x1b[0m\x1b[2J\x1b[H\x1b[?25h");
  NoteSmallTerminal();
  LeaveRawMode();
  GiveDescriptorsBack();
  terminal.suspended = true;
}

// Raw mode again, and everything redrawn.
void ConsoleResume() {
  if (!terminal.active || !terminal.suspended) return;
  EnterRawMode();
  if (terminal.doorFd < 0) TakeDescriptors();
  KeyboardForgetReadiness();
  terminal.suspended = false;
  ForgetShown();
  ConsoleRender();  // a first frame again: clear, then every cell
}

// The terminal to read keys from; none while the shell has it.
int ConsoleInputFd() { return terminal.active && !terminal.suspended ? terminal.inFd : -1; }

// The terminal the frames go to.
int ConsoleOutputFd() { return terminal.active ? terminal.outFd : -1; }

// Closed, and nothing said yet this run.
void ResetConsoleTerminal() {
  ConsoleClose();
  unknownCharsetNamed = false;
  smallTerminalNoted = false;
  ConsoleKeepRowsInSight(0, 0);
}

// The terminal the door reads keys from, never blocking.
int ConsoleKeyFd() {
  if (ConsoleInputFd() < 0) return -1;
  return terminal.doorFd >= 0 ? terminal.doorFd : terminal.inFd;
}

// One code page 437 character as UTF-8.
std::string Cp437ToUtf8(uint8_t ch) { return kCp437Utf8[ch]; }

// The door's character-set rule, for QUIPVT and anything else that draws.
Charset OutputCharset() { return TerminalCharset(); }

// Text for a program's own output in `charset`.
std::string CharsetText(Charset charset, std::string_view pcText) {
  std::string text;
  text.reserve(pcText.size() * 2);
  for (char c : pcText) {
    uint8_t ch = static_cast<uint8_t>(c);
    if (charset == Charset::Utf8) {
      text += kCp437Utf8[ch];
    } else if (charset == Charset::Ascii && ch >= 128) {
      text += kAsciiHighGlyphs[ch - 128];
    } else {
      text += c;
    }
  }
  return text;
}

// Async-signal-safe: the saved mode back, colours reset, cursor shown; the
// reset is written without waiting, for a terminal that takes nothing would
// hold the program here.
void ConsoleRestoreModeNow() {
  if (saved.fd >= 0) tcsetattr(saved.fd, TCSANOW, &saved.mode);
  if (saved.outFd >= 0) {
    int flags = fcntl(saved.outFd, F_GETFL);
    if (flags >= 0) fcntl(saved.outFd, F_SETFL, flags | O_NONBLOCK);
    static const char kReset[] = "\x1b[0m\x1b[?25h\r\n";
    ssize_t ignored = write(saved.outFd, kReset, sizeof kReset - 1);
    (void)ignored;
    if (flags >= 0) fcntl(saved.outFd, F_SETFL, flags);
  }
  GiveDescriptorsBack();
}

}  // namespace vantor
