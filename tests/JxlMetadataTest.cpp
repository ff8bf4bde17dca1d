// The EXIF and XMP of JPEG XL files are read from the Exif and xml boxes of the container and written
// box for box: every other box keeps its bytes and its order, and the picture decodes as before;
// compressed boxes, JPEG reconstruction data and bare codestreams are refused with a reason.
#include "BmffTestSupport.h"

#include "image/JxlMetadata.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace TAVLib;
using namespace BmffTest;

namespace {

// The result is unwrapped unchecked, so callers may pass only bytes whose boxes parse to the end.
// The boxes hold offsets into the file, so they are of use only together with the same bytes.
std::vector<TavBox> Boxes(std::span<const uint8_t> file)
{
    return TopBoxes(file).value();
}

// Only the box's own type counts. A brob box that wraps Exif or XMP is no metadata box here, so
// OtherBoxes compares it like a picture box.
bool IsMetadataBox(uint32_t type)
{
    return type == BoxType("Exif") || type == BoxType("xml ");
}

std::vector<std::string> TypesOf(const Bytes& file)
{
    std::vector<std::string> types;
    for (const TavBox& box : Boxes(file))
        types.push_back(BoxName(box.type));
    return types;
}

// The boxes no metadata change is about, in their order.
std::vector<Bytes> OtherBoxes(const Bytes& file)
{
    std::vector<Bytes> boxes;
    for (const TavBox& box : Boxes(file)) {
        if (!IsMetadataBox(box.type)) {
            const std::span<const uint8_t> bytes = BoxSpan(file, box);
            boxes.emplace_back(bytes.begin(), bytes.end());
        }
    }
    return boxes;
}

// The file without the boxes of the types.
Bytes Without(const Bytes& file, std::initializer_list<const char*> types)
{
    // The kept boxes are joined from their start to their end offsets, so the result is again a
    // plain run of whole boxes.
    Bytes kept;
    for (const TavBox& box : Boxes(file)) {
        if (std::none_of(types.begin(), types.end(), [&](const char* type) { return box.type == BoxType(type); }))
            kept.insert(kept.end(), file.begin() + static_cast<long>(box.start), file.begin() + static_cast<long>(box.end));
    }
    return kept;
}

// The file with a box put before the one at the index.
Bytes WithBox(const Bytes& file, size_t index, const std::string& type, const Bytes& payload)
{
    // The index counts from 0 and must name an existing box, as at() throws otherwise. In the
    // samples' order of "JXL ", "ftyp" and then the rest, index 2 is the first place after the
    // file type box.
    const TavBox before = Boxes(file).at(index);
    Bytes box = MakeBox(BoxType(type), payload);
    Bytes out(file.begin(), file.begin() + static_cast<long>(before.start));
    out.insert(out.end(), box.begin(), box.end());
    out.insert(out.end(), file.begin() + static_cast<long>(before.start), file.end());
    return out;
}

// The samples' codestream in two jxlp boxes and no other box after the file type's.
Bytes PartialCodestreams()
{
    // Dropping jbrd matters as much as dropping brob: a file with reconstruction data refuses
    // changes, and the tests that add metadata to this one need it to accept them.
    return Without(Sample("brob.jxl"), {"jbrd", "brob"});
}

// Absent and empty differ in the comparison: a missing part matches only std::nullopt, not an
// empty value. The ASSERT leaves only this helper, so the calling test goes on after a failed
// read.
void ExpectReads(const Bytes& file, const TavBmffMetadata& expected)
{
    std::string reason;
    const std::optional<TavBmffMetadata> read = JxlMetadataOf(file, &reason);
    ASSERT_TRUE(read) << reason;
    EXPECT_EQ(read->exif, expected.exif);
    EXPECT_EQ(read->xmp, expected.xmp);
}

} // namespace

