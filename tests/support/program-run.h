// Runs a built program as a sysop or a script would, with its output on
// pipes (not a terminal), and collects the exit status and both outputs.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
  int status = -1;  // exit status, 128 + signal when killed
  std::string out;
  std::string err;
};

// Runs `program` with `arguments` in the current directory, standard input
// from /dev/null, the variables of `environment` set ("" as a value unsets
// the variable) on top of the test's own. The pseudo-variable RUN_AS_NOBODY
// runs it as the user nobody when the tests run as root (from a copy in the
// temporary folder when nobody could not reach the program where it is,
// as in a clone under /root); STDIN_HELD_OPEN
// gives it a standard input that stays open and quiet (a caller who types
// nothing) until it ends.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment = {});
