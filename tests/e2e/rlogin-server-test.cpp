// Super Slambo as a door server: systemd-socket-activate starts the real
// door for each connection to 127.0.0.1, as the socket unit does, and the
// test is the BBS that hands its caller over RLogin. A whole game; two BBSes'
// callers of one name at once; connections refused for their tag or for a
// start-up that is malformed, cut short or too long; a caller who hangs up
// mid-game; and a thousand connections of garbage. After each the door
// folder is whole and no door is left running.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "support/check-report.h"
#include "support/game-caller.h"
#include "support/pc-ansi-terminal.h"
#include "support/program-run.h"
#include "support/rlogin-server.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

namespace {

const std::string kServerConfig =
    "# Super Slambo for two BBSes\n"
    "sysop = Sam Sysop\n"
    "minutes = 60\n"
    "security = 20\n"
    "settings = CHAMPS.ANS, CHAMPS.ASC, Y, 0, 10, Y\n"
    "\n"
    "[HARBOR]\n"
    "bbs = Harbor BBS\n"
    "[DOCKS]\n"
    "bbs = The Docks\n"
    "league = own\n";

// RLogin's window-size message: FF FF 's' 's', then rows 25, columns 80 and
// no pixels, each two bytes, most significant first.
const std::string kWindowSize = std::string("\xff\xff" "ss") + std::string("\0\x19\0\x50\0\0\0\0", 8);

class RloginServerTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteSlamboGameFiles(folder); }

  // Waits for `wanted`, marks, and sends `keys`.
  static bool Answer(PtyEnd& line, const std::string& wanted, const std::string& keys) {
    if (!line.WaitFor(wanted, 15)) return false;
    line.Mark();
    line.Send(keys);
    return true;
  }

  // A caller let in: the zero byte answered, the ANSI probe answered as an
  // ANSI terminal does, the title passed, no instructions and no music.
  static bool UpToRegistration(PtyEnd& line) {
    if (!line.WaitFor(std::string(1, '\0')) || line.Output()[0] != '\0') return false;
    if (!line.WaitFor("\x1b[6n")) return false;
    line.Send("\x1b[1;1R");
    return Answer(line, "> to Exit", " ") &&
           Answer(line, "Do you need instructions? (Y/N/<Q>uit) ", "n") &&
           Answer(line, "Does your TERM program receive ANSI Music? <y/N> : ", "n");
  }

  // The first visit's questions with an alias and an age.
  static bool Register(PtyEnd& line, const std::string& alias, const std::string& age) {
    return Answer(line, "Would you like an ALIAS? (y/N) ", "y") &&
           Answer(line, "Please enter your ALIAS : ", alias + "\r") &&
           Answer(line, " correct?  (y/N) ", "y") &&
           Answer(line, "What is your age : ", age + "\r") &&
           Answer(line, "What is your weight : ", "\r") &&
           Answer(line, "What is your height : ", "\r") &&
           line.WaitFor("Choose your hold (1 - I, <Q>uit, <X>Goodbye, <R>edraw) : ");
  }

  ScratchDirectory folder;
};

