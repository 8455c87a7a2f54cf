// The door framework's spine: start-up, styled output to the caller and the
// local screen, input, prompts and screen files, leaving the door, events
// between steps, and the small console and system routines.
//
// One thread. Trapped sysop keys, the 30-second tick and carrier loss are
// noticed by the platform layer and served by ServiceEvents between steps of
// the foreground: on every pass of GetInput's loop and after every send to
// the line. Procedures that end the call are [[noreturn]] and end through
// the program's one exit exception.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <vantor/platform.h>

namespace vantor {

// ---------------------------------------------------------------------------
// start-up.cpp: the door's identity, its configuration and StartDoor

// What one of the door's settings after configuration line 4 is, so that
// --check reads it as the door does and names the line when it would fail.
enum class SettingKind {
  Text,         // any text
  WrittenFile,  // a file the door writes (this user must write it or its folder)
  YesNo,        // Y or N in either case; the door takes anything else for no
  Number,       // a whole number
  LowestLevel,  // a whole number, the lowest security level that may play
};
struct SettingField {
  SettingKind kind = SettingKind::Text;
  std::string what;  // what it is, in the sysop's words
};

struct DoorSettings {
  // Set by the game before StartDoor.
  std::string doorName;
  std::string doorVersion;
  std::string topTenBaseName;
  // The top-ten bulletins' title (empty: doorName + " Top Ten Scores"), and
  // whether their places nobody has taken yet ("0,NO NAME") are left blank.
  std::string topTenTitle;
  bool topTenHideEmptyPlaces = false;
  std::string releaseVersion;  // the release, "3.2.0", for --version
  // Files in the door folder that the door reads and the sysop must provide
  // (--check looks for them).
  std::vector<std::string> doorFiles;
  // The settings the door reads after configuration line 4: how many fields
  // (one per line, or comma-separated) it needs, and what they are in the
  // sysop's words; --check counts them (0: the door needs none).
  int settingFieldCount = 0;
  std::string settingsText;
  // The same settings one by one, when the door describes them (--check then
  // reads each as the door does); empty: only their number is checked.
  std::vector<SettingField> settingFields;
  // What the door writes in its folder besides VANTOR.ERR (a name ending in
  // "/" is a folder the door writes files in); --check asks that this user
  // may write each.
  std::vector<std::string> writtenFiles;
  // For --check's hints: the program that sets up this door's folder (empty:
  // none), and what the door keeps in its folder besides VANTOR.ERR.
  std::string setUpProgram;
  std::string keptFilesText;
  // From the command line and configuration lines 1-4.
  std::string commandLine;     // the arguments joined by one blank
  std::string configFilePath;
  int16_t portIrq = 0;
  std::string bbsName;
  std::string sysopFullName;
  // The configuration file's lines after line 4, for the game to read; the
  // file is "open" while configOpen is set.
  std::vector<std::string> configRest;
  bool configOpen = false;
  // A run-time error being handled when LeaveDoor runs (0 when none).
  int16_t pendingErrorNumber = 0;
  // A door-server call (--rlogin): no drop file, nothing written back; the
  // caller's BBS tag (empty for a caller without one) and whether its
  // callers see only their own BBS's lists.
  bool serverCall = false;
  std::string bbsTag;
  bool ownLeague = false;
  // Files the door's own settings name (after line 4), as the sysop wrote
  // each and where: {"nodir/CHAMPS.ANS", "configuration line 5"}.
  std::vector<std::pair<std::string, std::string>> namedFiles;
};
extern DoorSettings door;
void ResetDoorSettings();

// The configuration file's lines, its name found as ResolvePath finds it; a
// UTF-8 byte-order mark before line 1 is skipped, as editors write it.
// Failures are run-time errors.
std::vector<std::string> ReadConfigurationLines(const std::string& path);
// Lines 1-4 are the framework's (the drop file, the BBS's name, the sysop's
// first and last name); the door's own settings follow them.
constexpr int kFrameworkConfigLines = 4;
// Configuration line 1 (trimmed) as the drop file's path, unless --dropfile
// already stands in for it (caller.dropFileOrigin set); then
// caller.dropFilePath is that path in upper case. `lines` holds at least
// line 1. Start-up and --check both take the drop file so.
void TakeDropFileLine(const std::vector<std::string>& lines);
// Fields of the quoted comma form: a field that begins with a double quote
// ends at the next one (the rest up to the comma is dropped); others end at
// the comma or the line end, blanks around removed.
std::vector<std::string> ReadQuotedFields(std::string_view line);
// A setting after line 4 and the configuration line it stands on.
struct SettingText {
  std::string text;
  int line = 0;  // 5 for the first line after line 4
};
// Up to `count` settings from the lines after line 4: comma- or
// line-separated, blanks around dropped, a quoted field may hold commas.
std::vector<SettingText> ReadSettingTexts(const std::vector<std::string>& lines, int count);
// Exactly `count` settings, as the door reads them; fewer is a run-time
// error (read past the end of the configuration file). `fieldLines`, when
// given, gets the 1-based index in `lines` of each field.
std::vector<std::string> ReadConfigFields(const std::vector<std::string>& lines, int count,
                                          std::vector<int>* fieldLines = nullptr);

// The command line split into the configuration path and the port IRQ:
// a last "/" and one character count only at the end of an existing file's
// name or as an argument of their own.
// Options come before or among the path's words: --local (-l), --dropfile
// PATH (or --dropfile=PATH), --check, --help (-h), --version; "--" ends
// them. Any other argument that starts with "-" is a usage error.
struct CommandLine {
  std::string configFilePath;
  int16_t portIrq = 0;
  bool localConsole = false;  // --local or -l: standard input/output are the sysop's
  std::optional<std::string> dropFile;  // --dropfile: stands in for configuration line 1
  bool check = false;         // --check: look the set-up over, start nothing
  bool rlogin = false;        // --rlogin: a door server's RLogin connection on stdio
  bool help = false;
  bool version = false;
  std::string usageError;     // what is wrong with the command line, empty when nothing
  // The words that are no option, as given: under --check, several that do
  // not name one file together are several configurations (slambo*.cfg).
  std::vector<std::string> words;
};
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
// The options, as --help prints them.
std::string UsageText();

// How the sysop knows a file the door names in a message: the path as the
// sysop wrote it (configuration line 1 or --dropfile, the configuration
// file's path), for a path the door upper-cased or resolved; a file beside
// the drop file keeps the sysop's spelling of the folder. Other paths come
// back unchanged.
std::string PathAsWritten(std::string_view path);
// The same, followed by where the sysop named it, as in
// "/bbs/node1/DOOR.SYS (configuration line 1)".
std::string PathForSysop(std::string_view path);

// The door's settings name a file (a list, a bulletin) as `asWritten` at
// `origin` ("configuration line 5"): messages about it say so.
void NameFileForSysop(std::string_view asWritten, std::string origin);
// When the door's own files (door.doorFiles) are not in the working
// directory, one line that says so: the file, the working directory and,
// when the configuration's folder has them, that folder ("start the door
// there"). Empty when they are there. StartDoor says it on standard error
// and --check as a problem.
std::string DoorFilesMissingText();

// Why a drop file that says a local call cannot be played without a sysop's
// terminal, and how the sysop mends it (for the start-up's line and
// --check); `door32` for a DOOR32.SYS of comm type 0.
std::string LocalCallHint(bool door32);
// Ends the program with the "DOS 3.x" message (5 s) when the system's major
// version is below 3; returns otherwise. StartDoor's first step.
void CheckSystemVersion(int major);
// Starts the door: command line, configuration, drop file, traps, line and
// screens. Ends the program itself when it cannot start.
void StartDoor(const std::vector<std::string>& arguments);
// --check: looks the set-up over without a caller and prints one line per
// check to standard output, OK or the problem and how to mend it. The
// configuration path and --dropfile are in `door` already. Returns the exit
// status: 0 when the door would start.
int CheckDoorSetUp();
// --check --rlogin: the door server's configuration (in door.configFilePath)
// and the door folder, one line per check as CheckDoorSetUp prints them.
int CheckDoorServerSetUp();
// The same for several configurations at once (the door's nodes), one after
// the other, and against each other: two that name one drop file are a
// problem (two nodes would play as one caller).
int CheckDoorSetUps(const std::vector<std::string>& configFilePaths);
// Opens the caller's line as StartDoor does (also used by the port reset).
void OpenCallerLine();
// Closes the configuration file (the game calls it after its lines).
void CloseConfigFile();

// ---------------------------------------------------------------------------
// door-server.cpp: the door as a door server over RLogin (--rlogin)

// A BBS tag that may connect, with what differs for its callers.
struct ServerTag {
  std::string tag;       // as the configuration spells it
  std::string bbsName;   // shown to its callers (the tag when not given)
  std::optional<int16_t> minutes;
  std::optional<int32_t> securityLevel;
  bool ownLeague = false;  // its callers see their own BBS's lists
};
// The server's configuration, read in place of the ten-line configuration.
struct DoorServerSettings {
  std::string sysopName;
  int16_t minutes = 60;        // minutes per call
  int32_t securityLevel = 10;  // the callers' security level
  std::vector<std::string> settingLines;  // the door's own settings
  std::optional<std::string> untaggedBbsName;  // set: callers without a tag are let in
  std::vector<ServerTag> tags;
};
extern DoorServerSettings doorServer;
void ResetDoorServerSettings();
// Reads the server's configuration; a line it cannot use is a run-time
// error naming the file and the line.
void ReadDoorServerConfiguration(const std::string& path);
// Reads and answers the RLogin start-up on standard input, and lets the
// caller in (the caller record and the door's configuration filled, the
// line named) or refuses the connection and ends the program.
void StartServerCall();
// What the configuration read lets in, in one line: the sysop, the minutes
// and level, the tags with their BBS names, and whether untagged callers
// are let in.
std::string DoorServerSummary();

// ---------------------------------------------------------------------------
// events.cpp: the event traps and ServiceEvents

using EventHandler = void (*)();

struct EventState {
  static constexpr int kKeyCount = 9;  // TrappedKey values
  EventHandler keyHandler[kKeyCount] = {};
  bool keyOn[kKeyCount] = {};
  bool keyRunning[kKeyCount] = {};  // its handler runs; one press is held
  bool keyHeld[kKeyCount] = {};
  EventHandler timerHandler = nullptr;
  bool timerOn = false;
  bool timerRunning = false;
  double nextTickSeconds = 0;       // the next tick on the monotonic clock
  EventHandler carrierHandler = nullptr;
  bool carrierOn = false;
  // Set by LeaveDoor once the drop file is written back: from then on no
  // event is served, so nothing can end the call a second time.
  bool endingCall = false;
  // A termination signal in a local game has been served.
  bool terminationServed = false;
};
extern EventState events;
void ResetEvents();

// Binds the sysop keys, the timer and (remote) the carrier event to their
// handlers and switches them on, as StartDoor does.
void BindEventTraps();
void SetKeyTrapOn(TrappedKey key, bool on);
void ArmCarrierEvent(bool on);
// Serves what is due: trapped keys, the 30-second tick, carrier loss and a
// termination signal. Handlers that end the call do not return.
void ServiceEvents();
// Seconds until the next timed event (tick), for bounded waits.
double SecondsUntilNextEvent();
// The timer event's period: the status line and the time limit every 30 s.
constexpr double kTickSeconds = 30;
// Sends to the caller (remote calls only) and serves events after the send.
void SendToCaller(std::string_view bytes);

// ---------------------------------------------------------------------------
// text-output.cpp: ShowText, NewLines, ClearScreen, DetectAnsi

// The door's text window: rows 1-23 scroll; rows 24 and 25 below it hold
// the sysop's status line.
constexpr int kTextRows = 23;
// The caller's line and the text window are as wide as the local screen:
// 80 columns, the width ShowText centres on and wraps at.
constexpr int kTextCols = kScreenCols;

struct DisplayState {
  int16_t cursorRow = 1;  // 1..kTextRows
  int16_t cursorCol = 1;  // 1..80
  int16_t markupOff = 0;  // one-shot: the next ShowText shows its text as it is
};
extern DisplayState display;
// The cursor home and the one-shot flag off.
void ResetDisplayState();

// Shows `text` to the caller and on the local screen at the door's cursor.
// fg 0-15 and bg 0-7 (others become 15 and 0; a caller without colour gets
// 15 on 0); blink and beep nonzero blink the text (only its highlighted
// segment, when it has one) and sound a bell for the caller; row 1-23 and
// col 1-80 move the cursor first (0 keeps it); newLine nonzero ends the line
// afterwards; centre 1 centres the text on 80 columns; caseMode 1 upper
// case, -1 lower case. The first of @ ^ | ~ ` { } that occurs twice marks one
// highlighted segment in its own colour ("*" before it: the dim form),
// unless display.markupOff was set (it is cleared here either way). Moves
// display's cursor and serves events once the text stands on both screens.
void ShowText(std::string_view text, int fg, int bg, int blink, int beep, int row, int col,
              int newLine, int centre, int caseMode);
// Ends the line `count` times on both screens; below row 23 the text
// window scrolls. Serves events after each line. Nothing for 0 or less.
void NewLines(int count);
// Clears both screens (the caller's with ESC [2J ESC [H, or a form feed
// without ANSI), repaints the sysop's status bar and puts the cursor home; serves
// events once both screens are clear.
void ClearScreen();
// Asks a remote caller's terminal for its cursor position and waits up to
// about two seconds for the answer: an answer sets caller.ansiDetected -1
// (a local call is ANSI at once). Bytes typed behind the answer stay for the
// next GetInput. Call it once, after StartDoor.
void DetectAnsi();
// The colour prefix ESC + foreground text + background text of a pair
// ("\x1b[1;33;40m" for 14 on 0), out-of-range colours as ShowText takes them.
std::string ColorPrefix(int fg, int bg);

// ---------------------------------------------------------------------------
// caller-keys.cpp: the caller's keys as terminals send them

// One key from the caller's line: a byte for GetInput to act on (`sequence`
// false), or a key that came as a sequence, with its PC code (character 0 +
// scan code: Up 72, F1 59, Alt-X 45 ...; empty for a key the PC has no code
// for).
struct CallerKey {
  bool sequence = false;
  std::string key;
  bool operator==(const CallerKey&) const = default;
};

// The keys one byte completes: at most two (what it ended, and itself).
struct CallerKeys {
  CallerKey keys[2];
  int count = 0;
  void Add(CallerKey key);
};

enum class CallerKeyState : uint8_t {
  Ground, AfterCr, Escape, EscapeAlone, CsiStart, Csi, LinuxFunction, Ss3, Doorway
};

// No key's sequence is longer; a longer one is kept as no key.
constexpr size_t kLongestCallerSequence = 8;

// Where the decoder is between two bytes.
struct CallerKeyDecoder {
  CallerKeyState state = CallerKeyState::Ground;
  std::string collected;  // the sequence so far
  bool tooLong = false;   // it grew past kLongestCallerSequence
  double since = 0;       // MonotonicSeconds of its last byte
};

// Feeds one byte from the line; the keys it completes go to `keys`.
void DecodeCallerByte(CallerKeyDecoder& decoder, uint8_t byte, CallerKeys& keys);
// True after an Esc or a CR: whether anything had arrived behind it when
// it was taken decides what it is (CallerKeyNothingFollowed when nothing).
bool CallerKeyAsksWhatFollows(const CallerKeyDecoder& decoder);
void CallerKeyNothingFollowed(CallerKeyDecoder& decoder);
// True while a sequence waits for its rest; the seconds left of its
// escape time; and its end when they have passed with nothing more.
bool CallerKeyPending(const CallerKeyDecoder& decoder);
double CallerKeySecondsLeft(const CallerKeyDecoder& decoder);
void EndCallerKey(CallerKeyDecoder& decoder, CallerKeys& keys);

// ---------------------------------------------------------------------------
// styled-text.cpp: named colours, text styles, plain and formatted text

// The PC's sixteen colours by name (foregrounds 0-15; a background takes
// Black to LightGray, 0-7, and shows any other as Black).
enum class Color : uint8_t {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGray = 7,
  DarkGray = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
};
// ShowText's caseMode by name.
enum class TextCase : int8_t { Lower = -1, AsWritten = 0, Upper = 1 };

// What ShowText's nine arguments after the text say, as one value:
//   ShowText("Welcome!", {.fg = Color::Yellow, .centre = true, .newLine = true});
// Members in this order (designated initialisers keep it); row and col 0
// keep the cursor where it is.
struct TextStyle {
  Color fg = Color::White;
  Color bg = Color::Black;
  bool blink = false;
  bool beep = false;
  int row = 0;
  int col = 0;
  bool centre = false;
  bool newLine = false;
  TextCase letterCase = TextCase::AsWritten;
};

// ShowText with a style: the same text, markup and effects as the
// ten-argument form given the style's values.
void ShowText(std::string_view text, const TextStyle& style);
// Text from outside the door (a caller's name, a BBS name, what a player
// typed) shown as it is: no marker character in it is taken for a highlight.
void ShowPlain(std::string_view text, const TextStyle& style = {});

// One argument of ShowFormatted: its text, shown as it is (never as markup),
// in its own style or, without one, in the call's. Texts, characters and
// numbers (whole numbers in digits, others in their shortest form) convert.
struct FormatArgument {
  std::string text;
  std::optional<TextStyle> style;
  FormatArgument(std::string_view value) : text(value) {}
  FormatArgument(const std::string& value) : text(value) {}
  FormatArgument(const char* value) : text(value) {}
  FormatArgument(char value) : text(1, value) {}
  template <typename Number>
    requires std::is_integral_v<Number> && (!std::is_same_v<Number, char>) &&
             (!std::is_same_v<Number, bool>)
  FormatArgument(Number value) : text(std::to_string(value)) {}
  template <typename Number>
    requires std::is_floating_point_v<Number>
  FormatArgument(Number value) : text(DecimalText(double(value))) {}
  FormatArgument(std::string_view value, const TextStyle& ownStyle) : text(value), style(ownStyle) {}
  // The shortest decimal form of a number (1500, 2.5).
  static std::string DecimalText(double value);
};
// An argument in a style of its own: Styled(caller.userName, {.fg = Color::LightCyan}).
inline FormatArgument Styled(std::string_view text, const TextStyle& style) { return {text, style}; }

// Shows `pattern` with each "{}" replaced by the next argument: the
// pattern's own text in `style`, with ShowText's markup inside each run of
// it (so "{gold{" is still a yellow highlight); each argument as it is, in
// its own style when Styled, else in `style`. `style`'s row and col (or
// centre, over the whole text) place the start; its newLine and beep come
// after the last piece. A "{}" without an argument shows nothing; arguments
// beyond the last "{}" are not shown. Several colours in one call:
//   ShowFormatted({.fg = Color::LightGreen, .newLine = true}, "Gold: {} pieces, {} turns left",
//                 Styled(std::to_string(gold), {.fg = Color::Yellow}), turns);
// (With a C++ library that has <format>, std::format's text may be passed as
// an argument too.)
template <typename... Arguments>
void ShowFormatted(const TextStyle& style, std::string_view pattern, Arguments&&... arguments);
// ShowFormatted with its arguments already in a list.
void ShowFormattedArguments(const TextStyle& style, std::string_view pattern,
                            const std::vector<FormatArgument>& arguments);
template <typename... Arguments>
void ShowFormatted(const TextStyle& style, std::string_view pattern, Arguments&&... arguments) {
  ShowFormattedArguments(style, pattern,
                         std::vector<FormatArgument>{FormatArgument(std::forward<Arguments>(arguments))...});
}

// ---------------------------------------------------------------------------
// line-input.cpp: GetInput, GetKey, CheckKeyboardTimeout, CheckCarrier

struct InputState {
  std::string inputText;
  // The last GetInput or GetKey ended by its own time-out (inputText is
  // "-1" then, which a caller may also type): true only then.
  bool timedOut = false;
  double lastKeyTime = 0;        // seconds after midnight
  int16_t keyTimeoutSeconds = 0; // the inactivity limit; below 60 counts as 300
  int16_t noInputNewline = 0;    // one-shot: the next GetInput ends without a new line
  // 1: GetInput with a maxLength waits for Enter once that many characters
  // are typed (what is typed beyond them is ignored), so the rest of a line
  // never spills into the next prompt; 0 (the default): it ends there.
  // Stays as set.
  int16_t waitForEnter = 0;
  // Bytes the ANSI probe took off the line behind the terminal's reply; the
  // next GetInput reads them before the line.
  std::string lineLookahead;
};
extern InputState input;
// Empty input, no limits set, no escape sequence under way.
void ResetInputState();

// Reads one answer from the caller's line and the sysop's keyboard at once
// into input.inputText, echoing each typed character in echoFg on echoBg on
// both screens. Enter ends it (not stored; a new line follows unless
// input.noInputNewline was set); maxLength above 0 ends it at that many
// characters (unless input.waitForEnter); Backspace erases; the caller's
// escape sequences and other controls are ignored; typing past column 80
// wraps at the last blank and ends there. timeoutSeconds nonzero (its
// absolute value) ends it with inputText "-1" and input.timedOut set. While
// it waits it serves events, the sysop's Up, Down, Left, Right and Home, the
// inactivity limit (the call ends after input.keyTimeoutSeconds) and the
// carrier (a lost one ends the call); it blocks without using the CPU.
void GetInput(int maxLength, int timeoutSeconds, int echoFg, int echoBg);
// Waits, as GetInput does, for one key of `allowed` (letters in either case;
// "\r" in it allows Enter) from the caller or the sysop and returns it as
// `allowed` spells it, also in input.inputText; other keys are ignored and
// nothing is echoed. Empty `allowed` takes any typed key. timeoutSeconds
// nonzero: after that long it returns 0 with inputText "-1" and
// input.timedOut set.
char GetKey(std::string_view allowed, int timeoutSeconds = 0);
// Ends the call ("Keyboard timeout after ... minutes", LeaveDoor "Y") when
// more than input.keyTimeoutSeconds have passed since `lastKey` (seconds
// after midnight); between 50-55 and 110-115 idle seconds it resets a
// remote modem line's port. Returns otherwise.
void CheckKeyboardTimeout(double lastKey);
// Returns while the carrier is present; otherwise shows "Carrier lost" on
// the local screen and ends the call (LeaveDoor "N").
void CheckCarrier();

// ---------------------------------------------------------------------------
// leave.cpp: LeaveDoor

// The one orderly way out: mode "Y" shows the farewell, "N" leaves
// silently, "G" shows the log-off text and hangs up; every mode writes the
// drop file back, logs a pending error's short VANTOR.ERR line, closes the
// line and ends the program (status 0). Once the drop file is written no
// event is served any more.
[[noreturn]] void LeaveDoor(std::string_view mode);

// ---------------------------------------------------------------------------
// prompts.cpp: PressEnter, MorePrompt, ShowFile, ShowPaged, PlayMusic

// "Press <ENTER> to Continue" (on row 23 for an ANSI caller, erased after
// the key, the cursor put back); waits for one key, left in inputText.
void PressEnter();
// "Press <ENTER> to Continue or <E> to Exit", as PressEnter; the key ("E" or
// "e" to exit) is left in inputText.
void MorePrompt();
// Shows a screen file 21 lines a page (MorePrompt between pages; "E"
// stops), after clearing the screen: ANSI lines as they are, the others in
// white with ShowText's markup. pauseAtEnd 1 ends with PressEnter. A
// missing file shows "File not found!" and a two-second pause; other
// failures go to the framework's error trap.
void ShowFile(std::string_view fileName, int pauseAtEnd);
// The same pager for text the door builds: `lines` shown as a screen file's
// lines are (ANSI lines as they are, the others in white with markup), 21 a
// page after clearing the screen; pauseAtEnd 1 ends with PressEnter.
void ShowPaged(const std::vector<std::string>& lines, int pauseAtEnd);
// Sends an ANSI-music tune (ESC "[M" music, character 14) to a remote
// caller's terminal; nothing is played locally, nothing sent on a local call.
void PlayMusic(std::string_view music);

// ---------------------------------------------------------------------------
// system.cpp: console and system routines

// -1 when the path (ResolvePath'd; text after a character 0 ignored) is
// empty or names nothing, 0 when a file or directory exists.
int16_t FileMissing(std::string_view path);
// -1 when the file can be opened for reading (it is closed at once), else 0.
int16_t FileCanOpen(std::string_view path);
// -1 when the path is a directory the door could enter, else 0; the working
// directory itself is never changed.
int16_t DirectoryExists(std::string_view path);
// Writes the current drive's letter ("C", the one tree) into driveText's
// first character (driveText must hold one).
void CurrentDrive(std::string& driveText);
// The working directory in DOS form ("\bbs\doors") into buffer and its
// length into length, errorCode 0; on failure length 0 and the system's
// error code (3 path not found, 5 access denied, 31 any other).
void CurrentDirectory(std::string_view driveText, std::string& buffer, int16_t& length,
                      int16_t& errorCode);
// The system's version as major and minor numbers (a major 0 given as 1).
void DosVersion(int16_t& major, int16_t& minor);
// Text to the local screen only, through its ANSI interpreter.
void DosWriteText(std::string_view text);
// The PC attribute byte of a colour pair: fg + (bg & 15) x 16.
int16_t ColorAttribute(int fg, int bg);
// `text` in 8 x 8 big letters on the local screen only, from row, col, each
// set pixel a cell of fillText's first character (219, a full block, when
// empty) in `attribute`; nothing for an empty text.
void DrawBigText(std::string_view text, std::string_view fillText, int row, int col, int attribute);
// The 8 x 8 glyph of a character: 8 rows, top first, most significant bit left.
const uint8_t* BigGlyph(uint8_t ch);

}  // namespace vantor
