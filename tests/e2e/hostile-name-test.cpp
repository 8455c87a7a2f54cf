// A caller whose name, as the BBS's drop file gives it, holds ESC and other
// control bytes plays a whole game; the next caller is shown the list of
// champions. Every file that later callers see holds the name with "?" for
// each control byte, the next caller's terminal shows it as text, and the
// drop file goes back to the BBS as it was read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vantor/platform.h>

#include "support/game-caller.h"
#include "support/pty-caller.h"
#include "support/terminal-model.h"
#include "support/test-door-launch.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

// Clears the screen, paints red and rings, if it reached a terminal as it is.
const std::string kHostileName = "\x1b[2J\x1b[31mEvil\x07 Kn\x82vel";
// The same as the lists hold it (upper-cased there).
const std::string kListedName = "?[2J?[31MEVIL? KN\x82VEL";

// The bytes of `text` below 32 other than the line ends and the form feed
// a list's header starts with, after the file's own ANSI sequences are
// taken out.
std::string ControlBytes(std::string text) {
  for (const char* own : {"\x1b[2J", "\x1b[1;37m", "\x1b[1;34m", "\x1b[1;36m", "\x1b[1;33m"}) {
    for (size_t at; (at = text.find(own)) != std::string::npos;) text.erase(at, std::string(own).size());
  }
  std::string found;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && c != '\r' && c != '\n' && c != '\f') || byte == 127) found += c;
  }
  return found;
}

TEST(HostileNameTest, ControlBytesOfANameNeverReachTheNextCaller) {
  ScratchDirectory scratch;
  const std::string doorSys = CrLfJoined(DoorSysLines({{10, kHostileName}}));
  {
    DoorProcess door(SlamboLaunch(scratch, doorSys));
    ASSERT_EQ(PlayWholeGame(door.caller(), false), "") << door.caller().SinceMark();
    ASSERT_EQ(door.WaitExit(), 0) << door.Stderr();
  }
  struct Case {
    int line;
    const char* file;
    std::string name;  // as the file holds it
  };
  const Case cases[] = {
      {__LINE__, "CHAMPS.ANS", kListedName},
      {__LINE__, "CHAMPS.ASC", kListedName},
      {__LINE__, "SLAMBO.LOG", "\"?[2J?[31mEvil? Kn\x82vel\",1,"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.file);
    std::string text = scratch.Read(row.file);
    EXPECT_EQ(ControlBytes(text), "");
    EXPECT_NE(text.find(row.name), std::string::npos) << text;
  }
  const std::string champion = scratch.Read("LASTCHMP.DAT");
  EXPECT_EQ(ControlBytes(champion), "") << "the champion, whoever won";
  EXPECT_TRUE(champion == "?[2J?[31mEvil? Kn\x82vel\r\n" || champion.find('?') == std::string::npos)
      << champion;
  EXPECT_EQ(SplitTextLines(scratch.Read("DOOR.SYS"))[9], kHostileName) << "written back as read";

  // The next caller asks for the list and sees the name as text, in the
  // list's own colour.
  DoorProcess next(SlamboLaunch(scratch, CrLfJoined(DoorSysLines())));
  std::string shown;
  ASSERT_EQ(PlayWholeGame(next.caller(), true, &shown), "") << next.caller().SinceMark();
  EXPECT_EQ(next.WaitExit(), 0) << next.Stderr();
  TerminalModel screen(25, 80, false);
  screen.Feed(shown);
  EXPECT_TRUE(screen.Shows("?[2J?[31MEVIL? KN")) << screen.All();
  EXPECT_TRUE(screen.Shows(" defeated ")) << screen.All();
  for (int row = 1; row <= screen.rows(); ++row) {
    size_t col = screen.Row(row).find("EVIL?");
    if (col != std::string::npos) {
      EXPECT_EQ(screen.PcAttribute(row, int(col) + 1) & 0x0f, 15) << "not painted red, row " << row;
    }
  }
}

}  // namespace
