// Reading the set-up check's report (--check) as a sysop does, whatever its
// wrapping: each report joined back into one line, what it says found in
// it, and that no line passes 80 columns.
#pragma once

#include <gtest/gtest.h>

#include <string>

// The report's lines joined one line per report: every indented line after
// a report's first (its text wrapped, then how to mend it) put back behind
// a blank.
std::string UnwrappedReport(const std::string& out);
// Success when the report says `text` (a final line end in `text` may be
// followed by how to mend it).
testing::AssertionResult Reports(const std::string& out, std::string text);
// The same, at the report's very start.
testing::AssertionResult ReportsFirst(const std::string& out, std::string text);
// Every line within 80 columns.
testing::AssertionResult FitsEightyColumns(const std::string& out);
