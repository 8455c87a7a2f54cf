// The sysop's terminal: code page 437 as UTF-8, the renderer sending only
// what changed, raw mode and its undoing, keys read from the terminal, and
// the sysop's shell. The terminal is a pty whose master the test reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include <vantor/platform.h>
#include <vantor/testing.h>

#include "platform/platform-internal.h"
#include "support/terminal-model.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

using namespace std::string_literals;

// The length of the UTF-8 sequence at the start of `text`, 0 when invalid.
size_t Utf8SequenceLength(const std::string& text) {
  if (text.empty()) return 0;
  unsigned char lead = static_cast<unsigned char>(text[0]);
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) return 0;
  }
  if (length == 2 && lead < 0xc2) return 0;  // overlong
  return length;
}

TEST(Cp437Test, AllCodesAreDistinctValidUtf8Characters) {
  std::set<std::string> seen;
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    std::string glyph = Cp437ToUtf8(uint8_t(code));
    EXPECT_EQ(Utf8SequenceLength(glyph), glyph.size()) << "one valid character";
    EXPECT_TRUE(seen.insert(glyph).second) << "distinct";
    if (code < 32 || code == 127) {
      EXPECT_GE(static_cast<unsigned char>(glyph[0]), 0x80) << "a control code shows as a glyph";
    }
  }
  EXPECT_EQ(Cp437ToUtf8(0), " ") << "0 is a blank";

  struct Spot {
    int line;
    uint8_t code;
    std::string utf8;
  };
  const Spot spots[] = {
      {__LINE__, 1, "☺"},   {__LINE__, 3, "♥"},   {__LINE__, 15, "☼"},  {__LINE__, 24, "↑"},
      {__LINE__, 27, "←"},  {__LINE__, 31, "▼"},  {__LINE__, 'A', "A"}, {__LINE__, 127, "⌂"},
      {__LINE__, 128, "Ç"}, {__LINE__, 176, "░"}, {__LINE__, 196, "─"}, {__LINE__, 201, "╔"},
      {__LINE__, 219, "█"}, {__LINE__, 225, "ß"}, {__LINE__, 227, "π"}, {__LINE__, 254, "■"},
      {__LINE__, 255, "\u00a0"},
  };
  for (const Spot& row : spots) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    EXPECT_EQ(Cp437ToUtf8(row.code), row.utf8);
  }
}

// The sysop's terminal on a pty named by VANTOR_CONSOLE.
class ConsoleTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    int slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master_, &slave, name, nullptr, nullptr), 0);
    slave_ = slave;
    tcgetattr(slave_, &original_);
    setenv("VANTOR_CONSOLE", name, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
  }
  void TearDown() override {
    ConsoleClose();
    unsetenv("VANTOR_CONSOLE");
    unsetenv("LC_ALL");
    close(master_);
    close(slave_);
  }
  // What the terminal received, until it stays quiet for a moment.
  std::string Received() { return ReadUntilQuiet(master_, 100); }
  // Draws a frame while the terminal reads it (a whole frame of many
  // colours is more than a pty holds), and gives what it received.
  std::string Rendered() {
    std::string received;
    std::thread reader([&] { received = ReadUntilQuiet(master_, 100); });
    ConsoleRender();
    reader.join();
    return received;
  }
  termios SlaveMode() const {
    termios mode{};
    tcgetattr(slave_, &mode);
    return mode;
  }
  int master_ = -1;
  int slave_ = -1;
  termios original_{};
};

