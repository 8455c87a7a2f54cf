// The caller's line: the memory line tests script, a pty named by
// VANTOR_COM1 as a real line, an inherited socket, and the signals that
// mean the caller is gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

using namespace std::string_literals;

// Opens port 1 as the door does.
void OpenCom1() { SerialOpen(1, 0, 8, 0, 0, 2); }

// Everything `fd` delivers until it stays quiet for a moment.
std::string ReadAvailable(int fd) { return ReadUntilQuiet(fd, 200); }

// Received bytes, waiting (really) until `count` have come or a wait passes.
std::string ReceiveBytes(size_t count) {
  std::string bytes;
  for (int tries = 0; tries < 50 && bytes.size() < count; ++tries) {
    WaitForReadiness(Milliseconds(100));
    while (SerialBytesWaiting() > 0) bytes += char(SerialReadByte());
  }
  return bytes;
}

class MemoryLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }
};

TEST_F(MemoryLineTest, ScriptedInputArrivesWhenTheClockGetsThere) {
  SerialScriptInput("ab", 2);
  SerialScriptInput("c");
  EXPECT_EQ(SerialBytesWaiting(), 1);
  EXPECT_EQ(SerialReadByte(), 'c');
  AdvanceTestClock(1.9);
  EXPECT_EQ(SerialBytesWaiting(), 0);
  EXPECT_EQ(SerialReadByte(), 0) << "0 when nothing waits";
  AdvanceTestClock(0.1);
  EXPECT_EQ(SerialBytesWaiting(), 2);
  EXPECT_EQ(SerialReadByte(), 'a');
  EXPECT_EQ(SerialReadByte(), 'b');

  SerialScriptInput("old");
  SerialScriptInput("new", 5);
  SerialFlushInput();
  EXPECT_EQ(SerialBytesWaiting(), 0) << "what arrived is flushed";
  AdvanceTestClock(5);
  EXPECT_EQ(SerialBytesWaiting(), 3) << "what comes later is not";
}

TEST_F(MemoryLineTest, SentBytesAreCapturedUntilTheCallerHangsUp) {
  SerialSend("Hello\r\n");
  SerialSend("\x1b[2J");
  EXPECT_EQ(SerialTakeOutput(), "Hello\r\n\x1b[2J");
  EXPECT_EQ(SerialTakeOutput(), "");
  EXPECT_FALSE(SerialCarrierLost());
  SerialDropCarrier();
  EXPECT_TRUE(SerialCarrierLost());
  SerialSend("dropped");
  EXPECT_EQ(SerialTakeOutput(), "");
  SerialClose();
  OpenCom1();
  EXPECT_TRUE(SerialCarrierLost()) << "reopening brings no caller back";
}

// What a caller reads of the door's bytes: the text without its escapes.
struct TextRow {
  int line;
  const char* rule;
  std::string bytes;
  std::string text;
};

const std::vector<TextRow> kTextRows = {
    {__LINE__, "colours and a cursor position go", "\x1b[5;1f\x1b[1;33;40mGold\x1b[0m", "Gold"},
    {__LINE__, "line ends, blanks and PC characters stay", "a b\r\n\xc9\xcd\r\n", "a b\r\n\xc9\xcd\r\n"},
    {__LINE__, "clear screen and cursor report request", "\x1b[2J\x1b[6nx", "x"},
    {__LINE__, "ESC and one character", "\x1b" "7a\x1b" "8", "a"},
    {__LINE__, "music to its character 14", "\x1b[MT120 O3 C D E\x0e" "after", "after"},
    {__LINE__, "the bell and character 0", "\aHi" + std::string(1, '\0') + "!", "Hi!"},
    {__LINE__, "a sequence cut off at the end", "ok\x1b[1;3", "ok"},
};

