/*
 * Reads and changes the Exif and XMP items of a HEIF file held in memory. Reading picks the items
 * of a kind by their cdsc references and uncompresses the first one chosen; writing goes through
 * HeifEdit. Its Change calls touch no bytes: they record splices of the item data, lists of new,
 * removed, appended and rewritten items, and a working copy of the locations. Finish then rebuilds
 * the iinf, iref and iloc boxes from that record, lays the file out again with wider fields while
 * some offset does not fit, and applies the splices in one go. So the changes come before Finish,
 * and an edit whose Change returned false may be half recorded and has to be dropped.
 */
#include "image/HeifMetadata.h"

#include "core/TavTextUtil.h"
#include "core/TavTranslate.h"
#include "image/ByteSplices.h"
#include "image/HeifItems.h"
#include "image/Inflate.h"

#include <algorithm>
#include <functional>

namespace TAVLib {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kExifType = BoxType("Exif");
constexpr uint32_t kMimeType = BoxType("mime");
constexpr uint32_t kDescribes = BoxType("cdsc");
constexpr std::string_view kXmpContentType = "application/rdf+xml";
// The boxes that may sit at the top of a file whose meta box changes size: none of them holds an
// offset into the file that the move of what follows would break.
constexpr uint32_t kMovableBoxes[] = {BoxType("ftyp"), BoxType("meta"), BoxType("mdat"), BoxType("free"),
                                      BoxType("skip")};
// Metadata is no picture to show.
constexpr uint32_t kHiddenItem = 1;
// The last id that fits the 16-bit fields of a version 2 infe entry and a version 0 iref box;
// 65536 is the first that needs the wider versions.
constexpr uint32_t kLargestShortId = 0xFFFF;

enum class Kind { Exif, Xmp };

std::string NameOf(Kind kind)
{
    return kind == Kind::Exif ? "Exif" : "XMP";
}

bool IsOfKind(const TavItemInfo& info, Kind kind)
{
    // A mime item can hold other data too, so its content type decides. The comparison is exact: a
    // type with parameters after it does not count as XMP.
    return kind == Kind::Exif ? info.type == kExifType : info.type == kMimeType && info.contentType == kXmpContentType;
}

bool Contains(const std::vector<uint32_t>& ids, uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}


// The items of the kind that may describe the primary picture: those a cdsc reference ties to it,
// and those that no cdsc reference ties to anything, which readers take when there are none of the first.
struct MetadataItems {
    std::vector<uint32_t> tied;
    std::vector<uint32_t> loose;

