// What the game shares with the comment converter: the COMMENT.DAT record
// layout and the centring rule of the game's files and screens. Nothing
// here depends on the door framework.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// COMMENT.DAT: fixed records of 50 bytes, the remark left-aligned and padded
// with blanks; no header, no terminator. Record k (from 1) starts at
// (k - 1) x 50; an incomplete last record is ignored.
constexpr int kCommentRecordSize = 50;

// Records in a file of `fileLength` bytes.
int64_t CommentRecordCount(int64_t fileLength);
// A text cut or padded with blanks to exactly one record.
std::string CommentRecordFromText(std::string_view text);

// Trims both ends, then puts (width - length) / 2 blanks in front, rounded
// toward zero, only when positive; nothing is added behind.
std::string CentreText(std::string_view text, int width);
