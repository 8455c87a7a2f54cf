// The door's configuration file as start-up, the door and the set-up check
// all read it: its lines (a UTF-8 byte-order mark in front, as some editors
// save a file, is no part of line 1), and the door's own settings after
// line 4 as fields, each with the line it came from. The quoted comma form
// that splits a line into fields is the same one the door's record files
// use. What the settings mean is the door's (DoorSettings::settingFields);
// start-up.cpp reads lines 1-4, set-up-check.cpp looks the rest over.
#include <string>
#include <string_view>
#include <vector>

#include <vantor/core.h>
#include <vantor/dropfiles.h>

namespace vantor {

namespace {

// The configuration line that the first setting after line 4 stands on.
constexpr int kSettingsFirstLine = 5;

// What an editor may put in front of a UTF-8 text file.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// The configuration file's lines, without a byte-order mark in front.
std::vector<std::string> ReadConfigurationLines(const std::string& path) {
  std::vector<std::string> lines = ReadTextLinesOfName(path, kConfigLineLimit);
  if (!lines.empty() && lines[0].starts_with(kUtf8ByteOrderMark)) {
    lines[0].erase(0, kUtf8ByteOrderMark.size());
  }
  return lines;
}

// Fields of the quoted comma form: a quoted field ends at its closing quote
// (the rest up to the comma is dropped), others at the comma, trimmed.
std::vector<std::string> ReadQuotedFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (;;) {
    while (at < line.size() && line[at] == ' ') ++at;
    size_t comma;
    if (at < line.size() && line[at] == '"') {
      size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) close = line.size();
      fields.emplace_back(line.substr(at + 1, close - at - 1));
      comma = line.find(',', close);
    } else {
      comma = line.find(',', at);
      size_t end = comma == std::string_view::npos ? line.size() : comma;
      fields.push_back(Trim(line.substr(at, end - at)));
    }
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return fields;
}

// Up to `count` fields of the lines after line 4, each with its line number.
std::vector<SettingText> ReadSettingTexts(const std::vector<std::string>& lines, int count) {
  std::vector<SettingText> fields;
  for (size_t i = 0; i < lines.size(); ++i) {
    for (std::string& field : ReadQuotedFields(lines[i])) {
      if (static_cast<int>(fields.size()) == count) return fields;
      fields.push_back({std::move(field), static_cast<int>(i) + kSettingsFirstLine});
    }
  }
  return fields;
}

// Exactly `count` fields; fewer is a read past the end of the file.
std::vector<std::string> ReadConfigFields(const std::vector<std::string>& lines, int count,
                                          std::vector<int>* fieldLines) {
  std::vector<std::string> fields;
  for (SettingText& field : ReadSettingTexts(lines, count)) {
    fields.push_back(std::move(field.text));
    if (fieldLines != nullptr) fieldLines->push_back(field.line - kSettingsFirstLine + 1);
  }
  if (static_cast<int>(fields.size()) < count) {
    ThrowFileProblem(kErrInputPastEnd, door.configFilePath,
                     std::to_string(fields.size()) + " fields after line 4, " + std::to_string(count) +
                         " needed");
  }
  return fields;
}

}  // namespace vantor