    // One tied item hides all the loose ones. The result refers into this struct, so it must not
    // outlive it.
    const std::vector<uint32_t>& Read() const { return tied.empty() ? loose : tied; }
};

// Goes by the references of each item of the kind. An item that describes only some other picture
// lands in neither list: with primary 1, an item whose one cdsc reference names 9 is passed over.
MetadataItems MetadataItemsOf(const TavHeifMeta& meta, Kind kind)
{
    MetadataItems items;
    for (const TavItemInfo& info : meta.infos) {
        if (!IsOfKind(info, kind))
            continue;
        bool describes = false;
        bool describesPrimary = false;
        for (const TavItemReference& reference : meta.references) {
            if (reference.type == kDescribes && reference.from == info.id) {
                describes = true;
                // An item can have several cdsc references; once one names the primary picture, a
                // later one does not undo that. Without a primary, nothing is tied.
                describesPrimary = describesPrimary || (meta.primary && Contains(reference.to, *meta.primary));
            }
        }
        if (describesPrimary)
            items.tied.push_back(info.id);
        else if (!describes)
            items.loose.push_back(info.id);
    }
    return items;
}

constexpr std::string_view kDeflate = "deflate";
// What an item may hold once uncompressed: far more than any metadata, far less than memory.
constexpr size_t kLargestInflatedItem = 64 * 1024 * 1024;

// The id must come from the parsed infos, since the entry is used without a test for null.
bool IsCompressed(const TavHeifMeta& meta, uint32_t id) { return !meta.Info(id)->contentEncoding.empty(); }

// Why the item's data cannot be read, if it cannot.
std::optional<std::string> Unreadable(std::span<const uint8_t> file, const TavHeifMeta& meta, uint32_t id, Kind kind)
{
    const TavItemLocation* location = meta.Location(id);
    if (const std::string& encoding = meta.Info(id)->contentEncoding; !encoding.empty() && encoding != kDeflate)
        return Substitute(Translate("the %1 item is compressed as \"%2\", which this program cannot read"),
                          {NameOf(kind), encoding});
    if (Contains(meta.itemsWithProperties, id))
        return Substitute(Translate("the %1 item has properties, which may change how its data reads"), {NameOf(kind)});
    // An item can be listed without having a location, and then it has no data to read.
    if (!location || !ItemRanges(file, meta, *location))
        return Substitute(Translate("the %1 item's data is not all in the file"), {NameOf(kind)});
    return std::nullopt;
}

// The item's data as its kind reads it: uncompressed when it is stored compressed.
std::optional<Bytes> ItemContent(std::span<const uint8_t> file, const TavHeifMeta& meta, uint32_t id, Kind kind,
                                 std::string* reason)
{
    if (const std::optional<std::string> why = Unreadable(file, meta, id, kind)) {
        Refuse(reason, *why);
        return std::nullopt;
    }
    std::optional<Bytes> data = ItemData(file, meta, id);
    // Unreadable has turned away other encodings by now, so compressed here means deflate.
    if (data && IsCompressed(meta, id))
        data = Inflated(*data, kLargestInflatedItem);
    if (!data)
        Refuse(reason, Substitute(Translate("the %1 item's compressed data does not uncompress"), {NameOf(kind)}));
    return data;
}

// The edit finds items by id: LocationOf changes the first match while Remove erases each one, so
// a shared id would mix up two items. The two lists are checked apart, because an item normally
// stands once in both.
bool HasDuplicateIds(const TavHeifMeta& meta)
{
    std::vector<uint32_t> infos;
    std::vector<uint32_t> locations;
    for (const TavItemInfo& info : meta.infos)
        infos.push_back(info.id);
    for (const TavItemLocation& location : meta.locations.items)
        locations.push_back(location.id);
    for (std::vector<uint32_t>* ids : {&infos, &locations}) {
        std::sort(ids->begin(), ids->end());
        if (std::adjacent_find(ids->begin(), ids->end()) != ids->end())
            return true;
    }
    return false;
}

// The payload is the describing item's id, a count of targets and their ids. From 7 to {1} with
// ids of 2 bytes, it is 00 07 00 01 00 01.
Bytes ReferenceBox(uint32_t type, uint32_t from, const std::vector<uint32_t>& to, size_t idSize)
{
    Bytes payload;
    AppendBigEndian(payload, from, idSize);
    // The count takes 2 bytes even where ids take 4.
    AppendBigEndian(payload, to.size(), 2);
    for (uint32_t id : to)
        AppendBigEndian(payload, id, idSize);
    return MakeBox(type, payload);
}

// Widens each field of the locations too narrow for a value placed in it; false when none is, and
// what does not fit is an id or a count.
bool Widen(TavItemLocations& locations, const TavItemLocations& placed)
{
    uint64_t offsets = 0;
    uint64_t lengths = 0;
    uint64_t bases = 0;
    // One width serves all items of the box, so the largest value of each sort decides.
    for (const TavItemLocation& item : placed.items) {
        bases = std::max(bases, item.base);
        for (const TavItemExtent& extent : item.extents) {
            offsets = std::max(offsets, extent.offset);
            lengths = std::max(lengths, extent.length);
        }
    }
    bool widened = false;
    // The pairs point at the sizes within the locations, so writing through them changes the
    // caller's layout.
    for (auto [size, largest] : {std::pair{&locations.offsetSize, offsets}, std::pair{&locations.lengthSize, lengths},
                                 std::pair{&locations.baseSize, bases}}) {
        // An offset of 70000 in a 2-byte field makes it 4 bytes wide; one of 5000000000 makes it
        // 8. A size is never lowered here, which is what lets the loop in Finish come to an end.
        if (!FitsField(largest, *size)) {
            *size = FitsField(largest, 4) ? 4 : 8;
            widened = true;
        }
    }
    return widened;
}

// The value moved by the shift, unless that takes it below 0.
std::optional<uint64_t> Shifted(uint64_t value, std::ptrdiff_t shift)
{
    // A value of 10 with a shift of -12 gives nothing rather than wrapping to a huge offset.
    if (shift < 0 && value < static_cast<uint64_t>(-shift))
        return std::nullopt;
    // A negative shift turns into a large unsigned number, and the sum wraps to the right result:
    // 100 shifted by -8 is 92.
    return value + static_cast<uint64_t>(shift);
}

// The largest id the file names anywhere, even one that no item has.
uint32_t LargestId(const TavHeifMeta& meta)
{
    // Ids that stand only in groups, properties or references count too; a new item given one of
    // them would silently take on what they say.
    std::vector<uint32_t> ids = meta.groupIds;
    ids.insert(ids.end(), meta.itemsWithProperties.begin(), meta.itemsWithProperties.end());
    // The 0 for a missing primary also keeps the list from being empty, so that the maximum below
    // exists.
    ids.push_back(meta.primary.value_or(0));
    for (const TavItemInfo& info : meta.infos)
        ids.push_back(info.id);
    for (const TavItemLocation& location : meta.locations.items)
        ids.push_back(location.id);
    for (const TavItemReference& reference : meta.references) {
        ids.push_back(reference.from);
        ids.insert(ids.end(), reference.to.begin(), reference.to.end());
    }
    return *std::max_element(ids.begin(), ids.end());
}

// A change of the metadata items, made as splices of the file.
class HeifEdit {
public:
    // Keeps a view of the file and a reference to the parsed meta, so both must outlive the edit.
    // The file must have parsed already, as the list of top boxes is taken without a test.
    HeifEdit(std::span<const uint8_t> file, const TavHeifMeta& meta)
        : m_file(file), m_meta(meta), m_top(*TopBoxes(file)), m_locations(meta.locations),
          m_nextId(LargestId(meta) + 1)
    {
    }

