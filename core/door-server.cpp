// The door as a door server (--rlogin): one connection of a BBS that hands
// its caller over RLogin is the door's standard input and output, started
// by the system's socket activation (or inetd) once per connection, so the
// door stays one process per caller exactly as under a BBS. There is no drop
// file: the caller comes from the RLogin start-up (the server user
// "[TAG]name", or the client user when there is no tag) and the caller
// record from the server's configuration, which also says which BBS tags may
// connect and the BBS name shown to each one's callers. Nothing is written
// back at the end.
//
// The server's configuration, in place of the ten-line configuration:
//
//   # comments and blank lines are skipped
//   sysop = Jane Doe          the sysop's name
//   minutes = 60              minutes per call
//   security = 10             the callers' security level
//   settings = CHAMPS.ANS, CHAMPS.ASC, Y, 0, 10, Y    the door's own settings
//                             (the fields after line 4 of the ten-line form)
//   untagged = Slambo Arena   optional: callers without a tag are let in and
//                             shown this BBS name
//   [HARBOR]                  a BBS tag that may connect; the lines below it
//   bbs = Harbor BBS          until the next tag are that tag's: its name,
//   minutes = 45              and the minutes, security level and league
//   security = 20             (all: the whole league's lists; own: the BBS's
//   league = own              own) where they differ from the server's
//
// The server's log is standard error (the journal); nothing meant for the
// sysop goes to the connection. A start-up that is malformed or too long
// ends the connection with one log line and nothing sent; a tag that is not
// let in gets one line on the connection and one in the log; a caller let
// in has one log line too.
#include <string>
#include <string_view>
#include <vector>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>

namespace vantor {

DoorServerSettings doorServer;

// The server's settings cleared.
void ResetDoorServerSettings() { doorServer = DoorServerSettings{}; }

namespace {

// A connection that has not sent its whole start-up by then is dropped.
constexpr double kStartUpSeconds = 30;
// A tag is a short word: letters, digits, "-" and "_" (it names the BBS's
// folder of players and its own lists of champions).
constexpr size_t kTagLimit = 16;
// The line speed the caller record shows when the start-up gives none.
constexpr std::string_view kDefaultSpeed = "38400";
// The caller's line: the connection, the door's standard input and output.
constexpr int kServerPort = 1;

// Terminal types (before "/", ignoring case) that take ANSI colour; the
// door still probes the terminal.
constexpr std::string_view kAnsiTerminals[] = {
    "ansi", "ansi-bbs", "pc-ansi", "ansi-mono", "pcansi", "syncterm", "cterm", "vt100", "vt102",
    "vt220", "vt320", "xterm", "xterm-256color", "linux", "screen", "tmux", "putty", "scoansi",
};

// Keys of the server's settings and of a tag's.
enum class Key { Sysop, Minutes, Security, Settings, Untagged, Bbs, League };
struct KeyName {
  std::string_view name;
  Key key;
  bool server;  // allowed before the first tag
  bool tag;     // allowed under a tag
};
constexpr KeyName kKeys[] = {
    {"sysop", Key::Sysop, true, false},       {"minutes", Key::Minutes, true, true},
    {"security", Key::Security, true, true},  {"settings", Key::Settings, true, false},
    {"untagged", Key::Untagged, true, false}, {"bbs", Key::Bbs, false, true},
    {"league", Key::League, false, true},
};

// The lower-case form of `text` (ASCII letters).
std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return lower;
}

// True when `tag` is a word a tag may be.
bool IsTagWord(std::string_view tag) {
  if (tag.empty() || tag.size() > kTagLimit) return false;
  for (char c : tag) {
    bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && c != '-' && c != '_') return false;
  }
  return true;
}

// A whole number from `text` between `low` and `high`; false otherwise.
bool ParseBounded(std::string_view text, int64_t low, int64_t high, int64_t& value) {
  if (text.empty() || text.size() > 11) return false;
  size_t at = text[0] == '-' ? 1 : 0;
  if (at == text.size()) return false;
  int64_t number = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    number = number * 10 + (text[at] - '0');
  }
  value = text[0] == '-' ? -number : number;
  return value >= low && value <= high;
}

