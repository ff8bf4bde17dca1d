// Writes the maker-note enumerations, registry/MakerNoteEnums.h, or checks them against the engine
// at hand. Each array pairs the codes that the engine's own printer for a maker-note tag names with
// the texts it prints for them. The header is kept in the repository because engine releases print
// differently (0.28 names a Canon lens only next to the focal length): the tables must not change
// with the engine a build happens to find.
// Usage: MakerNoteEnums write HEADER | MakerNoteEnums check HEADER
#include <exiv2/exiv2.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Both ends are included, so {5, 5} is the single code 5. A default range is therefore not empty:
// it yields the one code 0, which the byte boxes use to hold a byte at zero. The step must not be
// 0, or the loops over a range would not end.
struct CodeRange {
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t step = 1;
};

// For printers that read one code from several bytes, most significant first:
// every combination of the bytes' ranges is tried.
struct ByteBox {
    // Entry 0 is the most significant byte. Entries from the source's count onwards are not looked
    // at, so a two-byte code fills in just the first two.
    std::array<CodeRange, 4> bytes;
};

// One row per generated array: which printer to ask, and which codes to ask it about. The spans
// only view arrays, so those need static storage, as the constants below have.
struct EnumSource {
    // Also the key under which the check looks up the stored array. It must be unique, and
    // renaming it means writing the header anew.
    const char* name; // of the generated array
    const char* group; // engine group
    uint16_t tag;
    Exiv2::TypeId type; // of the value handed to the printer
    // Not consulted when boxes are given, because the probe then goes through the byte
    // combinations instead.
    std::span<const CodeRange> codes = {}; // empty: the type's plausible range
    // For these sources the type must be a byte-wise one, since each byte is handed over as an
    // element of its own.
    std::span<const ByteBox> boxes = {}; // non-empty: the value is `count` bytes of the code
    // With boxes this is the number of bytes in the code and may be at most 4, the size of
    // ByteBox::bytes, which is indexed by it without a check.
    long count = 1; // elements of the value; a code goes into the first, the rest stay 0
};

// Table-driven printers know only some codes; these ranges hold all the engine knows for most tags.
constexpr CodeRange kByteCodes[] = {{0, 0xff}};
// The fallback for types wider than a byte: 1024 low codes and 256 high ones, 1280 prints for a
// source. The high codes are stored as 65280 to 65535, not as negative numbers.
constexpr CodeRange kNumberCodes[] = {{0, 0x3ff}, {0xff00, 0xffff}};
// For the sources that name this range explicitly: four times as many low codes as the fallback
// tries.
constexpr CodeRange kWideCodes[] = {{0, 0xfff}, {0xff00, 0xffff}};

// Bit-mask printers name every code; the sensible codes are 0 and the single flags.
template <int Bits>
constexpr std::array<CodeRange, Bits + 1> ZeroAndFlags()
{
    // Entry 0 keeps its default, the range 0 to 0, and so supplies the code 0.
    std::array<CodeRange, Bits + 1> codes{};
    for (int bit = 0; bit < Bits; ++bit)
        codes[bit + 1] = {1u << bit, 1u << bit};
    // With 16 bits this gives 17 single-code ranges: 0, 1, 2, 4 and so on up to 0x8000.
    // Combinations of flags, such as 3, are not among them.
    return codes;
}
// Sixteen flags fill an unsigned short exactly; a seventeenth would not fit the type these sources
// use.
constexpr auto kFlags = ZeroAndFlags<16>();
// Higher bits of the Nikon shooting mode only add an empty item to the text.
constexpr auto kNikonShootingModeFlags = ZeroAndFlags<9>();

// Camera models: PowerShot ids carry the model in the upper 16 bits, EOS ids set the top bit.
constexpr CodeRange kCanonModelCodes[] = {
    {0, 0xfff}, {0x01000000, 0x0fff0000, 0x10000}, {0x4007d000, 0x4007dfff}, {0x80000000, 0x80000fff}};
// The low range runs to 0x7fff, so this source costs 33024 prints instead of the fallback's 1280.
constexpr CodeRange kCanonIsoCodes[] = {{0, 0x7fff}, {0xff00, 0xffff}};
constexpr CodeRange kCanonAFPointCodes[] = {{0x2000, 0x4fff}};
// No focus points (as EOS bodies write it), and three (upper nibble) with each combination of them in use.
constexpr CodeRange kCanonAFPointUsedCodes[] = {{0, 0}, {0x3000, 0x3007}};
// The middle range has equal ends and adds the single code 0x8000 without trying its neighbours.
constexpr CodeRange kFujifilmDynamicRangeCodes[] = {{0, 0xfff}, {0x8000, 0x8000}, {0xff00, 0xffff}};
constexpr CodeRange kMinolta5DExposureModeCodes[] = {{0, 0x1fff}, {0xff00, 0xffff}};
// The second range lies above 0xffff, so a source using it needs a long value; a short could not
// hold 0x12000.
constexpr CodeRange kPentaxModelCodes[] = {{0, 0xfff}, {0x12000, 0x13fff}};
// Lens printers are slow, so only the bands that lens ids come in are tried.
constexpr CodeRange kCanonLensCodes[] = {{0, 0x13ff}, {0x9000, 0x90ff}, {0xf000, 0xf0ff}, {0xff00, 0xffff}};
// The middle bands are written in decimal. Together the four come to 3180 codes: 1024, 1500, 400
// and 256.
constexpr CodeRange kMinoltaLensCodes[] = {{0, 0x3ff}, {25500, 26999}, {45600, 45999}, {0xff00, 0xffff}};

