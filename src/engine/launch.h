#pragma once
// Starting another program of the desktop on the player's behalf.
#include <string>

namespace engine {

// Shows `folder` in the desktop's file manager: runs `program` (xdg-open) with the folder as
// its one argument, directly and without a shell, so no character of the path can become a
// command; its input and output go to /dev/null, and it is reaped when it ends. False with the
// reason when the folder is missing or the program cannot be started.
bool OpenFolderOnDesktop(const std::string& folder, std::string& err, const std::string& program = "xdg-open");

}  // namespace engine
