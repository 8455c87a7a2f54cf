// DOS names on a Linux file system: one resolver for names from the
// configuration and the drop files, whole-file and byte-range reads and
// writes, and the two ways shared files are changed safely (atomic replace,
// locked append, plus a lock for read-modify-write).
//
// Every failure is a RunTimeError with the errno mapped onto the error table
// (errors.cpp) and the path in its detail. Each call first asks the test
// switch (FileCallShouldFail) so tests can fail it with a chosen errno, and
// every write asks the disk-full switch (FileWriteAllowance).
//
// Nothing is lost when a call fails half-way: a rewrite in place reserves the
// new length first and puts the old bytes back on any failure; an append that
// is cut short is cut back to the file's old length under its lock. Files are
// opened without blocking and must be plain files, so a FIFO, a device or a
// folder named where a file belongs is an error, never a door that hangs in
// open(). Text lines are read up to a bound, the rest of a longer line
// skipped as it streams past, so an absurd file costs neither time nor memory.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <vantor/platform-testing.h>
#include <vantor/platform.h>

namespace vantor {

namespace {

// An open descriptor, closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports a failed close (a delayed write error).
  int Close() {
    int result = close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// Throws the armed test failure for a call on `path`, if any.
void CheckTestFailure(const std::string& path) {
  if (FileCallShouldFail()) ThrowFileError(errno, path);
}

// A FIFO, a device or a folder where a plain file belongs: the path is not
// one the door can use as a file.
void RequireRegularFile(int fd, const std::string& path) {
  struct stat info {};
  if (fstat(fd, &info) != 0) ThrowFileError(errno, path);
  if (!S_ISREG(info.st_mode)) ThrowFileProblem(kErrPathFileAccess, path, "not a plain file");
}

// Opens `path`, retrying on signals; throws on failure.
int OpenOrThrow(const std::string& path, int flags, mode_t mode = 0666) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowFileError(errno, path);
  return fd;
}

// Opens `path` for reading without blocking (a FIFO with no writer would
// wait for ever) and requires a plain file.
int OpenForReading(const std::string& path) {
  int fd = OpenOrThrow(path, O_RDONLY | O_NONBLOCK);
  try {
    RequireRegularFile(fd, path);
  } catch (const RunTimeError&) {
    close(fd);
    throw;
  }
  return fd;
}

// One write of at most `size` bytes, at `offset` (or at the descriptor's
// position when negative), as far as the disk-full switch allows.
ssize_t WriteSome(int fd, const char* data, size_t size, off_t offset) {
  size_t allowed = FileWriteAllowance(size);
  if (allowed == 0) return -1;  // errno set by the switch
  return offset < 0 ? write(fd, data, allowed) : pwrite(fd, data, allowed, offset);
}

// Writes all of `bytes` at `offset` (at the descriptor's position when
// negative).
void WriteAll(int fd, std::string_view bytes, const std::string& path, off_t offset = -1) {
  while (!bytes.empty()) {
    ssize_t written = WriteSome(fd, bytes.data(), bytes.size(), offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, path);
    }
    bytes.remove_prefix(size_t(written));
    if (offset >= 0) offset += off_t(written);
  }
}

// Reserves the file's blocks up to `length` before a write that grows it, so
// a full disk is found before any byte of the old file is changed.
void ReserveLength(int fd, int64_t oldLength, int64_t length, const std::string& path) {
  if (length <= oldLength) return;
  int err = FileReserveShouldFail(length - oldLength) ? errno : posix_fallocate(fd, 0, off_t(length));
  // A file system without fallocate reserves nothing; the writes find out.
  if (err != 0 && err != EOPNOTSUPP && err != ENOSYS) ThrowFileError(err, path);
}

// All of `bytes` at the start of the file `fd`; false when a write fails.
bool WriteAllAtStart(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += size_t(written);
  }
  return true;
}

// Best effort after a failure: the old bytes back at the start and the old
// length. They overwrite blocks the file already had, so they need no new
// space on a full disk (and the disk-full switch does not apply).
void PutOldBytesBack(int fd, std::string_view old) {
  WriteAllAtStart(fd, old);
  int ignored = ftruncate(fd, off_t(old.size()));
  (void)ignored;
}

