// Saving by changing only what the edits touched, in the file's own structures: the engine's writer
// re-encodes all EXIF data (maker notes included) and every segment it knows.
#include "image/ExivEngine.h"

#include "image/BmffMetadata.h"
#include "image/JpegEdit.h"
#include "image/Jp2Boxes.h"
#include "image/PhotoshopResources.h"
#include "image/PngChunks.h"
#include "image/WebpChunks.h"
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

// The changes of every touched EXIF key, or nothing when one of them cannot be patched.
std::optional<std::vector<TavTiffChange>> ExifChanges(const CTavTiffStructure& tiff, const Exiv2::ExifData& exif,
                                                      const TavTouchedKeys& touched)
{
    std::vector<TavTiffChange> changes;
    for (const std::string& key : touched) {
        if (!key.starts_with("Exif."))
            continue;
        std::optional<TavTiffChange> change = ChangeOf(exif, key, tiff.BigEndian() ? Exiv2::bigEndian : Exiv2::littleEndian);
        if (!change)
            return std::nullopt;
        changes.push_back(std::move(*change));
    }
    return changes;
}

std::vector<uint8_t> EncodedIptc(const Exiv2::IptcData& iptc)
{
    const Exiv2::DataBuf encoded = Exiv2::IptcParser::encode(iptc);
    const std::span<const uint8_t> bytes = BytesOf(encoded);
    return {bytes.begin(), bytes.end()};
}

// The packet, or nothing when the engine cannot encode it.
std::optional<std::string> EncodedXmp(const Exiv2::XmpData& xmp)
{
    std::string packet;
    const auto xmpToolkit = HoldXmpToolkit();
    if (!xmp.empty() && Exiv2::XmpParser::encode(packet, xmp) != 0)
        return std::nullopt;
    return packet;
}

constexpr uint16_t kTiffLong = 4;
constexpr uint16_t kTiffByte = 1;

// A TIFF keeps its IPTC in a tag of the main directory, as whole LONGs where the file has it so
// (Photoshop), and Photoshop's digest of it among the resources of another tag.
void AddIptcChanges(const CTavTiffStructure& tiff, std::span<const uint8_t> file, std::vector<uint8_t> iptc,
                    std::vector<TavTiffChange>& changes)
{
    const TavTiffDirectory& main = tiff.Directories().front();
    const TavTiffEntry* stored = main.Find(kIptcTag);
    const uint16_t type = stored ? stored->type : kTiffLong;
    if (TiffTypeSize(type) == 4)
        iptc.resize((iptc.size() + 3) / 4 * 4);
    const auto count = static_cast<uint32_t>(iptc.size() / TiffTypeSize(type));
    if (const TavTiffEntry* resources = main.Find(kPhotoshopResourcesTag);
        resources && resources->valueAt + resources->valueSize <= file.size()) {
        const std::optional<std::vector<uint8_t>> kept =
            PhotoshopResourcesWithIptc(file.subspan(resources->valueAt, resources->valueSize), iptc, true);
        if (kept)
            changes.push_back({"Image", kPhotoshopResourcesTag, TavTiffValue{resources->type, static_cast<uint32_t>(kept->size()), *kept}});
    }
    changes.push_back({"Image", kIptcTag, iptc.empty() ? std::nullopt : std::optional(TavTiffValue{type, count, std::move(iptc)})});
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
    const std::optional<std::vector<TavTiffChange>> changes = tiff ? ExifChanges(*tiff, exif, touched) : std::nullopt;
    std::vector<uint8_t> patched(block.begin(), block.end());
    if (!changes || !PatchTiff(patched, *changes))
        return std::nullopt;
    return patched;
}

