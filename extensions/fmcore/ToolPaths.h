// Where the extensions find the programs they start. TAGROVE_CLI and TAGROVE_DESKTOP in the file
// manager's environment replace the installed paths (tests run the build's programs that way).
#pragma once

#include <string>

std::string TagroveCliPath();
std::string TagroveDesktopPath();
