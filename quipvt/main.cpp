// QUIPVT: converts the game's comment file COMMENT.DAT to the text file
// COMMENT.LST ("quipvt 1") and back ("quipvt 2", appending to the records
// already in COMMENT.DAT), in the current directory. --help and --version
// print to standard output. Any other command line shows how to use it.
// The exit status is 0 after a conversion, the usage screen asked for with
// no argument, --help or --version; 1 when a file is missing or could not be
// read or written (the reason goes to standard error, one line); 2 after the
// usage screen for an argument that is no direction.
#include <string>
#include <string_view>

#include <vantor/platform.h>

#include "quipvt/quipvt.h"

using namespace vantor;

namespace {

constexpr int kExitConverted = 0;
constexpr int kExitFileFailure = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kHelpText =
    "Usage: quipvt 1 | 2 | --help | --version\n"
    "Converts the Super Slambo door's comment file in the current directory\n"
    "(the door folder).\n"
    "\n"
    "  1    COMMENT.DAT (50-byte records) to COMMENT.LST (one remark per line);\n"
    "       COMMENT.LST is replaced, and COMMENT.DAT must exist\n"
    "  2    COMMENT.LST to COMMENT.DAT: the lines are APPENDED after the records\n"
    "       already in COMMENT.DAT (remove COMMENT.DAT first to replace the\n"
    "       remarks); COMMENT.DAT is created when missing\n"
    "\n"
    "Keep remarks within 49 columns and free of commas; longer lines are cut to 50.\n"
    "Any other argument shows the usage screen. Exit status: 0 converted, 1 a file\n"
    "is missing or could not be read or written, 2 a bad argument.\n";

// The converter's one run: title, the chosen direction, the closing colour.
int RunConverter(int argc, const char* const* argv) {
  ShowConverterTitle();
  int status = kExitConverted;
  switch (ChooseDirection(argc, argv)) {
    case ConverterDirection::DatToList:
      ConvertCommentDat();
      break;
    case ConverterDirection::ListToDat:
      ConvertCommentList();
      break;
    case ConverterDirection::Usage:
      ShowUsageScreen();
      if (!CommandLineIsEmpty(argc, argv)) status = kExitUsage;
      break;
  }
  FinishConverter();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    WriteStandardOutput(kHelpText);
    return kExitConverted;
  }
  if (argc == 2 && first == "--version") {
    WriteStandardOutput("quipvt " SLAMBO_VERSION " (Super Slambo Comment Converter v.01)\n");
    return kExitConverted;
  }
  OpenScreenOutput();
  int status = kExitConverted;
  try {
    status = RunConverter(argc, argv);
  } catch (const RunTimeError& error) {
    CloseScreenOutput();
    PrintProgramError(error.path.empty() ? std::string(error.what()) : error.path + ": " + error.reason);
    return kExitFileFailure;
  }
  CloseScreenOutput();
  return status;
}