// All bytes the descriptor's file holds, read from its start.
std::string ReadAllFrom(int fd, const std::string& path) {
  std::string contents;
  char buffer[65536];
  for (off_t at = 0;;) {
    ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, path);
    }
    if (got == 0) break;
    contents.append(buffer, size_t(got));
    at += off_t(got);
    if (size_t(got) < sizeof buffer) break;  // a plain file's end: no read for the 0
  }
  return contents;
}

// Takes an exclusive flock, waiting for other holders.
void LockExclusive(int fd, const std::string& path) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) ThrowFileError(errno, path);
  }
}

// ASCII letters folded to lower case; DOS folded no others in file names.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// True when the directory entry exists (a dangling link counts).
bool EntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The names of a folder that hold a lower-case ASCII letter, as read once
// (a name in capitals alone is found by its spelling, see FindIgnoringCase).
struct FolderListing {
  dev_t device = 0;
  ino_t inode = 0;
  timespec changed{};  // the folder's st_mtim when it was read
  timespec statusChanged{};  // and its st_ctim (a sysop's copy may put st_mtim back)
  bool current = false;
  std::vector<std::string> names;
};

// The folders already read in this run, by the path they were named by.
std::unordered_map<std::string, FolderListing>& FolderListings() {
  static std::unordered_map<std::string, FolderListing> listings;
  return listings;
}

// A folder by its device and inode.
struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId&) const = default;
};

// The folders the door owns, where a name list is kept, and those it must
// never write to (the BBS's).
struct NameListFolders {
  std::vector<FolderId> kept;
  std::vector<FolderId> never;
};

NameListFolders& NameListRules() {
  static NameListFolders rules;
  return rules;
}

// The folders this run may have changed (a name added, removed or renamed
// in), as the paths written were spelled: as the door ends, those of them
// whose names it looked up get their lists written anew.
std::vector<std::string>& ChangedFolders() {
  static std::vector<std::string> folders;
  return folders;
}

// Notes a folder the door creates, replaces or removes a file in.
void NoteChangeIn(const std::string& folder) {
  for (const std::string& known : ChangedFolders()) {
    if (known == folder) return;
  }
  ChangedFolders().push_back(folder);
}

bool Contains(const std::vector<FolderId>& ids, FolderId id) {
  for (const FolderId& known : ids) {
    if (known == id) return true;
  }
  return false;
}

bool KeepsNameList(const struct stat& info) {
  FolderId id{info.st_dev, info.st_ino};
  return Contains(NameListRules().kept, id) && !Contains(NameListRules().never, id);
}

