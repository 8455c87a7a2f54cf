// Run-time errors and the end of the program.
//
// A failure anywhere below the door becomes a RunTimeError carrying the
// number of the door's error table; file-system failures get theirs from
// errno through the map beside it. The program ends only by throwing ProgramExit,
// which main and the test harness catch. Tests can make the next file calls
// fail with a chosen errno (FailNextFileCalls).
//
// The sysop's lines (a failure, a setting the door will not take) go to
// standard error, which is the BBS's log or the sysop's terminal; under a
// BBS that runs the door on a pty, standard error is the caller's line, and
// then they go to the error log in the working directory instead, and a
// door that cannot start tells the caller one short sentence. Every one of
// them also goes to the system log (syslog, so the journal has it).
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <vantor/platform-testing.h>
#include <vantor/platform.h>

#include "platform-internal.h"

namespace vantor {

namespace {

struct ErrorEntry {
  ErrorNumber number;
  std::string_view message;
};

// The error table: the log's vocabulary, capitals exactly as the sysop has
// always seen them.
constexpr ErrorEntry kErrorTable[] = {
    {kErrNextWithoutFor, "NEXT without FOR"},
    {kErrSyntaxError, "Syntax Error"},
    {kErrReturnWithoutGosub, "RETURN without GOSUB"},
    {kErrOutOfData, "Out of DATA"},
    {kErrIllegalFunctionCall, "Illegal Function Call"},
    {kErrOverflow, "Overflow"},
    {kErrOutOfMemory, "Out of Memory"},
    {kErrSubscriptOutOfRange, "Subscript out of range"},
    {kErrDuplicateDefinition, "Duplicate Definition"},
    {kErrDivisionByZero, "Division by Zero"},
    {kErrTypeMismatch, "Type Mismatch"},
    {kErrOutOfStringSpace, "Out of String Space"},
    {kErrDeviceTimeout, "Device Timeout"},
    {kErrForWithoutNext, "FOR without NEXT"},
    {kErrWhileWithoutWend, "WHILE without WEND"},
    {kErrWendWithoutWhile, "WEND without WHILE"},
    {kErrFieldOverflow, "FIELD overflow"},
    {kErrBadFileNumber, "Bad File Number"},
    {kErrFileNotFound, "File not found"},
    {kErrBadFileMode, "Bad File Mode"},
    {kErrFileAlreadyOpen, "File already OPEN"},
    {kErrDeviceIoError, "Device I/O Error"},
    {kErrFileAlreadyExists, "File Already Exists"},
    {kErrDiskFull, "Disk Full"},
    {kErrInputPastEnd, "Input Past End"},
    {kErrBadRecordNumber, "Bad record number"},
    {kErrBadFileName, "Bad file name"},
    {kErrDeviceUnavailable, "Device unavailable"},
    {kErrPermissionDenied, "Permission denied"},
    {kErrPathFileAccess, "Path/File access error"},
    {kErrPathNotFound, "Path not found"},
};

// errno values of failed file calls and the error numbers they become.
struct ErrnoMapping {
  int err;
  ErrorNumber number;
};

constexpr ErrnoMapping kErrnoTable[] = {
    {ENOENT, kErrFileNotFound},  // on a directory of the path: see below
    {ENOTDIR, kErrPathNotFound},
    {EACCES, kErrPermissionDenied},
    {EPERM, kErrPermissionDenied},
    {EROFS, kErrPermissionDenied},
    {ETXTBSY, kErrPermissionDenied},
    {ENOSPC, kErrDiskFull},
    {EDQUOT, kErrDiskFull},
    {EFBIG, kErrDiskFull},
    {EIO, kErrDeviceIoError},
    {EEXIST, kErrFileAlreadyExists},
    {ENAMETOOLONG, kErrBadFileName},
    {EINVAL, kErrBadFileName},
    {EILSEQ, kErrBadFileName},
    {ENXIO, kErrDeviceUnavailable},
    {ENODEV, kErrDeviceUnavailable},
    {ENOMEM, kErrOutOfMemory},
    {EBADF, kErrBadFileNumber},
    {ETIMEDOUT, kErrDeviceTimeout},
    {ELOOP, kErrPathNotFound},
};

// Armed failures of the test switch: how many calls and with which errno.
int failCount = 0;
int failErrno = 0;
// The disk-full switch: bytes the writes may still take (negative: off).
int64_t writeBudget = -1;
int writeFailErrno = 0;

// True when the directory part of `path` is missing (so ENOENT means the
// path, not the file).
bool DirectoryPartMissing(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return false;
  std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  return stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
}

}  // namespace

// The table's message for the number.
std::string ErrorMessage(ErrorNumber number) {
  for (const ErrorEntry& entry : kErrorTable) {
    if (entry.number == number) return std::string(entry.message);
  }
  return "Undefined error";
}

RunTimeError::RunTimeError(ErrorNumber errorNumber, int16_t errorLine, const std::string& detail)
    : std::runtime_error(detail), number(errorNumber), line(errorLine) {}

// Throws the run-time error `number` with its location and detail.
void ThrowRunTimeError(ErrorNumber number, const std::string& detail, int16_t line) {
  throw RunTimeError(number, line, detail);
}

// The error-table number for errno `err`; ENOENT on a directory is 76.
ErrorNumber ErrorNumberFromErrno(int err, bool onDirectory) {
  if (err == ENOENT && onDirectory) return kErrPathNotFound;
  for (const ErrnoMapping& mapping : kErrnoTable) {
    if (mapping.err == err) return mapping.number;
  }
  return kErrPathFileAccess;  // EISDIR, ENOTEMPTY, EBUSY and the rest
}

// Throws the run-time error for a failed call on `path`.
void ThrowFileError(int err, const std::string& path, int16_t line) {
  bool onDirectory = err == ENOENT && DirectoryPartMissing(path);
  ThrowFileProblem(ErrorNumberFromErrno(err, onDirectory), path, std::strerror(err), line);
}

// Throws the run-time error `number` about `path`, with its reason.
void ThrowFileProblem(ErrorNumber number, const std::string& path, const std::string& reason,
                      int16_t line) {
  RunTimeError error(number, line, path + ": " + reason);
  error.path = path;
  error.reason = reason;
  throw error;
}

// Throws the run-time error `number` about line `fileLine` of `path`.
void ThrowFileLineProblem(ErrorNumber number, const std::string& path, int fileLine,
                          const std::string& reason) {
  RunTimeError error(number, 0, path + " line " + std::to_string(fileLine) + ": " + reason);
  error.path = path;
  error.reason = reason;
  error.fileLine = fileLine;
  throw error;
}

// Ends the program with `status`.
void EndProgram(int status) { throw ProgramExit{status}; }

namespace {

// Where the sysop's lines go besides the system log: standard error, or
// this file when standard error is the caller's line.
std::string sysopLogFile;
// Before the call has begun: a failure line sent away from the caller's
// standard error is followed by one sentence to the caller, once.
bool doorStarting = true;
bool callerTold = false;
bool systemLogOn = true;
bool systemLogOpened = false;

// What the caller reads when the door cannot start, and nothing more of it.
constexpr std::string_view kCannotStart =
    "This door cannot start now (the sysop finds why in VANTOR.ERR and the system log).\r\n";

// All of `text` to `fd`, or as much as it takes.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(size_t(written));
  }
}

