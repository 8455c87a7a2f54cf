// Support shared by the fuzz targets: every shared record reset as a test
// fixture resets it, a private scratch folder as the working directory, and
// a runner that stops at the program's end or a run-time error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Resets all shared records and the platform's test forms: test clock,
// memory line, no sysop's terminal. Call at the start of every input.
void ResetForFuzzing();
// The working directory becomes a scratch folder of this process, emptied.
void EnterEmptyScratchFolder();
// Writes a file of the scratch folder.
void WriteFuzzFile(const std::string& name, std::string_view bytes);
// Runs `body`; true when it returned normally, false when it ended the
// program or raised a run-time error (both are the door's own ways out).
bool RunToItsEnd(const std::function<void()>& body);
// A fuzz input read as two cut points and the bytes behind them: `bytes`
// whole, and `pieces`, the same bytes cut in three at the two points (any
// piece may be empty). Empty `bytes` when the input is under two bytes.
struct SplitInput {
  std::string_view bytes;
  std::vector<std::string_view> pieces;
};
SplitInput SplitInThree(const uint8_t* data, size_t size);
// Stops the fuzzer with a report when a property does not hold.
void FuzzCheck(bool holds, const char* what);
