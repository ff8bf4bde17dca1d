// Reads what the page shows for one image through "tagrove show --json" in a child process.
#pragma once

#include "extensions/fmcore/ChildRun.h"
#include "extensions/fmcore/PageData.h"

#include <functional>
#include <memory>
#include <string>

struct MetadataReading {
    PageData data;
    std::string failure; // the page's text when the reading failed, else empty
};

// done runs once on the main context, unless the handle is dropped first (which stops the child).
std::shared_ptr<ChildRun> ReadMetadata(const std::string& path, std::function<void(const MetadataReading&)> done,
                                       const ChildLimits& limits = {});

// "The metadata of NAME could not be read: REASON", NAME the file's name.
std::string ReadFailureText(const std::string& path, const std::string& reason);
// The file's name as the page shows it, in UTF-8 whatever the file system's encoding.
std::string DisplayName(const std::string& path);