TEST_F(ConsoleTerminalTest, TheFirstFrameDrawsAllThenOnlyChangesAreSent) {
  ASSERT_TRUE(ConsoleOpen(false));
  EXPECT_TRUE(ConsoleActive());
  ScreenSetColor(14, 1);
  ScreenPrint("Hi\xdb");
  ConsoleRender();
  std::string first = Received();
  EXPECT_NE(first.find("\x1b[0;93;44mHi█"), std::string::npos) << "yellow on blue, CP437 as UTF-8";
  EXPECT_GT(first.size(), size_t(kScreenRows * kScreenCols)) << "every cell is drawn";
  EXPECT_EQ(first.substr(first.size() - 12), "\x1b[1;4H\x1b[?25h") << "the cursor where the screen's is";

  ConsoleRender();
  EXPECT_EQ(Received(), "") << "nothing changed, nothing sent";

  ScreenWriteCell(10, 20, 'Z', 0x8c);  // blinking bright red
  ScreenWriteCell(10, 21, 3, 0x8c);
  ConsoleRender();
  EXPECT_EQ(Received(), "\x1b[?25l\x1b[10;20H\x1b[0;5;91;40mZ♥\x1b[1;4H\x1b[?25h");

  ScreenShowCursor(false);
  ScreenMoveCursor(5, 6);
  ConsoleRender();
  EXPECT_EQ(Received(), "\x1b[5;6H\x1b[?25l");
}

// A terminal without a delayed wrap (as SyncTERM draws it): a glyph in the
// last column moves the cursor on at once, and on the last row that
// scrolls. Enough of one to judge the frame's last row.
class ImmediateWrapTerminal {
 public:
  ImmediateWrapTerminal() { Clear(); }
  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
        std::string params = bytes.substr(i + 2, end - i - 2);
        Control(end < bytes.size() ? bytes[end] : 0, params);
        i = end;
      } else if ((c & 0xc0) != 0x80) {  // one glyph per character, UTF-8 or not
        cells_[row_][col_] = c < 0x80 ? char(c) : '?';
        if (++col_ == kScreenCols) {
          col_ = 0;
          if (++row_ == kScreenRows) {
            for (int r = 1; r < kScreenRows; ++r) cells_[r - 1] = cells_[r];
            cells_[kScreenRows - 1] = std::string(kScreenCols, ' ');
            row_ = kScreenRows - 1;
            ++scrolls_;
          }
        }
      }
    }
  }
  std::string Row(int row) const { return cells_[row - 1]; }
  int scrolls() const { return scrolls_; }

 private:
  void Clear() {
    for (std::string& row : cells_) row = std::string(kScreenCols, ' ');
  }
  void Control(char final, const std::string& params) {
    if (final == 'H') {
      size_t semicolon = params.find(';');
      row_ = std::atoi(params.c_str()) - 1;
      col_ = semicolon == std::string::npos ? 0 : std::atoi(params.c_str() + semicolon + 1) - 1;
    } else if (final == '@') {  // insert one blank, the rest of the row moves right
      cells_[row_].insert(size_t(col_), 1, ' ');
      cells_[row_].resize(kScreenCols);
    } else if (final == 'J') {
      Clear();
    }
  }
  std::string cells_[kScreenRows];
  int row_ = 0;
  int col_ = 0;
  int scrolls_ = 0;
};

// The bottom-right cell is drawn without scrolling such a terminal, and both
// of the last two cells show what the screen holds.
TEST_F(ConsoleTerminalTest, TheLastCellNeverScrollsATerminalThatWrapsAtOnce) {
  ASSERT_TRUE(ConsoleOpen(false));
  ScreenWriteCell(1, 1, 'T', 7);
  ScreenWriteCell(kScreenRows, kScreenCols - 1, 'Y', 0x1f);
  ScreenWriteCell(kScreenRows, kScreenCols, 'Z', 0x4e);
  ConsoleRender();
  ImmediateWrapTerminal model;
  model.Feed(Received());
  EXPECT_EQ(model.scrolls(), 0);
  EXPECT_EQ(model.Row(1)[0], 'T');
  EXPECT_EQ(model.Row(kScreenRows).substr(kScreenCols - 2), "YZ");

  ScreenWriteCell(kScreenRows, kScreenCols, 'W', 0x4e);  // only the last cell changes
  ConsoleRender();
  model.Feed(Received());
  EXPECT_EQ(model.scrolls(), 0);
  EXPECT_EQ(model.Row(1)[0], 'T');
  EXPECT_EQ(model.Row(kScreenRows).substr(kScreenCols - 2), "YW");
}

