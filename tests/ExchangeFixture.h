// A registry and small helpers shared by the exchange file tests.
#pragma once

#include "core/TavVarPlain.h"
#include "exchange/ExchangeFile.h"
#include "image/TavMetadata.h"
#include "registry/TagTable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace TAVLib::ExchangeTest {

// Builds small metadata containers in memory and turns them back into plain text that tests can
// compare. The ids below pair with the table rows that follow, which SetUp adds to the registry on
// top of the built-in ones. Loaded makes a container from id and value pairs, and GoldenContainer
// uses it for one fixed mixture. States and Occurrences walk a container and render its values
// through Text.
constexpr uint32_t kFilePath = MakeTagId(TagFamilyFile, 1, 1);
constexpr uint32_t kFileSize = MakeTagId(TagFamilyFile, 1, 5);
constexpr uint32_t kModel = MakeTagId(TagFamilyExif, 1, 0x0110);
constexpr uint32_t kOrientation = MakeTagId(TagFamilyExif, 1, 0x0112);
constexpr uint32_t kArtist = MakeTagId(TagFamilyExif, 1, 0x013B);
constexpr uint32_t kStripOffsets = MakeTagId(TagFamilyExif, 1, 0x0111);
constexpr uint32_t kSamplesPerPixel = MakeTagId(TagFamilyExif, 1, 0x0115);
// Has no row in kImageRows, unlike the other EXIF ids here.
constexpr uint32_t kExifUnregistered = MakeTagId(TagFamilyExif, 1, 0x9999);
constexpr uint32_t kObjectName = MakeTagId(TagFamilyIptc, 2, 5);
constexpr uint32_t kKeywords = MakeTagId(TagFamilyIptc, 2, 25);
constexpr uint32_t kCity = MakeTagId(TagFamilyIptc, 2, 90);
// Family, group and number must match the tables: group 1 is "dc" in kXmpGroups and 5 is "Title"
// in kDcRows.
constexpr uint32_t kXmpTitle = MakeTagId(TagFamilyXmp, 1, 5);

// EXIF and XMP families of plain kinds, shadowing the built-in ones (a later child with the same
// number wins the lookup); the File and IPTC families are the built-in tables.
constexpr TavTagRow kImageRows[] = {
    {0x0110, "Model", TavTypeAscii},
    {0x0111, "StripOffsets", TavTypeLong, TagInternal},
    {0x0112, "Orientation", TavTypeShort},
    {0x0115, "SamplesPerPixel", TavTypeShort, TagReadOnly},
    {0x013B, "Artist", TavTypeAscii},
};
constexpr TavGroupTable kExifGroups[] = {{1, "Image", kImageRows}};
constexpr TavTagRow kDcRows[] = {{5, "Title", TavTypeAscii}};
constexpr TavGroupTable kXmpGroups[] = {{1, "dc", kDcRows}};

// Starts from the root so that the family becomes its direct child whatever container was current.
// Pushing the new container makes the group tables land inside it, and the pop balances the push.
inline void AddFamily(CTagsRegistryServer& registry, int32_t number, const char* name,
                      std::span<const TavGroupTable> groups)
{
    registry.SetCurrentContainer(registry.GetRoot());
    registry.PushContainer(registry.AddContainer(number, name, name));
    AddGroupTables(registry, groups);
    registry.PopContainer();
}

class ExchangeFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // The built-in tables must come first: the later child wins a lookup, so the reverse order
        // would let the built-in EXIF and XMP rows hide the plain ones.
        BuildTagRegistry(m_registry);
        AddFamily(m_registry, TagFamilyExif, "Exif", kExifGroups);
        AddFamily(m_registry, TagFamilyXmp, "Xmp", kXmpGroups);
    }

    CTagsRegistryServer m_registry;
};

inline CTavVarPtr Ascii(const char* text) { return MakeTav<CTavVarAscii>(text, 0); }
inline CTavVarPtr Short(uint16_t number) { return MakeTav<CTavVarShort>(1, number); }

// A container as a load leaves it: every entry as read.
inline CTavMetadataPtr Loaded(std::initializer_list<std::pair<uint32_t, CTavVarPtr>> entries)
{
    CTavMetadataPtr metadata = MakeTav<CTavMetadata>();
    for (const auto& [id, value] : entries)
        metadata->AddEntry(id, value);
    // Runs after all the adds so that it covers every entry, giving tests a uniform status against
    // which later changes stand out.
    metadata->SetAllStatus(EntryAsRead);
    return metadata;
}

inline std::string Text(const CTavVarPtr& value)
{
    std::string text;
    if (!value)
        return "<none>";
    return value->GetText(text, 0) ? text : "<no text>";
}

// One entry flattened to comparable fields. GoogleTest finds PrintTo by argument lookup and uses
// it in failure messages, where the id appears in hex, as in 10110 for family 1, if that is how
// the id is packed.
struct EntryState {
    uint32_t id;
    std::string text;
    uint32_t status;
    friend bool operator==(const EntryState&, const EntryState&) = default;
    friend void PrintTo(const EntryState& e, std::ostream* os)
    {
        *os << std::hex << e.id << std::dec << " \"" << e.text << "\" status " << e.status;
    }
};

// Every entry in order, with "<none>" for an entry without a value.
inline std::vector<EntryState> States(const CTavMetadata& metadata)
{
    std::vector<EntryState> states;
    // The position turns false after the last entry, so an empty container gives an empty list.
    for (MetadataPosition p = metadata.GetFirst(); p; metadata.GetNext(p)) {
        const MetadataEntry& entry = metadata.GetEntry(p);
        states.push_back({entry.id, Text(entry.value), entry.status});
    }
    return states;
}

// The texts of every entry with the id, in order.
inline std::vector<std::string> Occurrences(const CTavMetadata& metadata, uint32_t id)
{
    std::vector<std::string> texts;
    // Passing the previous position resumes the search behind it; without it the loop would find
    // the first match forever.
    for (MetadataPosition p = metadata.FindEntry(id); p; p = metadata.FindEntry(id, p))
        texts.push_back(Text(metadata.GetEntry(p).value));
    return texts;
}

// Every kind of entry the exporters meet, the families mixed.
inline CTavMetadataPtr GoldenContainer()
{
    // Order matters to expected output. The two keywords stand apart with other families between
    // them, id 0 names no registered family, Artist has a null value while Orientation has a value
    // object built without a number, and the texts include markup characters, a comma and a
    // non-ASCII letter.
    return Loaded({
        {kKeywords, Ascii("alpha")},
        {kModel, Ascii("Caméra <X>")},
        {0, Ascii("unknown namespace")},
        {kFilePath, Ascii("/photos/a&b.jpg")},
        {kStripOffsets, MakeTav<CTavVarLong>(1, 100u)},
        {kXmpTitle, Ascii("Xmp title")},
        {kSamplesPerPixel, Short(3)},
        {kObjectName, Ascii("Title, with comma")},
        {kArtist, {}},
        {kOrientation, MakeTav<CTavVarShort>()},
        {kFileSize, MakeTav<CTavVarLong>(1, 1234u)},
        {kKeywords, Ascii("beta")},
        {kExifUnregistered, Ascii("no node")},
    });
}

inline std::string ReadTestData(const char* name)
{
    // A failed read is reported with the file's name, but the test continues with whatever bytes
    // holds.
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(std::string(TAGROVE_TEST_DATA) + "/" + name, bytes)) << name;
    return bytes;
}

} // namespace TAVLib::ExchangeTest
