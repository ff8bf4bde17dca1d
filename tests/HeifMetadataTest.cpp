// The EXIF and XMP of HEIF files are read from the items that describe the primary picture, whatever
// the layout of their locations, and written so that every other box and item keeps its bytes and
// the picture decodes as before; what cannot be written safely is refused with a reason.
#include "BmffTestSupport.h"

#include "image/HeifItems.h"
#include "image/HeifMetadata.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace TAVLib;
using namespace BmffTest;

namespace {

// The value's low bytes, most significant first; a field wider than the value starts with zeros.
void Put(Bytes& out, uint64_t value, size_t size)
{
    // Shifting a 64-bit value by 64 or more is undefined, so bytes past the eighth are written as
    // literal zeros; Meta relies on this for a run of 13. A size of 0 writes nothing, which is how
    // Locations leaves out fields of zero width. Put(out, 0x1234, 4) appends 00 00 12 34.
    for (size_t i = size; i-- > 0;)
        out.push_back(i < 8 ? static_cast<uint8_t>(value >> (8 * i)) : 0);
}

// Writes the characters alone, with no length and no terminator. Where the format wants a
// null-terminated string, the caller adds the zero byte itself.
void Put(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// The 32-bit size at the front counts its own 8-byte header, so a payload of 12 bytes gives a box
// that says 20.
Bytes Box(const std::string& type, const Bytes& payload)
{
    Bytes box;
    Put(box, payload.size() + 8, 4);
    Put(box, type);
    box.insert(box.end(), payload.begin(), payload.end());
    return box;
}

// A version byte and three zero flag bytes come before the body, so the body starts 12 bytes into
// the box, or 4 bytes into its payload. WalkOf and the garbling test skip the same 4 bytes.
Bytes FullBox(const std::string& type, uint8_t version, const Bytes& body)
{
    Bytes payload;
    Put(payload, version, 1);
    Put(payload, 0, 3);
    payload.insert(payload.end(), body.begin(), body.end());
    return Box(type, payload);
}

// The initializer list holds copies of its parts, so a caller may assign the result to one of
// them, as in file = Joined({file, more}).
Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// An Exif item starts with a 4-byte count of the bytes between that field and the TIFF header.
// Zero means that the TIFF structure follows at once, and a reader has to strip the field.
Bytes ExifItemData(const std::string& artist)
{
    return Joined({{0, 0, 0, 0}, TiffWithArtist(artist)});
}

Bytes PacketData(const std::string& title, size_t padding = 0)
{
    const std::string packet = PacketWithTitle(title, padding);
    return {packet.begin(), packet.end()};
}

// The tests fill this by position, so the order of the fields matters: id, type, data, inIdat,
// extents, describes.
struct FakeItem {
    // One id above 0xFFFF in a file switches the pitm, infe and iref boxes to 32-bit ids. The iloc
    // box takes its id width from the layout's version instead, so such a file also needs version
    // 2 there.
    uint32_t id;
    // An item type, or "xmp" for a MIME item of XMP.
    std::string type;
    // The whole content in reading order; Chunks cuts and reorders it only when the file is built.
    Bytes data;
    bool inIdat = false;
    // Must be at least 1, because Chunks divides the data's size by it.
    size_t extents = 1;
    // What the item describes, by cdsc references.
    std::vector<uint32_t> describes = {};
};

// The defaults give an iloc of version 1 with 4-byte offsets and lengths and no base or index
// fields. The tests often fill this by position, so a new field belongs at the end. The sizes are
// widths in bytes, and each one is packed into four bits of the iloc.
struct FakeLayout {
    uint8_t version = 1;
    // With 0 no offset is written, so an item's place must then come from its base offset, or be
    // the very start of the idat.
    uint8_t offsetSize = 4;
    uint8_t lengthSize = 4;
    uint8_t baseSize = 0;
    // Written only from version 1 on; version 0 has no extent index, so it should stay 0 there.
    uint8_t indexSize = 0;
    // An item's position in its base offset, its extents' offsets counting from there.
    bool positionInBase = false;
    bool mdatFirst = false;
    // Types of empty boxes at the end of the file.
    std::vector<std::string> trailing = {};
    // When false the pitm box is left out, and nothing in the file says which item is the primary
    // picture.
    bool namesPrimary = true;
};

// The pitm box always names this id, so a list of items needs one with it for the file to have a
// real primary picture.
constexpr uint32_t kPicture = 1;

// A HEIF file put together here: its picture is stand-in data that nothing decodes, and each item's
// extents lie in reverse order, so that a reader must join them as the item location says.
class FakeHeif {
public:
    FakeHeif(FakeLayout layout, std::vector<FakeItem> items) : m_layout(std::move(layout)), m_items(std::move(items))
    {
        // This has to look at m_items, since the parameter has already been moved from.
        m_wide = std::any_of(m_items.begin(), m_items.end(), [](const FakeItem& item) { return item.id > 0xFFFF; });
    }

    // Builds the meta box twice: its item locations hold file positions that depend on its own
    // size. The first pass is only measured and the second has the real positions.
    Bytes Build() const
    {
        const Bytes ftyp = Box("ftyp", Joined({{'h', 'e', 'i', 'c', 0, 0, 0, 0}, {'m', 'i', 'f', '1', 'h', 'e', 'i', 'c'}}));
        // Any position does for measuring, because the location fields have fixed widths and the
        // size does not depend on the values in them.
        const size_t metaSize = Meta(0).size();
        // The last 8 bytes are the header of the mdat box, since item positions count to its
        // content. With mdatFirst the meta box lies behind the data and does not push it back.
        const size_t mdatDataAt = ftyp.size() + (m_layout.mdatFirst ? 0 : metaSize) + 8;
        const Bytes meta = Meta(mdatDataAt);
        const Bytes mdat = Box("mdat", Chunks(false).first);
        Bytes file = m_layout.mdatFirst ? Joined({ftyp, mdat, meta}) : Joined({ftyp, meta, mdat});
        // These boxes carry eight zero bytes of payload each and go after everything else, so they
        // move no item data.
        for (const std::string& type : m_layout.trailing)
            file = Joined({file, Box(type, Bytes(8))});
        return file;
    }

private:
    using Extents = std::vector<std::pair<size_t, size_t>>;

    // The content of the mdat or the idat, and where each item's extents lie in it.
    std::pair<Bytes, std::vector<Extents>> Chunks(bool idat) const
    {
        Bytes content;
        std::vector<Extents> extents;
        for (const FakeItem& item : m_items) {
            // Items stored in the other box get an empty entry too, so that the index into this
            // list stays the index into m_items.
            extents.emplace_back();
            if (item.inIdat != idat)
                continue;
            // The division rounds down and the last extent takes the rest. Ten bytes in three
            // extents are cut as 0-3, 3-6 and 6-10.
            const size_t size = item.data.size() / item.extents;
            Extents& placed = extents.back();
            placed.resize(item.extents);
            // The last extent is written first. In the ten-byte example the content gets 4, 3 and
            // 3 bytes, so the extents in reading order lie at 7, 4 and 0.
            for (size_t i = item.extents; i-- > 0;) {
                const size_t begin = i * size;
                const size_t end = i + 1 == item.extents ? item.data.size() : begin + size;
                // The position counts from the start of the box's content. Locations turns it into
                // a file position for the mdat and leaves it alone for the idat.
                placed[i] = {content.size(), end - begin};
                content.insert(content.end(), item.data.begin() + static_cast<long>(begin),
                               item.data.begin() + static_cast<long>(end));
            }
        }
        return {content, extents};
    }

    // The argument only ends up in the values of the iloc box, never in the size or order of
    // anything, which is what lets Build measure with 0.
    Bytes Meta(size_t mdatDataAt) const
    {
        const size_t idSize = m_wide ? 4 : 2;
        Bytes hdlr;
        Put(hdlr, 0, 4);
        Put(hdlr, "pict");
        // Twelve reserved bytes and the terminator of an empty handler name.
        Put(hdlr, 0, 13);
        Bytes pitm;
        Put(pitm, kPicture, idSize);
        Bytes iinf;
        Put(iinf, m_items.size(), 2);
        Bytes iref;
        for (const FakeItem& item : m_items) {
            Bytes infe;
            Put(infe, item.id, idSize);
            // The item's protection index; zero means that it is not protected.
            Put(infe, 0, 2);
            Put(infe, item.type == "xmp" ? "mime" : item.type);
            // The terminator of an empty item name. For a MIME item the content type must follow
            // directly after it.
            Put(infe, 0, 1);
            if (item.type == "xmp") {
                Put(infe, "application/rdf+xml");
                // Ends the content type. The optional content encoding is left out, which marks
                // the XMP as stored plain.
                Put(infe, 0, 1);
            }
            // Version 2 of an item entry has 16-bit ids and version 3 has 32-bit ones, so the
            // version must change together with idSize.
            iinf = Joined({iinf, FullBox("infe", m_wide ? 3 : 2, infe)});
            if (item.describes.empty())
                continue;
            // A reference is a box of its own inside the iref: the describing item's id, a count,
            // then the ids it points to. Its id width follows the iref's version, set below by the
            // same m_wide.
            Bytes cdsc;
            Put(cdsc, item.id, idSize);
            Put(cdsc, item.describes.size(), 2);
            for (uint32_t to : item.describes)
                Put(cdsc, to, idSize);
            iref = Joined({iref, Box("cdsc", cdsc)});
        }
        const auto [idat, idatExtents] = Chunks(true);
        Bytes children = Joined({FullBox("hdlr", 0, hdlr), FullBox("iloc", m_layout.version, Locations(mdatDataAt)),
                                 FullBox("iinf", 0, iinf)});
        if (m_layout.namesPrimary)
            children = Joined({children, FullBox("pitm", m_wide ? 1 : 0, pitm)});
        if (!iref.empty())
            children = Joined({children, FullBox("iref", m_wide ? 1 : 0, iref)});
        // An idat box appears only when some item is stored there, and likewise an iref only when
        // some item describes another.
        if (!idat.empty())
            children = Joined({children, Box("idat", idat)});
        return FullBox("meta", 0, children);
    }

    // Writes the item locations field by field, in the order and widths the layout asks for. The
    // widths are not checked against the values: Put would keep only the low bytes of a position
    // that does not fit.
    Bytes Locations(size_t mdatDataAt) const
    {
        const FakeLayout& l = m_layout;
        // Versions 0 and 1 have 16-bit ids and a 16-bit item count, version 2 has 32-bit ones;
        // both are written with this width.
        const size_t idSize = l.version < 2 ? 2 : 4;
        Bytes iloc;
        // Two widths share a byte, the first in its high half: 4-byte offsets and 4-byte lengths
        // give 0x44.
        Put(iloc, l.offsetSize << 4 | l.lengthSize, 1);
        Put(iloc, l.baseSize << 4 | l.indexSize, 1);
        Put(iloc, m_items.size(), idSize);
        const std::vector<Extents> inMdat = Chunks(false).second;
        const std::vector<Extents> inIdat = Chunks(true).second;
        for (size_t i = 0; i < m_items.size(); ++i) {
            const FakeItem& item = m_items[i];
            Extents extents = item.inIdat ? inIdat[i] : inMdat[i];
            // Positions in the mdat become file positions, while those in the idat keep counting
            // from the start of that box's content, as its construction method wants.
            for (auto& extent : extents)
                extent.first += item.inIdat ? 0 : mdatDataAt;
            // The base has to be the lowest position, not the first extent's, because the extents
            // lie in reverse and at - base must not drop below zero. Ten bytes in two extents with
            // the data at 500 lie at 505 and 500, which gives base 500 and offsets 5 and 0.
            const size_t base = l.positionInBase ? std::min_element(extents.begin(), extents.end())->first : 0;
            Put(iloc, item.id, idSize);
            // The construction method: 0 counts from the start of the file, 1 from the content of
            // the idat. Version 0 has no such field, so a version 0 layout cannot place items in
            // the idat.
            if (l.version > 0)
                Put(iloc, item.inIdat ? 1 : 0, 2);
            // Data reference index 0, meaning that the data is in this same file.
            Put(iloc, 0, 2);
            Put(iloc, base, l.baseSize);
            Put(iloc, extents.size(), 2);
            for (const auto& [at, length] : extents) {
                if (l.version > 0)
                    Put(iloc, 0, l.indexSize);
                // With an offset size of 0 this writes nothing, which is right only while at
                // equals base, that is for an item in a single extent.
                Put(iloc, at - base, l.offsetSize);
                Put(iloc, length, l.lengthSize);
            }
        }
        return iloc;
    }

    FakeLayout m_layout;
    std::vector<FakeItem> m_items;
    // Whether the item ids take 32 bits in the pitm, infe and iref boxes.
    bool m_wide;
};

// Holds neither "Ann Example" nor "Sunset", so the searches for old metadata in a changed file
// cannot hit the picture's bytes.
const Bytes kPictureData = PacketData("stand-in for coded picture data");

// The arguments shape only the Exif item; the XMP item always lies in the mdat in one extent. Both
// describe the picture.
std::vector<FakeItem> PictureWithMetadata(bool exifInIdat = false, size_t exifExtents = 1)
{
    return {{kPicture, "hvc1", kPictureData},
            {2, "Exif", ExifItemData("Ann Example"), exifInIdat, exifExtents, {kPicture}},
            {3, "xmp", PacketData("Sunset"), false, 1, {kPicture}}};
}

struct LayoutCase {
    const char* name;
    FakeLayout layout;
    std::vector<FakeItem> items;
};

// The cases differ in layout but hold the same artist and title, so one expected result serves
// them all. The layout without an offset field keeps its items in one extent each, and the ids
// above 0xFFFF come with version 2.
std::vector<LayoutCase> LayoutCases()
{
    return {
        {"version 0, 4-byte offsets", {0, 4, 4, 0, 0}, PictureWithMetadata()},
        {"version 1, positions in 4-byte base offsets", {1, 4, 4, 4, 0, true}, PictureWithMetadata()},
        {"version 1, positions in base offsets and no offset field", {1, 0, 4, 4, 0, true}, PictureWithMetadata()},
        {"version 1, 8-byte base offsets and 4-byte indexes", {1, 4, 4, 8, 4, true}, PictureWithMetadata()},
        {"version 2, 8-byte fields and indexes", {2, 8, 8, 8, 8}, PictureWithMetadata()},
        {"version 1, Exif in three extents", {1, 4, 4, 0, 0}, PictureWithMetadata(false, 3)},
        {"version 1, Exif in the meta box's idat", {1, 4, 4, 0, 0}, PictureWithMetadata(true)},
        {"version 1, Exif in two extents of the idat", {1, 4, 4, 4, 0, true}, PictureWithMetadata(true, 2)},
        {"version 2, 32-bit item ids",
         {2, 4, 4, 0, 0},
         {{kPicture, "hvc1", kPictureData},
          {70000, "Exif", ExifItemData("Ann Example"), false, 1, {kPicture}},
          {70001, "xmp", PacketData("Sunset"), false, 1, {kPicture}}}},
    };
}

// The boxes at the top and in the meta box that no metadata change is about (the data of the mdat
// and idat boxes is the items'), and each item's entry and data.
struct Walk {
    // The key is the box's path and a running number, as in "ftyp@0", "meta/hdlr@1",
    // "meta/pitm@2". Boxes of one type do not overwrite each other, and a box that is added,
    // dropped or moved shows up as a difference.
    std::map<std::string, Bytes> boxes;
    // By item id: the bytes of the item's infe box, then its joined data.
    std::map<uint32_t, std::pair<Bytes, Bytes>> items;
};

// The value() calls throw when the file does not parse, which fails the test that asked. Positions
// are left out on purpose, since a change may move data without altering it.
Walk WalkOf(const Bytes& file)
{
    Walk walk;
    const auto add = [&](const std::string& path, const TavBox& box) {
        const std::span<const uint8_t> bytes = BoxSpan(file, box);
        walk.boxes[path + "@" + std::to_string(walk.boxes.size())] = Bytes(bytes.begin(), bytes.end());
    };
    const std::vector<TavBox> top = TopBoxes(file).value();
    for (const TavBox& box : top) {
        if (box.type == BoxType("meta")) {
            // The meta box has a version and flags before its children, and the 4 skips them.
            const std::vector<TavBox> children = ChildBoxes(file, box, 4).value();
            for (const TavBox& child : children) {
                if (child.type != BoxType("iinf") && child.type != BoxType("iloc") && child.type != BoxType("iref") &&
                    child.type != BoxType("idat"))
                    add("meta/" + BoxName(child.type), child);
            }
        } else if (box.type != BoxType("mdat")) {
            add(BoxName(box.type), box);
        }
    }
    const TavHeifMeta meta = ParseHeifMeta(file).value();
    for (const TavItemInfo& info : meta.infos) {
        const std::span<const uint8_t> infe = BoxSpan(file, info.infe);
        // An item whose data cannot be read is recorded with empty data rather than ending the
        // walk.
        walk.items[info.id] = {Bytes(infe.begin(), infe.end()), ItemData(file, meta, info.id).value_or(Bytes())};
    }
    return walk;
}

// Gives the first match in the order of the item list, or nothing when no item has the type.
std::optional<uint32_t> ItemOfType(const Bytes& file, uint32_t type)
{
    const TavHeifMeta meta = ParseHeifMeta(file).value();
    for (const TavItemInfo& info : meta.infos) {
        if (info.type == type)
            return info.id;
    }
    return std::nullopt;
}

// The items of the kinds the change is about.
std::vector<uint32_t> ItemsChanged(const Bytes& file, const TavBmffMetadata& change)
{
    std::vector<uint32_t> changed;
    // A kind counts as changed when its optional holds a value, even an empty one, since that asks
    // for a removal. A kind the file has no item for yet adds no id, because its new item was not
    // in the file before.
    for (auto [kind, type] : {std::pair{change.exif.has_value(), BoxType("Exif")},
                              std::pair{change.xmp.has_value(), BoxType("mime")}}) {
        if (kind && ItemOfType(file, type))
            changed.push_back(*ItemOfType(file, type));
    }
    return changed;
}

// Every box and item but the changed ones is as it was.
void ExpectOnlyChanged(const Bytes& before, const Bytes& after, const std::vector<uint32_t>& changed)
{
    // The boxes must match as a whole, so extra ones fail too. Items are checked only from the old
    // file's side, which lets a change add new ones.
    const Walk was = WalkOf(before);
    const Walk is = WalkOf(after);
    EXPECT_EQ(was.boxes, is.boxes);
    for (const auto& [id, item] : was.items) {
        if (std::find(changed.begin(), changed.end(), id) == changed.end()) {
            ASSERT_TRUE(is.items.contains(id)) << id;
            EXPECT_EQ(item, is.items.at(id)) << id;
        }
    }
}

// A kind that is absent from the expected metadata must also be absent from the file. The
// assertion ends only this helper, so a test that calls it carries on after a failure.
void ExpectReads(const Bytes& file, const TavBmffMetadata& expected)
{
    std::string reason;
    const std::optional<TavBmffMetadata> read = HeifMetadataOf(file, &reason);
    ASSERT_TRUE(read) << reason;
    EXPECT_EQ(read->exif, expected.exif);
    EXPECT_EQ(read->xmp, expected.xmp);
}

} // namespace

TEST(HeifMetadata, TheSamplesReadAsExifToolReadsThem)
{
    for (const char* name : {"photo.heic", "photo.avif", "exiftool.heic"}) {
        SCOPED_TRACE(name);
        const std::optional<TavBmffMetadata> read = HeifMetadataOf(Sample(name));
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->exif && read->xmp);
        // The length is given because the text has a zero byte inside. These four bytes open a
        // big-endian TIFF structure, so the item's leading offset field must already be gone.
        EXPECT_EQ(TextOf(Bytes(read->exif->begin(), read->exif->begin() + 4)), std::string("MM\0*", 4));
        EXPECT_TRUE(Holds(*read->exif, "Ann Example"));
        EXPECT_NE(read->xmp->find("Bo Photographer"), std::string::npos);
        EXPECT_TRUE(read->xmp->starts_with("<?xpacket"));
    }
    for (const char* name : {"no-metadata.heic", "no-metadata.avif"}) {
        // A file without metadata is still a successful read: the result is there and both of its
        // parts are empty.
        const std::optional<TavBmffMetadata> none = HeifMetadataOf(Sample(name));
        ASSERT_TRUE(none) << name;
        EXPECT_FALSE(none->exif || none->xmp) << name;
    }
}

