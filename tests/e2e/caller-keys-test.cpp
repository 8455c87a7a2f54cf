// The caller's keys as today's terminals send them, end to end: cursor keys,
// Home, End, F1 and Alt-H arrive as escape sequences and DEL as Backspace,
// at a text prompt of the test door and at Super Slambo's hold prompt; no
// hold is played, nothing stray is echoed, DEL erases. The caller's screen
// is read back through a terminal that is not ours (libvterm). On a telnet
// call's raw socket (DOOR32.SYS comm type 2) the client's telnet commands
// between the keys are dropped and a 255 on the screen goes out doubled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/pty-caller.h"
#include "support/terminal-model.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

using namespace std::string_literals;

// Keys of an xterm-like terminal, of PuTTY's keyboards and the Linux
// console, and of SyncTERM-like BBS terminals (in DOORWAY mode too).
const std::vector<std::string> kKeys = {
    "\x1b[A",   // Up
    "\x1b[B",   // Down
    "\x1b[C",   // Right
    "\x1b[D",   // Left
    "\x1b[H",   // Home
    "\x1b[F",   // End (xterm)
    "\x1b[K",   // End (BBS terminals)
    "\x1b[4~",  // End (vt220)
    "\x1bOP",   // F1 (xterm)
    "\x1b[11~", // F1 (vt220)
    "\x1bOA",   // Up in application mode
    "\x1bh",    // Alt-H
    "\x1b[[A",  // F1-F5 of the Linux console and PuTTY's Linux keyboard
    "\x1b[[B",
    "\x1b[[C",
    "\x1b[[D",
    "\x1b[[E",
    "\x1b[M",   // F1 (PuTTY's SCO keyboard)
    "\x1bOT",   // F5 (PuTTY's VT100+ keyboard)
    "\x1b[V",   // Page Up (BBS terminals)
    "\0H"s,     // DOORWAY Up, Left, F1, F7, Alt-X, Alt-A: 0 and the scan code
    "\0K"s,
    "\0;"s,
    "\0A"s,
    "\0-"s,
    "\0\x1e"s,
};

std::string AllKeys() {
  std::string keys;
  for (const std::string& key : kKeys) keys += key;
  return keys;
}

const std::string kDel = "\x7f";

class CallerKeysEndToEnd : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
};

TEST_F(CallerKeysEndToEnd, KeySequencesAndDelAtATextPrompt) {
  scratch.Write("DOOR.SYS", FixtureBytes("core/DOOR.SYS"));
  DoorProcess door(TestDoorLaunch(scratch, "DOOR.SYS"));
  PtyEnd& line = door.caller();
  ASSERT_TRUE(line.WaitFor("\x1b[6n")) << line.Output();
  line.Send("\x1b[12;40R");
  ASSERT_TRUE(line.WaitFor("Your name: ")) << line.Output();
  // Each key its own write, as a caller presses them.
  line.Send("J");
  for (const std::string& key : kKeys) {
    line.Send(key);
    line.Drain(0.02);
  }
  // Enter as telnet sends it (CR NUL): the 0 is no DOORWAY key that would
  // swallow the answer after it.
  line.Send("o" + AllKeys() + "x" + kDel + "e" + kDel + kDel + kDel + "Joe\r\0"s);
  ASSERT_TRUE(line.WaitFor("Leave with (Y/N/G): ")) << line.Output();
  TerminalModel screen(25, 80);
  screen.Feed(line.Output());
  EXPECT_EQ(screen.Row(2), "Your name: Joe") << screen.All();
  EXPECT_EQ(screen.Row(3), "Hello, Joe") << screen.All();
  line.Send("N");
  EXPECT_EQ(door.WaitExit(), 0) << door.Stderr() << line.Output();
}

