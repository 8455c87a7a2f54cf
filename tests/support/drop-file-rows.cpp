// Row checks, CR LF builders and the read and write-back steps of the
// drop-file tests.
#include "support/drop-file-rows.h"

#include <gtest/gtest.h>

#include <vantor/dropfiles.h>
#include <vantor/platform.h>

using namespace vantor;

void ExpectMembers(const std::vector<MemberRow>& rows) {
  for (const MemberRow& row : rows) {
    // The trace lasts for one pass of the loop, so a failure carries only its own row; EXPECT_EQ
    // lets the remaining rows run.
    SCOPED_TRACE(testing::Message() << "row " << row.line << ": " << row.member);
    EXPECT_EQ(row.got, row.want);
  }
}

std::string N(double value) { return NumberText(value); }

std::string WithLine(std::vector<std::string> lines, int number, const std::string& text) {
  // Number 3 replaces lines[2]. The index is not checked, so `number` must lie between 1 and the
  // count of lines.
  lines[size_t(number - 1)] = text;
  return CrLfJoined(lines);
}

std::vector<std::string> FixtureFileLines(const std::string& name) {
  return SplitTextLines(FixtureBytes(name));
}

void ReadDropFileAs(const ScratchDirectory& scratch, const std::string& name,
                    const std::string& bytes, void (*read)(const std::string& path)) {
  // The file is created under `name` as given but read by its upper-case form, so the two differ
  // when `name` has lower-case letters.
  scratch.Write(name, bytes);
  read(UpperCase(name));
}

std::vector<std::string> WrittenDropFileLines(const ScratchDirectory& scratch,
                                              const std::string& name,
                                              void (*write)(const std::string& path)) {
  write(UpperCase(name));
  return SplitTextLines(scratch.Read(name));
}
