// Fujifilm (18).
#include "registry/MakerNoteRows.h"
#include "registry/MakerNoteEnums.h"

namespace TAVLib {

// Rows for group 18 of the maker-note tables. The header's extern declaration gives this constexpr
// array external linkage; without that include it would be private to this source and the group
// table could not link to it. Adding a row therefore also means raising the bound there, from 30
// to 31 for one more. Fields are positional, so the three zeros stand for the flags and the two
// size bounds and must stay in front of a value list. Such lists appear only on Short rows, while
// Quality is text and has none.
constexpr TavTagRow kFujifilmRows[] = {
    {0x0000, "Version", TavTypeUndefined},
    {0x0010, "SerialNumber", TavTypeAscii},
    {0x1000, "Quality", TavTypeAscii},
    {0x1001, "Sharpness", TavTypeShort, 0, 0, 0, kFujifilmSharpness},
    {0x1002, "WhiteBalance", TavTypeShort, 0, 0, 0, kFujifilmWhiteBalance},
    {0x1003, "Color", TavTypeShort, 0, 0, 0, kFujifilmColor},
    {0x1004, "Tone", TavTypeShort, 0, 0, 0, kFujifilmTone},
    {0x1010, "FlashMode", TavTypeShort, 0, 0, 0, kFujifilmFlashMode},
    {0x1011, "FlashStrength", TavTypeSRational},
    {0x1020, "Macro", TavTypeShort, 0, 0, 0, kFujifilmMacro},
    {0x1021, "FocusMode", TavTypeShort, 0, 0, 0, kFujifilmFocusMode},
    {0x1030, "SlowSync", TavTypeShort, 0, 0, 0, kFujifilmSlowSync},
    {0x1031, "PictureMode", TavTypeShort, 0, 0, 0, kFujifilmPictureMode},
    {0x1100, "Continuous", TavTypeShort, 0, 0, 0, kFujifilmContinuous},
    {0x1101, "SequenceNumber", TavTypeShort},
    {0x1210, "FinePixColor", TavTypeShort, 0, 0, 0, kFujifilmFinePixColor},
    {0x1300, "BlurWarning", TavTypeShort, 0, 0, 0, kFujifilmBlurWarning},
    {0x1301, "FocusWarning", TavTypeShort, 0, 0, 0, kFujifilmFocusWarning},
    {0x1302, "ExposureWarning", TavTypeShort, 0, 0, 0, kFujifilmExposureWarning},
    {0x1400, "DynamicRange", TavTypeShort, 0, 0, 0, kFujifilmDynamicRange},
    {0x1401, "FilmMode", TavTypeShort, 0, 0, 0, kFujifilmFilmMode},
    {0x1402, "DynamicRangeSetting", TavTypeShort, 0, 0, 0, kFujifilmDynamicRangeSetting},
    {0x1403, "DevelopmentDynamicRange", TavTypeShort},
    {0x1404, "MinFocalLength", TavTypeRational},
    {0x1405, "MaxFocalLength", TavTypeRational},
    {0x1406, "MaxApertureAtMinFocal", TavTypeRational},
    {0x1407, "MaxApertureAtMaxFocal", TavTypeRational},
    {0x8000, "FileSource", TavTypeAscii},
    {0x8002, "OrderNumber", TavTypeLong},
    {0x8003, "FrameNumber", TavTypeShort},
};

} // namespace TAVLib