TEST(JxlMetadata, TheSamplesReadAsExifToolReadsThem)
{
    for (const char* name : {"photo.jxl", "jbrd.jxl"}) {
        SCOPED_TRACE(name);
        const std::optional<TavBmffMetadata> read = JxlMetadataOf(Sample(name));
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->exif && read->xmp);
        // The EXIF handed out starts at the TIFF structure itself, past the offset field that
        // opens the box's payload. The explicit length 4 is needed because the text holds a zero
        // byte.
        EXPECT_EQ(TextOf(Bytes(read->exif->begin(), read->exif->begin() + 4)), std::string("MM\0*", 4));
        EXPECT_TRUE(Holds(*read->exif, "Ann Example"));
        EXPECT_NE(read->xmp->find("Bo Photographer"), std::string::npos);
    }
    // A container without metadata is a successful read with both parts absent, not a failed one.
    const std::optional<TavBmffMetadata> none = JxlMetadataOf(Sample("no-metadata.jxl"));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->exif || none->xmp);
}

TEST(JxlMetadata, ReadingSaysWhyItCannot)
{
    // One byte less leaves the last box incomplete, which must give the same reason as a file of
    // another format.
    Bytes cut = Sample("photo.jxl");
    cut.pop_back();
    // A brob payload opens with the type of the box it wraps. In the second case that is "xml ",
    // so the reason can name the XMP box although 1, 2, 3 merely stand in the place of compressed
    // data.
    const struct {
        Bytes file;
        const char* reason;
    } cases[] = {
        {Sample("brob.jxl"), "the Exif box is Brotli-compressed"},
        {WithBox(PartialCodestreams(), 2, "brob", {'x', 'm', 'l', ' ', 1, 2, 3}), "the XMP box is Brotli-compressed"},
        {Sample("bare.jxl"), "the file is a bare JPEG XL codestream, which has no place for metadata"},
        {Sample("photo.heic"), "the file is no JPEG XL container whose boxes parse"},
        {cut, "the file is no JPEG XL container whose boxes parse"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(JxlMetadataOf(c.file, &reason));
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(JxlMetadata, AChangeRewritesOnlyTheMetadataBoxesWhereTheyAre)
{
    const Bytes file = Sample("photo.jxl");
    const TavBmffMetadata old = JxlMetadataOf(file).value();
    for (const Change& change : Changes()) {
        SCOPED_TRACE(change.name);
        std::string reason;
        const std::optional<Bytes> changed = JxlWithMetadata(file, change.metadata, &reason);
        ASSERT_TRUE(changed) << reason;
        // What a change leaves out must still read as it did before, so the expectation is built
        // from the old metadata and the change together.
        ExpectReads(*changed, Expected(old, change.metadata));
        EXPECT_EQ(OtherBoxes(*changed), OtherBoxes(file));
        std::vector<std::string> types = TypesOf(file);
        // In a change an absent part means keep, an empty one means remove and any other value
        // means replace. Only a removal takes a type off the list, so a replaced box must appear
        // at its old place.
        std::erase_if(types, [&](const std::string& type) {
            return (type == "Exif" && change.metadata.exif && change.metadata.exif->empty()) ||
                   (type == "xml " && change.metadata.xmp && change.metadata.xmp->empty());
        });
        EXPECT_EQ(TypesOf(*changed), types);
        // The old name may remain only if the change leaves that part alone. An optional holding
        // an empty value still counts as set, so a removal must make the name vanish too.
        EXPECT_EQ(Holds(*changed, "Ann Example"), !change.metadata.exif);
        EXPECT_EQ(Holds(*changed, "Bo Photographer"), !change.metadata.xmp);
    }
}

TEST(JxlMetadata, NewBoxesGoBeforeTheCodestream)
{
    // The first change must set both EXIF and XMP, as the expected lists below hold a box for
    // each.
    const TavBmffMetadata added = Changes()[0].metadata;
    const struct {
        const char* name;
        Bytes file;
        std::vector<std::string> types;
    } cases[] = {
        {"one codestream box", Sample("no-metadata.jxl"), {"JXL ", "ftyp", "Exif", "xml ", "jxlc"}},
        {"partial codestream boxes", PartialCodestreams(), {"JXL ", "ftyp", "Exif", "xml ", "jxlp", "jxlp"}},
    };
    // The new boxes go between the file type box and the first codestream box, Exif before xml.
    // With a split codestream that means before the first jxlp, not between the two parts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        const std::optional<Bytes> changed = JxlWithMetadata(c.file, added, &reason);
        ASSERT_TRUE(changed) << reason;
        ExpectReads(*changed, added);
        EXPECT_EQ(TypesOf(*changed), c.types);
        EXPECT_EQ(OtherBoxes(*changed), OtherBoxes(c.file));
    }
}

TEST(JxlMetadata, AnExifHeaderBeforeTheTiffStructureStaysWhenTheStructureIsReplaced)
{
    // The first four bytes are a big-endian offset, here 6: that many bytes follow before the TIFF
    // structure. They are the six of "Exif" and two zeros, so the structure starts at byte 10 of
    // the payload.
    const Bytes header = {0, 0, 0, 6, 'E', 'x', 'i', 'f', 0, 0};
    Bytes payload = header;
    const Bytes tiff = TiffWithArtist("Ann Example");
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    const Bytes file = WithBox(Sample("no-metadata.jxl"), 2, "Exif", payload);
    EXPECT_EQ(JxlMetadataOf(file).value().exif, tiff);
    const Bytes changed = JxlWithMetadata(file, {TiffWithArtist("Cy Example"), std::nullopt}).value();
    // The box was put in at index 2 and is replaced in place, so it is found there again.
    const TavBox exif = Boxes(changed).at(2);
    Bytes expected = header;
    const Bytes newTiff = TiffWithArtist("Cy Example");
    // The whole ten-byte header must survive with its offset still 6. A writer that put back a
    // plain zero offset would fail here, although the result might read the same.
    expected.insert(expected.end(), newTiff.begin(), newTiff.end());
    const std::span<const uint8_t> written = PayloadOf(changed, exif);
    EXPECT_EQ(Bytes(written.begin(), written.end()), expected);
}

TEST(JxlMetadata, WritingRefusesWhatItCannotDoSafelyAndSaysWhy)
{
    // The added box has offset 0 and then the start of a big-endian TIFF. With the sample's own
    // Exif box there are now two, and a change could not tell which one it is meant for.
    const Bytes twoExif = WithBox(Sample("photo.jxl"), 2, "Exif", {0, 0, 0, 0, 'M', 'M', 0, 42});
    const TavBmffMetadata grown = Changes()[1].metadata;
    // Removals are refused too where the file holds reconstruction data or two Exif boxes: the
    // empty Bytes in those cases asks for the EXIF to go and leaves the XMP alone.
    const struct {
        const char* name;
        Bytes file;
        TavBmffMetadata change;
        const char* reason;
    } cases[] = {
        {"a compressed XMP box", Sample("brob.jxl"), {std::nullopt, PacketWithTitle("Dawn")},
         "the XMP box is Brotli-compressed"},
        {"JPEG reconstruction data", Sample("jbrd.jxl"), {std::nullopt, PacketWithTitle("Dawn")},
         "the file keeps what rebuilding its original JPEG takes, which a change of its metadata would break"},
        {"JPEG reconstruction data and a removal", Sample("jbrd.jxl"), {Bytes(), std::nullopt},
         "the file keeps what rebuilding its original JPEG takes, which a change of its metadata would break"},
        {"a bare codestream", Sample("bare.jxl"), grown,
         "the file is a bare JPEG XL codestream, which has no place for metadata"},
        {"two Exif boxes", twoExif, {Bytes(), std::nullopt}, "the file has more than one Exif box"},
        {"no codestream box", Without(Sample("no-metadata.jxl"), {"jxlc"}), grown, "the file has no codestream box"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_FALSE(JxlWithMetadata(c.file, c.change, &reason));
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(JxlMetadata, RemovingWhatCannotBeReadStillWorks)
{
    // The reconstruction data has to go first, since a file with a jbrd box refuses even a
    // removal.
    const Bytes compressed = Without(Sample("brob.jxl"), {"jbrd"});
    const struct {
        const char* name;
        Bytes file;
        Bytes removed;
    } cases[] = {
        // The boxes go whole; what they hold does not matter.
        {"compressed boxes", compressed, Without(compressed, {"brob"})},
        // Nothing to remove, nothing changed.
        {"a bare codestream", Sample("bare.jxl"), Sample("bare.jxl")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        // Both parts are set but empty, which asks for both to be removed. A bare codestream
        // refuses new metadata, yet this request succeeds because it has none to lose.
        const std::optional<Bytes> changed = JxlWithMetadata(c.file, {Bytes(), std::string()}, &reason);
        ASSERT_TRUE(changed) << reason;
        EXPECT_EQ(*changed, c.removed);
    }
}

TEST(JxlMetadata, ACutFileGivesNothingUnlessItEndsBetweenBoxes)
{
    for (const char* name : {"photo.jxl", "brob.jxl", "jbrd.jxl"}) {
        const Bytes file = Sample(name);
        // A prefix that stops exactly at a box's end is itself a run of whole boxes and may be
        // read, so those sizes are left out here and have a test of their own.
        std::vector<size_t> ends;
        for (const TavBox& box : Boxes(file))
            ends.push_back(box.end);
        // Size 0 is tried as well: no box ends there, so an empty input must be refused by both
        // functions.
        for (size_t size = 0; size < file.size(); ++size) {
            const std::span<const uint8_t> cut(file.data(), size);
            if (std::find(ends.begin(), ends.end(), size) != ends.end())
                continue;
            ASSERT_FALSE(JxlMetadataOf(cut)) << name << " cut at " << size;
            ASSERT_FALSE(JxlWithMetadata(cut, Changes()[1].metadata)) << name << " cut at " << size;
        }
    }
}

TEST(JxlMetadata, ACutBetweenBoxesReadsTheWholeBoxesBeforeIt)
{
    const Bytes file = Sample("photo.jxl");
    const std::vector<TavBox> boxes = Boxes(file);
    const size_t exifEnd = FindBox(boxes, BoxType("Exif"))->end;
    const size_t xmpEnd = FindBox(boxes, BoxType("xml "))->end;
    for (const TavBox& box : boxes) {
        // Offsets count from the start of the file, so a box's end is also the length of the
        // prefix that closes with it. The shortest prefix, the first box alone, must already read,
        // with both parts absent.
        const std::optional<TavBmffMetadata> read = JxlMetadataOf(std::span(file.data(), box.end));
        ASSERT_TRUE(read) << box.end;
        EXPECT_EQ(read->exif.has_value(), box.end >= exifEnd);
        EXPECT_EQ(read->xmp.has_value(), box.end >= xmpEnd);
    }
}

TEST(JxlMetadata, ChangedSamplesDecodeToTheSamePictureAndReadWellInExifTool)
{
    if (!HasTool("djxl") || !HasTool("exiftool") || !HasTool("compare"))
        GTEST_SKIP() << "needs djxl, exiftool and ImageMagick's compare (libjxl-tools, libimage-exiftool-perl, "
                        "imagemagick)";
    ScratchFolder scratch;
    // The two files without metadata get only the change that adds both parts; replacing and
    // removing is tried on photo.jxl, which has something to replace.
    const std::vector<Change> additions = {{"both added", Changes()[0].metadata}};
    const struct {
        std::string name;
        Bytes file;
        std::vector<Change> changes;
    } samples[] = {
        {"photo.jxl", Sample("photo.jxl"), Changes()},
        {"no-metadata.jxl", Sample("no-metadata.jxl"), additions},
        {"parts.jxl", PartialCodestreams(), additions},
    };
    for (const auto& [name, file, changes] : samples) {
        const std::string original = scratch.Write(name, TextOf(file));
        // The original is decoded and read by ExifTool once, before the changes, and serves as the
        // reference for each of them. If it does not decode, comparing pictures would prove
        // nothing.
        const std::string picture = Decoded("djxl", original);
        ASSERT_FALSE(picture.empty()) << "djxl cannot decode " << name;
        const ExifToolReading was = ExifToolReading(original);
        for (const Change& change : changes) {
            SCOPED_TRACE(name + ", " + change.name);
            std::string reason;
            const std::optional<Bytes> changed = JxlWithMetadata(file, change.metadata, &reason);
            ASSERT_TRUE(changed) << reason;
            // The change's name goes in front, as in "both added parts.jxl", so the original is
            // not overwritten and the file keeps its extension.
            const std::string path = scratch.Write(std::string(change.name) + " " + name, TextOf(*changed));
            EXPECT_TRUE(SamePixels(picture, Decoded("djxl", path)));
            ExpectExifToolReads(was, ExifToolReading(path), change.metadata);
        }
    }
}
