// The rows every frontend lists for an image's families, one definition for the command line and
// the window: unknown and internal tags are left out, the rest grouped by family and group in
// order of first appearance.
#pragma once

#include "image/TavMetadata.h"
#include "registry/TagsRegistry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace TAVLib {

// One listed tag. Inside an XMP structure a row hangs under the nearest earlier row whose XMP name
// its own continues after a "/" (its parent), and its name and label leave that row's out, so that
// deep structures do not repeat their ancestors; so does its path, unless the parent's is the
// tables' ("/Xmp/Media Management/Derived From"), which the path inside does not continue.
struct TavShownTag {
    const MetadataEntry* entry;
    // family << 8 | group
    uint32_t group;
    // The whole path ("/Xmp/Media Management/History[1]/stEvt:action").
    std::string path;
    // Where the path goes on after its parent's path and the "/" (0 where it is whole).
    size_t relativeStart = 0;
    // The raw name, relative to the parent ("stEvt:action").
    std::string name;
    // The parent's index among the rows of the same walk.
    std::optional<size_t> parent = {};
    // How many listed rows of an XMP structure hold this one ("History" and "History[1]" hold
    // "History[1]/stEvt:action").
    size_t depth = 0;

    std::string_view RelativePath() const { return std::string_view(path).substr(relativeStart); }
    // The label for people, relative to the parent too; looked up when asked for, as the engine's
    // tables are searched for it.
    std::string Label(const CTagsRegistryServer& registry) const;
};

// Calls onGroup for each group of the listed families (onlyFamily, else all), also one whose tags
// are all left out, then onTag for each of its listed tags.
void ForEachShownTag(const CTavMetadata& metadata, const CTagsRegistryServer& registry,
                     std::optional<int32_t> onlyFamily, const std::function<void(uint32_t group)>& onGroup,
                     const std::function<void(const TavShownTag&)>& onTag);

// The path a tag is shown and set under: the registry's, an XMP property's outside the tables,
// else its group's path and the tag's number.
std::string GetShownPath(const CTagsRegistryServer& registry, const MetadataEntry& entry);

} // namespace TAVLib