// Two bytes, so the source's count must be 2. This makes 32 * 256 = 8192 combinations; bytes 3 and
// 44 become the code 3 * 256 + 44 = 812.
constexpr ByteBox kPentaxLensBoxes[] = {{{{{0, 0x1f}, {0, 0xff}}}}};
// Three bytes per code, in two boxes because the first byte comes from two separate bands. The
// first box has 32 * 32 * 8 = 8192 combinations, the second 2 * 32 * 8 = 512. Trying the full
// range of all three bytes would take over 16 million prints.
constexpr ByteBox kPentaxPictureModeBoxes[] = {
    {{{{0, 0x1f}, {0, 0x1f}, {0, 7}}}},
    {{{{0xfe, 0xff}, {0, 0x1f}, {0, 7}}}},
};
// Each byte of these four-byte codes carries one setting; the engine names each alone.
constexpr ByteBox kOneByteAtATime[] = {
    {{{{0, 0xff}, {}, {}, {}}}},
    {{{{}, {0, 0xff}, {}, {}}}},
    {{{{}, {}, {0, 0xff}, {}}}},
    {{{{}, {}, {}, {0, 0xff}}}},
};

// The type does more than shape the value: when a row names no codes, CodesOf picks the range by
// it. Byte and undefined get 0 to 0xff, short and long get kNumberCodes.
constexpr Exiv2::TypeId kByte = Exiv2::unsignedByte;
constexpr Exiv2::TypeId kShort = Exiv2::unsignedShort;
constexpr Exiv2::TypeId kLong = Exiv2::unsignedLong;
constexpr Exiv2::TypeId kUndefined = Exiv2::undefined;

