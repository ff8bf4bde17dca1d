/*
 * Registers the properties of a file on disk, such as its path, size and system dates, as one
 * group inside a File container. The rows are constant data, all read-only, and AddFileTags passes
 * them to the shared AddGroupTables.
 */
#include "registry/BuiltinTables.h"
#include "registry/TagTable.h"

namespace TAVLib {

namespace {

constexpr TavTagRow kMainRows[] = {
    {1, "FilePath", TavTypeAscii, TagReadOnly},
    {2, "FileName", TavTypeAscii, TagReadOnly},
    {3, "FileLocation", TavTypeAscii, TagReadOnly},
    {4, "FileExtension", TavTypeAscii, TagReadOnly},
    {5, "FileSize", TavTypeLong, TagReadOnly},
    {6, "DateCreation", TavTypeSysDateTime, TagReadOnly},
    {7, "DateLastAccess", TavTypeSysDateTime, TagReadOnly},
    {8, "DateLastWrite", TavTypeSysDateTime, TagReadOnly},
    {9, "FileOSType", TavTypeAscii, TagReadOnly},
};

constexpr TavGroupTable kFileGroups[] = {
    {1, "Main", kMainRows, "File main info"},
};

} // namespace

void AddFileTags(CTagsRegistryServer& registry)
{
    // Selects the root whatever container the caller left current; the push below needs its
    // matching pop after the rows are added.
    registry.SetCurrentContainer(registry.GetRoot());
    registry.PushContainer(registry.AddContainer(TagFamilyFile, "File", "File"));
    AddGroupTables(registry, kFileGroups);
    registry.PopContainer();
}

} // namespace TAVLib
