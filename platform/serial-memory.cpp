// The memory line: the caller's line as tests play it. Input is scripted
// with arrival times on the monotonic clock (the test clock moves on as the
// door waits), output is captured for the test to take, and the opens,
// closes and DTR changes of a modem are logged in order. The operations
// themselves are serial.cpp's; they come here when the line is the memory
// line.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vantor/platform-testing.h>
#include <vantor/platform.h>

#include "platform-internal.h"
#include "serial-line.h"

namespace vantor {

namespace {

SerialLine& line = serialLine;

// Bytes the test has scripted, due at a time of MonotonicSeconds.
struct ScriptedInput {
  double due;
  std::string bytes;
};

struct MemoryLine {
  bool active = false;
  bool modem = false;
  std::vector<ScriptedInput> script;
  std::string output;
  std::vector<std::string> log;
};
MemoryLine memory;

}  // namespace

// ---------------------------------------------------------------------------
// The memory line's side of the operations (serial-line.h)

// Set by SerialUseMemoryLine, cleared by ResetSerial.
bool MemoryLineActive() { return memory.active; }

// Port 0 leaves the line shut.
void MemoryLineOpen(int port) {
  if (port <= 0) {
    line.kind = LineKind::None;
    return;
  }
  line.kind = LineKind::Memory;
  line.port = port;
  line.modem = memory.modem;
  line.telnet = LineIsTelnet(port);
  line.utf8 = CallerCharsetForRun() == Charset::Utf8;
  memory.log.push_back("open");
}

// A caller who hung up stays gone on reopening.
void MemoryLineClose() {
  memory.log.push_back("close");
  line.kind = LineKind::None;
}

// Sent bytes wait for the test to take them.
void MemoryLineSend(std::string_view bytes) { memory.output.append(bytes); }

// Scripted input whose time has come, in the order it was scripted.
void MemoryLineDeliver() {
  double now = MonotonicSeconds();
  auto due = std::stable_partition(memory.script.begin(), memory.script.end(),
                                   [now](const ScriptedInput& input) { return input.due <= now; });
  for (auto input = memory.script.begin(); input != due; ++input) LineReceive(input->bytes);
  memory.script.erase(memory.script.begin(), due);
}

// The modem log records DTR changes.
void MemoryLineSetDtr(bool on) { memory.log.push_back(on ? "dtr 1" : "dtr 0"); }

// Everything of the memory line gone.
void ResetMemoryLine() { memory = MemoryLine{}; }

// ---------------------------------------------------------------------------
// The tests' own calls (platform-testing.h)

// From now on ports open onto the memory line; it is open at once (as port
// 1) so that tests may send and receive without SerialOpen.
void SerialUseMemoryLine() {
  if (line.kind == LineKind::Descriptor) SerialClose();
  memory.active = true;
  line = SerialLine{};
  line.kind = LineKind::Memory;
  line.port = 1;
  line.modem = memory.modem;
  line.telnet = LineIsTelnet(1);
  line.utf8 = CallerCharsetForRun() == Charset::Utf8;
}

// Bytes that arrive on the memory line `afterSeconds` from now.
void SerialScriptInput(std::string_view bytes, double afterSeconds) {
  memory.script.push_back({MonotonicSeconds() + afterSeconds, std::string(bytes)});
}

// What was sent on the memory line since the last take.
std::string SerialTakeOutput() {
  std::string output;
  output.swap(memory.output);
  return output;
}

std::string SerialTakeText() { return TextWithoutEscapes(SerialTakeOutput()); }

// A small scan over the bytes: each ESC takes its sequence with it.
std::string TextWithoutEscapes(std::string_view bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\0' || c == '\a') continue;
    if (c != kEsc) {
      text += c;
      continue;
    }
    if (i + 1 >= bytes.size()) break;
    if (bytes[i + 1] != '[') {  // ESC and one character
      ++i;
      continue;
    }
    size_t end = i + 2;
    if (end < bytes.size() && bytes[end] == 'M') {  // music, to character 14
      end = bytes.find('\x0e', end);
    } else {
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
    }
    if (end == std::string_view::npos || end >= bytes.size()) break;
    i = end;
  }
  return text;
}

// The caller hangs up.
void SerialDropCarrier() { line.carrierLost = true; }

// Makes the memory line act as a modem line (or not).
void SerialSetModemLine(bool modem) {
  memory.modem = modem;
  if (line.kind == LineKind::Memory) line.modem = modem;
}

// The memory line's opens, closes and DTR changes in order.
std::vector<std::string> SerialModemLog() { return memory.log; }

// Time until the memory line's next byte is due.
std::optional<std::chrono::microseconds> SerialTimeUntilInput() {
  if (line.kind != LineKind::Memory) return std::nullopt;
  if (!line.received.empty()) return std::chrono::microseconds(0);
  if (memory.script.empty()) return std::nullopt;
  double next = memory.script.front().due;
  for (const ScriptedInput& input : memory.script) next = std::min(next, input.due);
  auto left = std::chrono::duration<double>(std::max(0.0, next - MonotonicSeconds()));
  return std::chrono::ceil<std::chrono::microseconds>(left);
}

}  // namespace vantor
