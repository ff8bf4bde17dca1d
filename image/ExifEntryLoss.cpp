// The loss check's look at the EXIF structure itself, in the file's own bytes.
#include "image/ExivEngine.h"

#include "image/TiffEntryCheck.h"
#include "image/TiffStructure.h"

namespace TAVLib {

namespace {

// The groups the structure walk names; a touched key of any other group is in a maker note.
bool WalkedGroup(const std::string& group)
{
    return group == "Image" || group == "Photo" || group == "GPSInfo" || group == "Iop" || group == "Thumbnail" ||
           group.starts_with("Image") || group.starts_with("SubImage");
}

TavEntryMayChange EntriesTouched(const TavTouchedKeys& touched)
{
    std::set<TavTiffEntryId> entries;
    std::set<std::string> groups;
    for (const std::string& key : touched) {
        // A TIFF holds IPTC and XMP in entries of its main directory.
        if (key.starts_with("Iptc."))
            entries.insert({"Image", kIptcTag});
        if (key.starts_with("Xmp."))
            entries.insert({"Image", kXmpPacketTag});
        if (!key.starts_with("Exif."))
            continue;
        if (key.ends_with(".")) {
            // A whole group, such as the thumbnail.
            groups.insert(key.substr(5, key.size() - 6));
            continue;
        }
        try {
            const Exiv2::ExifKey parsed(key);
            if (WalkedGroup(parsed.groupName()))
                entries.insert({parsed.groupName(), parsed.tag()});
            else
                entries.insert({"Photo", kMakerNoteTag});
        } catch (const EngineError&) {
            // Not an entry of the structure.
        }
    }
    return [entries = std::move(entries), groups = std::move(groups)](const TavTiffEntryId& id) {
        return entries.count(id) || groups.count(id.group);
    };
}

std::string EntryName(const TavTiffEntryId& id)
{
    try {
        return Exiv2::ExifKey(id.tag, id.group).key().substr(5);
    } catch (const EngineError&) {
        return id.group + ".0x" + Exiv2::toString(id.tag);
    }
}

} // namespace

std::string LostExifEntries(const Exiv2::Image& image, std::span<const uint8_t> original, std::span<const uint8_t> saved,
                            const TavTouchedKeys& touched)
{
    std::vector<uint8_t> originalText, savedText;
    const std::vector<TavTiffEntryId> changed = ChangedTiffEntries(
        ExifBlockOf(image, original, originalText), ExifBlockOf(image, saved, savedText), EntriesTouched(touched));
    if (changed.empty())
        return {};
    std::string names;
    for (const TavTiffEntryId& id : changed)
        names += (names.empty() ? "" : ", ") + EntryName(id);
    return (changed.size() == 1 ? "the EXIF entry " : "the EXIF entries ") + names + " as they were";
}

} // namespace TAVLib