bool HasLowerCase(std::string_view name) {
  for (char c : name) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

// Equal but for the letter case of ASCII letters.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// True when a folder last changed at `changed` can have changed again
// unseen by a reading at `read`: the file system's clock moves in steps, so
// a name made in the same step as the reading leaves st_mtim as it was.
// Only a folder that had been still for a second before it was read keeps
// its listing.
bool MayChangeUnseen(const timespec& changed, const timespec& read) { return changed.tv_sec + 1 >= read.tv_sec; }

// The name list's header: its mark, then the folder's device, inode, change
// times (st_mtim, st_ctim) as they were before the reading, the number of
// names and a checksum of the lines that follow.
constexpr std::string_view kNameListMark = "VANTOR NAME LIST 1";
// A list longer than this is no list the door wrote.
constexpr off_t kNameListLimit = off_t(4) << 20;

// FNV-1a over the names' lines: a list cut short or written over half-way
// by another node does not add up.
uint64_t NameListChecksum(std::string_view bytes) {
  uint64_t sum = 14695981039346656037ull;
  for (char c : bytes) {
    sum ^= static_cast<unsigned char>(c);
    sum *= 1099511628211ull;
  }
  return sum;
}

std::string NameListHeader(const struct stat& info, size_t count, uint64_t checksum) {
  char header[256];
  std::snprintf(header, sizeof header, "%s\n%ju %ju %jd %ld %jd %ld %zu %ju\n", kNameListMark.data(),
                uintmax_t(info.st_dev), uintmax_t(info.st_ino), intmax_t(info.st_mtim.tv_sec),
                info.st_mtim.tv_nsec, intmax_t(info.st_ctim.tv_sec), info.st_ctim.tv_nsec, count,
                uintmax_t(checksum));
  return header;
}

// A name a folder can hold: no separator, no NUL or line end, not . or ..
bool PlausibleEntryName(std::string_view name) {
  if (name.empty() || name.size() > NAME_MAX || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\0' || c == '\n' || c == '\r') return false;
  }
  return true;
}

// The names the list in `folder` holds when it was written for the folder
// as it is now (`info`); nullopt when it is missing, stale, cut short or not
// one the door wrote. Then the folder is read instead.
std::optional<std::vector<std::string>> ReadNameList(const std::string& folder, const struct stat& info) {
  const std::string path = folder + "/" + std::string(kNameListFile);
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Descriptor file(fd);
  struct stat own {};
  if (fstat(fd, &own) != 0 || !S_ISREG(own.st_mode) || own.st_size > kNameListLimit) return std::nullopt;
  std::string bytes;
  try {
    bytes = ReadAllFrom(fd, path);
  } catch (const RunTimeError&) {
    return std::nullopt;
  }
  size_t markEnd = bytes.find('\n');
  if (markEnd == std::string::npos || std::string_view(bytes).substr(0, markEnd) != kNameListMark) {
    return std::nullopt;
  }
  size_t headerEnd = bytes.find('\n', markEnd + 1);
  if (headerEnd == std::string::npos) return std::nullopt;
  std::string_view body = std::string_view(bytes).substr(headerEnd + 1);
  size_t count = 0;
  for (char c : body) count += c == '\n';
  if (!body.empty() && body.back() != '\n') return std::nullopt;
  if (bytes.substr(0, headerEnd + 1) != NameListHeader(info, count, NameListChecksum(body))) return std::nullopt;
  std::vector<std::string> names;
  for (size_t at = 0; at < body.size();) {
    size_t end = body.find('\n', at);
    std::string_view name = body.substr(at, end - at);
    if (!PlausibleEntryName(name) || !HasLowerCase(name)) return std::nullopt;
    names.emplace_back(name);
    at = end + 1;
  }
  return names;
}

// Writes the list of a folder read as `info`, in place: a rename would
// change the folder's own change time, which the list records. A list half
// written (a failure, another node writing at once) does not add up and is
// ignored by its readers. Best effort: a folder the door may not write to
// keeps no list, and is read instead.
void WriteNameList(const std::string& folder, const struct stat& info, const std::vector<std::string>& names) {
  std::string body;
  for (const std::string& name : names) {
    if (!PlausibleEntryName(name)) return;
    body += name;
    body += '\n';
  }
  const std::string contents = NameListHeader(info, names.size(), NameListChecksum(body)) + body;
  const std::string path = folder + "/" + std::string(kNameListFile);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return;
  NoteChangeIn(folder);  // the first list made changes the folder it lists
  Descriptor file(fd);
  struct stat own {};
  if (fstat(fd, &own) != 0 || !S_ISREG(own.st_mode)) return;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return;  // another node is writing it
  if (!WriteAllAtStart(fd, contents)) return;
  int ignored = ftruncate(fd, off_t(contents.size()));
  (void)ignored;
}

// The listing of `key`, read anew unless the one kept is still true to the
// folder whose stat is `info`; nullptr when the folder cannot be read. In a
// folder the door owns, the name list kept there stands in for the reading
// while the folder is as the list says, and is written after a reading of a
// folder that had been still.
const FolderListing* ListingOf(const std::string& key, const struct stat& info) {
  FolderListing& listing = FolderListings()[key];
  if (listing.current && listing.device == info.st_dev && listing.inode == info.st_ino &&
      SameTime(listing.changed, info.st_mtim) && SameTime(listing.statusChanged, info.st_ctim)) {
    return &listing;
  }
  listing = FolderListing{};
  const bool keepsList = KeepsNameList(info);
  if (keepsList) {
    if (std::optional<std::vector<std::string>> names = ReadNameList(key, info)) {
      listing.names = std::move(*names);
      listing.device = info.st_dev;
      listing.inode = info.st_ino;
      listing.changed = info.st_mtim;
      listing.statusChanged = info.st_ctim;
      listing.current = true;
      return &listing;
    }
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  DIR* dir = opendir(key.c_str());
  if (dir == nullptr) return nullptr;
  while (dirent* entry = readdir(dir)) {
    if (HasLowerCase(entry->d_name)) listing.names.emplace_back(entry->d_name);
  }
  closedir(dir);
  listing.device = info.st_dev;
  listing.inode = info.st_ino;
  listing.changed = info.st_mtim;
  listing.statusChanged = info.st_ctim;
  listing.current = !MayChangeUnseen(info.st_mtim, now);
  if (keepsList && listing.current) WriteNameList(key, info, listing.names);
  return &listing;
}

// The first in byte order of the listing's names that match `name`
// ignoring case; "" when none does.
std::string FirstMatch(const FolderListing& listing, const std::string& name) {
  std::string best;
  for (const std::string& candidate : listing.names) {
    if (EqualIgnoringCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  return best;
}

// The entry of `directory` ("" for the working directory, whose stat is
// `info`) that matches `name` ignoring case, "" when none; of several, the
// first in byte order, so the choice never varies. Capitals come before
// small letters, so the name in capitals, when it is there, is that first
// one and found without reading the folder. Otherwise the folder is read,
// once in a run: its listing is kept while its change time shows that
// nothing was added, removed or renamed in it since, so a board of many
// players costs one reading of USERS however many names are looked up there;
// in a folder that keeps a name list, none while the list is true to it.
std::string FindIgnoringCase(const std::string& directory, const std::string& name, const struct stat& info) {
  const std::string key = directory.empty() ? "." : directory;
  std::string capitals = name;
  for (char& c : capitals) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  if (capitals != name && EntryExists(key + "/" + capitals)) return capitals;
  const FolderListing* listing = ListingOf(key, info);
  if (listing == nullptr) return "";
  return FirstMatch(*listing, name);
}

// The directory part of `path` ("." when it has none) and its last name.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The last name of `path`.
std::string BaseNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a replace must change: the target of a symbolic link, so the
// link stays in place.
std::string ReplaceTarget(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string target = real;
  std::free(real);
  return target;
}

// The mode a new file gets: 0666 less the umask.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// Known by device and inode, so any spelling of the folder's path counts.
void KeepNameListIn(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    NameListRules().kept.push_back({info.st_dev, info.st_ino});
  }
}

void NeverKeepNameListIn(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    NameListRules().never.push_back({info.st_dev, info.st_ino});
  }
}

// The same rule as at a start, on the folders as they are now: a folder
// last changed less than a second ago is left alone (a change in the same
// clock step could hide), and the list records the stat taken before the
// reading, so a name another node or the sysop adds after it makes the list
// stale. The folders this run changed without looking up a name in them
// are left too: a start is not likely to need their lists.
void RefreshChangedNameLists() {
  std::vector<std::string> changed = std::move(ChangedFolders());
  ChangedFolders().clear();
  if (changed.empty() || NameListRules().kept.empty()) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  for (const std::string& folder : changed) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !KeepsNameList(info)) continue;
    if (MayChangeUnseen(info.st_mtim, now)) continue;
    for (auto& [key, listing] : FolderListings()) {
      if (listing.device != info.st_dev || listing.inode != info.st_ino) continue;
      ListingOf(key, info);
      break;
    }
  }
}