TEST(HeifMetadata, EveryLayoutOfItemLocationsReads)
{
    for (const LayoutCase& c : LayoutCases()) {
        SCOPED_TRACE(c.name);
        ExpectReads(FakeHeif(c.layout, c.items).Build(), {TiffWithArtist("Ann Example"), PacketWithTitle("Sunset")});
    }
}

TEST(HeifMetadata, TheItemsThatDescribeThePrimaryPictureAreRead)
{
    const uint32_t thumbnail = 9;
    // An item that describes nothing counts as the picture's, while one that describes only
    // another item does not. Describing the thumbnail as well as the picture does no harm, and an
    // earlier item of the thumbnail must not win.
    const struct {
        const char* name;
        std::vector<FakeItem> exifItems;
        std::optional<std::string> artist;
    } cases[] = {
        {"one that describes the primary picture", {{2, "Exif", ExifItemData("Ann Example"), false, 1, {kPicture}}},
         "Ann Example"},
        {"one that describes nothing", {{2, "Exif", ExifItemData("Ann Example")}}, "Ann Example"},
        {"one that describes the thumbnail", {{2, "Exif", ExifItemData("Ann Example"), false, 1, {thumbnail}}},
         std::nullopt},
        {"the thumbnail's first",
         {{2, "Exif", ExifItemData("Thumb Nail"), false, 1, {thumbnail}},
          {3, "Exif", ExifItemData("Ann Example"), false, 1, {thumbnail, kPicture}}},
         "Ann Example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FakeItem> items = {{kPicture, "hvc1", kPictureData}, {thumbnail, "hvc1", kPictureData}};
        items.insert(items.end(), c.exifItems.begin(), c.exifItems.end());
        const std::optional<TavBmffMetadata> read = HeifMetadataOf(FakeHeif({}, items).Build());
        ASSERT_TRUE(read);
        // Where no artist is expected, the Exif must be absent and not merely empty.
        EXPECT_EQ(read->exif, c.artist ? std::optional(TiffWithArtist(*c.artist)) : std::nullopt);
    }
}

TEST(HeifMetadata, AnExifHeaderBeforeTheTiffStructureStaysWhenTheStructureIsReplaced)
{
    // The count of 6 skips the "Exif" mark and its two zero bytes, so the TIFF structure starts
    // ten bytes into the item.
    const Bytes header = {0, 0, 0, 6, 'E', 'x', 'i', 'f', 0, 0};
    const Bytes file = FakeHeif({}, {{kPicture, "hvc1", kPictureData},
                                     {2, "Exif", Joined({header, TiffWithArtist("Ann Example")}), false, 1, {kPicture}}})
                           .Build();
    EXPECT_EQ(HeifMetadataOf(file).value().exif, TiffWithArtist("Ann Example"));
    // One artist shorter than the old one and one far longer, so the header has to survive both
    // when the new data fits the old place and when it does not.
    for (const std::string& artist : {std::string("Cy"), std::string(300, 'C')}) {
        const Bytes changed = HeifWithMetadata(file, {TiffWithArtist(artist + " Example"), std::nullopt}).value();
        const Bytes data = ItemData(changed, ParseHeifMeta(changed).value(), 2).value();
        EXPECT_EQ(data, Joined({header, TiffWithArtist(artist + " Example")}));
    }
}

// The id of the XMP item inside the xmp-deflate.heic sample; it has to change along with that
// sample.
constexpr uint32_t kDeflatedXmpItem = 4;

// The sample with its XMP item's content encoding named otherwise.
Bytes DeflateSampleEncodedAs(std::string_view encoding)
{
    Bytes file = Sample("xmp-deflate.heic");
    constexpr std::string_view kStored = "deflate";
    // Overwrites the first "deflate" in place, so a new name must have the same seven characters,
    // as "unknown" does. A longer one would run into the bytes that follow, and a shorter one
    // would leave the old tail.
    std::copy(encoding.begin(), encoding.end(), std::search(file.begin(), file.end(), kStored.begin(), kStored.end()));
    return file;
}

Bytes DeflateSampleDamaged()
{
    Bytes file = Sample("xmp-deflate.heic");
    const TavHeifMeta meta = ParseHeifMeta(file).value();
    const TavFileRange data = ItemRanges(file, meta, *meta.Location(kDeflatedXmpItem)).value().front();
    // Twenty bytes inside the compressed stream are overwritten, while the sizes and locations
    // stay valid. Only the uncompressing can then fail. The item's first range must be at least 40
    // bytes long.
    std::fill(file.begin() + static_cast<std::ptrdiff_t>(data.begin + 20), file.begin() + static_cast<std::ptrdiff_t>(data.begin + 40), 0xff);
    return file;
}

TEST(HeifMetadata, ReadingSaysWhyItCannot)
{
    // Without its last byte the file's final box claims more than is there.
    Bytes cut = Sample("photo.heic");
    cut.pop_back();
    const struct {
        Bytes file;
        const char* reason;
    } cases[] = {
        {DeflateSampleEncodedAs("unknown"), "the XMP item is compressed as \"unknown\", which this program cannot read"},
        {DeflateSampleDamaged(), "the XMP item's compressed data does not uncompress"},
        {Sample("photo.jxl"), "the file has no meta box at its top"},
        {cut, "the file's boxes do not parse"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(HeifMetadataOf(c.file, &reason));
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(HeifMetadata, EveryLayoutTakesEveryChange)
{
    for (const LayoutCase& layout : LayoutCases()) {
        const Bytes file = FakeHeif(layout.layout, layout.items).Build();
        const TavBmffMetadata old = HeifMetadataOf(file).value();
        for (const Change& change : Changes()) {
            SCOPED_TRACE(std::string(layout.name) + ", " + change.name);
            std::string reason;
            const std::optional<Bytes> changed = HeifWithMetadata(file, change.metadata, &reason);
            ASSERT_TRUE(changed) << reason;
            // The expectation merges the old metadata with the change, since a kind the change
            // leaves unset keeps its old value.
            ExpectReads(*changed, Expected(old, change.metadata));
            ExpectOnlyChanged(file, *changed, ItemsChanged(file, change.metadata));
            // Replaced or removed metadata must be gone from the whole file, including a place its
            // item no longer uses. Metadata that was not asked about must still be found.
            EXPECT_EQ(Holds(*changed, "Ann Example"), !change.metadata.exif);
            EXPECT_EQ(Holds(*changed, "Sunset"), !change.metadata.xmp);
        }
    }
}

TEST(HeifMetadata, AChangeThatFitsTheOldPlaceLeavesEveryOtherByteAsItWas)
{
    const Bytes file = FakeHeif({1, 4, 4, 4, 0, true}, PictureWithMetadata()).Build();
    const Bytes changed = HeifWithMetadata(file, {TiffWithArtist("Cy Example"), std::nullopt}).value();
    ASSERT_EQ(changed.size(), file.size());
    const TavHeifMeta meta = ParseHeifMeta(file).value();
    const TavItemExtent exif = meta.Location(2)->extents.front();
    // The item lies in the mdat, so base and offset add up to a position in the file.
    const size_t begin = meta.Location(2)->base + exif.offset;
    // The 4 is the offset field in front of the TIFF structure, which belongs to the item's data
    // too.
    const size_t newLength = 4 + TiffWithArtist("Cy Example").size();
    for (size_t i = 0; i < file.size(); ++i) {
        const bool inItem = i >= begin && i < begin + exif.length;
        // The iloc box may differ because it stores the item's new, shorter length.
        const bool inIloc = i >= meta.iloc.start && i < meta.iloc.end;
        if (!inItem && !inIloc) {
            ASSERT_EQ(changed[i], file[i]) << i;
        }
        // What the shorter data leaves of the old place is zeroed, and no longer the item's.
        if (inItem && i >= begin + newLength) {
            ASSERT_EQ(changed[i], 0) << i;
        }
    }
    EXPECT_EQ(ParseHeifMeta(changed).value().Location(2)->extents.front().length, newLength);
}

TEST(HeifMetadata, NewItemsDescribeThePrimaryPicture)
{
    const struct {
        const char* name;
        FakeLayout layout;
        std::vector<FakeItem> items;
    } cases[] = {
        {"no references yet", {1, 4, 4, 0, 0}, {{kPicture, "hvc1", kPictureData}}},
        {"an Exif item of the thumbnail",
         {0, 4, 4, 0, 0},
         {{kPicture, "hvc1", kPictureData},
          {4, "hvc1", kPictureData},
          {5, "Exif", ExifItemData("Thumb Nail"), false, 1, {4}}}},
        {"32-bit ids", {2, 4, 4, 0, 0}, {{kPicture, "hvc1", kPictureData}, {70000, "hvc1", kPictureData}}},
        {"no offset field", {1, 0, 4, 4, 0, true}, {{kPicture, "hvc1", kPictureData}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = FakeHeif(c.layout, c.items).Build();
        const TavBmffMetadata added = {TiffWithArtist("Cy Example"), PacketWithTitle("Dawn")};
        std::string reason;
        const std::optional<Bytes> changed = HeifWithMetadata(file, added, &reason);
        ASSERT_TRUE(changed) << reason;
        ExpectReads(*changed, added);
        // The list of changed items is empty on purpose: adding metadata may alter no existing
        // item, not even the thumbnail's own Exif.
        ExpectOnlyChanged(file, *changed, {});
        const TavHeifMeta was = ParseHeifMeta(file).value();
        const TavHeifMeta is = ParseHeifMeta(*changed).value();
        ASSERT_EQ(is.infos.size(), was.infos.size() + 2);
        for (const TavItemInfo& info : is.infos) {
            // Only the two new items are checked, and each needs a reference to the picture and to
            // nothing else.
            if (was.Info(info.id))
                continue;
            EXPECT_TRUE(std::any_of(is.references.begin(), is.references.end(), [&](const TavItemReference& r) {
                return r.type == BoxType("cdsc") && r.from == info.id && r.to == std::vector<uint32_t>{kPicture};
            }));
        }
    }
}

TEST(HeifMetadata, TheItemLocationsWidenWhenTheirFieldsCannotHoldANewPosition)
{
    // With no field for offsets or bases, every item lies at the start of the idat.
    const Bytes file = FakeHeif({1, 0, 4, 0, 0}, {{kPicture, "hvc1", kPictureData, true}}).Build();
    const TavBmffMetadata added = {TiffWithArtist("Cy Example"), std::nullopt};
    const Bytes changed = HeifWithMetadata(file, added).value();
    ExpectReads(changed, added);
    const TavHeifMeta meta = ParseHeifMeta(changed).value();
    EXPECT_EQ(meta.locations.offsetSize, 4);
    EXPECT_EQ(ItemData(changed, meta, kPicture), kPictureData);
}

TEST(HeifMetadata, ARemovedItemLeavesNoReferenceOrEntryBehind)
{
    const Bytes file = FakeHeif({}, PictureWithMetadata()).Build();
    // An empty value asks for removal, while std::nullopt would leave that kind alone.
    const Bytes changed = HeifWithMetadata(file, {Bytes(), std::string()}).value();
    const TavHeifMeta meta = ParseHeifMeta(changed).value();
    EXPECT_EQ(meta.infos.size(), 1u);
    EXPECT_EQ(meta.locations.items.size(), 1u);
    // With the last reference gone the iref box itself must go, not stay behind empty.
    EXPECT_FALSE(meta.iref);
    EXPECT_EQ(ItemData(changed, meta, kPicture), kPictureData);
}

TEST(HeifMetadata, ARemovalTakesEveryItemAReaderCouldFallBackOn)
{
    // Items 3 and 4 describe nothing, and a reader accepts such items for the picture. Removing
    // only item 2 would bring "Bo Example" to light instead.
    const Bytes file = FakeHeif({}, {{kPicture, "hvc1", kPictureData},
                                     {2, "Exif", ExifItemData("Ann Example"), false, 1, {kPicture}},
                                     {3, "Exif", ExifItemData("Bo Example")},
                                     {4, "Exif", ExifItemData("Cy Example")}})
                           .Build();
    const Bytes changed = HeifWithMetadata(file, {Bytes(), std::nullopt}).value();
    EXPECT_EQ(ParseHeifMeta(changed).value().infos.size(), 1u);
    EXPECT_FALSE(HeifMetadataOf(changed).value().exif);
}

TEST(HeifMetadata, DataBeforeTheMetaBoxStaysWhereItIs)
{
    const Bytes file = FakeHeif({1, 4, 4, 0, 0, false, true}, {{kPicture, "hvc1", kPictureData}}).Build();
    const Bytes changed = HeifWithMetadata(file, Changes()[1].metadata).value();
    // Makes sure that the meta box really grew; otherwise the unchanged positions below would
    // prove nothing.
    ASSERT_GT(ParseHeifMeta(changed).value().meta.end, ParseHeifMeta(file).value().meta.end);
    const TavHeifMeta was = ParseHeifMeta(file).value();
    const TavHeifMeta is = ParseHeifMeta(changed).value();
    // The picture's data lies before the meta box and does not move, so shifting its location by
    // the growth would break it.
    EXPECT_EQ(is.Location(kPicture)->base, was.Location(kPicture)->base);
    EXPECT_EQ(is.Location(kPicture)->extents.front().offset, was.Location(kPicture)->extents.front().offset);
    EXPECT_EQ(ItemData(changed, is, kPicture), kPictureData);
}

TEST(HeifMetadata, AFinalBoxThatReachesToTheEndGetsItsSizeBeforeDataIsAppended)
{
    Bytes file = FakeHeif({}, {{kPicture, "hvc1", kPictureData}}).Build();
    // Taken before the size is overwritten, so that it still tells the box's true extent for the
    // comparison below.
    const TavBox mdat = TopBoxes(file).value().back();
    // A size of 0 means that the box runs to the end of the file. Data appended after it would
    // become part of it, so the writer has to put in the real size first.
    std::fill_n(file.begin() + static_cast<long>(mdat.start), 4, 0);
    const TavBmffMetadata added = Changes()[1].metadata;
    const Bytes changed = HeifWithMetadata(file, added).value();
    ExpectReads(changed, added);
    const std::vector<TavBox> top = TopBoxes(changed).value();
    // The ftyp, meta and mdat boxes and one more that holds the new data.
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(CTavFieldReader(BoxSpan(changed, top[2])).Read(4), mdat.end - mdat.start);
    EXPECT_EQ(ItemData(changed, ParseHeifMeta(changed).value(), kPicture), kPictureData);
}

TEST(HeifMetadata, WritingRefusesWhatItCannotDoSafelyAndSaysWhy)
{
    const std::vector<FakeItem> twoExif = {{kPicture, "hvc1", kPictureData},
                                           {2, "Exif", ExifItemData("Ann Example"), false, 1, {kPicture}},
                                           {3, "Exif", ExifItemData("Bo Example"), false, 1, {kPicture}}};
    const TavBmffMetadata grown = Changes()[1].metadata;
    // Each case pairs a file with the exact reason expected. All of them ask for the same
    // addition, so the file alone decides the refusal.
    const struct {
        const char* name;
        Bytes file;
        TavBmffMetadata change;
        const char* reason;
    } cases[] = {
        {"two Exif items", FakeHeif({}, twoExif).Build(), grown, "the file has more than one Exif item for its picture"},
        {"a track box after a meta box that grows",
         FakeHeif({.trailing = {"moov"}}, {{kPicture, "hvc1", kPictureData}}).Build(), grown,
         "the file has a 'moov' box, which may point at data that a larger or smaller meta box moves"},
        {"no primary picture to describe", FakeHeif({.namesPrimary = false}, {{kPicture, "hvc1", kPictureData}}).Build(),
         grown, "the file names no primary picture for new metadata to describe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_FALSE(HeifWithMetadata(c.file, c.change, &reason));
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(HeifMetadata, NothingAskedChangesNothing)
{
    // The first change asks for nothing, the second for the removal of metadata that is not there.
    // Both must return the file byte for byte.
    for (const TavBmffMetadata& change : {TavBmffMetadata{}, TavBmffMetadata{Bytes(), std::string()}}) {
        const Bytes file = Sample("no-metadata.heic");
        EXPECT_EQ(HeifWithMetadata(file, change), file);
    }
}

TEST(HeifMetadata, AChangeThatKeepsTheMetaBoxSizeWorksWhateverElseTheFileHolds)
{
    // The file already has an Exif and an XMP item, so replacing them only alters values inside
    // the iloc. The meta box keeps its size, and the 'moov' box that makes a growing change fail
    // does not matter.
    const Bytes file = FakeHeif({.trailing = {"moov"}}, PictureWithMetadata()).Build();
    for (const Change& change : {Changes()[0], Changes()[1]}) {
        SCOPED_TRACE(change.name);
        const std::optional<Bytes> changed = HeifWithMetadata(file, change.metadata);
        ASSERT_TRUE(changed);
        ExpectReads(*changed, change.metadata);
    }
}

TEST(HeifMetadata, ADeflatedXmpItemReadsAsItsPacketAndAChangeStoresItPlain)
{
    const Bytes file = Sample("xmp-deflate.heic");
    const TavBmffMetadata old = HeifMetadataOf(file).value();
    EXPECT_NE(old.xmp.value().find("<x:xmpmeta"), std::string::npos);
    std::string reason;
    const std::optional<Bytes> changed = HeifWithMetadata(file, {std::nullopt, PacketWithTitle("Dawn")}, &reason);
    ASSERT_TRUE(changed) << reason;
    ExpectReads(*changed, {old.exif, PacketWithTitle("Dawn")});
    const TavHeifMeta meta = ParseHeifMeta(*changed).value();
    // The item's entry must lose its encoding along with the data; otherwise a reader would try to
    // uncompress the plain packet.
    EXPECT_TRUE(std::none_of(meta.infos.begin(), meta.infos.end(),
                             [](const TavItemInfo& info) { return !info.contentEncoding.empty(); }));
}

TEST(HeifMetadata, ACompressedXmpItemCanStillBeRemoved)
{
    const Bytes file = Sample("xmp-deflate.heic");
    std::string reason;
    // The empty string removes the XMP and the unset Exif stays, as the last two checks confirm.
    const std::optional<Bytes> changed = HeifWithMetadata(file, {std::nullopt, std::string()}, &reason);
    ASSERT_TRUE(changed) << reason;
    const std::optional<TavBmffMetadata> read = HeifMetadataOf(*changed);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->xmp);
    EXPECT_TRUE(read->exif);
}

TEST(HeifMetadata, ACutFileGivesNothing)
{
    for (const char* name : {"photo.heic", "photo.avif", "exiftool.heic", "no-metadata.heic", "no-metadata.avif"}) {
        const Bytes file = Sample(name);
        // Tries each length from 0 to one byte short of the file, so the samples should stay
        // small.
        for (size_t size = 0; size < file.size(); ++size) {
            const std::span<const uint8_t> cut(file.data(), size);
            // Only a cut right after the whole meta box of a file without metadata items still reads, as
            // having none.
            const std::optional<TavBmffMetadata> read = HeifMetadataOf(cut);
            ASSERT_TRUE(!read || (!read->exif && !read->xmp)) << name << " cut at " << size;
            // Writing is stricter than reading: it must also refuse the one cut that still reads
            // as a file without metadata.
            ASSERT_FALSE(HeifWithMetadata(cut, Changes()[1].metadata)) << name << " cut at " << size;
        }
    }
}

TEST(HeifMetadata, GarbledStructuresGiveNothing)
{
    const Bytes good = FakeHeif({}, PictureWithMetadata()).Build();
    const TavHeifMeta meta = ParseHeifMeta(good).value();
    // Overwrites bytes of a copy without changing its length, so each case differs from the good
    // file only in the field it names.
    const auto with = [&good](size_t at, Bytes bytes) {
        Bytes file = good;
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<long>(at));
        return file;
    };
    // Skips the version and flags. From here the iloc has two bytes of field widths, a 2-byte
    // count at 2, the first item's id at 4 and its construction method at 6; the cases below count
    // on the default layout of version 1.
    const size_t ilocFields = meta.iloc.payload + 4;
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"zeros", Bytes(4096)},
        {"a box larger than the file", with(0, {0x7F, 0xFF, 0xFF, 0xFF})},
        {"a 64-bit size smaller than its header", with(meta.meta.start, {0, 0, 0, 1, 'm', 'e', 't', 'a', 0, 0, 0, 0, 0, 0, 0, 8})},
        {"item locations with field sizes of 3", with(ilocFields, {0x33})},
        {"item locations of version 7", with(meta.iloc.payload, {7})},
        {"65535 item locations", with(ilocFields + 2, {0xFF, 0xFF})},
        {"an extent past the end of the file", with(meta.iloc.end - 4, {0xFF, 0xFF, 0xFF, 0xF0})},
        {"an item list that counts more entries than it has", with(meta.iinf.payload + 4, {0x00, 0x09})},
        {"a reference to more items than it names", with(meta.iref->payload + 4 + 8 + 2, {0x00, 0x20})},
        {"a construction method of 5", with(ilocFields + 4 + 2, {0, 5})},
        // Which would swallow a reference added after it.
        {"an item reference that reaches to the end of its box", with(meta.iref->payload + 4, {0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_FALSE(HeifMetadataOf(c.file, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_FALSE(HeifWithMetadata(c.file, Changes()[1].metadata));
    }
}

TEST(HeifMetadata, ChangedSamplesDecodeToTheSamePictureAndReadWellInExifTool)
{
    const std::string decoder = HeifDecoder();
    // Missing tools skip the test rather than fail it, as the other tests check the writer without
    // them.
    if (decoder.empty() || !HasTool("exiftool") || !HasTool("compare"))
        GTEST_SKIP() << "needs heif-dec or heif-convert, exiftool and ImageMagick's compare (libheif-examples, "
                        "libimage-exiftool-perl, imagemagick)";
    ScratchFolder scratch;
    // The samples without metadata get only the changes that add both kinds.
    const std::vector<Change> additions = {{"both added", Changes()[0].metadata},
                                           {"both added and appended", Changes()[1].metadata}};
    const std::pair<const char*, std::vector<Change>> samples[] = {
        {"photo.heic", Changes()},
        {"photo.avif", Changes()},
        {"exiftool.heic", Changes()},
        {"no-metadata.heic", additions},
        {"no-metadata.avif", additions},
    };
    for (const auto& [sample, changes] : samples) {
        const Bytes file = Sample(sample);
        const std::string original = scratch.Write(sample, TextOf(file));
        // An empty result means that the decoder could not read the untouched sample, so the
        // changed files could not be judged either.
        const std::string picture = Decoded(decoder, original);
        if (picture.empty())
            GTEST_SKIP() << decoder << " cannot decode " << sample
                         << " here: libheif's plugins for HEVC and AV1 (libheif-plugin-libde265, "
                            "libheif-plugin-dav1d) are missing";
        const ExifToolReading was = ExifToolReading(original);
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(sample) + ", " + change.name);
            std::string reason;
            const std::optional<Bytes> changed = HeifWithMetadata(file, change.metadata, &reason);
            ASSERT_TRUE(changed) << reason;
            ExpectReads(*changed, Expected(HeifMetadataOf(file).value(), change.metadata));
            ExpectOnlyChanged(file, *changed, ItemsChanged(file, change.metadata));
            EXPECT_EQ(Holds(*changed, "Ann Example"), !change.metadata.exif);
            EXPECT_EQ(Holds(*changed, "Bo Photographer"), !change.metadata.xmp);
            // The name holds both the change and the sample, so results do not overwrite each
            // other or the original, and it ends in the sample's extension.
            const std::string path = scratch.Write(std::string(change.name) + " " + sample, TextOf(*changed));
            EXPECT_TRUE(SamePixels(picture, Decoded(decoder, path)));
            ExpectExifToolReads(was, ExifToolReading(path), change.metadata);
        }
    }
}
