// DOS names on Linux, file reads and writes, shared-file replace and append,
// and the errno-to-error-table mapping of every failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

namespace fs = std::filesystem;

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_ino;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }
  void TearDown() override { FailNextFileCalls(0, 0); }
  ScratchDirectory scratch;
};

struct ResolveCase {
  int line;
  const char* rule;
  std::string name;
  std::string resolved;
};

TEST_F(FilesTest, ResolvePathMatchesEachComponentIgnoringCase) {
  scratch.Write("door.sys", "");
  scratch.Write("Users/PLAYER.DAT", "");
  scratch.Write("GameFiles/sub/Deep.txt", "");
  scratch.Write("Twin", "");
  scratch.Write("TWIN", "");
  std::string root = scratch.path();
  std::string dosRoot = root;
  for (char& c : dosRoot) c = c == '/' ? '\\' : c;

  const ResolveCase cases[] = {
      {__LINE__, "the exact name", "door.sys", "door.sys"},
      {__LINE__, "another letter case", "DOOR.SYS", "door.sys"},
      {__LINE__, "backslash separates", "USERS\\player.dat", "Users/PLAYER.DAT"},
      {__LINE__, "every component", "gamefiles/SUB/deep.TXT", "GameFiles/sub/Deep.txt"},
      {__LINE__, "an absolute DOS name with a drive letter", "C:" + dosRoot + "\\USERS\\PLAYER.DAT",
       root + "/Users/PLAYER.DAT"},
      {__LINE__, "a new file in an existing folder", "USERS\\NEW.DAT", "Users/NEW.DAT"},
      {__LINE__, "after the first miss the rest stays as spelled", "NOPE\\users\\X", "NOPE/users/X"},
      {__LINE__, "a folder's trailing separator stays", "users\\", "Users/"},
      {__LINE__, "an exact match wins over other cases", "Twin", "Twin"},
      {__LINE__, "of several matches the first in byte order", "twin", "TWIN"},
      {__LINE__, "a dot component", ".\\DOOR.sys", "./door.sys"},
      {__LINE__, "doubled separators collapse", "users\\\\player.DAT", "Users/PLAYER.DAT"},
      {__LINE__, "empty", "", ""},
  };
  for (const ResolveCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    EXPECT_EQ(ResolvePath(row.name), row.resolved);
  }
}

struct ChangedFolderCase {
  int line;
  const char* rule;
  int age;           // seconds since the folder last changed when it is read
  bool sameStep;     // the change leaves the folder's mtime as it was
  std::string add;   // a name made after the reading ("" for none)
  bool removeOld;    // Old.dat removed after the reading
  std::string name;  // then looked up
  std::string resolved;
};

// A folder read for one name is not read again for the next while it is
// unchanged; a name added or removed since is seen all the same.
TEST_F(FilesTest, ResolvePathSeesAFolderAsItIsNow) {
  const ChangedFolderCase cases[] = {
      {__LINE__, "a name added since", 3600, false, "New.dat", false, "NEW.dat", "New.dat"},
      {__LINE__, "a name removed since", 3600, false, "", true, "OLD.dat", "OLD.dat"},
      {__LINE__, "a name added in the clock step of the reading", 0, true, "New.dat", false, "NEW.dat", "New.dat"},
      {__LINE__, "a name added since in capitals", 3600, false, "NEW.DAT", false, "New.dat", "NEW.DAT"},
  };
  int folderNumber = 0;
  for (const ChangedFolderCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    const std::string folder = "Folder" + std::to_string(folderNumber++);
    scratch.Write(folder + "/Old.dat", "");
    timespec when = SetFolderAge(folder, row.age);
    ASSERT_EQ(ResolvePath(folder + "/old.DAT"), folder + "/Old.dat");
    if (!row.add.empty()) scratch.Write(folder + "/" + row.add, "");
    if (row.removeOld) RemoveFile(folder + "/Old.dat");
    if (row.sameStep) {
      timespec times[2] = {when, when};
      utimensat(AT_FDCWD, folder.c_str(), times, 0);
    }
    EXPECT_EQ(ResolvePath(folder + "/" + row.name), folder + "/" + row.resolved);
  }
}

// A new run of the door in a folder it owns.
std::string ResolveInOwnFolder(const std::string& folder, const std::string& name) {
  ForgetFolderListings();
  KeepNameListIn(folder);
  return ResolvePath(folder + "/" + name);
}

// Two runs that leave the folder's name list true to the folder: the first
// makes the list file (which changes the folder), the second fills it in.
void WriteNameListOf(const std::string& folder) {
  SetFolderAge(folder, 3600);
  ResolveInOwnFolder(folder, "NOTHERE.DAT");
  SetFolderAge(folder, 3600);
  ResolveInOwnFolder(folder, "NOTHERE.DAT");
}

std::string NameListPath(const std::string& folder) { return folder + "/" + std::string(kNameListFile); }

