// Writes fixed metadata into any bytes taken as each container whose parts the library replaces
// itself: a writer refuses, or its file reads back the EXIF it was given.
#include "image/BmffMetadata.h"
#include "image/Jp2Boxes.h"
#include "image/PngChunks.h"
#include "image/WebpChunks.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Bytes = std::vector<uint8_t>;

// A little-endian TIFF structure of one entry: Artist "Fuzz".
const Bytes kTiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x3b, 0x01, 2, 0, 5, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0,
                     'F', 'u', 'z', 'z', 0, 0};
const Bytes kIptc = {0x1c, 0x02, 0x5a, 0x00, 0x04, 'N', 'i', 'c', 'e'};
const std::string kXmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";

void ExpectExif(std::span<const uint8_t> read)
{
    if (!std::ranges::equal(read, kTiff))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TAVLib;
    const std::span<const uint8_t> file(data, size);
    TavMetadataChanges changes;
    changes.exif = kTiff;
    changes.iptc = kIptc;
    changes.xmp = kXmp;
    if (const std::optional<Bytes> png = PngWithMetadata(file, changes))
        ExpectExif(PngExifBlock(*png));
    if (const std::optional<Bytes> jp2 = Jp2WithMetadata(file, changes))
        ExpectExif(Jp2ExifBlock(*jp2));
    changes.iptc.reset();
    if (const std::optional<Bytes> webp = WebpWithMetadata(file, changes))
        ExpectExif(WebpExifBlock(*webp));
    if (const std::optional<Bytes> bmff = BmffWithMetadata(file, {kTiff, kXmp})) {
        const std::optional<TavBmffMetadata> read = BmffMetadataOf(*bmff);
        if (!read || !read->exif)
            std::abort();
        ExpectExif(*read->exif);
    }
    return 0;
}