// A sysop's terminal that reads nothing (a frozen ssh session): the door
// goes on, and once the terminal reads again it gets the whole screen. Run
// in a child with an alarm, so that a renderer that blocks fails the test
// instead of hanging it.
TEST_F(ConsoleTerminalTest, ATerminalThatTakesNothingNeverStopsTheDoor) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);
    if (!ConsoleOpen(false)) _exit(3);
    for (int frame = 0; frame < 200; ++frame) {  // far more than the pty buffers
      for (int row = 1; row <= kScreenRows; ++row) {
        for (int col = 1; col <= kScreenCols; ++col) {
          ScreenWriteCell(row, col, uint8_t('A' + frame % 2), uint8_t(1 + frame % 15));
        }
      }
      ConsoleRender();
    }
    ScreenWriteCell(1, 1, 'Z', 7);
    Received();  // the terminal reads again
    ConsoleRender();
    std::string redrawn = Received();
    bool whole = redrawn.find("[2J") != std::string::npos && redrawn.find('Z') != std::string::npos &&
                 redrawn.size() > size_t(kScreenRows * kScreenCols);
    _exit(whole ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the renderer blocked (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the screen was not drawn whole once the terminal read again";
}

// What stderr gets while `body` runs.
std::string StderrOf(const std::function<void()>& body) { return OutputOf(STDERR_FILENO, body); }

// Frames, a block, a shade, an accented letter and a control code's glyph.
const std::string kPcGlyphs = "\xc9\xcd\xbb\xdb\xb0\x82\x01";

enum class Drawn { Utf8, Ascii, Cp437 };

// A door started without a locale (LANG=C, a BBS run as a service) is told
// the terminal's character set by VANTOR_CHARSET in any letter case; an
// unknown value is named once on stderr and the locale decides, as it does
// without the setting: UTF-8, or the nearest ASCII.
TEST_F(ConsoleTerminalTest, VantorCharsetOrTheLocaleNamesTheTerminalsCharacterSet) {
  const struct {
    int line;
    const char* locale;
    const char* charset;  // nullptr: unset
    Drawn drawn;
    bool named;           // said on stderr
  } rows[] = {
      {__LINE__, "C", "utf8", Drawn::Utf8, false},
      {__LINE__, "C", "UTF8", Drawn::Utf8, false},
      {__LINE__, "C", "utf-8", Drawn::Utf8, false},
      {__LINE__, "C", "UTF-8", Drawn::Utf8, false},
      {__LINE__, "C", "Utf-8", Drawn::Utf8, false},
      {__LINE__, "C", "cp437", Drawn::Cp437, false},
      {__LINE__, "C", "CP437", Drawn::Cp437, false},
      {__LINE__, "C", "ascii", Drawn::Ascii, false},
      {__LINE__, "C", "ASCII", Drawn::Ascii, false},
      {__LINE__, "C", "AsCiI", Drawn::Ascii, false},
      {__LINE__, "C.UTF-8", "ascii", Drawn::Ascii, false},  // the setting wins over the locale
      {__LINE__, "C.UTF-8", "cp437", Drawn::Cp437, false},
      {__LINE__, "C", nullptr, Drawn::Ascii, false},        // no UTF-8 locale: ASCII
      {__LINE__, "C.UTF-8", nullptr, Drawn::Utf8, false},
      {__LINE__, "C", "latin1", Drawn::Ascii, true},        // unknown: the locale decides
      {__LINE__, "C.UTF-8", "vt100", Drawn::Utf8, false},   // and is named once a run only
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line);
    setenv("LC_ALL", row.locale, 1);
    if (row.charset != nullptr) {
      setenv("VANTOR_CHARSET", row.charset, 1);
    } else {
      unsetenv("VANTOR_CHARSET");
    }
    bool opened = false;
    std::string said = StderrOf([&] { opened = ConsoleOpen(false); });
    ASSERT_TRUE(opened);
    if (row.named) {
      EXPECT_EQ(said, ProgramName() + ": VANTOR_CHARSET=latin1 is none of utf8, utf-8, cp437, ascii; the "
                      "locale decides\n");
    } else {
      EXPECT_EQ(said, "");
    }
    ScreenPrint(kPcGlyphs);
    ConsoleRender();
    std::string sent = Received();
    TerminalModel terminal(25, 80);
    terminal.Feed(sent);
    switch (row.drawn) {
      case Drawn::Utf8:
        EXPECT_EQ(terminal.Row(1), "╔═╗█░é☺");
        break;
      case Drawn::Ascii:
        EXPECT_EQ(terminal.Row(1), "+-+##e@");
        for (char c : sent) EXPECT_LT(uint8_t(c), 0x80) << "ASCII alone";
        break;
      case Drawn::Cp437:
        // A terminal with the PC's own font: its bytes as they are.
        EXPECT_NE(sent.find("\xc9\xcd\xbb\xdb\xb0\x82@"), std::string::npos);
        EXPECT_EQ(sent.find("╔"), std::string::npos);
        break;
    }
    EXPECT_EQ(sent.find('\x01'), std::string::npos) << "no control codes reach the terminal";
    ConsoleClose();
    Received();
    ResetLocalScreen();
  }
  unsetenv("VANTOR_CHARSET");
}