// A TIFF-based file: the file is the structure, IPTC and XMP are tags of its main directory.
std::optional<std::vector<TavTiffChange>> TiffFileChangesOf(std::span<const uint8_t> file, const Exiv2::Image& image,
                                                            const TavTouchedKeys& touched)
{
    const std::optional<CTavTiffStructure> tiff = CTavTiffStructure::Read(file);
    if (!tiff)
        return std::nullopt;
    std::optional<std::vector<TavTiffChange>> changes = ExifChanges(*tiff, image.exifData(), touched);
    if (!changes)
        return std::nullopt;
    if (Touches(touched, "Iptc."))
        AddIptcChanges(*tiff, file, EncodedIptc(image.iptcData()), *changes);
    if (Touches(touched, "Xmp.")) {
        const std::optional<std::string> packet = EncodedXmp(image.xmpData());
        if (!packet)
            return std::nullopt;
        changes->push_back({"Image", kXmpPacketTag,
                            packet->empty() ? std::nullopt
                                            : std::optional(TavTiffValue{kTiffByte, static_cast<uint32_t>(packet->size()),
                                                                         {packet->begin(), packet->end()}})});
    }
    return changes;
}

constexpr uint16_t kPsdExifResource = 0x0422;
constexpr uint16_t kPsdXmpResource = 0x0424;

// A Photoshop file: EXIF, IPTC and XMP are resources of its own, replaced one by one.
std::optional<std::vector<uint8_t>> PatchedPsd(std::span<const uint8_t> file, const Exiv2::Image& image,
                                               const TavTouchedKeys& touched)
{
    const std::optional<std::span<const uint8_t>> resources = PsdResources(file);
    if (!resources)
        return std::nullopt;
    std::optional<std::vector<uint8_t>> blocks = std::vector<uint8_t>(resources->begin(), resources->end());
    if (Touches(touched, "Exif.")) {
        const std::optional<std::span<const uint8_t>> stored = PhotoshopResourceData(*blocks, kPsdExifResource);
        const std::optional<std::vector<uint8_t>> exif =
            PatchedExif(stored.value_or(std::span<const uint8_t>()), image.exifData(), touched);
        if (!exif)
            return std::nullopt;
        blocks = PhotoshopResourcesWith(*blocks, kPsdExifResource, exif->empty() ? std::nullopt : exif);
    }
    if (blocks && Touches(touched, "Iptc."))
        blocks = PhotoshopResourcesWithIptc(*blocks, EncodedIptc(image.iptcData()));
    if (blocks && Touches(touched, "Xmp.")) {
        const std::optional<std::string> packet = EncodedXmp(image.xmpData());
        if (!packet)
            return std::nullopt;
        blocks = PhotoshopResourcesWith(*blocks, kPsdXmpResource,
                                        packet->empty() ? std::nullopt : std::optional(std::vector<uint8_t>(packet->begin(), packet->end())));
    }
    return blocks ? PsdWithResources(file, *blocks) : std::nullopt;
}

using ContainerWriter = std::optional<std::vector<uint8_t>> (*)(std::span<const uint8_t>, const TavMetadataChanges&);

// The writer of a format whose metadata lies in parts of its own (segments, chunks, boxes), or none.
ContainerWriter ContainerWriterOf(EngineImageType type)
{
    if (type == Exiv2::ImageType::jpeg)
        return WithJpegMetadata;
    if (type == Exiv2::ImageType::png)
        return PngWithMetadata;
    if (type == Exiv2::ImageType::jp2)
        return Jp2WithMetadata;
    if (type == Exiv2::ImageType::webp)
        return WebpWithMetadata;
    return nullptr;
}

// Each kind replaced by the format's writer; EXIF is patched in the structure the file has.
std::optional<std::vector<uint8_t>> Patched(std::span<const uint8_t> file, std::span<const uint8_t> exifBlock,
                                            const Exiv2::Image& image, const TavTouchedKeys& touched,
                                            ContainerWriter writer)
{
    TavMetadataChanges changes;
    if (Touches(touched, "Exif.")) {
        changes.exif = PatchedExif(exifBlock, image.exifData(), touched);
        if (!changes.exif)
            return std::nullopt;
    }
    if (Touches(touched, "Iptc."))
        changes.iptc = EncodedIptc(image.iptcData());
    if (Touches(touched, "Xmp.")) {
        changes.xmp = EncodedXmp(image.xmpData());
        if (!changes.xmp)
            return std::nullopt;
    }
    return writer(file, changes);
}