TEST_F(MemoryLineTest, SerialTakeTextIsWhatTheCallerRead) {
  for (const TextRow& row : kTextRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    EXPECT_EQ(TextWithoutEscapes(row.bytes), row.text);
    SerialSend(row.bytes);
    EXPECT_EQ(SerialTakeText(), row.text);
    EXPECT_EQ(SerialTakeOutput(), "") << "taken";
  }
}

TEST_F(MemoryLineTest, AModemLineLogsOpenCloseAndDtr) {
  SerialSetModemLine(true);
  OpenCom1();
  EXPECT_TRUE(SerialIsModemLine());
  SerialSetDtr(false);
  SerialSetDtr(true);
  SerialClose();
  EXPECT_FALSE(SerialIsOpen());
  EXPECT_EQ(SerialModemLog(), (std::vector<std::string>{"open", "dtr 0", "dtr 1", "close"}));
}

// A telnet call's socket has the protocol taken out of what arrives and a
// 255 sent doubled; another line carries every byte as it is.
TEST_F(MemoryLineTest, ATelnetLineDropsCommandsAndDoubles255) {
  const std::string arrives = "a\xff\xfb\x01" "b\xff\xff" "c"s;
  for (bool telnet : {true, false}) {
    SCOPED_TRACE(telnet ? "telnet" : "not telnet");
    SetUp();
    SerialSetTelnet(1, telnet);
    OpenCom1();
    EXPECT_EQ(SerialIsTelnet(), telnet);
    SerialScriptInput(arrives);
    std::string received;
    while (SerialBytesWaiting() > 0) received += char(SerialReadByte());
    EXPECT_EQ(received, telnet ? "ab\xff" "c"s : arrives);
    SerialSend("x\xffy");
    EXPECT_EQ(SerialTakeOutput(), telnet ? "x\xff\xffy"s : "x\xffy"s);
  }
}

TEST_F(MemoryLineTest, PortZeroOpensNothing) {
  SerialScriptInput("x");
  SerialOpen(0, 0, 8, 0, 0, 2);
  EXPECT_FALSE(SerialIsOpen());
  SerialSend("ignored");
  EXPECT_EQ(SerialTakeOutput(), "");
  EXPECT_EQ(SerialBytesWaiting(), 0);
  EXPECT_EQ(SerialReadByte(), 0);
  SerialDropCarrier();
  EXPECT_FALSE(SerialCarrierLost()) << "no port, no carrier to lose";
  EXPECT_FALSE(SerialLineIsStdio(0));
}

// A pty: the test holds the master (the caller's side), the door opens the
// slave by the path in VANTOR_COM1.
class PtyLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    ResetSerial();  // a real line this time
    UseRealClock();
    int slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master_, &slave, name, nullptr, nullptr), 0);
    slavePath_ = name;
    slave_ = slave;  // kept open so that the test can read the slave's mode
    tcgetattr(slave_, &original_);
    setenv("VANTOR_COM1", slavePath_.c_str(), 1);
  }
  void TearDown() override {
    ResetSerial();
    unsetenv("VANTOR_COM1");
    if (master_ >= 0) close(master_);
    close(slave_);
    UseTestClock(2026, 12, 21, 10 * 3600.0);
  }
  termios SlaveMode() const {
    termios mode{};
    tcgetattr(slave_, &mode);
    return mode;
  }
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  termios original_{};
};