std::optional<std::vector<std::string>> NameListOf(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return std::nullopt;
  return ReadNameList(folder, info);
}

void ForgetFolderListings() {
  FolderListings().clear();
  NameListRules() = NameListFolders{};
  ChangedFolders().clear();
}

namespace {

// A DOS name as a Linux path: "\" as separator, a drive letter dropped.
std::string PathAsSpelled(std::string_view name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  bool driveLetter = path.size() >= 2 && path[1] == ':' &&
                     FoldCase(path[0]) >= 'a' && FoldCase(path[0]) <= 'z';
  if (driveLetter) path.erase(0, 2);
  return path;
}

}  // namespace

// "\" as separator, a drive letter dropped, then the name as spelled; on a
// miss, the last name matched ignoring case in its folder as spelled, and
// only when that folder is missing too, each missing component matched
// against its directory ignoring case.
std::string ResolvePath(std::string_view name) {
  std::string path = PathAsSpelled(name);
  if (path.empty() || EntryExists(path)) return path;

  // The usual miss: a file not there (yet), or there in another letter
  // case, in a folder that is there as spelled.
  size_t lastSlash = path.find_last_of('/');
  std::string last = lastSlash == std::string::npos ? path : path.substr(lastSlash + 1);
  bool plain = !last.empty() && last != "." && last != ".." && path.find("//") == std::string::npos;
  if (plain) {
    std::string folder = lastSlash == std::string::npos ? "" : path.substr(0, lastSlash == 0 ? 1 : lastSlash);
    struct stat info {};
    if (stat(folder.empty() ? "." : folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      std::string match = FindIgnoringCase(folder, last, info);
      if (match.empty()) return path;
      return (folder.empty() ? "" : folder == "/" ? "/" : folder + "/") + match;
    }
  }

  std::string resolved = path[0] == '/' ? "/" : "";
  bool matching = true;  // after the first miss the rest stays as spelled
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    std::string prefix = resolved.empty() || resolved.back() == '/' ? resolved : resolved + "/";
    std::string candidate = prefix + component;
    if (matching && !EntryExists(candidate)) {
      struct stat info {};
      std::string match;
      if (stat(resolved.empty() ? "." : resolved.c_str(), &info) == 0) {
        match = FindIgnoringCase(resolved, component, info);
      }
      if (match.empty()) {
        matching = false;
      } else {
        candidate = prefix + match;
      }
    }
    resolved = candidate;
  }
  if (path.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

// True when a file or directory of that name exists.
bool PathExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

// Asked of the system for this user (root's writes pass).
bool PathWritable(const std::string& path) { return !path.empty() && access(path.c_str(), W_OK) == 0; }

// The part of the path before its last "/".
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// True when `path` names a directory.
bool IsDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The file's length in bytes. A FIFO, a device or a folder has none that
// means anything (a FIFO's is 0): it is not a plain file.
int64_t FileLength(const std::string& path) {
  CheckTestFailure(path);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) ThrowFileError(errno, path);
  if (!S_ISREG(info.st_mode)) ThrowFileProblem(kErrPathFileAccess, path, "not a plain file");
  return int64_t(info.st_size);
}

// All bytes of the file.
std::string ReadWholeFile(const std::string& path) {
  CheckTestFailure(path);
  Descriptor file(OpenForReading(path));
  return ReadAllFrom(file.get(), path);
}

namespace {

// Opens a name from the sysop for reading as ResolvePath finds it, and sets
// `path` to the path opened (which errors name). The name as spelled is
// opened first: when it is there, that is what ResolvePath gives, and its
// look-up is saved; any failure takes the resolver's way, as before.
int OpenNameForReading(std::string_view name, std::string& path) {
  path = PathAsSpelled(name);
  int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    path = ResolvePath(name);
    CheckTestFailure(path);
    return OpenForReading(path);
  }
  try {
    CheckTestFailure(path);
    RequireRegularFile(fd, path);
  } catch (const RunTimeError&) {
    close(fd);
    throw;
  }
  return fd;
}

}  // namespace

