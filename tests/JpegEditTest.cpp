// An edit of a camera JPEG changes the one segment that holds what it edits: every other segment
// stays byte for byte and in its order, and inside the EXIF segment the maker note keeps its bytes
// and its place.
#include "EngineFixture.h"

#include "image/JpegEdit.h"
#include "image/JpegSegments.h"
#include "image/PhotoshopResources.h"
#include "image/TiffStructure.h"

#include <algorithm>
#include <iterator>

using namespace TAVLib;

namespace {

using JpegEdit = EngineFixture;

std::vector<uint8_t> FileBytes(const std::string& path)
{
    const std::string text = ReadWholeFile(path);
    return {text.begin(), text.end()};
}

struct Segment {
    TavJpegSegmentKind kind;
    std::vector<uint8_t> bytes;
};

std::vector<Segment> Segments(const std::vector<uint8_t>& jpeg)
{
    std::vector<Segment> segments;
    for (const TavJpegSegment& segment : WalkJpegHead(jpeg).segments)
        segments.push_back({KindOf(jpeg, segment), {jpeg.begin() + static_cast<std::ptrdiff_t>(segment.start),
                                                     jpeg.begin() + static_cast<std::ptrdiff_t>(segment.end)}});
    return segments;
}

// Where the maker note lies in the EXIF block, and its bytes.
std::pair<size_t, std::vector<uint8_t>> MakerNote(const std::vector<uint8_t>& jpeg)
{
    const std::span<const uint8_t> block = JpegExifBlock(jpeg);
    const auto tiff = CTavTiffStructure::Read(block);
    const TavTiffEntry* entry = tiff && tiff->Find("Photo") ? tiff->Find("Photo")->Find(0x927c) : nullptr;
    if (!entry)
        return {};
    return {entry->valueAt, {block.begin() + static_cast<std::ptrdiff_t>(entry->valueAt),
                             block.begin() + static_cast<std::ptrdiff_t>(entry->valueAt + entry->valueSize)}};
}

} // namespace

TEST_F(JpegEdit, AnEditChangesOnlyTheSegmentOfItsKindAndKeepsTheMakerNoteInPlace)
{
    const struct {
        const char* sample;
        const char* path;
        const char* text;
        TavJpegSegmentKind changed;
    } cases[] = {
        {"/cameras/Canon_40D.jpg", "/Exif/Image/Artist", "Ann Example", TavJpegSegmentKind::Exif},
        {"/makernotes/exiv2-nikon-d70.jpg", "/Exif/Photo/UserComment", "Dusk over the bay", TavJpegSegmentKind::Exif},
        {"/cameras/Canon_40D.jpg", "/Iptc/Application/City", "Nice", TavJpegSegmentKind::Photoshop},
        {"/xmp-iptc/BlueSquare.jpg", "/Xmp/Xmp/Rating", "3", TavJpegSegmentKind::Xmp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.path);
        const std::string path = Fixture({}, TAGROVE_SAMPLES + std::string(c.sample));
        const std::vector<uint8_t> before = FileBytes(path);
        const CTavImagePtr image = Loaded(path);
        ASSERT_TRUE(Set(*image, c.path, c.text));
        SaveInPlace(*image);
        const std::vector<uint8_t> after = FileBytes(path);
        const std::vector<Segment> was = Segments(before), is = Segments(after);
        const auto kinds = [](const std::vector<Segment>& segments) {
            std::vector<TavJpegSegmentKind> list;
            for (const Segment& s : segments)
                list.push_back(s.kind);
            return list;
        };
        // A file without IPTC gets a Photoshop segment of its own; every other one stays where it was.
        std::vector<Segment> kept;
        std::copy_if(is.begin(), is.end(), std::back_inserter(kept), [&](const Segment& s) {
            return s.kind != c.changed || std::any_of(was.begin(), was.end(), [&](const Segment& w) { return w.kind == c.changed; });
        });
        ASSERT_EQ(kinds(kept), kinds(was));
        for (size_t i = 0; i < was.size(); ++i) {
            if (was[i].kind != c.changed) {
                EXPECT_EQ(kept[i].bytes, was[i].bytes) << "segment " << i;
            }
        }
        EXPECT_EQ(MakerNote(after), MakerNote(before));
        EXPECT_EQ(Text(*Loaded(path), c.path), c.text);
    }
}

// Readers differ in which of several Photoshop segments they take the IPTC from: an edit writes the
// first, as the engine reads it, and keeps the IPTC of the others, but not their digests, which
// readers compare with the first IPTC and would find stale.
TEST_F(JpegEdit, AnIptcEditWritesTheFirstPhotoshopSegmentAndKeepsTheOthersIptc)
{
    const std::string path = Fixture({}, TAGROVE_SAMPLES + std::string("/xmp-iptc/iptc-psAPP13-wIPTC1-psAPP13-wIPTC2.jpg"));
    const std::vector<Segment> was = Segments(FileBytes(path));
    const CTavImagePtr image = Loaded(path);
    ASSERT_TRUE(Set(*image, "/Iptc/Application/City", "Nice"));
    SaveInPlace(*image);
    const std::vector<Segment> is = Segments(FileBytes(path));
    ASSERT_EQ(is.size(), was.size());
    const auto resources = [](const Segment& s) {
        // The marker, the length and the header before the resource blocks.
        return std::span<const uint8_t>(s.bytes).subspan(4 + kJpegPhotoshopHeader.size());
    };
    std::vector<size_t> photoshop;
    for (size_t i = 0; i < was.size(); ++i) {
        if (was[i].kind == TavJpegSegmentKind::Photoshop)
            photoshop.push_back(i);
        else
            EXPECT_EQ(is[i].bytes, was[i].bytes) << "segment " << i;
    }
    ASSERT_EQ(photoshop.size(), 2u);
    EXPECT_NE(is[photoshop[0]].bytes, was[photoshop[0]].bytes);
    const Segment& second = is[photoshop[1]];
    EXPECT_FALSE(PhotoshopResourceData(resources(second), kIptcDigestResource));
    const auto iptc = PhotoshopResourceData(resources(second), kIptcResource);
    const auto wasIptc = PhotoshopResourceData(resources(was[photoshop[1]]), kIptcResource);
    ASSERT_TRUE(iptc && wasIptc);
    EXPECT_TRUE(std::ranges::equal(*iptc, *wasIptc));
}
