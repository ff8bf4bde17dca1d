// Saving by changing only what the edits touched, in the file's own structures: the engine's writer
// re-encodes all EXIF data (maker notes included) and every segment it knows.
#include "image/ExivEngine.h"

#include "image/JpegEdit.h"
#include "image/TiffPatch.h"
#include "image/TiffStructure.h"

#include <algorithm>

namespace TAVLib {

namespace {

// The directories a patch reaches; values elsewhere (maker notes, thumbnails, sub-images) go through
// the engine's writer.
constexpr std::string_view kPatchedGroups[] = {"Image", "Photo", "GPSInfo", "Iop"};

bool Touches(const TavTouchedKeys& touched, std::string_view family)
{
    return std::any_of(touched.begin(), touched.end(), [family](const std::string& key) { return key.starts_with(family); });
}

// The entry the engine's data now holds for the key, or nothing when it cannot be patched.
std::optional<TavTiffChange> ChangeOf(const Exiv2::ExifData& exif, const std::string& key, Exiv2::ByteOrder order)
{
    std::optional<Exiv2::ExifKey> parsed;
    try {
        parsed.emplace(key);
    } catch (const EngineError&) {
        // A key that stands for a group (the thumbnail's) is no entry.
        return std::nullopt;
    }
    const std::string group = parsed->groupName();
    if (std::find(std::begin(kPatchedGroups), std::end(kPatchedGroups), group) == std::end(kPatchedGroups))
        return std::nullopt;
    TavTiffChange change{group, parsed->tag(), std::nullopt};
    for (const Exiv2::Exifdatum& datum : exif) {
        if (datum.key() != key)
            continue;
        // One entry a tag in a directory.
        const auto type = static_cast<uint16_t>(datum.typeId());
        if (change.value || TiffTypeSize(type) == 0)
            return std::nullopt;
        std::vector<uint8_t> bytes(static_cast<size_t>(datum.size()));
        if (!bytes.empty())
            datum.copy(bytes.data(), order);
        change.value = TavTiffValue{type, static_cast<uint32_t>(datum.count()), std::move(bytes)};
    }
    return change;
}

// The EXIF block with every touched key patched in, or nothing when one of them cannot be.
std::optional<std::vector<uint8_t>> PatchedExif(std::span<const uint8_t> block, const Exiv2::ExifData& exif,
                                                const TavTouchedKeys& touched)
{
    if (block.empty()) {
        // Nothing of the file's to keep: the engine encodes the new block.
        Exiv2::Blob encoded;
        Exiv2::ExifData copy = exif;
        Exiv2::ExifParser::encode(encoded, Exiv2::littleEndian, copy);
        return std::vector<uint8_t>(encoded.begin(), encoded.end());
    }
    const std::optional<CTavTiffStructure> tiff = CTavTiffStructure::Read(block);
    if (!tiff)
        return std::nullopt;
    std::vector<TavTiffChange> changes;
    for (const std::string& key : touched) {
        if (!key.starts_with("Exif."))
            continue;
        std::optional<TavTiffChange> change = ChangeOf(exif, key, tiff->BigEndian() ? Exiv2::bigEndian : Exiv2::littleEndian);
        if (!change)
            return std::nullopt;
        changes.push_back(std::move(*change));
    }
    std::vector<uint8_t> patched(block.begin(), block.end());
    if (!PatchTiff(patched, changes))
        return std::nullopt;
    return patched;
}

} // namespace

std::optional<std::vector<uint8_t>> CTavImage::SaveByPatching() const
{
    const Exiv2::Image& image = *m_engine->image;
    const TavTouchedKeys& touched = m_engine->touched;
    if (m_engine->cleared || image.imageType() != Exiv2::ImageType::jpeg || touched.count("Exif.Thumbnail."))
        return std::nullopt;
    const std::span<const uint8_t> original(m_io.GetData(), m_io.GetSize());
    TavJpegMetadata changes;
    if (Touches(touched, "Exif.")) {
        changes.exif = PatchedExif(JpegExifBlock(original), image.exifData(), touched);
        if (!changes.exif)
            return std::nullopt;
    }
    if (Touches(touched, "Iptc.")) {
        const Exiv2::DataBuf encoded = Exiv2::IptcParser::encode(image.iptcData());
        const std::span<const uint8_t> bytes = BytesOf(encoded);
        changes.iptc = std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    if (Touches(touched, "Xmp.")) {
        std::string packet;
        const auto xmpToolkit = HoldXmpToolkit();
        if (!image.xmpData().empty() && Exiv2::XmpParser::encode(packet, image.xmpData()) != 0)
            return std::nullopt;
        changes.xmp = std::move(packet);
    }
    return WithJpegMetadata(original, changes);
}

} // namespace TAVLib
