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
#include <utility>
#include <vector>

#include <vantor/platform.h>

namespace vantor {

// ---------------------------------------------------------------------------
// start-up.cpp: the door's identity, its configuration and StartDoor

struct DoorSettings {
  // Set by the game before StartDoor.
  std::string doorName;
  std::string doorVersion;
  std::string topTenBaseName;
  std::string releaseVersion;  // the release, "3.2.0", for --version
  // Files in the door folder that the door reads and the sysop must provide
  // (--check looks for them).
  std::vector<std::string> doorFiles;
  // The settings the door reads after configuration line 4: how many fields
  // (one per line, or comma-separated) it needs, and what they are in the
  // sysop's words; --check counts them (0: the door needs none).
  int settingFieldCount = 0;
  std::string settingsText;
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
// Sends to the caller (remote calls only) and serves events after the send.
void SendToCaller(std::string_view bytes);

// ---------------------------------------------------------------------------
// text-output.cpp: ShowText, NewLines, ClearScreen, DetectAnsi

// The door's text window: rows 1-23 scroll; rows 24 and 25 below it hold
// the sysop's status line.
constexpr int kTextRows = 23;

struct DisplayState {
  int16_t cursorRow = 1;  // 1..kTextRows
  int16_t cursorCol = 1;  // 1..80
  int16_t markupOff = 0;  // one-shot
};
extern DisplayState display;
void ResetDisplayState();

void ShowText(std::string_view text, int fg, int bg, int blink, int beep, int row, int col,
              int newLine, int centre, int caseMode);
void NewLines(int count);
void ClearScreen();
void DetectAnsi();
// The colour prefix ESC + foreground text + background text of a pair.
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
// line-input.cpp: GetInput, CheckKeyboardTimeout, CheckCarrier

struct InputState {
  std::string inputText;
  double lastKeyTime = 0;        // seconds after midnight
  int16_t keyTimeoutSeconds = 0;
  int16_t noInputNewline = 0;    // one-shot
  // Bytes the ANSI probe took off the line behind the terminal's reply; the
  // next GetInput reads them before the line.
  std::string lineLookahead;
};
extern InputState input;
void ResetInputState();

void GetInput(int maxLength, int timeoutSeconds, int echoFg, int echoBg);
void CheckKeyboardTimeout(double lastKey);
void CheckCarrier();

// ---------------------------------------------------------------------------
// leave.cpp: LeaveDoor

[[noreturn]] void LeaveDoor(std::string_view mode);

// ---------------------------------------------------------------------------
// prompts.cpp: PressEnter, MorePrompt, ShowFile, PlayMusic

void PressEnter();
void MorePrompt();
void ShowFile(std::string_view fileName, int pauseAtEnd);
void PlayMusic(std::string_view music);

// ---------------------------------------------------------------------------
// system.cpp: console and system routines

int16_t FileMissing(std::string_view path);
int16_t FileCanOpen(std::string_view path);
int16_t DirectoryExists(std::string_view path);
void CurrentDrive(std::string& driveText);
void CurrentDirectory(std::string_view driveText, std::string& buffer, int16_t& length,
                      int16_t& errorCode);
void DosVersion(int16_t& major, int16_t& minor);
void DosWriteText(std::string_view text);
int16_t ColorAttribute(int fg, int bg);
void DrawBigText(std::string_view text, std::string_view fillText, int row, int col, int attribute);
// The 8 x 8 glyph of a character: 8 rows, top first, most significant bit left.
const uint8_t* BigGlyph(uint8_t ch);

}  // namespace vantor
