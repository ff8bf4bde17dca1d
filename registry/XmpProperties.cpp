/*
 * Holds the fixed XMP namespace and property tables and translates between names and numbers in
 * both directions. A namespace index counts from 1 and a property number from 0, and both follow
 * table positions, so number-to-name lookups index the arrays directly while name-to-number
 * lookups scan them. A compile-time check guards this numbering. XmpNamespacePrefix doubles as the
 * range check that the property functions make before they touch a table. The data is constant and
 * static, so returned pointers and spans stay valid for the whole run and reads need no lock.
 */
#include "registry/XmpProperties.h"

#include "core/TavVar.h"

#include <algorithm>

namespace TAVLib {

namespace {

// Short forms for the last column of the rows: a property held as one text, or one held as an
// array.
constexpr uint8_t kText = TavTypeXmpText;
constexpr uint8_t kArray = TavTypeXmpArray;

// Columns are number, property name, title and value type. Numbers follow the row position, so a
// new property goes at the end: placed before "coverage" it would push that property from 1 to 2
// and change the meaning of stored ids. Only coverage, identifier and source are single texts
// here. With family 4 and index 1, MakeTagId packs "title" as 0x0401000D.
constexpr TavXmpRow kDcRows[] = {
    {0, "contributor", "Contributor", kArray},
    {1, "coverage", "Coverage", kText},
    {2, "creator", "Creator", kArray},
    {3, "date", "Date", kArray},
    {4, "description", "Description", kArray},
    {5, "format", "Format", kArray},
    {6, "identifier", "Identifier", kText},
    {7, "language", "Language", kArray},
    {8, "publisher", "Publisher", kArray},
    {9, "relation", "Relation", kArray},
    {10, "rights", "Rights", kArray},
    {11, "source", "Source", kText},
    {12, "subject", "Subject", kArray},
    {13, "title", "Title", kArray},
    {14, "type", "Type", kArray},
};

// "Identifier" is an array with number 4 here, while "identifier" in dc is a text with number 6;
// names are compared with their case and only within one namespace. The Thumbnails row has to stay
// even without a title, because the numbering check rejects a gap, and both lookups still map it
// to 10 and back.
constexpr TavXmpRow kXmpRows[] = {
    {0, "Advisory", "Advisory", kArray},
    {1, "BaseURL", "Base URL", kText},
    {2, "CreateDate", "Create Date", kText},
    {3, "CreatorTool", "Creator Tool", kText},
    {4, "Identifier", "Identifier", kArray},
    {5, "Label", "Label", kText},
    {6, "MetadataDate", "Metadata Date", kText},
    {7, "ModifyDate", "Modify Date", kText},
    {8, "Nickname", "Nickname", kText},
    {9, "Rating", "Rating", kText},
    // The thumbnail array is numbered but has no tag of its own.
    {10, "Thumbnails", nullptr, TavTypeInvalid},
};

// Owner and UsageTerms are the arrays of this namespace. Code that chooses how to store a property
// has to go by the type column, since the name gives no hint.
constexpr TavXmpRow kXmpRightsRows[] = {
    {0, "Certificate", "Certificate", kText},
    {1, "Marked", "Marked", kText},
    {2, "Owner", "Owner", kArray},
    {3, "UsageTerms", "Usage Terms", kArray},
    {4, "WebStatement", "Web Statement", kText},
};

// All sixteen rows are single texts. The order is by character code, which puts capitals before
// small letters: "ManageUI" comes before "ManagedFrom".
constexpr TavXmpRow kXmpMMRows[] = {
    {0, "DerivedFrom", "Derived From", kText},
    {1, "DocumentID", "Document ID", kText},
    {2, "History", "History", kText},
    {3, "InstanceID", "Instance ID", kText},
    {4, "LastURL", "Last URL", kText},
    {5, "ManageTo", "Manage To", kText},
    {6, "ManageUI", "Manage UI", kText},
    {7, "ManagedFrom", "Managed From", kText},
    {8, "Manager", "Manager", kText},
    {9, "ManagerVariant", "Manager Variant", kText},
    {10, "RenditionClass", "Rendition Class", kText},
    {11, "RenditionOf", "Rendition Of", kText},
    {12, "RenditionParams", "Rendition Params", kText},
    {13, "SaveID", "Save ID", kText},
    {14, "VersionID", "Version ID", kText},
    {15, "Versions", "Versions", kText},
};

// The single property has number 0, the same result that GetXmpPropertyNumber gives for a name it
// does not find. FindXmpPropertyNumber tells the two apart.
constexpr TavXmpRow kXmpBJRows[] = {
    {0, "JobRef", "Job Reference", kText},
};

// Titles are for people and are not searched: "NPages" finds number 3, but "Number of Pages" finds
// nothing.
constexpr TavXmpRow kXmpTPgRows[] = {
    {0, "Colorants", "Colorants", kText},
    {1, "Fonts", "Fonts", kText},
    {2, "MaxPageSize", "Maximum Page Size", kText},
    {3, "NPages", "Number of Pages", kText},
    {4, "PlateNames", "Plate Names", kArray},
};

// Property names start with a small letter here, so "album" finds number 1 and "Album", which is
// only its title, does not. The names are lookup keys compared character by character, so changing
// the spelling of one changes what callers can find, whereas changing a title leaves the lookups
// alone.
constexpr TavXmpRow kXmpDMRows[] = {
    {0, "absPeakAudioFilePath", "Absolute Peak Audio File Path", kText},
    {1, "album", "Album", kText},
    {2, "altTapeName", "Alternative Tape Name", kText},
    {3, "altTimecode", "Alternative Time code", kText},
    {4, "artist", "Artist", kText},
    {5, "audioChannelType", "Audio Channel Type\t", kText},
    {6, "audioCompressor", "Audio Compressor", kText},
    {7, "audioModDate", "Audio Modified Date", kText},
    {8, "audioSampleRate", "Audio Sample Rate", kText},
    {9, "audioSampleType", "Audio Sample Type", kText},
    {10, "beatSpliceParams", "Beat Splice Parameters", kText},
    {11, "composer", "Composer", kText},
    {12, "contributedMedia", "Contributed Media", kText},
    {13, "copyright", "Copyright", kText},
    {14, "duration", "Duration", kText},
    {15, "engineer", "Engineer", kText},
    {16, "fileDataRate", "File Data Rate", kText},
    {17, "genre", "Genre", kText},
    {18, "instrument", "Instrument", kText},
    {19, "introTime", "introTime", kText},
    {20, "key", "Key", kText},
    {21, "logComment", "Log Comment", kText},
    {22, "loop", "Loop", kText},
    {23, "markers", "Markers", kText},
    {24, "metadataModDate", "Metadata Modified Date", kText},
    {25, "numberOfBeats", "Number Of Beats", kText},
    {26, "outCue", "Out Cue", kText},
    {27, "projectRef", "Project Reference", kText},
    {28, "pullDown", "Pull Down", kText},
    {29, "relativePeakAudioFilePath", "Relative Peak Audio File Path", kText},
    {30, "relativeTimestamp", "Relative Timestamp", kText},
    {31, "releaseDate", "Release Date", kText},
    {32, "resampleParams", "Resample Parameters", kText},
    {33, "scaleType", "Scale Type", kText},
    {34, "scene", "Scene", kText},
    {35, "shotDate", "Shot Date", kText},
    {36, "shotLocation", "Shot Location", kText},
    {37, "shotName", "Shot Name", kText},
    {38, "speakerPlacement", "Speaker Placement", kText},
    {39, "startTimecode", "Start Time Code", kText},
    {40, "stretchMode", "Stretch Mode", kText},
    {41, "tapeName", "Tape Name", kText},
    {42, "tempo", "Tempo", kText},
    {43, "timeScaleParams", "Time Scale Parameters", kText},
    {44, "timeSignature", "Time Signature", kText},
    {45, "trackNumber", "Track Number", kText},
    {46, "videoAlphaMode", "Video Alpha Mode", kText},
    {47, "videoAlphaPremultipleColor", "Video Alpha Premultiple Color", kText},
    {48, "videoAlphaUnityIsTransparent", "Video Alpha Unity Is Transparent", kText},
    {49, "videoColorSpace", "Video Color Space", kText},
    {50, "videoCompressor", "Video Compressor", kText},
    {51, "videoFieldOrder", "Video Field Order", kText},
    {52, "videoFrameRate", "Video Frame Rate", kText},
    {53, "videoFrameSize", "Video Frame Size", kText},
    {54, "videoModDate", "Video Modified Date", kText},
    {55, "videoPixelAspectRatio", "Video Pixel Aspect Ratio", kText},
    {56, "videoPixelDepth", "Video Pixel Depth", kText},
};

// "Keywords" has number 0, so a caller that needs to know whether a PDF property exists has to
// test the optional and not the number.
constexpr TavXmpRow kPdfRows[] = {
    {0, "Keywords", "Keywords", kText},
    {1, "PDFVersion", "PDF Version", kText},
    {2, "Producer", "Producer", kText},
};

// All rows are single texts, SupplementalCategories included. "Source" is number 9 here and
// "source" is 11 in dc, so a property number means nothing without its namespace index.
constexpr TavXmpRow kPhotoshopRows[] = {
    {0, "AuthorsPosition", "Authors Position", kText},
    {1, "CaptionWriter", "Caption Writer", kText},
    {2, "Category", "Category", kText},
    {3, "City", "City", kText},
    {4, "Country", "Country", kText},
    {5, "Credit", "Credit", kText},
    {6, "DateCreated", "Date Created", kText},
    {7, "Headline", "Headline", kText},
    {8, "Instructions", "Instructions", kText},
    {9, "Source", "Source", kText},
    {10, "State", "State", kText},
    {11, "SupplementalCategories", "Supplemental Categories", kText},
    {12, "TransmissionReference", "Transmission Reference", kText},
    {13, "Urgency", "Urgency", kText},
};

// The crop edges run top, left, bottom, right as 12 to 15, out of alphabetical order. That does no
// harm because names are found by a linear scan; a binary search over these rows would miss some
// of them.
constexpr TavXmpRow kCrsRows[] = {
    {0, "AutoBrightness", "Auto Brightness", kText},
    {1, "AutoContrast", "Auto Contrast", kText},
    {2, "AutoExposure", "Auto Exposure", kText},
    {3, "AutoShadows", "Auto Shadows", kText},
    {4, "BlueHue", "Blue Hue", kText},
    {5, "BlueSaturation", "Blue Saturation", kText},
    {6, "Brightness", "Brightness", kText},
    {7, "CameraProfile", "Camera Profile", kText},
    {8, "ChromaticAberrationB", "Chromatic Aberration Blue", kText},
    {9, "ChromaticAberrationR", "Chromatic Aberration Red", kText},
    {10, "ColorNoiseReduction", "Color Noise Reduction", kText},
    {11, "Contrast", "Contrast", kText},
    {12, "CropTop", "Crop Top", kText},
    {13, "CropLeft", "Crop Left", kText},
    {14, "CropBottom", "Crop Bottom", kText},
    {15, "CropRight", "Crop Right", kText},
    {16, "CropAngle", "Crop Angle", kText},
    {17, "CropWidth", "Crop Width", kText},
    {18, "CropHeight", "Crop Height", kText},
    {19, "CropUnits", "Crop Units", kText},
    {20, "Exposure", "Exposure", kText},
    {21, "GreenHue", "Green Hue", kText},
    {22, "GreenSaturation", "Green Saturation", kText},
    {23, "HasCrop", "Has Crop", kText},
    {24, "HasSettings", "Has Settings", kText},
    {25, "LuminanceSmoothing", "Luminance Smoothing", kText},
    {26, "RawFileName", "Raw File Name", kText},
    {27, "RedHue", "Red Hue", kText},
    {28, "RedSaturation", "Red Saturation", kText},
    {29, "Saturation", "Saturation", kText},
    {30, "Shadows", "Shadows", kText},
    {31, "ShadowTint", "Shadow Tint", kText},
    {32, "Sharpness", "Sharpness", kText},
    {33, "Temperature", "Temperature", kText},
    {34, "Tint", "Tint", kText},
    {35, "ToneCurve", "Tone Curve", kText},
    {36, "ToneCurveName", "Tone Curve Name", kText},
    {37, "Version", "Version", kText},
    {38, "VignetteAmount", "Vignette Amount", kText},
    {39, "VignetteMidpoint", "Vignette Midpoint", kText},
    {40, "WhiteBalance", "White Balance", kText},
};

constexpr TavXmpRow kTiffRows[] = {
    {0, "Artist", "Artist", kText},
    {1, "BitsPerSample", "Bits Per Sample", kText},
    {2, "Compression", "Compression", kText},
    {3, "Copyright", "Copyright", kArray},
    {4, "DateTime", "Date and Time", kText},
    {5, "ImageDescription", "Image Description", kArray},
    {6, "ImageLength", "Image Length", kText},
    {7, "ImageWidth", "Image Width", kText},
    {8, "Make", "Make", kText},
    {9, "Model", "Model", kText},
    {10, "Orientation", "Orientation", kText},
    {11, "PhotometricInterpretation", "Photometric Interpretation", kText},
    {12, "PlanarConfiguration", "Planar Configuration", kText},
    {13, "PrimaryChromaticities", "Primary Chromaticities", kArray},
    {14, "ReferenceBlackWhite", "Reference Black White", kArray},
    {15, "ResolutionUnit", "Resolution Unit", kText},
    {16, "SamplesPerPixel", "Samples Per Pixel", kText},
    {17, "Software", "Software", kText},
    {18, "TransferFunction", "Transfer Function", kArray},
    {19, "WhitePoint", "White Point", kArray},
    {20, "XResolution", "X Resolution", kText},
    {21, "YCbCrCoefficients", "YCbCr Coefficients", kArray},
    {22, "YCbCrPositioning", "YCbCr Positioning", kText},
    {23, "YCbCrSubSampling", "YCbCr Sub Sampling", kArray},
    {24, "YResolution", "Y Resolution", kText},
};

// Here too the numbers are positions and unrelated to Exif tag numbers. Five rows are arrays:
// ComponentsConfiguration, ISOSpeedRatings, SubjectArea, SubjectLocation and UserComment. Some
// names also occur in crs with other numbers, such as WhiteBalance, which is 77 here and 40 there.
// Sorting by character code explains why FNumber comes before FileSource and GPSVersionID before
// GainControl.
constexpr TavXmpRow kExifRows[] = {
    {0, "ApertureValue", "Aperture Value", kText},
    {1, "BrightnessValue", "Brightness Value", kText},
    {2, "CFAPattern", "CFA Pattern", kText},
    {3, "ColorSpace", "Color Space", kText},
    {4, "ComponentsConfiguration", "Components Configuration", kArray},
    {5, "CompressedBitsPerPixel", "Compressed Bits Per Pixel", kText},
    {6, "Contrast", "Contrast", kText},
    {7, "CustomRendered", "Custom Rendered", kText},
    {8, "DateTimeDigitized", "Date and Time Digitized", kText},
    {9, "DateTimeOriginal", "Date and Time Original", kText},
    {10, "DeviceSettingDescription", "Device Setting Description", kText},
    {11, "DigitalZoomRatio", "Digital Zoom Ratio", kText},
    {12, "ExifVersion", "Exif Version", kText},
    {13, "ExposureBiasValue", "Exposure Bias Value", kText},
    {14, "ExposureIndex", "Exposure Index", kText},
    {15, "ExposureMode", "Exposure Mode", kText},
    {16, "ExposureProgram", "Exposure Program", kText},
    {17, "ExposureTime", "Exposure Time", kText},
    {18, "FNumber", "F Number", kText},
    {19, "FileSource", "File Source", kText},
    {20, "Flash", "Flash", kText},
    {21, "FlashEnergy", "Flash Energy", kText},
    {22, "FlashpixVersion", "Flashpix Version", kText},
    {23, "FocalLength", "Focal Length", kText},
    {24, "FocalLengthIn35mmFilm", "Focal Length In 35mm Film", kText},
    {25, "FocalPlaneResolutionUnit", "Focal Plane Resolution Unit", kText},
    {26, "FocalPlaneXResolution", "Focal Plane X Resolution", kText},
    {27, "FocalPlaneYResolution", "Focal Plane Y Resolution", kText},
    {28, "GPSAltitude", "GPS Altitude", kText},
    {29, "GPSAltitudeRef", "GPS Altitude Reference", kText},
    {30, "GPSAreaInformation", "GPS Area Information", kText},
    {31, "GPSDOP", "GPS DOP", kText},
    {32, "GPSDestBearing", "GPS Destination Bearing", kText},
    {33, "GPSDestBearingRef", "GPS Destination Bearing Reference", kText},
    {34, "GPSDestDistance", "GPS Destination Distance", kText},
    {35, "GPSDestDistanceRef", "GPS Destination Distance Refefrence", kText},
    {36, "GPSDestLatitude", "GPS Destination Latitude", kText},
    {37, "GPSDestLongitude", "GPS Destination Longitude", kText},
    {38, "GPSDifferential", "GPS Differential", kText},
    {39, "GPSImgDirection", "GPS Image Direction", kText},
    {40, "GPSImgDirectionRef", "GPS Image Direction Reference", kText},
    {41, "GPSLatitude", "GPS Latitude", kText},
    {42, "GPSLongitude", "GPS Longitude", kText},
    {43, "GPSMapDatum", "GPS Map Datum", kText},
    {44, "GPSMeasureMode", "GPS Measure Mode", kText},
    {45, "GPSProcessingMethod", "GPS Processing Method", kText},
    {46, "GPSSatellites", "GPS Satellites", kText},
    {47, "GPSSpeed", "GPS Speed", kText},
    {48, "GPSSpeedRef", "GPS Speed Reference", kText},
    {49, "GPSStatus", "GPS Status", kText},
    {50, "GPSTimeStamp", "GPS Time Stamp", kText},
    {51, "GPSTrack", "GPS Track", kText},
    {52, "GPSTrackRef", "GPS Track Reference", kText},
    {53, "GPSVersionID", "GPS Version ID", kText},
    {54, "GainControl", "Gain Control", kText},
    {55, "ISOSpeedRatings", "ISOSpeedRatings", kArray},
    {56, "ImageUniqueID", "Image Unique ID", kText},
    {57, "LightSource", "Light Source", kText},
    {58, "MaxApertureValue", "Max Aperture Value", kText},
    {59, "MeteringMode", "Metering Mode", kText},
    {60, "OECF", "OECF", kText},
    {61, "PixelXDimension", "Pixel X Dimension", kText},
    {62, "PixelYDimension", "Pixel Y Dimension", kText},
    {63, "RelatedSoundFile", "Related Sound File", kText},
    {64, "Saturation", "Saturation", kText},
    {65, "SceneCaptureType", "Scene Capture Type", kText},
    {66, "SceneType", "Scene Type", kText},
    {67, "SensingMethod", "Sensing Method", kText},
    {68, "Sharpness", "Sharpness", kText},
    {69, "ShutterSpeedValue", "Shutter Speed Value", kText},
    {70, "SpatialFrequencyResponse", "Spatial Frequency Response", kText},
    {71, "SpectralSensitivity", "Spectral Sensitivity", kText},
    {72, "SubjectArea", "Subject Area", kArray},
    {73, "SubjectDistance", "Subject Distance", kText},
    {74, "SubjectDistanceRange", "Subject Distance Range", kText},
    {75, "SubjectLocation", "Subject Location", kArray},
    {76, "UserComment", "User Comment", kArray},
    {77, "WhiteBalance", "White Balance", kText},
};

// "Lens" takes number 0 and "SerialNumber" 1; the next free number is 2, which XmpPropertyName
// answers with nullptr.
constexpr TavXmpRow kAuxRows[] = {
    {0, "Lens", "Lens", kText},
    {1, "SerialNumber", "Serial Number", kText},
};

// This is an XMP namespace inside the XMP family, separate from the tags of TagFamilyIptc. The
// rows starting with "Ci" give the parts of the contact information numbers of their own, next to
// CreatorContactInfo as a whole at 9.
constexpr TavXmpRow kIptcRows[] = {
    {0, "CiAdrCity", "Contact Info-City", kText},
    {1, "CiAdrCtry", "Contact Info-Country", kText},
    {2, "CiAdrExtadr", "Contact Info-Address", kText},
    {3, "CiAdrPcode", "Contact Info-Postal Code", kText},
    {4, "CiAdrRegion", "Contact Info-State/Province", kText},
    {5, "CiEmailWork", "Contact Info-Email", kText},
    {6, "CiTelWork", "Contact Info-Phone", kText},
    {7, "CiUrlWork", "Contact Info-Web URL", kText},
    {8, "CountryCode", "Country Code", kText},
    {9, "CreatorContactInfo", "Creator's Contact Info", kText},
    {10, "IntellectualGenre", "Intellectual Genre", kText},
    {11, "Location", "Location", kText},
    {12, "Scene", "IPTC Scene", kText},
    {13, "SubjectCode", "IPTC SubjectCode", kText},
};

// Even a single row needs number 0, since the check below compares each number with its position.
constexpr TavXmpRow kDigiKamRows[] = {
    {0, "TagsList", "TagsList", kArray},
};

// "Rating" has number 8 and the title "Rating Percent" here, while xmp has its own "Rating" with
// number 9. The two LastKeyword rows are the arrays.
constexpr TavXmpRow kMicrosoftPhotoRows[] = {
    {0, "CameraSerialNumber", "Camera Serial Number", kText},
    {1, "DateAcquired", "Date Acquired", kText},
    {2, "FlashManufacturer", "Flash Manufacturer", kText},
    {3, "FlashModel", "Flash Model", kText},
    {4, "LastKeywordIPTC", "Last Keyword IPTC", kArray},
    {5, "LastKeywordXMP", "Last Keyword XMP", kArray},
    {6, "LensManufacturer", "Lens Manufacturer", kText},
    {7, "LensModel", "Lens Model", kText},
    {8, "Rating", "Rating Percent", kText},
};

// The index is the position plus one, which leaves 0 free to mean an unknown prefix. A new
// namespace therefore goes at the end as 17. Prefixes are matched whole, so "MicrosoftPhoto"
// without its suffix is not found. Each rows span views one of the arrays above and takes its
// length from it.
constexpr TavXmpNamespace kNamespaces[] = {
    {1, "dc", "Dublin Core Schema", kDcRows},
    {2, "xmp", "Xmp", kXmpRows},
    {3, "xmpRights", "Rights Management", kXmpRightsRows},
    {4, "xmpMM", "Media Management", kXmpMMRows},
    {5, "xmpBJ", "Job Information", kXmpBJRows},
    {6, "xmpTPg", "Text Appearing", kXmpTPgRows},
    {7, "xmpDM", "Adobe Dynamic Media Group", kXmpDMRows},
    {8, "pdf", "Adobe PDF documents", kPdfRows},
    {9, "photoshop", "Adobe Photoshop", kPhotoshopRows},
    {10, "crs", "Camera Raw Schema", kCrsRows},
    {11, "tiff", "Tiff", kTiffRows},
    {12, "exif", "Exif", kExifRows},
    {13, "aux", "Additional Exif Properties", kAuxRows},
    {14, "iptc", "Iptc", kIptcRows},
    {15, "digiKam", "DigiKam Photo Management", kDigiKamRows},
    {16, "MicrosoftPhoto_1_", "Microsoft Photo", kMicrosoftPhotoRows},
};

// Indexes and property numbers are stored in tag ids and exchange files, so a slip in the
// tables above must not compile.
consteval bool NumberedInOrder()
{
    for (size_t i = 0; i < std::size(kNamespaces); ++i) {
        // Entry 0 must carry index 1, entry 1 index 2, and so on. XmpNamespacePrefix and the
        // property functions rely on this when they read kNamespaces[index - 1].
        if (kNamespaces[i].index != static_cast<int32_t>(i + 1))
            return false;
        for (size_t n = 0; n < kNamespaces[i].rows.size(); ++n) {
            // Property numbers have no offset: row 0 must carry 0. XmpPropertyName uses a number
            // directly as a row position, so a skipped or doubled number would make it return a
            // neighbour's name.
            if (kNamespaces[i].rows[n].number != n)
                return false;
        }
    }
    return true;
}
// The check covers only agreement between numbers and positions. A row inserted in the middle with
// the rest renumbered still compiles but shifts numbers that are already stored, so existing rows
// must keep their places.
static_assert(NumberedInOrder());

} // namespace

// Entries come in index order, starting with index 1 at position 0. The span views the static
// table, so callers may keep it.
std::span<const TavXmpNamespace> XmpNamespaces() { return kNamespaces; }

// Expects the bare prefix in its exact case: "dc" gives 1 and "xmpMM" gives 4, while "dc:" and
// "XMP" give 0. The property functions reject that 0, so the result can be passed on to them
// unchecked.
int32_t XmpNamespaceIndex(std::string_view prefix)
{
    for (const TavXmpNamespace& space : kNamespaces) {
        if (prefix == space.prefix)
            return space.index;
    }
    return 0;
}

const char* XmpNamespacePrefix(int32_t index)
{
    // Valid indexes run from 1 to 16; 0, negative values and 17 end here. Testing this first keeps
    // index - 1 inside the array.
    if (index < 1 || index > static_cast<int32_t>(std::size(kNamespaces)))
        return nullptr;
    return kNamespaces[index - 1].prefix;
}

// Returns an optional because 0 is a real property number: "contributor" in dc gives 0, and a name
// missing from dc gives nullopt.
std::optional<uint16_t> FindXmpPropertyNumber(int32_t index, std::string_view property)
{
    // Must come before the table access below, which does no checking of its own.
    if (!XmpNamespacePrefix(index))
        return std::nullopt;
    std::span<const TavXmpRow> rows = kNamespaces[index - 1].rows;
    // The null test has to come first, since building a string_view from a null pointer is
    // undefined. The scan stops at the first match and costs at most one pass over a single
    // namespace.
    auto row = std::ranges::find_if(rows, [property](const TavXmpRow& r) { return r.property && property == r.property; });
    return row != rows.end() ? std::optional(row->number) : std::nullopt;
}

// The reverse of FindXmpPropertyNumber: index 1 with number 13 gives "title", and "title" in
// namespace 1 gives 13 again.
const char* XmpPropertyName(int32_t index, uint16_t number)
{
    if (!XmpNamespacePrefix(index))
        return nullptr;
    std::span<const TavXmpRow> rows = kNamespaces[index - 1].rows;
    // dc has 15 rows, so 14 is its last valid number and 15 yields nullptr. number is unsigned, so
    // the upper bound is the only one to test.
    return number < rows.size() ? rows[number].property : nullptr;
}

// Reports an unknown namespace or property as 0, the same value as the first row. Use it where the
// name is known to exist, and FindXmpPropertyNumber where its absence matters.
uint16_t GetXmpPropertyNumber(int32_t index, std::string_view property)
{
    return FindXmpPropertyNumber(index, property).value_or(0);
}

} // namespace TAVLib
