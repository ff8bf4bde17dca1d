/*
 * Adds the file family to the registry: a "File" container with one group of read-only rows about
 * the file itself. AddFileTags creates the containers at once, while the rows of the group are
 * added when it is first looked into. The size and date rows carry display formatters, which the
 * registry calls when it shows a value.
 */
#include "registry/BuiltinTables.h"
#include "registry/TagTable.h"

#include "core/TavDisplayNumbers.h"
#include "core/TavTranslate.h"
#include "core/TavVarDate.h"

namespace TAVLib {

namespace {

// The size as people read it; the exchange files keep the plain count of bytes.
bool FileSizeText(const CTavVar& value, std::string& text)
{
    // A LONG without elements gives false, which GetTagDisplayText turns into "<undefined>".
    const auto* size = TavCast<CTavVarLong>(&value);
    if (!size || size->GetCount() < 1)
        return false;
    text = FormatByteSize(size->GetLong(0));
    return true;
}

// In the locale's form, as EXIF dates show; the exchange files keep their own form.
bool FileDateText(const CTavVar& value, std::string& text)
{
    const auto* date = TavCast<CTavVarSysDateTime>(&value);
    // A value without a valid date falls back to its plain text instead of failing.
    if (!date || !date->GetDateTime().IsValidDate())
        return value.GetText(text, 0);
    text = date->GetDateTime().Format(TavDateForm::DateTime);
    return true;
}

// The two empty slots leave conversion from and to text to the value itself; just the display is
// replaced.
const TavFormatters kFileSizeFormat{nullptr, nullptr, FileSizeText};
const TavFormatters kFileDateFormat{nullptr, nullptr, FileDateText};

constexpr TavTagRow kMainRows[] = {
    {.number = 1, .name = "FilePath", .type = TavTypeAscii, .flags = TagReadOnly, .label = ToTranslate("File Path")},
    {.number = 2, .name = "FileName", .type = TavTypeAscii, .flags = TagReadOnly, .label = ToTranslate("File Name")},
    {.number = 3, .name = "FileLocation", .type = TavTypeAscii, .flags = TagReadOnly, .label = ToTranslate("Folder")},
    {.number = 4, .name = "FileExtension", .type = TavTypeAscii, .flags = TagReadOnly, .label = ToTranslate("Extension")},
    {.number = 5, .name = "FileSize", .type = TavTypeLong, .flags = TagReadOnly, .formatters = &kFileSizeFormat,
     .label = ToTranslate("File Size")},
    {.number = 6, .name = "DateCreation", .type = TavTypeSysDateTime, .flags = TagReadOnly,
     .formatters = &kFileDateFormat, .label = ToTranslate("Created")},
    {.number = 7, .name = "DateLastAccess", .type = TavTypeSysDateTime, .flags = TagReadOnly,
     .formatters = &kFileDateFormat, .label = ToTranslate("Last Accessed")},
    {.number = 8, .name = "DateLastWrite", .type = TavTypeSysDateTime, .flags = TagReadOnly,
     .formatters = &kFileDateFormat, .label = ToTranslate("Modified")},
    {.number = 9, .name = "FileOSType", .type = TavTypeAscii, .flags = TagReadOnly, .label = ToTranslate("File Type")},
};

// The registry keeps a pointer to this table until the rows are added, so it must stay static.
constexpr TavGroupTable kFileGroups[] = {
    {1, "Main", kMainRows, "File main info"},
};

} // namespace

void AddFileTags(CTagsRegistryServer& registry)
{
    // This replaces the top of the container stack rather than pushing, so "File" lands under the
    // root whatever was current before.
    registry.SetCurrentContainer(registry.GetRoot());
    registry.PushContainer(registry.AddContainer(TagFamilyFile, "File", "File"));
    AddGroupTables(registry, kFileGroups);
    // Balances the push above and leaves the root current.
    registry.PopContainer();
}

} // namespace TAVLib