TEST_F(PtyLineTest, SendsAndReceivesEightBitBytesInRawMode) {
  OpenCom1();
  ASSERT_TRUE(SerialIsOpen());
  EXPECT_FALSE(SerialIsModemLine()) << "a pty has no modem control";
  EXPECT_FALSE(SerialLineIsStdio(1));
  EXPECT_GE(SerialInputFd(), 0);
  termios mode = SlaveMode();
  EXPECT_EQ(mode.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(mode.c_oflag & OPOST, 0u);
  EXPECT_EQ(mode.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(cfgetospeed(&mode), cfgetospeed(&original_)) << "the speed stays";

  const std::string sent = "Hello\r\n\x1b[1;31m\xdb\xb0\x00\xff"s;
  SerialSend(sent);
  EXPECT_EQ(ReadAvailable(master_), sent) << "no line-end translation";

  const std::string typed = "y\r\x7f\x03\x1a\x80"s;
  ASSERT_EQ(write(master_, typed.data(), typed.size()), ssize_t(typed.size()));
  EXPECT_EQ(ReceiveBytes(typed.size()), typed) << "no echo, no signal keys, 8 bits";
  EXPECT_EQ(ReadAvailable(master_), "") << "nothing was echoed";
  EXPECT_FALSE(SerialCarrierLost());

  SerialClose();
  EXPECT_FALSE(SerialIsOpen());
  termios restored = SlaveMode();
  EXPECT_EQ(restored.c_lflag, original_.c_lflag) << "the old mode is back";
  EXPECT_EQ(restored.c_oflag, original_.c_oflag);
}

// The door's own line gathers what it sends: nothing reaches the caller
// until the door waits, sleeps, serves an event or closes the line, and then
// all of it comes, in the order sent. A byte typed meanwhile is not lost.
TEST_F(PtyLineTest, GatheredSendsGoOutWhenTheDoorWaitsSleepsServesOrCloses) {
  struct WayOut {
    int line;
    const char* rule;
    void (*send)();
  };
  const WayOut cases[] = {
      {__LINE__, "the door waits", [] { WaitForReadiness(Milliseconds(10)); }},
      {__LINE__, "the door sleeps", [] { SleepMilliseconds(Milliseconds(10)); }},
      {__LINE__, "an event is about to be served", [] { SerialSendPending(); }},
      {__LINE__, "the line closes", [] { SerialClose(); }},
      {__LINE__, "gathering ends", [] { SerialGatherSends(false); }},
  };
  for (const WayOut& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    tcflush(slave_, TCIFLUSH);  // what a closed line left unread
    SerialGatherSends(true);
    OpenCom1();
    WaitForReadiness(Milliseconds(10));  // nothing typed yet: the line is known to be quiet
    ASSERT_EQ(write(master_, "k", 1), 1);
    SerialSend("\x1b[2;12f");
    SerialSend("\x1b[1;37;40m");
    SerialSend("x\r\n");
    EXPECT_EQ(ReadUntilQuiet(master_, 100), "") << "gathered, not yet sent";
    row.send();
    EXPECT_EQ(ReadAvailable(master_), "\x1b[2;12f\x1b[1;37;40mx\r\n");
    if (SerialIsOpen()) {
      EXPECT_EQ(ReceiveBytes(1), "k") << "the key typed meanwhile";
      EXPECT_FALSE(SerialCarrierLost());
    }
    ResetSerial();
  }
}

// A caller who hangs up while sends are gathered is noticed at the next
// wait, which ends at once.
TEST_F(PtyLineTest, AHangUpWhileSendsAreGatheredIsNoticedAtTheWait) {
  SerialGatherSends(true);
  OpenCom1();
  SerialSend("before");
  EXPECT_EQ(ReadAvailable(master_), "");
  SerialSendPending();
  EXPECT_EQ(ReadAvailable(master_), "before");
  WaitForReadiness(Milliseconds(10));
  close(master_);
  master_ = -1;
  SerialSend("to nobody");
  Readiness ready = WaitForReadiness(std::chrono::seconds(10));
  EXPECT_FALSE(ready.timedOut) << "the wait ends for the hang-up";
  EXPECT_TRUE(SerialCarrierLost());
}

TEST_F(PtyLineTest, ClosingTheDeviceLeavesHupclOffSoTheModemStaysUp) {
  termios hangsUp = original_;
  hangsUp.c_cflag |= HUPCL;
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &hangsUp), 0);
  ASSERT_NE(SlaveMode().c_cflag & HUPCL, 0u);
  OpenCom1();
  EXPECT_EQ(SlaveMode().c_cflag & HUPCL, 0u);
  SerialClose();  // a port reset, or the door's end: the caller stays on
  termios after = SlaveMode();
  EXPECT_EQ(after.c_cflag & HUPCL, 0u) << "the last close must not drop DTR";
  EXPECT_EQ(after.c_cflag & ~tcflag_t(HUPCL), hangsUp.c_cflag & ~tcflag_t(HUPCL));
  EXPECT_EQ(after.c_lflag, hangsUp.c_lflag);
}

