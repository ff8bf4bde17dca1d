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

struct RenamedRow {
    int32_t group;
    uint16_t number;
    const char* name;
};

// Engine rows whose name another row of the group has already; a path needs a name of its own.
constexpr RenamedRow kRenamedRows[] = {
    {26, 0x00aa, "Saturation2"},
};

const char* RowName(int32_t group, const Exiv2::TagInfo& info)
{
    for (const RenamedRow& row : kRenamedRows) {
        if (row.group == group && row.number == info.tag_)
            return row.name;
    }
    return info.name_;
}

// The engine's names are static texts, so the nodes reference them. Tags the group has
// already (from our tables) keep their rows.
void AddEngineRows(CTagsRegistryServer& registry, const CTagsRegNodeContainer& group, const Exiv2::TagInfo* info)
{
    for (; info && info->tag_ != 0xffff; ++info) {
        const char* name = RowName(group.GetNumber(), *info);
        if (!group.FindChild(info->tag_) && !group.FindChild(std::string_view(name)))
            registry.AddTag(info->tag_, name, TypeCodeOf(*info), 0, 0, 0, nullptr);
    }
}

// A copy of a tag row, with its flags (offsets stay internal), formatters and enumeration.
void CopyRow(CTagsRegistryServer& registry, const CTagsRegNodeTag& row)
{
    CTagsRegNodeTag* copy;
    if (const auto* enumeration = TavCast<CTagsRegNodeEnum>(&row)) {
        CTagsRegNodeEnum* node = registry.AddEnumTag(row.GetNumber(), row.GetName(), row.GetType(), row.GetFlags(),
                                                     row.GetMinCount(), row.GetMaxCount(), nullptr);
        node->AddEnumValues(enumeration->GetEnumPairs());
        copy = node;
    } else {
        copy = registry.AddTag(row.GetNumber(), row.GetName(), row.GetType(), row.GetFlags(), row.GetMinCount(),
                               row.GetMaxCount(), nullptr);
    }
    copy->SetFormatters(row.GetFormatters());
}

// Gives the group a row for every tag the engine names in it. Directories that take the main
// image's list (thumbnail, sub-images, previews) take the main image's rows, ours included.
void CompleteGroup(CTagsRegistryServer& registry, CTagsRegNodeContainer& group, const void*)
{
    const Exiv2::TagInfo* tags = EngineTags(ExifGroupToEngine(group.GetNumber()));
    const auto* image = TavCast<CTagsRegNodeContainer>(group.GetParent()->FindChild("Image"));
    if (tags && tags == EngineTags("Image") && image && image != &group) {
        for (const CTagsRegNodePtr& child : image->GetChildren()) {
            const auto* row = TavCast<CTagsRegNodeTag>(child.Get());
            if (row && !group.FindChild(row->GetNumber()) && !group.FindChild(std::string_view(row->GetName())))
                CopyRow(registry, *row);
        }
    } else {
        AddEngineRows(registry, group, tags);
    }
}

} // namespace

void AddEngineExifGroups(CTagsRegistryServer& registry, CTagsRegNodeContainer& exif)
{
    for (const CTagsRegNodePtr& child : exif.GetChildren()) {
        auto* group = TavCast<CTagsRegNodeContainer>(child.Get());
        if (group && ExifGroupToEngine(group->GetNumber()))
            registry.DeferRows(*group, CompleteGroup, nullptr);
    }
    for (const Exiv2::GroupInfo* group = EngineGroups(); group && group->tagList_; ++group) {
        const int32_t number = ExifGroupFromEngine(group->groupName_);
        if (number >= kFirstEngineExifGroup)
            registry.DeferRows(*registry.AddContainer(number, group->groupName_, nullptr), CompleteGroup, nullptr);
    }
}

} // namespace TAVLib
