// Every EXIF datum that the exiv2 tool lists in the samples loads with its stored type (or its
// row's, where they differ only in signedness) and count, shows, and (unless internal) exports.
#include "ProcessOutput.h"
#include "ScratchFolder.h"

#include "core/TavVar.h"
#include "exchange/ImportReport.h"
#include "image/TavImage.h"
#include "registry/ExifGroups.h"
#include "registry/TagsRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <set>
#include <vector>

using namespace TAVLib;

namespace {

// The exiv2 tool's type words, as type codes; words without a value kind are absent.
const std::map<std::string, int32_t> kEngineTypeWords = {
    {"Byte", TavTypeByte},   {"Ascii", TavTypeAscii},     {"Short", TavTypeShort},         {"Long", TavTypeLong},
    {"Rational", TavTypeRational}, {"SByte", TavTypeSByte}, {"Undefined", TavTypeUndefined}, {"SShort", TavTypeSShort},
    {"SLong", TavTypeSLong}, {"SRational", TavTypeSRational},
};

struct Datum {
    uint32_t id;
    int32_t type;
    // Elements; text kinds count their characters differently and are compared by type only.
    int32_t count;
    friend auto operator<=>(const Datum&, const Datum&) = default;
};

// What a rewrite changes by design: offsets and the pointers to directories, the maker note's
// raw bytes (its offsets move with it), and what every save adds (the computed aperture, the
// GPS version and map datum).
bool MovesWithEveryWrite(const std::string& line)
{
    for (const char* part : {"Offset", "Tag ", "JPEGInterchangeFormat", "Exif.Photo.MakerNote ", "ApertureValue",
                             "GPSVersionID", "GPSMapDatum", "Nikon3.Preview ", "SubIFDs "}) {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

struct EngineValueLines {
    std::multiset<std::string> exifIptc;
    // XMP properties, sorted: the packet goes back as the file had it, in its own order. A TIFF's
    // packet tag holds the packet's bytes and counts here too.
    std::multiset<std::string> xmp;
};

// The exiv2 tool's key, type and value of every EXIF, IPTC and XMP datum, one per line.
EngineValueLines EngineValues(const std::string& path)
{
    std::istringstream lines(OutputOf("exiv2 -PEIXkyv '" + path + "' 2>/dev/null"));
    EngineValueLines kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("Xmp.") || line.starts_with("Exif.Image.XMLPacket "))
            kept.xmp.insert(line);
        else if (!MovesWithEveryWrite(line))
            kept.exifIptc.insert(line);
    }
    return kept;
}

bool CountsElements(int32_t type) { return type != TavTypeAscii && type != TavTypeUndefined; }

// A datum whose type differs from its row's only in signedness loads as the row's type when
// its numbers fit both, so the two compare alike.
int32_t WithoutSignedness(int32_t type)
{
    return type == TavTypeSLong ? TavTypeLong : type == TavTypeSRational ? TavTypeRational : type;
}

// What the exiv2 tool lists: group, tag number, type and count of each EXIF datum.
std::multiset<Datum> EngineListing(const std::filesystem::path& file, int& untyped)
{
    std::multiset<Datum> data;
    const std::string command = "exiv2 -PEgxyc '" + file.string() + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return data;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::istringstream fields(line);
        std::string group, number, type;
        int32_t count = 0;
        if (!(fields >> number >> group >> type >> count) || count == 0)
            continue;
        const auto code = kEngineTypeWords.find(type);
        if (code == kEngineTypeWords.end()) {
            ++untyped;
            continue;
        }
        const int32_t ourGroup = ExifGroupFromEngine(group);
        const uint32_t tag = static_cast<uint32_t>(std::stoul(number, nullptr, 16));
        data.insert({MakeTagId(TagFamilyExif, static_cast<uint32_t>(ourGroup), tag), WithoutSignedness(code->second),
                     CountsElements(code->second) ? count : 0});
    }
    return data;
}

std::multiset<Datum> LoadedExif(const CTavMetadata& metadata)
{
    std::multiset<Datum> data;
    for (MetadataPosition p = metadata.GetFirst(TagFamilyExif); p; metadata.GetNext(p, TagFamilyExif)) {
        const MetadataEntry& entry = metadata.GetEntry(p);
        const int32_t type = entry.value->GetType();
        data.insert({entry.id, WithoutSignedness(type), CountsElements(type) ? entry.value->GetCount() : 0});
    }
    return data;
}