// A HEIF or JPEG XL file: EXIF and XMP are items or boxes of its own, which the engine cannot write.
// A clear removes both.
std::optional<std::vector<uint8_t>> PatchedBmff(std::span<const uint8_t> file, const Exiv2::Image& image,
                                                const TavTouchedKeys& touched, bool cleared, std::string& reason)
{
    // Removing needs no reading of what is removed, which may be compressed.
    if (cleared)
        return BmffWithMetadata(file, {std::vector<uint8_t>(), std::string()}, &reason);
    const std::optional<TavBmffMetadata> stored = BmffMetadataOf(file, &reason);
    if (!stored || Touches(touched, "Iptc."))
        return std::nullopt;
    TavBmffMetadata changes;
    if (Touches(touched, "Exif.")) {
        changes.exif = PatchedExif(stored->exif.value_or(std::vector<uint8_t>()), image.exifData(), touched);
        if (!changes.exif)
            return std::nullopt;
    }
    if (Touches(touched, "Xmp.")) {
        changes.xmp = EncodedXmp(image.xmpData());
        if (!changes.xmp)
            return std::nullopt;
    }
    return BmffWithMetadata(file, changes, &reason);
}

} // namespace

std::string CTavImage::GetWriteRestriction() const
{
    if (!m_engine || m_engine->image->imageType() != Exiv2::ImageType::bmff)
        return {};
    const std::span<const uint8_t> file(m_io.GetData(), m_io.GetSize());
    std::string reason;
    const std::optional<TavBmffMetadata> stored = BmffMetadataOf(file, &reason);
    // Writing back what the file holds is refused exactly where a change would be.
    if (stored && BmffWithMetadata(file, {stored->exif.value_or(std::vector<uint8_t>()), stored->xmp.value_or(std::string())},
                                   &reason))
        return {};
    return reason;
}

std::optional<std::vector<TavTiffChange>> CTavImage::TiffFileChanges() const
{
    if (m_engine->cleared || m_engine->touched.count("Exif.Thumbnail."))
        return std::nullopt;
    return TiffFileChangesOf({m_io.GetData(), m_io.GetSize()}, *m_engine->image, m_engine->touched);
}

std::optional<std::vector<uint8_t>> CTavImage::SaveByPatching() const
{
    const Exiv2::Image& image = *m_engine->image;
    const TavTouchedKeys& touched = m_engine->touched;
    const std::span<const uint8_t> original(m_io.GetData(), m_io.GetSize());
    const auto type = image.imageType();
    if (type == Exiv2::ImageType::bmff && !touched.count("Exif.Thumbnail."))
        return PatchedBmff(original, image, touched, m_engine->cleared, m_engine->unwritable);
    // The engine's clear leaves a WebP's XMP and IPTC in a PNG's raw profile of ImageMagick's.
    if (m_engine->cleared && (type == Exiv2::ImageType::png || type == Exiv2::ImageType::webp)) {
        TavMetadataChanges none;
        none.exif = std::vector<uint8_t>();
        none.iptc = std::vector<uint8_t>();
        none.xmp = std::string();
        return type == Exiv2::ImageType::png ? PngWithMetadata(original, none) : WebpWithMetadata(original, none);
    }
    if (m_engine->cleared || touched.count("Exif.Thumbnail."))
        return std::nullopt;
    if (type == Exiv2::ImageType::psd)
        return PatchedPsd(original, image, touched);
    const ContainerWriter writer = ContainerWriterOf(type);
    std::vector<uint8_t> held;
    return writer ? Patched(original, ExifBlockOf(image, original, held), image, touched, writer) : std::nullopt;
}

} // namespace TAVLib