// On a terminal of ASCII alone every frame and block character of the PC
// stands as the ASCII that keeps a drawing's shape: a line that only runs
// up and down is "|", one that only runs across is "-", every corner, tee
// and cross is "+", and shades and blocks are "#". The match screen's sides
// (0xBA) are columns of "|". Drawn through the renderer onto a terminal
// model, and through the text of a program's own output (QUIPVT's).
TEST_F(ConsoleTerminalTest, UnderAsciiEveryFrameAndBlockCharacterKeepsTheDrawingsShape) {
  const struct {
    int line;
    uint8_t code;
    const char* glyph;  // the PC's glyph, for the reader
    char ascii;
  } rows[] = {
      {__LINE__, 0xB0, "░", '#'}, {__LINE__, 0xB1, "▒", '#'}, {__LINE__, 0xB2, "▓", '#'},  // shades
      {__LINE__, 0xB3, "│", '|'}, {__LINE__, 0xB4, "┤", '+'}, {__LINE__, 0xB5, "╡", '+'},
      {__LINE__, 0xB6, "╢", '+'}, {__LINE__, 0xB7, "╖", '+'}, {__LINE__, 0xB8, "╕", '+'},
      {__LINE__, 0xB9, "╣", '+'},  // a tee, not a side
      {__LINE__, 0xBA, "║", '|'},  // the double side of the match screen
      {__LINE__, 0xBB, "╗", '+'}, {__LINE__, 0xBC, "╝", '+'}, {__LINE__, 0xBD, "╜", '+'},
      {__LINE__, 0xBE, "╛", '+'}, {__LINE__, 0xBF, "┐", '+'}, {__LINE__, 0xC0, "└", '+'},
      {__LINE__, 0xC1, "┴", '+'}, {__LINE__, 0xC2, "┬", '+'}, {__LINE__, 0xC3, "├", '+'},
      {__LINE__, 0xC4, "─", '-'},  // single across
      {__LINE__, 0xC5, "┼", '+'}, {__LINE__, 0xC6, "╞", '+'}, {__LINE__, 0xC7, "╟", '+'},
      {__LINE__, 0xC8, "╚", '+'}, {__LINE__, 0xC9, "╔", '+'}, {__LINE__, 0xCA, "╩", '+'},
      {__LINE__, 0xCB, "╦", '+'}, {__LINE__, 0xCC, "╠", '+'},
      {__LINE__, 0xCD, "═", '-'},  // double across
      {__LINE__, 0xCE, "╬", '+'}, {__LINE__, 0xCF, "╧", '+'}, {__LINE__, 0xD0, "╨", '+'},
      {__LINE__, 0xD1, "╤", '+'}, {__LINE__, 0xD2, "╥", '+'}, {__LINE__, 0xD3, "╙", '+'},
      {__LINE__, 0xD4, "╘", '+'}, {__LINE__, 0xD5, "╒", '+'}, {__LINE__, 0xD6, "╓", '+'},
      {__LINE__, 0xD7, "╫", '+'}, {__LINE__, 0xD8, "╪", '+'}, {__LINE__, 0xD9, "┘", '+'},
      {__LINE__, 0xDA, "┌", '+'},
      {__LINE__, 0xDB, "█", '#'}, {__LINE__, 0xDC, "▄", '#'}, {__LINE__, 0xDD, "▌", '#'},  // blocks
      {__LINE__, 0xDE, "▐", '#'}, {__LINE__, 0xDF, "▀", '#'},
  };
  setenv("VANTOR_CHARSET", "ascii", 1);
  ASSERT_TRUE(ConsoleOpen(false));
  for (size_t i = 0; i < std::size(rows); ++i) ScreenWriteCell(1, int(i) + 1, rows[i].code, 7);
  ConsoleRender();
  TerminalModel terminal(25, 80);
  terminal.Feed(Received());
  ConsoleClose();
  unsetenv("VANTOR_CHARSET");
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& row = rows[i];
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.glyph << ")");
    EXPECT_EQ(row.glyph, Cp437ToUtf8(row.code)) << "the table names the PC's glyph";
    EXPECT_EQ(terminal.Char(1, int(i) + 1), uint32_t(row.ascii));
    EXPECT_EQ(CharsetText(Charset::Ascii, std::string(1, char(row.code))), std::string(1, row.ascii));
  }
}

