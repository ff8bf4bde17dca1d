// An edit of a PNG changes the chunks that hold the kinds it writes, each in the form it had, or adds
// one after the header; every other chunk keeps its bytes and its place. ExifTool and Exiv2 read the
// new values, and the pixels stay.
#include "ChunkTestSupport.h"

#include "image/PngChunks.h"
#include "image/PngText.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>

using namespace TAVLib;

namespace {

struct Chunk {
    // The type, with the keyword of a text chunk.
    std::string label;
    // The whole chunk, from its length field to its checksum, so comparing two of them covers
    // those fields as well.
    Bytes bytes;
};

// A PNG that cannot be walked gives an empty list, which then fails the comparison of labels in
// the calling test instead of crashing it.
std::vector<Chunk> Chunks(const Bytes& png)
{
    std::vector<Chunk> chunks;
    // value_or returns the vector by value, so the loop keeps it alive. Looping over the
    // dereferenced optional would, before C++23, read a vector that had died with its temporary.
    for (const TavPngChunk& chunk : WalkPng(png).value_or(std::vector<TavPngChunk>())) {
        const std::string keyword(PngTextKeyword(PngChunkData(png, chunk)));
        const bool text = chunk.type == "tEXt" || chunk.type == "zTXt" || chunk.type == "iTXt";
        chunks.push_back({text ? chunk.type + " " + keyword : chunk.type,
                          {png.begin() + static_cast<std::ptrdiff_t>(chunk.start),
                           png.begin() + static_cast<std::ptrdiff_t>(chunk.end)}});
    }
    return chunks;
}

// Labels come in file order, so comparing two lists checks which chunks exist and where they
// stand.
std::vector<std::string> Labels(const std::vector<Chunk>& chunks)
{
    std::vector<std::string> labels;
    for (const Chunk& chunk : chunks)
        labels.push_back(chunk.label);
    return labels;
}

// Which kind of metadata a chunk holds, as readers take it.
std::string KindOf(const std::string& label)
{
    // A text label starts with the chunk type, so matching its end covers tEXt, zTXt and iTXt at
    // once. The eXIf chunk has no keyword and is matched whole.
    if (label == "eXIf" || label.ends_with("Raw profile type exif") || label.ends_with("Raw profile type APP1"))
        return "exif";
    if (label.ends_with("Raw profile type iptc") || label.ends_with("Raw profile type 8bim"))
        return "iptc";
    if (label.ends_with("XML:com.adobe.xmp") || label.ends_with("Raw profile type xmp"))
        return "xmp";
    // Text such as "tEXt exif:Artist" ends up here: it is an ordinary text chunk that an EXIF edit
    // must not touch.
    return "";
}

// The chunks that hold none of the kinds.
std::vector<Chunk> Without(const std::vector<Chunk>& chunks, const std::set<std::string>& kinds)
{
    std::vector<Chunk> rest;
    // Copying keeps the order, so chunks left over from two files can be compared index by index.
    std::copy_if(chunks.begin(), chunks.end(), std::back_inserter(rest),
                 [&](const Chunk& c) { return !kinds.count(KindOf(c.label)); });
    return rest;
}

// A kind counts as changed when its optional is set, even to an empty value, because an empty
// value asks for removal. Testing for emptiness here would make removed chunks look like chunks
// that should have stayed.
std::set<std::string> KindsOf(const TavMetadataChanges& changes)
{
    std::set<std::string> kinds;
    if (changes.exif)
        kinds.insert("exif");
    if (changes.iptc)
        kinds.insert("iptc");
    if (changes.xmp)
        kinds.insert("xmp");
    return kinds;
}

Bytes TestChunk(const std::string& type, const Bytes& data)
{
    // The length field is big-endian and counts the data alone, without type and checksum.
    const auto size = static_cast<uint32_t>(data.size());
    Bytes chunk = {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 8),
                   static_cast<uint8_t>(size)};
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The checksum covers type and data but not the length, hence the skip of four bytes. It is
    // computed before it is appended, while the chunk still ends with its data.
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    chunk.insert(chunk.end(), {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 8),
                               static_cast<uint8_t>(crc)});
    return chunk;
}

