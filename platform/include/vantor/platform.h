// The door's own Linux layer for what DOS, the PC and the serial-port kit
// gave: run-time errors and the program's end, the clock, files, the local
// PC text screen and its renderer, the sysop's keyboard, the caller's line,
// waiting, signals and the sysop's shell.
//
// Nothing here knows the door: this folder includes nothing of ours. Every
// piece that touches the outside world has a test form (test clock, memory
// line, injected keys, failing file calls; <vantor/platform-testing.h>) so
// that tests run the real procedures above it without a terminal, a modem
// or waiting.
#pragma once

#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The escape character that starts every ANSI sequence and is the Esc key.
constexpr char kEsc = '\x1b';

// ---------------------------------------------------------------------------
// errors.cpp: run-time errors and the end of the program

// Error numbers of the door's error table; the log and the sysop's message
// are keyed by them, and errors.cpp holds each one's message beside the
// errno map. Numbers of the program's own faults (1-4, 10, 13, 14, 26-30,
// 50, 55) stay in the table, as sysops know them, although this door
// cannot produce them.
enum ErrorNumber : int16_t {
  kErrNextWithoutFor = 1,
  kErrSyntaxError = 2,
  kErrReturnWithoutGosub = 3,
  kErrOutOfData = 4,
  kErrIllegalFunctionCall = 5,   // a procedure got an argument it cannot use
  kErrOverflow = 6,              // a number does not fit its member
  kErrOutOfMemory = 7,
  kErrSubscriptOutOfRange = 9,
  kErrDuplicateDefinition = 10,
  kErrDivisionByZero = 11,
  kErrTypeMismatch = 13,
  kErrOutOfStringSpace = 14,
  kErrDeviceTimeout = 24,
  kErrForWithoutNext = 26,
  kErrWhileWithoutWend = 29,
  kErrWendWithoutWhile = 30,
  kErrFieldOverflow = 50,
  kErrBadFileNumber = 52,
  kErrFileNotFound = 53,         // ENOENT on the file itself
  kErrBadFileMode = 54,
  kErrFileAlreadyOpen = 55,
  kErrDeviceIoError = 57,        // EIO and other device failures
  kErrFileAlreadyExists = 58,    // EEXIST
  kErrDiskFull = 61,             // ENOSPC, EDQUOT
  kErrInputPastEnd = 62,         // reading past the end of a file
  kErrBadRecordNumber = 63,      // a record number of 0 or below
  kErrBadFileName = 64,          // ENAMETOOLONG, EINVAL on a name
  kErrDeviceUnavailable = 68,    // ENXIO, ENODEV
  kErrPermissionDenied = 70,     // EACCES, EPERM, EROFS
  kErrPathFileAccess = 75,       // EISDIR, ENOTEMPTY, EBUSY, ...
  kErrPathNotFound = 76,         // ENOENT/ENOTDIR on a directory of the path
};

// The message of an error number ("Undefined error" for numbers outside
// the table).
std::string ErrorMessage(ErrorNumber number);

// A run-time error: the error number, the location code of the failing step
// (0 when none is known) and a detail for the developer (never shown to the
// caller). Thrown where the failure happens, caught by the module's trap.
// A failure on a file also carries the file's path as the door used it and
// the reason in the system's words, for the sysop's line on standard error.
struct RunTimeError : std::runtime_error {
  RunTimeError(ErrorNumber number, int16_t line, const std::string& detail);
  ErrorNumber number;
  int16_t line;
  std::string path;    // empty when the failure is on no file
  std::string reason;  // "No such file or directory", "5 lines, 52 needed", ...
  int fileLine = 0;    // the line of that file the failure is about, 0 for the whole file
};

// The one exception that ends the program: thrown by every procedure that
// "never returns" and caught only by main and the test harness.
struct ProgramExit {
  int status = 0;
};