struct NameListCase {
  int line;
  const char* rule;
  std::function<void(const std::string& folder)> before;  // the folder holds P0001.USR and Other.dat
  std::string name;                                       // then looked up by a new run
  std::string resolved;
};

// A miss in a folder of many players is answered from the folder's name
// list; whatever state the list is in, the file there is found, and a
// sysop's marker in another letter case still counts.
TEST_F(FilesTest, ResolvePathInAFolderWithANameList) {
  auto addMarker = [](const std::string& folder) { WriteWholeFile(folder + "/JoeCalle.No", ""); };
  const NameListCase cases[] = {
      {__LINE__, "no list yet", [](const std::string&) {}, "OTHER.DAT", "Other.dat"},
      {__LINE__, "a list true to the folder", [](const std::string& f) { WriteNameListOf(f); }, "OTHER.DAT",
       "Other.dat"},
      {__LINE__, "a list true to the folder, a name not there", [](const std::string& f) { WriteNameListOf(f); },
       "JOECALLE.NO", "JOECALLE.NO"},
      {__LINE__, "stale: the sysop added JoeCalle.No since",
       [&](const std::string& f) {
         WriteNameListOf(f);
         addMarker(f);
       },
       "JOECALLE.NO", "JoeCalle.No"},
      {__LINE__, "stale: added, and the folder's mtime put back (a copy keeping times)",
       [&](const std::string& f) {
         WriteNameListOf(f);
         struct stat info {};
         stat(f.c_str(), &info);
         addMarker(f);
         timespec times[2] = {info.st_mtim, info.st_mtim};
         utimensat(AT_FDCWD, f.c_str(), times, 0);
       },
       "JOECALLE.NO", "JoeCalle.No"},
      {__LINE__, "torn: the list cut short before its last name",
       [&](const std::string& f) {
         addMarker(f);
         RemoveFile(f + "/Other.dat");
         WriteNameListOf(f);
         std::string list = ReadWholeFile(NameListPath(f));
         ASSERT_NE(list.find("JoeCalle.No\n"), std::string::npos);
         ASSERT_EQ(truncate(NameListPath(f).c_str(), off_t(list.size() - 12)), 0);
       },
       "JOECALLE.NO", "JoeCalle.No"},
      {__LINE__, "hostile: bytes that are no list",
       [&](const std::string& f) {
         addMarker(f);
         const char bytes[] = "VANTOR NAME LIST 1\n\0\xff../x\n";
         WriteWholeFile(NameListPath(f), std::string(bytes, sizeof bytes - 1));
         SetFolderAge(f, 3600);
       },
       "JOECALLE.NO", "JoeCalle.No"},
      {__LINE__, "hostile: a FIFO by the list's name",
       [&](const std::string& f) {
         addMarker(f);
         ASSERT_EQ(mkfifo(NameListPath(f).c_str(), 0600), 0);
         SetFolderAge(f, 3600);
       },
       "JOECALLE.NO", "JoeCalle.No"},
      {__LINE__, "hostile: a link to the list of another folder",
       [&](const std::string& f) {
         MakeDirectory(f + "-other");
         WriteNameListOf(f + "-other");
         addMarker(f);
         ASSERT_EQ(symlink(NameListPath(f + "-other").c_str(), NameListPath(f).c_str()), 0);
         SetFolderAge(f, 3600);
       },
       "JOECALLE.NO", "JoeCalle.No"},
      {__LINE__, "hostile: a folder by the list's name",
       [&](const std::string& f) {
         addMarker(f);
         MakeDirectory(NameListPath(f));
         SetFolderAge(f, 3600);
       },
       "JOECALLE.NO", "JoeCalle.No"},
      {__LINE__, "a folder the door may not write to",
       [&](const std::string& f) {
         addMarker(f);
         SetFolderAge(f, 3600);
         chmod(f.c_str(), 0555);
       },
       "JOECALLE.NO", "JoeCalle.No"},
  };
  int folderNumber = 0;
  for (const NameListCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    const std::string folder = scratch.path() + "/Users" + std::to_string(folderNumber++);
    MakeDirectory(folder);
    WriteWholeFile(folder + "/P0001.USR", "");
    WriteWholeFile(folder + "/Other.dat", "");
    row.before(folder);
    EXPECT_EQ(ResolveInOwnFolder(folder, row.name), folder + "/" + row.resolved);
    chmod(folder.c_str(), 0755);
  }
}

// The BBS's folder (the drop file's) never gets a list, even when it is the
// door's own folder too.
TEST_F(FilesTest, NoNameListInTheBbsFolder) {
  scratch.Write("Node1/Door.sys", "");
  const std::string folder = scratch.path() + "/Node1";
  for (int run = 0; run < 2; ++run) {
    SetFolderAge(folder, 3600);
    ForgetFolderListings();
    NeverKeepNameListIn(folder);
    KeepNameListIn(folder);
    EXPECT_EQ(ResolvePath(folder + "/DOOR.SYS"), folder + "/Door.sys");
  }
  EXPECT_FALSE(PathExists(NameListPath(folder)));
  WriteNameListOf(scratch.path());
  EXPECT_TRUE(PathExists(NameListPath(scratch.path())));
}