std::string ReadWholeFileOfName(std::string_view name) {
  std::string path;
  Descriptor file(OpenNameForReading(name, path));
  return ReadAllFrom(file.get(), path);
}

// Feeds the bytes of a text piece by piece and collects its lines: ended by
// LF or CR LF, the last line end optional (a CR alone at the very end ends
// the last line too), a DOS end-of-file mark (26) at the very end no line.
// Of a line longer than the bound only its first `limit` bytes are kept; the
// rest streams past without being held.
void TextLineSplitter::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);  // up to the line end, or all
    if (!piece.empty()) {
      started_ = true;
      length_ += piece.size();
      // One byte beyond the bound is kept: it may be the CR of a CR LF.
      if (current_.size() <= limit_) current_.append(piece.substr(0, limit_ + 1 - current_.size()));
      lastByte_ = piece.back();
    }
    if (end == std::string_view::npos) return;
    EndLine();
    bytes.remove_prefix(end + 1);
  }
}

// The end of the text: an unfinished last line is a line.
std::vector<std::string> TextLineSplitter::Finish() {
  if (started_ && lastByte_ == '\x1a') {
    if (length_ == 1) {
      started_ = false;  // only the end-of-file mark after the last line end
    } else if (length_ <= limit_ + 1) {
      current_.pop_back();
      --length_;
    }
  }
  if (started_) EndLine();
  return std::move(lines_);
}

