/*
 * Tests thumbnails along two paths: encoded bytes that SetData decodes into a bitmap, and bitmaps
 * that CreateThumbnailFromBitmap or CreateThumbnailForImage resample. The compressed class takes
 * JPEG and gives bytes back through GetData, while the uncompressed class takes TIFF and gives
 * none. GetData hands out the bytes that were set until a new bitmap is made, and encodes that one
 * instead. A refused SetData or a failed resampling has to leave the picture already held in
 * place, so the failure tests start from thumbnails that hold one.
 */
#include "ImagingFixtures.h"
#include "image/ImagingKit.h"
#include "image/TavThumbnail.h"

#include <gtest/gtest.h>

#include <string>

using namespace TAVLib;
using namespace TAVLib::Testing;

namespace {

// Uses EXPECT_TRUE because the ASSERT macros need a function that returns void. A failed encoding
// therefore marks the test as failed, but the caller still goes on with whatever bytes came out.
std::vector<uint8_t> JpegOf(const CTavBitmap& bitmap, int quality = 90)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeJpeg(bitmap, quality, bytes));
    return bytes;
}

} // namespace

TEST(ThumbnailSize, FitsIntoTheBoxKeepingTheAspectRatio)
{
    struct Case {
        int32_t width, height;
        int32_t expectedWidth, expectedHeight;
    };
    // The longer side becomes 160 and the other is rounded down: 3000 x 2000 gives 160 * 2000 /
    // 3000 = 106.67, so 106. Small images are enlarged, a side that would round to 0 becomes 1 (3
    // x 1000 gives 0.48), and a zero or negative side gives 0 x 0.
    const Case cases[] = {
        {3000, 2000, 160, 106}, {2000, 3000, 106, 160}, {500, 500, 160, 160},  {160, 160, 160, 160},
        {1600, 1000, 160, 100}, {100, 50, 160, 80},     {3, 1000, 1, 160},     {10000, 10, 160, 1},
        {0, 100, 0, 0},         {100, -4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        TavSize size = FitThumbnailSize(c.width, c.height);
        EXPECT_EQ(size.width, c.expectedWidth);
        EXPECT_EQ(size.height, c.expectedHeight);
    }
}

TEST(ThumbnailClasses, HaveTheirRecordsAndDeriveFromThumbnail)
{
    CTavPtr<CTavThumbnail> compressed = MakeTav<CTavThumbnailCompressed>();
    CTavPtr<CTavThumbnail> uncompressed = MakeTav<CTavThumbnailUncompressed>();
    EXPECT_STREQ(compressed->GetClassInfo()->name, "TAVLib::CTavThumbnailCompressed");
    EXPECT_STREQ(uncompressed->GetClassInfo()->name, "TAVLib::CTavThumbnailUncompressed");
    EXPECT_STREQ(CTavThumbnail::ClassInfo.name, "TAVLib::CTavThumbnail");
    // The list holds plain pointers, so the two smart pointers above must outlive the loop.
    for (const CTavThumbnail* thumbnail : {compressed.Get(), uncompressed.Get()}) {
        EXPECT_TRUE(IsKindOf(thumbnail, CTavThumbnail::ClassInfo));
        EXPECT_TRUE(IsKindOf(thumbnail, CTavRefCounted::ClassInfo));
        // IsClass asks for the exact class, where IsKindOf also accepts a base class.
        EXPECT_FALSE(IsClass(thumbnail, CTavThumbnail::ClassInfo));
    }
    EXPECT_FALSE(IsKindOf(compressed.Get(), CTavThumbnailUncompressed::ClassInfo));
}

TEST(CompressedThumbnail, DecodesJpegBytes)
{
    std::vector<uint8_t> jpeg = JpegOf(MakeQuadrantBitmap(96, 64));
    CTavThumbnailCompressed thumbnail;
    ASSERT_TRUE(thumbnail.SetData(jpeg.data(), jpeg.size()));
    EXPECT_EQ(thumbnail.GetWidth(), 96);
    EXPECT_EQ(thumbnail.GetHeight(), 64);
    // JPEG is lossy, so the colour in the middle of each quadrant may be off by up to 12.
    for (int quadrant = 0; quadrant < 4; ++quadrant)
        EXPECT_LE(ColourDistance(QuadrantCentre(thumbnail.GetBitmap(), quadrant), QuadrantColours[quadrant]), 12);
}

// Re-encoding on every save would degrade the thumbnail a little each time.
TEST(CompressedThumbnail, GetDataGivesBackTheStoredBytes)
{
    const std::vector<uint8_t> jpeg = JpegOf(MakeGradientBitmap(80, 60), 95);
    CTavThumbnailCompressed thumbnail;
    ASSERT_TRUE(thumbnail.SetData(jpeg.data(), jpeg.size()));

    // The old contents show that GetData replaces the vector: if it appended, three nines would
    // precede the JPEG.
    std::vector<uint8_t> data{9, 9, 9};
    ASSERT_TRUE(thumbnail.GetData(data));
    EXPECT_EQ(data, jpeg);
}

TEST(CompressedThumbnail, ABitmapMadeAnewIsEncodedAtQualityFifty)
{
    const std::vector<uint8_t> jpeg = JpegOf(MakeGradientBitmap(80, 60), 95);
    CTavThumbnailCompressed thumbnail;
    // The thumbnail first holds bytes of quality 95 and the same 80 x 60 size. If making the new
    // bitmap did not drop them, GetData would return the old picture, and the size checks alone
    // would not notice.
    ASSERT_TRUE(thumbnail.SetData(jpeg.data(), jpeg.size()));
    ASSERT_TRUE(CreateThumbnailFromBitmap(thumbnail, MakeGradientBitmap(160, 120), 80, 60));

    std::vector<uint8_t> data;
    ASSERT_TRUE(thumbnail.GetData(data));
    // Comparing bytes works because encoding the same bitmap twice at the same quality gives the
    // same JPEG.
    EXPECT_EQ(data, JpegOf(thumbnail.GetBitmap(), 50));
    CTavBitmap decoded;
    ASSERT_TRUE(DecodeJpeg(data, decoded));
    EXPECT_EQ(decoded.GetWidth(), 80);
    EXPECT_EQ(decoded.GetHeight(), 60);
}

TEST(CompressedThumbnail, EmptyThumbnailDeliversNoBytes)
{
    CTavThumbnailCompressed thumbnail;
    std::vector<uint8_t> data;
    EXPECT_FALSE(thumbnail.GetData(data));
    EXPECT_TRUE(data.empty());
}

TEST(UncompressedThumbnail, DecodesTiffButDeliversNoBytes)
{
    CTavBitmap bitmap = MakeGradientBitmap(40, 30);
    std::vector<uint8_t> tiff = EncodeTiffFixture(bitmap, TiffLayout::Rgb8);
    CTavThumbnailUncompressed thumbnail;
    ASSERT_TRUE(thumbnail.SetData(tiff.data(), tiff.size()));
    // The TIFF round trip loses nothing, so the pixels must match exactly, without the tolerance
    // that JPEG needs.
    EXPECT_TRUE(std::ranges::equal(thumbnail.GetBitmap().GetPixels(), bitmap.GetPixels()));

    // Filled beforehand to show that a failing GetData empties the vector, so a caller cannot take
    // old bytes for the thumbnail.
    std::vector<uint8_t> data{1, 2, 3};
    EXPECT_FALSE(thumbnail.GetData(data));
    EXPECT_TRUE(data.empty());
}

TEST(ThumbnailSetData, RefusesBytesOfTheOtherKindOrDamagedOnesAndKeepsThePicture)
{
    std::vector<uint8_t> jpeg = JpegOf(MakeQuadrantBitmap(16, 16));
    std::vector<uint8_t> tiff = EncodeTiffFixture(MakeQuadrantBitmap(16, 16), TiffLayout::Rgb8);
    // The first half still begins like a JPEG, so the refusal has to come from decoding and not
    // just from looking at the first bytes.
    std::vector<uint8_t> truncatedJpeg(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    const std::string garbage = "not a picture at all";
    const auto* garbageBytes = reinterpret_cast<const uint8_t*>(garbage.data());

    CTavPtr<CTavThumbnail> compressed = MakeTav<CTavThumbnailCompressed>();
    CTavPtr<CTavThumbnail> uncompressed = MakeTav<CTavThumbnailUncompressed>();
    // Both thumbnails get a valid 16 x 16 picture first. The cases then run on these same two
    // objects one after the other, so each refusal must leave the picture for the next case too.
    ASSERT_TRUE(compressed->SetData(jpeg.data(), jpeg.size()));
    ASSERT_TRUE(uncompressed->SetData(tiff.data(), tiff.size()));

    struct Case {
        const char* name;
        CTavThumbnail* thumbnail;
        const uint8_t* bytes;
        size_t size;
    };
    // The null case claims 100 bytes and the empty case passes a valid pointer with size 0, so
    // pointer and size each have to be checked.
    const Case cases[] = {
        {"tiff into compressed", compressed.Get(), tiff.data(), tiff.size()},
        {"truncated jpeg", compressed.Get(), truncatedJpeg.data(), truncatedJpeg.size()},
        {"garbage into compressed", compressed.Get(), garbageBytes, garbage.size()},
        {"null into compressed", compressed.Get(), nullptr, 100},
        {"jpeg into uncompressed", uncompressed.Get(), jpeg.data(), jpeg.size()},
        {"garbage into uncompressed", uncompressed.Get(), garbageBytes, garbage.size()},
        {"empty into uncompressed", uncompressed.Get(), tiff.data(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.thumbnail->SetData(c.bytes, c.size));
        EXPECT_EQ(c.thumbnail->GetWidth(), 16);
        EXPECT_EQ(c.thumbnail->GetHeight(), 16);
    }
}

TEST(ThumbnailFromBitmap, ResamplesToTheGivenSize)
{
    CTavThumbnailCompressed thumbnail;
    ASSERT_TRUE(CreateThumbnailFromBitmap(thumbnail, MakeQuadrantBitmap(400, 300), 120, 90));
    EXPECT_EQ(thumbnail.GetWidth(), 120);
    EXPECT_EQ(thumbnail.GetHeight(), 90);
    // The distance must be 0 here because no JPEG lies in between: the centre of a quadrant is
    // resampled from pixels of one colour, which gives that colour again.
    for (int quadrant = 0; quadrant < 4; ++quadrant)
        EXPECT_EQ(ColourDistance(QuadrantCentre(thumbnail.GetBitmap(), quadrant), QuadrantColours[quadrant]), 0);
}

TEST(ThumbnailFromBitmap, FailureKeepsTheEarlierPicture)
{
    CTavThumbnailCompressed thumbnail;
    ASSERT_TRUE(CreateThumbnailFromBitmap(thumbnail, MakeQuadrantBitmap(40, 30), 20, 15));
    // An empty source and a target width of 0 are both refused, and the 20 x 15 picture made
    // before stays.
    EXPECT_FALSE(CreateThumbnailFromBitmap(thumbnail, CTavBitmap(), 20, 15));
    EXPECT_FALSE(CreateThumbnailFromBitmap(thumbnail, MakeQuadrantBitmap(40, 30), 0, 15));
    EXPECT_EQ(thumbnail.GetWidth(), 20);
    EXPECT_EQ(thumbnail.GetHeight(), 15);
}

TEST(ThumbnailForImage, IsAJpegThumbnailOfTheFittedSize)
{
    struct Case {
        int32_t width, height;
        int32_t expectedWidth, expectedHeight;
    };
    const Case cases[] = {{600, 400, 160, 106}, {400, 600, 106, 160}, {90, 90, 160, 160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        CTavPtr<CTavThumbnail> thumbnail = CreateThumbnailForImage(MakeQuadrantBitmap(c.width, c.height));
        // Stops the test on a null pointer before the lines below dereference it.
        ASSERT_TRUE(thumbnail);
        EXPECT_TRUE(IsClass(thumbnail.Get(), CTavThumbnailCompressed::ClassInfo));
        EXPECT_EQ(thumbnail->GetWidth(), c.expectedWidth);
        EXPECT_EQ(thumbnail->GetHeight(), c.expectedHeight);
        std::vector<uint8_t> data;
        EXPECT_TRUE(thumbnail->GetData(data));
    }
}

TEST(ThumbnailForImage, EmptyImageGivesNoThumbnail)
{
    // The result is a null pointer, not a thumbnail without a picture, so callers must test it
    // before use.
    EXPECT_FALSE(CreateThumbnailForImage(CTavBitmap()));
}
