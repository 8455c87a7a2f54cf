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
// Fills the members of the table's rows from `lines`.
void ReadLineFields(const std::vector<std::string>& lines, std::span<const LineField> layout);
// Puts the table's rows into `lines` (which has room for every row).
void WriteLineFields(std::vector<std::string>& lines, std::span<const LineField> layout);

}  // namespace vantor