// The configuration's problem on line `line`: a run-time error naming it.
[[noreturn]] void ThrowConfigProblem(size_t line, const std::string& reason) {
  ThrowFileProblem(kErrSyntaxError, door.configFilePath, "line " + std::to_string(line) + ": " + reason,
                   int16_t(line));
}

// A number setting into `target`, or the problem on that line.
template <typename Number>
void SetNumber(size_t line, std::string_view name, std::string_view value, int64_t low,
               int64_t high, Number& target) {
  int64_t number = 0;
  if (!ParseBounded(value, low, high, number)) {
    ThrowConfigProblem(line, std::string(name) + " must be a whole number from " +
                                 std::to_string(low) + " to " + std::to_string(high));
  }
  target = Number(number);
}

// One "key = value" line into the server's settings or the tag's.
void TakeSetting(size_t line, std::string_view text, ServerTag* tag) {
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) ThrowConfigProblem(line, "no \"key = value\" and no [TAG]");
  const std::string name = LowerCase(Trim(text.substr(0, equals)));
  const std::string value = Trim(text.substr(equals + 1));
  const KeyName* known = nullptr;
  for (const KeyName& key : kKeys) {
    if (key.name == name) known = &key;
  }
  if (known == nullptr) ThrowConfigProblem(line, "unknown setting \"" + name + "\"");
  if (tag == nullptr ? !known->server : !known->tag) {
    ThrowConfigProblem(line, "\"" + name + "\" belongs " +
                                 (tag == nullptr ? "under a [TAG]" : "before the first [TAG]"));
  }
  constexpr int64_t kMinutesHigh = 32767;  // the caller record's minutes are 16-bit
  constexpr int64_t kSecurityHigh = 2147483647;
  switch (known->key) {
    case Key::Sysop:
      doorServer.sysopName = value;
      break;
    case Key::Minutes: {
      int16_t minutes = 0;
      SetNumber(line, name, value, 1, kMinutesHigh, minutes);
      if (tag == nullptr) doorServer.minutes = minutes;
      else tag->minutes = minutes;
      break;
    }
    case Key::Security: {
      int32_t level = 0;
      SetNumber(line, name, value, 0, kSecurityHigh, level);
      if (tag == nullptr) doorServer.securityLevel = level;
      else tag->securityLevel = level;
      break;
    }
    case Key::Settings:
      doorServer.settingLines.push_back(value);
      break;
    case Key::Untagged:
      if (value.empty()) ThrowConfigProblem(line, "untagged needs the BBS name its callers see");
      doorServer.untaggedBbsName = value;
      break;
    case Key::Bbs:
      tag->bbsName = value;
      break;
    case Key::League:
      if (LowerCase(value) != "all" && LowerCase(value) != "own") {
        ThrowConfigProblem(line, "league is all (every BBS's champions) or own (this BBS's)");
      }
      tag->ownLeague = LowerCase(value) == "own";
      break;
  }
}

// The fields of a settings line as the door reads them: separated by
// commas, a field that begins with a double quote holding commas up to the
// next one.
size_t SettingFieldsOf(std::string_view line) {
  size_t fields = 0;
  size_t at = 0;
  for (;;) {
    ++fields;
    while (at < line.size() && line[at] == ' ') ++at;
    size_t from = at;
    if (at < line.size() && line[at] == '"') {
      size_t close = line.find('"', at + 1);
      from = close == std::string_view::npos ? line.size() : close;
    }
    size_t comma = line.find(',', from);
    if (comma == std::string_view::npos) return fields;
    at = comma + 1;
  }
}

// The connection's caller as the start-up names him.
struct ServerCaller {
  std::string tag;   // as the start-up spells it; empty without one
  std::string name;
  std::string problem;  // why the name cannot be used
};

