// QUIPVT both ways on any COMMENT.DAT: DAT -> LST -> DAT gives the same
// records (the converter centres and trims each comment, so the records are
// compared after one round, which must be a fixed point).
#include <string>

#include <vantor/platform.h>

#include "fuzz/fuzz-support.h"
#include "quipvt/quipvt.h"

using namespace vantor;

namespace {

// One round: COMMENT.DAT to COMMENT.LST and back into a fresh COMMENT.DAT.
bool RoundTrip() {
  return RunToItsEnd([] {
    ConvertCommentDat();
    RemoveFile("COMMENT.DAT");
    ConvertCommentList();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetForFuzzing();
  EnterEmptyScratchFolder();
  WriteFuzzFile("COMMENT.DAT", std::string(reinterpret_cast<const char*>(data), size));
  if (!RoundTrip()) return 0;
  std::string once = ReadWholeFile("COMMENT.DAT");
  FuzzCheck(RoundTrip(), "the converted comments convert again");
  FuzzCheck(ReadWholeFile("COMMENT.DAT") == once, "DAT -> LST -> DAT gives the same records");
  return 0;
}
