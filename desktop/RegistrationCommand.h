// The register and unregister commands of tagrove-desktop.
#pragma once

#include <span>
#include <string>

// args follow the command word. Both return the exit status.
int RunRegister(std::span<const std::string> args);
int RunUnregister(std::span<const std::string> args);
