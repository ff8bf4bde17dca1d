/*
 * Checks format detection, the bitmap size guard, the JPEG, PNG and TIFF codecs and the bicubic
 * resampler. Most tests draw a bitmap with known pixels, pass it through an encoder and decoder or
 * the resampler, and compare the result exactly or within a tolerance where rounding or JPEG loss
 * is expected. The decoder safety tests start from shared valid fixtures or magic bytes and cut,
 * damage or extend them. Failure tests prefill the output where they need to show that a refused
 * call leaves it alone, and some capture stderr to show that nothing is printed.
 */
#include "ImagingFixtures.h"
#include "image/ImagingKit.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

using namespace TAVLib;
using namespace TAVLib::Testing;

namespace {

using Decoder = std::function<bool(std::span<const uint8_t>, CTavBitmap&)>;

// Pairs encoded bytes with the decoder for their format, so a test can call it directly without
// going through detection.
struct NamedFixture {
    const char* name;
    std::vector<uint8_t> bytes;
    Decoder decode;
};

std::vector<uint8_t> EncodeJpegFixture(const CTavBitmap& bitmap, int quality = 90)
{
    std::vector<uint8_t> bytes;
    // An EXPECT is used because the fatal ASSERT macros can't be used in a function that returns a
    // value.
    EXPECT_TRUE(EncodeJpeg(bitmap, quality, bytes));
    return bytes;
}

std::vector<NamedFixture> ValidFixtures()
{
    // At 24 x 20 the tiled TIFF needs padded edge tiles and the strip TIFF ends in a short strip,
    // so both edge cases reach the tests that use these fixtures.
    CTavBitmap bitmap = MakeQuadrantBitmap(24, 20);
    return {
        {"jpeg", EncodeJpegFixture(bitmap), DecodeJpeg},
        {"png", EncodePngFixture(bitmap, PngLayout::Rgb8), DecodePng},
        {"interlaced png", EncodePngFixture(bitmap, PngLayout::Interlaced), DecodePng},
        {"strip tiff", EncodeTiffFixture(bitmap, TiffLayout::Rgb8), DecodeTiff},
        {"tiled tiff", EncodeTiffFixture(bitmap, TiffLayout::Tiled), DecodeTiff},
    };
}

// Sizes are compared first, since bitmaps of different shape can hold equally many bytes. A failed
// ASSERT leaves only this helper; the calling test carries on.
void ExpectSamePixels(const CTavBitmap& actual, const CTavBitmap& expected)
{
    ASSERT_EQ(actual.GetWidth(), expected.GetWidth());
    ASSERT_EQ(actual.GetHeight(), expected.GetHeight());
    EXPECT_TRUE(std::ranges::equal(actual.GetPixels(), expected.GetPixels()));
}

// Samples one pixel at the centre of each quadrant, away from the borders where JPEG or resampling
// blends the colours. The tolerance applies to the largest channel difference.
void ExpectQuadrantColours(const CTavBitmap& bitmap, int tolerance)
{
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        SCOPED_TRACE(quadrant);
        EXPECT_LE(ColourDistance(QuadrantCentre(bitmap, quadrant), QuadrantColours[quadrant]), tolerance);
    }
}

// Reads from the source and writes to the copy, so no pixel is overwritten before it is used. In a
// row of 13, column 0 goes to column 12 and column 6 stays.
CTavBitmap MirrorLeftRight(const CTavBitmap& bitmap)
{
    CTavBitmap mirrored = bitmap;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y) {
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            std::copy_n(bitmap.GetRow(y) + x * 3, 3, mirrored.GetRow(y) + (bitmap.GetWidth() - 1 - x) * 3);
    }
    return mirrored;
}