struct RefreshCase {
  int line;
  const char* rule;
  bool lookUp;  // the run looks a missing name up in the folder first
  std::function<void(const std::string& folder)> during;  // what the door (and the sysop) then do there
  int age;  // the folder's age at the end, in seconds (below 0: ahead)
  std::optional<std::set<std::string>> listed;  // the names of a list true to the folder then; none
};

// As the door ends, a folder it owns, changed and looked a name up in gets a
// list true to the folder as it is then, names others added meanwhile
// included; a folder changed less than a second before, changed by others
// only, or not looked up in is left as it was.
TEST_F(FilesTest, ChangedFoldersGetTheirNameListsAtTheEnd) {
  auto doorAdds = [](const std::string& f) { ReplaceFileAtomically(f + "/NEWGUY.USR", "x"); };
  // The sysop's own tools, not the door's.
  auto sysopAdds = [](const std::string& f) { std::ofstream(f + "/JoeCalle.No") << ""; };
  const RefreshCase cases[] = {
      {__LINE__, "the door added a player's file; the folder still since", true, doorAdds, 3600,
       std::set<std::string>{"Other.dat"}},
      {__LINE__, "the door added one, then the sysop JoeCalle.No", true,
       [&](const std::string& f) {
         doorAdds(f);
         sysopAdds(f);
       },
       3600, std::set<std::string>{"JoeCalle.No", "Other.dat"}},
      {__LINE__, "the door added one less than a second before the end", true, doorAdds, -60, std::nullopt},
      {__LINE__, "only the sysop changed the folder", true, sysopAdds, 3600, std::nullopt},
      {__LINE__, "the door added one where it looked no name up", false, doorAdds, 3600, std::nullopt},
  };
  int folderNumber = 0;
  for (const RefreshCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    const std::string folder = scratch.path() + "/Refreshed" + std::to_string(folderNumber++);
    MakeDirectory(folder);
    WriteWholeFile(folder + "/P0001.USR", "");
    WriteWholeFile(folder + "/Other.dat", "");
    WriteNameListOf(folder);
    ForgetFolderListings();
    KeepNameListIn(folder);
    if (row.lookUp) {
      ASSERT_EQ(ResolvePath(folder + "/NEWGUY.USR"), folder + "/NEWGUY.USR");
    }
    row.during(folder);
    SetFolderAge(folder, row.age);
    RefreshChangedNameLists();
    std::optional<std::vector<std::string>> names = NameListOf(folder);
    ASSERT_EQ(names.has_value(), row.listed.has_value());
    if (names) {
      EXPECT_EQ(std::set<std::string>(names->begin(), names->end()), *row.listed);
    }
  }
}

struct SplitCase {
  int line;
  const char* rule;
  std::string contents;
  std::vector<std::string> lines;
};

const SplitCase kSplitCases[] = {
    {__LINE__, "CR LF line ends", "one\r\ntwo\r\n", {"one", "two"}},
    {__LINE__, "LF line ends", "one\ntwo\n", {"one", "two"}},
    {__LINE__, "no last line end", "one\r\ntwo", {"one", "two"}},
    {__LINE__, "a CR at the very end ends the line", "one\r", {"one"}},
    {__LINE__, "mixed ends and empty lines", "a\n\r\n\nb", {"a", "", "", "b"}},
    {__LINE__, "a CR inside a line stays", "a\rb\r\n", {"a\rb"}},
    {__LINE__, "a DOS end-of-file mark is no line", "a\r\n\x1a", {"a"}},
    {__LINE__, "an empty file has no lines", "", {}},
    {__LINE__, "one line end is one empty line", "\r\n", {""}},
    {__LINE__, "8-bit bytes pass", "\xc9\xcd\xbb\r\n", {"\xc9\xcd\xbb"}},
};

TEST_F(FilesTest, TextLinesEndInCrLfOrLfAndTheLastMayLackItsEnd) {
  for (const SplitCase& row : kSplitCases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    EXPECT_EQ(SplitTextLines(row.contents), row.lines);
  }
  scratch.Write("lines.txt", "x\ny\r\nz");
  EXPECT_EQ(ReadTextLines("lines.txt"), (std::vector<std::string>{"x", "y", "z"}));
}