// "[TAG]name" from the server user, else the client user's name.
ServerCaller CallerOfStartUp(const RloginStartUp& startUp) {
  ServerCaller result;
  const std::string& server = startUp.serverUser;
  if (!server.empty() && server[0] == '[') {
    size_t close = server.find(']');
    if (close == std::string::npos) {
      result.problem = "the server user \"" + server + "\" opens a [TAG] and never closes it";
      return result;
    }
    result.tag = server.substr(1, close - 1);
    result.name = Trim(server.substr(close + 1));
    if (result.tag.empty()) {
      result.problem = "the server user \"" + server + "\" has an empty [TAG]";
      return result;
    }
  } else {
    result.name = Trim(startUp.clientUser);
  }
  if (result.name.empty()) result.problem = "the RLogin start-up names no caller";
  return result;
}

// The tag of the settings that `tag` names, ignoring case; nullptr if none.
const ServerTag* FindTag(std::string_view tag) {
  for (const ServerTag& known : doorServer.tags) {
    if (UpperCase(known.tag) == UpperCase(tag)) return &known;
  }
  return nullptr;
}

// The terminal type's name before "/", and whether it takes ANSI colour.
bool TerminalTakesAnsi(std::string_view terminal) {
  std::string type = LowerCase(terminal.substr(0, terminal.find('/')));
  for (std::string_view known : kAnsiTerminals) {
    if (type == known) return true;
  }
  return false;
}

// The speed after "/" in the terminal field, when it is a number.
std::string TerminalSpeed(std::string_view terminal) {
  size_t slash = terminal.find('/');
  int64_t speed = 0;
  if (slash != std::string_view::npos && ParseBounded(terminal.substr(slash + 1), 1, 999999999, speed)) {
    return std::to_string(speed);
  }
  return std::string(kDefaultSpeed);
}

// Who, for the log: the tag and name as the start-up gave them.
std::string WhoForLog(const ServerCaller& who) {
  return (who.tag.empty() ? "" : "[" + who.tag + "]") + who.name;
}

// The connection refused: one line to the caller, one to the log, the end.
[[noreturn]] void RefuseCaller(std::string_view toCaller, const std::string& toLog) {
  WriteStandardOutput(std::string(toCaller) + "\r\n");
  PrintProgramError(toLog);
  EndProgram(kExitFailure);
}

// The caller record of a server call: name, level, minutes, line and
// terminal, with the defaults a BBS's caller has.
void FillServerCaller(const ServerCaller& who, const ServerTag* tag, const RloginStartUp& startUp) {
  caller.userName = who.name;
  size_t blank = who.name.find(' ');
  caller.firstName = who.name.substr(0, blank);
  caller.lastName = blank == std::string::npos ? "" : Trim(who.name.substr(blank + 1));
  caller.securityLevel = tag != nullptr && tag->securityLevel ? *tag->securityLevel
                                                              : doorServer.securityLevel;
  int16_t minutes = tag != nullptr && tag->minutes ? *tag->minutes : doorServer.minutes;
  caller.timeLeft = minutes;
  caller.timeLeftAtEntry = minutes;
  caller.timeLimit = minutes;
  caller.comPort = kServerPort;
  caller.comPortText = "COM1";
  caller.connectSpeed = TerminalSpeed(startUp.terminal);
  caller.portSpeed = caller.connectSpeed;
  caller.ansiGraphics = TerminalTakesAnsi(startUp.terminal) ? -1 : 0;
  caller.graphicsText = caller.ansiGraphics == -1 ? "GR" : "NG";
  caller.screenLength = kTextRows + 2;
  caller.nodeNumber = 0;
  caller.dropFileKind = DropFileKind::None;
  caller.dropFileLine.clear();
  caller.dropFilePath.clear();
}

}  // namespace