// Gives the terminal a size, as a terminal window does.
void SetTerminalSize(int fd, int rows, int cols) {
  winsize size{};
  size.ws_row = uint16_t(rows);
  size.ws_col = uint16_t(cols);
  ioctl(fd, TIOCSWINSZ, &size);
}

// A local screen where every cell tells its place: letters, PC glyphs and
// a colour per cell; the status rows have their own.
void FillScreenWithAPattern() {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      uint8_t ch = row > 23 ? uint8_t("0123456789"[col % 10]) : uint8_t('A' + (row * 3 + col) % 26);
      if (col % 9 == 0) ch = uint8_t(0xb0 + row % 48);  // frames, shades, blocks
      uint8_t attr = uint8_t(1 + (row + col) % 15 + ((row % 8) << 4));
      ScreenWriteCell(row, col, ch, attr);
    }
  }
}

// Scribbles over the whole of a terminal model, as a terminal that reflows
// its lines on a resize, or another program, would.
void Scribble(TerminalModel& terminal) {
  std::string scribble = "\x1b[0;35;42m";
  for (int row = 1; row <= terminal.rows(); ++row) {
    scribble += "\x1b[" + std::to_string(row) + ";1H" + std::string(size_t(terminal.cols()), '%');
  }
  terminal.Feed(scribble + "\x1b[0m");
}

