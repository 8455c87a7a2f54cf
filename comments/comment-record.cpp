// The COMMENT.DAT record: a remark left-aligned in 50 bytes, blank-padded.
// The game reads these records; the comment converter writes them. How the
// file is opened and which record is picked live with their users.
#include "comments/comments.h"

// Whole records in a file of the given length; a partial tail does not count.
int64_t CommentRecordCount(int64_t fileLength) {
  if (fileLength <= 0) return 0;
  return fileLength / kCommentRecordSize;
}

// The text cut after 50 bytes, or padded on the right with blanks to 50.
std::string CommentRecordFromText(std::string_view text) {
  std::string record(text.substr(0, kCommentRecordSize));
  record.resize(kCommentRecordSize, ' ');
  return record;
}
