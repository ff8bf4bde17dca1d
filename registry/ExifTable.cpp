/*
 * Builds the EXIF part of the tag tree from constant tables that give each tag its number, name,
 * type, flags, counts, enumeration and formatters. AddExifTags puts the Exif family under the
 * root, adds the leading groups, the makers' notes and the remaining groups, and last lets the
 * engine's rows complete them. The thumbnail rows are copied from the image rows while compiling,
 * so the two cannot drift apart. Groups without rows here, such as SubImage1, rely on that
 * completion. A tag listed here keeps its row when the engine has one with the same number or
 * name.
 */
#include "registry/BuiltinTables.h"
#include "registry/EngineExifGroups.h"
#include "registry/ExifFormatters.h"
#include "registry/TagTable.h"

#include <array>

namespace TAVLib {

namespace {

// Image (IFD0).

constexpr TavEnumPair kCompression[] = {
    {1, "Uncompressed"},     {2, "CCITT 1D"},       {3, "T4/Group 3 Fax"},   {4, "T6/Group 4 Fax"},
    {5, "LZW"},              {6, "JPEG (old-style)"}, {7, "JPEG"},           {8, "Adobe Deflate"},
    {9, "JBIG B&W"},         {10, "JBIG Color"},    {32766, "Next"},         {32771, "CCIRLEW"},
    {32773, "PackBits"},     {32809, "Thunderscan"}, {32895, "IT8CTPAD"},    {32896, "IT8LW"},
    {32897, "IT8MP"},        {32898, "IT8BL"},      {32908, "PixarFilm"},    {32909, "PixarLog"},
    {32946, "Deflate"},      {32947, "DCS"},        {34661, "JBIG"},         {34676, "SGILog"},
    {34677, "SGILog24"},     {34712, "JPEG 2000"},  {34713, "Nikon NEF Compressed"},
};

// The codes are not continuous, so they cannot be taken as positions in the list. Code 32803 marks
// raw sensor data, whose colour layout the CFARepeatPatternDim and CFAPattern rows below describe.
constexpr TavEnumPair kPhotometricInterpretation[] = {
    {0, "WhiteIsZero"},         {1, "BlackIsZero"},    {2, "RGB"},           {3, "RGB Palette"},
    {4, "Transparency Mask"},   {5, "CMYK"},           {6, "YCbCr"},         {8, "CIELab"},
    {9, "ICCLab"},              {10, "ITULab"},        {32803, "Color Filter Array"},
    {32844, "Pixar LogL"},      {32845, "Pixar LogLuv"}, {34892, "Linear Raw"},
};

// The text names the turn needed to view the image upright. Codes 5 to 8 include a quarter turn,
// so width and height change places: with code 6, 4000 x 3000 stored pixels show as 3000 x 4000.
constexpr TavEnumPair kOrientation[] = {
    {1, "Horizontal (normal)"},
    {2, "Mirror horizontal"},
    {3, "Rotate 180"},
    {4, "Mirror vertical"},
    {5, "Mirror horizontal and rotate 270 CW"},
    {6, "Rotate 90 CW"},
    {7, "Mirror horizontal and rotate 90 CW"},
    {8, "Rotate 270 CW"},
};

// With 1 the samples of a pixel lie together (RGBRGB); with 2 each component fills a plane of its
// own (RRGGBB).
constexpr TavEnumPair kPlanarConfiguration[] = {{1, "chunky"}, {2, "planar"}};

// Also the unit of the focal-plane resolution.
constexpr TavEnumPair kResolutionUnit[] = {{1, "no unit"}, {2, "inches"}, {3, "cm"}, {4, "mm"}, {5, "um"}};

// Each key packs the two subsampling factors as horizontal * 256 + vertical: 4:2:0 is 2 * 256 + 2
// = 514 and 4:1:1 is 4 * 256 + 1 = 1025. A new pair needs a key built in the same way.
constexpr TavEnumPair kYCbCrSubSampling[] = {
    {257, "YCbCr4:4:4"}, {258, "YCbCr4:4:0"}, {513, "YCbCr4:2:2"},
    {514, "YCbCr4:2:0"}, {1025, "YCbCr4:1:1"}, {1026, "YCbCr4:1:0"},
};

constexpr TavEnumPair kYCbCrPositioning[] = {{1, "centered"}, {2, "co-sited"}};

// The fields stand in the order number, name, type, flags, minimum count, maximum count,
// enumeration, formatters, description; those left out at the end take their defaults. Rows that
// describe the file's own layout, such as StripOffsets and ExifIFD, carry TagInternal. These rows
// serve more than IFD0: the thumbnail table copies some by number, and sub-image groups that share
// the engine's image list get copies of them, so a change here shows there too. Numbers and names
// must each stay unique within the group.
constexpr TavTagRow kImageRows[] = {
    {0x000b, "ProcessingSoftware", TavTypeAscii},
    {0x00fe, "NewSubfileType", TavTypeShort},
    {0x0100, "ImageWidth", TavTypeLong},
    {0x0101, "ImageLength", TavTypeLong},
    {0x0102, "BitsPerSample", TavTypeShort},
    {0x0103, "Compression", TavTypeShort, 0, 0, 0, kCompression},
    {0x0106, "PhotometricInterpretation", TavTypeShort, 0, 0, 0, kPhotometricInterpretation},
    {0x010a, "FillOrder", TavTypeShort},
    {0x010d, "DocumentName", TavTypeAscii},
    {0x010e, "Description", TavTypeAscii},
    {0x010f, "Make", TavTypeAscii},
    {0x0110, "Model", TavTypeAscii},
    {0x0111, "StripOffsets", TavTypeLong, TagInternal},
    {0x0112, "Orientation", TavTypeShort, 0, 0, 0, kOrientation},
    {0x0115, "SamplesPerPixel", TavTypeShort, TagReadOnly},
    // One number: a minimum count of 8 would pad every entered value with seven zeros.
    {0x0116, "RowsPerStrip", TavTypeLong},
    {0x0117, "StripByteCounts", TavTypeLong, TagInternal},
    {0x011a, "XResolution", TavTypeRational},
    {0x011b, "YResolution", TavTypeRational},
    {0x011c, "PlanarConfiguration", TavTypeShort, 0, 0, 0, kPlanarConfiguration},
    {0x0128, "ResolutionUnit", TavTypeShort, 0, 0, 0, kResolutionUnit},
    {0x012d, "TransferFunction", TavTypeShort},
    {0x0131, "Software", TavTypeAscii},
    {0x0132, "DateTime", TavTypeAscii},
    {0x013c, "HostComputer", TavTypeAscii},
    {0x013b, "Artist", TavTypeAscii},
    {0x013e, "WhitePoint", TavTypeRational},
    {0x013f, "PrimaryChromaticities", TavTypeRational},
    {0x0142, "TileWidth", TavTypeShort},
    {0x0143, "TileLength", TavTypeShort},
    {0x0144, "TileOffsets", TavTypeShort},
    {0x0145, "TileByteCounts", TavTypeShort},
    {0x014a, "SubIFD", TavTypeLong, TagInternal},
    {0x0156, "TransferRange", TavTypeShort},
    {0x0200, "JPEGProc", TavTypeLong},
    {0x0201, "JPEGInterchangeFormat", TavTypeLong, TagInternal},
    {0x0202, "JPEGInterchangeFormatLength", TavTypeLong, TagInternal},
    {0x0211, "YCbCrCoefficients", TavTypeRational},
    {0x0212, "YCbCrSubSampling", TavTypeShort, 0, 0, 0, kYCbCrSubSampling},
    {0x0213, "YCbCrPositioning", TavTypeShort, 0, 0, 0, kYCbCrPositioning},
    {0x0214, "ReferenceBlackWhite", TavTypeRational},
    {0x02bc, "XMLPacket", TavTypeByte},
    {0x4746, "Rating", TavTypeShort},
    {0x4749, "RatingPercent", TavTypeShort},
    {0x828d, "CFARepeatPatternDim", TavTypeShort},
    {0x828e, "CFAPattern", TavTypeByte},
    {0x828f, "BatteryLevel", TavTypeRational},
    {0x8298, "Copyright", TavTypeAscii},
    {0x83bb, "IPTC-NAA", TavTypeUndefined},
    {0x8649, "PhotoshopSettings", TavTypeUndefined},
    {0x8769, "ExifIFD", TavTypeLong, TagInternal},
    {0x8773, "ICC_Profile", TavTypeUndefined},
    {0x8825, "GpsIFD", TavTypeLong, TagInternal},
    {0xc4a5, "PrintIM", TavTypeUndefined, TagInternal},
    {0x9216, "TIFFEPStandardID", TavTypeByte},
    {0x9c9b, "WindowTitle", TavTypeByte, 0, 0, 0, {}, nullptr, "Title tag used by Windows, encoded in UCS2."},
    {0x9c9c, "WindowsComment", TavTypeByte, 0, 0, 0, {}, nullptr, "Comment tag used by Windows, encoded in UCS2."},
    {0x9c9d, "WindowsAuthor", TavTypeByte, 0, 0, 0, {}, nullptr, "Author tag used by Windows, encoded in UCS2."},
    {0x9c9e, "WindowsKeywords", TavTypeByte, 0, 0, 0, {}, nullptr, "Keywords tag used by Windows, encoded in UCS2."},
    {0x9c9f, "WindowsSubject", TavTypeByte, 0, 0, 0, {}, nullptr, "Subject tag used by Windows, encoded in UCS2."},
    {0xc612, "DNGVersion", TavTypeByte},
    {0xc613, "DNGBackwardVersion", TavTypeByte},
    {0xc614, "UniqueCameraModel", TavTypeAscii},
    {0xc615, "LocalizedCameraModel", TavTypeByte},
    {0xc616, "CFAPlaneColor", TavTypeByte},
    {0xc617, "CFALayout", TavTypeShort},
    {0xc618, "LinearizationTable", TavTypeShort},
    {0xc619, "BlackLevelRepeatDim", TavTypeShort},
    {0xc61a, "BlackLevel", TavTypeRational},
    {0xc61b, "BlackLevelDeltaH", TavTypeRational},
    {0xc61c, "BlackLevelDeltaV", TavTypeRational},
    {0xc61d, "WhiteLevel", TavTypeShort},
    {0xc61e, "DefaultScale", TavTypeRational},
    {0xc61f, "DefaultCropOrigin", TavTypeShort},
    {0xc620, "DefaultCropSize", TavTypeShort},
    {0xc621, "ColorMatrix1", TavTypeSRational},
    {0xc622, "ColorMatrix2", TavTypeSRational},
    {0xc624, "CameraCalibration2", TavTypeSRational},
    {0xc623, "CameraCalibration1", TavTypeSRational},
    {0xc625, "ReductionMatrix1", TavTypeSRational},
    {0xc626, "ReductionMatrix2", TavTypeSRational},
    {0xc627, "AnalogBalance", TavTypeRational},
    {0xc628, "AsShotNeutral", TavTypeShort},
    {0xc629, "AsShotWhiteXY", TavTypeRational},
    {0xc62a, "BaselineExposure", TavTypeSRational},
    {0xc62b, "BaselineNoise", TavTypeRational},
    {0xc62c, "BaselineSharpness", TavTypeRational},
    {0xc62d, "BayerGreenSplit", TavTypeLong},
    {0xc62e, "LinearResponseLimit", TavTypeRational},
    {0xc62f, "CameraSerialNumber", TavTypeAscii},
    {0xc630, "LensInfo", TavTypeRational},
    {0xc631, "ChromaBlurRadius", TavTypeRational},
    {0xc632, "AntiAliasStrength", TavTypeRational},
    {0xc633, "ShadowScale", TavTypeSRational},
    {0xc634, "DNGPrivateData", TavTypeByte},
    {0xc635, "MakerNoteSafety", TavTypeShort},
    {0xc65a, "CalibrationIlluminant1", TavTypeShort},
    {0xc65b, "CalibrationIlluminant2", TavTypeShort},
    {0xc65c, "BestQualityScale", TavTypeRational},
    {0xc65d, "RawDataUniqueID", TavTypeByte},
    {0xc68b, "OriginalRawFileName", TavTypeByte},
    {0xc68c, "OriginalRawFileData", TavTypeUndefined},
    {0xc68d, "ActiveArea", TavTypeShort},
    {0xc68e, "MaskedAreas", TavTypeShort},
    {0xc68f, "AsShotICCProfile", TavTypeUndefined},
    {0xc690, "AsShotPreProfileMatrix", TavTypeSRational},
    {0xc691, "CurrentICCProfile", TavTypeUndefined},
    {0xc692, "CurrentPreProfileMatrix", TavTypeSRational},
};

// Photo (the EXIF sub-directory).

constexpr TavEnumPair kExposureProgram[] = {
    {0, "Not defined"},       {1, "Manual"},           {2, "Normal program"},
    {3, "Aperture priority"}, {4, "Shutter priority"}, {5, "Creative (Slow speed)"},
    {6, "Action (High speed)"}, {7, "Portrait"},       {8, "Landscape"},
};

constexpr TavEnumPair kMeteringMode[] = {
    {1, "Average"},       {2, "CenterWeightedAverage"}, {3, "Spot"},   {4, "Multispot"},
    {5, "Multi-segment"}, {6, "Partial"},               {255, "Other"},
};

// The figures after D, N, W and WW are colour temperatures in kelvin. The list serves LightSource
// only; the CalibrationIlluminant rows of the Image group have no enumeration and stay plain
// numbers.
constexpr TavEnumPair kLightSource[] = {
    {0, "Auto"},
    {1, "Daylight"},
    {2, "Fluorescent"},
    {3, "Tungsten (incandescent light)"},
    {4, "Flash"},
    {9, "Fine weather"},
    {10, "Cloudy weather"},
    {11, "Shade"},
    {12, "Daylight fluorescent (D 5700 - 7100K)"},
    {13, "Day white fluorescent (N 4600 - 5400K)"},
    {14, "Cool white fluorescent (W 3900 - 4500K)"},
    {15, "White fluorescent (WW 3200 - 3700K)"},
    {17, "Standard light A"},
    {18, "Standard light B"},
    {19, "Standard light C"},
    {20, "D55"},
    {21, "D65"},
    {22, "D75"},
    {23, "D50"},
    {24, "ISO studio tungsten"},
    {255, "other light source"},
};

// Each code is a sum of bit fields: 1 for fired, 4 or 6 for return not detected or detected, 8, 16
// or 24 for the mode on, off or auto, 32 for no flash function and 64 for red-eye reduction. So 93
// = 64 + 24 + 4 + 1 is auto, fired, red-eye reduction, return not detected. The rows hold whole
// sums, not bits, so a combination needs a row of its own to be named.
constexpr TavEnumPair kFlash[] = {
    {0, "No Flash"},
    {1, "Fired"},
    {5, "Fired, Return not detected"},
    {7, "Fired, Return detected"},
    {9, "On"},
    {13, "On, Return not detected"},
    {15, "On, Return detected"},
    {16, "Off"},
    {24, "Auto, Did not fire"},
    {25, "Auto, Fired"},
    {29, "Auto, Fired, Return not detected"},
    {31, "Auto, Fired, Return detected"},
    {32, "No flash function"},
    {65, "Fired, Red-eye reduction"},
    {69, "Fired, Red-eye reduction, Return not detected"},
    {71, "Fired, Red-eye reduction, Return detected"},
    {73, "On, Red-eye reduction"},
    {77, "On, Red-eye reduction, Return not detected"},
    {79, "On, Red-eye reduction, Return detected"},
    {89, "Auto, Fired, Red-eye reduction"},
    {93, "Auto, Fired, Red-eye reduction, Return not detected"},
    {95, "Auto, Fired, Red-eye reduction, Return detected"},
};

constexpr TavEnumPair kColorSpace[] = {{1, "sRGB"}, {2, "Adobe RGB"}, {65535, "Uncalibrated"}};

constexpr TavEnumPair kSensingMethod[] = {
    {1, "Not defined"},
    {2, "One-chip color area sensor"},
    {3, "Two-chip color area sensor"},
    {4, "Three-chip color area sensor"},
    {5, "Color sequential area sensor"},
    {7, "Trilinear sensor"},
    {8, "Color sequential linear sensor"},
};

// FileSource and SceneType have the undefined type, and their keys are byte values: 3 means the
// byte 3, not the character '3', whose code is 51.
constexpr TavEnumPair kFileSource[] = {{3, "DSC"}};
constexpr TavEnumPair kSceneType[] = {{1, "Directly photographed"}};
constexpr TavEnumPair kCustomRendered[] = {{0, "Normal process"}, {1, "Custom process"}};
constexpr TavEnumPair kExposureMode[] = {{0, "Auto exposure"}, {1, "Manual exposure"}, {2, "Auto bracket"}};
constexpr TavEnumPair kWhiteBalance[] = {{0, "Auto"}, {1, "Manual"}};
constexpr TavEnumPair kSceneCaptureType[] = {{0, "Standard"}, {1, "Landscape"}, {2, "Portrait"}, {3, "Night scene"}};
// The code holds both direction and strength: 1 and 2 raise the gain, 3 and 4 lower it, and the
// even ones are the strong steps.
constexpr TavEnumPair kGainControl[] = {
    {0, "None"}, {1, "Low gain up"}, {2, "High gain up"}, {3, "Low gain down"}, {4, "High gain down"},
};
// Contrast and sharpness.
constexpr TavEnumPair kSoftHard[] = {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}};
// Kept apart from kSoftHard although the codes are the same: 1 and 2 are low and high here, soft
// and hard there.
constexpr TavEnumPair kSaturation[] = {{0, "Normal"}, {1, "Low"}, {2, "High"}};

constexpr TavTagRow kPhotoRows[] = {
    {0x829a, "ExposureTime", TavTypeRational, 0, 0, 0, {}, &kExposureTimeFormat},
    {0x829d, "FNumber", TavTypeRational, 0, 0, 0, {}, &kFNumberFormat},
    {0x8822, "ExposureProgram", TavTypeShort, 0, 0, 0, kExposureProgram},
    {0x8824, "SpectralSensitivity", TavTypeAscii},
    {0x8827, "ISOSpeedRatings", TavTypeShort},
    {0x8828, "OECF", TavTypeUndefined},
    {0x9000, "ExifVersion", TavTypeUndefined, 0, 0, 0, {}, &kVersionBytesFormat},
    {0x9003, "DateTimeOriginal", TavTypeAscii},
    {0x9004, "DateTimeDigitized", TavTypeAscii},
    {0x9101, "ComponentsConfiguration", TavTypeUndefined, 0, 0, 0, {}, &kComponentsFormat},
    {0x9102, "CompressedBitsPerPixel", TavTypeRational},
    {0x9201, "ShutterSpeed", TavTypeSRational, 0, 0, 0, {}, &kApexShutterSpeedFormat},
    {0x9202, "Aperture", TavTypeRational, 0, 0, 0, {}, &kApexApertureFormat},
    {0x9203, "Brightness", TavTypeSRational},
    {0x9204, "ExposureBias", TavTypeSRational, 0, 0, 0, {}, &kExposureBiasFormat},
    {0x9205, "MaxAperture", TavTypeRational, 0, 0, 0, {}, &kApexApertureFormat},
    {0x9206, "SubjectDistance", TavTypeRational},
    {0x9207, "MeteringMode", TavTypeShort, 0, 0, 0, kMeteringMode},
    {0x9208, "LightSource", TavTypeShort, 0, 0, 0, kLightSource},
    {0x9209, "Flash", TavTypeShort, 0, 0, 0, kFlash},
    {0x920a, "FocalLength", TavTypeRational, 0, 0, 0, {}, &kFocalLengthFormat},
    {0x9214, "SubjectArea", TavTypeShort},
    {0x927c, "MakerNote", TavTypeUndefined, TagInternal},
    {0x9286, "UserComment", TavTypeUndefined},
    {0x9290, "SubSecTime", TavTypeAscii},
    {0x9291, "SubSecTimeOriginal", TavTypeAscii},
    {0x9292, "SubSecTimeDigitized", TavTypeAscii},
    {0xa000, "FlashpixVersion", TavTypeUndefined, 0, 0, 0, {}, &kVersionBytesFormat},
    {0xa001, "ColorSpace", TavTypeShort, 0, 0, 0, kColorSpace},
    {0xa002, "PixelXDimension", TavTypeLong},
    {0xa003, "PixelYDimension", TavTypeLong},
    {0xa004, "RelatedSoundFile", TavTypeAscii},
    {0xa005, "IopIFD", TavTypeLong, TagInternal},
    {0xa20b, "FlashEnergy", TavTypeRational},
    {0xa20c, "SpatialFrequencyResponse", TavTypeUndefined},
    {0xa20e, "FocalPlaneXResolution", TavTypeRational},
    {0xa20f, "FocalPlaneYResolution", TavTypeRational},
    {0xa210, "FocalPlaneResolutionUnit", TavTypeShort, 0, 0, 0, kResolutionUnit},
    {0xa214, "SubjectLocation", TavTypeShort},
    {0xa215, "ExposureIndex", TavTypeRational},
    {0xa217, "SensingMethod", TavTypeShort, 0, 0, 0, kSensingMethod},
    {0xa300, "FileSource", TavTypeUndefined, 0, 0, 0, kFileSource},
    {0xa301, "SceneType", TavTypeUndefined, 0, 0, 0, kSceneType},
    {0xa302, "CFAPattern", TavTypeUndefined},
    {0xa401, "CustomRendered", TavTypeShort, 0, 1, 1, kCustomRendered},
    {0xa402, "ExposureMode", TavTypeShort, 0, 1, 1, kExposureMode},
    {0xa403, "WhiteBalance", TavTypeShort, 0, 1, 1, kWhiteBalance},
    {0xa404, "DigitalZoomRatio", TavTypeRational, 0, 1, 1},
    {0xa405, "FocalLengthIn35mmFilm", TavTypeShort, 0, 1, 1},
    {0xa406, "SceneCaptureType", TavTypeShort, 0, 1, 1, kSceneCaptureType},
    {0xa407, "GainControl", TavTypeShort, 0, 1, 1, kGainControl},
    {0xa408, "Contrast", TavTypeShort, 0, 1, 1, kSoftHard},
    {0xa409, "Saturation", TavTypeShort, 0, 1, 1, kSaturation},
    {0xa40a, "Sharpness", TavTypeShort, 0, 1, 1, kSoftHard},
    {0xa40b, "DeviceSettingDescription", TavTypeUndefined},
    {0xa40c, "SubjectDistanceRange", TavTypeShort},
    {0xa420, "ImageUniqueID", TavTypeAscii},
};

// Iop (interoperability).

constexpr TavTagRow kIopRows[] = {
    {0x0001, "InteroperabilityIndex", TavTypeAscii},
    {0x0002, "InteroperabilityVersion", TavTypeUndefined, 0, 0, 0, {}, &kVersionBytesFormat},
    {0x1000, "RelatedImageFileFormat", TavTypeAscii},
    {0x1001, "RelatedImageWidth", TavTypeLong},
    {0x1002, "RelatedImageLength", TavTypeLong},
};

// Gps. The references are ASCII letters, enumerated by character code.

constexpr TavEnumPair kLatitudeRef[] = {{'N', "North latitude"}, {'S', "South latitude"}};
// The keys are character codes: 'E' is 69 and 'W' is 87. LongitudeRef and DestLongitudeRef share
// the list.
constexpr TavEnumPair kLongitudeRef[] = {{'E', "East longitude"}, {'W', "West longitude"}};
// Unlike the other references this one is a byte, so its keys are the numbers 0 and 1, not
// letters. Altitude is an unsigned fraction and its sign is given here: 1 with 35.00 m means 35 m
// below sea level.
constexpr TavEnumPair kAltitudeRef[] = {{0, "Above sea level"}, {1, "Below sea level"}};
constexpr TavEnumPair kGpsStatus[] = {{'A', "Measurement in progress"}, {'V', "Measurement Interoperability"}};
// The keys are digits as characters: '2' is 50 and '3' is 51. The numbers 2 and 3 would not match
// the stored text.
constexpr TavEnumPair kMeasureMode[] = {{'2', "2-dimensional measurement"}, {'3', "3-dimensional measurement"}};
// Speed and destination distance share the speed units.
constexpr TavEnumPair kSpeedRef[] = {{'K', "Kilometers per hour"}, {'M', "Miles per hour"}, {'N', "Knots"}};
// Serves TrackRef, ImgDirectionRef and DestBearingRef. It must stay apart from kSpeedRef, where
// 'M' means miles per hour.
constexpr TavEnumPair kDirectionRef[] = {{'T', "True direction"}, {'M', "Magnetic direction"}};

// Equal minimum and maximum counts fix the number of elements. Text counts include the closing
// null: LatitudeRef is one letter plus null, so 2, and DateStamp is YYYY:MM:DD plus null, so 11.
// Latitude and Longitude take 3 rationals for degrees, minutes and seconds. TimeStamp takes 3 for
// hours, minutes and seconds, and VersionID takes 4 bytes; their formatters refuse any other
// count. Number 0 is a real tag here, so it cannot serve as a mark for no tag.
constexpr TavTagRow kGpsRows[] = {
    {0x0000, "VersionID", TavTypeByte, 0, 4, 4, {}, &kGpsVersionFormat},
    {0x0001, "LatitudeRef", TavTypeAscii, 0, 2, 2, kLatitudeRef},
    {0x0002, "Latitude", TavTypeRational, 0, 3, 3},
    {0x0003, "LongitudeRef", TavTypeAscii, 0, 2, 2, kLongitudeRef},
    {0x0004, "Longitude", TavTypeRational, 0, 3, 3},
    {0x0005, "AltitudeRef", TavTypeByte, 0, 1, 1, kAltitudeRef},
    {0x0006, "Altitude", TavTypeRational, 0, 1, 1, {}, &kAltitudeFormat},
    {0x0007, "TimeStamp", TavTypeRational, 0, 3, 3, {}, &kTimeOfDayFormat},
    {0x0008, "Satellites", TavTypeAscii},
    {0x0009, "Status", TavTypeAscii, 0, 0, 0, kGpsStatus},
    {0x000a, "MeasureMode", TavTypeAscii, 0, 0, 0, kMeasureMode},
    {0x000b, "DOP", TavTypeRational},
    {0x000c, "SpeedRef", TavTypeAscii, 0, 0, 0, kSpeedRef},
    {0x000d, "Speed", TavTypeRational},
    {0x000e, "TrackRef", TavTypeAscii, 0, 0, 0, kDirectionRef},
    {0x000f, "Track", TavTypeRational},
    {0x0010, "ImgDirectionRef", TavTypeAscii, 0, 0, 0, kDirectionRef},
    {0x0011, "ImgDirection", TavTypeRational},
    {0x0012, "MapDatum", TavTypeAscii},
    {0x0013, "DestLatitudeRef", TavTypeAscii, 0, 0, 0, kLatitudeRef},
    {0x0014, "DestLatitude", TavTypeRational, 0, 3, 3},
    {0x0015, "DestLongitudeRef", TavTypeAscii, 0, 0, 0, kLongitudeRef},
    {0x0016, "DestLongitude", TavTypeRational, 0, 3, 3},
    {0x0017, "DestBearingRef", TavTypeAscii, 0, 0, 0, kDirectionRef},
    {0x0018, "DestBearing", TavTypeRational},
    {0x0019, "DestDistanceRef", TavTypeAscii, 0, 0, 0, kSpeedRef},
    {0x001a, "DestDistance", TavTypeRational},
    {0x001b, "ProcessingMethod", TavTypeUndefined},
    {0x001c, "AreaInformation", TavTypeUndefined},
    {0x001d, "DateStamp", TavTypeAscii, 0, 11, 11},
    {0x001e, "Differential", TavTypeShort, 0, 1, 1},
};

// Thumbnail (IFD1): copies of Image rows, without their descriptions.

constexpr uint16_t kThumbnailNumbers[] = {
    0x00fe, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x010e, 0x010f, 0x0110, 0x0111, 0x0112, 0x0115, 0x0116,
    0x0117, 0x011a, 0x011b, 0x011c, 0x0128, 0x012d, 0x0131, 0x0132, 0x013b, 0x013e, 0x013f, 0x014a, 0x0201,
    0x0202, 0x0211, 0x0212, 0x0213, 0x0214, 0x8298, 0x83bb, 0x8649, 0x8769, 0x8773, 0x8825, 0xc4a5,
};

// Finds an Image row by number and hands back a copy without its description. The loop takes each
// row by value, which lets the field be cleared while kImageRows, a constant, keeps its own text.
constexpr TavTagRow ImageRowWithoutDescription(uint16_t number)
{
    for (TavTagRow row : kImageRows) {
        if (row.number == number) {
            row.description = nullptr;
            return row;
        }
    }
    // A throw is not allowed in a constant expression, so a number in kThumbnailNumbers that
    // kImageRows lacks stops the build instead of failing at run time.
    throw "no Image row with this number";
}

// Builds one row per number, in the order of kThumbnailNumbers. The array takes its size from that
// list, so adding a number there is enough to add a row.
constexpr auto MakeThumbnailRows()
{
    std::array<TavTagRow, std::size(kThumbnailNumbers)> rows{};
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = ImageRowWithoutDescription(kThumbnailNumbers[i]);
    return rows;
}

// The array lives as long as the program, which the group table below relies on. Enumerations come
// along with the copied rows: Orientation has the same eight texts here as in the Image group.
constexpr auto kThumbnailRows = MakeThumbnailRows();

// MakerNote: where the maker's note sat in the file, as the engine reports it.

constexpr TavTagRow kMakerNoteRows[] = {
    {0x0001, "Offset", TavTypeLong, TagReadOnly},
    {0x0002, "ByteOrder", TavTypeAscii, TagReadOnly},
};

// The groups before the makers' notes, then those after them.
constexpr TavGroupTable kStandardGroups[] = {
    {1, "Image", kImageRows},          {2, "Photo", kPhotoRows},        {4, "Iop", kIopRows},
    {3, "Gps", kGpsRows},              {5, "Thumbnail", kThumbnailRows}, {11, "MakerNote", kMakerNoteRows},
    {6, "Image2", {}},                 {7, "SubImage1", {}},            {8, "SubImage2", {}},
    {9, "SubImage3", {}},              {10, "SubImage4", {}},
};
// Counts Image, Photo, Iop, Gps and Thumbnail, the first entries of kStandardGroups; the makers'
// notes go between them and MakerNote. A group put among these entries must raise the number, or
// Thumbnail would slip behind the makers' notes.
constexpr size_t kLeadingGroupCount = 5;

} // namespace

std::span<const TavGroupTable> StandardExifGroupTables() { return kStandardGroups; }

void AddExifTags(CTagsRegistryServer& registry)
{
    // Whatever container an earlier builder left current, the Exif family must hang directly under
    // the root.
    registry.SetCurrentContainer(registry.GetRoot());
    CTagsRegNodeContainer* exif = registry.AddContainer(TagFamilyExif, "Exif", "EXIF metadata");
    registry.PushContainer(exif);
    // These three calls set the order of the groups: 1, 2, 4, 3 and 5 first, then the makers'
    // notes, then 11 and 6 to 10.
    AddGroupTables(registry, StandardExifGroupTables().first(kLeadingGroupCount));
    AddGroupTables(registry, MakerNoteGroupTables());
    AddGroupTables(registry, StandardExifGroupTables().subspan(kLeadingGroupCount));
    // Must come after all the tables, as it walks the groups already under exif to mark them for
    // completion; a group added later would keep only its own rows. It must also come before
    // PopContainer, since it adds the engine's further groups, numbered from 51, without naming a
    // parent.
    AddEngineExifGroups(registry, *exif);
    // Pairs with PushContainer, so that the next builder does not start inside Exif.
    registry.PopContainer();
}

} // namespace TAVLib