// Sources whose printer lives under another number or type are noted where they occur.
constexpr EnumSource kSources[] = {
    {"kCanonModelID", "Canon", 0x0010, kLong, kCanonModelCodes},
    {"kCanonCsMacro", "CanonCs", 0x0001, kShort},
    {"kCanonCsQuality", "CanonCs", 0x0003, kShort},
    {"kCanonCsFlashMode", "CanonCs", 0x0004, kShort},
    {"kCanonCsDriveMode", "CanonCs", 0x0005, kShort},
    {"kCanonCsFocusMode", "CanonCs", 0x0007, kShort},
    {"kCanonCsImageSize", "CanonCs", 0x000a, kShort},
    {"kCanonCsEasyMode", "CanonCs", 0x000b, kShort},
    {"kCanonCsDigitalZoom", "CanonCs", 0x000c, kShort},
    {"kCanonCsContrast", "CanonCs", 0x000d, kShort},
    {"kCanonCsSaturation", "CanonCs", 0x000e, kShort},
    {"kCanonCsSharpness", "CanonCs", 0x000f, kShort},
    {"kCanonCsISOSpeed", "CanonCs", 0x0010, kShort, kCanonIsoCodes},
    {"kCanonCsMeteringMode", "CanonCs", 0x0011, kShort},
    {"kCanonCsFocusType", "CanonCs", 0x0012, kShort},
    {"kCanonCsAFPoint", "CanonCs", 0x0013, kShort, kCanonAFPointCodes},
    {"kCanonCsExposureProgram", "CanonCs", 0x0014, kShort},
    {"kCanonCsLensType", "CanonCs", 0x0016, kShort, kCanonLensCodes},
    {"kCanonCsFlashActivity", "CanonCs", 0x001c, kShort},
    {"kCanonCsFlashDetails", "CanonCs", 0x001d, kShort, kFlags},
    {"kCanonCsFocusContinuous", "CanonCs", 0x0020, kShort},
    {"kCanonCsAESetting", "CanonCs", 0x0021, kShort},
    {"kCanonCsImageStabilization", "CanonCs", 0x0022, kShort},
    {"kCanonCsPhotoEffect", "CanonCs", 0x0028, kShort},
    {"kCanonSiWhiteBalance", "CanonSi", 0x0007, kShort},
    {"kCanonSiAFPointUsed", "CanonSi", 0x000e, kShort, kCanonAFPointUsedCodes},
    {"kCanonSiFlashBias", "CanonSi", 0x000f, kShort},
    {"kCanonPiAFPointsUsed", "CanonPi", 0x0016, kShort, kFlags},
    {"kCanonPiAFPointsUsed20D", "CanonPi", 0x001a, kShort, kFlags},
    {"kCanonPaPanoramaDirection", "CanonPa", 0x0005, kShort},
    {"kFujifilmSharpness", "Fujifilm", 0x1001, kShort},
    {"kFujifilmWhiteBalance", "Fujifilm", 0x1002, kShort, kWideCodes},
    {"kFujifilmColor", "Fujifilm", 0x1003, kShort},
    {"kFujifilmTone", "Fujifilm", 0x1004, kShort},
    {"kFujifilmFlashMode", "Fujifilm", 0x1010, kShort},
    {"kFujifilmMacro", "Fujifilm", 0x1020, kShort},
    {"kFujifilmFocusMode", "Fujifilm", 0x1021, kShort},
    {"kFujifilmSlowSync", "Fujifilm", 0x1030, kShort},
    {"kFujifilmPictureMode", "Fujifilm", 0x1031, kShort},
    {"kFujifilmContinuous", "Fujifilm", 0x1100, kShort},
    {"kFujifilmFinePixColor", "Fujifilm", 0x1210, kShort},
    {"kFujifilmBlurWarning", "Fujifilm", 0x1300, kShort},
    {"kFujifilmFocusWarning", "Fujifilm", 0x1301, kShort},
    {"kFujifilmExposureWarning", "Fujifilm", 0x1302, kShort},
    {"kFujifilmDynamicRange", "Fujifilm", 0x1400, kShort},
    {"kFujifilmFilmMode", "Fujifilm", 0x1401, kShort, kWideCodes},
    {"kFujifilmDynamicRangeSetting", "Fujifilm", 0x1402, kShort, kFujifilmDynamicRangeCodes},
    {"kMinoltaColorMode", "Minolta", 0x0101, kLong},
    {"kMinoltaQuality", "Minolta", 0x0102, kLong},
    {"kMinoltaImageStabilization", "Minolta", 0x0107, kLong},
    {"kMinoltaZoneMatching", "Minolta", 0x010a, kLong},
    {"kMinoltaLensID", "Minolta", 0x010c, kLong, kMinoltaLensCodes},
    {"kMinoltaCs5DExposureMode", "MinoltaCs5D", 0x000a, kShort, kMinolta5DExposureModeCodes},
    {"kMinoltaCs5DImageSize", "MinoltaCs5D", 0x000c, kShort},
    {"kMinoltaCs5DQuality", "MinoltaCs5D", 0x000d, kShort},
    {"kMinoltaCs5DWhiteBalance", "MinoltaCs5D", 0x000e, kShort},
    {"kMinoltaCs5DFocusPosition", "MinoltaCs5D", 0x001a, kShort},
    {"kMinoltaCs5DFocusArea", "MinoltaCs5D", 0x001b, kShort},
    {"kMinoltaCs5DFlash", "MinoltaCs5D", 0x001f, kShort},
    {"kMinoltaCs5DMeteringMode", "MinoltaCs5D", 0x0025, kShort},
    {"kMinoltaCs5DISOSpeed", "MinoltaCs5D", 0x0026, kShort},
    {"kMinoltaCs5DFocusMode", "MinoltaCs5D", 0x0048, kShort},
    {"kMinoltaCs5DRotation", "MinoltaCs5D", 0x0050, kShort},
    {"kMinoltaCs5DAFMode", "MinoltaCs5D", 0x009e, kShort},
    {"kMinoltaCs5DNoiseReduction", "MinoltaCs5D", 0x00b0, kShort},
    {"kMinoltaCs5DImageStabilization", "MinoltaCs5D", 0x00bd, kShort},
    {"kMinoltaCs7DExposureMode", "MinoltaCs7D", 0x0000, kShort},
    {"kMinoltaCs7DImageSize", "MinoltaCs7D", 0x0002, kShort},
    {"kMinoltaCs7DQuality", "MinoltaCs7D", 0x0003, kShort},
    {"kMinoltaCs7DWhiteBalance", "MinoltaCs7D", 0x0004, kShort},
    {"kMinoltaCs7DFocusMode", "MinoltaCs7D", 0x000e, kShort},
    {"kMinoltaCs7DAFPoints", "MinoltaCs7D", 0x0010, kShort},
    {"kMinoltaCs7DFlash", "MinoltaCs7D", 0x0015, kShort},
    {"kMinoltaCs7DISOSpeed", "MinoltaCs7D", 0x001c, kShort},
    {"kMinoltaCs7DColorSpace", "MinoltaCs7D", 0x0025, kShort},
    {"kMinoltaCs7DRotation", "MinoltaCs7D", 0x0046, kShort},
    {"kMinoltaCs7DNoiseReduction", "MinoltaCs7D", 0x0060, kShort},
    {"kMinoltaCs7DImageStabilization", "MinoltaCs7D", 0x0071, kShort},
    {"kMinoltaCs7DZoneMatchingOn", "MinoltaCs7D", 0x0075, kShort},
    {"kMinoltaCsNewExposureMode", "MinoltaCsNew", 0x0001, kLong},
    {"kMinoltaCsNewFlashMode", "MinoltaCsNew", 0x0002, kLong},
    {"kMinoltaCsNewWhiteBalance", "MinoltaCsNew", 0x0003, kLong},
    {"kMinoltaCsNewImageSize", "MinoltaCsNew", 0x0004, kLong},
    {"kMinoltaCsNewQuality", "MinoltaCsNew", 0x0005, kLong},
    {"kMinoltaCsNewDriveMode", "MinoltaCsNew", 0x0006, kLong},
    {"kMinoltaCsNewMeteringMode", "MinoltaCsNew", 0x0007, kLong},
    {"kMinoltaCsNewMacroMode", "MinoltaCsNew", 0x000b, kLong},
    {"kMinoltaCsNewDigitalZoom", "MinoltaCsNew", 0x000c, kLong},
    {"kMinoltaCsNewBracketStep", "MinoltaCsNew", 0x000e, kLong},
    {"kMinoltaCsNewFlash", "MinoltaCsNew", 0x0014, kLong},
    {"kMinoltaCsNewFileNumberMemory", "MinoltaCsNew", 0x001a, kLong},
    {"kMinoltaCsNewSharpness", "MinoltaCsNew", 0x0021, kLong},
    {"kMinoltaCsNewSubjectProgram", "MinoltaCsNew", 0x0022, kLong},
    {"kMinoltaCsNewISOSpeed", "MinoltaCsNew", 0x0024, kLong},
    {"kMinoltaCsNewMinoltaModel", "MinoltaCsNew", 0x0025, kLong},
    {"kMinoltaCsNewIntervalMode", "MinoltaCsNew", 0x0026, kLong},
    {"kMinoltaCsNewFolderName", "MinoltaCsNew", 0x0027, kLong},
    {"kMinoltaCsNewColorMode", "MinoltaCsNew", 0x0028, kLong},
    {"kMinoltaCsNewInternalFlash", "MinoltaCsNew", 0x002b, kLong},
    {"kMinoltaCsNewWideFocusZone", "MinoltaCsNew", 0x002f, kLong},
    {"kMinoltaCsNewFocusMode", "MinoltaCsNew", 0x0030, kLong},
    {"kMinoltaCsNewFocusArea", "MinoltaCsNew", 0x0031, kLong},
    {"kMinoltaCsNewDECPosition", "MinoltaCsNew", 0x0032, kLong},
    {"kMinoltaCsNewColorProfile", "MinoltaCsNew", 0x0033, kLong},
    {"kMinoltaCsNewDataImprint", "MinoltaCsNew", 0x0034, kLong},
    {"kMinoltaCsNewFlashMetering", "MinoltaCsNew", 0x003f, kLong},
    {"kNikon2Quality", "Nikon2", 0x0003, kShort},
    {"kNikon2ColorMode", "Nikon2", 0x0004, kShort},
    {"kNikon2ImageAdjustment", "Nikon2", 0x0005, kShort},
    {"kNikon2ISOSpeed", "Nikon2", 0x0006, kShort},
    {"kNikon2WhiteBalance", "Nikon2", 0x0007, kShort},
    {"kNikon3FlashComp", "Nikon3", 0x0012, kUndefined},
    {"kNikon3FlashBracketComp", "Nikon3", 0x0018, kUndefined},
    {"kNikon3ColorSpace", "Nikon3", 0x001e, kShort},
    {"kNikon3ImageAuthentication", "Nikon3", 0x0020, kByte},
    {"kNikon3ActiveDLighting", "Nikon3", 0x0022, kShort},
    {"kNikon3VignetteControl", "Nikon3", 0x002a, kShort},
    {"kNikon3FlashMode", "Nikon3", 0x0087, kByte},
    // The printer reads the shooting mode as a short.
    {"kNikon3ShootingMode", "Nikon3", 0x0089, kShort, kNikonShootingModeFlags},
    {"kNikon3AutoBracketRelease", "Nikon3", 0x008a, kShort},
    {"kNikon3NEFCompression", "Nikon3", 0x0093, kShort},
    // The printer names each of the ten retouch steps; it wants all ten.
    {"kNikon3RetouchHistory", "Nikon3", 0x009e, kShort, kByteCodes, {}, 10},
    {"kNikon3HighISONoiseReduction", "Nikon3", 0x00b1, kShort},
    {"kOlympusQuality", "Olympus", 0x0201, kShort},
    {"kOlympusMacro", "Olympus", 0x0202, kShort},
    {"kOlympusBWMode", "Olympus", 0x0203, kShort},
    {"kOlympusOneTouchWB", "Olympus", 0x0302, kShort},
    {"kOlympusFlashMode", "Olympus", 0x1004, kShort},
    {"kOlympusFlashDevice", "Olympus", 0x1005, kShort},
    {"kOlympusFocusMode", "Olympus", 0x100b, kShort},
    {"kOlympusSharpnessFactor", "Olympus", 0x100f, kShort},
    {"kOlympusExternalFlashBounce", "Olympus", 0x1026, kShort},
    {"kOlympusContrast", "Olympus", 0x1029, kShort},
    {"kOlympusThumbnail", "Olympus", 0x1035, kLong},
    {"kOlympusCCDScanMode", "Olympus", 0x1039, kShort},
    {"kOlympusNoiseReduction", "Olympus", 0x103a, kShort},
    {"kOlympusCsPreviewImageValid", "OlympusCs", 0x0100, kLong},
    {"kOlympusCsExposureMode", "OlympusCs", 0x0200, kShort},
    {"kOlympusCsAELock", "OlympusCs", 0x0201, kShort},
    {"kOlympusCsMeteringMode", "OlympusCs", 0x0202, kShort, kWideCodes},
    {"kOlympusCsMacroMode", "OlympusCs", 0x0300, kShort},
    {"kOlympusCsFocusMode", "OlympusCs", 0x0301, kShort},
    {"kOlympusCsFocusProcess", "OlympusCs", 0x0302, kShort},
    {"kOlympusCsAFSearch", "OlympusCs", 0x0303, kShort},
    {"kOlympusCsFlashMode", "OlympusCs", 0x0400, kShort, kFlags},
    {"kOlympusCsWhiteBalance", "OlympusCs", 0x0500, kShort},
    {"kOlympusCsModifiedSaturation", "OlympusCs", 0x0504, kShort},
    {"kOlympusCsColorSpace", "OlympusCs", 0x0507, kShort},
    {"kOlympusCsSceneMode", "OlympusCs", 0x0509, kShort},
    {"kOlympusCsNoiseReduction", "OlympusCs", 0x050a, kShort, kFlags},
    {"kOlympusCsDistortionCorrection", "OlympusCs", 0x050b, kShort},
    {"kOlympusCsShadingCompensation", "OlympusCs", 0x050c, kShort},
    {"kOlympusCsPictureMode", "OlympusCs", 0x0520, kShort},
    {"kOlympusCsPictureModeBWFilter", "OlympusCs", 0x0525, kShort},
    {"kOlympusCsPictureModeTone", "OlympusCs", 0x0526, kShort},
    {"kOlympusCsQuality", "OlympusCs", 0x0603, kShort},
    {"kOlympusCsExtendedWBDetect", "OlympusCs", 0x0902, kShort},
    {"kOlympusEqFlashType", "OlympusEq", 0x1000, kShort},
    {"kOlympusEqFlashModel", "OlympusEq", 0x1001, kShort},
    {"kOlympusRdColorSpace", "OlympusRd", 0x0108, kShort},
    {"kOlympusRdEngine", "OlympusRd", 0x0109, kShort},
    {"kOlympusRdNoiseReduction", "OlympusRd", 0x010a, kShort, kFlags},
    {"kOlympusRdEditStatus", "OlympusRd", 0x010b, kShort},
    {"kOlympusRdSettings", "OlympusRd", 0x010c, kShort, kFlags},
    {"kOlympusRd2WhiteBalance", "OlympusRd2", 0x0101, kShort},
    {"kOlympusRd2ColorSpace", "OlympusRd2", 0x0109, kShort},
    {"kOlympusRd2NoiseReduction", "OlympusRd2", 0x010a, kShort, kFlags},
    {"kOlympusRd2Engine", "OlympusRd2", 0x010b, kShort},
    {"kOlympusRd2PictureMode", "OlympusRd2", 0x010c, kShort},
    {"kOlympusRd2PM_BWFilter", "OlympusRd2", 0x0110, kShort},
    {"kOlympusRd2PMPictureTone", "OlympusRd2", 0x0111, kShort},
    {"kOlympusRd2AutoGradation", "OlympusRd2", 0x0119, kShort},
    {"kOlympusIpNoiseReduction", "OlympusIp", 0x1010, kShort, kFlags},
    {"kOlympusIpDistortionCorrection", "OlympusIp", 0x1011, kShort},
    {"kOlympusIpShadingCompensation", "OlympusIp", 0x1012, kShort},
    {"kOlympusIpFaceDetect", "OlympusIp", 0x1200, kShort},
    {"kOlympusFiAutoFocus", "OlympusFi", 0x0209, kShort},
    {"kOlympusFiExternalFlash", "OlympusFi", 0x1201, kShort},
    {"kOlympusFiExternalFlashBounce", "OlympusFi", 0x1204, kShort},
    {"kOlympusFiInternalFlash", "OlympusFi", 0x1208, kShort},
    {"kOlympusRiLightSource", "OlympusRi", 0x1000, kShort},
    {"kPanasonicQuality", "Panasonic", 0x0001, kShort},
    {"kPanasonicWhiteBalance", "Panasonic", 0x0003, kShort},
    {"kPanasonicFocusMode", "Panasonic", 0x0007, kShort},
    {"kPanasonicImageStabilization", "Panasonic", 0x001a, kShort},
    {"kPanasonicMacro", "Panasonic", 0x001c, kShort},
    {"kPanasonicShootingMode", "Panasonic", 0x001f, kShort},
    {"kPanasonicAudio", "Panasonic", 0x0020, kShort},
    {"kPanasonicColorEffect", "Panasonic", 0x0028, kShort},
    {"kPanasonicBurstMode", "Panasonic", 0x002a, kShort},
    {"kPanasonicContrast", "Panasonic", 0x002c, kShort},
    {"kPanasonicNoiseReduction", "Panasonic", 0x002d, kShort},
    {"kPanasonicSelfTimer", "Panasonic", 0x002e, kShort},
    {"kPanasonicRotation", "Panasonic", 0x0030, kShort},
    {"kPanasonicColorMode", "Panasonic", 0x0032, kShort},
    {"kPanasonicOpticalZoomMode", "Panasonic", 0x0034, kShort},
    {"kPanasonicConversionLens", "Panasonic", 0x0035, kShort},
    {"kPanasonicWorldTimeLocation", "Panasonic", 0x003a, kShort},
    {"kPanasonicFilmMode", "Panasonic", 0x0042, kShort},
    {"kPanasonicSceneMode", "Panasonic", 0x8001, kShort},
    {"kPentaxMode", "Pentax", 0x0001, kShort},
    // Model ids do not fit a short; the printer reads them as longs.
    {"kPentaxModelID", "Pentax", 0x0005, kLong, kPentaxModelCodes},
    {"kPentaxQuality", "Pentax", 0x0008, kShort},
    {"kPentaxSize", "Pentax", 0x0009, kShort},
    {"kPentaxFlash", "Pentax", 0x000c, kShort},
    {"kPentaxFocus", "Pentax", 0x000d, kShort},
    {"kPentaxAFPoint", "Pentax", 0x000e, kShort},
    {"kPentaxISO", "Pentax", 0x0014, kShort},
    {"kPentaxMeteringMode", "Pentax", 0x0017, kShort},
    {"kPentaxWhiteBallance", "Pentax", 0x0019, kShort},
    {"kPentaxWhiteBallanceMode", "Pentax", 0x001a, kShort},
    {"kPentaxSaturation", "Pentax", 0x001f, kShort},
    {"kPentaxContrast", "Pentax", 0x0020, kShort},
    {"kPentaxSharpness", "Pentax", 0x0021, kShort},
    {"kPentaxLocation", "Pentax", 0x0022, kShort},
    {"kPentaxHometown", "Pentax", 0x0023, kShort},
    {"kPentaxDestination", "Pentax", 0x0024, kShort},
    {"kPentaxHometownDST", "Pentax", 0x0025, kShort},
    {"kPentaxDestinationDST", "Pentax", 0x0026, kShort},
    {"kPentaxPictureMode", "Pentax", 0x0033, kUndefined, {}, kPentaxPictureModeBoxes, 3},
    {"kPentaxDriveMode", "Pentax", 0x0034, kUndefined, {}, kOneByteAtATime, 4},
    {"kPentaxImageProcessing", "Pentax", 0x0032, kUndefined, {}, kOneByteAtATime, 4},
    {"kPentaxColorSpace", "Pentax", 0x0037, kShort},
    {"kPentaxLensType", "Pentax", 0x003f, kByte, {}, kPentaxLensBoxes, 2},
    {"kPentaxDigitalFilter", "Pentax", 0x0041, kShort},
    {"kPentaxAELock", "Pentax", 0x0048, kShort},
    {"kPentaxNoiseReduction", "Pentax", 0x0049, kShort},
    {"kPentaxImageTone", "Pentax", 0x004f, kShort},
    {"kPentaxDynamicRangeExpansion", "Pentax", 0x0069, kUndefined, {}, kOneByteAtATime, 4},
    {"kPentaxHighISONoiseReduction", "Pentax", 0x0071, kShort},
};