// Gives the expected result for the grey fixtures, which store only red: a decoder must spread
// that sample over three channels. The step of 3 relies on the pixels lying without padding
// between rows.
CTavBitmap GreyFromRed(const CTavBitmap& bitmap)
{
    CTavBitmap grey = bitmap;
    std::span<uint8_t> pixels = grey.GetPixels();
    for (size_t i = 0; i < pixels.size(); i += 3)
        pixels[i + 1] = pixels[i + 2] = pixels[i];
    return grey;
}

} // namespace

TEST(ImageFormat, IsDetectedByMagicBytes)
{
    struct Case {
        std::vector<uint8_t> bytes;
        TavImageFormat expected;
    };
    // The TIFF cases pair a byte order mark with a version in that same order, so II followed by
    // 0, 42 is refused. Version 43 is BigTIFF. Short prefixes of the JPEG and PNG signatures must
    // stay Unknown, as must empty input.
    const Case cases[] = {
        {{0xFF, 0xD8, 0xFF, 0xE0}, TavImageFormat::Jpeg},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, TavImageFormat::Png},
        {{'I', 'I', 42, 0, 8}, TavImageFormat::Tiff},
        {{'M', 'M', 0, 42}, TavImageFormat::Tiff},
        {{'I', 'I', 43, 0}, TavImageFormat::Tiff},
        {{0xFF, 0xD8}, TavImageFormat::Unknown},
        {{0x89, 'P', 'N', 'G'}, TavImageFormat::Unknown},
        {{'I', 'I', 0, 42}, TavImageFormat::Unknown},
        {{'G', 'I', 'F', '8', '9', 'a'}, TavImageFormat::Unknown},
        {{}, TavImageFormat::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(DetectImageFormat(c.bytes), c.expected);
    }
}

TEST(BitmapSizeGuard, RefusesEmptyAndAbsurdSizes)
{
    struct Case {
        int64_t width, height;
        bool accepted;
    };
    // The limit is on the product and includes its end: 10000 x 10000 passes and 10001 x 10000
    // does not. The sides need their own check, since -3 x -3 has the positive product 9, and 2^32
    // x 2^32 doesn't fit in 64 bits, so multiplying first would not do.
    const Case cases[] = {
        {1, 1, true},        {10000, 10000, true},       {1, MaxBitmapPixels, true}, {10001, 10000, false},
        {0, 5, false},       {5, 0, false},              {-3, -3, false},            {65535, 65535, false},
        {1, MaxBitmapPixels + 1, false}, {int64_t(1) << 32, int64_t(1) << 32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(IsAcceptableBitmapSize(c.width, c.height), c.accepted);
    }
}

TEST(JpegCodec, RoundTripKeepsSizeAndApproximateColours)
{
    CTavBitmap original = MakeQuadrantBitmap(64, 48);
    CTavBitmap decoded;
    ASSERT_TRUE(DecodeJpeg(EncodeJpegFixture(original), decoded));
    EXPECT_EQ(decoded.GetWidth(), 64);
    EXPECT_EQ(decoded.GetHeight(), 48);
    // JPEG is lossy, so the quadrant centres may be off by up to 12 per channel.
    ExpectQuadrantColours(decoded, 12);
}

TEST(JpegCodec, QualityChangesTheEncodingAndIsClamped)
{
    CTavBitmap bitmap = MakeGradientBitmap(64, 64);
    EXPECT_LT(EncodeJpegFixture(bitmap, 20).size(), EncodeJpegFixture(bitmap, 95).size());
    // Comparing whole byte vectors shows that an out-of-range quality gives the same stream as the
    // nearest limit, 1 or 100.
    EXPECT_EQ(EncodeJpegFixture(bitmap, -5), EncodeJpegFixture(bitmap, 1));
    EXPECT_EQ(EncodeJpegFixture(bitmap, 250), EncodeJpegFixture(bitmap, 100));
}

TEST(JpegCodec, EncodingAnEmptyBitmapFailsAndLeavesTheBufferAlone)
{
    // The prefilled bytes would reveal an encoder that clears or writes the buffer before it finds
    // the bitmap empty.
    std::vector<uint8_t> buffer{1, 2, 3};
    EXPECT_FALSE(EncodeJpeg(CTavBitmap(), 50, buffer));
    EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3}));
}

