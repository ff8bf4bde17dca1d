/*
 * Checks how registry nodes turn stored EXIF values into text and entered text back into values.
 * Each test walks a table of cases. Small helpers build a typed value, the fixture fills a tag
 * registry and finds the tag by its path, and the result is compared with the expected text or
 * bytes. Display goes through the registry by packed id, while the to-text and from-text
 * conversions are called on the tag node itself. The class of a value matters as much as its
 * content, because formatters accept just the kind their table row names.
 */
#include "core/TavVarPlain.h"
#include "registry/TagsRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TAVLib;

namespace {

// An empty list is allowed and gives a rational value without elements, which the declining test
// needs.
CTavVarPtr Rationals(std::vector<TavRational> elements)
{
    auto value = MakeTav<CTavVarRational>();
    value->SetElements(std::move(elements));
    return value;
}

CTavVarPtr SRational(int32_t numerator, int32_t denominator)
{
    return MakeTav<CTavVarSRational>(1, TavSRational{numerator, denominator});
}

CTavVarPtr Bytes(std::vector<uint8_t> bytes)
{
    auto value = MakeTav<CTavVarByte>();
    value->SetElements(std::move(bytes));
    return value;
}

// Same content as Bytes can hold but in another class, so a test can show that a formatter tells
// the two apart.
CTavVarPtr UndefinedBytes(std::vector<uint8_t> bytes)
{
    auto value = MakeTav<CTavVarUndefined>();
    value->SetElements(std::move(bytes));
    return value;
}

// Exact elements: fractions are compared unreduced (1525/100, not 61/4).
std::vector<uint8_t> RawBytes(const CTavVar& value)
{
    // The buffer takes its size from the value itself, and the byte order is fixed, so two values
    // of one class compare equal exactly when their stored elements do.
    std::vector<uint8_t> bytes(static_cast<size_t>(value.GetSize()));
    EXPECT_TRUE(value.GetData(bytes.data(), static_cast<int32_t>(bytes.size()), TavLittleEndian));
    return bytes;
}

class ExifFormatters : public testing::Test {
protected:
    // googletest makes a new fixture for each test, so every test starts with a registry of its
    // own.
    void SetUp() override { BuildTagRegistry(registry); }

    std::string Display(const char* path, const CTavVarPtr& value) const
    {
        return registry.GetTagDisplayText(registry.GetTagId(path), value.Get());
    }

    const CTagsRegNodeTag& Tag(const char* path) const
    {
        const CTagsRegNodeTag* tag = registry.FindTagNode(path);
        EXPECT_NE(tag, nullptr) << path;
        return *tag;
    }

    CTagsRegistryServer registry;
};

} // namespace