// A code the engine has a name for, with the text exactly as printed. Quoting and escaping come
// later, in GenerateTables.
struct Pair {
    // Signed, so codes with the top bit set are negative here and in the header: bytes 255 0 0 0
    // make 0xff000000, stored as -16777216.
    int32_t code;
    std::string text;
};

// The ranges to try for a source without boxes. The result views static arrays, so it stays valid
// after the call.
std::span<const CodeRange> CodesOf(const EnumSource& source)
{
    if (!source.codes.empty())
        return source.codes;
    // Undefined counts as a byte type because its elements are single bytes; a number above 255
    // would not fit one.
    const bool oneByte = source.type == Exiv2::unsignedByte || source.type == Exiv2::undefined;
    // Both branches are made spans first. The two arrays differ in length, so a bare conditional
    // would turn them into pointers and lose their sizes.
    return oneByte ? std::span<const CodeRange>(kByteCodes) : std::span<const CodeRange>(kNumberCodes);
}

// False for the printers' renderings of a code they do not know.
bool PrinterNamesCode(const std::string& text, const Exiv2::Value& value)
{
    // The text of the whole value, not just of the code: for a ten-element value holding 5 it is
    // "5 0 0 0 0 0 0 0 0 0".
    const std::string plain = value.toString();
    // For the value 7, the texts "", "7", "(7)" and any that starts with "Unknown (" are turned
    // down. Searching backwards from position 0 can match only at the start, so a name with
    // "Unknown (" further in still counts.
    return !text.empty() && text != plain && text != "(" + plain + ")" && text.rfind("Unknown (", 0) != 0;
}