// The listed tags without a row to show and export them under; internal tags have rows but
// are neither shown nor exported.
std::string WithoutRow(const std::multiset<Datum>& listed)
{
    std::ostringstream missing;
    for (const Datum& datum : listed) {
        if (!GetTagRegistry()->FindTagNodeById(datum.id))
            missing << " " << GetTagRegistry()->GetTagName(datum.id);
    }
    return missing.str();
}

} // namespace

TEST(EngineCoverage, EveryExifDatumTheEngineListsLoadsWithItsStoredTypeAndCount)
{
    ASSERT_EQ(std::system("exiv2 --version >/dev/null 2>&1"), 0) << "the exiv2 tool is part of the build's packages";
    const std::filesystem::path samples = TAGROVE_SAMPLES;
    ASSERT_TRUE(std::filesystem::is_directory(samples));
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    int compared = 0;
    for (const char* kind : {"cameras", "makernotes", "xmp-iptc", "formats"}) {
        for (const auto& file : std::filesystem::directory_iterator(samples / kind)) {
            const CTavImagePtr image = OpenImage(file.path().string());
            if (!image || Failed(image->Load()))
                continue;
            int untyped = 0;
            const std::multiset<Datum> listed = EngineListing(file.path(), untyped);
            const std::multiset<Datum> loaded = LoadedExif(*image->GetMetadata());
            std::vector<Datum> missing;
            std::set_difference(listed.begin(), listed.end(), loaded.begin(), loaded.end(), std::back_inserter(missing));
            std::ostringstream shown;
            for (const Datum& datum : missing)
                shown << std::hex << " 0x" << datum.id << std::dec << " type " << datum.type << " count " << datum.count << ";";
            EXPECT_TRUE(missing.empty()) << file.path() << " lacks" << shown.str();
            EXPECT_EQ(WithoutRow(listed), "") << file.path();
            compared += static_cast<int>(listed.size());
        }
    }
    EXPECT_GT(compared, 1500);
}

// An unedited export imported back changes nothing that the engine's own rewrite keeps: both
// copies get the same one edit, and the exiv2 tool must list every value of the engine's copy in
// ours. Ours keeps more: the engine drops values it does not write (a JPEG's photometric
// interpretation, an XMP default language without text).
TEST(EngineCoverage, AnUneditedImportKeepsAllThatTheEnginesOwnRewriteKeeps)
{
    const std::filesystem::path samples = TAGROVE_SAMPLES;
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    ScratchFolder folder;
    int compared = 0;
    for (const char* kind : {"cameras", "makernotes", "xmp-iptc", "formats"}) {
        for (const auto& file : std::filesystem::directory_iterator(samples / kind)) {
            const std::string engineCopy = folder.Path() + "/engine-" + file.path().filename().string();
            const std::string ourCopy = folder.Path() + "/ours-" + file.path().filename().string();
            std::filesystem::copy_file(file.path(), engineCopy);
            if (std::system(("exiv2 -M'set Exif.Image.Artist Ascii Z' '" + engineCopy + "' 2>/dev/null").c_str()) != 0)
                continue;
            const CTavImagePtr image = OpenImage(file.path().string());
            if (!image || Failed(image->Load()))
                continue;
            bool understood = false;
            TavImportReport report;
            ASSERT_EQ(image->ExportXml(ourCopy + ".xml"), S_OK);
            image->ImportXml(ourCopy + ".xml", &understood, &report);
            EXPECT_EQ(report.applied, 0) << file.path();
            ASSERT_TRUE(image->GetMetadata()->SetValueFromText(registry.GetTagId("/Exif/Image/Artist"), "Z"));
            if (Failed(image->Save(ourCopy)))
                continue;
            const EngineValueLines ours = EngineValues(ourCopy), engines = EngineValues(engineCopy);
            std::vector<std::string> lost;
            std::set_difference(engines.exifIptc.begin(), engines.exifIptc.end(), ours.exifIptc.begin(),
                                ours.exifIptc.end(), std::back_inserter(lost));
            EXPECT_EQ(lost, std::vector<std::string>()) << file.path();
            std::vector<std::string> dropped;
            std::set_difference(engines.xmp.begin(), engines.xmp.end(), ours.xmp.begin(), ours.xmp.end(),
                                std::back_inserter(dropped));
            EXPECT_TRUE(dropped.empty() || (dropped.size() == 1 && dropped[0].starts_with("Exif.Image.XMLPacket ")))
                << file.path() << ": " << dropped.front();
            ++compared;
        }
    }
    EXPECT_GT(compared, 25);
}
