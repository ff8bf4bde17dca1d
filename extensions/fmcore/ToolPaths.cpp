/*
 * Picks each program's path from an environment variable, or the compiled-in path when the
 * variable is unset or empty.
 */
#include "extensions/fmcore/ToolPaths.h"

#include <cstdlib>

namespace {

std::string FromEnvironment(const char* variable, const char* installed)
{
    const char* value = std::getenv(variable);
    return value && *value ? value : installed;
}

} // namespace

std::string TagroveCliPath() { return FromEnvironment("TAGROVE_CLI", TAGROVE_INSTALLED_CLI); }

std::string TagroveDesktopPath() { return FromEnvironment("TAGROVE_DESKTOP", TAGROVE_INSTALLED_DESKTOP); }
