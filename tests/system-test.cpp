// The console and system routines: WaitSeconds, the file and directory
// tests, the current directory, ColorAttribute and DrawBigText.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <vantor/console.h>
#include <vantor/core.h>
#include <vantor/dropfiles.h>
#include <vantor/platform.h>
#include <vantor/testing.h>

#include "support/test-support.h"

using namespace vantor;

namespace {

// Checks the library's waiting, path, directory, colour and font routines, with real files in a
// scratch directory and with the cells of the local screen. Events, screen, cursor and serial
// output are shared by the whole program, so the fixture resets them before each test. Path checks
// run from a table whose rows depend on the files their test writes first, and the drawing checks
// compare the screen with the glyph bits themselves.
class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDoorState(); }
};

// One counter serves the key, timer and carrier handlers, so it stays 0 only if none of them runs.
int f3Runs = 0;
void CountF3() { ++f3Runs; }

TEST_F(SystemTest, WaitSecondsWaits18TicksPerSecondAndServesNoEvent) {
  f3Runs = 0;
  events.keyHandler[int(TrappedKey::F3)] = CountF3;
  events.keyOn[int(TrappedKey::F3)] = true;
  events.timerHandler = CountF3;
  events.timerOn = true;
  // The timer falls due within the two-second wait below, and the lost carrier and the F3 key are
  // pending before it starts.
  events.nextTickSeconds = NowSeconds() + 1;
  events.carrierHandler = CountF3;
  events.carrierOn = true;
  SerialDropCarrier();
  KeyboardInjectTrapped(TrappedKey::F3);

  double before = NowSeconds();
  // A wait of zero must not move the clock at all, hence the exact comparison.
  WaitSeconds(0);
  EXPECT_EQ(NowSeconds(), before);
  WaitSeconds(2);
  // Two seconds are 2 x 18 = 36 ticks, not the 36.4 that the PC clock makes in two real seconds;
  // the tolerance is small enough to tell them apart.
  EXPECT_NEAR((NowSeconds() - before) * kTicksPerSecond, 36, 0.05);  // 36 ticks of the PC clock
  EXPECT_EQ(f3Runs, 0);
}

struct PathRow {
  int line;
  const char* rule;
  std::string path;
  // Expected results, with -1 for true and 0 for false.
  int16_t missing, canOpen, directory;
};

// The rows rely on Game.Dat, users/a.plr and locked.dat from the test below. The length 13 keeps
// the zero byte and "junk" in the name, where a plain literal would stop after "game.dat".
const PathRow kPathRows[] = {
    {__LINE__, "an empty name is missing", "", -1, 0, 0},
    {__LINE__, "a file", "Game.Dat", 0, -1, 0},
    {__LINE__, "a file in another letter case", "GAME.DAT", 0, -1, 0},
    {__LINE__, "a name ended by character 0", std::string("game.dat\0junk", 13), 0, -1, 0},
    {__LINE__, "a directory exists but is no file to open", "Users", 0, 0, -1},
    {__LINE__, "a DOS path with a drive letter and backslashes", "C:users\\A.PLR", 0, -1, 0},
    {__LINE__, "a drive and a path from the root: not in this tree", "c:\\USERS", -1, 0, 0},
    {__LINE__, "nothing of that name", "none.dat", -1, 0, 0},
    {__LINE__, "a file that cannot be read", "locked.dat", 0, 0, 0},
};

TEST_F(SystemTest, FileAndDirectoryTests) {
  ScratchDirectory scratch;
  scratch.Write("Game.Dat", "x");
  scratch.Write("users/a.plr", "y");
  scratch.Write("locked.dat", "z");
  // Without permissions the file still exists, so it is not missing and yet cannot be opened.
  chmod((scratch.path() + "/locked.dat").c_str(), 0);
  bool root = geteuid() == 0;  // root reads everything
  for (const PathRow& row : kPathRows) {
    SCOPED_TRACE(testing::Message() << "row of line " << row.line << " (" << row.rule << ")");
    EXPECT_EQ(FileMissing(row.path), row.missing);
    // For root the open would succeed despite mode 0, so only this one check is left out.
    if (!(root && row.path == "locked.dat")) {
      EXPECT_EQ(FileCanOpen(row.path), row.canOpen);
    }
    EXPECT_EQ(DirectoryExists(row.path), row.directory);
  }
  // The lookups must leave the working directory as it was.
  EXPECT_EQ(std::filesystem::current_path().string(), scratch.path());
}

TEST_F(SystemTest, CurrentDirectoryInDosForm) {
  ScratchDirectory scratch;
  std::string buffer(65, ' ');
  // Both numbers start at -1, so a result that was never written shows up.
  int16_t length = -1;
  int16_t errorCode = -1;
  CurrentDirectory("", buffer, length, errorCode);
  std::string expected = scratch.path();
  // The expected form has backslashes but no drive letter in front.
  for (char& c : expected) c = c == '/' ? '\\' : c;
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(length, int16_t(expected.size()));
  EXPECT_EQ(errorCode, 0);

  std::filesystem::current_path("/");
  CurrentDirectory("C", buffer, length, errorCode);
  EXPECT_EQ(buffer, "\\");
  EXPECT_EQ(length, 1);
  std::filesystem::current_path(scratch.path());

  std::string drive = " ";
  CurrentDrive(drive);
  EXPECT_EQ(drive, "C");
}