// A JPEG frame header stores a side in 16 bits, so 70000 can't be represented, although 70000 x 2
// is only 140000 pixels and well within the bitmap limit.
TEST(JpegCodec, WidthBeyondTheFormatLimitFailsCleanly)
{
    std::vector<uint8_t> buffer;
    EXPECT_FALSE(EncodeJpeg(CTavBitmap(70000, 2), 50, buffer));
    EXPECT_TRUE(buffer.empty());
}

TEST(JpegCodec, LargeImagesGrowTheOutputBlock)
{
    // Strong pixel-to-pixel changes at quality 100 compress poorly and make a long stream.
    // Decoding it again shows that the stream survived as a whole; only the size is compared
    // because the pixels are lossy.
    CTavBitmap bitmap = MakeGradientBitmap(400, 300);
    CTavBitmap decoded;
    ASSERT_TRUE(DecodeJpeg(EncodeJpegFixture(bitmap, 100), decoded));
    EXPECT_EQ(decoded.GetWidth(), 400);
    EXPECT_EQ(decoded.GetHeight(), 300);
}

TEST(PngDecoder, EveryStoredLayoutBecomesExactRgb)
{
    // Odd sizes exercise partial units: a 2-bit row of 19 pixels ends inside its fifth byte, and
    // the Adam7 passes don't divide evenly.
    CTavBitmap gradient = MakeGradientBitmap(19, 13);
    CTavBitmap quadrants = MakeQuadrantBitmap(19, 13);
    struct Case {
        const char* name;
        PngLayout layout;
        // This is a reference, so the two source bitmaps must outlive the cases.
        const CTavBitmap& source;
        CTavBitmap expected;
    };
    // The palette case uses the quadrant picture because its four colours are the whole palette;
    // the gradient would be changed to the nearest entries and could not come back exactly.
    const Case cases[] = {
        {"rgb8", PngLayout::Rgb8, gradient, gradient},
        {"rgb16", PngLayout::Rgb16, gradient, gradient},
        {"grey8", PngLayout::Grey8, gradient, GreyFromRed(gradient)},
        {"palette2", PngLayout::Palette, quadrants, quadrants},
        {"rgba8", PngLayout::RgbaOpaque, gradient, gradient},
        {"adam7", PngLayout::Interlaced, gradient, gradient},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTavBitmap decoded;
        ASSERT_TRUE(DecodePng(EncodePngFixture(c.source, c.layout), decoded));
        ExpectSamePixels(decoded, c.expected);
    }
}

TEST(TiffDecoder, EveryStoredLayoutBecomesExactRgb)
{
    // 37 x 21 is no multiple of the 16-pixel tile side, so tiles on the right and bottom edges
    // carry padding that the decoder must drop.
    CTavBitmap gradient = MakeGradientBitmap(37, 21);
    struct Case {
        const char* name;
        TiffLayout layout;
        CTavBitmap expected;
    };
    const Case cases[] = {
        {"rgb8 strips", TiffLayout::Rgb8, gradient},
        {"grey8 strips", TiffLayout::Grey8, GreyFromRed(gradient)},
        {"rgb16 strips", TiffLayout::Rgb16, gradient},
        {"rgb8 lzw tiles", TiffLayout::Tiled, gradient},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTavBitmap decoded;
        ASSERT_TRUE(DecodeTiff(EncodeTiffFixture(gradient, c.layout), decoded));
        ExpectSamePixels(decoded, c.expected);
    }
}