    // Empty content removes the kind's items, other content replaces the one item there is or adds
    // one. On false the reason is set and earlier steps stay recorded.
    bool Change(Kind kind, std::span<const uint8_t> content, std::string* reason)
    {
        // The candidates come from the file as parsed, not from changes recorded so far, so a kind
        // is to be changed once per edit.
        const MetadataItems candidates = MetadataItemsOf(m_meta, kind);
        // All of them go, so that no reader falls back on one that is left.
        if (content.empty()) {
            for (const std::vector<uint32_t>* ids : {&candidates.tied, &candidates.loose}) {
                // The first refusal stops the removal. Empty lists pass, so removing metadata that
                // is not there succeeds and changes nothing.
                if (!std::all_of(ids->begin(), ids->end(), [&](uint32_t id) { return Remove(id, kind, reason); }))
                    return false;
            }
            return true;
        }
        const std::vector<uint32_t>& items = candidates.Read();
        // Reading takes the first of several, but a change to one would leave the others saying
        // something else.
        if (items.size() > 1)
            return Refuse(reason,
                          Substitute(Translate("the file has more than one %1 item for its picture"), {NameOf(kind)}));
        if (items.empty())
            return Add(kind, DataOf(kind, {}, content), reason);
        // The old content is read even for XMP, which does not use it: this turns away an item
        // with properties or an unknown encoding before anything is recorded.
        const std::optional<Bytes> old = ItemContent(m_file, m_meta, items.front(), kind, reason);
        if (!old)
            return false;
        // The new data is stored plain, which only a new item's entry can say.
        if (IsCompressed(m_meta, items.front()))
            return Remove(items.front(), kind, reason) && Add(kind, DataOf(kind, *old, content), reason);
        return Replace(items.front(), kind, DataOf(kind, *old, content), reason);
    }

    std::optional<Bytes> Finish(std::string* reason) const
    {
        // Replace, Remove and Add each put an id in this list, so an empty one means no change,
        // and the file comes back byte for byte.
        if (m_rewritten.empty())
            return Bytes(m_file.begin(), m_file.end());
        // Holds the splices that are the same in each round; Assemble adds those that depend on
        // the field widths to a copy.
        CTavSplices base = m_data;
        if (!ReplaceItemInfos(base, reason) || !ReplaceReferences(base, reason))
            return std::nullopt;
        // From round to round only the field sizes in here change. The offsets stay those of the
        // old file, so each round moves them once and not on top of the last move.
        TavItemLocations locations = m_locations;
        // Offsets depend on the meta box's size, that on the widths in iloc, and those on the
        // offsets. If an extent at 65530 in a 2-byte field moves by 20, it lands at 65550 and does
        // not fit; the field becomes 4 bytes, the meta box grows further and the layout is worked
        // out anew.
        for (;;) {
            const std::optional<Assembly> trial = Assemble(base, locations, reason);
            const std::optional<TavItemLocations> placed =
                trial ? Placed(locations, *trial, reason) : std::nullopt;
            if (!placed)
                return std::nullopt;
            if (ItemLocationsFit(*placed)) {
                // The same fields as the trial, and so the same sizes.
                const std::optional<Assembly> done = Assemble(base, *placed, reason);
                // The check waits until here because the growth of the meta box is final only once
                // the fields fit.
                if (!done || !TopStays(done->metaGrowth, reason))
                    return std::nullopt;
                std::optional<Bytes> out = done->splices.AppliedTo(m_file);
                if (!out)
                    Refuse(reason, Translate("the changes overlap in the file"));
                return out;
            }
            if (!Widen(locations, *placed)) {
                Refuse(reason, Translate("the item locations cannot hold another item"));
                return std::nullopt;
            }
        }
    }

private:
    // Data for the new mdat box, where the entries follow each other in list order; Placed works
    // out each offset from the sizes before it.
    struct Appended {
        uint32_t id;
        Bytes data;
    };

