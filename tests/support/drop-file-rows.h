// Helpers the drop-file tests share: member rows checked as text, CR LF
// files built from lines, the fixture lines, and a drop file put in the
// scratch directory, read, and written back.
#pragma once

#include <string>
#include <vector>

#include "support/test-support.h"

// One member of the caller record as read beside the text it should hold;
// `line` is the row's __LINE__.
struct MemberRow {
  int line;
  const char* member;
  std::string got;
  std::string want;
};

// One line of a text drop file changed: what the reader makes of it (the
// member as text) and what the writer gives back on that line.
struct LineRuleRow {
  int line;
  const char* rule;
  int number;  // 1-based
  const char* text;
  std::string (*member)();
  const char* want;
  const char* writtenBack;
};

// Expects each row's member to hold its text; a failure names the row's line and member.
void ExpectMembers(const std::vector<MemberRow>& rows);

// A number in its plain form ("-1", "12.5"), so that number members compare as text in a row.
std::string N(double value);

// The lines with line `number` (1-based) replaced by `text`, joined with CR LF.
std::string WithLine(std::vector<std::string> lines, int number, const std::string& text);

// The lines of a fixture file (tests/fixtures/<name>), whatever its line ends.
std::vector<std::string> FixtureFileLines(const std::string& name);

// Writes `bytes` to the scratch directory as `name` and runs `read` on that
// file, named in upper case as a DOS BBS gives it (caller.dropFilePath is
// left as it was: the reader reads the path it is given).
void ReadDropFileAs(const ScratchDirectory& scratch, const std::string& name,
                    const std::string& bytes, void (*read)(const std::string& path));

// Runs `write` on the scratch directory's file `name` (in upper case) and
// gives back the lines it wrote there.
std::vector<std::string> WrittenDropFileLines(const ScratchDirectory& scratch,
                                              const std::string& name,
                                              void (*write)(const std::string& path));