TEST(AlphaChannel, IsLaidOverWhite)
{
    // Opaque red, transparent black, half-covered blue.
    const std::vector<uint8_t> rgba{255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 128};
    // Over white a channel becomes (c * a + 255 * (255 - a)) / 255. For blue at alpha 128, red and
    // green give 127 and blue stays 255. The check allows a difference of 1 for rounding.
    const Rgb expected[] = {{255, 0, 0}, {255, 255, 255}, {127, 127, 255}};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{"png", EncodePngRgbaRow(rgba)}, {"tiff", EncodeTiffRgbaRow(rgba)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTavBitmap decoded;
        ASSERT_TRUE(DecodeDetected(c.bytes, decoded));
        ASSERT_EQ(decoded.GetWidth(), 3);
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_LE(ColourDistance(PixelAt(decoded, x, 0), expected[x]), 1) << "pixel " << x;
    }
}

TEST(DetectedDecoding, DispatchesEachFormatAndRefusesUnknownData)
{
    // The tolerance is there for the JPEG fixture; the lossless ones pass through the same check.
    for (const NamedFixture& fixture : ValidFixtures()) {
        SCOPED_TRACE(fixture.name);
        CTavBitmap decoded;
        ASSERT_TRUE(DecodeDetected(fixture.bytes, decoded));
        EXPECT_EQ(decoded.GetWidth(), 24);
        EXPECT_EQ(decoded.GetHeight(), 20);
        ExpectQuadrantColours(decoded, 12);
    }
    const std::string gif = "GIF89a and more";
    CTavBitmap decoded;
    EXPECT_FALSE(DecodeDetected({reinterpret_cast<const uint8_t*>(gif.data()), gif.size()}, decoded));
}

// Goes through the prefixes from empty to one byte short. The longest ones may contain the full
// picture, so a decoder must also insist on the end of the stream, such as the closing PNG chunk.
TEST(DecoderSafety, EveryTruncationFailsAndLeavesTheOutputAlone)
{
    for (const NamedFixture& fixture : ValidFixtures()) {
        SCOPED_TRACE(fixture.name);
        for (size_t length = 0; length < fixture.bytes.size(); ++length) {
            // A 2 x 3 bitmap can't be mistaken for a decoded fixture, which would be 24 x 20.
            // ASSERT stops at the first bad prefix instead of reporting a long run of them.
            CTavBitmap output(2, 3);
            ASSERT_FALSE(fixture.decode({fixture.bytes.data(), length}, output)) << "prefix of " << length;
            ASSERT_EQ(output.GetWidth(), 2);
            ASSERT_EQ(output.GetHeight(), 3);
        }
    }
}