// The terminal shows the local screen's cells that fit, in their colours,
// at its top left, and nothing outside them; a model larger than the
// terminal shows whatever would have been drawn past its edge or wrapped.
testing::AssertionResult ShowsTheScreenAndNothingElse(const TerminalModel& terminal,
                                                      const TerminalModel& larger) {
  for (int row = 1; row <= terminal.rows(); ++row) {
    for (int col = 1; col <= terminal.cols(); ++col) {
      uint32_t shown = terminal.Char(row, col);
      std::string glyph = shown == 0 ? " " : Utf8(shown);
      bool inside = row <= kScreenRows && col <= kScreenCols;
      Cell cell = ScreenReadCell(row, col);
      std::string wanted = inside ? Cp437ToUtf8(cell.ch) : " ";
      if (glyph != wanted) {
        return testing::AssertionFailure() << "row " << row << " col " << col << " shows \"" << glyph
                                           << "\", not \"" << wanted << "\"\n" << terminal.All();
      }
      if (inside && terminal.Attribute(row, col) != cell.attr) {
        return testing::AssertionFailure() << "row " << row << " col " << col << " in colours "
                                           << terminal.Attribute(row, col) << ", not " << int(cell.attr);
      }
    }
  }
  for (int row = 1; row <= larger.rows(); ++row) {
    for (int col = 1; col <= larger.cols(); ++col) {
      if (row <= terminal.rows() && col <= terminal.cols()) continue;
      // The terminal's last cell is drawn by inserting a blank before it,
      // which on the larger model pushes the old last cell one further.
      if (row == terminal.rows() && col == terminal.cols() + 1) continue;
      uint32_t shown = larger.Char(row, col);
      if (shown != 0 && shown != ' ') {
        return testing::AssertionFailure() << "drawn outside the terminal at row " << row << " col "
                                           << col << "\n" << larger.All();
      }
    }
  }
  if (terminal.ScrolledLines() != 0 || larger.ScrolledLines() != 0) {
    return testing::AssertionFailure() << "the terminal scrolled";
  }
  return testing::AssertionSuccess();
}

// The sysop's terminal at the sizes sysops have (80 x 24 of xterm, PuTTY
// and ssh; the PC's 80 x 25; a larger window; a narrow one), resized from
// one to the next: each frame shows what fits and nothing past the edge,
// and a new size or SIGWINCH repaints everything, whatever the terminal
// made of its old picture.
TEST_F(ConsoleTerminalTest, ShowsWhatFitsAndRepaintsInFullOnAResize) {
  InstallSignalHandlers();
  const struct {
    int line;
    int rows, cols;
    bool signal;  // SIGWINCH tells of it (else the frame finds it)
  } sizes[] = {
      {__LINE__, 24, 80, false},  // the first frame
      {__LINE__, 25, 80, true},
      {__LINE__, 30, 100, true},
      {__LINE__, 24, 80, true},
      {__LINE__, 20, 60, false},  // rows 1-20 only, cut at column 60
      {__LINE__, 24, 80, true},
      {__LINE__, 24, 80, true},   // no new size (tmux attached again): repainted all the same
  };
  SetTerminalSize(master_, sizes[0].rows, sizes[0].cols);
  ASSERT_TRUE(ConsoleOpen(false));
  FillScreenWithAPattern();
  TerminalModel terminal(sizes[0].rows, sizes[0].cols);
  TerminalModel larger(sizes[0].rows + 6, sizes[0].cols + 6);
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << "row of line " << size.line << ": " << size.cols << " x " << size.rows);
    SetTerminalSize(master_, size.rows, size.cols);
    terminal.Resize(size.rows, size.cols);
    larger.Resize(size.rows + 6, size.cols + 6);
    if (size.line != sizes[0].line) {
      Scribble(terminal);
      Scribble(larger);
      larger.Feed("\x1b[2J");  // outside the terminal is the test's, and blank
    }
    if (size.signal) raise(SIGWINCH);
    std::string sent = Rendered();
    terminal.Feed(sent);
    larger.Feed(sent);
    EXPECT_TRUE(ShowsTheScreenAndNothingElse(terminal, larger));
    // A change after the repaint is sent alone, and lands where it belongs.
    ScreenWriteCell(2, 3, 0xc9, 0x1e);
    ScreenWriteCell(kScreenRows, kScreenCols, 'Z', 0x4f);
    std::string change = Rendered();
    EXPECT_LT(change.size(), 80u) << "only the change";
    terminal.Feed(change);
    larger.Feed(change);
    EXPECT_TRUE(ShowsTheScreenAndNothingElse(terminal, larger));
    FillScreenWithAPattern();
    std::string back = Rendered();
    terminal.Feed(back);
    larger.Feed(back);
  }
  // The cursor waits inside the terminal even when the screen's is below it.
  ScreenMoveCursor(25, 80);
  terminal.Feed(Rendered());
  EXPECT_EQ(terminal.CursorRow(), 24);
  EXPECT_EQ(terminal.CursorCol(), 80);
}

