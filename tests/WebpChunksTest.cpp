// An edit of a WebP changes its EXIF and XMP chunks and the flags of its extended header, and keeps
// every other chunk byte for byte and in order; a simple file that gains metadata becomes an extended
// one that decoders show at the same size with the same pixels.
#include "ChunkTestSupport.h"

#include "image/WebpChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace TAVLib;

namespace {

// The bytes include the eight-byte chunk header and any padding, so comparing two chunks also
// compares their size fields.
struct Chunk {
    std::string fourcc;
    Bytes bytes;
};

std::vector<Chunk> Chunks(const Bytes& webp)
{
    std::vector<Chunk> chunks;
    // A container that cannot be walked gives an empty list, which the callers' checks of names
    // then reject. value_or returns a vector of its own, so the loop does not depend on the
    // temporary result of WalkWebp.
    for (const TavWebpChunk& chunk : WalkWebp(webp).value_or(std::vector<TavWebpChunk>()))
        chunks.push_back({chunk.fourcc, {webp.begin() + static_cast<std::ptrdiff_t>(chunk.start),
                                         webp.begin() + static_cast<std::ptrdiff_t>(chunk.end)}});
    return chunks;
}

std::vector<std::string> FourCcs(const std::vector<Chunk>& chunks)
{
    std::vector<std::string> fourccs;
    for (const Chunk& chunk : chunks)
        fourccs.push_back(chunk.fourcc);
    return fourccs;
}

// The chunks that an edit leaves as they are: all but the metadata and the extended header.
std::vector<Chunk> Kept(const std::vector<Chunk>& chunks)
{
    std::vector<Chunk> kept;
    // Names have four characters, so "XMP " needs its trailing space to match.
    std::copy_if(chunks.begin(), chunks.end(), std::back_inserter(kept),
                 [](const Chunk& c) { return c.fourcc != "EXIF" && c.fourcc != "XMP " && c.fourcc != "VP8X"; });
    return kept;
}

// Starts at the highest byte, so 2A 01 read as two bytes gives 0x01 * 256 + 0x2A = 298. The caller
// must make sure that the range lies within the bytes.
uint32_t LittleEndian(const Bytes& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
}

// A WebP of the chunks, each given with its header and padding.
Bytes Container(const std::vector<Chunk>& chunks)
{
    Bytes body = {'W', 'E', 'B', 'P'};
    for (const Chunk& chunk : chunks)
        body.insert(body.end(), chunk.bytes.begin(), chunk.bytes.end());
    // The size field counts the "WEBP" mark and the chunks but not the eight bytes before them, so
    // it is the file's length minus 8.
    const auto size = static_cast<uint32_t>(body.size());
    const uint8_t header[] = {'R', 'I', 'F', 'F', static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                              static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
    Bytes webp(std::begin(header), std::end(header));
    webp.resize(sizeof header + body.size());
    std::copy(body.begin(), body.end(), webp.begin() + sizeof header);
    return webp;
}

// The size field holds the length of the data without the padding. Data of 17 bytes is stored with
// size 17 but takes 8 + 17 + 1 = 26 bytes, so that the next chunk starts at an even offset.
Chunk MakeChunk(const std::string& fourcc, const Bytes& data)
{
    const auto size = static_cast<uint32_t>(data.size());
    Bytes bytes(fourcc.begin(), fourcc.end());
    bytes.insert(bytes.end(), {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16),
                               static_cast<uint8_t>(size >> 24)});
    bytes.insert(bytes.end(), data.begin(), data.end());
    if (size % 2)
        bytes.push_back(0);
    return {fourcc, bytes};
}

// These two must stay above the changes that copy them, as objects at this level are set up in the
// order of the file.
const Bytes kTessTester = TiffWithArtist("Tess Tester");
const std::string kRating4 = XmpWithRating(4);

struct Change {
    const char* name;
    TavMetadataChanges changes;
};

// The first value is the EXIF block and the third the XMP text. An empty optional leaves that kind
// of metadata as it is.
const Change kWriteExif{"EXIF", {kTessTester, std::nullopt, std::nullopt}};
const Change kWriteXmp{"XMP", {std::nullopt, std::nullopt, kRating4}};
const Change kWriteBoth{"EXIF and XMP", {kTessTester, std::nullopt, kRating4}};
// A value that is present but empty asks for removal, which is different from no value at all.
const Change kRemoveExif{"no EXIF", {Bytes(), std::nullopt, std::nullopt}};
const Change kRemoveBoth{"nothing", {Bytes(), std::nullopt, std::string()}};

using Reads = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Bits in the first data byte of the extended header. With all three set the byte is 0x1c.
constexpr uint8_t kAlpha = 0x10, kExif = 0x08, kXmp = 0x04;

class WebpChunks : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running. The refusal tests further down need no
    // tools, so they do not use this fixture and run everywhere.
    void SetUp() override
    {
        if (!HasTool("exiftool") || !HasTool("dwebp") || !HasTool("webpmux"))
            GTEST_SKIP() << "exiftool and the webp tools are not installed (tools/install-deps.sh installs them)";
    }

