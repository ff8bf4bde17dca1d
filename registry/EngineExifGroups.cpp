#include "registry/EngineExifGroups.h"

#include "registry/ExifGroups.h"
#include "registry/TagsRegistry.h"

#include <exiv2/exiv2.hpp>

namespace TAVLib {

namespace {

const Exiv2::GroupInfo* EngineGroups()
{
    try {
        return Exiv2::ExifTags::groupList();
    } catch (const std::exception&) {
        return nullptr;
    }
}

const Exiv2::TagInfo* EngineTags(const char* groupName)
{
    try {
        return Exiv2::ExifTags::tagList(groupName);
    } catch (const std::exception&) {
        return nullptr;
    }
}

int32_t TypeCodeOf(const Exiv2::TagInfo& info)
{
    int32_t code;
    return TypeFromEngine(info.typeId_, code) ? code : TavTypeInvalid;
}

// The engine's names are static texts, so the nodes reference them.
void AddEngineRows(CTagsRegistryServer& registry, const Exiv2::TagInfo* info)
{
    for (; info && info->tag_ != 0xffff; ++info)
        registry.AddTag(info->tag_, info->name_, TypeCodeOf(*info), 0, 0, 0, nullptr);
}

} // namespace

void AddEngineExifGroups(CTagsRegistryServer& registry)
{
    // Sub-image and preview directories reuse the main image's list; like Image2 and SubImage1-4
    // they get no rows of their own, which keeps the build fast (8 x 247 rows otherwise).
    const Exiv2::TagInfo* imageTags = EngineTags("Image");
    for (const Exiv2::GroupInfo* group = EngineGroups(); group && group->tagList_; ++group) {
        const int32_t number = ExifGroupFromEngine(group->groupName_);
        if (number < kFirstEngineExifGroup)
            continue;
        registry.PushContainer(registry.AddContainer(number, group->groupName_, nullptr));
        if (const Exiv2::TagInfo* tags = EngineTags(group->groupName_); tags != imageTags)
            AddEngineRows(registry, tags);
        registry.PopContainer();
    }
}

} // namespace TAVLib
