// The greeting door as a procedure, for its main and its test.
#pragma once

#include <string>
#include <vector>

// Runs the door from StartDoor (with the program's arguments) to LeaveDoor;
// it ends by throwing ProgramExit, as every way out of a Vantor door does.
[[noreturn]] void RunGreeting(const std::vector<std::string>& arguments);