TEST_F(RloginServerTest, WholeGameOverRlogin) {
  // The league's lists hold a match of another BBS already.
  folder.Write("CHAMPS.ANS", "\x1b[2J\r\n     SLAB [HARBOR] defeated Tiny Mountain on 12-24-2026\r\n");
  folder.Write("CHAMPS.ASC", "\f\r\n  SLAB [HARBOR] defeated Tiny Mountain on 12-24-2026\r\n");
  RloginServer server(folder, kServerConfig);
  PtyEnd line = server.Send(RloginServer::StartUp("docks", "[DOCKS]John Smith"));
  ASSERT_TRUE(UpToRegistration(line)) << line.Output() << server.Log();

  // The BBS's name under the reigning champion, as the caller's terminal shows it.
  PcAnsiTerminal screen;
  screen.FeedNew(line.Output());
  EXPECT_EQ(screen.FindRow("The Docks"), 17) << screen.Text();
  EXPECT_EQ(screen.FindRow("Sam Sysop :SysOp"), 18) << screen.Text();

  // A window-size message in the middle of the alias is taken out, not typed.
  ASSERT_TRUE(Answer(line, "Would you like an ALIAS? (y/N) ", "y"));
  ASSERT_TRUE(Answer(line, "Please enter your ALIAS : ", "Ham" + kWindowSize + "mer\r"));
  ASSERT_TRUE(line.WaitFor(" correct?  (y/N) "));
  EXPECT_NE(line.SinceMark().find("Is HAMMER correct?"), std::string::npos) << line.SinceMark();
  line.Mark();
  line.Send("y");
  ASSERT_TRUE(Answer(line, "What is your age : ", "\r"));
  ASSERT_TRUE(Answer(line, "What is your weight : ", "\r"));
  ASSERT_TRUE(Answer(line, "What is your height : ", "\r"));
  ASSERT_TRUE(line.WaitFor("Choose your hold (1 - I, <Q>uit, <X>Goodbye, <R>edraw) : "));

  ASSERT_TRUE(PlayUntilTheMatchEnds(line)) << line.SinceMark();
  const bool won = line.SinceMark().find(" Hammer has defeated ") != std::string::npos;
  line.Mark();
  line.Send("n");
  if (!won) {
    ASSERT_TRUE(line.WaitFor(" I knowt youse wuz skeert uv me "));
    ASSERT_TRUE(Answer(line, "to Continue", " "));
  }
  // DOCKS's callers are shown DOCKS's own list: this match, not HARBOR's.
  ASSERT_TRUE(Answer(line, " Would you like to see the List of Champions? <Y/N> : ", "y"));
  ASSERT_TRUE(line.WaitFor("to Continue"));
  screen.FeedNew(line.Output());
  EXPECT_NE(screen.FindRow("[DOCKS]"), 0) << screen.Text();
  EXPECT_EQ(screen.FindRow("SLAB [HARBOR]"), 0) << screen.Text();
  line.Mark();
  line.Send(" ");
  ASSERT_TRUE(line.WaitFor("Thank you for using "));
  screen.FeedNew(line.Output());
  EXPECT_NE(screen.FindRow("Please wait while The Docks reloads."), 0) << screen.Text();
  ASSERT_TRUE(server.WaitUntilNoDoorRuns()) << server.Log();
  EXPECT_NE(server.Log().find("slambo: caller [DOCKS]John Smith from 127.0.0.1 port "),
            std::string::npos) << server.Log();

  // The player is DOCKS's; the league's files show the tag; nothing else
  // is written (no drop file, no error log).
  EXPECT_EQ(folder.Read("USERS/DOCKS/JOHNSMIT.USR"), "\"Hammer\",\"25\",\"185\",\"5' 11\"\"\r\n");
  std::map<std::string, std::string> files = FolderFiles(folder.path());
  EXPECT_EQ(files.count("USERS/JOHNSMIT.USR"), 0u);
  EXPECT_EQ(files.count("VANTOR.ERR"), 0u) << files["VANTOR.ERR"];
  const std::string league = folder.Read("CHAMPS.ASC");
  EXPECT_NE(league.find("SLAB [HARBOR]"), std::string::npos) << league;
  EXPECT_NE(league.find("HAMMER [DOCKS]"), std::string::npos) << league;
  const std::string own = folder.Read("CHAMPS-DOCKS.ASC");
  EXPECT_NE(own.find("HAMMER [DOCKS]"), std::string::npos) << own;
  EXPECT_EQ(own.find("[HARBOR]"), std::string::npos) << own;
  EXPECT_EQ(folder.Read("LASTCHMP.DAT").find("Hammer [DOCKS]") == 0, won);
  EXPECT_EQ(folder.Read("SLAMBO.LOG").rfind("\"John Smith [DOCKS]\",0,\"", 0), 0u)
      << folder.Read("SLAMBO.LOG");
}

TEST_F(RloginServerTest, TwoBbsesCallersOfOneNameAreTwoPlayers) {
  RloginServer server(folder, kServerConfig);
  // HARBOR's BBS sends the start-up in one piece, DOCKS's a byte at a time.
  PtyEnd harbor = server.Send(RloginServer::StartUp("harbor", "[HARBOR]John Smith"));
  PtyEnd docks = server.Send(RloginServer::StartUp("docks", "[DOCKS]John Smith", "ansi-bbs/9600"),
                             true);
  ASSERT_TRUE(UpToRegistration(harbor)) << harbor.Output() << server.Log();
  ASSERT_TRUE(UpToRegistration(docks)) << docks.Output() << server.Log();
  // Each BBS's name for its own callers.
  PcAnsiTerminal harborScreen, docksScreen;
  harborScreen.FeedNew(harbor.Output());
  docksScreen.FeedNew(docks.Output());
  EXPECT_EQ(harborScreen.FindRow("Harbor BBS"), 17) << harborScreen.Text();
  EXPECT_EQ(docksScreen.FindRow("The Docks"), 17) << docksScreen.Text();
  ASSERT_TRUE(Register(harbor, "Hammer", "31")) << harbor.SinceMark();
  ASSERT_TRUE(Register(docks, "Anvil", "42")) << docks.SinceMark();
  EXPECT_EQ(server.DoorsRunning(), 2);

  harbor.Mark();
  harbor.Send("q");
  docks.Mark();
  docks.Send("q");
  ASSERT_TRUE(server.WaitUntilNoDoorRuns()) << server.Log();
  EXPECT_EQ(folder.Read("USERS/HARBOR/JOHNSMIT.USR"), "\"Hammer\",\"31\",\"185\",\"5' 11\"\"\r\n");
  EXPECT_EQ(folder.Read("USERS/DOCKS/JOHNSMIT.USR"), "\"Anvil\",\"42\",\"185\",\"5' 11\"\"\r\n");
}