    struct Assembly {
        CTavSplices splices;
        // Negative when the meta box shrinks, as it can when items are removed.
        std::ptrdiff_t metaGrowth;
        // Where the appended data starts in the new file.
        size_t dataAt;
    };

    // XMP is stored as given. Exif content is a bare TIFF block and gets its item form from
    // ExifPayload, which is handed the old data, empty for a new item.
    static Bytes DataOf(Kind kind, std::span<const uint8_t> old, std::span<const uint8_t> content)
    {
        return kind == Kind::Exif ? ExifPayload(old, content) : Bytes(content.begin(), content.end());
    }

    // Looks in the working copy, not in the parsed meta. The pointer holds until an item is added
    // to or erased from that list.
    TavItemLocation* LocationOf(uint32_t id)
    {
        const auto found = std::find_if(m_locations.items.begin(), m_locations.items.end(),
                                        [id](const TavItemLocation& item) { return item.id == id; });
        return found == m_locations.items.end() ? nullptr : &*found;
    }

    // Where the item's data lies, when all of it is in the payload of an mdat or idat box, which is
    // no structure that writing there could break.
    std::optional<std::vector<TavFileRange>> WritableRanges(uint32_t id, Kind kind, std::string* reason) const
    {
        // The parsed location, not the working copy: the splices are made in terms of the old
        // file's bytes.
        const TavItemLocation* location = m_meta.Location(id);
        // An item without a location has no ranges, so Remove can still drop its entry with
        // nothing to zero.
        std::optional<std::vector<TavFileRange>> ranges =
            location ? ItemRanges(m_file, m_meta, *location) : std::vector<TavFileRange>();
        if (!ranges) {
            Refuse(reason, Substitute(Translate("the %1 item's data is not all in the file"), {NameOf(kind)}));
            return std::nullopt;
        }
        // The idat box lies inside the meta box, so it is not among the top boxes and joins them
        // here.
        std::vector<TavBox> holders = m_top;
        if (m_meta.idat)
            holders.push_back(*m_meta.idat);
        const auto held = [&holders](const TavFileRange& range) {
            return std::any_of(holders.begin(), holders.end(), [&range](const TavBox& box) {
                // A range must lie within the payload of a single box. For an mdat with its
                // payload from 108 to 200, a range from 100 to 120 fails, as writing there would
                // hit the box's header.
                return (box.type == BoxType("mdat") || box.type == BoxType("idat")) && range.begin >= box.payload &&
                       range.end <= box.end;
            });
        };
        if (!std::all_of(ranges->begin(), ranges->end(), held)) {
            Refuse(reason,
                   Substitute(Translate("the %1 item's data lies outside the boxes that hold data"), {NameOf(kind)}));
            return std::nullopt;
        }
        return ranges;
    }

    // In the old place when it fits there, with the extents cut to what the data fills; at the end
    // of the file when not.
    bool Replace(uint32_t id, Kind kind, const Bytes& data, std::string* reason)
    {
        const std::optional<std::vector<TavFileRange>> ranges = WritableRanges(id, kind, reason);
        if (!ranges)
            return false;
        // Not null: Change has read the item's content before, which fails for an item without a
        // location.
        TavItemLocation& location = *LocationOf(id);
        m_rewritten.push_back(id);
        size_t room = 0;
        for (const TavFileRange& range : *ranges)
            room += range.end - range.begin;
        // The extents count together: two of 60 and 40 bytes have room for 100.
        if (data.size() > room) {
            for (const TavFileRange& range : *ranges)
                m_data.Zero(range.begin, range.end - range.begin);
            // The item may have lain in the idat box or in several extents; now it is one extent
            // counted from the start of the file. The offset of 0 stands until Placed fills it in.
            location = {id, TavItemConstruction::FileOffset, 0, 0, {{0, 0, data.size()}}};
            m_appended.push_back({id, data});
            return true;
        }
        std::vector<TavItemExtent> filled;
        size_t written = 0;
        // Range i belongs to extent i. With extents of 60 and 40, data of 70 bytes fills the first
        // and puts 10 in the second, whose other 30 become zeros. Data of 30 bytes leaves the
        // second all zeros.
        for (size_t i = 0; i < ranges->size(); ++i) {
            const size_t size = (*ranges)[i].end - (*ranges)[i].begin;
            const size_t taken = std::min(size, data.size() - written);
            Bytes bytes(data.begin() + static_cast<std::ptrdiff_t>(written),
                        data.begin() + static_cast<std::ptrdiff_t>(written + taken));
            // Padding to the old size wipes what is left of the old data and keeps the bytes
            // behind it in place.
            bytes.resize(size);
            m_data.Replace((*ranges)[i].begin, size, std::move(bytes));
            // An extent that got nothing is dropped, since a length of 0 would mean all the rest
            // of the file or box.
            if (taken > 0)
                filled.push_back({location.extents[i].index, location.extents[i].offset, taken});
            written += taken;
        }
        // Set only after the loop, which still reads the old extents.
        location.extents = std::move(filled);
        return true;
    }

