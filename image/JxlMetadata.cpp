/*
 * Reads and changes the EXIF and XMP boxes of a JPEG XL container. Both directions first turn the
 * file into a list of top-level boxes, then look a kind up by its content type, so that a
 * Brotli-compressed box is noticed as well. Reading copies the payload out, while writing collects
 * splices against the original bytes and applies them together once both kinds have passed. A bare
 * codestream has no boxes and is told apart before any parsing.
 */
#include "image/JxlMetadata.h"

#include "core/TavTextUtil.h"
#include "core/TavTranslate.h"
#include "image/ByteSplices.h"

#include <algorithm>

namespace TAVLib {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kSignature[] = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint32_t kCompressed = BoxType("brob");
constexpr uint32_t kJpegReconstruction = BoxType("jbrd");
constexpr uint32_t kCodestreamTypes[] = {BoxType("jxlc"), BoxType("jxlp")};

// The name is for messages and can differ from the box type, as with XMP in an "xml " box.
struct Kind {
    uint32_t type;
    const char* name;
};
constexpr Kind kExif{BoxType("Exif"), "Exif"};
constexpr Kind kXmp{BoxType("xml "), "XMP"};

bool StartsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> head)
{
    return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}


// What a box holds: a Brotli-compressed one names the type of its content first.
uint32_t ContentType(std::span<const uint8_t> file, const TavBox& box)
{
    // A payload under four bytes fails the reader and gives 0, which matches neither kind.
    return box.type == kCompressed ? static_cast<uint32_t>(CTavFieldReader(PayloadOf(file, box)).Read(4)) : box.type;
}

std::vector<TavBox> BoxesOf(std::span<const uint8_t> file, const std::vector<TavBox>& boxes, Kind kind)
{
    std::vector<TavBox> found;
    std::copy_if(boxes.begin(), boxes.end(), std::back_inserter(found),
                 [&](const TavBox& box) { return ContentType(file, box) == kind.type; });
    return found;
}

std::optional<std::vector<TavBox>> ContainerBoxes(std::span<const uint8_t> file, std::string* reason)
{
    if (IsBareJxlCodestream(file)) {
        Refuse(reason, Translate(kBareJxlCodestream));
        return std::nullopt;
    }
    std::optional<std::vector<TavBox>> boxes =
        StartsWith(file, kSignature) ? TopBoxes(file) : std::nullopt;
    if (!boxes)
        Refuse(reason, Translate("the file is no JPEG XL container whose boxes parse"));
    return boxes;
}

std::string CompressedReason(Kind kind)
{
    return Substitute(Translate("the %1 box is Brotli-compressed"), {kind.name});
}


bool IsCodestream(const TavBox& box)
{
    return std::find(std::begin(kCodestreamTypes), std::end(kCodestreamTypes), box.type) != std::end(kCodestreamTypes);
}

// Adds the splices of one kind's change.
bool Change(std::span<const uint8_t> file, const std::vector<TavBox>& boxes, Kind kind,
            std::span<const uint8_t> content, CTavSplices& splices, std::string* reason)
{
    const std::vector<TavBox> found = BoxesOf(file, boxes, kind);
    if (found.size() > 1)
        return Refuse(reason, Substitute(Translate("the file has more than one %1 box"), {kind.name}));
    // Removing what is not there succeeds without a splice. Standing ahead of the JPEG
    // reconstruction check, this works in files with such a box too.
    if (found.empty() && content.empty())
        return true;
    // A compressed box can still be removed, since that needs no look at its content; only
    // replacing it is refused.
    if (!found.empty() && !content.empty() && found.front().type == kCompressed)
        return Refuse(reason, CompressedReason(kind));
    if (FindBox(boxes, kJpegReconstruction))
        return Refuse(reason, Translate("the file keeps what rebuilding its original JPEG takes, which a change of its "
                                        "metadata would break"));
    const std::span<const uint8_t> old = found.empty() ? std::span<const uint8_t>() : PayloadOf(file, found.front());
    // EXIF carries an offset ahead of its TIFF structure, which ExifPayload takes over from the
    // old box where that parses; XMP is stored as it is.
    const Bytes box = MakeBox(kind.type, kind.type == kExif.type ? ExifPayload(old, content)
                                                                  : Bytes(content.begin(), content.end()));
    if (!found.empty()) {
        splices.Replace(found.front().start, found.front().end - found.front().start, content.empty() ? Bytes() : box);
        return true;
    }
    // The first codestream box counts: a picture split over several jxlp boxes gets new metadata
    // ahead of the first of them.
    const auto codestream = std::find_if(boxes.begin(), boxes.end(), IsCodestream);
    if (codestream == boxes.end())
        return Refuse(reason, Translate("the file has no codestream box"));
    // Before the picture, where a reader that stops after it still finds them.
    splices.Insert(codestream->start, box);
    return true;
}

} // namespace

bool IsBareJxlCodestream(std::span<const uint8_t> file) { return file.size() >= 2 && file[0] == 0xFF && file[1] == 0x0A; }

std::optional<TavBmffMetadata> JxlMetadataOf(std::span<const uint8_t> file, std::string* reason)
{
    const std::optional<std::vector<TavBox>> boxes = ContainerBoxes(file, reason);
    if (!boxes)
        return std::nullopt;
    TavBmffMetadata metadata;
    for (Kind kind : {kExif, kXmp}) {
        // Reading takes the first box of a kind and passes over further ones, where writing
        // refuses duplicates.
        const std::vector<TavBox> found = BoxesOf(file, *boxes, kind);
        if (found.empty())
            continue;
        if (found.front().type == kCompressed) {
            Refuse(reason, CompressedReason(kind));
            return std::nullopt;
        }
        const std::span<const uint8_t> payload = PayloadOf(file, found.front());
        if (kind.type == kXmp.type) {
            metadata.xmp = std::string(payload.begin(), payload.end());
            continue;
        }
        // With an offset of 0 the TIFF header starts at byte 4 of the payload; with 6, which skips
        // an "Exif\0\0" header, at byte 10.
        const std::optional<size_t> tiff = ExifTiffStart(payload);
        if (!tiff) {
            Refuse(reason, Translate("the Exif box's offset to its TIFF header points past its data"));
            return std::nullopt;
        }
        metadata.exif = Bytes(payload.begin() + static_cast<std::ptrdiff_t>(*tiff), payload.end());
    }
    return metadata;
}

std::optional<std::vector<uint8_t>> JxlWithMetadata(std::span<const uint8_t> file, const TavBmffMetadata& changes,
                                                    std::string* reason)
{
    if (IsBareJxlCodestream(file)) {
        // A bare codestream has no metadata boxes to remove, so a removal gives back a plain copy;
        // adding is refused.
        if ((changes.exif && !changes.exif->empty()) || (changes.xmp && !changes.xmp->empty())) {
            Refuse(reason, Translate(kBareJxlCodestream));
            return std::nullopt;
        }
        return Bytes(file.begin(), file.end());
    }
    const std::optional<std::vector<TavBox>> boxes = ContainerBoxes(file, reason);
    CTavSplices splices;
    // If either kind is refused, the splices of the other are dropped with it, so no half-changed
    // file comes out.
    if (!boxes || (changes.exif && !Change(file, *boxes, kExif, *changes.exif, splices, reason)) ||
        (changes.xmp && !Change(file, *boxes, kXmp, AsBytes(*changes.xmp), splices, reason)))
        return std::nullopt;
    return splices.AppliedTo(file);
}

} // namespace TAVLib
