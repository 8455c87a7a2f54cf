// The shipped game files against the rules the door reads them by: the
// title screens fit one page, every line of an ANSI screen counts as an ANSI
// line and ends the line, plain screens carry no escape sequences, the
// comment list fits the comment line, and the build's COMMENT.DAT holds one
// record per remark.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "comments/comments.h"

namespace {

constexpr char kEsc = '\x1b';
// The door's page is 21 lines; the title needs one more for the prompt after it.
constexpr int kTitleLines = 20;
// Width that never makes the caller's terminal wrap before the line end.
constexpr size_t kMaxColumns = 79;
// The markup characters that highlight a segment when they occur twice.
constexpr std::string_view kMarkers = "@^|~`{}";

std::string DataFile(const std::string& name) {
  std::ifstream in(std::string(SLAMBO_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Lines as the door writes them: each ended by CR LF, nothing after the last.
std::vector<std::string> CrLfLinesOf(const std::string& name) {
  const std::string contents = DataFile(name);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < contents.size()) {
    const size_t end = contents.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << name << ": the last line has no CR LF";
      break;
    }
    lines.push_back(contents.substr(start, end - start));
    start = end + 2;
  }
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find('\n'), std::string::npos) << name << ": a bare LF";
    EXPECT_EQ(line.find('\r'), std::string::npos) << name << ": a bare CR";
  }
  return lines;
}

// How the door tells an ANSI line: ESC among the first 5 or the last 7.
bool IsAnsiLine(const std::string& line) {
  const std::string head = line.substr(0, 5);
  const std::string tail = line.size() > 7 ? line.substr(line.size() - 7) : line;
  return head.find(kEsc) != std::string::npos || tail.find(kEsc) != std::string::npos;
}

// An ANSI line moves to the next line only without ESC in its last 7.
bool EndsTheLine(const std::string& line) {
  const std::string tail = line.size() > 7 ? line.substr(line.size() - 7) : line;
  return tail.find(kEsc) == std::string::npos;
}

// The columns an ANSI line fills: its text without the CSI sequences.
size_t AnsiColumns(const std::string& line) {
  size_t columns = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == kEsc && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && !(line[i] >= '@' && line[i] <= '~')) ++i;
      continue;
    }
    ++columns;
  }
  return columns;
}

// The columns a plain line fills once its one highlight pair is taken out.
size_t PlainColumns(const std::string& line) {
  for (char marker : kMarkers) {
    const size_t first = line.find(marker);
    if (first != std::string::npos && line.find(marker, first + 1) != std::string::npos) {
      return line.size() - 2;
    }
  }
  return line.size();
}

struct ScreenFile {
  int line;
  std::string name;
  bool ansi;
  bool onePage;  // the title: one page with room for the prompt
};

const ScreenFile kScreenFiles[] = {
    {__LINE__, "SLAMBO.ANS", true, true},
    {__LINE__, "SLAMBO.ASC", false, true},
    {__LINE__, "INSTRUCT.ANS", true, false},
    {__LINE__, "INSTRUCT.ASC", false, false},
};

TEST(DataFilesTest, ScreenFilesFollowTheDoorsLineRules) {
  for (const ScreenFile& file : kScreenFiles) {
    SCOPED_TRACE(file.line);
    SCOPED_TRACE(file.name);
    const std::vector<std::string> lines = CrLfLinesOf(file.name);
    ASSERT_FALSE(lines.empty());
    if (file.onePage) {
      EXPECT_LE(lines.size(), static_cast<size_t>(kTitleLines));
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i + 1));
      const std::string& line = lines[i];
      if (file.ansi) {
        EXPECT_EQ(line.front(), kEsc);  // starts with its colour
        EXPECT_TRUE(IsAnsiLine(line));
        EXPECT_TRUE(EndsTheLine(line));
        EXPECT_LE(AnsiColumns(line), kMaxColumns);
      } else {
        EXPECT_EQ(line.find(kEsc), std::string::npos);
        EXPECT_FALSE(IsAnsiLine(line));
        EXPECT_LE(PlainColumns(line), kMaxColumns);
        // At most the one highlight pair of "}" that the plain screens use.
        for (char marker : kMarkers.substr(0, kMarkers.size() - 1)) {
          EXPECT_EQ(line.find(marker), std::string::npos) << marker;
        }
        EXPECT_NE(std::count(line.begin(), line.end(), '}'), 1);
        EXPECT_LE(std::count(line.begin(), line.end(), '}'), 2);
      }
    }
  }
}

// The ANSI and plain twins show the same number of lines.
TEST(DataFilesTest, TwinsHaveTheSameLength) {
  EXPECT_EQ(CrLfLinesOf("SLAMBO.ANS").size(), CrLfLinesOf("SLAMBO.ASC").size());
  EXPECT_EQ(CrLfLinesOf("INSTRUCT.ANS").size(), CrLfLinesOf("INSTRUCT.ASC").size());
}

TEST(DataFilesTest, CommentListFitsTheCommentLine) {
  const std::vector<std::string> lines = CrLfLinesOf("COMMENT.LST");
  EXPECT_GE(lines.size(), 40u);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + lines[i]);
    EXPECT_FALSE(lines[i].empty());
    EXPECT_LE(lines[i].size(), 49u);
    EXPECT_EQ(lines[i].find(','), std::string::npos);
    // The remark is shown with markup interpreted; ours hold none.
    EXPECT_EQ(lines[i].find_first_of(kMarkers), std::string::npos);
    EXPECT_EQ(lines[i].find(kEsc), std::string::npos);
  }
}

TEST(DataFilesTest, BuiltCommentDatHoldsOneRecordPerRemark) {
  const std::vector<std::string> lines = CrLfLinesOf("COMMENT.LST");
  std::ifstream in(std::string(SLAMBO_GAME_FILES_DIR) + "/COMMENT.DAT", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::ostringstream contents;
  contents << in.rdbuf();
  std::string expected;
  for (const std::string& line : lines) expected += CommentRecordFromText(line);
  EXPECT_EQ(contents.str(), expected);
}

TEST(DataFilesTest, SampleConfigurationHasItsTenLines) {
  const std::vector<std::string> lines = CrLfLinesOf("slambo.cfg");
  const std::vector<std::string> expected = {
      "DOOR.SYS", "Vantor Demo BBS", "Sysop", "Demo", "CHAMPS.ANS",
      "CHAMPS.ASC", "Y", "0", "10", "Y",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