    bool Remove(uint32_t id, Kind kind, std::string* reason)
    {
        // References from the item itself do not count: ReplaceReferences drops them with it. One
        // from another item would be left pointing at nothing.
        const bool referred = std::any_of(m_meta.references.begin(), m_meta.references.end(),
                                          [id](const TavItemReference& r) { return r.from != id && Contains(r.to, id); });
        if (referred || Contains(m_meta.itemsWithProperties, id) || Contains(m_meta.groupIds, id) || m_meta.primary == id)
            return Refuse(reason, Substitute(Translate("other boxes of the file refer to its %1 item"), {NameOf(kind)}));
        const std::optional<std::vector<TavFileRange>> ranges = WritableRanges(id, kind, reason);
        if (!ranges)
            return false;
        // The data is zeroed and not cut out, so the removal moves no picture data behind it.
        for (const TavFileRange& range : *ranges)
            m_data.Zero(range.begin, range.end - range.begin);
        std::erase_if(m_locations.items, [id](const TavItemLocation& item) { return item.id == id; });
        m_removed.push_back(id);
        m_rewritten.push_back(id);
        return true;
    }

    bool Add(Kind kind, Bytes data, std::string* reason)
    {
        if (!m_meta.primary)
            return Refuse(reason, Translate("the file names no primary picture for new metadata to describe"));
        const uint32_t id = m_nextId++;
        // When the file already uses the id 0xFFFFFFFF, the next one wraps round to 0.
        if (id == 0)
            return Refuse(reason, Translate("the file's item ids leave no room for another"));
        // Entries of version 3 have room for ids of 32 bits.
        const bool wide = id > kLargestShortId;
        Bytes body;
        AppendBigEndian(body, id, wide ? 4 : 2);
        AppendBigEndian(body, 0, 2); // not protected
        AppendBigEndian(body, kind == Kind::Exif ? kExifType : kMimeType, 4);
        body.push_back(0); // no name
        if (kind == Kind::Xmp) {
            // The content type is text closed by a zero byte. No encoding follows it, so the data
            // counts as stored plain.
            body.insert(body.end(), kXmpContentType.begin(), kXmpContentType.end());
            body.push_back(0);
        }
        m_newInfos.push_back(MakeFullBox(BoxType("infe"), {static_cast<uint8_t>(wide ? 3 : 2), kHiddenItem}, body));
        // One extent, whose offset is known once the rest is.
        m_locations.items.push_back({id, TavItemConstruction::FileOffset, 0, 0, {{0, 0, data.size()}}});
        // Moved only now, after its size went into the extent above.
        m_appended.push_back({id, std::move(data)});
        // This gives the item its cdsc reference to the primary picture, so a later read finds it
        // among the tied ones.
        m_describing.push_back(id);
        m_rewritten.push_back(id);
        return true;
    }

    bool ReplaceItemInfos(CTavSplices& splices, std::string* reason) const
    {
        if (m_removed.empty() && m_newInfos.empty())
            return true;
        // Each removed id stands once in the infos, as duplicates were refused before the edit, so
        // the difference cannot drop below 0.
        const size_t count = m_meta.infos.size() - m_removed.size() + m_newInfos.size();
        // Version 0 counts items in 2 bytes, and the version is kept: such a list with 65535 items
        // takes no further one.
        const size_t countSize = m_meta.iinfHeader.version == 0 ? 2 : 4;
        if (!FitsField(count, countSize))
            return Refuse(reason, Translate("the item list cannot hold another item"));
        Bytes body;
        AppendBigEndian(body, count, countSize);
        for (const TavItemInfo& info : m_meta.infos) {
            if (!Contains(m_removed, info.id)) {
                // Entries that stay are copied as they are, including fields the parser does not
                // keep.
                const std::span<const uint8_t> infe = BoxSpan(m_file, info.infe);
                body.insert(body.end(), infe.begin(), infe.end());
            }
        }
        for (const Bytes& infe : m_newInfos)
            body.insert(body.end(), infe.begin(), infe.end());
        const TavBox& iinf = m_meta.iinf;
        splices.Replace(iinf.start, iinf.end - iinf.start, MakeFullBox(BoxType("iinf"), m_meta.iinfHeader, body));
        return true;
    }

