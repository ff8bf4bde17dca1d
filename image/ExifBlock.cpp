/*
 * Finds the EXIF block of a file by the image type the engine reports. The result is a view that
 * owns nothing: for PNG and BMFF the block is put into held, so held must outlive the view and
 * stay unchanged. A TIFF-based file is itself the block and is returned whole.
 */
#include "image/ExivEngine.h"

#include "image/BmffMetadata.h"
#include "image/JpegEdit.h"
#include "image/Jp2Boxes.h"
#include "image/PhotoshopResources.h"
#include "image/PngChunks.h"
#include "image/ValueCensus.h"
#include "image/WebpChunks.h"

namespace TAVLib {

namespace {

constexpr uint16_t kPsdExifResource = 0x0422;

} // namespace

std::span<const uint8_t> ExifBlockOf(const Exiv2::Image& image, std::span<const uint8_t> file, std::vector<uint8_t>& held)
{
    if (IsTiffBased(image))
        return file;
    if (image.imageType() == Exiv2::ImageType::png) {
        held = PngExifBlock(file);
        return held;
    }
    if (image.imageType() == Exiv2::ImageType::webp)
        return WebpExifBlock(file);
    if (image.imageType() == Exiv2::ImageType::jp2)
        return Jp2ExifBlock(file);
    if (image.imageType() == Exiv2::ImageType::bmff) {
        const std::optional<TavBmffMetadata> own = BmffMetadataOf(file);
        // Assigning an empty vector also clears what held had from an earlier call.
        held = own && own->exif ? *own->exif : std::vector<uint8_t>();
        return held;
    }
    if (image.imageType() == Exiv2::ImageType::jpeg)
        return JpegExifBlock(file);
    if (image.imageType() == Exiv2::ImageType::psd) {
        const std::optional<std::span<const uint8_t>> resources = PsdResources(file);
        // Missing resources and a missing EXIF resource both end as an empty view.
        const auto exif = resources ? PhotoshopResourceData(*resources, kPsdExifResource) : std::nullopt;
        return exif.value_or(std::span<const uint8_t>());
    }
    return {};
}

} // namespace TAVLib