// Connections the door refuses: what comes back (nothing, or the zero byte
// and one line) and the server's log line.
struct Refusal {
  int line;
  const char* comment;
  std::string sent;  // after which the client closes its sending side
  std::string reply;    // all the connection receives
  std::string logLine;
};

const std::string kFieldTooLong(65, 'x');

const std::vector<Refusal> kRefusals = {
    {__LINE__, "a tag not on the list", RloginServer::StartUp("bbs", "[PIRATE]John"),
     std::string(1, '\0') + "Your BBS (PIRATE) is not on this door server's list.\r\n",
     "connection refused: the tag [PIRATE] is not let in ([PIRATE]John) from 127.0.0.1"},
    {__LINE__, "no tag, and no untagged callers", RloginServer::StartUp("John", "John"),
     std::string(1, '\0') + "This door server serves BBSes that send [TAG]name as the RLogin user.\r\n",
     "connection refused: no tag, and untagged callers are not let in (John)"},
    {__LINE__, "a tag and no name", RloginServer::StartUp("bbs", "[HARBOR]  "),
     std::string(1, '\0') + "This door server needs your BBS to send [TAG]name as the RLogin user.\r\n",
     "connection refused: the RLogin start-up names no caller"},
    {__LINE__, "an empty tag", RloginServer::StartUp("bbs", "[]John"),
     std::string(1, '\0') + "This door server needs your BBS to send [TAG]name as the RLogin user.\r\n",
     "connection refused: the server user \"[]John\" has an empty [TAG]"},
    {__LINE__, "a tag never closed", RloginServer::StartUp("bbs", "[HARBOR John"),
     std::string(1, '\0') + "This door server needs your BBS to send [TAG]name as the RLogin user.\r\n",
     "connection refused: the server user \"[HARBOR John\" opens a [TAG] and never closes it"},
    {__LINE__, "a telnet client's first bytes", "\xff\xfd\x03\xff\xfb\x18", "",
     "connection refused: no RLogin start-up (the first byte is not zero)"},
    {__LINE__, "a client user longer than 64 bytes", std::string(1, '\0') + kFieldTooLong + '\0',
     "", "connection refused: the RLogin client user is longer than 64 bytes"},
    {__LINE__, "a control byte in the server user",
     std::string(1, '\0') + "bbs" + '\0' + "[HARBOR]Jo\x1b[2Jhn" + '\0' + "ansi" + '\0', "",
     "connection refused: the RLogin server user holds a control byte"},
    {__LINE__, "cut short within the terminal type",
     std::string(1, '\0') + "bbs" + '\0' + "[HARBOR]John" + '\0' + "ans", "",
     "connection refused: the connection ended within the RLogin start-up (in the terminal type)"},
    {__LINE__, "closed without a byte", "", "",
     "connection refused: the connection ended before the RLogin start-up"},
};

TEST_F(RloginServerTest, RefusedConnectionsLeaveTheFolderAsItWas) {
  RloginServer server(folder, kServerConfig);
  const auto before = FolderFiles(folder.path());
  for (const Refusal& row : kRefusals) {
    SCOPED_TRACE(row.line);
    SCOPED_TRACE(row.comment);
    PtyEnd connection = server.Send(row.sent);
    shutdown(connection.fd(), SHUT_WR);
    connection.Drain(5);  // until the door closes its side
    EXPECT_EQ(connection.Output(), row.reply);
    ASSERT_TRUE(server.WaitUntilNoDoorRuns()) << server.Log();
    EXPECT_NE(server.Log().find("slambo: " + row.logLine), std::string::npos) << server.Log();
    EXPECT_EQ(FolderFiles(folder.path()), before);
  }
}

TEST_F(RloginServerTest, ABrokenConfigurationAnswersNoConnection) {
  RloginServer server(folder, "sysop = Sam Sysop\nminutes = lots\n");
  PtyEnd connection = server.Send(RloginServer::StartUp("harbor", "[HARBOR]John Smith"));
  shutdown(connection.fd(), SHUT_WR);
  connection.Drain(5);  // until the door closes its side
  EXPECT_EQ(connection.Output(), "");  // not even the zero byte
  ASSERT_TRUE(server.WaitUntilNoDoorRuns()) << server.Log();
  EXPECT_NE(server.Log().find("slambo: server.cfg (configuration file): line 2: minutes must be a "
                              "whole number from 1 to 32767"),
            std::string::npos)
      << server.Log();
}

