/*
 * Decides by file name alone whether a path is a supported image, testing its ending against one
 * constant table that callers can also list.
 */
#include "image/ImageTypes.h"

#include <algorithm>
#include <array>

namespace {

// Keep the count equal to the rows: a spare element would have an empty extension, which every
// path ends with.
constexpr std::array<SupportedImageType, 23> ImageTypeTable{{
    {".tif", "image/tiff"},
    {".tiff", "image/tiff"},
    {".psd", "image/vnd.adobe.photoshop"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".nef", "image/x-nikon-nef"},
    {".crw", "image/x-canon-crw"},
    {".raf", "image/x-fuji-raf"},
    {".cr2", "image/x-canon-cr2"},
    {".mrw", "image/x-minolta-mrw"},
    {".png", "image/png"},
    {".pef", "image/x-pentax-pef"},
    {".arw", "image/x-sony-arw"},
    {".dng", "image/x-adobe-dng"},
    {".jp2", "image/jp2"},
    {".orf", "image/x-olympus-orf"},
    {".sr2", "image/x-sony-sr2"},
    {".heic", "image/heic"},
    {".heif", "image/heif"},
    {".avif", "image/avif"},
    {".jxl", "image/jxl"},
    {".cr3", "image/x-canon-cr3"},
    {".webp", "image/webp"},
}};

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithIgnoringCase(std::string_view path, std::string_view lowerSuffix)
{
    // Otherwise the subtraction below would wrap around and substr would throw.
    if (path.size() < lowerSuffix.size())
        return false;
    // Only the path is folded, so a capital in the table would never match. "A.JPG" gives
    // substr(1), ".JPG", which equals ".jpg".
    return std::ranges::equal(path.substr(path.size() - lowerSuffix.size()), lowerSuffix,
                              [](char a, char b) { return AsciiLower(a) == b; });
}

} // namespace

// The span views static storage, so it stays valid after the call.
std::span<const SupportedImageType> SupportedImageTypes() { return ImageTypeTable; }

bool IsSupportedImagePath(std::string_view path)
{
    return std::ranges::any_of(ImageTypeTable,
                               [path](const SupportedImageType& type) { return EndsWithIgnoringCase(path, type.extension); });
}