// Once a run, when the door gives the terminal up, a sysop whose terminal
// was smaller than 80 x 25 is told that one of that size shows it all.
TEST_F(ConsoleTerminalTest, ASmallTerminalIsToldOnceThatEightyByTwentyFiveShowsAll) {
  const std::string note = "This terminal is 80 x 24: one of 80 x 25 shows all of the door's screen.";
  SetTerminalSize(master_, 24, 80);
  ASSERT_TRUE(ConsoleOpen(false));
  ConsoleRender();
  std::string first = Received();
  EXPECT_EQ(first.find("This terminal"), std::string::npos) << "not over the picture";
  ConsoleClose();
  TerminalModel terminal(24, 80);
  terminal.Feed(first + Received());
  EXPECT_EQ(terminal.Row(24), "") << terminal.All();
  EXPECT_EQ(terminal.Row(23), note) << terminal.All();
  ASSERT_TRUE(ConsoleOpen(false));
  ConsoleRender();
  ConsoleClose();
  EXPECT_EQ(Received().find("This terminal"), std::string::npos) << "said once";
}

TEST_F(ConsoleTerminalTest, RawModeIsUndoneOnCloseAndWhileSuspended) {
  ASSERT_TRUE(ConsoleOpen(false));
  termios raw = SlaveMode();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
  ScreenPrint("kept");
  ConsoleRender();
  Received();
  EXPECT_EQ(fcntl(ConsoleOutputFd(), F_GETFL) & O_NONBLOCK, 0) << "the shell gets a blocking terminal";

  ConsoleSuspend();
  EXPECT_EQ(SlaveMode().c_lflag, original_.c_lflag);
  EXPECT_EQ(ConsoleInputFd(), -1) << "keys are the shell's meanwhile";
  EXPECT_NE(Received().find("\x1b[2J"), std::string::npos) << "the screen is handed over clear";
  ConsoleResume();
  EXPECT_EQ(SlaveMode().c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_NE(Received().find("kept"), std::string::npos) << "everything is redrawn";

  ConsoleClose();
  EXPECT_FALSE(ConsoleActive());
  EXPECT_EQ(SlaveMode().c_lflag, original_.c_lflag);
  EXPECT_EQ(SlaveMode().c_iflag, original_.c_iflag);
}

// Every way a door can die gives the sysop's terminal and the caller's tty
// line their modes back: the door is a child on two ptys, and the test
// reads both modes after it is gone.
TEST_F(ConsoleTerminalTest, BothTerminalsGetTheirModesBackOnEveryWayOut) {
  struct WayOut {
    int line;
    const char* rule;
    void (*end)();
    bool bySignal;
  };
  const WayOut cases[] = {
      {__LINE__, "exit without closing anything", [] { std::exit(0); }, false},
      {__LINE__, "a crash", [] { raise(SIGSEGV); }, true},
      {__LINE__, "a bus error", [] { raise(SIGBUS); }, true},
      {__LINE__, "an abort (an uncaught exception)", [] { std::abort(); }, true},
  };
  for (const WayOut& row : cases) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.rule);
    int lineMaster = -1;
    int lineSlave = -1;
    char lineName[256];
    ASSERT_EQ(openpty(&lineMaster, &lineSlave, lineName, nullptr, nullptr), 0);
    termios lineOriginal{};
    tcgetattr(lineSlave, &lineOriginal);
    std::fflush(stdout);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      ResetSerial();
      UseRealClock();
      setenv("VANTOR_COM1", lineName, 1);
      InstallSignalHandlers();
      if (!ConsoleOpen(false)) _exit(3);
      SerialOpen(1, 0, 8, 0, 0, 2);
      termios raw{};
      tcgetattr(slave_, &raw);
      if ((raw.c_lflag & ICANON) != 0) _exit(4);
      row.end();
      _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WIFSIGNALED(status), row.bySignal) << status;
    if (!row.bySignal) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(SlaveMode().c_lflag, original_.c_lflag) << "the sysop's terminal";
    EXPECT_EQ(SlaveMode().c_iflag, original_.c_iflag);
    termios lineAfter{};
    tcgetattr(lineSlave, &lineAfter);
    EXPECT_EQ(lineAfter.c_lflag, lineOriginal.c_lflag) << "the caller's line";
    EXPECT_EQ(lineAfter.c_oflag, lineOriginal.c_oflag);
    EXPECT_NE(Received().find("\x1b[0m\x1b[?25h"), std::string::npos) << "colours reset, cursor shown";
    close(lineMaster);
    close(lineSlave);
  }
}