TEST_F(PtyLineTest, TheCarrierIsLostWhenTheOtherSideCloses) {
  OpenCom1();
  ASSERT_EQ(write(master_, "z", 1), 1);
  EXPECT_EQ(ReceiveBytes(1), "z");
  close(master_);
  master_ = -1;
  EXPECT_TRUE(SerialCarrierLost());
  EXPECT_EQ(SerialInputFd(), -1) << "a hung-up line is not waited on";
  SerialSend("to nobody");  // dropped, without waiting
  WaitForReadiness(Milliseconds(10));
  EXPECT_TRUE(SerialCarrierLost());
}

// The caller hung up before the door opened the line: the pty's name is
// gone (the test still holds its slave, so no new pty takes the name). The
// line opens with its carrier lost, where it used to be error 68.
TEST_F(PtyLineTest, ALineHungUpBeforeItIsOpenedOpensWithItsCarrierLost) {
  close(master_);
  master_ = -1;
  ASSERT_FALSE(PathExists(slavePath_));
  OpenCom1();
  EXPECT_TRUE(SerialIsOpen());
  EXPECT_TRUE(SerialCarrierLost());
  EXPECT_EQ(SerialInputFd(), -1);
  SerialSend("to nobody");  // dropped, without waiting
  EXPECT_EQ(SerialReadByte(), 0);
  SerialClose();
  EXPECT_FALSE(SerialIsOpen());
}

// The door's standard input and output as the line, as a BBS hands a
// caller to a native door: fds 0 and 1 are swapped for the test's own for
// the length of a test, and what the door saw is checked once they are back.
class StdioLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    ResetSerial();
    UseRealClock();
    InstallSignalHandlers();
    ClearSignalFlags();
    unsetenv("VANTOR_COM1");
    std::fflush(stdout);
    savedIn_ = dup(STDIN_FILENO);
    savedOut_ = dup(STDOUT_FILENO);
  }
  void TearDown() override {
    ResetSerial();  // while the line's descriptors are still the test's
    RestoreStdio();
    ClearSignalFlags();
    UseTestClock(2026, 12, 21, 10 * 3600.0);
  }
  void UseAsStdio(int in, int out) {
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
  }
  void RestoreStdio() {
    if (savedIn_ < 0) return;
    dup2(savedIn_, STDIN_FILENO);
    dup2(savedOut_, STDOUT_FILENO);
    close(savedIn_);
    close(savedOut_);
    savedIn_ = savedOut_ = -1;
  }
  static bool NonBlocking(int fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0; }
  int savedIn_ = -1;
  int savedOut_ = -1;
};

TEST_F(StdioLineTest, APtyOnStdioIsGivenBackBlockingAndInItsOldMode) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios original{};
  tcgetattr(slave, &original);
  UseAsStdio(slave, slave);  // one open file behind both, as a BBS's pty is
  ASSERT_TRUE(SerialLineIsStdio(1));
  OpenCom1();
  bool nonBlockingWhileOpen = NonBlocking(STDIN_FILENO);
  SerialSend("to the caller");
  std::string sent = ReadAvailable(master);
  SerialClose();
  bool inNonBlocking = NonBlocking(STDIN_FILENO);
  bool outNonBlocking = NonBlocking(STDOUT_FILENO);
  termios after{};
  tcgetattr(slave, &after);

  OpenCom1();
  close(master);  // the BBS's side goes away
  bool lost = SerialCarrierLost();
  int waitFd = SerialInputFd();
  SerialSend("to nobody");  // returns at once
  WaitForReadiness(Milliseconds(10));
  SerialClose();
  RestoreStdio();
  close(slave);

  EXPECT_TRUE(nonBlockingWhileOpen);
  EXPECT_EQ(sent, "to the caller");
  EXPECT_FALSE(inNonBlocking) << "the BBS gets its standard input back blocking";
  EXPECT_FALSE(outNonBlocking);
  EXPECT_EQ(after.c_lflag, original.c_lflag);
  EXPECT_TRUE(lost);
  EXPECT_EQ(waitFd, -1);
}

