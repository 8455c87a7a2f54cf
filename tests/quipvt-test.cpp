// QUIPVT run as the sysop runs it, in a scratch directory: both directions,
// the command-line rule, the usage screen, the files it creates, and the
// screen it draws on a terminal.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program-run.h"
#include "support/pty-caller.h"
#include "support/test-support.h"

namespace {

using QuipvtRun = ProgramRun;

// QUIPVT in the current directory under the C locale with the PC's own bytes
// (VANTOR_CHARSET=cp437), unless `environment` says otherwise.
QuipvtRun RunQuipvt(const std::vector<std::string>& arguments,
                    std::vector<std::pair<std::string, std::string>> environment = {}) {
  environment.insert(environment.begin(), {{"LC_ALL", "C"}, {"LANG", ""}, {"VANTOR_CHARSET", "cp437"}});
  return RunProgram(QUIPVT_BIN, arguments, environment);
}

// The names in the directory, sorted.
std::vector<std::string> DirectoryNames(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kFifty = "The referee is down and the crowd goes wild! 12345";

// What the start screen leaves on a plain output: the centred title and our
// two notice lines.
const std::string kPlainTitle =
    std::string(22, ' ') + "Super Slambo Comment Converter v.01\xE1\n" +
    std::string(16, ' ') + "A companion of the Super Slambo door for Vantor\n" +
    std::string(25, ' ') + "Free to use, share and change\n";

const std::string kPlainUsage =
    " QUIPVT 1 = Converts COMMENT.DAT to COMMENT.LST\n"
    " QUIPVT 2 = ConvertS COMMENT.LST to COMMENT.DAT\n"
    "\n"
    "\n"
    "     When you edit the COMMENT.LST file make sure that the lines are 49 columns\n"
    "or less.  QUIPVT will truncate them if they are longer.  DO NOT use commas when\n"
    "you are editing the text file.\n"
    "\n"
    " Super Slambo Comment Converter v.01\xE1\n"
    "A companion of the Super Slambo door for Vantor\n"
    "Free to use, share and change\n";

class QuipvtTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
};

TEST_F(QuipvtTest, AnyOtherCommandLineShowsTheUsageScreenAndTouchesNoFile) {
  const struct {
    int line;
    std::vector<std::string> arguments;
    int status;  // 0 when the sysop asked for the screen, 2 for a bad argument
  } rows[] = {
      {__LINE__, {}, 0},              // nothing at all: how to use it, asked for
      {__LINE__, {"   "}, 0},         // only blanks are nothing
      {__LINE__, {"12"}, 2},          // not exactly a direction
      {__LINE__, {"3"}, 2},           // no such direction
      {__LINE__, {"1", "2"}, 2},      // joined: "1 2"
      {__LINE__, {"2 "}, 2},          // a trailing blank is not removed
      {__LINE__, {"/2"}, 2},          // a DOS switch is no direction
      {__LINE__, {"--frobnicate"}, 2},  // no such option
      {__LINE__, {"--help", "1"}, 2},   // --help stands alone
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    const QuipvtRun run = RunQuipvt(row.arguments);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.out, kPlainTitle + kPlainUsage);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(DirectoryNames(scratch.path()).empty());
  }
}