TEST(DecoderSafety, GarbageAfterEveryMagicFailsWithoutPrinting)
{
    // The empty entry tests plain noise, which detection should refuse; the others get past the
    // signature and into the format's decoder.
    const std::vector<std::vector<uint8_t>> magics = {
        {}, {0xFF, 0xD8, 0xFF}, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, {'I', 'I', 42, 0}, {'M', 'M', 0, 42}};
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(20240601);
    // libpng and libtiff report problems on stderr by default, so capturing it shows whether their
    // handlers were replaced. The loop uses EXPECT because a fatal failure would leave the test
    // before the capture is ended.
    testing::internal::CaptureStderr();
    for (const std::vector<uint8_t>& magic : magics) {
        for (size_t length : {0, 1, 7, 64, 4096}) {
            std::vector<uint8_t> bytes = magic;
            std::generate_n(std::back_inserter(bytes), length, [&] { return uint8_t(random()); });
            CTavBitmap output;
            EXPECT_FALSE(DecodeDetected(bytes, output));
            EXPECT_TRUE(output.IsEmpty());
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DecoderSafety, DamagedBytesNeverCrashOrPrint)
{
    std::mt19937 random(7);
    testing::internal::CaptureStderr();
    for (const NamedFixture& fixture : ValidFixtures()) {
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> bytes = fixture.bytes;
            // Four writes at random positions may hit the same byte or put back its old value, so
            // the data can still be valid. That is why success is allowed and only the resulting
            // size is checked.
            for (int flips = 0; flips < 4; ++flips)
                bytes[random() % bytes.size()] = uint8_t(random());
            CTavBitmap output;
            if (fixture.decode(bytes, output)) {
                EXPECT_TRUE(IsAcceptableBitmapSize(output.GetWidth(), output.GetHeight()));
            }
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DecoderSafety, HeadersClaimingGigapixelsAreRefused)
{
    // JPEG: patch the frame header (after FF C0 and the 3-byte length/precision) to 65000 x 65000.
    std::vector<uint8_t> jpeg = EncodeJpegFixture(MakeQuadrantBitmap(16, 16));
    constexpr uint8_t kStartOfFrame[] = {0xFF, 0xC0};
    auto frame = std::search(jpeg.begin(), jpeg.end(), std::begin(kStartOfFrame), std::end(kStartOfFrame));
    ASSERT_NE(frame, jpeg.end());
    // Counted from the FF C0 marker, bytes 5 and 6 hold the height and bytes 7 and 8 the width,
    // high byte first: 0xFDE8 is 65000.
    std::fill_n(frame + 5, 4, 0);
    frame[5] = frame[7] = 0xFD;
    frame[6] = frame[8] = 0xE8;

    // PNG: the header chunk's size fields, with its checksum made right again.
    std::vector<uint8_t> png = EncodePngFixture(MakeQuadrantBitmap(16, 16), PngLayout::Rgb8);
    const uint8_t side[4] = {0, 0, 0x9C, 0x40}; // 40000
    // The 8-byte signature, the chunk length and the chunk type take 4 + 4 bytes more, so the
    // width starts at offset 16 and the height at 20. Together they claim 1.6 billion pixels.
    std::copy_n(side, 4, png.begin() + 16);
    std::copy_n(side, 4, png.begin() + 20);
    // The checksum covers the 4-byte type and 13 bytes of data, 17 in all from offset 12, and is
    // stored at offset 29 with its high byte first. Left stale, it could get the file refused for
    // a bad checksum before its size mattered.
    uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = uint8_t(crc >> (24 - 8 * i));

    for (const std::vector<uint8_t>* bytes : {&jpeg, &png}) {
        CTavBitmap output;
        EXPECT_FALSE(DecodeDetected(*bytes, output));
    }
}

// At scale 1 the samples fall exactly on source pixels, so the centre weight must be 1 and its
// neighbours 0. A shifted grid or a smoothing kernel would alter the gradient.
TEST(BicubicResample, SameSizeReproducesTheSourceExactly)
{
    CTavBitmap source = MakeGradientBitmap(23, 17);
    CTavBitmap resampled;
    ASSERT_TRUE(ResampleBicubic(source, 23, 17, resampled));
    ExpectSamePixels(resampled, source);
}

TEST(BicubicResample, UniformColourStaysUniformAtAnySize)
{
    const Rgb colour{200, 17, 90};
    CTavBitmap source = MakeUniformBitmap(40, 30, colour);
    // The kernel weights must add up to one wherever a sample falls, or the flat colour would
    // drift. The sizes cover shrinking, growing, tiny changes such as 40 to 39, and 97 x 3, which
    // grows one way and shrinks the other.
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {7, 5}, {20, 15}, {39, 31}, {97, 3}, {160, 120}};
    for (auto [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        CTavBitmap resampled;
        ASSERT_TRUE(ResampleBicubic(source, width, height, resampled));
        ASSERT_EQ(resampled.GetWidth(), width);
        ASSERT_EQ(resampled.GetHeight(), height);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(ColourDistance(PixelAt(resampled, x, y), colour), 0) << x << "," << y;
        }
    }
}

TEST(BicubicResample, ShrinkingAndGrowingKeepTheQuadrants)
{
    CTavBitmap source = MakeQuadrantBitmap(300, 200);
    for (auto [width, height] : {std::pair{30, 20}, std::pair{640, 480}}) {
        SCOPED_TRACE(width);
        CTavBitmap resampled;
        ASSERT_TRUE(ResampleBicubic(source, width, height, resampled));
        // Zero tolerance works because the centres lie well inside flat colour: at width 30 they
        // are columns 7 and 22, with the border at 15.
        ExpectQuadrantColours(resampled, 0);
    }
}

TEST(BicubicResample, ShrinkingKeepsThinLinesVisible)
{
    // One white column in every eight: a plain four-tap kernel would miss them all.
    CTavBitmap lines(64, 4);
    // Only the white columns are written, so the test counts on a new bitmap being black.
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 64; x += 8)
            std::fill_n(lines.GetRow(y) + x * 3, 3, 255);
    }
    CTavBitmap resampled;
    ASSERT_TRUE(ResampleBicubic(lines, 8, 4, resampled));
    // Away from the edges, where clamping repeats the border column.
    for (int32_t x = 1; x < 7; ++x)
        EXPECT_NEAR(PixelAt(resampled, x, 2).r, 255 / 8, 8) << x;
}

