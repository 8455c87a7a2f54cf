// The comment record layout and the centring rule that the game and the
// comment converter share.
#include <gtest/gtest.h>

#include <string>

#include "comments/comments.h"

namespace {

struct CentreRow {
  int line;
  std::string text;
  int width;
  std::string expected;
};

TEST(CentreTextTest, TrimsThenPutsHalfTheSpareWidthInFront) {
  const std::string banner = "\xB0 \xB1 \xB2   SUPER SLAMBO   \xB2 \xB1 \xB0";
  const std::string rule(75, '\xC4');
  const CentreRow rows[] = {
      {__LINE__, "abc", 9, "   abc"},                    // even spare: 3 in front, none behind
      {__LINE__, "abc", 10, "   abc"},                   // odd spare rounds toward zero
      {__LINE__, "   abc  ", 10, "   abc"},              // both ends trimmed before measuring
      {__LINE__, "a  b", 8, "  a  b"},                   // inner blanks are text
      {__LINE__, "abcdef", 6, "abcdef"},                 // no spare: nothing in front
      {__LINE__, "abcdefg", 6, "abcdefg"},               // longer than the width: unchanged
      {__LINE__, "abc", 4, "abc"},                       // a spare of 1 halves to 0
      {__LINE__, "", 78, ""},                            // empty stays empty
      {__LINE__, "     ", 78, ""},                       // only blanks trims to empty
      {__LINE__, "\tx\t", 7, "  \tx\t"},                 // only blanks are trimmed
      {__LINE__, "abc", -5, "abc"},                      // a negative width adds nothing
      {__LINE__, banner, 78, std::string(25, ' ') + banner},  // the champion-list banner
      {__LINE__, rule, 78, " " + rule},                  // the champion-list rule
      {__LINE__, " Super Slambo Comment Converter v.01\xE1", 80,
       std::string(22, ' ') + "Super Slambo Comment Converter v.01\xE1"},  // the converter title
  };
  for (const CentreRow& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(CentreText(row.text, row.width), row.expected);
  }
}

TEST(CommentRecordTest, CountsOnlyWholeRecords) {
  const struct {
    int line;
    int64_t length;
    int64_t records;
  } rows[] = {
      {__LINE__, 0, 0},     // empty file
      {__LINE__, 49, 0},    // a partial record alone is no record
      {__LINE__, 50, 1},    // exactly one
      {__LINE__, 125, 2},   // the last 25 bytes are ignored
      {__LINE__, 150, 3},   // exactly three
      {__LINE__, -1, 0},    // an unknown length holds nothing
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(CommentRecordCount(row.length), row.records);
  }
}

TEST(CommentRecordTest, CutsOrPadsToFiftyBytes) {
  const std::string fifty = "12345678901234567890123456789012345678901234567890";
  const struct {
    int line;
    std::string text;
    std::string record;
  } rows[] = {
      {__LINE__, "", std::string(50, ' ')},                      // empty line: all blanks
      {__LINE__, "Ouch!", "Ouch!" + std::string(45, ' ')},       // padded on the right
      {__LINE__, fifty, fifty},                                  // exactly 50: unchanged
      {__LINE__, fifty + "0123456789", fifty},                   // 60: the first 50
      {__LINE__, "a, \"b\"  ", "a, \"b\"  " + std::string(42, ' ')},  // commas, quotes, blanks kept
      {__LINE__, "\xC4\xB0\xE1", "\xC4\xB0\xE1" + std::string(47, ' ')},  // PC bytes as they are
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    const std::string record = CommentRecordFromText(row.text);
    EXPECT_EQ(record.size(), static_cast<size_t>(kCommentRecordSize));
    EXPECT_EQ(record, row.record);
  }
}

}  // namespace
