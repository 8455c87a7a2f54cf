// Which drop file a path names, and the dispatch to its reader and writer.
//
// The kind is chosen by the end of the upper-cased path, in a fixed order
// (first match wins); DOOR32.SYS is tested first. ReadDropFile and
// WriteDropFile run the readers and the writers under the traps that
// StartDoor arms (the error trap's report and end).
#include <string>
#include <string_view>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

namespace vantor {

namespace {

constexpr size_t kUserinfoNameLength = 12;  // "USERINFO.DAT"

// How a table row matches: the path ends in the text, or its last
// `window` characters contain it.
enum class Match { EndsWith, LastCharactersContain };

struct KindRule {
  std::string_view text;
  Match match;
  size_t window;
  DropFileKind kind;
};

constexpr KindRule kKindRules[] = {
    {"DOOR32.SYS", Match::EndsWith, 0, DropFileKind::Door32Sys},
    {"PCBOARD.SYS", Match::EndsWith, 0, DropFileKind::PcboardSys},
    {"USERS.SYS", Match::EndsWith, 0, DropFileKind::UsersSys},
    {"DOOR.SYS", Match::EndsWith, 0, DropFileKind::DoorSys},
    {"CALLINFO.BBS", Match::EndsWith, 0, DropFileKind::CallInfoBbs},
    {"CHAIN.TXT", Match::EndsWith, 0, DropFileKind::ChainTxt},
    {"DORINFO", Match::LastCharactersContain, 12, DropFileKind::DorInfoDef},
    {"SFDOORS.DAT", Match::EndsWith, 0, DropFileKind::SfdoorsDat},
    {"USERINFO.DAT", Match::EndsWith, 0, DropFileKind::UserinfoDat},
};

// True when the path's end fits the row.
bool RuleMatches(const KindRule& rule, std::string_view path) {
  if (rule.match == Match::EndsWith) return path.ends_with(rule.text);
  std::string_view tail = path.size() > rule.window ? path.substr(path.size() - rule.window) : path;
  return tail.find(rule.text) != std::string_view::npos;
}

// Restores caller.dropFilePath when it goes out of scope.
class DropFilePathSwap {
 public:
  explicit DropFilePathSwap(std::string path) : saved_(caller.dropFilePath) {
    caller.dropFilePath = std::move(path);
  }
  ~DropFilePathSwap() { caller.dropFilePath = saved_; }
  DropFilePathSwap(const DropFilePathSwap&) = delete;
  DropFilePathSwap& operator=(const DropFilePathSwap&) = delete;