// Throws the run-time error `number` with a detail for the developer and
// the location code `line`.
[[noreturn]] void ThrowRunTimeError(ErrorNumber number, const std::string& detail, int16_t line = 0);
// Maps an errno value of a failed file call onto the error table.
ErrorNumber ErrorNumberFromErrno(int err, bool onDirectory = false);
// Throws the run-time error for errno `err` after a failed call on `path`.
[[noreturn]] void ThrowFileError(int err, const std::string& path, int16_t line = 0);
// Throws the run-time error `number` about the file `path` for `reason` (a
// file that is there but cannot serve, such as one that is too short).
[[noreturn]] void ThrowFileProblem(ErrorNumber number, const std::string& path, const std::string& reason,
                                   int16_t line = 0);

// The same about line `fileLine` (1-based) of the file: a number out of its
// member's range, a descriptor a drop file names that is not open.
[[noreturn]] void ThrowFileLineProblem(ErrorNumber number, const std::string& path, int fileLine,
                                       const std::string& reason);

// Exit statuses of the door, for the BBS and the sysop's scripts.
enum ExitStatus : int {
  kExitInOrder = 0,       // the door ended in order (or --check found nothing wrong)
  kExitFailure = 1,       // it could not start, or a run-time failure ended it
  kExitUsage = 2,         // a bad command line (or VANTOR.ERR itself could not be written)
};

// Ends the program with the given exit status (throws ProgramExit).
[[noreturn]] void EndProgram(int status = 0);
// One line for the sysop: the program's name, ": ", the text, on standard
// error, or in the file SendSysopLinesTo names when standard error is the
// caller's line; also in the system log (syslog, user facility, as an error).
void PrintProgramError(std::string_view text);
// The same for a setting the door does not take while it goes on (a
// warning in the system log).
void PrintProgramNotice(std::string_view text);
// Standard error is the caller's line: the sysop's lines go to `logFile` in
// the working directory instead (with the date and time); empty: standard
// error again.
void SendSysopLinesTo(const std::string& logFile);
bool SysopLinesOnStandardError();
// While the door is starting, the first failure line sent away from the
// caller's standard error is followed there by one sentence for the caller:
// the door cannot start (and where the sysop finds why).
void SetDoorStarting(bool starting);
// The program's name as it was started, without its folder ("slambo").
std::string ProgramName();
// Text on standard output, all of it (--help, --version, --check).
void WriteStandardOutput(std::string_view text);


// ---------------------------------------------------------------------------
// text.cpp: text and numbers as the door's files and callers give them

// Blanks removed at both ends.
std::string Trim(std::string_view text);
// Leading blanks removed.
std::string TrimLeft(std::string_view text);
// The first word of a name ("John" of "John Smith", "Joe" of "Joe"): the
// first name of a caller whose drop file gives only the whole name. It is
// never written back.
std::string FirstWord(std::string_view name);
// ASCII letters in upper case, as DOS upper-cased names and answers; other
// bytes as they are.
std::string UpperCase(std::string_view text);
// A name as other callers are shown it in the files the door shares (the
// lists of champions, the top ten, the log): every control byte (below 32,
// and 127) becomes "?", so a name a BBS gave with an ESC in it never acts
// on a later caller's terminal. Code page 437 letters above 127 stay.
std::string PrintableName(std::string_view name);
// The decimal-number parse: leading blanks skipped, the longest numeric
// prefix taken, 0 when the text does not begin with a number.
double ParseNumber(std::string_view text);
// The parse rounded into a member; a value outside [low, high] is a
// run-time error (Overflow).
int32_t ParseInteger(std::string_view text, int32_t low, int32_t high);
// ParseInteger into a 16-bit member (-32768..32767) and a 32-bit one.
int16_t ParseInt16(std::string_view text);
int32_t ParseInt32(std::string_view text);
// Shortest decimal form; doubles holding whole numbers without a point.
std::string NumberText(double value);
// A number that is not negative gets one blank in front.
std::string LeadingBlankNumber(double value);