Bytes Compressed(const std::string& text)
{
    // compressBound gives the largest size the output can need. compress then writes the real size
    // back into the same variable, and the buffer is cut to it.
    uLongf size = compressBound(text.size());
    Bytes out(size);
    compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    out.resize(size);
    return out;
}

std::string Hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The high half of a byte goes first: 0x4e gives "4e".
    for (const uint8_t b : bytes)
        hex += {digits[b >> 4], digits[b & 15]};
    return hex;
}

// A text chunk as other programs write it: "iTXt" compressed, "iTXt" plain, "tEXt" or "zTXt". An iTXt
// chunk has a translated keyword but no language: ExifTool takes a raw profile with one for text.
Bytes TextChunk(const std::string& form, const std::string& keyword, const std::string& text)
{
    // In each text form the keyword comes first and a zero byte ends it.
    Bytes data(keyword.begin(), keyword.end());
    data.push_back(0);
    // The first four letters are the chunk type, so "iTXt compressed" still makes an iTXt chunk.
    const std::string type = form.substr(0, 4);
    if (type == "zTXt" || form == "iTXt compressed") {
        // For iTXt the bytes are the compression flag 1, method 0, an empty language tag with its
        // zero, and the translated keyword "Exif" with its zero. A zTXt chunk has only the method
        // byte before its data.
        data.insert(data.end(), type == "iTXt" ? std::initializer_list<uint8_t>{1, 0, 0, 'E', 'x', 'i', 'f', 0}
                                               : std::initializer_list<uint8_t>{0});
        const Bytes compressed = Compressed(text);
        data.insert(data.end(), compressed.begin(), compressed.end());
        return TestChunk(type, data);
    }
    // The same fields with the compression flag at 0; the text follows uncompressed. A tEXt chunk
    // skips this and puts the text right behind the keyword.
    if (type == "iTXt")
        data.insert(data.end(), {0, 0, 0, 'E', 'x', 'i', 'f', 0});
    data.insert(data.end(), text.begin(), text.end());
    return TestChunk(type, data);
}

// A raw profile is an empty line, a name, a decimal length and the hexadecimal data. The length
// counts bytes, not digits, and includes the six-byte "Exif" header put before the TIFF data: a
// TIFF of 40 bytes gives 46. Length and digits are neither padded nor wrapped here, unlike in the
// profile that PngWithMetadata writes, so reading must accept both layouts.
std::string ExifProfile(const Bytes& tiff)
{
    Bytes bytes = {'E', 'x', 'i', 'f', 0, 0};
    bytes.insert(bytes.end(), tiff.begin(), tiff.end());
    return "\nexif\n" + std::to_string(bytes.size()) + "\n" + Hex(bytes) + "\n";
}

// The PNG with chunks put after its header.
Bytes WithChunksAfterHeader(const Bytes& png, std::initializer_list<Bytes> chunks)
{
    // The header ends at byte 33: 8 bytes of signature, then an IHDR chunk of 4 for the length, 4
    // for the type, 13 of data and 4 for the checksum.
    Bytes out(png.begin(), png.begin() + 33);
    for (const Bytes& chunk : chunks)
        out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

// IPTC and XMP stay unset, so an edit with this change leaves them as they are.
TavMetadataChanges ExifChange(const Bytes& tiff)
{
    TavMetadataChanges changes;
    changes.exif = tiff;
    return changes;
}

// The changes below are built from these values at program start. Objects in one source file are
// initialised in the order of their definitions, so these have to stay above them.
const Bytes kTessTester = TiffWithArtist("Tess Tester");
const Bytes kNice = IptcWithCity("Nice");
const std::string kRating4 = XmpWithRating(4);
// MD5 of kNice, as Photoshop keeps it beside the IPTC.
const char* const kNiceDigest = "c6405e05f12332c1dc0e65993a19b41b";

struct Change {
    const char* name;
    TavMetadataChanges changes;
};

// The braces hold EXIF, IPTC and XMP in that order. std::nullopt leaves a kind alone, data
// replaces it, and an empty value removes it.
const Change kWriteExif{"EXIF", ExifChange(kTessTester)};
const Change kWriteIptc{"IPTC", {std::nullopt, kNice, std::nullopt}};
const Change kWriteXmp{"XMP", {std::nullopt, std::nullopt, kRating4}};
const Change kWriteAll{"all", {kTessTester, kNice, kRating4}};
const Change kRemoveExif{"no EXIF", {Bytes(), std::nullopt, std::nullopt}};
const Change kRemoveIptc{"no IPTC", {std::nullopt, Bytes(), std::nullopt}};
const Change kRemoveXmp{"no XMP", {std::nullopt, std::nullopt, std::string()}};
const Change kRemoveAll{"nothing", {Bytes(), Bytes(), std::string()}};

// ExifTool's tags an edit is judged by; no value means the tag is gone.
using Reads = std::vector<std::pair<std::string, std::vector<std::string>>>;
const Reads kReadsAll = {{"IFD0:Artist", {"Tess Tester"}}, {"IPTC:City", {"Nice"}}, {"XMP-xmp:Rating", {"4"}}};

class PngChunks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so the tests below can call
        // both tools without asking again.
        if (!HasTool("exiftool") || !HasTool("convert"))
            GTEST_SKIP() << "exiftool and ImageMagick are not installed (tools/install-deps.sh installs them)";
    }

    // Each test has its own fixture object and so its own folder. Within one test, a file name
    // used again overwrites the file of the case before.
    ScratchFolder folder;
};

} // namespace