// --check --rlogin in the door folder: the configuration and the folder.
struct ServerCheckRow {
  int line;
  const char* comment;
  std::string config;
  int status;
  std::string firstLine;
};

const std::vector<ServerCheckRow> kServerCheckRows = {
    {__LINE__, "the tests' configuration", kServerConfig, 0,
     "OK       server configuration server.cfg: sysop Sam Sysop, 60 minutes, level 20; tags let in: "
     "HARBOR (Harbor BBS), DOCKS (The Docks, own league); untagged callers refused\n"},
    {__LINE__, "a line it cannot use", "sysop = Sam Sysop\nminutes = lots\n", 1,
     "PROBLEM  server configuration server.cfg: line 2: minutes must be a whole number from 1 to "
     "32767\n"},
    {__LINE__, "nobody let in", "settings = A.ANS, A.ASC, Y, 0, 10, Y\n", 1,
     "OK       server configuration server.cfg: sysop (none), 60 minutes, level 10; tags let in: none; "
     "untagged callers refused\nPROBLEM  server configuration server.cfg: no BBS is let in\n"},
};

TEST_F(RloginServerTest, CheckLooksTheServerOver) {
  for (const ServerCheckRow& row : kServerCheckRows) {
    SCOPED_TRACE(row.line);
    SCOPED_TRACE(row.comment);
    folder.Write("server.cfg", row.config);
    ProgramRun run = RunProgram(SLAMBO_BIN, {"--check", "--rlogin", "server.cfg"});
    EXPECT_EQ(run.status, row.status) << run.out << run.err;
    EXPECT_TRUE(ReportsFirst(run.out, row.firstLine));
    EXPECT_TRUE(FitsEightyColumns(run.out));
    EXPECT_NE(run.out.find("OK       game files: all 5 in the door folder\n"), std::string::npos)
        << run.out;
  }
}

TEST_F(RloginServerTest, HangUpMidGameLeavesWholeFiles) {
  RloginServer server(folder, kServerConfig);
  PtyEnd line = server.Send(RloginServer::StartUp("harbor", "[HARBOR]John Smith"));
  ASSERT_TRUE(UpToRegistration(line)) << line.Output() << server.Log();
  ASSERT_TRUE(Register(line, "Hammer", "31")) << line.SinceMark();
  line.Send("1");
  line.Close();  // the caller's BBS drops the connection mid-match
  ASSERT_TRUE(server.WaitUntilNoDoorRuns()) << server.Log();

  auto files = FolderFiles(folder.path());
  EXPECT_EQ(files["USERS/HARBOR/JOHNSMIT.USR"], "\"Hammer\",\"31\",\"185\",\"5' 11\"\"\r\n");
  EXPECT_EQ(files.count("VANTOR.ERR"), 0u) << files["VANTOR.ERR"];
  EXPECT_EQ(files.count("LASTCHMP.DAT"), 0u);  // no match finished
  EXPECT_EQ(files.count("CHAMPS.ASC"), 0u);
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    EXPECT_EQ(name.find(".tmp"), std::string::npos);  // nothing half-replaced left behind
  }
}

TEST_F(RloginServerTest, AThousandGarbageConnections) {
  RloginServer server(folder, kServerConfig);
  const auto before = FolderFiles(folder.path());
  std::mt19937 random(26);
  constexpr int kConnections = 1000;
  constexpr int kAtOnce = 50;
  for (int done = 0; done < kConnections; done += kAtOnce) {
    std::vector<PtyEnd> batch;
    for (int i = 0; i < kAtOnce; ++i) {
      std::string garbage(random() % 300, '\0');
      for (char& byte : garbage) byte = char(random() % 256);
      // Some begin as a start-up does, so that the fields are read too.
      if (i % 3 == 0 && !garbage.empty()) garbage[0] = '\0';
      batch.push_back(server.Send(garbage));
    }
    for (PtyEnd& connection : batch) connection.Close();
    ASSERT_TRUE(server.WaitUntilNoDoorRuns(60)) << server.Log();
  }
  // A door ran for each and refused it in one line of the log.
  EXPECT_EQ(server.WaitForLogLines("slambo: connection refused: ", kConnections), kConnections);
  EXPECT_TRUE(server.WaitUntilNoDoorRuns()) << server.Log();
  EXPECT_EQ(FolderFiles(folder.path()), before);
}

}  // namespace
