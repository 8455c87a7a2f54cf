// DOS names on a Linux file system: one resolver for names from the
// configuration and the drop files, whole-file and byte-range reads and
// writes, and the two ways shared files are changed safely (atomic replace,
// locked append, plus a lock for read-modify-write).
//
// Every failure is a RunTimeError with the errno mapped onto the error table
// (errors.cpp) and the path in its detail. Each call first asks the test
// switch (FileCallShouldFail) so tests can fail it with a chosen errno.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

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

// Opens `path`, retrying on signals; throws on failure.
int OpenOrThrow(const std::string& path, int flags, mode_t mode = 0666) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowFileError(errno, path);
  return fd;
}

// Writes all of `bytes` at the descriptor's position.
void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, path);
    }
    bytes.remove_prefix(size_t(written));
  }
}

// Takes an exclusive flock, waiting for other holders.
void LockExclusive(int fd, const std::string& path) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) ThrowFileError(errno, path);
  }
}

// ASCII letters folded to lower case; DOS folded no others in file names.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Equal but for the letter case of ASCII letters.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// True when the directory entry exists (a dangling link counts).
bool EntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` that matches `name` ignoring case, "" when none;
// of several, the first in byte order, so the choice never varies.
std::string FindIgnoringCase(const std::string& directory, const std::string& name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return "";
  std::string best;
  while (dirent* entry = readdir(dir)) {
    std::string_view candidate = entry->d_name;
    if (EqualIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  closedir(dir);
  return best;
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

// "\" as separator, a drive letter dropped, then each missing component
// matched against its directory ignoring case.
std::string ResolvePath(std::string_view name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  bool driveLetter = path.size() >= 2 && path[1] == ':' &&
                     FoldCase(path[0]) >= 'a' && FoldCase(path[0]) <= 'z';
  if (driveLetter) path.erase(0, 2);
  if (path.empty() || EntryExists(path)) return path;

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
      std::string match = FindIgnoringCase(resolved, component);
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

// The file's length in bytes.
int64_t FileLength(const std::string& path) {
  CheckTestFailure(path);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) ThrowFileError(errno, path);
  return int64_t(info.st_size);
}

// All bytes of the file.
std::string ReadWholeFile(const std::string& path) {
  CheckTestFailure(path);
  Descriptor file(OpenOrThrow(path, O_RDONLY));
  std::string contents;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, path);
    }
    if (got == 0) break;
    contents.append(buffer, size_t(got));
  }
  return contents;
}

// Lines ended by LF or CR LF, the last line end optional (a CR alone at the
// very end ends the last line too). A DOS end-of-file mark (26) at the very
// end is not a line.
std::vector<std::string> SplitTextLines(std::string_view contents) {
  if (!contents.empty() && contents.back() == '\x1a') contents.remove_suffix(1);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    size_t next = end == std::string_view::npos ? contents.size() : end + 1;
    if (end == std::string_view::npos) end = contents.size();
    size_t length = end - start;
    if (length > 0 && contents[end - 1] == '\r') --length;
    lines.emplace_back(contents.substr(start, length));
    start = next;
  }
  return lines;
}

// The file's text lines (see SplitTextLines).
std::vector<std::string> ReadTextLines(const std::string& path) {
  return SplitTextLines(ReadWholeFile(path));
}

// Truncates and rewrites in place: the inode, its owner and mode stay.
void WriteWholeFile(const std::string& path, std::string_view contents) {
  CheckTestFailure(path);
  Descriptor file(OpenOrThrow(path, O_WRONLY | O_CREAT | O_TRUNC));
  WriteAll(file.get(), contents, path);
  if (file.Close() != 0) ThrowFileError(errno, path);
}

// Writes a temporary file beside the old one, with its mode, and renames it
// over the old one.
void ReplaceFileAtomically(const std::string& path, std::string_view contents) {
  CheckTestFailure(path);
  std::string target = ReplaceTarget(path);
  struct stat old {};
  bool existed = stat(target.c_str(), &old) == 0;
  std::string temporary = DirectoryOf(target) + "/." + BaseNameOf(target) + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    // A directory the door may not write to: an existing file it may write
    // is rewritten in place instead, as a BBS would do itself.
    if (existed && (errno == EACCES || errno == EPERM)) return WriteWholeFile(target, contents);
    ThrowFileError(errno, temporary);
  }
  Descriptor file(fd);
  try {
    mode_t mode = existed ? mode_t(old.st_mode & 07777) : NewFileMode();
    if (fchmod(fd, mode) != 0) ThrowFileError(errno, temporary);
    // The new file keeps the old one's owner and group, so that the BBS (or
    // another node's user) can still read what it owns. When that is not
    // allowed, the file is rewritten in place, which keeps them too.
    if (existed && (old.st_uid != geteuid() || old.st_gid != getegid()) &&
        fchown(fd, old.st_uid, old.st_gid) != 0) {
      file.Close();
      unlink(temporary.c_str());
      return WriteWholeFile(target, contents);
    }
    WriteAll(fd, contents, temporary);
    if (fsync(fd) != 0) ThrowFileError(errno, temporary);
    if (file.Close() != 0) ThrowFileError(errno, temporary);
    if (rename(temporary.c_str(), target.c_str()) != 0) ThrowFileError(errno, path);
  } catch (const RunTimeError&) {
    unlink(temporary.c_str());
    throw;
  }
}

// Appends all bytes in one locked write, creating the file when missing.
void AppendToFileLocked(const std::string& path, std::string_view contents) {
  CheckTestFailure(path);
  Descriptor file(OpenOrThrow(path, O_WRONLY | O_APPEND | O_CREAT));
  LockExclusive(file.get(), path);
  WriteAll(file.get(), contents, path);
  if (file.Close() != 0) ThrowFileError(errno, path);
}

// `count` bytes at `offset`; a file that ends first is a read past the end.
std::string ReadFileBytes(const std::string& path, int64_t offset, int64_t count) {
  CheckTestFailure(path);
  Descriptor file(OpenOrThrow(path, O_RDONLY));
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
  Descriptor file(OpenOrThrow(path, O_WRONLY));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = pwrite(file.get(), bytes.data() + done, bytes.size() - done,
                             off_t(offset + int64_t(done)));
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, path);
    }
    done += size_t(written);
  }
  if (file.Close() != 0) ThrowFileError(errno, path);
}

// Deletes a file.
void RemoveFile(const std::string& path) {
  CheckTestFailure(path);
  if (unlink(path.c_str()) != 0) ThrowFileError(errno, path);
}

// Makes one directory.
void MakeDirectory(const std::string& path) {
  CheckTestFailure(path);
  if (mkdir(path.c_str(), 0777) != 0) ThrowFileError(errno, path);
}

// Locks "<path>.lock": the data file itself may be replaced by a rename,
// which would leave a lock on it guarding nothing.
FileLock::FileLock(const std::string& path) {
  std::string lockPath = path + ".lock";
  CheckTestFailure(lockPath);
  fd_ = OpenOrThrow(lockPath, O_RDWR | O_CREAT);
  try {
    LockExclusive(fd_, lockPath);
  } catch (const RunTimeError&) {
    close(fd_);
    throw;
  }
}

// Closing the lock file gives the lock up.
FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);
}