// Each case edits a sample in memory and compares the order of the chunks, then the bytes of those
// the edit should not touch. After that the result goes to disk, where other programs judge tags,
// warnings and pixels.
TEST_F(PngChunks, AnEditRewritesTheChunksOfItsKindInTheirFormAndKeepsEveryOtherChunk)
{
    // A kind that the sample already holds is rewritten where it stands, so eXIf stays before IDAT
    // in exif-xmp.png. A kind it lacks goes directly behind IHDR: EXIF as eXIf, XMP as iTXt and
    // IPTC as a zTXt raw profile, in this order when plain.png gets all three. An empty list of
    // values in a row demands that the tag is gone.
    const struct {
        const char* file;
        // A reference is enough, since the changes are defined at namespace scope and outlive the
        // table.
        const Change& change;
        std::vector<std::string> chunksAfter;
        Reads reads;
    } cases[] = {
        {"exif-xmp.png", kWriteExif, {"IHDR", "gAMA", "cHRM", "bKGD", "iTXt XML:com.adobe.xmp", "eXIf", "IDAT", "IEND"},
         {{"IFD0:Artist", {"Tess Tester"}}, {"IFD0:Model", {}}, {"XMP-dc:Title", {"Harbour at dusk"}}}},
        {"exif-xmp.png", kWriteXmp, {"IHDR", "gAMA", "cHRM", "bKGD", "iTXt XML:com.adobe.xmp", "eXIf", "IDAT", "IEND"},
         {{"XMP-xmp:Rating", {"4"}}, {"XMP-dc:Title", {}}, {"IFD0:Artist", {"Ann Example"}}}},
        {"exif-xmp.png", kWriteIptc,
         {"IHDR", "zTXt Raw profile type iptc", "gAMA", "cHRM", "bKGD", "iTXt XML:com.adobe.xmp", "eXIf", "IDAT", "IEND"},
         {{"IPTC:City", {"Nice"}}, {"Photoshop:IPTCDigest", {kNiceDigest}}}},
        {"exif-xmp.png", kRemoveExif, {"IHDR", "gAMA", "cHRM", "bKGD", "iTXt XML:com.adobe.xmp", "IDAT", "IEND"},
         {{"IFD0:Artist", {}}, {"XMP-dc:Title", {"Harbour at dusk"}}}},
        {"exif-xmp.png", kRemoveXmp, {"IHDR", "gAMA", "cHRM", "bKGD", "eXIf", "IDAT", "IEND"},
         {{"XMP-dc:Title", {}}, {"IFD0:Artist", {"Ann Example"}}}},
        {"raw-profile.png", kWriteExif,
         {"IHDR", "zTXt Raw profile type exif", "zTXt Raw profile type iptc", "gAMA", "cHRM", "bKGD", "IDAT", "IEND"},
         {{"IFD0:Artist", {"Tess Tester"}}, {"IFD0:Make", {}}, {"IPTC:City", {"Lyon"}}}},
        {"raw-profile.png", kWriteIptc,
         {"IHDR", "zTXt Raw profile type exif", "zTXt Raw profile type iptc", "gAMA", "cHRM", "bKGD", "IDAT", "IEND"},
         {{"IPTC:City", {"Nice"}}, {"IPTC:Keywords", {}}, {"IFD0:Artist", {"Raw Profile Author"}}}},
        {"raw-profile.png", kRemoveIptc, {"IHDR", "zTXt Raw profile type exif", "gAMA", "cHRM", "bKGD", "IDAT", "IEND"},
         {{"IPTC:City", {}}, {"IFD0:Artist", {"Raw Profile Author"}}}},
        {"raw-profile.png", kWriteXmp,
         {"IHDR", "iTXt XML:com.adobe.xmp", "zTXt Raw profile type exif", "zTXt Raw profile type iptc", "gAMA", "cHRM", "bKGD",
          "IDAT", "IEND"},
         {{"XMP-xmp:Rating", {"4"}}, {"IPTC:City", {"Lyon"}}}},
        {"plain.png", kWriteAll,
         {"IHDR", "eXIf", "iTXt XML:com.adobe.xmp", "zTXt Raw profile type iptc", "gAMA", "cHRM", "bKGD", "IDAT", "IEND"},
         kReadsAll},
        {"plain.png", kRemoveAll, {"IHDR", "gAMA", "cHRM", "bKGD", "IDAT", "IEND"}, {}},
        // ImageMagick keeps IPTC twice, in its "8bim" and its "iptc" profile: both change.
        {"magick-profiles.png", kWriteAll,
         {"IHDR", "cHRM", "bKGD", "pHYs", "tEXt Raw profile type 8bim", "tEXt Raw profile type iptc", "zTXt Raw profile type xmp",
          "IDAT", "eXIf", "tEXt exif:Artist", "tEXt exif:YCbCrPositioning", "IEND"},
         {{"IFD0:Artist", {"Tess Tester"}}, {"IPTC:City", {"Nice"}}, {"IPTC2:City", {"Nice"}}, {"XMP-xmp:Rating", {"4"}},
          {"XMP-dc:Title", {}}}},
        {"magick-profiles.png", kRemoveAll,
         {"IHDR", "cHRM", "bKGD", "pHYs", "IDAT", "tEXt exif:Artist", "tEXt exif:YCbCrPositioning", "IEND"},
         {{"IFD0:Artist", {}}, {"IPTC:City", {}}, {"IPTC2:City", {}}, {"XMP-dc:Title", {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", " + c.change.name);
        const Bytes before = ChunkSample(c.file);
        const std::optional<Bytes> after = PngWithMetadata(before, c.change.changes);
        ASSERT_TRUE(after);
        const std::vector<Chunk> was = Chunks(before), is = Chunks(*after);
        EXPECT_EQ(Labels(is), c.chunksAfter);
        // The changed kinds are taken out of both lists, so what remains must match exactly. For
        // an XMP edit of exif-xmp.png that includes the eXIf chunk.
        const std::vector<Chunk> kept = Without(is, KindsOf(c.change.changes));
        const std::vector<Chunk> wasKept = Without(was, KindsOf(c.change.changes));
        // This has to stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(Labels(kept), Labels(wasKept));
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(kept[i].bytes, wasKept[i].bytes) << kept[i].label;

        // The untouched sample is written too, as the measure for warnings and pixels.
        const std::string beforePath = folder.Write(std::string("before-") + c.file, std::string(before.begin(), before.end()));
        const std::string afterPath = WriteBytes(folder, std::string("after-") + c.file, *after);
        const ExifToolReading reading(afterPath);
        for (const auto& [tag, values] : c.reads)
            EXPECT_EQ(reading.Values(tag), values) << tag;
        // A sample may already cause warnings of its own; only those that the edit adds count as
        // failures.
        const std::set<std::string> warningsBefore = ExifToolReading(beforePath).Warnings();
        for (const std::string& warning : reading.Warnings())
            EXPECT_TRUE(warningsBefore.count(warning)) << warning;
        const std::string pixels = PixelsOf(afterPath);
        // Without this check, two images that both failed to decode would compare as equal.
        EXPECT_FALSE(pixels.empty());
        EXPECT_EQ(pixels, PixelsOf(beforePath));
        // This tool is optional: the other checks stand without it, so its absence does not skip
        // the test.
        if (HasTool("pngcheck")) {
            EXPECT_EQ(std::system(("pngcheck -q '" + afterPath + "' >/dev/null").c_str()), 0);
        }
    }
}

// All three kinds are written into every sample, whether it held them in chunks, in raw profiles
// or not at all, and a second reader must find each one.
TEST_F(PngChunks, TheEngineReadsEveryKindWritten)
{
    if (!HasTool("exiv2"))
        GTEST_SKIP() << "the exiv2 tool is not installed (tools/install-deps.sh installs it)";
    for (const char* file : {"plain.png", "exif-xmp.png", "raw-profile.png", "magick-profiles.png"}) {
        SCOPED_TRACE(file);
        const std::optional<Bytes> after = PngWithMetadata(ChunkSample(file), kWriteAll.changes);
        ASSERT_TRUE(after);
        // Error output is merged into the listing, so a failed expectation also prints what the
        // tool complained about.
        const std::string listing = OutputOf("exiv2 -q -pa '" + WriteBytes(folder, file, *after) + "' 2>&1");
        // The column of sizes is part of the match. "Tess Tester" has 11 characters and counts 12
        // with its terminator, while "Nice" counts 4 because IPTC text has none.
        for (const char* line : {"Exif.Image.Artist                            Ascii      12  Tess Tester",
                                 "Iptc.Application2.City                       String      4  Nice",
                                 "Xmp.xmp.Rating                               XmpText     1  4"})
            EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
    }
}

// ImageMagick and Exiv2 write a raw profile as zTXt; other writers take other text chunks, and old
// ImageMagick named the profile after the JPEG segment it came from.
TEST_F(PngChunks, ARawExifProfileIsReadAndRewrittenInEveryTextForm)
{
    const Bytes plain = ChunkSample("plain.png");
    const Bytes oldTiff = TiffWithArtist("Old Artist");
    // Four forms with two keywords make eight PNGs, each with one old profile directly behind the
    // header.
    for (const char* form : {"tEXt", "zTXt", "iTXt", "iTXt compressed"}) {
        for (const char* keyword : {"Raw profile type exif", "Raw profile type APP1"}) {
            SCOPED_TRACE(std::string(form) + " " + keyword);
            const Bytes png = WithChunksAfterHeader(plain, {TextChunk(form, keyword, ExifProfile(oldTiff))});
            // The block returned is the bare TIFF data: the six header bytes that ExifProfile put
            // in front are gone.
            EXPECT_EQ(PngExifBlock(png), oldTiff);
            const std::optional<Bytes> after = PngWithMetadata(png, kWriteExif.changes);
            ASSERT_TRUE(after);
            EXPECT_EQ(PngExifBlock(*after), kTessTester);
            const std::vector<TavPngChunk> chunks = *WalkPng(*after);
            // plain.png has six chunks, so seven means that the profile was rewritten and no eXIf
            // chunk was added beside it. The profile keeps its place at index 1.
            ASSERT_EQ(chunks.size(), 7u);
            const std::optional<TavPngText> text = ReadPngText(chunks[1].type, PngChunkData(*after, chunks[1]));
            ASSERT_TRUE(text);
            EXPECT_EQ(text->type, std::string(form).substr(0, 4));
            EXPECT_EQ(text->keyword, keyword);
            // The flag reports the choice that only iTXt offers. A zTXt chunk is always
            // compressed, yet the flag is false for it.
            EXPECT_EQ(text->compressed, std::string(form) == "iTXt compressed");
            // The translated keyword has to survive the rewrite; the other types have no such
            // field and give an empty one.
            EXPECT_EQ(text->translated, text->type == "iTXt" ? "Exif" : "");
            EXPECT_EQ(ExifToolReading(WriteBytes(folder, "form.png", *after)).Values("IFD0:Artist"),
                      std::vector<std::string>{"Tess Tester"});
        }
    }
}

// Exiv2 reads the first chunk that holds EXIF; ExifTool shows the last (and takes an eXIf chunk after a
// profile for the same structure again). All hold the new EXIF after an edit.
TEST_F(PngChunks, TheFirstChunkWithExifIsTheBlockAndAnEditRewritesThemAll)
{
    const Bytes plain = ChunkSample("plain.png");
    const Bytes eXIf = TestChunk("eXIf", TiffWithArtist("Chunk Artist"));
    const Bytes profile = TextChunk("zTXt", "Raw profile type exif", ExifProfile(TiffWithArtist("Profile Artist")));
    // Both orders are needed: with only one, a reader that prefers a certain chunk type would pass
    // as well as one that takes the first chunk.
    const struct {
        Bytes png;
        const char* firstArtist;
    } cases[] = {
        {WithChunksAfterHeader(plain, {eXIf, profile}), "Chunk Artist"},
        {WithChunksAfterHeader(plain, {profile, eXIf}), "Profile Artist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstArtist);
        EXPECT_EQ(PngExifBlock(c.png), TiffWithArtist(c.firstArtist));
        const std::optional<Bytes> after = PngWithMetadata(c.png, kWriteExif.changes);
        ASSERT_TRUE(after);
        const std::vector<std::string> artists = ExifToolReading(WriteBytes(folder, "both.png", *after)).Values("IFD0:Artist");
        // all_of is true for an empty list, so a file without any artist would pass the next check
        // alone.
        EXPECT_FALSE(artists.empty());
        EXPECT_TRUE(std::all_of(artists.begin(), artists.end(), [](const std::string& a) { return a == "Tess Tester"; }));
    }
}

// The length is padded to eight characters and the digits break after 72, which is 36 bytes. The
// first resource takes 12 bytes of header, 9 of datasets and 1 of padding, the second 12 and a
// digest of 16. Together they make 50 bytes, so 100 digits: one line of 72 and one of 28.
TEST_F(PngChunks, TheRawProfileIsWrittenAsImageMagickWritesIt)
{
    const std::optional<Bytes> after = PngWithMetadata(ChunkSample("plain.png"), kWriteIptc.changes);
    ASSERT_TRUE(after);
    // plain.png holds no IPTC, so the new profile is the chunk at index 1, directly behind the
    // header.
    const std::vector<TavPngChunk> chunks = *WalkPng(*after);
    const std::optional<TavPngText> text = ReadPngText(chunks[1].type, PngChunkData(*after, chunks[1]));
    ASSERT_TRUE(text);
    // A Photoshop IPTC resource of the datasets and one of their digest.
    EXPECT_EQ(text->text, "\niptc\n      50\n"
                          "3842494d04040000000000091c025a00044e696365003842494d0425000000000010c640\n"
                          "5e05f12332c1dc0e65993a19b41b\n");
}

TEST(PngText, ARawProfileTakesItsLengthAndHexAsWritten)
{
    // Digits may be in either case and broken over lines, and the last line break may be missing.
    // The length must match exactly: 4 and 2 both fail for three bytes. Also refused are a digit
    // that is not hexadecimal, an odd number of digits, a missing first line break, a missing
    // length and a length too large for 64 bits.
    const struct {
        const char* text;
        std::optional<Bytes> bytes;
    } cases[] = {
        {"\nexif\n       3\n0a0BfF\n", Bytes{0x0a, 0x0b, 0xff}},
        {"\nexif\n3\n0a\n0b\nff", Bytes{0x0a, 0x0b, 0xff}},
        {"\nexif\n       4\n0a0bff\n", std::nullopt},
        {"\nexif\n       2\n0a0bff\n", std::nullopt},
        {"\nexif\n       2\n0a0g\n", std::nullopt},
        {"\nexif\n       2\n0a0\n", std::nullopt},
        {"exif\n       1\n0a\n", std::nullopt},
        {"\nexif\n", std::nullopt},
        {"\nexif\n  99999999999999999999999\n0a\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RawProfileBytes(c.text), c.bytes);
    }
}

TEST(PngText, ATextChunkThatDoesNotParseIsNotRead)
{
    // A plain literal turned into a string_view ends at its first zero byte. Texts with zeros
    // inside therefore come as std::string with an explicit length, which must be adapted when
    // such a literal changes.
    const auto data = [](std::string_view text) { return Bytes(text.begin(), text.end()); };
    // In order: no zero after the keyword, a keyword of 80 characters where PNG allows 79, an
    // unknown compression method, data that is no zlib stream, a compression flag of 2, a language
    // tag without its end, and a compressed iTXt that does not inflate. The last data would parse
    // as tEXt and fails because of the chunk type.
    const struct {
        const char* type;
        Bytes data;
    } cases[] = {
        {"tEXt", data("no keyword end")},
        {"tEXt", data(std::string(80, 'k') + std::string(1, '\0') + "text")},
        {"zTXt", data(std::string("key\0\1", 5) + "x")},
        {"zTXt", data(std::string("key\0\0", 5) + "not deflate")},
        {"iTXt", data(std::string("key\0\2\0\0\0", 8))},
        {"iTXt", data(std::string("key\0\0\0en", 8))},
        {"iTXt", data(std::string("key\0\1\0\0\0", 8) + "not deflate")},
        {"IDAT", data(std::string("key\0text", 8))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_FALSE(ReadPngText(c.type, c.data));
    }
}

// Cut anywhere, a PNG ends before its end chunk; damaged where a changed kind is held, it cannot be rewritten.
TEST(PngChunksDamage, ATruncatedOrDamagedPngIsRefused)
{
    const Bytes png = ChunkSample("exif-xmp.png");
    // The signature takes 8 bytes and the header chunk ends at 33, so the first cuts fall inside
    // and just behind each. An IEND chunk is 12 bytes long: the last two cuts remove it whole or
    // take one byte of its checksum.
    for (const size_t cut : {size_t{0}, size_t{7}, size_t{8}, size_t{20}, size_t{33}, size_t{400}, size_t{720}, size_t{980},
                             png.size() - 12, png.size() - 1}) {
        SCOPED_TRACE(cut);
        const Bytes truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(PngWithMetadata(truncated, kWriteExif.changes));
        // With only IEND missing, the eXIf chunk is still complete, yet no block is returned: the
        // whole file has to walk before any chunk is read.
        EXPECT_TRUE(PngExifBlock(truncated).empty());
    }

    const Bytes plain = ChunkSample("plain.png");
    // Overwrites bytes in a copy and keeps the size. Offset 0 is the signature, 8 the length of
    // the first chunk and 12 its type.
    const auto damaged = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes copy = plain;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
        return copy;
    };
    // The profile claims 99 bytes and holds one.
    const Bytes badProfile = TextChunk("zTXt", "Raw profile type exif", "\nexif\n      99\n00\n");
    // The explicit 26 keeps the zero bytes: 21 characters of keyword, its end, the method byte and
    // three bytes that are no zlib stream.
    const std::string notDeflate("Raw profile type iptc\0\0\1\2\3", 26);
    const Bytes badDeflate = TestChunk("zTXt", Bytes(notDeflate.begin(), notDeflate.end()));
    // The length is right and the text inflates, so this fails only later, where a resource ends
    // after its first four bytes.
    const Bytes badResources = TextChunk("zTXt", "Raw profile type iptc", "\niptc\n       4\n3842494d\n");
    // Removing is refused as well as writing: IPTC that does not inflate stops even an edit that
    // would drop it.
    const struct {
        const char* what;
        Bytes png;
        TavMetadataChanges changes;
    } cases[] = {
        {"no signature", damaged(0, {'G'}), kWriteExif.changes},
        {"a chunk longer than the file", damaged(8, {0xff, 0xff, 0xff, 0xff}), kWriteExif.changes},
        {"no header first", damaged(12, {'I', 'D', 'A', 'T'}), kWriteExif.changes},
        {"EXIF in a profile of other length", WithChunksAfterHeader(plain, {badProfile}), kWriteExif.changes},
        {"IPTC that does not inflate", WithChunksAfterHeader(plain, {badDeflate}), kRemoveIptc.changes},
        {"IPTC in resources that do not parse", WithChunksAfterHeader(plain, {badResources}), kWriteIptc.changes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(PngWithMetadata(c.png, c.changes));
    }
    // Damage in a kind the edit leaves is no concern of it.
    const Bytes withBadIptc = WithChunksAfterHeader(plain, {badDeflate});
    const std::optional<Bytes> after = PngWithMetadata(withBadIptc, kWriteExif.changes);
    ASSERT_TRUE(after);
    // The new eXIf chunk goes in at index 1 and moves the damaged profile from 1 to 2, where its
    // bytes must be unchanged.
    EXPECT_EQ(Chunks(*after)[2].bytes, badDeflate);
}
