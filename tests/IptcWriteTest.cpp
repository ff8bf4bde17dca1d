// Written IPTC text is UTF-8, declared as such when any text needs it, and no digest of the IPTC
// block is left stale by a change.
#include "EngineFixture.h"

#include <sstream>

using namespace TAVLib;

namespace {

using IptcWrite = EngineFixture;

constexpr const char* kUtf8Declaration = "String \x1B%G";

int DigestCount(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    const std::string digest("8BIM\x04\x25", 6);
    int count = 0;
    for (size_t at = bytes.find(digest); at != std::string::npos; at = bytes.find(digest, at + 1))
        ++count;
    return count;
}

// The stored digest and ExifTool's digest of the IPTC block as it is now, "-" for a missing one.
std::pair<std::string, std::string> StoredAndCurrentDigest(const std::string& path)
{
    std::istringstream lines(OutputOf("exiftool -s3 -f -IPTCDigest -CurrentIPTCDigest '" + path + "'"));
    std::pair<std::string, std::string> digests;
    std::getline(lines, digests.first);
    std::getline(lines, digests.second);
    return digests;
}

} // namespace

TEST_F(IptcWrite, NonAsciiTextIsDeclaredUtf8AndUndeclaredLatin1TextIsConvertedToIt)
{
    const std::string path = Fixture({"set Iptc.Application2.Caption String Caf\xE9 cr\xE8me"});
    const CTavImagePtr image = Loaded(path);
    ASSERT_TRUE(Set(*image, "/Iptc/Application/City", "Zoë"));
    SaveInPlace(*image);

    const auto after = EngineValues(path, "I");
    EXPECT_EQ(after.at("Iptc.Envelope.CharacterSet"), kUtf8Declaration);
    EXPECT_EQ(after.at("Iptc.Application2.City"), "String Zoë");
    EXPECT_EQ(after.at("Iptc.Application2.Caption"), "String Café crème");
    EXPECT_EQ(after.at("Iptc.Application2.Keywords"), "String sunset");
}

TEST_F(IptcWrite, AsciiTextNeedsNoDeclarationAndDeclaredUtf8TextStaysAsItIs)
{
    const std::string ascii = Fixture({});
    CTavImagePtr image = Loaded(ascii);
    ASSERT_TRUE(Set(*image, "/Iptc/Application/City", "Nice"));
    SaveInPlace(*image);
    EXPECT_FALSE(EngineValues(ascii, "I").contains("Iptc.Envelope.CharacterSet"));

    const std::string declared =
        Fixture({"set Iptc.Envelope.CharacterSet String \x1B%G", "set Iptc.Application2.Caption String 東京"});
    image = Loaded(declared);
    ASSERT_TRUE(Set(*image, "/Iptc/Application/City", "Zoë"));
    SaveInPlace(*image);
    const auto after = EngineValues(declared, "I");
    EXPECT_EQ(after.at("Iptc.Envelope.CharacterSet"), kUtf8Declaration);
    EXPECT_EQ(after.at("Iptc.Application2.Caption"), "String 東京");
    EXPECT_EQ(after.at("Iptc.Application2.City"), "String Zoë");
}

// An IPTC edit writes Photoshop's digest of the new IPTC where the file had one: no reader takes the
// new IPTC for stale.
TEST_F(IptcWrite, AnIptcChangeWritesTheNewDigestAndOtherChangesKeepTheOldOne)
{
    // A TIFF holds its Photoshop resources in one tag: a digest of 16 bytes and a 2-byte layer state.
    const std::string tiffResources = "set Exif.Image.ImageResources Undefined "
                                      "56 66 73 77 4 37 0 0 0 0 0 16 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 "
                                      "56 66 73 77 4 0 0 0 0 0 0 2 0 1";
    const struct {
        const char* sample;
        std::initializer_list<std::string> commands;
    } cases[] = {
        {"/xmp-iptc/BlueSquare.jpg", {}},
        {"/formats/20110626_213900.psd", {}},
        {"/formats/Reagan.tiff", {tiffResources}},
    };
    for (const auto& [sample, commands] : cases) {
        SCOPED_TRACE(sample);
        const std::string path = Fixture(commands, TAGROVE_SAMPLES + std::string(sample));
        ASSERT_EQ(DigestCount(path), 1);
        CTavImagePtr image = Loaded(path);
        ASSERT_TRUE(Set(*image, "/Exif/Image/Artist", "Ann Other"));
        SaveInPlace(*image);
        EXPECT_EQ(DigestCount(path), 1);

        image = Loaded(path);
        ASSERT_TRUE(Set(*image, "/Iptc/Application/City", "Nice"));
        SaveInPlace(*image);
        EXPECT_EQ(DigestCount(path), 1);
        const auto [stored, current] = StoredAndCurrentDigest(path);
        EXPECT_EQ(stored, current);
        EXPECT_EQ(EngineValues(path, "I").at("Iptc.Application2.City"), "String Nice");
        EXPECT_EQ(EngineValues(path, "E").at("Exif.Image.Artist"), "Ascii Ann Other");
    }
}