TEST_F(QuipvtTest, HelpAndVersionGoToStandardOutputAndTouchNoFile) {
  const QuipvtRun help = RunQuipvt({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: quipvt 1 | 2 | --help | --version\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("APPENDED after the records"), std::string::npos)
      << "direction 2 appends, and the help says so";
  EXPECT_EQ(help.err, "");
  const QuipvtRun version = RunQuipvt({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "quipvt " SLAMBO_TEST_VERSION " (Super Slambo Comment Converter v.01)\n");
  EXPECT_TRUE(DirectoryNames(scratch.path()).empty());
}

TEST_F(QuipvtTest, APipeGetsThePcCharactersByTheDoorsCharacterSetRule) {
  const struct {
    int line;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string beta;
  } rows[] = {
      {__LINE__, {{"LC_ALL", "C.UTF-8"}, {"VANTOR_CHARSET", ""}}, "\xC3\x9F"},  // a UTF-8 locale
      {__LINE__, {{"VANTOR_CHARSET", "utf8"}}, "\xC3\x9F"},                // said outright
      {__LINE__, {{"LC_ALL", "C.UTF-8"}, {"VANTOR_CHARSET", "cp437"}}, "\xE1"},  // a PC font
      {__LINE__, {{"VANTOR_CHARSET", "ASCII"}}, "B"},                      // the nearest ASCII
      {__LINE__, {{"VANTOR_CHARSET", ""}}, "B"},             // no locale: the nearest ASCII, no raw bytes
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    const QuipvtRun run = RunQuipvt({}, row.environment);
    EXPECT_NE(run.out.find("Comment Converter v.01" + row.beta + "\n"), std::string::npos) << run.out;
  }
}

TEST_F(QuipvtTest, LeadingBlanksBeforeTheDirectionDoNotMatter) {
  const struct {
    int line;
    std::vector<std::string> arguments;
  } rows[] = {
      {__LINE__, {"2"}},        // plain
      {__LINE__, {" 2"}},       // a blank inside the argument
      {__LINE__, {"", "2"}},    // an empty first argument joins as a leading blank
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    std::filesystem::remove("COMMENT.DAT");
    scratch.Write("COMMENT.LST", "Ouch!\r\n");
    const QuipvtRun run = RunQuipvt(row.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kPlainTitle + "COMMENT.LST has been converted to COMMENT.DAT.\n");
    EXPECT_EQ(scratch.Read("COMMENT.DAT"), "Ouch!" + std::string(45, ' '));
  }
}

TEST_F(QuipvtTest, ListLinesBecomeRecordsCutOrPaddedToFifty) {
  const struct {
    int line;
    std::string list;
    std::string records;
  } rows[] = {
      {__LINE__, kFifty + "\r\n", kFifty},                              // exactly 50: unchanged
      {__LINE__, kFifty + "0123456789\r\n", kFifty},                    // 60: the first 50
      {__LINE__, "\r\n", std::string(50, ' ')},                         // empty line: 50 blanks
      {__LINE__, "a, \"b\"  \r\n", "a, \"b\"  " + std::string(42, ' ')},  // commas, quotes, blanks kept
      {__LINE__, "one\ntwo\r\nthree", "one" + std::string(47, ' ') + "two" + std::string(47, ' ') +
                                          "three" + std::string(45, ' ')},  // LF, CR LF, no last end
      {__LINE__, "", ""},                                               // an empty list adds nothing
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    std::filesystem::remove("COMMENT.DAT");
    scratch.Write("COMMENT.LST", row.list);
    const QuipvtRun run = RunQuipvt({"2"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(scratch.Read("COMMENT.DAT"), row.records);
    EXPECT_EQ(scratch.Read("COMMENT.LST"), row.list);  // the list is only read
  }
}

TEST_F(QuipvtTest, ASecondConversionAppendsAfterTheWholeRecords) {
  scratch.Write("COMMENT.LST", "first\r\nsecond\r\n");
  ASSERT_EQ(RunQuipvt({"2"}).status, 0);
  ASSERT_EQ(RunQuipvt({"2"}).status, 0);
  const std::string once = "first" + std::string(45, ' ') + "second" + std::string(44, ' ');
  EXPECT_EQ(scratch.Read("COMMENT.DAT"), once + once);

  // A partial last record is overwritten by the next one.
  scratch.Write("COMMENT.DAT", once + std::string(25, 'x'));
  scratch.Write("COMMENT.LST", "third\r\n");
  ASSERT_EQ(RunQuipvt({"2"}).status, 0);
  EXPECT_EQ(scratch.Read("COMMENT.DAT"), once + "third" + std::string(45, ' '));
}

TEST_F(QuipvtTest, RecordsBecomeLinesOfFiftyCharacters) {
  const std::string records = kFifty + "Ouch!" + std::string(45, ' ') + std::string(50, ' ');
  scratch.Write("COMMENT.DAT", records + "partial");  // the partial tail is ignored
  scratch.Write("COMMENT.LST", "old text that must go\r\n");
  const QuipvtRun run = RunQuipvt({"1"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kPlainTitle + "COMMENT.DAT has been converted to COMMENT.LST.\n");
  EXPECT_EQ(scratch.Read("COMMENT.LST"),
            CrLfJoined({kFifty, "Ouch!" + std::string(45, ' '), std::string(50, ' ')}));
  EXPECT_EQ(scratch.Read("COMMENT.DAT"), records + "partial");  // the records are only read
}

TEST_F(QuipvtTest, RoundTripGivesFiftyCharacterLines) {
  scratch.Write("COMMENT.LST", CrLfJoined({"What a hit!", "", kFifty + "cut off"}));
  ASSERT_EQ(RunQuipvt({"2"}).status, 0);
  std::filesystem::remove("COMMENT.LST");
  ASSERT_EQ(RunQuipvt({"1"}).status, 0);
  EXPECT_EQ(scratch.Read("COMMENT.LST"),
            CrLfJoined({"What a hit!" + std::string(39, ' '), std::string(50, ' '), kFifty}));
}

TEST_F(QuipvtTest, DirectionOneWithoutCommentDatSaysSoAndMakesNothing) {
  const QuipvtRun run = RunQuipvt({"1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kPlainTitle) << "no conversion is reported";
  EXPECT_EQ(run.err,
            "quipvt: COMMENT.DAT: not in the current directory; nothing was converted (run quipvt in "
            "the door folder)\n");
  EXPECT_TRUE(DirectoryNames(scratch.path()).empty()) << "no empty COMMENT.DAT or COMMENT.LST";
}

TEST_F(QuipvtTest, MissingCommentListIsReportedAndConvertsNothing) {
  const QuipvtRun run = RunQuipvt({"2"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quipvt: COMMENT.LST: not in the current directory; nothing was converted\n");
  EXPECT_EQ(run.out.find("has been converted"), std::string::npos);
  // COMMENT.DAT was opened (and so created) before the list was looked for.
  EXPECT_EQ(DirectoryNames(scratch.path()), std::vector<std::string>{"COMMENT.DAT"});
  EXPECT_EQ(scratch.Read("COMMENT.DAT"), "");
}

TEST_F(QuipvtTest, FilesAreFoundWhateverTheirLetterCase) {
  scratch.Write("comment.lst", "lower\r\n");
  scratch.Write("Comment.Dat", "");
  ASSERT_EQ(RunQuipvt({"2"}).status, 0);
  EXPECT_EQ(scratch.Read("Comment.Dat"), "lower" + std::string(45, ' '));
  ASSERT_EQ(RunQuipvt({"1"}).status, 0);
  EXPECT_EQ(scratch.Read("comment.lst"), CrLfJoined({"lower" + std::string(45, ' ')}));
  EXPECT_EQ(DirectoryNames(scratch.path()), (std::vector<std::string>{"Comment.Dat", "comment.lst"}));
}

// Runs QUIPVT with its standard output on a terminal and returns what it drew.
std::string TerminalOutput(const std::vector<std::string>& arguments, const std::string& locale,
                           const std::string& directory) {
  DoorLaunch launch;
  launch.program = QUIPVT_BIN;
  launch.arguments = arguments;
  launch.directory = directory;
  launch.line = DoorLaunch::Line::Stdio;
  launch.environment = {{"LC_ALL", locale}};
  DoorProcess process(launch);
  EXPECT_TRUE(process.caller().WaitFor("\x1b[0m"));
  EXPECT_EQ(process.WaitExit(), 0);
  return process.caller().Output();
}

TEST_F(QuipvtTest, OnATerminalItDrawsWithCursorAndColoursAndTheSpinner) {
  scratch.Write("COMMENT.LST", CrLfJoined({"one", "two", "three", "four"}));
  const std::string screen = TerminalOutput({"2"}, "C.UTF-8", scratch.path());
  const std::string expected =
      "\x1b[2J\x1b[H\x1b[5;1H" + std::string(22, ' ') +
      "Super Slambo Comment Converter v.01\xC3\x9F\n" +  // character 225 as UTF-8
      std::string(16, ' ') + "A companion of the Super Slambo door for Vantor\n" +
      std::string(25, ' ') + "Free to use, share and change\n" +
      "\x1b[1;1H\x1b[0;91m/\n"              // spinner in light red: "/", 196, "\", "/"
      "\x1b[1;1H\x1b[0;91m\xE2\x94\x80\n"
      "\x1b[1;1H\x1b[0;91m\\\n"
      "\x1b[1;1H\x1b[0;91m/\n"
      "\x1b[0;96m\x1b[1;1H \n"              // light cyan; one blank erases the spinner
      "\x1b[14;1HCOMMENT.LST has been converted to COMMENT.DAT.\n"
      "\x1b[0;36m"                          // the closing colour, cyan
      "\x1b[0m";                            // the terminal's own colours back
  // A raw pty passes line ends as they are.
  std::string received = screen;
  for (size_t at = received.find("\r\n"); at != std::string::npos; at = received.find("\r\n", at)) {
    received.erase(at, 1);
  }
  EXPECT_EQ(received, expected);
}

TEST_F(QuipvtTest, UsageScreenOnATerminalUsesItsColours) {
  const std::string screen = TerminalOutput({}, "C.UTF-8", scratch.path());
  const size_t usage = screen.find("\x1b[2J\x1b[H\x1b[0;93m\x1b[3;1H QUIPVT 1 = Converts");
  ASSERT_NE(usage, std::string::npos) << screen;
  EXPECT_NE(screen.find("\x1b[0;91m     When you edit", usage), std::string::npos);
  EXPECT_NE(screen.find("\x1b[0;94m Super Slambo Comment Converter v.01\xC3\x9F", usage),
            std::string::npos);
}

TEST_F(QuipvtTest, WithoutAUtf8LocaleThePcCharactersGoOutAsTheirNearestAscii) {
  const std::string screen = TerminalOutput({}, "C", scratch.path());
  EXPECT_NE(screen.find("v.01B\n"), std::string::npos);
  EXPECT_EQ(screen.find("\xE1"), std::string::npos);
  EXPECT_EQ(screen.find("\xC3\x9F"), std::string::npos);
  EXPECT_NE(screen.find("\x1b[2J"), std::string::npos);
}

}  // namespace