// ---------------------------------------------------------------------------
// clock.cpp: the PC clock, real or under test control

// Seconds after local midnight, with fractions.
double NowSeconds();
// Minute of the day: hours x 60 + minutes, 0..1439.
int MinuteOfDay();
// The PC's timer ran at 1193180 / 65536 ticks per second.
constexpr double kTicksPerSecond = 18.2065;
// The PC's 18.2 Hz tick counter since midnight.
int64_t TickCount();
// Today's date "mm-dd-yyyy" and the time "hh:mm:ss" (24-hour clock).
std::string DateText();
std::string TimeText();
// The length of WaitSeconds(seconds), in seconds.
double WaitSecondsSpan(int seconds);

// The one duration type of the door's waits and sleeps.
using Milliseconds = std::chrono::milliseconds;
// The one rule from seconds to it: rounded up to the next whole millisecond
// (a wait never ends before the time asked), none for 0 or less.
Milliseconds MillisecondsFromSeconds(double seconds);
// Seconds on a clock that never goes back or wraps at midnight (the test
// clock's date and time under test, else the system's monotonic clock); for
// measuring spans.
double MonotonicSeconds();

// True while the test clock stands in for the real one (<vantor/testing.h>).
bool TestClockActive();

// ---------------------------------------------------------------------------
// files.cpp: DOS names on a Linux file system

// Resolves a name from the configuration or a drop file: "\" is a separator,
// and each component that does not exist as spelled is matched against the
// directory's entries ignoring letter case. A name that matches nothing comes
// back with the components that did match resolved and the rest as spelled.
std::string ResolvePath(std::string_view name);
// A folder the door owns (its own folder, USERS/) keeps the list of its
// names that hold a small letter in the file kNameListFile, so that a name
// the door spells in capitals and does not find costs the folder's stat and
// that small file, not a reading of the whole folder. The list is trusted
// only while the folder's device, inode and change times are those it
// records; a list missing, stale, cut short or not in its form is ignored
// and the folder read (and the list written anew, where the door may).
void KeepNameListIn(const std::string& folder);
// A folder the door must never write to (the BBS's, holding the drop file):
// no list is kept there even when it is also named to KeepNameListIn.
void NeverKeepNameListIn(const std::string& folder);
// As the door ends: the lists of the kept folders this run changed (a file
// made, replaced or removed there) and looked up a name in are made true to
// the folders as they are now, so that the next start need not read them.
// It reads each such folder once, and it does nothing for a folder changed
// less than a second ago.
void RefreshChangedNameLists();
inline constexpr std::string_view kNameListFile = "NAMECASE.LST";
bool PathExists(const std::string& path);         // file or directory
// True when this user may write the file or directory (set-up check).
bool PathWritable(const std::string& path);
// The folder of a path ("." for a bare name).
std::string FolderOf(const std::string& path);
bool IsDirectory(const std::string& path);
// Length in bytes; throws a run-time error when the file cannot be read or
// is not a plain file (error 75).
int64_t FileLength(const std::string& path);

// Whole-file reads and writes; every failure is a run-time error. Files the
// door reads or changes must be plain files (a FIFO, a device or a folder is
// error 75), opened without blocking.
std::string ReadWholeFile(const std::string& path);
// ReadWholeFile of a name from the sysop or a drop file, found as
// ResolvePath finds it: the name as spelled is opened at once, and resolved
// only when that fails, so a name written right costs no look-up of its own.
std::string ReadWholeFileOfName(std::string_view name);

// The longest text line kept of a game file, and of a drop-file line for a
// field the door reads, far above any real field; the rest of a longer line
// is skipped (a drop file's lines still go back whole, see dropfiles/).
constexpr size_t kTextLineLimit = 255;
// A configuration line names a path: as long as the system allows one.
constexpr size_t kConfigLineLimit = PATH_MAX;
// No bound: the sysop's own screen files, shown as they are.
constexpr size_t kNoLineLimit = SIZE_MAX;