// The sysop's terminal is never the caller's line: every name that comes
// down to the door's own standard input or output counts as stdio.
TEST_F(StdioLineTest, EveryNameForTheStandardTerminalCountsAsStdio) {
  int master = -1;
  int slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  int other = -1;
  int otherSlave = -1;
  char otherName[256];
  ASSERT_EQ(openpty(&other, &otherSlave, otherName, nullptr, nullptr), 0);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int copy = dup(slave);
  UseAsStdio(slave, slave);
  struct NameCase {
    int line;
    std::string name;
    bool stdio;
  };
  const NameCase cases[] = {
      {__LINE__, "stdio", true},
      {__LINE__, "fd:0", true},
      {__LINE__, "fd:1", true},
      {__LINE__, "fd:" + std::to_string(copy), true},
      {__LINE__, name, true},
      {__LINE__, "/dev/tty", true},
      {__LINE__, otherName, false},
      {__LINE__, "fd:" + std::to_string(pair[0]), false},
      {__LINE__, "/nonexistent/ttyS9", false},
      {__LINE__, "fd:987", false},
  };
  std::vector<bool> got;
  for (const NameCase& row : cases) {
    SerialSetLineName(1, row.name);
    got.push_back(SerialLineIsStdio(1));
  }
  RestoreStdio();
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(got[i], cases[i].stdio) << "line " << cases[i].line << ": " << cases[i].name;
  }
  for (int fd : {master, slave, other, otherSlave, pair[0], pair[1], copy}) close(fd);
}

TEST_F(StdioLineTest, PipesOnStdioLoseTheCarrierWhenEitherEndCloses) {
  struct PipeCase {
    int line;
    const char* rule;
    bool closeInput;  // else the reader of the door's output goes away
  };
  const PipeCase cases[] = {
      {__LINE__, "the caller's input ends", true},
      {__LINE__, "nobody reads the door's output", false},
  };
  for (const PipeCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    ClearSignalFlags();
    int in[2];
    int out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    std::fflush(stdout);
    UseAsStdio(in[0], out[1]);
    OpenCom1();
    ssize_t typed = write(in[1], "k", 1);
    std::string received = ReceiveBytes(1);
    SerialSend("shown");
    std::string shown = ReadAvailable(out[0]);
    bool lostBefore = SerialCarrierLost();
    if (row.closeInput) {
      close(in[1]);
      in[1] = -1;
    } else {
      close(out[0]);
      out[0] = -1;
    }
    SerialSend(std::string(100000, 'x'));  // more than a pipe holds: never blocks
    bool lost = SerialCarrierLost();
    int waitFd = SerialInputFd();
    SerialClose();
    dup2(savedIn_, STDIN_FILENO);
    dup2(savedOut_, STDOUT_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) {
      if (fd >= 0) close(fd);
    }
    EXPECT_EQ(typed, 1);
    EXPECT_EQ(received, "k");
    EXPECT_EQ(shown, "shown");
    EXPECT_FALSE(lostBefore);
    EXPECT_TRUE(lost);
    if (row.closeInput) {
      EXPECT_EQ(waitFd, -1) << "an ended input is not waited on";
    }
  }
}

