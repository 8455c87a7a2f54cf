// COMMENT.DAT draws: files of 0, 1, 2 records and a 125-byte file; every
// record can be drawn; no records leaves an empty comment.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include <vantor/platform.h>

#include "game/game.h"
#include "support/test-support.h"

using namespace vantor;

namespace {

constexpr int kDraws = 2000;

std::string Record(const std::string& text) {
  return CommentRecordFromText(text);
}

class CommentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    SeedRandomWith(50);
  }
  void TearDown() override { CloseComments(); }

  // How often each text came up in kDraws draws.
  std::map<std::string, int> Draw() {
    std::map<std::string, int> seen;
    for (int i = 0; i < kDraws; ++i) seen[PickComment()]++;
    return seen;
  }

  ScratchDirectory scratch;
};

TEST_F(CommentsTest, FilesOfSomeRecords) {
  struct Row {
    int line;
    std::string contents;
    std::set<std::string> expected;  // the texts that come up, and only they
  } rows[] = {
      // Empty: the comment line stays empty and the game goes on.
      {__LINE__, "", {""}},
      // One record: shown after every turn.
      {__LINE__, Record("Only remark"), {Record("Only remark")}},
      // Two records: both come up (the last one too).
      {__LINE__, Record("First") + Record("Second"), {Record("First"), Record("Second")}},
      // 125 bytes: two records; the 25 bytes after them are never shown.
      {__LINE__, Record("One") + Record("Two") + std::string(25, 'x'),
       {Record("One"), Record("Two")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    scratch.Write("COMMENT.DAT", row.contents);
    OpenComments();
    std::map<std::string, int> seen = Draw();
    std::set<std::string> texts;
    for (const auto& [text, count] : seen) texts.insert(text);
    EXPECT_EQ(texts, row.expected);
    CloseComments();
  }
}

// Uniform among all N records: each of five comes up about a fifth of the time.
TEST_F(CommentsTest, DrawsAreUniformOverAllRecords) {
  std::string contents;
  for (int i = 1; i <= 5; ++i) contents += Record("Remark " + std::to_string(i));
  scratch.Write("COMMENT.DAT", contents);
  OpenComments();
  std::map<std::string, int> seen = Draw();
  ASSERT_EQ(seen.size(), 5u);
  for (const auto& [text, count] : seen) {
    EXPECT_GT(count, kDraws / 5 - 120) << text;
    EXPECT_LT(count, kDraws / 5 + 120) << text;
  }
}

// A missing file is created empty; a record of 50 non-blank characters
// comes back whole.
TEST_F(CommentsTest, MissingFileIsCreatedEmpty) {
  OpenComments();
  EXPECT_TRUE(PathExists("COMMENT.DAT"));
  EXPECT_EQ(FileLength("COMMENT.DAT"), 0);
  EXPECT_EQ(PickComment(), "");
  scratch.Write("COMMENT.DAT", std::string(50, '#'));
  EXPECT_EQ(PickComment(), std::string(50, '#'));  // the length is taken anew
}

// An existing comment.dat in another letter case is the same file.
TEST_F(CommentsTest, FileNameIgnoresLetterCase) {
  scratch.Write("comment.dat", Record("lower case"));
  OpenComments();
  EXPECT_EQ(PickComment(), Record("lower case"));
  EXPECT_FALSE(PathExists("COMMENT.DAT"));
}

TEST_F(CommentsTest, NothingBeforeTheFileIsOpened) {
  scratch.Write("COMMENT.DAT", Record("never"));
  EXPECT_EQ(PickComment(), "");
}

}  // namespace
