// The small console and system routines: file and directory tests,
// the current drive and directory, the system's version, raw console output,
// colour attributes and big letters on the local screen.
//
// On Linux there are no drives and no critical-error prompt: the one tree
// answers for drive C, and a failing call is an ordinary failure. Names from
// the configuration and the drop files go through ResolvePath, so "\" and
// any letter case work. The glyphs of DrawBigText are in big-font.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string>

#include <vantor/core.h>

namespace vantor {

namespace {

// The drive the one Linux tree answers for.
constexpr char kDriveLetter = 'C';

// errno values of a failed directory query and the system's extended error
// numbers for them (the numbers a DOS program would have seen).
struct DosErrorMapping {
  int err;
  int16_t code;
};
constexpr DosErrorMapping kDosErrors[] = {
    {ENOENT, 3},   // path not found
    {ENOTDIR, 3},
    {EACCES, 5},   // access denied
    {EPERM, 5},
    {ENAMETOOLONG, 3},
};
constexpr int16_t kGeneralFailure = 31;

// The text up to a terminating character 0, as DOS callers pass names.
std::string_view UpToNul(std::string_view text) {
  size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// A leading drive letter and colon have no meaning on Linux.
std::string_view WithoutDrive(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    path.remove_prefix(2);
    if (path.empty()) path = ".";
  }
  return path;
}

int16_t DosErrorFromErrno(int err) {
  for (const DosErrorMapping& mapping : kDosErrors) {
    if (mapping.err == err) return mapping.code;
  }
  return kGeneralFailure;
}

}  // namespace

// -1 when the path is empty or names nothing, 0 when a file or directory exists.
int16_t FileMissing(std::string_view path) {
  std::string_view name = UpToNul(path);
  if (name.empty()) return -1;
  return PathExists(ResolvePath(WithoutDrive(name))) ? 0 : -1;
}

// -1 when the file can be opened for reading (opened and closed at once), else 0.
int16_t FileCanOpen(std::string_view path) {
  std::string_view name = UpToNul(path);
  if (name.empty()) return 0;
  std::string resolved = ResolvePath(WithoutDrive(name));
  int fd = open(resolved.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat info {};
  bool regular = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  close(fd);
  return regular ? -1 : 0;
}

// -1 when the working directory could be changed to the path, else 0; the
// working directory itself is never changed.
int16_t DirectoryExists(std::string_view path) {
  std::string_view name = UpToNul(path);
  if (name.empty()) return 0;
  std::string resolved = ResolvePath(WithoutDrive(name));
  struct stat info {};
  if (stat(resolved.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return 0;
  return access(resolved.c_str(), X_OK) == 0 ? -1 : 0;
}

// Writes the current drive's letter into the first character.
void CurrentDrive(std::string& driveText) {
  if (driveText.empty()) driveText.resize(1);
  driveText[0] = kDriveLetter;
}

// The working directory in DOS form: a leading "\" and "\" between names.
void CurrentDirectory(std::string_view /*driveText*/, std::string& buffer, int16_t& length,
                      int16_t& errorCode) {
  std::string directory(4096, '\0');
  while (getcwd(directory.data(), directory.size()) == nullptr) {
    if (errno != ERANGE) {
      errorCode = DosErrorFromErrno(errno);
      length = 0;
      return;
    }
    directory.resize(directory.size() * 2);
  }
  directory.resize(directory.find('\0'));
  std::string dosForm = "\\";
  for (size_t i = 1; i < directory.size(); ++i) {
    dosForm += directory[i] == '/' ? '\\' : directory[i];
  }
  if (dosForm.size() > INT16_MAX) {
    errorCode = 3;  // a path no int16 length can describe
    length = 0;
    return;
  }
  buffer = dosForm;
  length = int16_t(dosForm.size());
  errorCode = 0;
}

// The system's version; a major version 0 is given as 1.
void DosVersion(int16_t& major, int16_t& minor) {
  int systemMajor = 0;
  int systemMinor = 0;
  SystemVersion(systemMajor, systemMinor);
  major = int16_t(systemMajor == 0 ? 1 : systemMajor);
  minor = int16_t(systemMinor);
}

// Text to the local console, whose ANSI interpreter acts on its sequences.
void DosWriteText(std::string_view text) { ScreenWriteAnsi(text); }

// The text-screen attribute of a colour pair.
int16_t ColorAttribute(int fg, int bg) { return int16_t(fg + (bg & 15) * 16); }

// The text in 8 x 8 big letters on the local screen, one cell per set pixel.
void DrawBigText(std::string_view text, std::string_view fillText, int row, int col,
                 int attribute) {
  if (text.empty()) return;
  uint8_t fill = fillText.empty() ? uint8_t(219) : uint8_t(fillText[0]);
  for (int glyphRow = 0; glyphRow < 8; ++glyphRow) {
    for (size_t i = 0; i < text.size(); ++i) {
      uint8_t bits = BigGlyph(uint8_t(text[i]))[glyphRow];
      for (int bit = 0; bit < 8; ++bit) {
        if ((bits & (0x80 >> bit)) == 0) continue;
        ScreenWriteCell(row + glyphRow, col + 8 * int(i) + bit, fill, uint8_t(attribute));
      }
    }
  }
}

}  // namespace vantor
