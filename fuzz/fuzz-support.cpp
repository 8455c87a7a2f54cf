// The fuzz targets' shared support (see fuzz-support.h).
#include "fuzz/fuzz-support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <vantor/platform.h>

#include "support/door-state.h"

using namespace vantor;

namespace {

std::string scratchFolder;

}  // namespace

// As a test fixture resets: nothing of one input reaches the next.
void ResetForFuzzing() { ResetDoorState(); }

// One folder per process, in memory where the system has /dev/shm (the
// door syncs what it writes, which a disk would make slow), emptied per input.
void EnterEmptyScratchFolder() {
  namespace fs = std::filesystem;
  if (scratchFolder.empty()) {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    scratchFolder = (base / ("slambo-fuzz-" + std::to_string(getpid()))).string();
    std::atexit([] { fs::remove_all(scratchFolder); });
  }
  fs::current_path(fs::path(scratchFolder).parent_path());
  fs::remove_all(scratchFolder);
  fs::create_directories(scratchFolder);
  fs::current_path(scratchFolder);
}

// The first two bytes pick the cut points, the rest is what is cut.
SplitInput SplitInThree(const uint8_t* data, size_t size) {
  if (size < 2) return {};
  std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  size_t first = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  size_t second = bytes.empty() ? 0 : first + data[1] % (bytes.size() - first + 1);
  return {bytes, {bytes.substr(0, first), bytes.substr(first, second - first), bytes.substr(second)}};
}

// A file of the scratch folder with exactly these bytes.
void WriteFuzzFile(const std::string& name, std::string_view bytes) { WriteWholeFile(name, bytes); }

// The door's own ends are caught here, as main and the test harness do.
bool RunToItsEnd(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const ProgramExit&) {
    return false;
  } catch (const RunTimeError&) {
    return false;
  }
}

// A broken property is a crash the fuzzer records with its input.
void FuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}