// A file that may not be there: absent (or its folder absent) is nullopt;
// a file that is there but cannot be read is still a run-time error.
TEST_F(FilesTest, ReadTextLinesIfPresentTellsAMissingFileFromAFailingOne) {
  scratch.Write("lines.txt", "x\r\ny");
  EXPECT_EQ(ReadTextLinesIfPresent("lines.txt"), (std::vector<std::string>{"x", "y"}));
  scratch.Write("empty.txt", "");
  EXPECT_EQ(ReadTextLinesIfPresent("empty.txt"), std::vector<std::string>{}) << "there, and empty";
  EXPECT_EQ(ReadTextLinesIfPresent("missing.txt"), std::nullopt);
  EXPECT_EQ(ReadTextLinesIfPresent("no-such-folder/missing.txt"), std::nullopt);
  scratch.Write("long.txt", std::string(300, 'a'));
  EXPECT_EQ(ReadTextLinesIfPresent("long.txt", 10), (std::vector<std::string>{std::string(10, 'a')}));
  MakeDirectory("folder");
  ExpectRunTimeError([] { ReadTextLinesIfPresent("folder"); }, kErrPathFileAccess);
  FailNextFileCalls(EACCES);
  ExpectRunTimeError([] { ReadTextLinesIfPresent("lines.txt"); }, kErrPermissionDenied);
}

TEST_F(FilesTest, WholeFileWritesKeepTheFileItself) {
  WriteWholeFile("DOOR.SYS", "first version, longer\r\n");
  chmod("DOOR.SYS", 0640);
  ino_t inode = InodeOf("DOOR.SYS");
  WriteWholeFile("DOOR.SYS", "second\r\n");
  EXPECT_EQ(ReadWholeFile("DOOR.SYS"), "second\r\n");
  EXPECT_EQ(InodeOf("DOOR.SYS"), inode);
  EXPECT_EQ(ModeOf("DOOR.SYS"), 0640u);
  EXPECT_EQ(FileLength("DOOR.SYS"), 8);
  EXPECT_TRUE(PathExists("DOOR.SYS"));
  EXPECT_FALSE(IsDirectory("DOOR.SYS"));
  MakeDirectory("USERS");
  EXPECT_TRUE(IsDirectory("USERS"));
  RemoveFile("DOOR.SYS");
  EXPECT_FALSE(PathExists("DOOR.SYS"));
  EXPECT_FALSE(PathExists(""));
}

TEST_F(FilesTest, AtomicReplaceRenamesANewFileWithTheOldMode) {
  scratch.Write("LASTCHMP.DAT", "old champion\r\n");
  chmod("LASTCHMP.DAT", 0604);
  ino_t inode = InodeOf("LASTCHMP.DAT");
  ReplaceFileAtomically("LASTCHMP.DAT", "new champion\r\n");
  EXPECT_EQ(scratch.Read("LASTCHMP.DAT"), "new champion\r\n");
  EXPECT_NE(InodeOf("LASTCHMP.DAT"), inode) << "readers keep the old file whole";
  EXPECT_EQ(ModeOf("LASTCHMP.DAT"), 0604u);

  ReplaceFileAtomically("NEW.DAT", "made\r\n");
  EXPECT_EQ(scratch.Read("NEW.DAT"), "made\r\n");

  fs::create_symlink("LASTCHMP.DAT", "LINK.DAT");
  ReplaceFileAtomically("LINK.DAT", "through the link\r\n");
  EXPECT_TRUE(fs::is_symlink("LINK.DAT")) << "a link stays a link";
  EXPECT_EQ(scratch.Read("LASTCHMP.DAT"), "through the link\r\n");

  FailNextFileCalls(ENOSPC);
  ExpectRunTimeError([] { ReplaceFileAtomically("LASTCHMP.DAT", "lost"); }, kErrDiskFull, "LASTCHMP.DAT");
  EXPECT_EQ(scratch.Read("LASTCHMP.DAT"), "through the link\r\n");

  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"LASTCHMP.DAT", "LINK.DAT", "NEW.DAT"})) << "no temporary left";
}

// A drop file owned by the BBS's user stays the BBS's: the new file gets
// the old owner and group. Only a privileged door can hand a file to
// another user, so this is shown when the tests run as root.
TEST_F(FilesTest, AtomicReplaceKeepsTheOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own a file as another user";
  scratch.Write("DOOR.SYS", "as the BBS wrote it\r\n");
  ASSERT_EQ(chown("DOOR.SYS", 1000, 1000), 0);
  chmod("DOOR.SYS", 0600);
  ReplaceFileAtomically("DOOR.SYS", "written back\r\n");
  struct stat after {};
  ASSERT_EQ(stat("DOOR.SYS", &after), 0);
  EXPECT_EQ(after.st_uid, 1000u);
  EXPECT_EQ(after.st_gid, 1000u);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_EQ(scratch.Read("DOOR.SYS"), "written back\r\n");
}