    // The references without those of the removed items (which nothing refers to), and with those of
    // the new items to the primary picture.
    bool ReplaceReferences(CTavSplices& splices, std::string* reason) const
    {
        if (m_removed.empty() && m_describing.empty())
            return true;
        // A missing primary compares as less than the limit and so is not wide.
        const bool wide = m_meta.primary > kLargestShortId ||
                          std::any_of(m_describing.begin(), m_describing.end(),
                                      [](uint32_t id) { return id > kLargestShortId; });
        // An existing box keeps its version, because the references copied from it have ids of
        // that width. A new box takes the narrow version when the ids allow.
        const TavFullBoxHeader header = m_meta.iref ? m_meta.irefHeader
                                                    : TavFullBoxHeader{static_cast<uint8_t>(wide ? 1 : 0), 0};
        const size_t idSize = header.version == 0 ? 2 : 4;
        Bytes body;
        for (const TavItemReference& reference : m_meta.references) {
            if (!Contains(m_removed, reference.from)) {
                const std::span<const uint8_t> box = BoxSpan(m_file, reference.box);
                body.insert(body.end(), box.begin(), box.end());
            }
        }
        for (uint32_t id : m_describing) {
            if (wide && idSize == 2)
                return Refuse(reason, Translate("the item references have no room for the new item's id"));
            // The primary is there: Add refuses to list an item as describing without one.
            const Bytes box = ReferenceBox(kDescribes, id, {*m_meta.primary}, idSize);
            body.insert(body.end(), box.begin(), box.end());
        }
        const Bytes iref = MakeFullBox(BoxType("iref"), header, body);
        // Inserted at the end of the meta box, the new box becomes its last child and counts in
        // its growth.
        if (!m_meta.iref && !body.empty())
            splices.Insert(m_meta.meta.end, iref);
        else if (m_meta.iref)
            // A box without references says nothing: it goes with the last of them.
            splices.Replace(m_meta.iref->start, m_meta.iref->end - m_meta.iref->start, body.empty() ? Bytes() : iref);
        return true;
    }

    // The splices with the item locations given, the meta box's new size and the appended data.
    std::optional<Assembly> Assemble(const CTavSplices& base, const TavItemLocations& locations,
                                     std::string* reason) const
    {
        // Works on a copy, so that the splices of one round do not pile up on those of another.
        Assembly assembly{base, 0, 0};
        CTavSplices& splices = assembly.splices;
        const TavBox& iloc = m_meta.iloc;
        splices.Replace(iloc.start, iloc.end - iloc.start, MakeBox(BoxType("iloc"), ItemLocationsPayload(locations)));
        const TavBox& meta = m_meta.meta;
        // Measured after the iinf, iref and iloc splices, as these are what changes the size.
        assembly.metaGrowth = splices.Growth(meta.payload, meta.end);
        // A negative growth wraps to the right size: 500 bytes with a growth of -20 come to 480.
        const uint64_t size = meta.end - meta.start + static_cast<uint64_t>(assembly.metaGrowth);
        Bytes field;
        // A 16-byte header means the size stands in 8 bytes after the first 4-byte field and the
        // type, hence the 8 added to the position below.
        const bool large = meta.payload - meta.start == 16;
        AppendBigEndian(field, size, large ? 8 : 4);
        if (!large && !FitsField(size, 4)) {
            Refuse(reason, Translate("the meta box would outgrow its size field"));
            return std::nullopt;
        }
        splices.Replace(meta.start + (large ? 8 : 0), field.size(), field);
        if (m_appended.empty())
            return assembly;
        // Data after a box that reaches to the end of the file would fall inside it.
        const TavBox& last = m_top.back();
        // A size field of 0 says the box runs to the end of the file.
        if (CTavFieldReader(BoxSpan(m_file, last)).Read(4) == 0) {
            // A longer box would need a 64-bit size, for which its header has no bytes. The old
            // length still holds, as boxes change size only within the meta box, and a meta box
            // without a size was refused earlier.
            if (!FitsField(last.end - last.start, 4)) {
                Refuse(reason, Translate("the file's last box has no size to add data after"));
                return std::nullopt;
            }
            Bytes lastSize;
            AppendBigEndian(lastSize, last.end - last.start, 4);
            splices.Replace(last.start, 4, lastSize);
        }
        Bytes payload;
        for (const Appended& appended : m_appended)
            payload.insert(payload.end(), appended.data.begin(), appended.data.end());
        Bytes mdat = MakeBox(BoxType("mdat"), payload);
        // The old end of the file as moved, plus the new box's header: 1000 bytes with a growth of
        // 40 and a header of 8 give 1048. Asked before the insert at that same place, so the new
        // box cannot count in the move.
        assembly.dataAt = splices.Moved(m_file.size()) + mdat.size() - payload.size();
        splices.Insert(m_file.size(), std::move(mdat));
        return assembly;
    }