// The line so far becomes a line: without its CR, cut to the bound.
void TextLineSplitter::EndLine() {
  if (length_ > 0 && length_ <= current_.size() && current_.back() == '\r') current_.pop_back();
  if (current_.size() > limit_) current_.resize(limit_);
  lines_.push_back(std::move(current_));
  current_.clear();
  started_ = false;
  length_ = 0;
  lastByte_ = 0;
}

// The lines of a text held in memory.
std::vector<std::string> SplitTextLines(std::string_view contents, size_t maxLineLength) {
  TextLineSplitter splitter(maxLineLength);
  splitter.Feed(contents);
  return splitter.Finish();
}

namespace {

// The text lines of an open file, read a piece at a time (see
// TextLineSplitter).
std::vector<std::string> ReadTextLinesFrom(const Descriptor& file, const std::string& path, size_t maxLineLength) {
  TextLineSplitter splitter(maxLineLength);
  char buffer[65536];
  for (;;) {
    ssize_t got = read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, path);
    }
    if (got == 0) break;
    splitter.Feed(std::string_view(buffer, size_t(got)));
    if (size_t(got) < sizeof buffer) break;  // a plain file's end: no read for the 0
  }
  return splitter.Finish();
}

}  // namespace

std::vector<std::string> ReadTextLines(const std::string& path, size_t maxLineLength) {
  CheckTestFailure(path);
  Descriptor file(OpenForReading(path));
  return ReadTextLinesFrom(file, path, maxLineLength);
}

std::vector<std::string> ReadTextLinesOfName(std::string_view name, size_t maxLineLength) {
  std::string path;
  Descriptor file(OpenNameForReading(name, path));
  return ReadTextLinesFrom(file, path, maxLineLength);
}

// The lines, or nothing when the file or its folder is not there.
std::optional<std::vector<std::string>> ReadTextLinesIfPresent(const std::string& path,
                                                              size_t maxLineLength) {
  try {
    return ReadTextLines(path, maxLineLength);
  } catch (const RunTimeError& error) {
    if (error.number == kErrFileNotFound || error.number == kErrPathNotFound) return std::nullopt;
    throw;
  }
}

// Rewrites in place: the inode, its owner and mode stay. The new length is
// reserved first where it grows; on any failure the old bytes (held in
// memory) go back, so the file is the old one whole or the new one.
void WriteWholeFile(const std::string& path, std::string_view contents) {
  CheckTestFailure(path);
  Descriptor file(OpenOrThrow(path, O_RDWR | O_CREAT | O_NONBLOCK));
  NoteChangeIn(DirectoryOf(path));
  RequireRegularFile(file.get(), path);
  std::string old = ReadAllFrom(file.get(), path);
  try {
    ReserveLength(file.get(), int64_t(old.size()), int64_t(contents.size()), path);
    WriteAll(file.get(), contents, path, 0);
    if (ftruncate(file.get(), off_t(contents.size())) != 0) ThrowFileError(errno, path);
    if (fsync(file.get()) != 0) ThrowFileError(errno, path);
  } catch (const RunTimeError&) {
    PutOldBytesBack(file.get(), old);
    throw;
  }
  if (file.Close() != 0) ThrowFileError(errno, path);
}

// Writes a temporary file beside the old one, with its mode, and renames it
// over the old one. A failure names the file the caller asked for, never the
// temporary one, which the sysop never named and never sees.
void ReplaceFileAtomically(const std::string& path, std::string_view contents) {
  CheckTestFailure(path);
  std::string target = ReplaceTarget(path);
  struct stat old {};
  bool existed = stat(target.c_str(), &old) == 0;
  std::string temporary = DirectoryOf(target) + "/." + BaseNameOf(target) + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    // A directory the door may not write to: an existing file it may write
    // is rewritten in place instead, as a BBS would do itself (never left
    // shorter than the old file or the new one).
    if (existed && (errno == EACCES || errno == EPERM)) return WriteWholeFile(target, contents);
    ThrowFileError(errno, path);
  }
  NoteChangeIn(DirectoryOf(target));
  Descriptor file(fd);
  try {
    mode_t mode = existed ? mode_t(old.st_mode & 07777) : NewFileMode();
    if (fchmod(fd, mode) != 0) ThrowFileError(errno, path);
    // The new file keeps the old one's owner and group, so that the BBS (or
    // another node's user) can still read what it owns. When that is not
    // allowed, the file is rewritten in place, which keeps them too.
    if (existed && (old.st_uid != geteuid() || old.st_gid != getegid()) &&
        fchown(fd, old.st_uid, old.st_gid) != 0) {
      file.Close();
      unlink(temporary.c_str());
      return WriteWholeFile(target, contents);
    }
    WriteAll(fd, contents, path);
    if (fsync(fd) != 0) ThrowFileError(errno, path);
    if (file.Close() != 0) ThrowFileError(errno, path);
    if (rename(temporary.c_str(), target.c_str()) != 0) ThrowFileError(errno, path);
  } catch (const RunTimeError&) {
    unlink(temporary.c_str());
    throw;
  }
}

