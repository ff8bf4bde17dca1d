// A JPEG 2000 edit changes the uuid box of the kind it edits; every other box, the code stream above
// all, stays byte for byte and in its order.
#include "image/IsoBmff.h"
#include "image/Jp2Boxes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace TAVLib;

namespace {

using Bytes = std::vector<uint8_t>;

// A sample that cannot be opened gives no bytes instead of an error; the check of the box names in
// the first test then fails.
Bytes Reagan()
{
    std::ifstream in(std::string(TAGROVE_SAMPLES) + "/formats/Reagan.jp2", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each top-level box as its type and bytes; a uuid box is named by its first uuid byte.
std::vector<std::pair<std::string, Bytes>> Boxes(const Bytes& jp2)
{
    std::vector<std::pair<std::string, Bytes>> named;
    // A file that does not parse gives an empty list, which fails a comparison of names instead of
    // throwing.
    for (const TavBox& box : TopBoxes(jp2).value_or(std::vector<TavBox>())) {
        std::string name = BoxName(box.type);
        // The payload of a uuid box starts after its 16-byte uuid, so the first uuid byte lies 16
        // before it. A uuid that starts with 0x33 gives the name uuid51.
        if (name == "uuid")
            name += std::to_string(jp2[box.payload - 16]);
        named.push_back({name, {jp2.begin() + static_cast<std::ptrdiff_t>(box.start), jp2.begin() + static_cast<std::ptrdiff_t>(box.end)}});
    }
    return named;
}

// For each kind, nullopt leaves the box alone, an empty value removes it and anything else
// replaces or adds it.
TavMetadataChanges Changes(std::optional<Bytes> exif, std::optional<Bytes> iptc, std::optional<std::string> xmp)
{
    TavMetadataChanges changes;
    changes.exif = std::move(exif);
    changes.iptc = std::move(iptc);
    changes.xmp = std::move(xmp);
    return changes;
}

std::vector<std::string> Names(const Bytes& jp2)
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Boxes(jp2))
        names.push_back(name);
    return names;
}

} // namespace

TEST(Jp2Boxes, AChangeRewritesOnlyTheBoxOfItsKind)
{
    const Bytes before = Reagan();
    const std::string exif = "JpgTiffExif->JP2";
    // The EXIF uuid is these 16 characters themselves, so its box is named after 'J', 74.
    const auto exifBox = "uuid" + std::to_string(uint8_t(exif[0]));
    const auto iptcBox = "uuid" + std::to_string(0x33);
    const auto xmpBox = "uuid" + std::to_string(0xbe);
    // The cases below list their expected boxes by hand and hold only for a sample that starts
    // with exactly these.
    ASSERT_EQ(Names(before), (std::vector<std::string>{"jP  ", "ftyp", "jp2h", exifBox, iptcBox, xmpBox, "jp2c"}));

    struct Case {
        const char* name;
        TavMetadataChanges changes;
        std::vector<std::string> boxes;
        // Empty for a removal: no box has that name, so all boxes that remain are compared.
        std::string changed;
    };
    // The EXIF case cuts four bytes off the old block, so the new box differs in content and size
    // and the code stream behind it moves. Both calls of Jp2ExifBlock must return views of the
    // same bytes, or their iterators would form no range.
    const std::vector<Case> cases = {
        {"XMP replaced", Changes(std::nullopt, std::nullopt, "<x:xmpmeta/>"), {"jP  ", "ftyp", "jp2h", exifBox, iptcBox, xmpBox, "jp2c"}, xmpBox},
        {"IPTC removed", Changes(std::nullopt, Bytes(), std::nullopt), {"jP  ", "ftyp", "jp2h", exifBox, xmpBox, "jp2c"}, ""},
        {"EXIF replaced", Changes(Bytes(Jp2ExifBlock(before).begin(), Jp2ExifBlock(before).end() - 4), std::nullopt, std::nullopt),
         {"jP  ", "ftyp", "jp2h", exifBox, iptcBox, xmpBox, "jp2c"}, exifBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Bytes> after = Jp2WithMetadata(before, c.changes);
        ASSERT_TRUE(after);
        EXPECT_EQ(Names(*after), c.boxes);
        for (const auto& [name, bytes] : Boxes(*after)) {
            if (name == c.changed)
                continue;
            // Pairing by name works because no two boxes of the sample share one.
            for (const auto& [oldName, oldBytes] : Boxes(before)) {
                if (oldName == name) {
                    EXPECT_EQ(bytes, oldBytes) << name;
                }
            }
        }
    }
}

TEST(Jp2Boxes, AFileWithoutAKindGetsItsBoxBeforeTheCodeStream)
{
    const Bytes bare = Jp2WithMetadata(Reagan(), Changes(Bytes(), Bytes(), "")).value();
    ASSERT_EQ(Names(bare), (std::vector<std::string>{"jP  ", "ftyp", "jp2h", "jp2c"}));
    EXPECT_TRUE(Jp2ExifBlock(bare).empty());
    // The smallest TIFF structure: little-endian mark, 42, directory offset 8, then a directory of
    // 0 entries and no next one, 8 + 2 + 4 = 14 bytes.
    const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes withExif = Jp2WithMetadata(bare, Changes(tiff, std::nullopt, std::nullopt)).value();
    // Index 3 is where the code stream stood in the bare file.
    EXPECT_EQ(Names(withExif)[3], "uuid" + std::to_string(uint8_t('J')));
    EXPECT_EQ(Bytes(Jp2ExifBlock(withExif).begin(), Jp2ExifBlock(withExif).end()), tiff);
    EXPECT_EQ(Boxes(withExif).back(), Boxes(bare).back());
}

TEST(Jp2Boxes, WhatIsNoJpeg2000FileIsRefused)
{
    const Bytes jp2 = Reagan();
    for (const size_t cut : {size_t(0), size_t(7), size_t(40), jp2.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(Jp2WithMetadata(Bytes(jp2.begin(), jp2.begin() + static_cast<std::ptrdiff_t>(cut)), Changes(std::nullopt, std::nullopt, "x")));
    }
    // Refused even though no change is asked for: the file is checked first. Its first four bytes
    // would be a box size of 0x20202020, far beyond 64 bytes.
    EXPECT_FALSE(Jp2WithMetadata(Bytes(64, 0x20), {}));
    // A header box whose size says "to the end" can have no box after it.
    const Bytes open = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0d, 0x0a, 0x87, 0x0a, 0, 0, 0, 0, 'j', 'p', '2', 'h', 1, 2};
    EXPECT_FALSE(Jp2WithMetadata(open, Changes(std::nullopt, std::nullopt, "x")));
    // Removing XMP that is not there needs no new box, so the open-ended box is no obstacle.
    EXPECT_TRUE(Jp2WithMetadata(open, Changes(std::nullopt, std::nullopt, "")));
}