// Asks one printer about a series of codes and collects those it names. Run chooses the codes,
// TryNumbers or TryBytes builds the value's text for each, and Try does the printing. One value
// object is reused for all codes, and a probe is good for a single Run.
class EnumProbe {
public:
    // Exiv2 throws when it cannot make a key from the tag and group, so a group it does not know
    // ends the whole run through the handler in main. The release call passes the new value to the
    // unique_ptr whichever smart pointer type the library returns.
    explicit EnumProbe(const EnumSource& source)
        : m_source(source), m_key(source.tag, source.group), m_value(Exiv2::Value::create(source.type).release())
    {
    }

    // elements: the value's text form; code: what the enumeration stores for it.
    void Try(const std::string& elements, uint32_t code)
    {
        // The code is marked as tried before the text is read, so one whose text the value rejects
        // is not tried again either. Repeats do occur: the four boxes of kOneByteAtATime each
        // contain the code 0, which leaves 1021 distinct codes out of 1024.
        if (!m_tried.insert(code).second || m_value->read(elements) != 0)
            return;
        // The datum clones the value, so m_value stays the owner and can be read into again. No
        // other metadata is passed to print, so a printer that consults further tags finds none.
        const std::string text = Exiv2::Exifdatum(m_key, m_value.get()).print();
        // The cast below keeps the 32 bits: 0x80000001 becomes -2147483647, while 0xffff stays
        // 65535.
        if (PrinterNamesCode(text, *m_value))
            m_pairs.push_back({static_cast<int32_t>(code), text});
    }