    ScratchFolder folder;
};

} // namespace

TEST_F(WebpChunks, AnEditChangesTheMetadataChunksAndTheFlagsAndKeepsEveryOtherChunk)
{
    // Metadata is replaced as a whole: writing EXIF drops the camera model, and writing XMP drops
    // the title. An empty list of values means that the tag must be gone. The simple files gain a
    // VP8X chunk in front, and for the lossless one the alpha flag has to come from the image
    // itself, as there was no header to copy it from.
    const struct {
        const char* file;
        const Change& change;
        std::vector<std::string> chunksAfter;
        uint8_t flags;
        const char* canvas;
        Reads reads;
    } cases[] = {
        {"extended.webp", kWriteExif, {"VP8X", "ALPH", "VP8 ", "EXIF", "XMP "}, kAlpha | kExif | kXmp, "40 x 24",
         {{"IFD0:Artist", {"Tess Tester"}}, {"IFD0:Model", {}}, {"XMP-dc:Title", {"Harbour at dusk"}}}},
        {"extended.webp", kWriteXmp, {"VP8X", "ALPH", "VP8 ", "EXIF", "XMP "}, kAlpha | kExif | kXmp, "40 x 24",
         {{"XMP-xmp:Rating", {"4"}}, {"XMP-dc:Title", {}}, {"IFD0:Artist", {"Ann Example"}}}},
        {"extended.webp", kRemoveExif, {"VP8X", "ALPH", "VP8 ", "XMP "}, kAlpha | kXmp, "40 x 24",
         {{"IFD0:Artist", {}}, {"XMP-dc:Title", {"Harbour at dusk"}}}},
        {"extended.webp", kRemoveBoth, {"VP8X", "ALPH", "VP8 "}, kAlpha, "40 x 24", {{"IFD0:Artist", {}}, {"XMP-dc:Title", {}}}},
        {"lossy.webp", kWriteExif, {"VP8X", "VP8 ", "EXIF"}, kExif, "48 x 32", {{"IFD0:Artist", {"Tess Tester"}}}},
        {"lossy.webp", kWriteXmp, {"VP8X", "VP8 ", "XMP "}, kXmp, "48 x 32", {{"XMP-xmp:Rating", {"4"}}}},
        {"lossless-alpha.webp", kWriteBoth, {"VP8X", "VP8L", "EXIF", "XMP "}, kAlpha | kExif | kXmp, "40 x 24",
         {{"IFD0:Artist", {"Tess Tester"}}, {"XMP-xmp:Rating", {"4"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", " + c.change.name);
        const Bytes before = ChunkSample(c.file);
        const std::optional<Bytes> after = WebpWithMetadata(before, c.change.changes);
        ASSERT_TRUE(after);
        const std::vector<Chunk> is = Chunks(*after);
        ASSERT_EQ(FourCcs(is), c.chunksAfter);
        EXPECT_EQ(LittleEndian(*after, 4, 4), after->size() - 8);
        // The first eight bytes of the chunk are its name and size, so byte 8 is the flags.
        EXPECT_EQ(is[0].bytes[8], c.flags);
        // The names are compared first, which also makes sure that both lists have the same length
        // before the loop indexes them together.
        const std::vector<Chunk> kept = Kept(is), wasKept = Kept(Chunks(before));
        ASSERT_EQ(FourCcs(kept), FourCcs(wasKept));
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(kept[i].bytes, wasKept[i].bytes) << kept[i].fourcc;

        const std::string beforePath = WriteBytes(folder, std::string("before-") + c.file, before);
        const std::string afterPath = WriteBytes(folder, std::string("after-") + c.file, *after);
        const ExifToolReading reading(afterPath);
        for (const auto& [tag, values] : c.reads)
            EXPECT_EQ(reading.Values(tag), values) << tag;
        // The sample may cause warnings of its own, so only those that the edit adds count as
        // failures.
        const std::set<std::string> warningsBefore = ExifToolReading(beforePath).Warnings();
        for (const std::string& warning : reading.Warnings())
            EXPECT_TRUE(warningsBefore.count(warning)) << warning;
        const std::string pixels = PixelsOf(afterPath);
        // Without this check two failed decodings would both give nothing and pass as equal.
        EXPECT_FALSE(pixels.empty());
        EXPECT_EQ(pixels, PixelsOf(beforePath));
        const std::string info = OutputOf("webpmux -info '" + afterPath + "' 2>&1");
        EXPECT_NE(info.find(std::string("Canvas size: ") + c.canvas), std::string::npos) << info;
    }
}

TEST_F(WebpChunks, TheEngineReadsBothKindsWritten)
{
    if (!HasTool("exiv2"))
        GTEST_SKIP() << "the exiv2 tool is not installed (tools/install-deps.sh installs it)";
    for (const char* file : {"lossy.webp", "lossless-alpha.webp", "extended.webp"}) {
        SCOPED_TRACE(file);
        const std::optional<Bytes> after = WebpWithMetadata(ChunkSample(file), kWriteBoth.changes);
        ASSERT_TRUE(after);
        const std::string listing = OutputOf("exiv2 -q -pa '" + WriteBytes(folder, file, *after) + "' 2>&1");
        // The lines are compared with their column spacing. The 12 is the count of the artist's
        // text, 11 letters and the closing null.
        for (const char* line : {"Exif.Image.Artist                            Ascii      12  Tess Tester",
                                 "Xmp.xmp.Rating                               XmpText     1  4"})
            EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
    }
}

TEST_F(WebpChunks, AnExifChunkWithTheExifHeaderIsReadWithoutItAndKeepsIt)
{
    std::vector<Chunk> chunks = Chunks(ChunkSample("extended.webp"));
    const auto exif = std::find_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.fourcc == "EXIF"; });
    ASSERT_NE(exif, chunks.end());
    // Skips the chunk header and takes the length from the size field, so a padding byte does not
    // end up in the TIFF block.
    const Bytes tiff(exif->bytes.begin() + 8, exif->bytes.begin() + 8 + LittleEndian(exif->bytes, 4, 4));
    // The six bytes that stand before the TIFF block in a JPEG's EXIF segment. Some WebP files
    // carry them as well.
    Bytes headed = {'E', 'x', 'i', 'f', 0, 0};
    headed.insert(headed.end(), tiff.begin(), tiff.end());
    *exif = MakeChunk("EXIF", headed);
    const Bytes webp = Container(chunks);

    const std::span<const uint8_t> block = WebpExifBlock(webp);
    EXPECT_EQ(Bytes(block.begin(), block.end()), tiff);
    const std::optional<Bytes> after = WebpWithMetadata(webp, kWriteExif.changes);
    ASSERT_TRUE(after);
    Bytes expected = {'E', 'x', 'i', 'f', 0, 0};
    expected.insert(expected.end(), kTessTester.begin(), kTessTester.end());
    // The chunks are VP8X, ALPH, VP8 and EXIF in this order, so index 3 is the EXIF chunk. Its
    // size field must count the six header bytes too.
    EXPECT_EQ(Chunks(*after)[3].bytes, MakeChunk("EXIF", expected).bytes);
    const std::span<const uint8_t> written = WebpExifBlock(*after);
    EXPECT_EQ(Bytes(written.begin(), written.end()), kTessTester);
    const ExifToolReading reading(WriteBytes(folder, "headed.webp", *after));
    EXPECT_EQ(reading.Values("IFD0:Artist"), std::vector<std::string>{"Tess Tester"});
    // Compared with the warnings for the input, since the header alone might cause one.
    EXPECT_EQ(reading.Warnings(), ExifToolReading(WriteBytes(folder, "before.webp", webp)).Warnings());
}

TEST(WebpChunksRefusal, IptcHasNoPlaceInAWebpAndRemovingNoneChangesNothing)
{
    const Bytes webp = ChunkSample("extended.webp");
    TavMetadataChanges iptc;
    iptc.iptc = IptcWithCity("Nice");
    EXPECT_FALSE(WebpWithMetadata(webp, iptc));
    // Empty bytes ask to remove IPTC, which a WebP does not have. There is nothing to do, so the
    // call succeeds and returns the same bytes.
    iptc.iptc = Bytes();
    EXPECT_EQ(WebpWithMetadata(webp, iptc), webp);
    // Removing metadata from a simple file must not turn it into an extended one.
    EXPECT_EQ(WebpWithMetadata(ChunkSample("lossy.webp"), kRemoveBoth.changes), ChunkSample("lossy.webp"));
}

TEST(WebpChunksRefusal, ATruncatedOrDamagedWebpIsRefused)
{
    for (const char* file : {"extended.webp", "lossless-alpha.webp"}) {
        const Bytes webp = ChunkSample(file);
        // The cuts fall inside the 12 bytes of the container header, right after it, within the
        // first chunk's header at 19, and further on. At 12 and at 30 in the extended file no
        // field is cut apart, so only the size in the container header tells that data is gone.
        for (const size_t cut : {size_t{0}, size_t{4}, size_t{11}, size_t{12}, size_t{19}, size_t{30}, size_t{50},
                                 webp.size() / 2, webp.size() - 1}) {
            SCOPED_TRACE(std::string(file) + " cut at " + std::to_string(cut));
            const Bytes truncated(webp.begin(), webp.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_FALSE(WebpWithMetadata(truncated, kWriteExif.changes));
            // Reading has to refuse such a file as well, and shows it by an empty block.
            EXPECT_TRUE(WebpExifBlock(truncated).empty());
        }
    }

    // Overwrites bytes in place, so the file keeps its length and only the named field is wrong.
    const auto damaged = [](const char* file, size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes copy = ChunkSample(file);
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
        return copy;
    };
    const Bytes lossy = ChunkSample("lossy.webp");
    // Starts after the 12 bytes of the container header and the 8 of the chunk header, so
    // MakeChunk can wrap the bitstream anew.
    const Bytes vp8Data(lossy.begin() + 20, lossy.end());
    // In these files offset 4 is the container size, 16 the first chunk's size and 20 the start of
    // its data. A lossy bitstream has its key frame bit in the first byte, where 1 means no key
    // frame, and its start code at 23. A lossless one keeps its version in the top three bits of
    // byte 24. The largest 32-bit chunk size also catches a sum that wraps around and seems to
    // fit.
    const struct {
        const char* what;
        Bytes webp;
    } cases[] = {
        {"no RIFF", damaged("lossy.webp", 0, {'R', 'I', 'F', 'X'})},
        {"no WEBP", damaged("lossy.webp", 8, {'W', 'A', 'V', 'E'})},
        {"a container longer than the file", damaged("lossy.webp", 4, {0xff, 0xff, 0, 0})},
        {"a chunk longer than the container", damaged("lossy.webp", 16, {0xff, 0xff, 0xff, 0xff})},
        {"an extended header too short", Container({MakeChunk("VP8X", Bytes(6)), MakeChunk("VP8 ", vp8Data)})},
        {"no image first", Container({MakeChunk("JUNK", Bytes(4)), MakeChunk("VP8 ", vp8Data)})},
        {"a lossy bitstream without its start code", damaged("lossy.webp", 23, {0})},
        {"a lossy bitstream that is no key frame", damaged("lossy.webp", 20, {0x01})},
        {"a lossless bitstream of an unknown version", damaged("lossless-alpha.webp", 24, {0xff})},
        {"no image data in an extended file", Container({MakeChunk("VP8X", Bytes(10))})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(WebpWithMetadata(c.webp, kWriteExif.changes));
    }
}
