/*
 * Describes the IPTC datasets of records 1 and 2 and registers them under an Iptc container. Each
 * row gives the dataset number, name, type, flags and the smallest and largest size, and the group
 * table ties the rows to their record number. AddIptcTags then selects the root, enters the new
 * container, adds both groups and leaves it again. The group and tag names also form paths such as
 * /Iptc/Application/Caption, which MwgComposites.cpp spells out as plain strings, so renaming one
 * here breaks the match there without a compile error.
 */
#include "registry/BuiltinTables.h"
#include "registry/TagTable.h"

namespace TAVLib {

namespace {

// Groups are IPTC record numbers, rows are datasets. Counts are the standard's byte bounds;
// descriptions come from the engine's dataset table, except for FileName, which it lacks.
constexpr TavTagRow kEnvelopeRows[] = {
    {1, "FileName", TavTypeAscii, 0, 0, 0, {}, nullptr, "The file name of the object."},
    {0, "ModelVersion", TavTypeShort, TagMandatory, 2, 2},
    {5, "Destination", TavTypeAscii, TagRepeatable, 0, 1024},
    {20, "FileFormat", TavTypeShort, TagMandatory, 2, 2},
    {22, "FileVersion", TavTypeShort, TagMandatory, 2, 2},
    {30, "ServiceIdentifier", TavTypeAscii, TagMandatory, 0, 10},
    {40, "EnvelopeNumber", TavTypeAscii, TagMandatory, 8, 8},
    {50, "ProductID", TavTypeAscii, TagRepeatable, 0, 32},
    {60, "EnvelopePriority", TavTypeAscii, 0, 1, 1},
    {70, "DateSent", TavTypeIptcDate, TagMandatory, 8, 8},
    {80, "TimeSent", TavTypeIptcTime, 0, 11, 11},
    {90, "CodedCharacterSet", TavTypeUndefined, 0, 0, 32},
    {100, "UNO", TavTypeAscii, 0, 14, 80},
    {120, "ARMIdentifier", TavTypeShort, 0, 2, 2},
    {122, "ARMVersion", TavTypeShort, 0, 2, 2},
};

// Sizes count bytes, not values or characters: a single Short is 2, and a 32-byte City holds only
// 16 letters that take two bytes each in UTF-8. Equal bounds mean a fixed length, as with dates of
// 8 (CCYYMMDD) and times of 11, which are six digits, a sign and a four-digit zone offset.
// RasterizedCaption is a bitmap of 460 by 128 pixels at one bit each, hence 460 * 128 / 8 = 7360.
// For a repeatable tag the bounds apply to each dataset, so every keyword may take 64 bytes.
constexpr TavTagRow kApplicationRows[] = {
    {0, "RecordVersion", TavTypeShort, TagMandatory, 2, 2},
    {3, "ObjectType", TavTypeAscii, 0, 3, 67},
    {4, "ObjectAttribute", TavTypeAscii, TagRepeatable, 4, 68},
    {5, "ObjectName", TavTypeAscii, 0, 0, 64},
    {7, "EditStatus", TavTypeAscii, 0, 0, 64},
    {8, "EditorialUpdate", TavTypeAscii, 0, 2, 2},
    {10, "Urgency", TavTypeAscii, 0, 1, 1},
    {12, "Subject", TavTypeAscii, TagRepeatable, 13, 236},
    {15, "Category", TavTypeAscii, 0, 0, 3},
    {20, "SuppCategory", TavTypeAscii, TagRepeatable, 0, 32},
    {22, "FixtureIdentifier", TavTypeAscii, 0, 0, 32},
    {25, "Keywords", TavTypeAscii, TagRepeatable, 0, 64},
    {26, "LocationCode", TavTypeAscii, TagRepeatable, 3, 3},
    {27, "LocationName", TavTypeAscii, TagRepeatable, 0, 64},
    {30, "ReleaseDate", TavTypeIptcDate, 0, 8, 8},
    {35, "ReleaseTime", TavTypeIptcTime, 0, 11, 11},
    {37, "ExpirationDate", TavTypeIptcDate, 0, 8, 8},
    {38, "ExpirationTime", TavTypeIptcTime, 0, 11, 11},
    {40, "SpecialInstructions", TavTypeAscii, 0, 0, 256},
    {42, "ActionAdvised", TavTypeAscii, 0, 2, 2},
    {45, "ReferenceService", TavTypeAscii, TagRepeatable, 0, 10},
    {47, "ReferenceDate", TavTypeIptcDate, TagRepeatable, 8, 8},
    {50, "ReferenceNumber", TavTypeAscii, TagRepeatable, 8, 8},
    {55, "DateCreated", TavTypeIptcDate, 0, 8, 8},
    {60, "TimeCreated", TavTypeIptcTime, 0, 11, 11},
    {62, "DigitizationDate", TavTypeIptcDate, 0, 8, 8},
    {63, "DigitizationTime", TavTypeIptcTime, 0, 11, 11},
    {65, "Program", TavTypeAscii, 0, 0, 32},
    {70, "ProgramVersion", TavTypeAscii, 0, 0, 10},
    {75, "ObjectCycle", TavTypeAscii, 0, 1, 1},
    {80, "Byline", TavTypeAscii, TagRepeatable, 0, 32},
    {85, "BylineTitle", TavTypeAscii, TagRepeatable, 0, 32},
    {90, "City", TavTypeAscii, 0, 0, 32},
    {92, "SubLocation", TavTypeAscii, 0, 0, 32},
    {95, "ProvinceState", TavTypeAscii, 0, 0, 32},
    {100, "CountryCode", TavTypeAscii, 0, 3, 3},
    {101, "CountryName", TavTypeAscii, 0, 0, 64},
    {103, "TransmissionRef", TavTypeAscii, 0, 0, 32},
    {105, "Headline", TavTypeAscii, 0, 0, 256},
    {110, "Credit", TavTypeAscii, 0, 0, 32},
    {115, "Source", TavTypeAscii, 0, 0, 32},
    {116, "Copyright", TavTypeAscii, 0, 0, 128},
    {118, "Contact", TavTypeAscii, TagRepeatable, 0, 128},
    {120, "Caption", TavTypeAscii, 0, 0, 2000},
    {122, "Writer", TavTypeAscii, TagRepeatable, 0, 32},
    {125, "RasterizedCaption", TavTypeUndefined, 0, 7360, 7360},
    {130, "ImageType", TavTypeAscii, 0, 2, 2},
    {131, "ImageOrientation", TavTypeAscii, 0, 1, 1},
    {135, "Language", TavTypeAscii, 0, 2, 3},
    {150, "AudioType", TavTypeAscii, 0, 2, 2},
    {151, "AudioRate", TavTypeAscii, 0, 6, 6},
    {152, "AudioResolution", TavTypeAscii, 0, 2, 2},
    {153, "AudioDuration", TavTypeAscii, 0, 6, 6},
    {154, "AudioOutcue", TavTypeAscii, 0, 0, 64},
    {200, "PreviewFormat", TavTypeShort, 0, 2, 2},
    {201, "PreviewVersion", TavTypeShort, 0, 2, 2},
    {202, "PreviewData", TavTypeUndefined, 0, 0, 256000},
};

// The first number is the IPTC record number itself, so it cannot be renumbered freely: Caption is
// dataset 120 of record 2.
constexpr TavGroupTable kIptcGroups[] = {
    {1, "Envelope", kEnvelopeRows},
    {2, "Application", kApplicationRows},
};

} // namespace

void AddIptcTags(CTagsRegistryServer& registry)
{
    // Start from the root so that the result does not depend on what was registered before; the
    // push and pop below must stay paired around the group tables.
    registry.SetCurrentContainer(registry.GetRoot());
    registry.PushContainer(registry.AddContainer(TagFamilyIptc, "Iptc", nullptr));
    AddGroupTables(registry, kIptcGroups);
    registry.PopContainer();
}

} // namespace TAVLib
