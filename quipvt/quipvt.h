// QUIPVT, the sysop's comment converter: COMMENT.DAT (fixed 50-byte records,
// the layout the game reads) to the editable text file COMMENT.LST and back.
// It shares only the record layout and the centring rule with the game
// (comments/) and uses the platform layer for file names and the PC
// character set; nothing else of the door.
#pragma once

#include <string_view>

// ---------------------------------------------------------------------------
// screen-output.cpp: the converter's screen on standard output

// Decides how standard output is written: a terminal gets ANSI clear, cursor
// and colour sequences; anything else (a file, a pipe) gets the plain text
// only, with no escape sequences. Either way the PC characters go out by
// the door's character-set rule: UTF-8 when VANTOR_CHARSET or the locale
// says so, the PC's own bytes otherwise.
void OpenScreenOutput();
// True when standard output is a terminal that shows cursor moves.
bool ScreenOutputIsTerminal();
void ClearOutputScreen();
// Row and column from 1, as on the PC screen.
void MoveOutputCursor(int row, int col);
// A PC text colour 0-15 for the following text (16-31 blinking).
void SetOutputColour(int colour);
// Prints PC text; PrintOutputLine ends the line after it.
void PrintOutput(std::string_view text);
void PrintOutputLine(std::string_view text);
// Gives the terminal back its own colours and flushes what is pending.
void CloseScreenOutput();

// ---------------------------------------------------------------------------
// converter.cpp: the start screen, both directions and the usage screen

// What the command line asks for.
enum class ConverterDirection { DatToList, ListToDat, Usage };

// The arguments joined by one blank, leading blanks removed, must be exactly
// "1" or "2"; anything else, nothing included, is the usage screen.
ConverterDirection ChooseDirection(int argc, const char* const* argv);
// True when the command line is empty once leading blanks are removed (the
// sysop asked for the usage screen; anything else there is a bad argument).
bool CommandLineIsEmpty(int argc, const char* const* argv);
// Clears the screen and shows the centred title and notice lines.
void ShowConverterTitle();
// COMMENT.DAT to COMMENT.LST, one 50-character line per record; a missing
// COMMENT.DAT is a run-time error (file not found) and nothing is made.
void ConvertCommentDat();
// COMMENT.LST to COMMENT.DAT, appended after the records already there.
// A missing COMMENT.LST is a run-time error (file not found).
void ConvertCommentList();
void ShowUsageScreen();
// The closing colour shared by every path.
void FinishConverter();