// Text lines ended by CR LF or LF, the last line end optional; no line ends
// in the result; each line cut to `limit` bytes as it streams past.
class TextLineSplitter {
 public:
  explicit TextLineSplitter(size_t limit) : limit_(limit == kNoLineLimit ? kNoLineLimit - 1 : limit) {}
  void Feed(std::string_view bytes);
  std::vector<std::string> Finish();

 private:
  void EndLine();
  size_t limit_;
  std::vector<std::string> lines_;
  std::string current_;
  size_t length_ = 0;     // bytes of the current line, kept or not
  bool started_ = false;  // a byte after the last line end
  char lastByte_ = 0;
};
// The text lines of `contents`, as TextLineSplitter cuts them.
std::vector<std::string> SplitTextLines(std::string_view contents, size_t maxLineLength = kNoLineLimit);
// The text lines of the file `path` (the path as given: ResolvePath it
// first for a name from the sysop), each cut to maxLineLength; a missing
// file is error 53, every other failure a run-time error too.
std::vector<std::string> ReadTextLines(const std::string& path, size_t maxLineLength = kTextLineLimit);
// ReadTextLines of a name from the sysop, found as ReadWholeFileOfName finds it.
std::vector<std::string> ReadTextLinesOfName(std::string_view name, size_t maxLineLength = kTextLineLimit);
// ReadTextLines for a file that may not be there: nullopt when neither it
// nor its folder exists (errors 53 and 76); any other failure is still a
// run-time error.
std::optional<std::vector<std::string>> ReadTextLinesIfPresent(const std::string& path,
                                                              size_t maxLineLength = kTextLineLimit);
// Creates or rewrites a file in place (the old inode keeps its name); never
// leaves less than the old file whole or the new one.
void WriteWholeFile(const std::string& path, std::string_view contents);
// Replaces a file atomically: readers see the old file or the new, whole.
void ReplaceFileAtomically(const std::string& path, std::string_view contents);
// Appends under an exclusive lock, creating the file when missing; all or
// nothing (a write cut short is cut back before the lock goes).
void AppendToFileLocked(const std::string& path, std::string_view contents);
// Reads and writes bytes at an offset of an existing file, shared with other
// programs (the file keeps its length unless the write goes past its end).
// A read that would pass the file's end is error 62.
std::string ReadFileBytes(const std::string& path, int64_t offset, int64_t count);
void WriteFileBytes(const std::string& path, int64_t offset, std::string_view bytes);
void RemoveFile(const std::string& path);
// Makes one directory; one that is there already is success (mkdir -p).
void MakeDirectory(const std::string& path);

// An exclusive advisory lock held for the life of the object, on a lock file
// beside `path`; used for read-modify-write of files that nodes share.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

// ---------------------------------------------------------------------------
// screen.cpp: the local PC text screen (80 x 25 cells of character and
// attribute), its text window, cursor and the console's ANSI interpreter

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;  // fg + bg x 16, bit 7 blink
  bool operator==(const Cell&) const = default;
};

struct LocalScreen {
  Cell cells[kScreenRows][kScreenCols];
  int windowTop = 1;      // rows of the text window, 1-based, inclusive
  int windowBottom = 25;
  int row = 1;            // cursor, 1-based
  int col = 1;
  bool cursorVisible = true;
  uint8_t attr = 7;       // colour of the next character written
  bool wrapPending = false;  // the last write filled column 80
  int bellCount = 0;      // bells sounded (tests read it)
};
extern LocalScreen localScreen;