    // The pairs come out in the order the codes were tried, and the header keeps that order.
    // Reordering ranges or boxes therefore changes the header even if the same codes are named.
    std::vector<Pair> Run()
    {
        if (m_source.boxes.empty())
            TryNumbers();
        // The boxes share m_tried, so where they overlap the first box supplies the pair.
        for (const ByteBox& box : m_source.boxes)
            TryBytes(box, 0, "", 0);
        // Moves the result out of the member, which a plain return would copy. A second Run would
        // find its codes already tried and return nothing.
        return std::move(m_pairs);
    }

private:
    void TryNumbers()
    {
        // Zeros for the elements after the first. With a count of 10 the code 5 is read from "5"
        // followed by nine " 0"; with a count of 1 the padding is empty.
        std::string padding;
        for (long i = 1; i < m_source.count; ++i)
            padding += " 0";
        for (const CodeRange& range : CodesOf(m_source)) {
            // The counter has 64 bits so that it can pass the end of a range that reaches
            // 0xffffffff; a 32-bit one would wrap to 0 and loop forever. With the step 0x10000,
            // 0x01000000 is followed by 0x01010000.
            for (uint64_t code = range.first; code <= range.last; code += range.step)
                Try(std::to_string(code) + padding, static_cast<uint32_t>(code));
        }
    }

