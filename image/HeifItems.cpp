/*
 * Reads the meta box of a HEIF file into a TavHeifMeta and resolves item locations to bytes of the
 * file. ParseHeifMeta finds the box and ParseMetaChildren passes its children to parsers that each
 * fill their part of the shared structure; when one refuses, the whole result is dropped. Field
 * widths depend on each box's version or flags, so headers are read before entries.
 * ParseItemLocations and ItemLocationsPayload read and write the same layout and must change
 * together. ItemData goes from an id to its location, from there to ranges, and then joins the
 * bytes.
 */
#include "image/HeifItems.h"

#include "core/TavTranslate.h"

#include <algorithm>

namespace TAVLib {

namespace {

constexpr uint32_t kMime = BoxType("mime");

// The widths accepted for the variable fields of an iloc box; a field of width 0 takes no bytes
// there.
bool IsFieldSize(uint8_t size)
{
    return size == 0 || size == 4 || size == 8;
}

// Width of both the item count and the item ids in iloc; the parser, the fit check and the writer
// all take it from here so that they agree.
size_t IdSize(const TavItemLocations& locations)
{
    return locations.header.version < 2 ? 2 : 4;
}

std::optional<TavItemInfo> ParseItemInfo(std::span<const uint8_t> file, const TavBox& infe)
{
    const std::optional<TavFullBoxHeader> header = FullBoxHeaderOf(file, infe);
    // Also keeps subspan(4) below from running on a box whose version and flags could not be read.
    if (!header || header->version > 3)
        return std::nullopt;
    CTavFieldReader reader(PayloadOf(file, infe).subspan(4));
    // The type starts as mime, which stands for versions 0 and 1; from version 2 on it is
    // overwritten by the stored one.
    TavItemInfo info{static_cast<uint32_t>(reader.Read(header->version == 3 ? 4 : 2)), kMime, {}, {}, infe};
    reader.Skip(2); // protection index
    if (header->version >= 2)
        info.type = static_cast<uint32_t>(reader.Read(4));
    reader.ReadText(); // name
    // Only mime items carry a content type. The encoding after it is optional, so it is read only
    // if bytes remain; reading it regardless could fail an entry that is complete without it.
    if (info.type == kMime) {
        info.contentType = reader.ReadText();
        if (reader.Left() > 0)
            info.contentEncoding = reader.ReadText();
    }
    if (reader.Failed())
        return std::nullopt;
    return info;
}

// Needs meta.iinf to be set already. Refuses the list if a single entry is not an infe box or does
// not parse.
bool ParseItemInfos(std::span<const uint8_t> file, TavHeifMeta& meta)
{
    const std::optional<TavFullBoxHeader> header = FullBoxHeaderOf(file, meta.iinf);
    if (!header)
        return false;
    meta.iinfHeader = *header;
    const size_t countSize = header->version == 0 ? 2 : 4;
    CTavFieldReader count(PayloadOf(file, meta.iinf).subspan(4));
    const uint64_t entries = count.Read(countSize);
    // The children start after version, flags and count: 6 bytes into the payload for version 0, 8
    // for later versions.
    const std::optional<std::vector<TavBox>> boxes = ChildBoxes(file, meta.iinf, 4 + countSize);
    // The stated count must equal the number of boxes found, so a list that is cut short or has
    // extra entries is refused.
    if (count.Failed() || !boxes || boxes->size() != entries)
        return false;
    for (const TavBox& box : *boxes) {
        std::optional<TavItemInfo> info = box.type == BoxType("infe") ? ParseItemInfo(file, box) : std::nullopt;
        if (!info)
            return false;
        meta.infos.push_back(std::move(*info));
    }
    return true;
}

// Dereferences meta.iref, so the caller must have found that box first. Each child box is one
// reference whose box type is the kind of reference.
bool ParseItemReferences(std::span<const uint8_t> file, TavHeifMeta& meta)
{
    const std::optional<TavFullBoxHeader> header = FullBoxHeaderOf(file, *meta.iref);
    const std::optional<std::vector<TavBox>> boxes = ChildBoxes(file, *meta.iref, 4);
    if (!header || header->version > 1 || !boxes)
        return false;
    meta.irefHeader = *header;
    const size_t idSize = header->version == 0 ? 2 : 4;
    for (const TavBox& box : *boxes) {
        CTavFieldReader reader(PayloadOf(file, box));
        TavItemReference reference{box.type, static_cast<uint32_t>(reader.Read(idSize)), {}, box};
        // Stopping at the first failed read keeps a large stated count from looping on past the
        // end of the box.
        for (uint64_t count = reader.Read(2); count > 0 && !reader.Failed(); --count)
            reference.to.push_back(static_cast<uint32_t>(reader.Read(idSize)));
        // A reference must fill its box exactly: with 2-byte ids and two targets that is 2 + 2 + 4
        // = 8 bytes.
        if (reader.Failed() || reader.Left() > 0)
            return false;
        meta.references.push_back(std::move(reference));
    }
    return true;
}

// Keeps only which items have properties, not which properties. An item listed in several ipma
// boxes, or twice in one, appears that often in itemsWithProperties.
bool ParsePropertyAssociations(std::span<const uint8_t> file, const TavBox& iprp, TavHeifMeta& meta)
{
    const std::optional<std::vector<TavBox>> boxes = ChildBoxes(file, iprp);
    if (!boxes)
        return false;
    for (const TavBox& ipma : *boxes) {
        if (ipma.type != BoxType("ipma"))
            continue;
        const std::optional<TavFullBoxHeader> header = FullBoxHeaderOf(file, ipma);
        if (!header)
            return false;
        CTavFieldReader reader(PayloadOf(file, ipma).subspan(4));
        for (uint64_t entries = reader.Read(4); entries > 0 && !reader.Failed(); --entries) {
            const auto id = static_cast<uint32_t>(reader.Read(header->version < 1 ? 2 : 4));
            const uint64_t associations = reader.Read(1);
            // Bit 0 of the flags makes each association two bytes wide instead of one, so three
            // associations skip 6 bytes with it and 3 without.
            reader.Skip(associations * (header->flags & 1 ? 2 : 1));
            if (associations > 0)
                meta.itemsWithProperties.push_back(id);
        }
        if (reader.Failed())
            return false;
    }
    return true;
}

// Puts group ids and member ids into one list, since both take up numbers from the same id space
// as the items.
bool ParseEntityGroups(std::span<const uint8_t> file, const TavBox& grpl, TavHeifMeta& meta)
{
    const std::optional<std::vector<TavBox>> groups = ChildBoxes(file, grpl);
    if (!groups)
        return false;
    for (const TavBox& group : *groups) {
        CTavFieldReader reader(PayloadOf(file, group));
        // Version and flags of the group box, which are not needed here.
        reader.Skip(4);
        meta.groupIds.push_back(static_cast<uint32_t>(reader.Read(4)));
        for (uint64_t entities = reader.Read(4); entities > 0 && !reader.Failed(); --entities)
            meta.groupIds.push_back(static_cast<uint32_t>(reader.Read(4)));
        if (reader.Failed())
            return false;
    }
    return true;
}

bool ParsePrimaryItem(std::span<const uint8_t> file, const TavBox& pitm, TavHeifMeta& meta)
{
    const std::optional<TavFullBoxHeader> header = FullBoxHeaderOf(file, pitm);
    CTavFieldReader reader(PayloadOf(file, pitm));
    reader.Skip(4);
    // May be set from a failed read; the false returned below then makes ParseHeifMeta drop the
    // whole structure.
    meta.primary = static_cast<uint32_t>(reader.Read(header && header->version == 0 ? 2 : 4));
    return header && !reader.Failed();
}

bool ParseMetaChildren(std::span<const uint8_t> file, const std::vector<TavBox>& children, TavHeifMeta& meta,
                       std::string* reason)
{
    // The single lookups below would silently pass over a second box of the same kind, so
    // duplicates are refused before any is used.
    for (const char* once : {"pitm", "iinf", "iloc", "iref", "idat", "iprp", "grpl"}) {
        if (CountBoxes(children, BoxType(once)) > 1)
            return Refuse(reason, Translate("the meta box has two boxes of a kind there must be one of"));
    }
    const TavBox* iinf = FindBox(children, BoxType("iinf"));
    const TavBox* iloc = FindBox(children, BoxType("iloc"));
    if (!iinf || !iloc)
        return Refuse(reason, Translate("the meta box lists no items"));
    // The parsers called below take these boxes from meta, so they have to be stored before the
    // calls.
    meta.iinf = *iinf;
    meta.iloc = *iloc;
    std::optional<TavItemLocations> locations = ParseItemLocations(PayloadOf(file, *iloc));
    if (!locations)
        return Refuse(reason, Translate("the item locations do not parse"));
    meta.locations = std::move(*locations);
    if (const TavBox* iref = FindBox(children, BoxType("iref")))
        meta.iref = *iref;
    if (const TavBox* idat = FindBox(children, BoxType("idat")))
        meta.idat = *idat;
    const TavBox* pitm = FindBox(children, BoxType("pitm"));
    const TavBox* iprp = FindBox(children, BoxType("iprp"));
    const TavBox* grpl = FindBox(children, BoxType("grpl"));
    // The optional boxes may be absent, but one that is present and does not parse fails the whole
    // meta box.
    if (!ParseItemInfos(file, meta) || (meta.iref && !ParseItemReferences(file, meta)) ||
        (pitm && !ParsePrimaryItem(file, *pitm, meta)) || (iprp && !ParsePropertyAssociations(file, *iprp, meta)) ||
        (grpl && !ParseEntityGroups(file, *grpl, meta)))
        return Refuse(reason, Translate("the meta box does not parse"));
    return true;
}

} // namespace

std::optional<TavItemLocations> ParseItemLocations(std::span<const uint8_t> payload)
{
    CTavFieldReader reader(payload);
    TavItemLocations locations{};
    locations.header.version = static_cast<uint8_t>(reader.Read(1));
    locations.header.flags = static_cast<uint32_t>(reader.Read(3));
    // Each byte packs two widths, the first in the high four bits: 0x48 gives an offsetSize of 4
    // and a lengthSize of 8.
    const auto sizes = static_cast<uint8_t>(reader.Read(1));
    const auto moreSizes = static_cast<uint8_t>(reader.Read(1));
    locations.offsetSize = sizes >> 4;
    locations.lengthSize = sizes & 15;
    locations.baseSize = moreSizes >> 4;
    // Reserved before version 1.
    locations.indexSize = moreSizes & 15;
    const uint8_t version = locations.header.version;
    // The index width is checked only from version 1 on, because version 0 has no such field and
    // its bits may hold anything.
    if (version > 2 || !IsFieldSize(locations.offsetSize) || !IsFieldSize(locations.lengthSize) ||
        !IsFieldSize(locations.baseSize) || (version > 0 && !IsFieldSize(locations.indexSize)))
        return std::nullopt;
    const size_t idSize = IdSize(locations);
    for (uint64_t count = reader.Read(idSize); count > 0 && !reader.Failed(); --count) {
        TavItemLocation item{static_cast<uint32_t>(reader.Read(idSize)), TavItemConstruction::FileOffset, 0, 0, {}};
        if (version > 0) {
            // Version 0 has no construction field, so its items keep FileOffset. Values above 2
            // have no enumerator and are refused before the cast.
            const uint64_t construction = reader.Read(2);
            if (construction > 2)
                return std::nullopt;
            item.construction = static_cast<TavItemConstruction>(construction);
        }
        item.dataReference = static_cast<uint16_t>(reader.Read(2));
        item.base = reader.Read(locations.baseSize);
        for (uint64_t extents = reader.Read(2); extents > 0 && !reader.Failed(); --extents) {
            TavItemExtent extent{};
            // Without an index field the extent's index stays 0 from its initialiser.
            if (version > 0)
                extent.index = reader.Read(locations.indexSize);
            extent.offset = reader.Read(locations.offsetSize);
            extent.length = reader.Read(locations.lengthSize);
            item.extents.push_back(extent);
        }
        locations.items.push_back(std::move(item));
    }
    // Leftover bytes mean the widths or counts were misread or the box holds something unknown,
    // which ItemLocationsPayload could not write back.
    if (reader.Failed() || reader.Left() > 0)
        return std::nullopt;
    return locations;
}

// Meant to be asked before ItemLocationsPayload, which does not check. With an offsetSize of 4,
// for example, an offset of 4294967296 does not fit.
bool ItemLocationsFit(const TavItemLocations& locations)
{
    const size_t idSize = IdSize(locations);
    const bool hasIndex = locations.header.version > 0;
    return FitsField(locations.items.size(), idSize) &&
           std::all_of(locations.items.begin(), locations.items.end(), [&](const TavItemLocation& item) {
               // Version 0 cannot record a construction or an index: a construction other than
               // FileOffset makes the entry unfit, while an index is ignored because it is not
               // written. The dataReference needs no test, its type being as wide as its field.
               return FitsField(item.id, idSize) && FitsField(item.base, locations.baseSize) &&
                      FitsField(item.extents.size(), 2) &&
                      (hasIndex || item.construction == TavItemConstruction::FileOffset) &&
                      std::all_of(item.extents.begin(), item.extents.end(), [&](const TavItemExtent& extent) {
                          return FitsField(extent.offset, locations.offsetSize) &&
                                 FitsField(extent.length, locations.lengthSize) &&
                                 (!hasIndex || FitsField(extent.index, locations.indexSize));
                      });
           });
}

// Writes the fields in the order ParseItemLocations reads them. In version 1 with offsetSize and
// lengthSize 4 and the other widths 0, one item with one extent takes 8 bytes of header and count
// plus 16 for the item, 24 in all.
std::vector<uint8_t> ItemLocationsPayload(const TavItemLocations& locations)
{
    std::vector<uint8_t> out;
    const uint8_t version = locations.header.version;
    AppendBigEndian(out, version, 1);
    AppendBigEndian(out, locations.header.flags, 3);
    AppendBigEndian(out, locations.offsetSize << 4 | locations.lengthSize, 1);
    // The indexSize bits are written for version 0 too, so they come back as they were read.
    AppendBigEndian(out, locations.baseSize << 4 | locations.indexSize, 1);
    const size_t idSize = IdSize(locations);
    AppendBigEndian(out, locations.items.size(), idSize);
    for (const TavItemLocation& item : locations.items) {
        AppendBigEndian(out, item.id, idSize);
        if (version > 0)
            AppendBigEndian(out, static_cast<uint8_t>(item.construction), 2);
        AppendBigEndian(out, item.dataReference, 2);
        AppendBigEndian(out, item.base, locations.baseSize);
        AppendBigEndian(out, item.extents.size(), 2);
        for (const TavItemExtent& extent : item.extents) {
            if (version > 0)
                AppendBigEndian(out, extent.index, locations.indexSize);
            AppendBigEndian(out, extent.offset, locations.offsetSize);
            AppendBigEndian(out, extent.length, locations.lengthSize);
        }
    }
    return out;
}

// Returns the first entry with this id, or null. The pointer goes into infos and is valid only
// until that vector changes or the structure is moved from or destroyed.
const TavItemInfo* TavHeifMeta::Info(uint32_t id) const
{
    const auto found = std::find_if(infos.begin(), infos.end(), [id](const TavItemInfo& info) { return info.id == id; });
    return found == infos.end() ? nullptr : &*found;
}

const TavItemLocation* TavHeifMeta::Location(uint32_t id) const
{
    const auto found = std::find_if(locations.items.begin(), locations.items.end(),
                                    [id](const TavItemLocation& item) { return item.id == id; });
    return found == locations.items.end() ? nullptr : &*found;
}

std::optional<TavHeifMeta> ParseHeifMeta(std::span<const uint8_t> file, std::string* reason)
{
    const std::optional<std::vector<TavBox>> top = TopBoxes(file);
    if (!top) {
        Refuse(reason, Translate("the file's boxes do not parse"));
        return std::nullopt;
    }
    const size_t metas = CountBoxes(*top, BoxType("meta"));
    if (metas != 1) {
        Refuse(reason, metas == 0 ? Translate("the file has no meta box at its top") : Translate("the file has two meta boxes"));
        return std::nullopt;
    }
    TavHeifMeta meta{};
    meta.meta = *FindBox(*top, BoxType("meta"));
    // The meta box starts with 4 bytes of version and flags, which the child boxes come after.
    const std::optional<std::vector<TavBox>> children = ChildBoxes(file, meta.meta, 4);
    if (!children) {
        Refuse(reason, Translate("the meta box does not parse"));
        return std::nullopt;
    }
    if (!ParseMetaChildren(file, *children, meta, reason))
        return std::nullopt;
    return meta;
}

// Extents keep their stored order, which is the order their bytes are joined in. A location
// without extents gives an empty list, not nothing.
std::optional<std::vector<TavFileRange>> ItemRanges(std::span<const uint8_t> file, const TavHeifMeta& meta,
                                                    const TavItemLocation& location)
{
    if (location.dataReference != 0 || location.construction == TavItemConstruction::ItemOffset ||
        (location.construction == TavItemConstruction::MetaData && !meta.idat))
        return std::nullopt;
    const bool inMeta = location.construction == TavItemConstruction::MetaData;
    // MetaData offsets count from the start of the idat payload, FileOffset ones from the start of
    // the file; room is what lies between that origin and the end.
    const size_t origin = inMeta ? meta.idat->payload : 0;
    const uint64_t room = (inMeta ? meta.idat->end : file.size()) - origin;
    std::vector<TavFileRange> ranges;
    for (const TavItemExtent& extent : location.extents) {
        // A length of 0 stands for everything there is, which metadata never is.
        if (extent.length == 0 || location.base > room || extent.offset > room - location.base ||
            extent.length > room - location.base - extent.offset)
            return std::nullopt;
        // For an idat payload at 1000, base 20, offset 30 and length 50 give the range 1050 to
        // 1100, end excluded.
        const size_t begin = origin + static_cast<size_t>(location.base + extent.offset);
        ranges.push_back({begin, begin + static_cast<size_t>(extent.length)});
    }
    return ranges;
}

// Gives nothing both for an id without a location and for one whose ranges cannot be resolved; an
// item without extents gives empty data instead.
std::optional<std::vector<uint8_t>> ItemData(std::span<const uint8_t> file, const TavHeifMeta& meta, uint32_t id)
{
    const TavItemLocation* location = meta.Location(id);
    const std::optional<std::vector<TavFileRange>> ranges =
        location ? ItemRanges(file, meta, *location) : std::nullopt;
    if (!ranges)
        return std::nullopt;
    std::vector<uint8_t> data;
    for (const TavFileRange& range : *ranges)
        data.insert(data.end(), file.begin() + static_cast<std::ptrdiff_t>(range.begin),
                    file.begin() + static_cast<std::ptrdiff_t>(range.end));
    return data;
}

} // namespace TAVLib
