// The tagrove subcommands; each returns the process exit status.
#pragma once

#include <span>
#include <string_view>

namespace Tagrove {

using Arguments = std::span<const std::string_view>;

int RunTags(Arguments args);
int RunShow(Arguments args);
int RunSet(Arguments args);
int RunClear(Arguments args);
int RunExport(Arguments args);
int RunImport(Arguments args);

} // namespace Tagrove
