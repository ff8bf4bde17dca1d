// Metadata that the engine reads poorly or not at all from some containers (HEIF's items: 0.27 and
// 0.28 read none from a HEIC; JPEG XL boxes), read by our own walk of the file and decoded by the
// engine's parsers, so that what is read is what our writer writes.
#include "image/ExivEngine.h"

#include "image/BmffMetadata.h"

namespace TAVLib {

void ReadContainerMetadata(Exiv2::Image& image, std::span<const uint8_t> file)
{
    image.readMetadata();
    if (image.imageType() != Exiv2::ImageType::bmff)
        return;
    // A CR3, or metadata that cannot be read (compressed): the engine's reading stands.
    const std::optional<TavBmffMetadata> own = BmffMetadataOf(file);
    if (!own)
        return;
    Exiv2::ExifData exif;
    if (own->exif && !own->exif->empty())
        Exiv2::ExifParser::decode(exif, own->exif->data(), static_cast<uint32_t>(own->exif->size()));
    // Through the references: 0.28's BMFF image refuses the setters.
    image.exifData() = std::move(exif);
    Exiv2::XmpData xmp;
    image.xmpPacket() = own->xmp.value_or(std::string());
    // A packet that does not parse stays, for the message that says so.
    if (own->xmp && Exiv2::XmpParser::decode(xmp, *own->xmp) != 0)
        xmp.clear();
    image.xmpData() = std::move(xmp);
}

} // namespace TAVLib