// DOOR.SYS for a remote ANSI caller on COM1.
std::string DoorSys() {
  std::vector<std::string> lines = SplitTextLines(FixtureBytes("core/DOOR.SYS"));
  lines[19] = "GR";
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

TEST_F(CallerKeysEndToEnd, KeySequencesAndDelAtTheHoldPromptPlayNoHold) {
  DoorProcess door(SlamboLaunch(scratch, DoorSys()));
  PtyEnd& line = door.caller();
  auto answer = [&](const std::string& prompt, const std::string& keys) {
    bool asked = line.WaitFor(prompt, 15);
    line.Mark();
    line.Send(keys);
    return asked;
  };
  ASSERT_TRUE(line.WaitFor("\x1b[6n")) << line.Output();
  line.Send("\x1b[1;1R");
  ASSERT_TRUE(answer("> to Exit", " ")) << line.Output();
  ASSERT_TRUE(answer("Do you need instructions? (Y/N/<Q>uit) ", "n"));
  ASSERT_TRUE(answer("Does your TERM program receive ANSI Music? <y/N> : ", "n"));
  ASSERT_TRUE(answer("Would you like an ALIAS? (y/N) ", "n"));
  ASSERT_TRUE(answer("What is your age : ", "\r"));
  ASSERT_TRUE(answer("What is your weight : ", "\r"));
  ASSERT_TRUE(answer("What is your height : ", "\r"));
  const std::string prompt = "Choose your hold (1 - I, <Q>uit, <X>Goodbye, <R>edraw) : ";
  ASSERT_TRUE(line.WaitFor(prompt, 15)) << line.Output();
  line.Mark();
  for (const std::string& key : kKeys) {
    line.Send(key);
    line.Drain(0.02);
  }
  line.Send(AllKeys() + kDel + kDel);
  line.Drain(0.5);
  EXPECT_EQ(line.SinceMark().find("You chose"), std::string::npos) << "no hold played";
  EXPECT_EQ(line.SinceMark().find("Choose your hold"), std::string::npos) << "the prompt is not asked again";
  TerminalModel screen(25, 80, false);  // the caller's terminal takes the PC's bytes
  screen.Feed(line.Output());
  EXPECT_EQ(screen.Text(18, 2, 1 + int(prompt.size())), prompt) << screen.All();
  EXPECT_EQ(screen.CursorRow(), 18);
  EXPECT_EQ(screen.CursorCol(), int(2 + prompt.size())) << "nothing echoed after the prompt";
  // A hold key still plays its hold.
  line.Send("1");
  EXPECT_TRUE(line.WaitFor("You chose \"The Claw\"", 10)) << line.SinceMark();
  EXPECT_EQ(line.SinceMark().find("You chose"), line.SinceMark().find("You chose \"The Claw\""))
      << "the first hold played is the one typed";
}

// At the title, "E" leaves the door: no key whose sequence ends in an E
// (Linux F5, ESC [ [ E) or holds one (DOORWAY 0 E) leaves, nor any other key.
TEST_F(CallerKeysEndToEnd, KeysAtTheTitleNeitherLeaveNorGoOn) {
  DoorProcess door(SlamboLaunch(scratch, DoorSys()));
  PtyEnd& line = door.caller();
  ASSERT_TRUE(line.WaitFor("\x1b[6n")) << line.Output();
  line.Send("\x1b[1;1R");
  ASSERT_TRUE(line.WaitFor("> to Exit", 15)) << line.Output();
  line.Mark();
  for (const std::string& key : kKeys) {
    line.Send(key);
    line.Drain(0.02);
  }
  line.Send(AllKeys() + "\0E"s + "\x1b[[E");
  line.Drain(0.5);
  EXPECT_EQ(line.SinceMark(), "") << "the title stands, nothing echoed";
  TerminalModel screen(25, 80, false);
  screen.Feed(line.Output());
  EXPECT_NE(screen.All().find("> to Exit"), std::string::npos) << screen.All();
  // The door still waits at the title: a key goes on to the next question.
  line.Send(" ");
  ASSERT_TRUE(line.WaitFor("Do you need instructions? (Y/N/<Q>uit) ", 15)) << line.SinceMark();
  line.Send("q");
  EXPECT_EQ(door.WaitExit(), 0) << door.Stderr();
}

// DOOR32.SYS of a BBS that hands over the telnet call's socket as handle 5.
std::string Door32SysWithSocket() {
  return CrLfJoined({"2", "5", "38400", "Harbor BBS 1.0", "7", "Joe Caller", "Joey", "50", "45", "1", "3"});
}

TEST_F(CallerKeysEndToEnd, TelnetCommandsOnASocketAreDroppedAnd255IsSentDoubled) {
  // A BBS name with a 255 in it (the PC's no-break space) reaches the
  // caller in the farewell.
  scratch.Write("DOOR32.SYS", Door32SysWithSocket());
  DoorLaunch launch = TestDoorLaunch(scratch, "DOOR32.SYS");
  scratch.Write("slambo.cfg", CrLfJoined({"DOOR32.SYS", "Harbor\xff" "BBS", "Jane", "Doe"}));
  launch.line = DoorLaunch::Line::Socket;
  launch.socketFd = 5;
  DoorProcess door(launch);
  PtyEnd& line = door.caller();
  const std::string IAC = "\xff"s;
  ASSERT_TRUE(line.WaitFor("\x1b[6n")) << line.Output();
  // The client's negotiations come between the probe's reply and the keys.
  line.Send(IAC + "\xfb\x18"s + "\x1b[12;40R" + IAC + "\xfd\x03"s);
  ASSERT_TRUE(line.WaitFor("Your name: ")) << line.Output();
  line.Send("J" + IAC + "\xfb\x01"s + "o" + IAC + "\xfa\x1f\x00\x50\x00\x18"s + IAC + "\xf0"s + "e" +
            IAC + "\xf1"s + IAC + "\xfe\x22"s + "\r");
  ASSERT_TRUE(line.WaitFor("Leave with (Y/N/G): ")) << line.Output();
  TerminalModel screen(25, 80, false);
  screen.Feed(line.Output());
  EXPECT_EQ(screen.Row(2), "Your name: Joe") << screen.All();
  EXPECT_EQ(screen.Row(3), "Hello, Joe") << screen.All();
  line.Mark();
  line.Send("Y");
  ASSERT_TRUE(line.WaitFor(" reloads.")) << line.Output();
  EXPECT_EQ(door.WaitExit(), 0) << door.Stderr();
  std::string farewell = line.SinceMark();
  EXPECT_NE(farewell.find("Harbor\xff\xff" "BBS"), std::string::npos) << farewell;
  // Every 255 the door sent is doubled (each run of them is even), so that
  // the caller's client shows each one and takes none for a command.
  const std::string& all = line.Output();
  for (size_t at = all.find('\xff'); at != std::string::npos;) {
    size_t end = all.find_first_not_of('\xff', at);
    if (end == std::string::npos) end = all.size();
    EXPECT_EQ((end - at) % 2, 0u) << "a lone 255 at " << at;
    at = all.find('\xff', end);
  }
}

}  // namespace