// A door that runs as its own user beside a BBS's files: where the folder
// or the owner forbids the rename, the file is rewritten in place and stays
// the BBS's; where the file may not be written at all, the old one stays
// whole and nothing is left behind. The door is a child that has become
// "nobody", so this runs when the tests run as root.
TEST_F(FilesTest, AtomicReplaceFallsBackToAnInPlaceWriteForAnotherUsersFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  constexpr uid_t kNobody = 65534;
  struct OwnerCase {
    int line;
    const char* rule;
    mode_t folderMode;
    uid_t owner;
    mode_t fileMode;
    int number;       // the child's run-time error, 0 for none
    bool sameInode;   // rewritten in place
    uid_t ownerAfter;
  };
  const OwnerCase cases[] = {
      {__LINE__, "a folder the door may not write", 0755, 0, 0666, 0, true, 0},
      {__LINE__, "an owner the door cannot give a new file", 0777, 0, 0666, 0, true, 0},
      {__LINE__, "the door's own file is replaced whole", 0777, kNobody, 0644, 0, false, kNobody},
      {__LINE__, "a file the door may not write, folder shut", 0755, 0, 0644, kErrPermissionDenied, true, 0},
      {__LINE__, "a file the door may not write, folder open", 0777, 0, 0644, kErrPermissionDenied, true, 0},
  };
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  for (const OwnerCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    fs::remove_all("NODE");
    ASSERT_EQ(mkdir("NODE", row.folderMode), 0);
    ASSERT_EQ(chmod("NODE", row.folderMode), 0);
    scratch.Write("NODE/DOOR.SYS", "as the BBS wrote it\r\n");
    ASSERT_EQ(chown("NODE/DOOR.SYS", row.owner, row.owner), 0);
    ASSERT_EQ(chmod("NODE/DOOR.SYS", row.fileMode), 0);
    ino_t inode = InodeOf("NODE/DOOR.SYS");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(99);
      try {
        ReplaceFileAtomically("NODE/DOOR.SYS", "written back\r\n");
      } catch (const RunTimeError& error) {
        _exit(error.number);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), row.number);
    EXPECT_EQ(scratch.Read("NODE/DOOR.SYS"), row.number == 0 ? "written back\r\n" : "as the BBS wrote it\r\n");
    EXPECT_EQ(InodeOf("NODE/DOOR.SYS") == inode, row.sameInode);
    struct stat after {};
    ASSERT_EQ(stat("NODE/DOOR.SYS", &after), 0);
    EXPECT_EQ(after.st_uid, row.ownerAfter);
    EXPECT_EQ(after.st_mode & 07777, row.fileMode);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator("NODE")) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"DOOR.SYS"})) << "no temporary left";
  }
}

TEST_F(FilesTest, LockedAppendsFromTwoProcessesNeverTear) {
  constexpr int kLines = 300;
  // Lines longer than one small write, as a shared log's lines can be.
  const std::string padding(700, '.');
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      for (int i = 0; i < kLines; ++i) {
        AppendToFileLocked("SLAMBO.LOG", "node " + std::to_string(child) + " " + padding + "\r\n");
      }
      _exit(0);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> lines = ReadTextLines("SLAMBO.LOG", kNoLineLimit);
  ASSERT_EQ(lines.size(), size_t(2 * kLines));
  int counts[2] = {0, 0};
  for (const std::string& line : lines) {
    bool whole = line == "node 0 " + padding || line == "node 1 " + padding;
    ASSERT_TRUE(whole) << line.substr(0, 40);
    ++counts[line[5] - '0'];
  }
  EXPECT_EQ(counts[0], kLines);
  EXPECT_EQ(counts[1], kLines);
}

TEST_F(FilesTest, FileLockHoldsALockFileBesideTheData) {
  scratch.Write("TOPTEN.DAT", "");
  // Another process asks for the lock without waiting; exit 1 means held.
  auto heldElsewhere = [] {
    pid_t pid = fork();
    if (pid == 0) {
      int fd = open("TOPTEN.DAT.lock", O_RDWR | O_CREAT, 0666);
      _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
  };
  {
    FileLock lock("TOPTEN.DAT");
    EXPECT_TRUE(PathExists("TOPTEN.DAT.lock"));
    EXPECT_TRUE(heldElsewhere());
  }
  EXPECT_FALSE(heldElsewhere());
}

TEST_F(FilesTest, ByteRangesAreReadAndWrittenInPlace) {
  scratch.Write("PCBOARD.SYS", "0123456789");
  ino_t inode = InodeOf("PCBOARD.SYS");
  WriteFileBytes("PCBOARD.SYS", 3, "ab");
  EXPECT_EQ(scratch.Read("PCBOARD.SYS"), "012ab56789") << "length and the other bytes kept";
  EXPECT_EQ(InodeOf("PCBOARD.SYS"), inode);
  EXPECT_EQ(ReadFileBytes("PCBOARD.SYS", 2, 3), "2ab");
  EXPECT_EQ(ReadFileBytes("PCBOARD.SYS", 0, 10), "012ab56789");
  EXPECT_EQ(ReadFileBytes("PCBOARD.SYS", 10, 0), "");
  WriteFileBytes("PCBOARD.SYS", 9, "XY");
  EXPECT_EQ(scratch.Read("PCBOARD.SYS"), "012ab5678XY") << "a write past the end extends";
  ExpectRunTimeError([] { ReadFileBytes("PCBOARD.SYS", 8, 4); }, kErrInputPastEnd, "PCBOARD.SYS");
  ExpectRunTimeError([] { WriteFileBytes("MISSING.SYS", 0, "x"); }, kErrFileNotFound, "MISSING.SYS");
}

struct ErrnoCase {
  int line;
  int err;
  bool onDirectory;
  int number;
};

const ErrnoCase kErrnoCases[] = {
    {__LINE__, ENOENT, false, kErrFileNotFound},
    {__LINE__, ENOENT, true, kErrPathNotFound},
    {__LINE__, ENOTDIR, false, kErrPathNotFound},
    {__LINE__, EACCES, false, kErrPermissionDenied},
    {__LINE__, EPERM, false, kErrPermissionDenied},
    {__LINE__, EROFS, false, kErrPermissionDenied},
    {__LINE__, ENOSPC, false, kErrDiskFull},
    {__LINE__, EDQUOT, false, kErrDiskFull},
    {__LINE__, EIO, false, kErrDeviceIoError},
    {__LINE__, EEXIST, false, kErrFileAlreadyExists},
    {__LINE__, ENAMETOOLONG, false, kErrBadFileName},
    {__LINE__, ENXIO, false, kErrDeviceUnavailable},
    {__LINE__, EISDIR, false, kErrPathFileAccess},
    {__LINE__, ENOTEMPTY, false, kErrPathFileAccess},
    {__LINE__, EBUSY, false, kErrPathFileAccess},
    {__LINE__, EMLINK, false, kErrPathFileAccess},  // anything else
};

TEST(ErrorsTest, ErrnoMapsOntoTheErrorTable) {
  for (const ErrnoCase& row : kErrnoCases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": errno " << row.err);
    EXPECT_EQ(ErrorNumberFromErrno(row.err, row.onDirectory), row.number);
  }
}