TEST_F(ExifFormatters, DisplayPhotographersTexts)
{
    // Shutter speed and aperture are stored as base-2 logarithms: speed 8 gives 1/2^8 = 1/256 s,
    // speed -1 gives 2^1 = 2.0 s, and aperture 30/10 gives 2^(3/2) = 2.83, shown as f/2.8. FNumber
    // is stored directly, so 28/10 needs no conversion. The exposure 1/4294967295 is expected as
    // 1/4294967296 because single precision cannot hold the odd number and its nearest value is
    // 2^32.
    const struct {
        const char* path;
        CTavVarPtr value;
        const char* text;
    } cases[] = {
        {"/Exif/Photo/ExposureTime", Rationals({{1, 250}}), "1/250 sec"},
        {"/Exif/Photo/ExposureTime", Rationals({{1, 4}}), "1/4 sec"},
        {"/Exif/Photo/ExposureTime", Rationals({{3, 10}}), "0.30 sec"},
        {"/Exif/Photo/ExposureTime", Rationals({{2, 1}}), "2.00 sec"},
        {"/Exif/Photo/ExposureTime", Rationals({{1, 4294967295u}}), "1/4294967296 sec"},
        {"/Exif/Photo/ShutterSpeed", SRational(8, 1), "1/256 s"},
        {"/Exif/Photo/ShutterSpeed", SRational(-1, 1), "2.0 s"},
        {"/Exif/Photo/FNumber", Rationals({{28, 10}}), "f/2.8"},
        {"/Exif/Photo/Aperture", Rationals({{30, 10}}), "f/2.8"},
        {"/Exif/Photo/MaxAperture", Rationals({{4, 1}}), "f/4.0"},
        {"/Exif/Photo/ExposureBias", SRational(2, 3), "0.7 EV"},
        {"/Exif/Photo/ExposureBias", SRational(-2, 3), "-0.7 EV"},
        {"/Exif/Photo/FocalLength", Rationals({{35, 1}}), "35.00 mm"},
        {"/Exif/Photo/ExifVersion", UndefinedBytes({'0', '2', '2', '0'}), "0220"},
        {"/Exif/Iop/InteroperabilityVersion", UndefinedBytes({'0', '1', '0', '0'}), "0100"},
        {"/Exif/Photo/ComponentsConfiguration", UndefinedBytes({1, 2, 3, 0}), "YCbCr"},
        {"/Exif/Photo/ComponentsConfiguration", UndefinedBytes({4, 5, 6, 9}), "RGB?"},
        {"/Exif/Gps/VersionID", Bytes({2, 2, 0, 0}), "2.2.0.0"},
        {"/Exif/Gps/Altitude", Rationals({{12345, 100}}), "123.45 m"},
        {"/Exif/Gps/TimeStamp", Rationals({{14, 1}, {5, 1}, {155, 10}}), "14:05:15.5"},
        {"/Exif/Gps/TimeStamp", Rationals({{14, 1}, {5, 1}, {30, 1}}), "14:05:30"},
        {"/Exif/Gps/TimeStamp", Rationals({{14, 1}, {5, 1}, {75, 10}}), "14:05:07.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Display(c.path, c.value), c.text) << c.path;
}

TEST_F(ExifFormatters, DeclineValuesOfTheWrongKindOrShape)
{
    // The class is right in each case but the shape is not: three version bytes instead of four,
    // no exposure element, two time parts instead of three, and an hour with a zero denominator.
    const struct {
        const char* path;
        CTavVarPtr value;
    } cases[] = {
        {"/Exif/Gps/VersionID", Bytes({2, 2, 0})},
        {"/Exif/Photo/ExposureTime", Rationals({})},
        {"/Exif/Gps/TimeStamp", Rationals({{14, 1}, {5, 1}})},
        {"/Exif/Gps/TimeStamp", Rationals({{14, 0}, {5, 1}, {30, 1}})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Display(c.path, c.value), "<undefined>") << c.path;
}

// A file may store a tag with another type than the table's; the formatters read the table's
// kind, so such a value shows its own text instead of nothing.
TEST_F(ExifFormatters, LeaveValuesOfAnotherTypeToTheirOwnText)
{
    // The fallback text depends on the class: the same kind of version data prints as padded
    // decimals when undefined and as hex when bytes, where '0' is 30 and '2' is 32. An unsigned
    // shutter speed stays 8/1 and is not turned into 1/256 s.
    const struct {
        const char* path;
        CTavVarPtr value;
        const char* text;
    } cases[] = {
        {"/Exif/Gps/VersionID", UndefinedBytes({2, 2, 0, 0}), " 2  2  0  0"},
        {"/Exif/Photo/ExposureTime", SRational(1, 250), "1/250"},
        {"/Exif/Photo/ShutterSpeed", Rationals({{8, 1}}), "8/1"},
        {"/Exif/Photo/ExifVersion", Bytes({'0', '2', '2', '0'}), "30 32 32 30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Display(c.path, c.value), c.text) << c.path;
}

TEST_F(ExifFormatters, TextFormsUseTheSameFormatsAsTheDisplay)
{
    const struct {
        const char* path;
        CTavVarPtr value;
        const char* text;
    } cases[] = {
        {"/Exif/Photo/FlashpixVersion", UndefinedBytes({'0', '1', '0', '0'}), "0100"},
        {"/Exif/Gps/VersionID", Bytes({2, 3, 0, 0}), "2.3.0.0"},
        {"/Exif/Gps/Altitude", Rationals({{5, 2}}), "2.50 m"},
        {"/Exif/Gps/TimeStamp", Rationals({{9, 1}, {0, 1}, {5, 1}}), "09:00:05"},
        // Tags without a to-text hook keep the value's own text.
        {"/Exif/Photo/ExposureTime", Rationals({{1, 250}}), "1/250"},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_TRUE(Tag(c.path).ValueToText(c.value.Get(), text)) << c.path;
        EXPECT_EQ(text, c.text) << c.path;
    }
}

TEST_F(ExifFormatters, ParseEnteredTexts)
{
    // Seconds and altitudes are stored in hundredths: 9.999 becomes 999.9 and rounds to 1000/100,
    // and 123.4555 becomes 12345.55 and rounds to 12346/100. Empty parts between colons are
    // skipped, so "7::8:9.999" still has three, and an hour of 12.9 loses its fraction.
    const struct {
        const char* path;
        const char* text;
        CTavVarPtr expected;
    } cases[] = {
        {"/Exif/Gps/TimeStamp", "12:30:15.25", Rationals({{12, 1}, {30, 1}, {1525, 100}})},
        {"/Exif/Gps/TimeStamp", "7::8:9.999", Rationals({{7, 1}, {8, 1}, {1000, 100}})},
        {"/Exif/Gps/TimeStamp", "12.9:30:15", Rationals({{12, 1}, {30, 1}, {1500, 100}})},
        {"/Exif/Gps/Altitude", "123.4555", Rationals({{12346, 100}})},
        // Exactly half a hundredth is not above a half: it rounds down.
        {"/Exif/Gps/Altitude", "0.125", Rationals({{12, 100}})},
        {"/Exif/Gps/Altitude", "8", Rationals({{800, 100}})},
        {"/Exif/Photo/ExifVersion", "0230", UndefinedBytes({'0', '2', '3', '0'})},
    };
    for (const auto& c : cases) {
        CTavVarPtr value;
        // Has to stop the test on failure, since the value is dereferenced below.
        ASSERT_TRUE(Tag(c.path).CreateValueFromText(value, c.text)) << c.path << " " << c.text;
        // Raw bytes alone could not tell an undefined value from a byte value with the same
        // content, so the class is compared too.
        EXPECT_TRUE(IsClass(value.Get(), *c.expected->GetClassInfo())) << c.path << " " << c.text;
        EXPECT_EQ(RawBytes(*value), RawBytes(*c.expected)) << c.path << " " << c.text;
    }
}

TEST_F(ExifFormatters, RefuseMalformedTexts)
{
    // The version needs exactly four characters, so both three and five are refused.
    const struct {
        const char* path;
        const char* text;
    } cases[] = {
        {"/Exif/Photo/ExifVersion", "230"},
        {"/Exif/Photo/ExifVersion", "02300"},
        {"/Exif/Gps/TimeStamp", "12:30"},
        {"/Exif/Gps/TimeStamp", "12:xx:15"},
        {"/Exif/Gps/Altitude", "high"},
        // An unsigned fraction holds neither negative nor unbounded numbers.
        {"/Exif/Gps/Altitude", "-5"},
        {"/Exif/Gps/Altitude", "1e300"},
        {"/Exif/Gps/TimeStamp", "-1:30:00"},
        // Leading digits are not a number: these once stored 46, 12:30:15 and 100.
        {"/Exif/Gps/Altitude", "46,5"},
        {"/Exif/Gps/TimeStamp", "12:30:15:99"},
        {"/Exif/Gps/Altitude", "100 ft"},
    };
    for (const auto& c : cases) {
        CTavVarPtr value;
        EXPECT_FALSE(Tag(c.path).CreateValueFromText(value, c.text)) << c.path << " " << c.text;
    }
}

// Its codes combine the two elements ("2 1" is 513); comparing the first alone never matched.
TEST_F(ExifFormatters, SubSamplingShowsTheNameOfItsTwoElements)
{
    CTavVarShort subSampling;
    subSampling.SetElements({2, 1});
    // Display takes a counted pointer, so the local value is handed over as a clone and can be
    // refilled for the next check.
    EXPECT_EQ(Display("/Exif/Image/YCbCrSubSampling", subSampling.Clone()), "YCbCr4:2:2");
    // By the same rule as above, 2 and 2 combine to 2 * 256 + 2 = 514.
    subSampling.SetElements({2, 2});
    EXPECT_EQ(Display("/Exif/Image/YCbCrSubSampling", subSampling.Clone()), "YCbCr4:2:0");
}
