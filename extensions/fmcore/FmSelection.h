// Which selections the file-manager extensions act on: local files of the supported image types.
#pragma once

#include <span>
#include <string>

// Paths are local file paths; a file without one (a remote location) is passed as an empty path.
// The menu: at least one file, and every one of them a supported image.
bool MenuApplies(std::span<const std::string> paths);
// The page: exactly one file, a supported image.
bool PageApplies(std::span<const std::string> paths);