    // Where an extent's data lies in the file, if it does.
    std::optional<TavFileRange> RangeOf(const TavItemLocation& item, const TavItemExtent& extent) const
    {
        const bool inMeta = item.construction == TavItemConstruction::MetaData;
        if (inMeta && !m_meta.idat)
            return std::nullopt;
        const size_t origin = inMeta ? m_meta.idat->payload : 0;
        const size_t room = (inMeta ? m_meta.idat->end : m_file.size()) - origin;
        // Each test makes the next subtraction valid, where a plain sum could overflow. With room
        // for 160, base 100, offset 50 and length 20, there are 10 bytes left and the extent is
        // refused.
        if (item.base > room || extent.offset > room - item.base || extent.length > room - item.base - extent.offset)
            return std::nullopt;
        const size_t begin = origin + static_cast<size_t>(item.base + extent.offset);
        // A length of 0 stands for the rest.
        return TavFileRange{begin, extent.length == 0 ? origin + room : begin + static_cast<size_t>(extent.length)};
    }

    // Whether the item's data, which the changes are not about, stays as it was.
    bool Untouched(const TavItemLocation& item, const CTavSplices& splices) const
    {
        // RangeOf cannot place such data, so it passes here; Move has its own rule for data
        // references.
        if (item.dataReference != 0 || item.construction == TavItemConstruction::ItemOffset)
            return true;
        return std::all_of(item.extents.begin(), item.extents.end(), [&](const TavItemExtent& extent) {
            const std::optional<TavFileRange> range = RangeOf(item, extent);
            // An extent that runs to the end of the file would take in the appended mdat box as
            // well.
            const bool toTheEnd = extent.length == 0 && item.construction == TavItemConstruction::FileOffset;
            return range && splices.Keeps(range->begin, range->end) && !(toTheEnd && !m_appended.empty());
        });
    }

    // The item's offsets where its data lands after the changes: its base moves when it has one and
    // can, else each extent.
    bool Move(TavItemLocation& item, const CTavSplices& splices, std::ptrdiff_t metaGrowth) const
    {
        // Data in another file stays where it is; but a reference can name this very file.
        if (item.dataReference != 0)
            return metaGrowth == 0;
        // One shift per extent, since data before the meta box stays while data behind it moves.
        std::vector<std::ptrdiff_t> shifts;
        for (const TavItemExtent& extent : item.extents) {
            const std::optional<TavFileRange> range = RangeOf(item, extent);
            if (!range)
                return false;
            // The difference is signed by the cast: a start that moves from 500 to 488 gives -12.
            shifts.push_back(static_cast<std::ptrdiff_t>(splices.Moved(range->begin) - range->begin));
        }
        // No neighbours that differ means that all the shifts are the same.
        const bool together = std::adjacent_find(shifts.begin(), shifts.end(), std::not_equal_to<>()) == shifts.end();
        if (shifts.empty() || (together && shifts.front() == 0))
            return true;
        // A base of 0 is left alone, as the layout may give that field no bytes. The extents also
        // move one by one when their shifts differ or the base would drop below 0.
        if (const std::optional<uint64_t> base = Shifted(item.base, shifts.front()); item.base != 0 && together && base) {
            item.base = *base;
            return true;
        }
        // With base 0, extents at 500 and 900 and a growth of 40, the offsets become 540 and 940.
        for (size_t i = 0; i < shifts.size(); ++i) {
            const std::optional<uint64_t> offset = Shifted(item.extents[i].offset, shifts[i]);
            if (!offset)
                return false;
            item.extents[i].offset = *offset;
        }
        return true;
    }

    // The locations after the changes, with the appended data in its place.
    std::optional<TavItemLocations> Placed(TavItemLocations locations, const Assembly& assembly, std::string* reason) const
    {
        const CTavSplices& splices = assembly.splices;
        for (TavItemLocation& item : locations.items) {
            const auto appended = std::find_if(m_appended.begin(), m_appended.end(),
                                               [&item](const Appended& a) { return a.id == item.id; });
            if (appended != m_appended.end()) {
                // With the data starting at 1048 and 200 bytes of Exif first, the XMP after it
                // starts at 1248.
                size_t at = assembly.dataAt;
                for (auto before = m_appended.begin(); before != appended; ++before)
                    at += before->data.size();
                // In the base offset when the locations have one: some readers take no other.
                const bool inBase = locations.baseSize > 0;
                item.base = inBase ? at : 0;
                item.extents = {{0, inBase ? 0 : at, appended->data.size()}};
                continue;
            }
            // Rewritten items are left out of the check, as the splices over their data are the
            // change itself.
            if (!Contains(m_rewritten, item.id) && !Untouched(item, splices)) {
                Refuse(reason, Translate("another item's data lies where the change writes"));
                return std::nullopt;
            }
            // Offsets into idat count from that box and stay right wherever it goes; those from
            // the start of the file must follow the bytes.
            if (item.construction == TavItemConstruction::FileOffset && !Move(item, splices, assembly.metaGrowth)) {
                Refuse(reason, Translate("an item's data cannot follow the move of the bytes after the meta box"));
                return std::nullopt;
            }
        }
        return locations;
    }