    // Fixes one byte per level and recurses for the rest, building the text and the code side by
    // side. For a count of 2 and the bytes 1 and 2, the calls carry " 1" with code 1, then " 1 2"
    // with code 1 << 8 | 2 = 258, and the third call tries it.
    void TryBytes(const ByteBox& box, long index, const std::string& elements, uint32_t code)
    {
        // Must come before the range is looked up: with a count of 4 the last call has index 4,
        // one past the array.
        if (index == m_source.count) {
            Try(elements, code);
            return;
        }
        const CodeRange& range = box.bytes[static_cast<size_t>(index)];
        // A range here must stay within 0 to 0xff, or its value would spill into the bits of the
        // byte before it. The leading space this puts in front of the elements is skipped when the
        // value is read.
        for (uint32_t byte = range.first; byte <= range.last; byte += range.step)
            TryBytes(box, index + 1, elements + " " + std::to_string(byte), code << 8 | byte);
    }

    // A reference, so the source must outlive the probe; the rows of kSources do.
    const EnumSource& m_source;
    Exiv2::ExifKey m_key;
    std::unique_ptr<Exiv2::Value> m_value;
    // Holds codes, not texts, so two element lists that make the same code count as one.
    std::unordered_set<uint32_t> m_tried;
    std::vector<Pair> m_pairs;
};

// Turns a printed text into a C++ string literal of plain ASCII on a single line. ParseHeader
// reads the header line by line and relies on this, as a raw line break in a text would cut its
// pair in two.
std::string Literal(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, because a signed char would make bytes from 0x80 up negative, and their octal form
    // would come out far too long.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char escaped[8];
            // Octal with three digits, since such an escape ends after the third: a digit that
            // follows in the text stays a character of its own, whereas a hex escape would swallow
            // it. The UTF-8 bytes 0xc3 0xa9 become \303\251. Five of the eight chars are used, the
            // closing null included.
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The lowest value needs its macro because C++ reads -2147483648 as a minus applied to 2147483648,
// which does not fit an int. The code 0x80000000, which several sources try, ends up here.
std::string CodeLiteral(int32_t code) { return code == INT32_MIN ? "INT32_MIN" : std::to_string(code); }

// Each array's codes with their texts, as C++ literals in the order the engine names them.
using Table = std::map<std::string, std::string>;
// A generated array as a vector, which keeps the order for writing. Arrays read back from the
// header go into the sorted Table instead, where looking up a code is what matters.
struct NamedTable {
    std::string name;
    std::vector<std::pair<std::string, std::string>> pairs;
};

// HeaderText writes these two prefixes and ParseHeader recognises lines by them. After a change
// here, a header written earlier is no longer understood until it is written again.
constexpr std::string_view kEnginePrefix = "// Engine: ";
constexpr std::string_view kArrayPrefix = "inline constexpr TavEnumPair ";

// Probes every source in turn and returns the arrays in the order of kSources, including those for
// which the engine named nothing. Callers decide what an empty array means.
std::vector<NamedTable> GenerateTables()
{
    std::vector<NamedTable> tables;
    for (const EnumSource& source : kSources) {
        // The reference holds for this round only: the next emplace_back may move the elements.
        NamedTable& table = tables.emplace_back(NamedTable{source.name, {}});
        // The probe is a temporary that is gone before the loop body runs, but Run returns its
        // vector by value, so the pairs live as long as the loop.
        for (const Pair& pair : EnumProbe(source).Run())
            table.pairs.emplace_back(CodeLiteral(pair.code), Literal(pair.text));
    }
    return tables;
}

// Builds the complete header in memory, so that writing and checking share one text. It depends on
// nothing but the tables and the engine's version, which lets Check compare it with the stored
// file byte for byte.
std::string HeaderText(const std::vector<NamedTable>& tables)
{
    std::ostringstream out;
    out << "// The maker-note enumerations as the engine's printers name them, written by\n"
           "// tools/MakerNoteEnums.cpp and checked against the engine of each build by a test.\n"
        << kEnginePrefix << Exiv2::versionString() << "\n"
        << "#pragma once\n\n#include \"registry/TagsRegistry.h\"\n\n#include <cstdint>\n\nnamespace TAVLib {\n\n";
    for (const NamedTable& table : tables) {
        out << kArrayPrefix << table.name << "[] = {\n";
        // One pair per line with four spaces in front, as in "    {1, "On"},". ParseHeader counts
        // on this layout.
        for (const auto& [code, text] : table.pairs)
            out << "    {" << code << ", " << text << "},\n";
        out << "};\n\n";
    }
    out << "} // namespace TAVLib\n";
    return out.str();
}

// A file that cannot be opened gives an empty string, not an error; Check then reports it as
// holding 0 arrays. Binary mode keeps line ends as they are, which the byte-for-byte comparison
// needs.
std::string ReadFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The engine release the header came from, and its arrays.
std::map<std::string, Table> ParseHeader(const std::string& header, std::string& engine)
{
    std::map<std::string, Table> tables;
    std::istringstream lines(header);
    // Null until the first array line, so a line that looks like a pair is ignored before that.
    // Map elements do not move when others are added, so the pointer stays good.
    Table* table = nullptr;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(kEnginePrefix)) {
            engine = line.substr(kEnginePrefix.size());
        } else if (line.starts_with(kArrayPrefix)) {
            // The name is what stands between the prefix and the first bracket: "kCanonCsMacro[] =
            // {" gives kCanonCsMacro.
            table = &tables[line.substr(kArrayPrefix.size(), line.find('[') - kArrayPrefix.size())];
        } else if (table && line.starts_with("    {")) {
            // The first comma ends the code, as a code contains none; later ones may belong to the
            // text.
            const size_t comma = line.find(", ");
            // The last brace closes the pair, so braces inside the text do no harm. From a line
            // with code 1 and the text "A, {B}" come 1 and "A, {B}", quotes included. The text
            // stays an escaped literal, the form GenerateTables produces, so the two compare
            // directly.
            table->emplace(line.substr(5, comma - 5), line.substr(comma + 2, line.rfind('}') - comma - 2));
        }
    }
    return tables;
}

