// The conversions between COMMENT.DAT (fixed 50-byte records) and
// COMMENT.LST (one remark per text line), the screens around them and the
// spinner that turns once per record. Both files are in the current
// directory; an existing file is found whatever its letter case, a missing
// one is created with the upper-case name.
#include <cstdio>
#include <string>
#include <vector>

#include <vantor/platform.h>

#include "comments/comments.h"
#include "quipvt/quipvt.h"

using namespace vantor;

namespace {

constexpr const char* kCommentDatName = "COMMENT.DAT";
constexpr const char* kCommentListName = "COMMENT.LST";

// The version text ends in character 225, the PC's small beta.
constexpr std::string_view kTitle = " Super Slambo Comment Converter v.01\xE1";
constexpr std::string_view kNoticeLines[2] = {
    "A companion of the Super Slambo door for Vantor",
    "Free to use, share and change",
};

// Width the start screen centres on: the PC screen's.
constexpr int kScreenWidth = 80;

// PC text colours the screens use.
constexpr int kColourCyan = 3;
constexpr int kColourLightBlue = 9;
constexpr int kColourLightCyan = 11;
constexpr int kColourLightRed = 12;
constexpr int kColourYellow = 14;

// Row of the closing message; the spinner turns in the top left corner.
constexpr int kMessageRow = 14;

constexpr std::string_view kUsageLines[] = {
    " QUIPVT 1 = Converts COMMENT.DAT to COMMENT.LST",
    " QUIPVT 2 = ConvertS COMMENT.LST to COMMENT.DAT",
    "",
    "",
};
constexpr std::string_view kEditingAdvice[] = {
    "     When you edit the COMMENT.LST file make sure that the lines are 49 columns",
    "or less.  QUIPVT will truncate them if they are longer.  DO NOT use commas when",
    "you are editing the text file.",
    "",
};

// The spinner's counter goes 1, 2, 3 and back to 0; it shows "/" at 1,
// character 196 at 2 and "\" at 3.
int spinnerCounter = 0;
constexpr char kSpinnerGlyphs[3] = {'/', '\xC4', '\\'};

// One step per record, shown only where a cursor can go back to the corner.
void AdvanceSpinner() {
  ++spinnerCounter;
  const char glyph = kSpinnerGlyphs[spinnerCounter - 1];
  if (spinnerCounter == 3) spinnerCounter = 0;
  if (!ScreenOutputIsTerminal()) return;
  MoveOutputCursor(1, 1);
  SetOutputColour(kColourLightRed);
  PrintOutputLine(std::string_view(&glyph, 1));
  std::fflush(stdout);
}

// Erases the spinner with `blanks` and reports the conversion on row 14.
void ReportConversion(std::string_view blanks, std::string_view message) {
  SetOutputColour(kColourLightCyan);
  if (ScreenOutputIsTerminal()) {
    MoveOutputCursor(1, 1);
    PrintOutputLine(blanks);
  }
  MoveOutputCursor(kMessageRow, 1);
  PrintOutputLine(message);
}

// The file as it exists in the current directory, or its upper-case name.
std::string CommentFilePath(const char* name) { return ResolvePath(name); }

// Opens COMMENT.DAT as the game does: created empty when missing, never
// truncated. Returns its path.
std::string OpenCommentDat() {
  const std::string path = CommentFilePath(kCommentDatName);
  if (!PathExists(path)) AppendToFileLocked(path, "");
  return path;
}

// The arguments joined by one blank, leading blanks removed.
std::string CommandText(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  const auto first = line.find_first_not_of(' ');
  return first == std::string::npos ? "" : line.substr(first);
}

}  // namespace

// True when nothing but blanks was given.
bool CommandLineIsEmpty(int argc, const char* const* argv) { return CommandText(argc, argv).empty(); }

// Only "1" and "2" after leading blanks are directions.
ConverterDirection ChooseDirection(int argc, const char* const* argv) {
  const std::string command = CommandText(argc, argv);
  if (command == "1") return ConverterDirection::DatToList;
  if (command == "2") return ConverterDirection::ListToDat;
  return ConverterDirection::Usage;
}

// Title and notices centred from row 5, in the screen's current colours.
void ShowConverterTitle() {
  ClearOutputScreen();
  MoveOutputCursor(5, 1);
  PrintOutputLine(CentreText(kTitle, kScreenWidth));
  for (std::string_view notice : kNoticeLines) PrintOutputLine(CentreText(notice, kScreenWidth));
}

// Every whole record becomes one line of exactly 50 characters, trailing
// blanks included; COMMENT.LST is replaced. Without a COMMENT.DAT nothing is
// converted and nothing is made: an empty COMMENT.LST would pass for one.
void ConvertCommentDat() {
  const std::string datPath = CommentFilePath(kCommentDatName);
  if (!PathExists(datPath)) {
    ThrowFileProblem(kErrFileNotFound, kCommentDatName,
                     "not in the current directory; nothing was converted (run quipvt in the door "
                     "folder)");
  }
  const std::string listPath = CommentFilePath(kCommentListName);
  const std::string records = ReadWholeFile(datPath);
  const int64_t count = CommentRecordCount(static_cast<int64_t>(records.size()));
  std::string list;
  list.reserve(static_cast<size_t>(count) * (kCommentRecordSize + 2));
  for (int64_t k = 0; k < count; ++k) {
    list.append(records, static_cast<size_t>(k * kCommentRecordSize), kCommentRecordSize);
    list += "\r\n";
    AdvanceSpinner();
  }
  WriteWholeFile(listPath, list);
  ReportConversion("  ", "COMMENT.DAT has been converted to COMMENT.LST.");
}

// Each line, cut or padded to 50, becomes the next record after the whole
// records already in COMMENT.DAT (a partial last record is overwritten).
void ConvertCommentList() {
  const std::string datPath = OpenCommentDat();
  const std::string listPath = CommentFilePath(kCommentListName);
  if (!PathExists(listPath)) {
    ThrowFileProblem(kErrFileNotFound, kCommentListName,
                     "not in the current directory; nothing was converted");
  }
  const std::vector<std::string> lines = ReadTextLines(listPath);
  const int64_t existing = CommentRecordCount(FileLength(datPath));
  std::string records;
  records.reserve(lines.size() * kCommentRecordSize);
  for (const std::string& line : lines) {
    records += CommentRecordFromText(line);
    AdvanceSpinner();
  }
  // All new records in one write: a failure leaves the old records alone.
  if (!records.empty()) WriteFileBytes(datPath, existing * kCommentRecordSize, records);
  ReportConversion(" ", "COMMENT.LST has been converted to COMMENT.DAT.");
}

// How to call the converter and how to edit COMMENT.LST.
void ShowUsageScreen() {
  ClearOutputScreen();
  SetOutputColour(kColourYellow);
  MoveOutputCursor(3, 1);
  for (std::string_view line : kUsageLines) PrintOutputLine(line);
  SetOutputColour(kColourLightRed);
  for (std::string_view line : kEditingAdvice) PrintOutputLine(line);
  SetOutputColour(kColourLightBlue);
  PrintOutputLine(kTitle);
  for (std::string_view notice : kNoticeLines) PrintOutputLine(notice);
}

void FinishConverter() { SetOutputColour(kColourCyan); }
