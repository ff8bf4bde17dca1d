#include "image/ValueCensus.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace TAVLib {

namespace {

// Tags whose values locate other data: a rewrite moves that data, so only their presence counts.
// The packets of IPTC and XMP in TIFF files are compared as IPTC and XMP.
constexpr std::string_view kLocatorTags[] = {
    "ExifTag", "GPSTag", "InteroperabilityTag", "SubIFDs", "StripOffsets", "TileOffsets",
    "JPEGInterchangeFormat", "MakerNote", "Offset", "Preview", "PreviewImageStart", "ThumbnailOffset",
    "PreviewOffset", "XMLPacket", "IPTCNAA",
};

// The layout of a directory's picture: a clear keeps it with the picture.
constexpr std::string_view kStructureTags[] = {
    "NewSubfileType", "SubfileType", "ImageWidth", "ImageLength", "BitsPerSample", "Compression",
    "PhotometricInterpretation", "FillOrder", "StripOffsets", "SamplesPerPixel", "RowsPerStrip",
    "StripByteCounts", "XResolution", "YResolution", "PlanarConfiguration", "ResolutionUnit",
    "Predictor", "ColorMap", "TileWidth", "TileLength", "TileOffsets", "TileByteCounts", "SubIFDs",
    "ExtraSamples", "SampleFormat", "JPEGTables", "YCbCrCoefficients", "YCbCrSubSampling",
    "YCbCrPositioning", "ReferenceBlackWhite", "Orientation", "InterColorProfile",
};

bool Contains(std::span<const std::string_view> names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Looked up by the group part of a datum's key, without building a string for it.
using PictureGroupSet = std::set<std::string, std::less<>>;

// What a raw converter needs to develop a DNG (colour, black and white levels, corrections,
// masks): a clear keeps these tags of the DNG specification where they are, in the main directory
// and the picture ones, else the raw data could no longer be developed.
struct TagRange {
    uint16_t first;
    uint16_t last;
};
constexpr TagRange kDngTagRanges[] = {{0xc612, 0xc7ff}, {0xcd2d, 0xcdff}};
constexpr uint16_t kCfaPatternDim = 0x828d;
constexpr uint16_t kCfaPattern = 0x828e;
// The DNG tags that tell about the shot, the camera or the original file rather than how to develop
// it: they go with the rest of the metadata.
constexpr uint16_t kDngDescriptiveTags[] = {
    0xc615, // LocalizedCameraModel
    0xc62f, // CameraSerialNumber
    0xc630, // LensInfo
    0xc634, // DNGPrivateData (the original maker note)
    0xc635, // MakerNoteSafety
    0xc65d, // RawDataUniqueID
    0xc68b, // OriginalRawFileName
    0xc68c, // OriginalRawFileData
    0xc716, // PreviewApplicationName
    0xc717, // PreviewApplicationVersion
    0xc718, // PreviewSettingsName
    0xc719, // PreviewSettingsDigest
    0xc71b, // PreviewDateTime
    0xc71d, // OriginalRawFileDigest
};
constexpr uint16_t kXmlPacket = 0x02bc;

bool IsDevelopmentTag(uint16_t tag)
{
    if (tag == kCfaPatternDim || tag == kCfaPattern)
        return true;
    const bool dng =
        std::ranges::any_of(kDngTagRanges, [tag](TagRange range) { return tag >= range.first && tag <= range.last; });
    return dng && std::ranges::find(kDngDescriptiveTags, tag) == std::end(kDngDescriptiveTags);
}

// What a clear leaves: the layout of every picture and what developing a raw picture needs. A
// sub-image's own XMP packet (a DNG's mask) belongs to that picture; the engine keeps it anyway.
bool KeptByClear(std::string_view group, uint16_t tag, std::string_view name, const PictureGroupSet& pictureGroups)
{
    const bool picture = pictureGroups.count(group) > 0;
    return (picture && Contains(kStructureTags, name)) || ((picture || group == "Image") && IsDevelopmentTag(tag)) ||
           (picture && group != "Image" && tag == kXmlPacket);
}

// What the engine's EXIF encoder for JPEG and the other non-TIFF containers leaves out by design:
// the layout of a TIFF picture that such a file does not have.
constexpr std::string_view kUnrecordedMainTags[] = {
    "PhotometricInterpretation", "StripOffsets", "RowsPerStrip", "StripByteCounts",
    "JPEGInterchangeFormat", "JPEGInterchangeFormatLength", "SubIFDs",
};

bool IsUnrecordedOutsideTiff(std::string_view group, std::string_view name)
{
    return (group == "Image" && Contains(kUnrecordedMainTags, name)) || group.starts_with("SubImage") ||
           group == "Image2" || group == "Image3";
}


std::string RawValue(const Exiv2::Metadatum& datum)
{
    std::string raw(static_cast<size_t>(datum.size()), '\0');
    if (!raw.empty())
        datum.copy(reinterpret_cast<Exiv2::byte*>(raw.data()), Exiv2::littleEndian);
    return raw;
}

// Groups of directories that may hold a picture: the main one, its successors and sub-images.
bool IsPictureGroup(std::string_view group)
{
    return group.starts_with("Image") || group.starts_with("SubImage") || group.starts_with("SubThumb") ||
           group == "Thumbnail";
}

constexpr uint16_t kStripOffsets = 0x111;
constexpr uint16_t kTileOffsets = 0x144;

bool IsTouched(const TavTouchedKeys& touched, const std::string& key)
{
    if (touched.count(key))
        return true;
    const size_t groupEnd = key.rfind('.');
    return groupEnd != std::string::npos && touched.count(key.substr(0, groupEnd + 1));
}

// A property without text (an empty rights notice, a struct's own node): the engine's rewrite drops
// it, and with it no information.
bool IsBlank(const Exiv2::Xmpdatum& datum)
{
    if (const auto* alternatives = dynamic_cast<const Exiv2::LangAltValue*>(&datum.value()))
        return std::all_of(alternatives->value_.begin(), alternatives->value_.end(),
                           [](const auto& alternative) { return alternative.second.empty(); });
    return datum.toString().empty();
}

// An XMP key written on purpose stands for its items and fields too ("KEY[1]", "KEY/ns:field").
bool IsXmpTouched(const TavTouchedKeys& touched, const std::string& key)
{
    if (touched.count(key))
        return true;
    for (size_t end = key.find_first_of("[/"); end != std::string::npos; end = key.find_first_of("[/", end + 1)) {
        if (touched.count(key.substr(0, end)))
            return true;
    }
    return false;
}

using KeyAndValue = std::pair<std::string_view, std::string_view>;

struct KeyAndValueHash {
    size_t operator()(const KeyAndValue& item) const
    {
        const size_t key = std::hash<std::string_view>()(item.first);
        return key ^ (std::hash<std::string_view>()(item.second) + 0x9e3779b97f4a7c15 + (key << 6) + (key >> 2));
    }
};

std::string Counted(int count, const char* singular, const char* plural)
{
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

// The directories holding strips or tiles.
PictureGroupSet PictureGroups(const Exiv2::ExifData& exif)
{
    PictureGroupSet groups;
    for (const Exiv2::Exifdatum& datum : exif) {
        if (datum.tag() == kStripOffsets || datum.tag() == kTileOffsets) {
            if (std::string group = datum.groupName(); IsPictureGroup(group))
                groups.insert(std::move(group));
        }
    }
    return groups;
}

} // namespace

void EraseAllButPictureStructure(Exiv2::ExifData& exif)
{
    const PictureGroupSet pictureGroups = PictureGroups(exif);
    for (auto datum = exif.begin(); datum != exif.end();) {
        if (KeptByClear(datum->groupName(), datum->tag(), datum->tagName(), pictureGroups))
            ++datum;
        else
            datum = exif.erase(datum);
    }
}

bool IsTiffBased(const Exiv2::Image& image)
{
    const EngineImageType type = image.imageType();
    return type == Exiv2::ImageType::tiff || type == Exiv2::ImageType::cr2 || type == Exiv2::ImageType::orf;
}

CTavValueCensus CTavValueCensus::Of(const Exiv2::Image& image)
{
    const bool tiffBased = IsTiffBased(image);
    CTavValueCensus census;
    const Exiv2::ExifData& exif = image.exifData();
    const PictureGroupSet pictureGroups = PictureGroups(exif);
    // Datums of one directory follow each other: the group's kind is looked up once per run.
    std::string group;
    Kind kind = Exif;
    for (const Exiv2::Exifdatum& datum : exif) {
        // "Exif.GROUP.NAME": the engine builds each part anew when asked for it alone.
        std::string key = datum.key();
        const size_t groupStart = key.find('.') + 1;
        const size_t nameStart = key.rfind('.') + 1;
        const std::string_view name = std::string_view(key).substr(nameStart);
        if (const std::string_view next = std::string_view(key).substr(groupStart, nameStart - 1 - groupStart);
            next != group) {
            group = next;
            kind = Exiv2::ExifTags::isMakerGroup(group) || group == "MakerNote" ? MakerNote : Exif;
        }
        const bool structure = KeptByClear(group, datum.tag(), name, pictureGroups);
        const bool unrecorded = !tiffBased && IsUnrecordedOutsideTiff(group, name);
        std::string value = Contains(kLocatorTags, name) ? std::string() : RawValue(datum);
        census.m_items.push_back({std::move(key), std::move(value), kind, structure, unrecorded});
    }
    for (const Exiv2::Iptcdatum& datum : image.iptcData())
        census.m_items.push_back({datum.key(), RawValue(datum), Iptc, false, false});
    for (const Exiv2::Xmpdatum& datum : image.xmpData())
        census.m_items.push_back({datum.key(), datum.toString(), Xmp, false, IsBlank(datum)});
    census.m_xmpPacket = image.xmpPacket();
    return census;
}

std::string CTavValueCensus::LostIn(const CTavValueCensus& saved, const TavTouchedKeys& touched,
                                    bool xmpTouched) const
{
    // Each saved value accounts for one equal value of this census; hashed, since an import may
    // bring hundreds of thousands of them.
    std::unordered_map<KeyAndValue, int, KeyAndValueHash> held;
    held.reserve(saved.m_items.size());
    for (const Item& item : saved.m_items)
        ++held[{item.key, item.value}];
    int counts[KindCount] = {};
    for (const Item& item : m_items) {
        const auto found = held.find({item.key, item.value});
        if (found != held.end() && found->second > 0) {
            --found->second;
            continue;
        }
        if (!item.unrecorded && !(item.kind == Xmp ? IsXmpTouched(touched, item.key) : IsTouched(touched, item.key)))
            ++counts[item.kind];
    }
    // A packet the engine could not parse has no properties to compare: it must come back whole.
    const bool packetLost = !xmpTouched && !HasXmpProperties() && !m_xmpPacket.empty() &&
                            saved.m_xmpPacket != m_xmpPacket;
    return Describe(counts, packetLost);
}

void CTavValueCensus::TakeXmpFrom(const CTavValueCensus& source)
{
    std::erase_if(m_items, [](const Item& item) { return item.kind == Xmp; });
    std::copy_if(source.m_items.begin(), source.m_items.end(), std::back_inserter(m_items),
                 [](const Item& item) { return item.kind == Xmp; });
    m_xmpPacket = source.m_xmpPacket;
}

bool CTavValueCensus::HasXmpProperties() const
{
    return std::any_of(m_items.begin(), m_items.end(), [](const Item& item) { return item.kind == Xmp; });
}

std::string CTavValueCensus::Remaining() const
{
    int counts[KindCount] = {};
    for (const Item& item : m_items) {
        if (!item.structure)
            ++counts[item.kind];
    }
    return Describe(counts, !m_xmpPacket.empty() && counts[Xmp] == 0);
}

std::string CTavValueCensus::Describe(const int (&counts)[KindCount], bool packetLost)
{
    std::vector<std::string> parts;
    if (counts[Exif])
        parts.push_back(Counted(counts[Exif], "EXIF value", "EXIF values"));
    if (counts[MakerNote])
        parts.push_back(Counted(counts[MakerNote], "maker-note value", "maker-note values"));
    if (counts[Iptc])
        parts.push_back(Counted(counts[Iptc], "IPTC dataset", "IPTC datasets"));
    if (counts[Xmp])
        parts.push_back(Counted(counts[Xmp], "XMP property", "XMP properties"));
    if (packetLost)
        parts.push_back("the XMP packet");
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

} // namespace TAVLib