// The server's configuration file, read whole; a problem names its line.
void ReadDoorServerConfiguration(const std::string& path) {
  doorServer = DoorServerSettings{};
  std::vector<std::string> lines = ReadTextLines(ResolvePath(path));
  ServerTag* tag = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t line = i + 1;
    std::string text = Trim(lines[i]);
    if (text.empty() || text[0] == '#') continue;
    if (text[0] == '[') {
      if (text.back() != ']') ThrowConfigProblem(line, "a [TAG] must end in \"]\"");
      std::string name = Trim(std::string_view(text).substr(1, text.size() - 2));
      if (!IsTagWord(name)) {
        ThrowConfigProblem(line, "a tag is 1 to 16 letters, digits, \"-\" or \"_\"");
      }
      if (FindTag(name) != nullptr) ThrowConfigProblem(line, "the tag [" + name + "] is given twice");
      doorServer.tags.push_back(ServerTag{name, name, {}, {}, false});
      tag = &doorServer.tags.back();
      continue;
    }
    TakeSetting(line, text, tag);
  }
  // The door's own settings are counted now, so that a configuration short
  // of them stops the door before it answers a connection.
  size_t fields = 0;
  for (const std::string& line : doorServer.settingLines) fields += SettingFieldsOf(line);
  if (fields < size_t(door.settingFieldCount)) {
    ThrowFileProblem(kErrSyntaxError, path,
                     (doorServer.settingLines.empty() ? std::string("no settings = line")
                                                      : "settings = gives " + std::to_string(fields) +
                                                            " fields") +
                         ", " + std::to_string(door.settingFieldCount) +
                         " needed (the door's settings: " + door.settingsText + ")");
  }
}

// The tags and settings in one line, for --check.
std::string DoorServerSummary() {
  std::string text = "sysop " + (doorServer.sysopName.empty() ? "(none)" : doorServer.sysopName) +
                     ", " + std::to_string(doorServer.minutes) + " minutes, level " +
                     std::to_string(doorServer.securityLevel) + "; tags let in:";
  for (const ServerTag& tag : doorServer.tags) {
    text += (&tag == &doorServer.tags.front() ? " " : ", ") + tag.tag + " (" + tag.bbsName +
            (tag.ownLeague ? ", own league" : "") + ")";
  }
  if (doorServer.tags.empty()) text += " none";
  text += doorServer.untaggedBbsName ? "; untagged callers as " + *doorServer.untaggedBbsName
                                     : "; untagged callers refused";
  return text;
}

// The connection's start-up read and answered, the caller let in or
// refused, the caller record and the door's configuration filled.
void StartServerCall() {
  RloginStartUp startUp = RloginReadStartUp(kStartUpSeconds);
  if (!startUp.complete) {
    PrintProgramError("connection refused: " + startUp.problem + RloginPeerText());
    EndProgram(kExitFailure);
  }
  // The start-up is answered by one zero byte before anything else.
  WriteStandardOutput(std::string(1, '\0'));
  ServerCaller who = CallerOfStartUp(startUp);
  if (!who.problem.empty()) {
    RefuseCaller("This door server needs your BBS to send [TAG]name as the RLogin user.",
                 "connection refused: " + who.problem + RloginPeerText());
  }
  const ServerTag* tag = nullptr;
  if (!who.tag.empty()) {
    tag = FindTag(who.tag);
    if (tag == nullptr) {
      RefuseCaller("Your BBS (" + who.tag + ") is not on this door server's list.",
                   "connection refused: the tag [" + who.tag + "] is not let in (" + WhoForLog(who) +
                       ")" + RloginPeerText());
    }
  } else if (!doorServer.untaggedBbsName) {
    RefuseCaller("This door server serves BBSes that send [TAG]name as the RLogin user.",
                 "connection refused: no tag, and untagged callers are not let in (" +
                     WhoForLog(who) + ")" + RloginPeerText());
  }

  // One line per caller let in, for the sysop who wants to know who came from where.
  PrintProgramError("caller " + WhoForLog(who) + RloginPeerText());
  door.serverCall = true;
  door.bbsTag = tag != nullptr ? tag->tag : "";
  door.ownLeague = tag != nullptr && tag->ownLeague;
  door.bbsName = tag != nullptr ? tag->bbsName : *doorServer.untaggedBbsName;
  door.sysopFullName = doorServer.sysopName;
  door.configRest = doorServer.settingLines;
  door.configOpen = true;
  FillServerCaller(who, tag, startUp);
  SerialSetLineName(kServerPort, "stdio");
  SerialSetRlogin(kServerPort, true);
}

}  // namespace vantor