TEST_F(ConsoleTerminalTest, KeysTypedOnTheTerminalAreDecoded) {
  ASSERT_TRUE(ConsoleOpen(false));
  ASSERT_GE(ConsoleInputFd(), 0);
  std::string typed = "a\x1b[A\x1b[19~\r";
  ASSERT_EQ(write(master_, typed.data(), typed.size()), ssize_t(typed.size()));
  UseRealClock();
  for (int tries = 0; tries < 20 && !KeyboardHasInput(); ++tries) WaitForReadiness(Milliseconds(100));
  UseTestClock(2026, 12, 21, 10 * 3600.0);
  EXPECT_EQ(KeyboardReadKey(), "a");
  EXPECT_EQ(KeyboardReadKey(), "\0H"s);
  EXPECT_EQ(KeyboardReadKey(), "\r");
  EXPECT_EQ(KeyboardTakeTrapped(), TrappedKey::F8);
}

TEST_F(ConsoleTerminalTest, WhichTerminalVantorConsoleNames) {
  setenv("VANTOR_CONSOLE", "none", 1);
  EXPECT_FALSE(ConsoleOpen(false));
  EXPECT_FALSE(ConsoleActive());
  EXPECT_EQ(ConsoleInputFd(), -1);
  setenv("VANTOR_CONSOLE", "stdio", 1);
  EXPECT_FALSE(ConsoleOpen(true)) << "the caller's line is never the sysop's terminal";
  setenv("VANTOR_CONSOLE", "/nonexistent/tty", 1);
  EXPECT_FALSE(ConsoleOpen(false));
  ConsoleRender();  // without a terminal: nothing to do
}

TEST_F(ConsoleTerminalTest, TheShellRunsOnTheSysopsTerminal) {
  EXPECT_EQ(RunShell(), -1) << "no terminal, no shell";
  ASSERT_TRUE(ConsoleOpen(false));
  setenv("SHELL", "/bin/sh", 1);
  std::string before = std::filesystem::current_path().string();
  std::string typed = "cd /\nexit 7\n";
  ASSERT_EQ(write(master_, typed.data(), typed.size()), ssize_t(typed.size()));
  EXPECT_EQ(RunShell(), 7);
  EXPECT_EQ(std::filesystem::current_path().string(), before);
  EXPECT_EQ(SlaveMode().c_lflag & (ECHO | ICANON), 0u) << "raw again afterwards";

  setenv("SHELL", "/bin/no-such-shell", 1);
  ExpectRunTimeError([&] { RunShell(); }, kErrFileNotFound);
  EXPECT_TRUE(ConsoleActive());
  int major = 0;
  int minor = 0;
  SystemVersion(major, minor);
  EXPECT_GE(major, 3);
}

}  // namespace
