// The tagrove subcommands; each returns the process exit status.
#pragma once

#include <span>
#include <string_view>

namespace Tagrove {

using Arguments = std::span<const std::string_view>;

// "--" ends the options: the arguments after it are files even when they start with "--".
inline Arguments SkipEndOfOptions(Arguments args)
{
    return !args.empty() && args[0] == "--" ? args.subspan(1) : args;
}

int RunTags(Arguments args);
int RunShow(Arguments args);
int RunSet(Arguments args);
int RunClear(Arguments args);
int RunExport(Arguments args);
int RunImport(Arguments args);

} // namespace Tagrove