TEST(ErrorsTest, EndProgramThrowsTheProgramsEnd) {
  EXPECT_EQ(RunUntilExit([] { EndProgram(3); }), 3);
  EXPECT_EQ(RunUntilExit([] {}), -1);
  ExpectRunTimeError([] { ThrowRunTimeError(kErrOverflow, "member", 12); }, kErrOverflow, "member");
  try {
    ThrowRunTimeError(kErrOverflow, "member", 12);
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.line, 12);
  }
}

struct FailureCase {
  int line;
  const char* rule;
  std::function<void()> call;
  int number;
  std::string path;
};

TEST_F(FilesTest, FailedFileCallsAreRunTimeErrorsNamingThePath) {
  MakeDirectory("FOLDER");
  const FailureCase cases[] = {
      {__LINE__, "a missing file", [] { ReadWholeFile("MISSING.DAT"); }, kErrFileNotFound, "MISSING.DAT"},
      {__LINE__, "a missing folder", [] { ReadWholeFile("NOFOLDER/X.DAT"); }, kErrPathNotFound, "NOFOLDER/X.DAT"},
      {__LINE__, "writing into a missing folder", [] { WriteWholeFile("NOFOLDER/X.DAT", "x"); },
       kErrPathNotFound, "NOFOLDER"},
      {__LINE__, "a file where a folder should be",
       [] {
         WriteWholeFile("PLAIN", "");
         ReadWholeFile("PLAIN/X");
       },
       kErrPathNotFound, "PLAIN/X"},
      {__LINE__, "reading a folder", [] { ReadWholeFile("FOLDER"); }, kErrPathFileAccess, "FOLDER"},
      {__LINE__, "removing a missing file", [] { RemoveFile("GONE"); }, kErrFileNotFound, "GONE"},
      {__LINE__, "making a folder where a file is",
       [] {
         WriteWholeFile("TAKEN", "");
         MakeDirectory("TAKEN");
       },
       kErrFileAlreadyExists, "TAKEN"},
      {__LINE__, "the length of a missing file", [] { FileLength("GONE"); }, kErrFileNotFound, "GONE"},
      {__LINE__, "appending into a missing folder", [] { AppendToFileLocked("NOFOLDER/LOG", "x"); },
       kErrPathNotFound, "NOFOLDER/LOG"},
  };
  for (const FailureCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    ExpectRunTimeError(row.call, row.number, row.path);
  }
}

TEST_F(FilesTest, TheTestSwitchFailsTheNextCallsWithTheChosenErrno) {
  scratch.Write("DATA", "x");
  FailNextFileCalls(EIO, 2);
  ExpectRunTimeError([] { ReadWholeFile("DATA"); }, kErrDeviceIoError, "DATA");
  ExpectRunTimeError([] { WriteWholeFile("DATA", "y"); }, kErrDeviceIoError, "DATA");
  EXPECT_EQ(ReadWholeFile("DATA"), "x") << "only the armed calls fail";
  FailNextFileCalls(EACCES);
  ExpectRunTimeError([] { AppendToFileLocked("DATA", "y"); }, kErrPermissionDenied, "DATA");
  EXPECT_EQ(ReadWholeFile("DATA"), "x");
  EXPECT_FALSE(FileCallShouldFail());
}

}  // namespace