// The screen blank in colour 7, the whole screen the window, the cursor
// home, the console's ANSI interpreter at its start.
void ResetLocalScreen();
// Colour for the following writes: fg 0-31 (16-31 blink), bg 0-7.
void ScreenSetColor(int fg, int bg);
void ScreenSetAttribute(uint8_t attr);
// Makes rows top..bottom the text window; the cursor goes to its top left.
void ScreenSetWindow(int top, int bottom);
// Moves the cursor; row and column are clamped to the screen.
void ScreenMoveCursor(int row, int col);
void ScreenShowCursor(bool visible);
// Clears the text window in the current colour; cursor to its top left.
void ScreenClearWindow();
// Teletype output in the current colour at the cursor: wraps at column 80,
// scrolls inside the window. 7 sounds the bell, 13 and 10 end the line,
// 28-31 move the cursor right, left, up and down; all other codes are glyphs.
void ScreenPrint(std::string_view text);
void ScreenNewLine();
void ScreenBell();
Cell ScreenReadCell(int row, int col);
void ScreenWriteCell(int row, int col, uint8_t ch, uint8_t attr);
// The console device: text with ANSI sequences (cursor position and moves,
// erase display and line, colours with bold and blink, save and restore
// cursor); an ANSI-music sequence ESC "[M" ... character 14 is swallowed.
// The parser keeps its state between calls.
void ScreenWriteAnsi(std::string_view bytes);
// The row's characters as text, without its trailing blanks (tests).
std::string ScreenRowText(int row);

// ---------------------------------------------------------------------------
// console-terminal.cpp: the sysop's terminal (renderer and raw keyboard)

// The sysop's terminal is only ever one that is named: standard input and
// output when the sysop started the door with --local (set here, it wins),
// else what VANTOR_CONSOLE names (a tty path, "stdio" or "none"). Unset and
// without --local there is none: under a BBS, standard input and output are
// the caller's.
void ConsoleNameLocalStdio(bool local);
// The terminal that is named: "stdio" for --local, else VANTOR_CONSOLE's
// value; empty when none is.
std::string ConsoleNamed();
// Opens the named sysop's terminal; standard input/output are refused when
// they are the caller's line. Puts it in raw mode; the old mode is restored
// on every way out, signals included. False when there is none.
bool ConsoleOpen(bool stdioIsLine);
// The same for the call whose caller's line is port `linePort` (0: a local
// call; kCallNotKnown: before the drop file is read, when standard input
// and output may be the caller's and "stdio" counts only with --local). A
// named terminal that is the caller's line (the same device as the line or
// as standard input or output, which a BBS gives the caller; /dev/tty as
// the controlling terminal it stands for) is refused like standard input
// and output are, said once (PrintProgramNotice) once the call is known.
constexpr int kCallNotKnown = -1;
bool ConsoleOpenForCall(int linePort);
// What a terminal VANTOR_CONSOLE names is, for the set-up check: one the
// door can take, none it can open, no terminal at all (/dev/null, a plain
// file), or the caller's own line on `linePort` (its device, or /dev/tty
// when the caller is on standard input and output).
enum class NamedTerminal { Usable, CannotOpen, NotATerminal, CallersLine };
NamedTerminal LookOverNamedTerminal(const std::string& name, int linePort);
void ConsoleClose();
bool ConsoleActive();
// True when the open sysop's terminal is the door's standard error too.
bool ConsoleIsStandardError();
// Mirrors the local screen onto the terminal, sending only changed cells;
// after a resize or SIGWINCH, everything on a cleared terminal. Nothing is
// drawn past the terminal's edge.
void ConsoleRender();
// The next frame draws everything again, for something else wrote on the
// terminal (the sysop's shell, the local display coming back).
void ConsoleRepaint();
// Screen rows `firstRow`-`lastRow` must be seen while they hold something
// the sysop asked for (the legend of the sysop keys): a terminal too short
// to show them in their places shows them on its last rows instead, over
// the rows above. (0, 0): none; every row in its place again.
void ConsoleKeepRowsInSight(int firstRow, int lastRow);
// Gives the terminal back in its own mode (for the sysop's shell) and takes
// it again afterwards, redrawing everything.
void ConsoleSuspend();
void ConsoleResume();
// The descriptor to wait on for keys, -1 without a terminal.
int ConsoleInputFd();
// Code page 437 to UTF-8, all 256 codes (1-31 and 127 as the PC's glyphs).
std::string Cp437ToUtf8(uint8_t ch);
// The character sets a terminal (or whatever reads the output) may take.
enum class Charset { Utf8, Cp437, Ascii };
// The character-set rule for everything the door's programs draw:
// VANTOR_CHARSET names it (utf8, utf-8, cp437, ascii, any letter case; an
// unknown value is said once on stderr), else the user's locale: UTF-8, or
// ASCII, which every terminal shows.
Charset OutputCharset();
// PC text as `charset` shows it: UTF-8 glyphs, the PC's own bytes, or the
// nearest ASCII for codes 128-255 (codes below 128 as they are).
std::string CharsetText(Charset charset, std::string_view pcText);