TEST(BicubicResample, CommutesWithMirroring)
{
    // A half-pixel misplacement of the sampling grid shows as a difference between the two.
    CTavBitmap source = MakeGradientBitmap(13, 9);
    CTavBitmap mirrored = MirrorLeftRight(source);
    // Width 13 is once enlarged and once reduced while the height stays 9, which confines the
    // check to horizontal sampling. The tolerance of 1 allows for rounding.
    for (auto [width, height] : {std::pair{29, 9}, std::pair{5, 9}}) {
        SCOPED_TRACE(width);
        CTavBitmap plain;
        CTavBitmap ofMirrored;
        ASSERT_TRUE(ResampleBicubic(source, width, height, plain));
        ASSERT_TRUE(ResampleBicubic(mirrored, width, height, ofMirrored));
        CTavBitmap expected = MirrorLeftRight(plain);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x)
                ASSERT_LE(ColourDistance(PixelAt(ofMirrored, x, y), PixelAt(expected, x, y)), 1) << x << "," << y;
        }
    }
}

TEST(BicubicResample, RefusesEmptySourceAndBadSizesLeavingOutputAlone)
{
    CTavBitmap source = MakeGradientBitmap(8, 8);
    struct Case {
        const CTavBitmap& source;
        int32_t width, height;
    };
    CTavBitmap empty;
    // The last case has positive sides, but 400 million pixels is above the bitmap limit. The
    // others cover an empty source, a zero width and a negative height.
    const Case cases[] = {{empty, 4, 4}, {source, 0, 4}, {source, 4, -1}, {source, 20000, 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // None of the requested heights is 2, so finding it afterwards shows the output was not
        // replaced.
        CTavBitmap output(1, 2);
        EXPECT_FALSE(ResampleBicubic(c.source, c.width, c.height, output));
        EXPECT_EQ(output.GetHeight(), 2);
    }
}

TEST(SampleFiles, DecodeWithoutCrashingOrPrinting)
{
    // The path comes from a macro that the build must define. It is checked before the capture
    // starts, so a missing folder is reported normally.
    const std::filesystem::path samples = TAGROVE_SAMPLES;
    ASSERT_TRUE(std::filesystem::is_directory(samples)) << "the samples belong to the repository: " << samples;
    int decoded = 0;
    testing::internal::CaptureStderr();
    for (const char* folder : {"formats", "bad"}) {
        for (const auto& entry : std::filesystem::directory_iterator(samples / folder)) {
            std::ifstream file(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            CTavBitmap bitmap;
            // Files from both folders may be accepted or refused; what matters is that an accepted
            // one yields pixels.
            if (DecodeDetected(bytes, bitmap)) {
                ++decoded;
                EXPECT_FALSE(bitmap.IsEmpty()) << entry.path();
            }
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Without this the test would also pass if the folders were empty or not a single sample
    // decoded.
    EXPECT_GT(decoded, 0);
}
