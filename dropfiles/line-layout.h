// Line layouts of the text drop files, shared by their readers and writers
// (private to dropfiles/).
//
// A layout is a constexpr table: line number, the CallerInfo member that
// holds it, the member written back when it differs (time left), and the
// form. Texts are stored as read (or trimmed) and written as stored;
// numbers go through the decimal-number parse and come back in plain or
// leading-blank form. Lines with rules of their own (ports, switches,
// speed codes) have no member in the table and are read and written by the
// format's code.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <vantor/dropfiles.h>

namespace vantor {

using MemberRef = std::variant<std::monostate, std::string CallerInfo::*, int16_t CallerInfo::*,
                               int32_t CallerInfo::*, double CallerInfo::*>;

enum class LineForm {
  Plain,         // text as read; number without a blank
  Trimmed,       // text trimmed when read
  LeadingBlank,  // number written with one blank before it when not negative
};

struct LineField {
  int line;  // 1-based
  MemberRef member;
  LineForm form = LineForm::Plain;
  MemberRef writeFrom = {};  // written instead of `member` when set
};

// A run-time error (read past the end) when the file has fewer lines.
void RequireLines(const std::vector<std::string>& lines, size_t count, const std::string& path);
// Fills the members of the table's rows from `lines` of the file `path`. A
// number the door uses (kNumbersTheDoorUses) out of its member's range is an
// error naming the file and line; any other is kept as read (KeepLineAsRead).
void ReadLineFields(const std::vector<std::string>& lines, std::span<const LineField> layout,
                    const std::string& path);
// A number of line `line` of `path` that the door acts on, as ParseInteger
// reads it; out of [low, high] it is the Overflow error about that line.
int32_t UsedNumber(std::string_view text, int32_t low, int32_t high, const std::string& path, int line);
// Line `line` (1-based) of `path` goes back as read, unless the door changes
// its field.
void KeepLineAsRead(const std::string& path, int line);
// Puts the table's rows into `lines` (which has room for every row).
void WriteLineFields(std::vector<std::string>& lines, std::span<const LineField> layout);

}  // namespace vantor