namespace {

// Runs `call` in a child process; the child's run-time error number (0 when
// it returned) or -1 when it still ran after `seconds` (then it is killed).
int ErrorNumberInChild(const std::function<void()>& call, double seconds = 5) {
  pid_t child = fork();
  if (child == 0) {
    try {
      call();
    } catch (const RunTimeError& error) {
      _exit(error.number);
    }
    _exit(0);
  }
  for (int waited = 0; waited < int(seconds * 100); ++waited) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return -1;
}

// A file the door reads or changes that is no plain file: a FIFO (its open
// would wait for a writer for ever), a device (endless bytes) or a folder.
TEST_F(FilesTest, WhatIsNoPlainFileIsAnErrorAtOnceNeverAHang) {
  ASSERT_EQ(mkfifo("DOOR32.SYS", 0666), 0);
  MakeDirectory("CHAIN.TXT");
  struct Case {
    int line;
    const char* rule;
    std::function<void()> call;
  };
  const Case cases[] = {
      {__LINE__, "a FIFO read whole", [] { ReadWholeFile("DOOR32.SYS"); }},
      {__LINE__, "a FIFO read as lines", [] { ReadTextLines("DOOR32.SYS"); }},
      {__LINE__, "a FIFO read at an offset", [] { ReadFileBytes("DOOR32.SYS", 0, 128); }},
      {__LINE__, "a FIFO's length (it has none that means anything)", [] { FileLength("DOOR32.SYS"); }},
      {__LINE__, "a folder's length", [] { FileLength("CHAIN.TXT"); }},
      {__LINE__, "a FIFO rewritten", [] { WriteWholeFile("DOOR32.SYS", "x"); }},
      {__LINE__, "a FIFO appended to", [] { AppendToFileLocked("DOOR32.SYS", "x"); }},
      {__LINE__, "a folder read as lines", [] { ReadTextLines("CHAIN.TXT"); }},
      {__LINE__, "a folder rewritten", [] { WriteWholeFile("CHAIN.TXT", "x"); }},
      {__LINE__, "a device of endless bytes", [] { ReadTextLines("/dev/zero"); }},
      {__LINE__, "a device written at an offset", [] { WriteFileBytes("/dev/null", 0, "x"); }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    int number = ErrorNumberInChild(row.call);
    EXPECT_NE(number, -1) << "still blocked after 5 s";
    EXPECT_TRUE(number == kErrPathFileAccess || number == kErrDeviceUnavailable) << number;
  }
}

// Nodes starting at once in a fresh door folder: whoever makes the players'
// folder first, the others find it there, which is success.
TEST_F(FilesTest, MakingAFolderThatIsThereIsSuccessAlsoWhenNodesRace) {
  MakeDirectory("USERS");
  MakeDirectory("USERS");
  EXPECT_TRUE(IsDirectory("USERS"));
  constexpr int kNodes = 24;
  std::vector<pid_t> nodes;
  for (int i = 0; i < kNodes; ++i) {
    pid_t child = fork();
    if (child == 0) {
      try {
        if (!IsDirectory("NEW")) MakeDirectory("NEW");
      } catch (const RunTimeError& error) {
        _exit(error.number);
      }
      _exit(0);
    }
    nodes.push_back(child);
  }
  for (pid_t node : nodes) {
    int status = 0;
    ASSERT_EQ(waitpid(node, &status, 0), node);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "error " << WEXITSTATUS(status);
  }
  EXPECT_TRUE(IsDirectory("NEW"));
}

// A full disk during a rewrite in place: the file is the old one whole or
// the new one, never a cut-off mixture; the error is the disk's.
TEST_F(FilesTest, ARewriteInPlaceOnAFullDiskLeavesTheOldFileWhole) {
  const std::string old(4000, 'o');
  struct Case {
    int line;
    const char* rule;
    size_t newLength;
    int64_t bytesFree;
    bool written;
  };
  const Case cases[] = {
      {__LINE__, "growing past the free space: the reservation fails first", 4097, 50, false},
      {__LINE__, "growing, the writes fill the disk half-way", 4097, 4096, false},
      {__LINE__, "shrinking, the writes fill the disk half-way", 3000, 1000, false},
      {__LINE__, "room enough", 4097, 5000, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    scratch.Write("DOOR.SYS", old);
    const std::string contents(row.newLength, 'n');
    FailFileWritesAfter(row.bytesFree, ENOSPC);
    if (row.written) {
      WriteWholeFile("DOOR.SYS", contents);
    } else {
      ExpectRunTimeError([&] { WriteWholeFile("DOOR.SYS", contents); }, kErrDiskFull, "DOOR.SYS");
    }
    ResetFileFaults();
    EXPECT_EQ(scratch.Read("DOOR.SYS"), row.written ? contents : old);
  }
}

// The case as a sysop met it: the door runs as another user than the BBS,
// so the atomic replace cannot make its temporary file in the drop file's
// folder and rewrites in place; the disk fills up during that rewrite.
TEST_F(FilesTest, TheInPlaceFallbackOfTheAtomicReplaceOnAFullDiskKeepsTheOldFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir("NODE", 0755), 0);
  const std::string old = std::string(4000, 'o') + "\r\n";
  scratch.Write("NODE/DOOR.SYS", old);
  ASSERT_EQ(chmod("NODE/DOOR.SYS", 0666), 0);
  int number = ErrorNumberInChild([] {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(99);
    FailFileWritesAfter(4096, ENOSPC);
    ReplaceFileAtomically("NODE/DOOR.SYS", std::string(4095, 'n') + "\r\n");
  });
  EXPECT_EQ(number, kErrDiskFull);
  EXPECT_EQ(scratch.Read("NODE/DOOR.SYS"), old);
}

// An append on a full disk is all or nothing: the log keeps its whole lines
// and the next append starts a line of its own.
TEST_F(FilesTest, AnAppendCutShortIsCutBackToTheOldLength) {
  const std::string first = "\"Ann\",1,\"12-21-2026\",\"10:00:00\"\r\n";
  const std::string second = "\"John Q Smith\",1,\"12-21-2026\",\"10:01:00\"\r\n";
  scratch.Write("SLAMBO.LOG", first);
  FailFileWritesAfter(16, ENOSPC);
  ExpectRunTimeError([&] { AppendToFileLocked("SLAMBO.LOG", second); }, kErrDiskFull, "SLAMBO.LOG");
  EXPECT_EQ(scratch.Read("SLAMBO.LOG"), first);
  ResetFileFaults();
  AppendToFileLocked("SLAMBO.LOG", second);
  EXPECT_EQ(scratch.Read("SLAMBO.LOG"), first + second);

  FailFileWritesAfter(0, ENOSPC);
  ExpectRunTimeError([] { AppendToFileLocked("CHAMPS.ANS", "header\r\n"); }, kErrDiskFull, "CHAMPS.ANS");
  EXPECT_EQ(FileLength("CHAMPS.ANS"), 0) << "made, but nothing half-written in it";
}

// A write that fails names the file the door was asked to write, never the
// lock file beside it or the temporary file of an atomic replace.
TEST_F(FilesTest, AFailingWriteNamesTheFileNeverItsLockOrTemporaryFile) {
  struct Case {
    int line;
    const char* rule;
    std::function<void()> call;
    int number;
    std::string path;
  };
  const Case cases[] = {
      {__LINE__, "a list's lock in a missing folder", [] { FileLock lock("nodir/CHAMPS.ANS"); },
       kErrPathNotFound, "nodir/CHAMPS.ANS"},
      {__LINE__, "a replace into a missing folder", [] { ReplaceFileAtomically("nodir/CHAMPS.ANS", "x"); },
       kErrPathNotFound, "nodir/CHAMPS.ANS"},
      {__LINE__, "a player file on a full disk",
       [] {
         FailFileWritesAfter(0, ENOSPC);
         ReplaceFileAtomically("USERS/ALICESMI.USR", "\"Alice Smith\"\r\n");
       },
       kErrDiskFull, "USERS/ALICESMI.USR"},
  };
  MakeDirectory("USERS");
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    try {
      row.call();
      ADD_FAILURE() << "no run-time error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number, row.number) << error.what();
      EXPECT_EQ(error.path, row.path);
      EXPECT_EQ(std::string(error.what()).rfind(row.path + ": ", 0), 0u) << error.what();
    }
    ResetFileFaults();
  }
  EXPECT_TRUE(fs::is_empty("USERS")) << "no temporary left";
}

// A text line is read up to its bound; the rest of a longer line is skipped
// and the lines after it are read as usual.
TEST_F(FilesTest, TextLinesAreReadUpToABound) {
  struct Case {
    int line;
    const char* rule;
    std::string contents;
    size_t limit;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {__LINE__, "a line at the bound stays whole", std::string(5, 'a') + "\r\nb", 5, {"aaaaa", "b"}},
      {__LINE__, "a longer line is cut", std::string(9, 'a') + "\r\nb\r\n", 5, {"aaaaa", "b"}},
      {__LINE__, "the CR of a line one byte over", std::string(5, 'a') + "\r", 5, {"aaaaa"}},
      {__LINE__, "a long last line without its end", std::string(9, 'a'), 5, {"aaaaa"}},
      {__LINE__, "an end-of-file mark after a long line", std::string(9, 'a') + "\x1a", 5, {"aaaaa"}},
      {__LINE__, "an end-of-file mark at the bound", std::string(5, 'a') + "\x1a", 5, {"aaaaa"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    EXPECT_EQ(SplitTextLines(row.contents, row.limit), row.lines);
  }
  // A drop file's name line of 20 MB: its first 255 characters, and the
  // lines after it.
  std::string huge = "COM1:\r\n" + std::string(20 << 20, 'J') + "\r\nHome Town\r\n";
  scratch.Write("DOOR.SYS", huge);
  std::vector<std::string> lines = ReadTextLines("DOOR.SYS");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], std::string(kTextLineLimit, 'J'));
  EXPECT_EQ(lines[2], "Home Town");
}

}  // namespace
