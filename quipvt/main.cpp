// QUIPVT: converts the game's comment file COMMENT.DAT to the text file
// COMMENT.LST ("quipvt 1") and back ("quipvt 2"), in the current directory.
// Any other command line shows how to use it. The exit status is 0 after a
// conversion or the usage screen, 1 when a file could not be read or written
// (the reason goes to standard error).
#include <cstdio>

#include "platform/platform.h"
#include "quipvt/quipvt.h"

namespace {

// The converter's one run: title, the chosen direction, the closing colour.
void RunConverter(int argc, const char* const* argv) {
  ShowConverterTitle();
  switch (ChooseDirection(argc, argv)) {
    case ConverterDirection::DatToList:
      ConvertCommentDat();
      break;
    case ConverterDirection::ListToDat:
      ConvertCommentList();
      break;
    case ConverterDirection::Usage:
      ShowUsageScreen();
      break;
  }
  FinishConverter();
}

}  // namespace

int main(int argc, char** argv) {
  OpenScreenOutput();
  try {
    RunConverter(argc, argv);
  } catch (const RunTimeError& error) {
    CloseScreenOutput();
    std::fprintf(stderr, "QUIPVT: %s\n", error.what());
    return 1;
  }
  CloseScreenOutput();
  return 0;
}