// ---------------------------------------------------------------------------
// keyboard.cpp: PC key codes from terminal key sequences

enum class TrappedKey { F3, F4, F5, F7, F8, F9, F10, AltX, AltN };

// A lone Esc waits this long for the rest of its sequence, from the sysop's
// terminal and from the caller's line alike: terminals send a whole sequence
// at once, people do not type that fast.
constexpr double kEscapeTimeSeconds = 0.05;

// One decoded key: a trapped key, or a key string (one character, or
// character 0 + scan code for the extended keys Up 72, Down 80, Left 75,
// Right 77, Home 71).
struct DecodedKey {
  bool trapped = false;
  TrappedKey trap = TrappedKey::F3;
  std::string key;
  bool operator==(const DecodedKey&) const = default;
};

// Decodes terminal bytes (xterm, tmux and Linux console). An incomplete
// sequence at the end stays in `pending` unless `final` is set, when a lone
// Esc counts as the Esc key.
std::vector<DecodedKey> DecodeKeys(std::string& pending, std::string_view bytes, bool final);

// Reads what the terminal has sent, without waiting, and decodes it; a lone
// Esc waits a short escape time for the rest of its sequence.
void KeyboardPoll();
// The next ordinary key, without waiting; nullopt when none.
std::optional<std::string> KeyboardReadKey();
// The next trapped key, without waiting.
std::optional<TrappedKey> KeyboardTakeTrapped();
// True while a lone Esc (or the start of a UTF-8 character) waits for its
// escape time (wake up to finish it).
bool KeyboardEscapePending();
// True when the sysop has a keyboard: a sysop's terminal is open, or a test
// plays the sysop with injected keys.
bool KeyboardHasSysop();

// ---------------------------------------------------------------------------
// serial.cpp: the caller's line, the operations of the serial-port kit

// Opens COM port `port` (1-4) on the line VANTOR_COM<port> names: a device
// path (termios 8N1, speed 0 keeps the speed, flow kind 2 is RTS/CTS; DCD is
// the carrier; DTR ours; closing never hangs up), "stdio", or "fd:<k>".
// Unset means stdio. Port 0 opens nothing. Failures are run-time errors.
void SerialOpen(int port, int irq, int dataBits, int parity, long speed, int flowKind);
void SerialClose();
// Sends bytes; on a dead line the bytes are dropped and the carrier is lost.
// Once SerialGatherSends is on, a descriptor line gathers them and
// SerialSendPending writes them, which every wait, sleep and close calls.
void SerialSend(std::string_view bytes);
// Writes what SerialSend has gathered (before an event is served).
void SerialSendPending();
// From now on the sends to the line are gathered (the door's own line) or,
// when off, written at once (as they are by default).
void SerialGatherSends(bool on);
int SerialBytesWaiting();
// One received byte, 0 when none is waiting.
int SerialReadByte();
void SerialFlushInput();
// True once the carrier is gone: DCD down on a modem line, hang-up, end of
// file, a write error, SIGHUP, SIGPIPE or SIGTERM.
bool SerialCarrierLost();
void SerialSetDtr(bool on);
// True for a serial device with modem control (DTR, DCD, a modem to talk to).
bool SerialIsModemLine();
// True while a line is open.
bool SerialIsOpen();
// Overrides VANTOR_COM<port> for this run (a drop file that names the line,
// such as an inherited socket "fd:<k>"); `originPath` and `originLine`
// name the file and line that gave it, for the error when it cannot be
// opened.
void SerialSetLineName(int port, const std::string& name, const std::string& originPath = "",
                       int originLine = 0);