    // Whether the boxes at the top may move as the meta box changes size.
    bool TopStays(std::ptrdiff_t metaGrowth, std::string* reason) const
    {
        // Without growth the old bytes stay where they are, as appended data comes after them, so
        // boxes of other types do no harm.
        if (metaGrowth == 0)
            return true;
        for (const TavBox& box : m_top) {
            if (std::find(std::begin(kMovableBoxes), std::end(kMovableBoxes), box.type) == std::end(kMovableBoxes))
                return Refuse(reason, Substitute(Translate("the file has a '%1' box, which may point at data that a "
                                                           "larger or smaller meta box moves"),
                                                 {BoxName(box.type)}));
        }
        return true;
    }

    std::span<const uint8_t> m_file;
    const TavHeifMeta& m_meta;
    std::vector<TavBox> m_top;
    // Starts as the file's locations and takes on the changes; the parsed ones stay as the record
    // of where the old data lies.
    TavItemLocations m_locations;
    // Splices of item data only; those of the boxes are added to a copy in Finish.
    CTavSplices m_data;
    // Items whose locations the change sets, and of those, the ones it removes or appends, and the
    // new ones that describe the primary picture.
    std::vector<uint32_t> m_rewritten;
    std::vector<uint32_t> m_removed;
    std::vector<Appended> m_appended;
    std::vector<uint32_t> m_describing;
    // Complete infe boxes, which go behind the entries that stay.
    std::vector<Bytes> m_newInfos;
    uint32_t m_nextId;
};


} // namespace

std::optional<TavBmffMetadata> HeifMetadataOf(std::span<const uint8_t> file, std::string* reason)
{
    const std::optional<TavHeifMeta> meta = ParseHeifMeta(file, reason);
    if (!meta)
        return std::nullopt;
    TavBmffMetadata metadata;
    for (Kind kind : {Kind::Exif, Kind::Xmp}) {
        // A copy, because Read refers into a temporary that ends with this statement.
        const std::vector<uint32_t> items = MetadataItemsOf(*meta, kind).Read();
        if (items.empty())
            continue;
        // One unreadable item fails the whole call, even when the other kind could be read; a kind
        // without items just stays unset.
        const std::optional<Bytes> content = ItemContent(file, *meta, items.front(), kind, reason);
        if (!content)
            return std::nullopt;
        const Bytes& data = *content;
        if (kind == Kind::Xmp) {
            metadata.xmp = std::string(data.begin(), data.end());
            continue;
        }
        const std::optional<size_t> tiff = ExifTiffStart(data);
        if (!tiff) {
            Refuse(reason, Translate("the Exif item's offset to its TIFF header points past its data"));
            return std::nullopt;
        }
        // What is handed out starts at the TIFF header, without the offset field before it;
        // writing puts the item form back through ExifPayload.
        metadata.exif = Bytes(data.begin() + static_cast<std::ptrdiff_t>(*tiff), data.end());
    }
    return metadata;
}

// A kind left unset in the changes is not touched, an empty one is removed, and any other content
// is written.
std::optional<std::vector<uint8_t>> HeifWithMetadata(std::span<const uint8_t> file, const TavBmffMetadata& changes,
                                                     std::string* reason)
{
    const std::optional<TavHeifMeta> meta = ParseHeifMeta(file, reason);
    if (!meta)
        return std::nullopt;
    if (HasDuplicateIds(*meta)) {
        Refuse(reason, Translate("two items of the file share an id"));
        return std::nullopt;
    }
    // Appended data would fall inside such a box, and its size field of 0 would no longer describe
    // it. Reading has no need of this check.
    if (CTavFieldReader(BoxSpan(file, meta->meta)).Read(4) == 0) {
        Refuse(reason, Translate("the meta box reaches to the end of the file with no size of its own"));
        return std::nullopt;
    }
    HeifEdit edit(file, *meta);
    // Both kinds go into one edit, so the boxes are rebuilt once. A refusal of either leaves no
    // output at all, even when the other change was fine.
    if ((changes.exif && !edit.Change(Kind::Exif, *changes.exif, reason)) ||
        (changes.xmp && !edit.Change(Kind::Xmp, AsBytes(*changes.xmp), reason)))
        return std::nullopt;
    return edit.Finish(reason);
}

} // namespace TAVLib