 private:
  std::string saved_;
};

// USERINFO.DAT: the DOOR.SYS beside it first, then USERINFO.DAT on top.
void ReadUserinfoWithDoorSys() {
  {
    DropFilePathSwap doorSys(DoorSysBesideUserinfo(caller.dropFilePath));
    ReadDoorSys();
  }
  ReadUserinfoDat();
}

// USERINFO.DAT only after the game's log-off command; its DOOR.SYS always.
void WriteUserinfoWithDoorSys(const WriteBackInfo&) {
  if (caller.userInfoWriteBack == 1 || RememberingWriteBack()) WriteUserinfoDat();
  DropFilePathSwap doorSys(DoorSysBesideUserinfo(caller.dropFilePath));
  WriteDoorSys();
}

// A writer that needs nothing beyond the caller record.
template <void (*write)()>
void WriteRecordOnly(const WriteBackInfo&) {
  write();
}

// A kind's name for the sysop, the size below which its reader ends the
// door ("Error reading"; 0: no such size), its reader and its writer.
struct KindProcedures {
  DropFileKind kind;
  std::string_view name;
  int64_t minimumBytes;
  void (*read)();
  void (*write)(const WriteBackInfo& info);
};

constexpr KindProcedures kKindProcedures[] = {
    {DropFileKind::PcboardSys, "PCBOARD.SYS", kPcboardSysBytes, ReadPcboardSys, WritePcboardSys},
    {DropFileKind::UsersSys, "USERS.SYS", 0, ReadUsersSys, WriteUsersSys},
    {DropFileKind::DoorSys, "DOOR.SYS", kShortDropFileBytes, ReadDoorSys, WriteRecordOnly<WriteDoorSys>},
    {DropFileKind::CallInfoBbs, "CALLINFO.BBS", kShortDropFileBytes, ReadCallInfoBbs,
     WriteRecordOnly<WriteCallInfoBbs>},
    {DropFileKind::ChainTxt, "CHAIN.TXT", 0, ReadChainTxt, WriteRecordOnly<WriteChainTxt>},
    {DropFileKind::DorInfoDef, "DORINFOx.DEF", kShortDropFileBytes, ReadDorInfoDef,
     WriteRecordOnly<WriteDorInfoDef>},
    {DropFileKind::SfdoorsDat, "SFDOORS.DAT", 0, ReadSfdoorsDat, WriteRecordOnly<WriteSfdoorsDat>},
    {DropFileKind::UserinfoDat, "USERINFO.DAT", 0, ReadUserinfoWithDoorSys, WriteUserinfoWithDoorSys},
    {DropFileKind::Door32Sys, "DOOR32.SYS", 0, ReadDoor32Sys, WriteRecordOnly<WriteDoor32Sys>},
};

// The traps as armed by StartDoor.
DropFileTrap readTrap = nullptr;
DropFileTrap writeTrap = nullptr;

// The reader and writer of a kind; null for None.
const KindProcedures* ProceduresOf(DropFileKind kind) {
  for (const KindProcedures& entry : kKindProcedures) {
    if (entry.kind == kind) return &entry;
  }
  return nullptr;
}

}  // namespace

// The path is upper-cased here as well, so a caller's own text works too.
DropFileKind DropFileKindForPath(std::string_view upperPath) {
  std::string path = UpperCase(upperPath);
  for (const KindRule& rule : kKindRules) {
    if (RuleMatches(rule, path)) return rule.kind;
  }
  return DropFileKind::None;
}

// The kind's name from its table row; empty for None.
std::string_view DropFileKindName(DropFileKind kind) {
  const KindProcedures* procedures = ProceduresOf(kind);
  return procedures == nullptr ? std::string_view() : procedures->name;
}

// The kind's least size from its table row; 0 for None.
int64_t DropFileMinimumBytes(DropFileKind kind) {
  const KindProcedures* procedures = ProceduresOf(kind);
  return procedures == nullptr ? 0 : procedures->minimumBytes;
}

// The record's own rule: the reader wrote "LOCAL" for a call at the BBS.
bool CallerIsLocal() { return caller.connectSpeed == "LOCAL"; }

// Arms (or, with nullptr, disarms) the readers' and the writers' traps.
void SetDropFileTraps(DropFileTrap readerTrap, DropFileTrap writerTrap) {
  readTrap = readerTrap;
  writeTrap = writerTrap;
}

// The reader(s) of the kind under the readers' error trap.
void ReadDropFile(DropFileKind kind) {
  const KindProcedures* procedures = ProceduresOf(kind);
  if (procedures == nullptr) return;
  try {
    procedures->read();
    // What the writer would write now: a line it still writes so at the
    // end is one the door left alone. PCBoard's files are records, never
    // cut, so their writers (which write at once) are not run.
    if (!IsPcboardFamily(kind)) RememberWriteBack([&] { procedures->write(WriteBackInfo{}); });
  } catch (const RunTimeError& error) {
    if (readTrap == nullptr) throw;
    readTrap(error);
    throw;  // a trap does not return; should one, the error goes on
  }
}

// The writer(s) of the kind that was read, under the writers' trap.
bool WriteDropFile(const WriteBackInfo& info) {
  const KindProcedures* procedures = ProceduresOf(caller.dropFileKind);
  if (procedures == nullptr) return false;
  try {
    procedures->write(info);
  } catch (const RunTimeError& error) {
    if (writeTrap == nullptr) throw;
    writeTrap(error);
    throw;  // a trap does not return; should one, the error goes on
  }
  return true;
}

// The last 12 characters ("USERINFO.DAT") become "DOOR.SYS".
std::string DoorSysBesideUserinfo(const std::string& path) {
  size_t keep = path.size() > kUserinfoNameLength ? path.size() - kUserinfoNameLength : 0;
  return path.substr(0, keep) + "DOOR.SYS";
}

}  // namespace vantor