TEST_F(SystemTest, VersionIsAtLeastThree) {
  int16_t major = 0;
  int16_t minor = -1;
  DosVersion(major, minor);
  EXPECT_GE(major, 3);
  EXPECT_GE(minor, 0);
}

// The background counts sixteenfold: 15 on 1 is 15 + 16 = 31. Background 17 is cut to 17 AND 15 =
// 1.
TEST_F(SystemTest, ColorAttribute) {
  EXPECT_EQ(ColorAttribute(12, 0), 12);
  EXPECT_EQ(ColorAttribute(15, 1), 31);
  EXPECT_EQ(ColorAttribute(0, 7), 0x70);
  EXPECT_EQ(ColorAttribute(7, 17), 7 + 16);  // bg AND 15
}

TEST_F(SystemTest, DosWriteTextActsOnAnsiSequencesLocallyOnly) {
  // The first sequence moves to row 3, column 5, so four blanks precede the text; the second
  // selects bright yellow, PC colour 14.
  DosWriteText("\x1b[3;5H\x1b[1;33mHi");
  EXPECT_EQ(ScreenRowText(3), "    Hi");
  EXPECT_EQ(ScreenReadCell(3, 5).attr, 14);
  EXPECT_EQ(SerialTakeOutput(), "");
}

// The big letters at row 8, column 20: each set pixel of the glyph is one
// cell with the fill character in the attribute; clear pixels are untouched.
TEST_F(SystemTest, DrawBigTextPutsOneCellPerPixel) {
  // The two marks sit in the first and last cell of the block: six glyphs of 8 columns cover
  // columns 20 to 67, and 8 rows cover rows 8 to 15.
  ScreenWriteCell(8, 20, 'q', 7);
  ScreenWriteCell(15, 67, 'q', 7);
  DrawBigText("ERROR!", "", 8, 20, ColorAttribute(12, 0));
  const std::string text = "ERROR!";
  int set = 0;
  for (int r = 0; r < 8; ++r) {
    for (size_t i = 0; i < text.size(); ++i) {
      uint8_t bits = BigGlyph(uint8_t(text[i]))[r];
      for (int b = 0; b < 8; ++b) {
        Cell cell = ScreenReadCell(8 + r, 20 + 8 * int(i) + b);
        // The highest bit is the leftmost pixel, so b = 0 tests 0x80 at the glyph's first column.
        if (bits & (0x80 >> b)) {
          ++set;
          EXPECT_EQ(cell, (Cell{219, 12})) << "row " << r << " glyph " << i << " bit " << b;
        } else {
          EXPECT_NE(cell.ch, 219);
        }
      }
    }
  }
  // With an empty font the loop above would find nothing to compare and pass; this count rules
  // that out.
  EXPECT_GT(set, 100);
  EXPECT_EQ(ScreenReadCell(15, 67), (Cell{'q', 7}));  // last column of the block, a clear pixel
  // The cursor is still on row 1 although the block reaches down to row 15.
  EXPECT_EQ(display.cursorRow, 1);

  DrawBigText("I", "*", 1, 1, 0x1e);
  EXPECT_EQ(ScreenReadCell(1, 2), (Cell{'*', 0x1e}));
  DrawBigText("", "", 1, 1, 7);  // draws nothing
}

TEST_F(SystemTest, TheFontDrawsPrintableCharactersOnly) {
  for (int code = 0; code < 256; ++code) {
    const uint8_t* glyph = BigGlyph(uint8_t(code));
    int pixels = 0;
    for (int r = 0; r < 8; ++r) pixels += __builtin_popcount(glyph[r]);
    // Codes 33 to 127 have pixels; the space, the control codes and everything from 128 up are
    // empty.
    bool drawn = code > 32 && code < 128;
    EXPECT_EQ(pixels > 0, drawn) << "code " << code;
  }
  // Letters differ from each other.
  for (int a = 'A'; a <= 'Z'; ++a) {
    // Each capital is compared with every later code up to 'z', lower case and the signs between
    // included. Lower-case letters are not compared with each other.
    for (int b = a + 1; b <= 'z'; ++b) {
      // The explicit length of 8 keeps glyph rows that are zero, where a C string would end.
      EXPECT_NE(std::string(reinterpret_cast<const char*>(BigGlyph(uint8_t(a))), 8),
                std::string(reinterpret_cast<const char*>(BigGlyph(uint8_t(b))), 8))
          << char(a) << " " << char(b);
    }
  }
}

}  // namespace
