// Metadata that the engine reads poorly or not at all from some containers (HEIF's items: 0.27 and
// 0.28 read none from a HEIC), read by our own walk of the file and decoded by the engine's parsers.
#include "image/ExivEngine.h"

#include "image/HeifMetadata.h"

namespace TAVLib {

void ReadContainerMetadata(Exiv2::Image& image, std::span<const uint8_t> file)
{
    image.readMetadata();
    if (image.imageType() != Exiv2::ImageType::bmff)
        return;
    // Not a HEIF (a CR3, a JPEG XL) or items that cannot be read: the engine's reading stands.
    const std::optional<TavBmffMetadata> heif = HeifMetadataOf(file);
    if (!heif)
        return;
    Exiv2::ExifData exif;
    if (heif->exif && !heif->exif->empty())
        Exiv2::ExifParser::decode(exif, heif->exif->data(), static_cast<uint32_t>(heif->exif->size()));
    image.setExifData(exif);
    Exiv2::XmpData xmp;
    image.xmpPacket() = heif->xmp.value_or(std::string());
    // A packet that does not parse stays, for the message that says so.
    if (heif->xmp && Exiv2::XmpParser::decode(xmp, *heif->xmp) != 0)
        xmp.clear();
    image.setXmpData(xmp);
}

} // namespace TAVLib