// Appends all bytes under the lock, creating the file when missing; a write
// cut short (a full disk) is cut back to the old length before the lock goes,
// so no half line is left for the next append to be glued to.
void AppendToFileLocked(const std::string& path, std::string_view contents) {
  CheckTestFailure(path);
  Descriptor file(OpenOrThrow(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK));
  NoteChangeIn(DirectoryOf(path));
  RequireRegularFile(file.get(), path);
  LockExclusive(file.get(), path);
  struct stat before {};
  if (fstat(file.get(), &before) != 0) ThrowFileError(errno, path);
  try {
    WriteAll(file.get(), contents, path);
  } catch (const RunTimeError&) {
    int ignored = ftruncate(file.get(), before.st_size);
    (void)ignored;
    throw;
  }
  if (file.Close() != 0) ThrowFileError(errno, path);
}

// `count` bytes at `offset`; a file that ends first is a read past the end.
std::string ReadFileBytes(const std::string& path, int64_t offset, int64_t count) {
  CheckTestFailure(path);
  Descriptor file(OpenForReading(path));
  std::string bytes(size_t(count > 0 ? count : 0), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = pread(file.get(), bytes.data() + done, bytes.size() - done,
                        off_t(offset + int64_t(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, path);
    }
    if (got == 0) {
      ThrowRunTimeError(kErrInputPastEnd, path + ": read past the end at offset " +
                                              std::to_string(offset + int64_t(done)));
    }
    done += size_t(got);
  }
  return bytes;
}

// Writes bytes at `offset` of an existing file without truncating it.
void WriteFileBytes(const std::string& path, int64_t offset, std::string_view bytes) {
  CheckTestFailure(path);
  Descriptor file(OpenOrThrow(path, O_WRONLY | O_NONBLOCK));
  RequireRegularFile(file.get(), path);
  WriteAll(file.get(), bytes, path, off_t(offset));
  if (file.Close() != 0) ThrowFileError(errno, path);
}

// Deletes a file.
void RemoveFile(const std::string& path) {
  CheckTestFailure(path);
  if (unlink(path.c_str()) != 0) ThrowFileError(errno, path);
  NoteChangeIn(DirectoryOf(path));
}

// Makes one directory as `mkdir -p` would: one that is there already (made
// by another node a moment ago) is success.
void MakeDirectory(const std::string& path) {
  CheckTestFailure(path);
  if (mkdir(path.c_str(), 0777) == 0) {
    std::string made = path;
    while (made.size() > 1 && made.back() == '/') made.pop_back();
    NoteChangeIn(DirectoryOf(made));
    return;
  }
  int err = errno;
  if (err == EEXIST && IsDirectory(path)) return;
  ThrowFileError(err, path);
}

// Locks "<path>.lock": the data file itself may be replaced by a rename,
// which would leave a lock on it guarding nothing. A failure names the data
// file: the lock file is ours, the sysop knows the file it guards.
FileLock::FileLock(const std::string& path) {
  std::string lockPath = path + ".lock";
  CheckTestFailure(path);
  fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  while (fd_ < 0 && errno == EINTR) fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) ThrowFileError(errno, path);
  NoteChangeIn(DirectoryOf(lockPath));
  try {
    LockExclusive(fd_, path);
  } catch (const RunTimeError&) {
    close(fd_);
    throw;
  }
}

// Closing the lock file gives the lock up.
FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace vantor
