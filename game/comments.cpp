// COMMENT.DAT, the announcer's remarks: fixed 50-byte records in the
// current directory (layout in comments/). The game opens the file once
// for the run and draws one record per turn; it never writes it. The sysop
// edits the remarks with QUIPVT, possibly while games run, so the length is
// taken anew at every draw.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <vantor/platform.h>

#include "game/game.h"

using namespace vantor;

namespace {

// The resolved path of the open comment file; empty while it is closed.
std::string commentPath;

}  // namespace

// Opens COMMENT.DAT for the run, creating it empty when it is missing.
void OpenComments() {
  std::string path = ResolvePath("COMMENT.DAT");
  // Made as another node may make it at the same moment: never truncated.
  if (!PathExists(path)) AppendToFileLocked(path, "");
  FileLength(path);  // an unreadable file fails here, not at the first turn
  commentPath = path;
}

// One record, drawn uniformly among all N records of the file as it is now;
// an empty text when the file holds no record (or is not open).
std::string PickComment() {
  if (commentPath.empty()) return "";
  int64_t count = CommentRecordCount(FileLength(commentPath));
  if (count <= 0) return "";
  int64_t k = static_cast<int64_t>(std::floor(RandomUnit() * static_cast<double>(count))) + 1;
  k = std::clamp<int64_t>(k, 1, count);
  try {
    return ReadFileBytes(commentPath, (k - 1) * kCommentRecordSize, kCommentRecordSize);
  } catch (const RunTimeError& error) {
    // The sysop's converter shortened the file between the length and the
    // read: no remark this turn rather than the end of the game.
    if (error.number != kErrInputPastEnd) throw;
    return "";
  }
}

// Forgets the open comment file (the end of the run, and tests).
void CloseComments() {
  commentPath.clear();
}