// The line in the system log, under the program's name and pid.
void LogToSystem(int priority, std::string_view text) {
  if (!systemLogOn) return;
  if (!systemLogOpened) {
    openlog(program_invocation_short_name, LOG_PID, LOG_USER);
    systemLogOpened = true;
  }
  syslog(priority, "%.*s", int(text.size()), text.data());
}

// "name: text" where the sysop reads it: one write to standard error, so
// lines of several nodes sharing one log never mix, or, away from the
// caller, one line of the error log with its date and time.
void TellSysop(int priority, std::string_view text, bool failure) {
  LogToSystem(priority, text);
  std::string line = std::string(program_invocation_short_name) + ": ";
  line.append(text);
  if (sysopLogFile.empty()) {
    line += '\n';
    WriteAll(STDERR_FILENO, line);
    return;
  }
  try {
    AppendToFileLocked(ResolvePath(sysopLogFile), DateText() + " " + TimeText() + " " + line + "\r\n");
  } catch (const RunTimeError&) {
    // The system log has it; the caller's line never does.
  }
  if (failure && doorStarting && !callerTold) {
    callerTold = true;
    WriteAll(STDERR_FILENO, kCannotStart);
    NoteDescriptorWrite();
    DrainDescriptor(STDERR_FILENO);
  }
}

}  // namespace

// A failure, for the sysop.
void PrintProgramError(std::string_view text) { TellSysop(LOG_ERR, text, true); }

// A setting the door does not take, for the sysop; the door goes on.
void PrintProgramNotice(std::string_view text) { TellSysop(LOG_WARNING, text, false); }

// The sysop's lines go to `logFile` (empty: standard error).
void SendSysopLinesTo(const std::string& logFile) { sysopLogFile = logFile; }

// True while the sysop's lines go to standard error.
bool SysopLinesOnStandardError() { return sysopLogFile.empty(); }

// The call has begun (or not yet).
void SetDoorStarting(bool starting) { doorStarting = starting; }

// Tests: the system log on or off.
void UseSystemLog(bool on) { systemLogOn = on; }

// Standard error, no caller told, the system log as the door has it.
void ResetSysopLines() {
  sysopLogFile.clear();
  doorStarting = true;
  callerTold = false;
}

// The name the program was started by, without its folder.
std::string ProgramName() { return program_invocation_short_name; }

// Writes until all is out or standard output fails.
void WriteStandardOutput(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

// Arms the test switch: the next `count` file calls fail with `err`.
void FailNextFileCalls(int err, int count) {
  failErrno = err;
  failCount = count;
}

// Consumes one armed failure, setting errno.
bool FileCallShouldFail() {
  if (failCount <= 0) return false;
  --failCount;
  errno = failErrno;
  return true;
}

// Arms the disk-full switch: `bytes` more, then `err`.
void FailFileWritesAfter(int64_t bytes, int err) {
  writeBudget = bytes;
  writeFailErrno = err;
}

// Takes what is left of the budget, up to `wanted`.
size_t FileWriteAllowance(size_t wanted) {
  if (writeBudget < 0 || wanted == 0) return wanted;
  if (writeBudget == 0) {
    errno = writeFailErrno;
    return 0;
  }
  size_t allowed = wanted < size_t(writeBudget) ? wanted : size_t(writeBudget);
  writeBudget -= int64_t(allowed);
  return allowed;
}

// A reservation beyond the budget fails as a full disk would.
bool FileReserveShouldFail(int64_t bytes) {
  if (writeBudget < 0 || bytes <= writeBudget) return false;
  errno = writeFailErrno;
  return true;
}

// What the disk-full switch leaves.
int64_t FileWriteBudget() { return writeBudget; }

// Both switches off.
void ResetFileFaults() {
  failCount = 0;
  failErrno = 0;
  writeBudget = -1;
  writeFailErrno = 0;
}

}  // namespace vantor
