// The configuration file on any bytes, through StartDoor with a good local
// DOOR.SYS: it starts the door or ends it with its error, never anything
// else.
#include <string>

#include <vantor/core.h>

#include "fuzz/fuzz-support.h"

using namespace vantor;

namespace {

// A local caller's DOOR.SYS (no line to open).
const char kDoorSys[] =
    "LOCAL\r\n0\r\n8\r\n1\r\n0\r\nY\r\nN\r\nN\r\nN\r\nJohn Smith\r\nHome Town\r\n555-0100\r\n"
    "555-0101\r\nsecret\r\n20\r\n5\r\n12-21-26\r\n3600\r\n60\r\nGR\r\n25\r\nN\r\n1\r\n1\r\n"
    "12-31-99\r\n2\r\nZ\r\n0\r\n0\r\n0\r\n1000\r\n01-01-80\r\n/bbs/\r\n/bbs/gen/\r\nSam Sysop\r\n"
    "\r\n00:00\r\nY\r\nY\r\nY\r\n7\r\n0\r\n12-21-26\r\n10:00\r\n10:00\r\n100\r\n0\r\n0\r\n0\r\n"
    "Demo account\r\n0\r\n0\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetForFuzzing();
  EnterEmptyScratchFolder();
  WriteFuzzFile("slambo.cfg", std::string(reinterpret_cast<const char*>(data), size));
  WriteFuzzFile("DOOR.SYS", kDoorSys);
  RunToItsEnd([] { StartDoor({"slambo.cfg"}); });
  return 0;
}
