// Which drop file a path names, and the dispatch to its reader and writer.
//
// One table holds every kind: its name, the end of the path that names it,
// its least size, its reader and its writer. The kind is chosen by the end
// of the upper-cased path, the rows tried in the table's order (first match
// wins). ReadDropFile and WriteDropFile run the readers and the writers
// under the traps that StartDoor arms (the error trap's report and end).
#include <string>
#include <string_view>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

namespace vantor {

namespace {

constexpr size_t kUserinfoNameLength = 12;  // "USERINFO.DAT"

// How a path's end fits a kind: it ends in the text, or its last `window`
// characters contain it.
enum class Match { EndsWith, LastCharactersContain };

struct NameRule {
  std::string_view text;
  Match match = Match::EndsWith;
  size_t window = 0;
};

// True when the (upper-case) path's end fits the rule.
bool RuleMatches(const NameRule& rule, std::string_view path) {
  if (rule.match == Match::EndsWith) return path.ends_with(rule.text);
  std::string_view tail = path.size() > rule.window ? path.substr(path.size() - rule.window) : path;
  return tail.find(rule.text) != std::string_view::npos;
}

// USERINFO.DAT: the DOOR.SYS beside it first, then USERINFO.DAT on top.
void ReadUserinfoWithDoorSys(const std::string& path) {
  ReadDoorSys(DoorSysBesideUserinfo(path));
  ReadUserinfoDat(path);
}

// USERINFO.DAT only after the game's log-off command; its DOOR.SYS always.
void WriteUserinfoWithDoorSys(const std::string& path, const WriteBackInfo&) {
  if (caller.userInfoWriteBack == 1 || RememberingWriteBack()) WriteUserinfoDat(path);
  WriteDoorSys(DoorSysBesideUserinfo(path));
}

// A writer that needs nothing beyond the caller record and its path.
template <void (*write)(const std::string& path)>
void WriteRecordOnly(const std::string& path, const WriteBackInfo&) {
  write(path);
}

// One row per kind: its name for the sysop, the rule its path's end fits,
// the size below which its reader ends the door ("Error reading"; 0: no
// such size), its reader and its writer. The rows are tried in this order
// and the first whose rule fits names the kind; DOOR32.SYS comes first.
struct KindRow {
  DropFileKind kind;
  std::string_view name;
  NameRule rule;
  int64_t minimumBytes;
  void (*read)(const std::string& path);
  void (*write)(const std::string& path, const WriteBackInfo& info);
};

constexpr KindRow kKinds[] = {
    {DropFileKind::Door32Sys, "DOOR32.SYS", {"DOOR32.SYS"}, 0, ReadDoor32Sys, WriteRecordOnly<WriteDoor32Sys>},
    {DropFileKind::PcboardSys, "PCBOARD.SYS", {"PCBOARD.SYS"}, kPcboardSysBytes, ReadPcboardSys,
     WritePcboardSys},
    {DropFileKind::UsersSys, "USERS.SYS", {"USERS.SYS"}, 0, ReadUsersSys, WriteUsersSys},
    {DropFileKind::DoorSys, "DOOR.SYS", {"DOOR.SYS"}, kShortDropFileBytes, ReadDoorSys,
     WriteRecordOnly<WriteDoorSys>},
    {DropFileKind::CallInfoBbs, "CALLINFO.BBS", {"CALLINFO.BBS"}, kShortDropFileBytes, ReadCallInfoBbs,
     WriteRecordOnly<WriteCallInfoBbs>},
    {DropFileKind::ChainTxt, "CHAIN.TXT", {"CHAIN.TXT"}, 0, ReadChainTxt, WriteRecordOnly<WriteChainTxt>},
    {DropFileKind::DorInfoDef, "DORINFOx.DEF", {"DORINFO", Match::LastCharactersContain, 12},
     kShortDropFileBytes, ReadDorInfoDef, WriteRecordOnly<WriteDorInfoDef>},
    {DropFileKind::SfdoorsDat, "SFDOORS.DAT", {"SFDOORS.DAT"}, 0, ReadSfdoorsDat,
     WriteRecordOnly<WriteSfdoorsDat>},
    {DropFileKind::UserinfoDat, "USERINFO.DAT", {"USERINFO.DAT"}, 0, ReadUserinfoWithDoorSys,
     WriteUserinfoWithDoorSys},
};

// The traps as armed by StartDoor.
DropFileTrap readTrap = nullptr;
DropFileTrap writeTrap = nullptr;

// The kind's row; null for None.
const KindRow* RowOf(DropFileKind kind) {
  for (const KindRow& row : kKinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

}  // namespace

// The path is upper-cased here as well, so a caller's own text works too.
DropFileKind DropFileKindForPath(std::string_view upperPath) {
  std::string path = UpperCase(upperPath);
  for (const KindRow& row : kKinds) {
    if (RuleMatches(row.rule, path)) return row.kind;
  }
  return DropFileKind::None;
}

// The kind's name from its table row; empty for None.
std::string_view DropFileKindName(DropFileKind kind) {
  const KindRow* row = RowOf(kind);
  return row == nullptr ? std::string_view() : row->name;
}

// The kind's least size from its table row; 0 for None.
int64_t DropFileMinimumBytes(DropFileKind kind) {
  const KindRow* row = RowOf(kind);
  return row == nullptr ? 0 : row->minimumBytes;
}

// The record's own rule: the reader wrote "LOCAL" for a call at the BBS.
bool CallerIsLocal() { return caller.connectSpeed == "LOCAL"; }

// Arms (or, with nullptr, disarms) the readers' and the writers' traps.
void SetDropFileTraps(DropFileTrap readerTrap, DropFileTrap writerTrap) {
  readTrap = readerTrap;
  writeTrap = writerTrap;
}

// The reader(s) of the kind under the readers' error trap.
void ReadDropFile(DropFileKind kind, const std::string& path) {
  const KindRow* row = RowOf(kind);
  if (row == nullptr) return;
  try {
    row->read(path);
    // What the writer would write now: a line it still writes so at the
    // end is one the door left alone. PCBoard's files are records, never
    // cut, so their writers (which write at once) are not run.
    if (!IsPcboardFamily(kind)) RememberWriteBack([&] { row->write(path, WriteBackInfo{}); });
  } catch (const RunTimeError& error) {
    if (readTrap == nullptr) throw;
    readTrap(error);
    throw;  // a trap does not return; should one, the error goes on
  }
}

// The writer(s) of the kind under the writers' trap.
bool WriteDropFile(DropFileKind kind, const std::string& path, const WriteBackInfo& info) {
  const KindRow* row = RowOf(kind);
  if (row == nullptr) return false;
  try {
    row->write(path, info);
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
