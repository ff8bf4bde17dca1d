// tagrove-desktop properties [--screenshot OUT.png] [--screenshot-editor OUT.png] IMAGE
#pragma once

#include <span>
#include <string>

// The arguments after "properties"; returns the process's exit status.
int RunProperties(std::span<const std::string> args);