// What port `port` means: the name set for the run, VANTOR_COM<port>, or
// "stdio" when unset.
std::string SerialLineName(int port);
// True when port `port` would use the door's standard input or output:
// "stdio", or a descriptor or device that is the same file.
bool SerialLineIsStdio(int port);
// What standard error is to port `port`'s line: no line at all (a file, a
// pipe, a device that is no terminal: never a caller's, whatever the port),
// a terminal or socket that is not the line, or the caller's line (the same
// terminal or socket as port `port`'s line, or, for port 0 or below (no line
// known yet, or a local call), as standard input or output).
enum class StandardErrorRole { NoLine, AnotherLine, CallersLine };
StandardErrorRole StandardErrorRoleFor(int port);
// Port `port` is a telnet call's raw socket (DOOR32.SYS comm type 2 with
// a socket handed over): once open, telnet commands in what it receives are
// dropped and a 255 sent is doubled. Other lines, a pty among them, never.
void SerialSetTelnet(int port, bool telnet);
// True while the open line speaks telnet.
bool SerialIsTelnet();
// Port `port` is an RLogin connection whose start-up has been read
// (RloginReadStartUp): once open, window-size messages in what it receives
// are dropped. Telnet is never spoken on it.
void SerialSetRlogin(int port, bool rlogin);
// The caller's window as the last window-size message gave it (rows and
// columns); 0 and 0 before any.
void SerialRloginWindow(int& rows, int& cols);
// The caller's character set as VANTOR_CALLER_CHARSET names it: cp437 (the
// PC's own bytes, as BBS terminals take them; also when unset or empty) or
// utf8 / utf-8 (a BBS that passes the door's bytes through to a UTF-8
// terminal), in any letter case; nullopt for any other value, when the line
// keeps cp437. With UTF-8 the line sends codes 128-255 as their glyphs' UTF-8
// and reads a UTF-8 character as the PC code 128-255 of its glyph, dropping
// one that has none; bytes below 128 pass untouched both ways.
std::optional<Charset> CallerCharsetNamed();
// The character set of the open line (cp437 when none is open).
Charset SerialCharset();
// The descriptor to wait on for received bytes, -1 when none.
int SerialInputFd();
// Reads what has arrived into the receive buffer without waiting.
void SerialPoll();


// ---------------------------------------------------------------------------
// telnet.cpp: the telnet protocol on a raw socket line

// Where the decoder of received telnet bytes is between two reads.
enum class TelnetState : uint8_t { Data, Command, Option, Subnegotiation, SubnegotiationCommand };
// A subnegotiation holds at most this many bytes after IAC SB: one whose
// IAC SE never comes ends there, and what follows is data again.
constexpr int kLongestSubnegotiation = 64;
struct TelnetDecoder {
  TelnetState state = TelnetState::Data;
  int subnegotiationBytes = 0;  // bytes since IAC SB
};
// The data bytes of received `bytes`: commands dropped, IAC IAC as 255.
std::string TelnetDecode(TelnetDecoder& decoder, std::string_view bytes);
// Bytes to send with each 255 doubled.
std::string TelnetEncode(std::string_view bytes);

// ---------------------------------------------------------------------------
// rlogin.cpp: the RLogin start-up and the window-size message

