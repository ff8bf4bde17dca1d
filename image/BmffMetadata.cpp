/*
 * Tells the box-based picture formats apart by a file's first bytes and hands reading or writing
 * to the code for HEIF or JPEG XL. Both entry points choose by FormatOf, so a file read as one
 * format is also written as that format. No state is kept between calls. Without a format to hand
 * over to, the result is empty and the reason is a translated sentence.
 */
#include "image/BmffMetadata.h"

#include "core/TavTranslate.h"
#include "image/HeifMetadata.h"
#include "image/JxlMetadata.h"

#include <algorithm>

namespace TAVLib {

namespace {

enum class Format { Heif, JpegXl, CanonRaw, Other };

// The brands of HEIF still pictures (HEVC, AV1 and generic) that a file type box may lead with.
constexpr uint32_t kHeifBrands[] = {BoxType("heic"), BoxType("heix"), BoxType("heim"), BoxType("heis"), BoxType("mif1"),
                                    BoxType("mif2"), BoxType("msf1"), BoxType("avif"), BoxType("avis")};

Format FormatOf(std::span<const uint8_t> file)
{
    // A bare codestream has no boxes, so it is recognised before the bytes are read as a box
    // header.
    if (IsBareJxlCodestream(file))
        return Format::JpegXl;
    // The count is capped because subspan may not reach past the end; a file under twelve bytes
    // then fails a read and ends as Other.
    CTavFieldReader header(file.subspan(0, std::min<size_t>(file.size(), 12)));
    header.Skip(4);
    const auto type = static_cast<uint32_t>(header.Read(4));
    const auto brand = static_cast<uint32_t>(header.Read(4));
    if (header.Failed())
        return Format::Other;
    if (type == BoxType("JXL "))
        return Format::JpegXl;
    if (type != BoxType("ftyp"))
        return Format::Other;
    // A value of its own only lets the callers give another reason; the result is as empty as for
    // Other.
    if (brand == BoxType("crx "))
        return Format::CanonRaw;
    // Only the leading brand counts, not the compatible brands that follow it.
    return std::find(std::begin(kHeifBrands), std::end(kHeifBrands), brand) != std::end(kHeifBrands) ? Format::Heif
                                                                                                        : Format::Other;
}

std::nullopt_t Unwritable(std::string* reason, const char* why)
{
    // Callers may pass null when they don't want the reason.
    if (reason)
        *reason = why;
    return std::nullopt;
}

} // namespace

std::optional<TavBmffMetadata> BmffMetadataOf(std::span<const uint8_t> file, std::string* reason)
{
    switch (FormatOf(file)) {
    case Format::Heif:
        return HeifMetadataOf(file, reason);
    case Format::JpegXl:
        return JxlMetadataOf(file, reason);
    case Format::CanonRaw:
        return Unwritable(reason, Translate("Canon CR3 raw files are read only"));
    default:
        return Unwritable(reason, Translate("the file is no HEIF, AVIF or JPEG XL picture"));
    }
}

std::optional<std::vector<uint8_t>> BmffWithMetadata(std::span<const uint8_t> file, const TavBmffMetadata& changes,
                                                     std::string* reason)
{
    switch (FormatOf(file)) {
    case Format::Heif:
        return HeifWithMetadata(file, changes, reason);
    case Format::JpegXl:
        return JxlWithMetadata(file, changes, reason);
    case Format::CanonRaw:
        return Unwritable(reason, Translate("Canon CR3 raw files are read only"));
    default:
        return Unwritable(reason, Translate("the file is no HEIF, AVIF or JPEG XL picture"));
    }
}

} // namespace TAVLib