// On the release that wrote the header, the header as written. On another one, every array the
// engine can still say something about must name some of the same codes: one that shares none
// probes the wrong tag. Codes the engine names anew or in other words are listed, not failed.
int Check(const char* path)
{
    const std::string stored = ReadFile(path);
    std::string engine;
    const std::map<std::string, Table> storedTables = ParseHeader(stored, engine);
    // Done before the engine is probed, which is the slow part. It also catches a file that is
    // absent or empty, and a source added or removed since the header was written.
    if (storedTables.size() != std::size(kSources)) {
        std::cerr << "MakerNoteEnums: " << path << " holds " << storedTables.size() << " arrays, not "
                  << std::size(kSources) << "\n";
        return 1;
    }
    const std::vector<NamedTable> tables = GenerateTables();
    // A header without an engine line leaves the release empty, which matches no version and leads
    // to the looser comparison below.
    if (engine == Exiv2::versionString()) {
        // Compares the whole text, so order, layout and the fixed lines count as well as the
        // pairs.
        if (HeaderText(tables) == stored)
            return 0;
        std::cerr << "MakerNoteEnums: the engine " << engine << " names codes otherwise than " << path
                  << "; write it anew\n";
        return 1;
    }
    // Counts arrays, not codes, and the loop goes on after a failure so that one run reports every
    // array that shares nothing.
    int failures = 0;
    for (const auto& [name, named] : tables) {
        // If the counts agree but this name is not in the header, at throws and main ends with 1.
        const Table& kept = storedTables.at(name);
        int shared = 0;
        for (const auto& [code, text] : named) {
            // Takes only the codes the engine names. With 0, 1 and 2 stored and 1, 2 and 3 from
            // the engine, two are shared, 3 is listed with "-" for the table, and 0 goes
            // unmentioned.
            const auto found = kept.find(code);
            shared += found != kept.end();
            if (found == kept.end() || found->second != text)
                std::cout << name << " " << code << ": engine " << text << ", table "
                          << (found == kept.end() ? "-" : found->second) << "\n";
        }
        // An array for which this engine names nothing passes, as there is nothing to compare.
        // Sharing is judged by code alone, so a different wording does not fail.
        if (!named.empty() && shared == 0) {
            std::cerr << "MakerNoteEnums: the engine names " << named.size() << " codes of " << name
                      << ", none of the table's\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

// Exits with 0 on success, 1 when writing or checking fails and 2 for wrong arguments, so a
// calling script can tell a bad command line from a bad header.
int main(int argc, char** argv)
{
    // Any other number of arguments gives an empty mode, which the next test turns into the usage
    // message; argv[2] is thus present whenever it is read below.
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "write" && mode != "check") {
        std::cerr << "usage: MakerNoteEnums write HEADER | MakerNoteEnums check HEADER\n";
        return 2;
    }
    // Set before the first probe: thousands of arbitrary values go to the printers, and the
    // library's own log messages would bury the output of this tool.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    try {
        if (mode == "check")
            return Check(argv[2]);
        const std::vector<NamedTable> tables = GenerateTables();
        for (const auto& [name, pairs] : tables) {
            // Stops before the file is opened, so the existing header survives. An empty array
            // could not be written anyway: C++ does not allow an array of unknown size with an
            // empty initialiser.
            if (pairs.empty()) {
                std::cerr << "MakerNoteEnums: the engine names no code of " << name << "\n";
                return 1;
            }
        }
        // Opening truncates the file, so it waits until every table has been generated; an
        // exception during probing leaves the old header in place. Binary mode makes the bytes the
        // same on every platform.
        std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
        file << HeaderText(tables);
        // A file that could not be opened leaves the stream in a failed state and gives 1.
        return file.good() ? 0 : 1;
    } catch (const std::exception& error) {
        // Exiv2's errors derive from std::exception, so they arrive here together with those of
        // the standard library, such as the failed lookup in Check.
        std::cerr << "MakerNoteEnums: " << error.what() << "\n";
        return 1;
    }
}