// The start-up's three fields, without their zero bytes; `problem` says
// what was wrong when it is not `complete`.
struct RloginStartUp {
  std::string clientUser;
  std::string serverUser;
  std::string terminal;  // type and speed, "ansi/38400"
  bool complete = false;
  std::string problem;
};
// Reads the start-up from standard input (a zero byte, then three fields
// ended by a zero byte each, every field at most 64 bytes and free of
// control bytes) within `seconds`, and nothing behind it.
RloginStartUp RloginReadStartUp(double seconds);
// " from ADDRESS port PORT" of the connection on standard input, for the
// log; empty when it is no network connection.
std::string RloginPeerText();
// Where the window-size filter is between two reads, and the last sizes.
struct RloginState {
  int markerMatched = 0;   // bytes of FF FF 's' 's' seen so far
  int sizeBytesLeft = 0;   // bytes of the sizes still to come
  uint8_t size[8] = {};
  int rows = 0;
  int cols = 0;
};
// The caller's bytes of received `bytes`: window-size messages taken out.
std::string RloginDecode(RloginState& state, std::string_view bytes);
// The bytes the filter holds back as a possible message's start.
std::string RloginHeldBytes(const RloginState& state);

// ---------------------------------------------------------------------------
// waiting.cpp and signals.cpp: blocking waits and signals

// What one wait found: bytes on the line, keys from the sysop's terminal,
// a signal, or nothing before the time-out.
struct Readiness {
  bool line = false;
  bool keyboard = false;
  bool signal = false;
  bool timedOut = false;
};
// The door's one wait: sends what is gathered for the line, draws the
// sysop's screen, and blocks until a byte from the line or the sysop's
// terminal, a signal, or the time-out (shortened to what falls due sooner);
// under the test clock the clock moves on instead.
Readiness WaitForReadiness(Milliseconds timeout);
// Sleeps the whole time (a byte or a key does not end it), after sending
// what is gathered for the line and drawing the sysop's screen; SIGHUP or
// SIGTERM ends the sleep at once. Under the test clock the clock moves on by
// the time instead. Nothing for 0 or less.
void SleepMilliseconds(Milliseconds span);
// The door's pause of `seconds` (18 PC ticks each, a little under a second:
// WaitSecondsSpan); serves nothing. None for 0 or less.
void WaitSeconds(int seconds);
// The pause of a failure screen: WaitSeconds only where a sysop's terminal
// shows the screen (under a BBS without one, nobody would see it).
void WaitSecondsOnSysopScreen(int seconds);

// SIGHUP, SIGPIPE and SIGTERM set flags (read by SerialCarrierLost and
// TerminationRequested); SIGINT, SIGQUIT and SIGTSTP are ignored while the
// door runs. Fatal signals restore the terminals first.
void InstallSignalHandlers();
// SIGHUP or SIGTERM arrived (also in a local game).
bool TerminationRequested();
void ClearSignalFlags();

// ---------------------------------------------------------------------------
// system.cpp: operating-system services

// The system's version as major and minor numbers (never below 3).
void SystemVersion(int& major, int& minor);
// The user this program runs as: its name ("uid N" without one) and its id.
std::string CurrentUserName();
unsigned CurrentUserId();
// True when standard error is a terminal that is also standard input or
// output (under a BBS that runs the door on a pty, the caller's).
bool StandardErrorIsInputTerminal();
// The bytes this user may still write on the file system of `path`, and the
// files it may still make there; -1 each when they cannot be told. The
// disk-full test switch (FailFileWritesAfter) makes the bytes what it leaves.
struct FreeSpace {
  int64_t bytes = -1;
  int64_t files = -1;
};
FreeSpace FreeSpaceOn(const std::string& path);
// Runs the sysop's command interpreter ($SHELL, else /bin/sh) interactively
// on the sysop's terminal and waits for it; the working directory is restored
// afterwards. Returns its exit status (128 + the signal that ended it); -1
// without a sysop's terminal, when nothing is started. A failure to start is
// a run-time error.
int RunShell();

}  // namespace vantor