TEST(LineNameTest, AnInheritedSocketIsALine) {
  ResetDoorState();
  ResetSerial();
  UseRealClock();
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  SerialSetLineName(1, "fd:" + std::to_string(pair[0]));
  EXPECT_FALSE(SerialLineIsStdio(1));
  OpenCom1();
  SerialSend("over the socket");
  EXPECT_EQ(ReadAvailable(pair[1]), "over the socket");
  ASSERT_EQ(write(pair[1], "ok", 2), 2);
  EXPECT_EQ(ReceiveBytes(2), "ok");
  close(pair[1]);
  EXPECT_TRUE(SerialCarrierLost()) << "end of file is a hang-up";
  ResetSerial();
  close(pair[0]);
  UseTestClock(2026, 12, 21, 10 * 3600.0);
}

// Telnet is for a socket only: a tty handed over as a telnet port carries
// its bytes as they are.
TEST(LineNameTest, TelnetIsForASocketOnly) {
  ResetDoorState();
  ResetSerial();
  UseRealClock();
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  SerialSetTelnet(1, true);
  SerialSetLineName(1, "fd:" + std::to_string(slave));
  OpenCom1();
  EXPECT_FALSE(SerialIsTelnet()) << "a pty";
  SerialClose();
  SerialSetLineName(1, "fd:" + std::to_string(pair[0]));
  OpenCom1();
  EXPECT_TRUE(SerialIsTelnet()) << "a socket";
  SerialSend("\xff");
  EXPECT_EQ(ReadAvailable(pair[1]), "\xff\xff");
  ASSERT_EQ(write(pair[1], "\xff\xfd\x03ok", 5), 5);
  EXPECT_EQ(ReceiveBytes(2), "ok");
  ResetSerial();
  for (int fd : {master, slave, pair[0], pair[1]}) close(fd);
  UseTestClock(2026, 12, 21, 10 * 3600.0);
}

TEST(LineNameTest, UnsetMeansStdioAndBadNamesAreRunTimeErrors) {
  ResetDoorState();
  ResetSerial();
  unsetenv("VANTOR_COM3");
  EXPECT_TRUE(SerialLineIsStdio(3));
  struct BadName {
    int line;
    std::string name;
    int number;
  };
  const BadName cases[] = {
      {__LINE__, "/nonexistent/ttyS9", kErrDeviceUnavailable},
      {__LINE__, "fd:", kErrBadFileNumber},
      {__LINE__, "fd:12x", kErrBadFileNumber},
      {__LINE__, "fd:987", kErrBadFileNumber},  // not open
  };
  for (const BadName& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.name);
    SerialSetLineName(2, row.name);
    ExpectRunTimeError([&] { SerialOpen(2, 0, 8, 0, 0, 2); }, row.number);
    EXPECT_FALSE(SerialIsOpen());
  }
  ResetSerial();
}

TEST(SignalsTest, HangUpAndTerminationBecomeCarrierLossAndAnOrderlyEnd) {
  ResetDoorState();
  InstallSignalHandlers();
  struct SignalCase {
    int line;
    int signal;
    bool terminates;
  };
  const SignalCase cases[] = {
      {__LINE__, SIGHUP, true},
      {__LINE__, SIGPIPE, true},
      {__LINE__, SIGTERM, true},
  };
  for (const SignalCase& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": signal " << row.signal);
    ClearSignalFlags();
    EXPECT_FALSE(SerialCarrierLost());
    raise(row.signal);
    EXPECT_TRUE(SerialCarrierLost());
    EXPECT_EQ(TerminationRequested(), row.terminates);
    SerialSend("after the end");
    EXPECT_EQ(SerialTakeOutput(), "");
  }
  ClearSignalFlags();
  raise(SIGINT);  // ignored: the sysop's Ctrl-C does not kill the door
  raise(SIGQUIT);
  EXPECT_FALSE(TerminationRequested());
  EXPECT_FALSE(SerialCarrierLost());
}

}  // namespace
