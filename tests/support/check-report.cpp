// The set-up check's report as the sysop reads it (see check-report.h).
#include "support/check-report.h"

#include <vantor/platform.h>


using namespace vantor;

// How far every line after a report's first is indented.
constexpr std::string_view kIndent = "         ";

// A line that starts with the full indent continues the report above it; a line indented less
// starts a new one. Empty output still gives a single newline.
std::string UnwrappedReport(const std::string& out) {
  std::string joined;
  for (const std::string& line : SplitTextLines(out)) {
    if (line.starts_with(kIndent)) {
      joined += " " + line.substr(kIndent.size());
    } else {
      // The newline goes in front of a new report, not behind the last, so that indented lines can
      // still be appended to it.
      joined += (joined.empty() ? "" : "\n") + line;
    }
  }
  return joined + "\n";
}

testing::AssertionResult Reports(const std::string& out, std::string text) {
  // In the joined text a blank, not a newline, follows a first line that has indented lines after
  // it, so a kept newline would miss it.
  if (text.ends_with('\n')) text.pop_back();
  if (UnwrappedReport(out).find(text) != std::string::npos) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the report does not say: " << text << "\n" << out;
}

testing::AssertionResult ReportsFirst(const std::string& out, std::string text) {
  if (text.ends_with('\n')) text.pop_back();
  // Searching backwards from position 0 can match only there, which makes this a prefix test.
  if (UnwrappedReport(out).rfind(text, 0) == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the report does not start with: " << text << "\n" << out;
}

testing::AssertionResult FitsEightyColumns(const std::string& out) {
  for (const std::string& line : SplitTextLines(out)) {
    if (line.size() > 80) return testing::AssertionFailure() << line.size() << " columns: " << line;
  }
  return testing::AssertionSuccess();
}
