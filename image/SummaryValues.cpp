/*
 * Builds the text of the summary rows from an image's metadata. Camera, lens, exposure and the
 * fallback for dimensions look through lists of tag paths for the first usable text or number; the
 * date, the rating and the composite rows go through the MWG composites instead. What is absent is
 * left out, and a row with nothing to show returns an empty text, which BuildSummary skips. Only
 * the location also returns a link, whose numbers are formatted apart from the displayed ones.
 */
#include "image/SummaryValues.h"

#include "core/TavDisplayNumbers.h"
#include "core/TavTextUtil.h"
#include "core/TavTranslate.h"
#include "core/TavVarDate.h"
#include "core/TavVarText.h"
#include "image/CompositeText.h"
#include "image/TavComposites.h"
#include "registry/TagsRegistry.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <span>
#include <strings.h>

namespace TAVLib {

namespace {

// Each quantity in the forms it is read from, EXIF first.
using Paths = std::span<const char* const>;
// The order in each list is the precedence: a later path counts only when the earlier ones give
// nothing usable.
constexpr const char* kMake[] = {"/Exif/Image/Make", "/Xmp/Tiff/Make"};
constexpr const char* kModel[] = {"/Exif/Image/Model", "/Xmp/Tiff/Model"};
constexpr const char* kLensMake[] = {"/Exif/Photo/LensMake"};
constexpr const char* kLensModel[] = {"/Exif/Photo/LensModel", "/Xmp/Additional Exif Properties/Lens"};
constexpr const char* kExposureTime[] = {"/Exif/Photo/ExposureTime", "/Xmp/Exif/Exposure Time"};
constexpr const char* kFNumber[] = {"/Exif/Photo/FNumber", "/Xmp/Exif/F Number"};
constexpr const char* kIso[] = {"/Exif/Photo/ISOSpeedRatings", "/Xmp/Exif/ISOSpeedRatings"};
constexpr const char* kFocalLength[] = {"/Exif/Photo/FocalLength", "/Xmp/Exif/Focal Length"};
constexpr const char* kFocalLength35[] = {"/Exif/Photo/FocalLengthIn35mmFilm", "/Xmp/Exif/Focal Length In 35mm Film"};
constexpr const char* kWidth[] = {"/Exif/Photo/PixelXDimension", "/Exif/Image/ImageWidth", "/Xmp/Exif/Pixel X Dimension",
                                  "/Xmp/Tiff/Image Width"};
constexpr const char* kHeight[] = {"/Exif/Photo/PixelYDimension", "/Exif/Image/ImageLength",
                                   "/Xmp/Exif/Pixel Y Dimension", "/Xmp/Tiff/Image Length"};
constexpr const char* kAltitude[] = {"/Exif/Gps/Altitude", "/Xmp/Exif/GPS Altitude"};
constexpr const char* kBelowSeaLevel[] = {"/Exif/Gps/AltitudeRef", "/Xmp/Exif/GPS Altitude Reference"};

constexpr std::string_view kPartSeparator = " · ";

CTavVarPtr ValueAt(const CTavMetadata& metadata, const char* path)
{
    const CTagsRegistryServer* registry = GetTagRegistry();
    // Without a registry, or with an id of 0, the tag is treated like one the photo does not have.
    const uint32_t id = registry ? registry->GetTagId(path) : 0;
    return id ? metadata.GetValue(id) : CTavVarPtr();
}

// The text a person reads: an XMP array's first item in the default language.
std::string TextOf(const CTavVar& value)
{
    if (const auto* array = TavCast<CTavVarXmpArray>(&value)) {
        // Items that start with "lang=" mark a language and are not text themselves:
        // "lang=x-default", "Sunset" reads as "Sunset".
        for (const std::string& item : array->GetItems()) {
            if (!item.starts_with("lang="))
                return std::string(TrimSpace(item));
        }
        return {};
    }
    std::string text;
    return value.GetText(text, 0) ? std::string(TrimSpace(text)) : std::string();
}

std::string FirstText(const CTavMetadata& metadata, Paths paths)
{
    for (const char* path : paths) {
        if (const CTavVarPtr value = ValueAt(metadata, path); value) {
            // A value that is blank after trimming counts as absent, so an EXIF make of spaces
            // gives way to the XMP one.
            if (std::string text = TextOf(*value); !text.empty())
                return text;
        }
    }
    return {};
}

// "71/10", "7.1" or "200", read whatever the locale.
std::optional<double> ParseNumber(std::string_view text)
{
    text = TrimSpace(text);
    const size_t slash = text.find('/');
    double number = 0, divisor = 1;
    const char* end = text.data() + (slash == std::string_view::npos ? text.size() : slash);
    // The number must reach exactly to the slash or the end, so "28 mm" is refused. Empty text
    // also stops at its end without a number read, hence its own test.
    if (std::from_chars(text.data(), end, number).ptr != end || text.empty())
        return std::nullopt;
    if (slash != std::string_view::npos) {
        const std::string_view below = text.substr(slash + 1);
        // The divisor must fill the rest in the same way, and zero is refused before the division
        // below.
        if (std::from_chars(below.data(), below.data() + below.size(), divisor).ptr != below.data() + below.size() ||
            divisor == 0)
            return std::nullopt;
    }
    // "71/10" gives 71 / 10 = 7.1; without a slash the divisor is still 1.
    return number / divisor;
}

std::optional<double> NumberOf(const CTavVar& value)
{
    // The reads below take element 0, which an empty value does not have.
    if (value.GetCount() < 1)
        return std::nullopt;
    // Rationals come before the integer read at the end, which has no room for a fraction.
    if (const auto* rational = TavCast<CTavVarRational>(&value))
        return RationalToDouble(rational->GetRational(0));
    if (const auto* rational = TavCast<CTavVarSRational>(&value))
        return RationalToDouble(rational->GetRational(0));
    // XMP and ASCII values hold their numbers as text, for example "71/10".
    if (value.GetType() == TavTypeXmpText || value.GetType() == TavTypeXmpArray || value.GetType() == TavTypeAscii)
        return ParseNumber(TextOf(value));
    int32_t number;
    return value.GetAt(number, 0) ? std::optional<double>(number) : std::nullopt;
}

std::optional<double> FirstNumber(const CTavMetadata& metadata, Paths paths)
{
    for (const char* path : paths) {
        if (const CTavVarPtr value = ValueAt(metadata, path); value) {
            // from_chars also accepts "inf" and "nan"; a number that is not finite is passed over
            // for the next path.
            if (const std::optional<double> number = NumberOf(*value); number && std::isfinite(*number))
                return number;
        }
    }
    return std::nullopt;
}

std::optional<double> FirstPositive(const CTavMetadata& metadata, Paths paths)
{
    // The sign is tested after the search, so a zero in an earlier path gives nothing even if a
    // later path has a positive number.
    const std::optional<double> number = FirstNumber(metadata, paths);
    return number && *number > 0 ? number : std::nullopt;
}

// The model alone when it starts with the make's first word ("Canon EOS 40D" of "Canon",
// "NIKON D70" of "NIKON CORPORATION"), else both.
std::string MakeAndModel(const std::string& make, const std::string& model)
{
    if (make.empty() || model.empty())
        return make.empty() ? model : make;
    // Without a space find returns npos, and the whole make is the brand.
    const std::string_view brand = std::string_view(make).substr(0, make.find(' '));
    // The brand must end at a space, a hyphen or the model's end. "Canon" with "Canonet 28"
    // therefore counts as not repeated and gives "Canon Canonet 28". Case is ignored.
    const bool repeated = model.size() >= brand.size() && strncasecmp(model.c_str(), make.c_str(), brand.size()) == 0 &&
                          (model.size() == brand.size() || model[brand.size()] == ' ' || model[brand.size()] == '-');
    return repeated ? model : make + " " + model;
}

// Needs a positive time, as it divides by it; ExposureSummary gets its value from FirstPositive.
// 0.004 gives 1 / 0.004 = 250 and so "1/250 s", while 0.5 takes the decimal form.
std::string ExposureTimeText(double seconds)
{
    // Short times are read as fractions of a second, the form cameras set them in.
    if (seconds <= 0.25)
        // TRANSLATORS: an exposure time in seconds.
        return Substitute(Translate("1/%1 s"), {FormatShortDecimal(std::round(1 / seconds), 0)});
    return Substitute(Translate("%1 s"), {FormatShortDecimal(seconds, 1)});
}

std::string FocalLengthText(const CTavMetadata& metadata)
{
    const std::optional<double> focal = FirstPositive(metadata, kFocalLength);
    const std::optional<double> film = FirstPositive(metadata, kFocalLength35);
    std::string text = focal ? Substitute(Translate("%1 mm"), {FormatShortDecimal(*focal, 1)}) : std::string();
    // The equivalent is left out when it says the same again: 50.2 and 50 differ by 0.2 and show
    // one length, 28 and 45 show both. Without a focal length it stands alone, with no
    // parentheses.
    if (film && (!focal || std::abs(*film - *focal) >= 0.5)) {
        const std::string equivalent = Substitute(Translate("%1 mm in 35 mm film"), {FormatShortDecimal(*film, 0)});
        text += text.empty() ? equivalent : " (" + equivalent + ")";
    }
    return text;
}

void AddPart(std::string& text, const std::string& part)
{
    // An empty part must return before the separator is added, so that callers can pass what they
    // have without testing it.
    if (part.empty())
        return;
    if (!text.empty())
        text += kPartSeparator;
    text += part;
}

const TavMwgComposite& Composite(const char* name)
{
    const TavMwgComposite* composite = FindMwgComposite(std::string(kMwgRoot) + name);
    // The names are written in the code and do not come from a photo, so a miss is a programming
    // error and throws instead of leaving a row blank.
    if (!composite)
        throw std::logic_error(std::string("no composite item ") + name);
    return *composite;
}

// A composite date's zone, which its reading checked: "+02:00" as "UTC+02:00", "Z" and a zero
// offset as "UTC".
std::string ZoneText(const std::string& zone)
{
    // A date without a zone stays without one; it is not shown as UTC.
    if (zone.empty())
        return {};
    return zone == "Z" || zone == "+00:00" || zone == "-00:00" ? "UTC" : "UTC" + zone;
}

struct Coordinate {
    // The size as read, with the hemisphere kept apart: CoordinateText prints it beside a letter,
    // Signed joins the two into one number.
    double degrees;
    bool negative;
};

std::optional<double> DegreesOf(const CTavVar& value)
{
    // A coordinate may come as its own type, which converts itself, or as plain rationals, which
    // are added up below.
    if (const auto* coordinate = TavCast<CTavVarExifGpsCoord>(&value))
        return coordinate->GetCount() > 0 ? std::optional(coordinate->ToDegrees()) : std::nullopt;
    const auto* parts = TavCast<CTavVarRational>(&value);
    if (!parts || parts->GetCount() < 1)
        return std::nullopt;
    // Degrees, minutes and seconds, each worth a sixtieth of the one before: 43, 30, 36 gives 43 +
    // 30/60 + 36/3600 = 43.51. Missing parts add nothing and a fourth is ignored.
    double degrees = 0, unit = 1;
    for (int32_t i = 0; i < std::min(parts->GetCount(), 3); ++i, unit *= 60)
        degrees += RationalToDouble(parts->GetRational(i)) / unit;
    return degrees;
}

// An EXIF coordinate with its hemisphere tag, read as north or east without one.
std::optional<Coordinate> ExifCoordinate(const CTavMetadata& metadata, const char* path, const char* referencePath,
                                         char negativeReference)
{
    const CTavVarPtr value = ValueAt(metadata, path);
    const std::optional<double> degrees = value ? DegreesOf(*value) : std::nullopt;
    if (!degrees)
        return std::nullopt;
    const CTavVarPtr reference = ValueAt(metadata, referencePath);
    const std::string hemisphere = reference ? TextOf(*reference) : std::string();
    // Only the given capital letter as the first character makes it negative.
    return Coordinate{*degrees, !hemisphere.empty() && hemisphere.front() == negativeReference};
}

// XMP's "43,28.0469N" or "43,28,2.814N".
std::optional<Coordinate> XmpCoordinate(const CTavMetadata& metadata, const char* path, char negativeReference)
{
    const CTavVarPtr value = ValueAt(metadata, path);
    const std::string text = value ? TextOf(*value) : std::string();
    // A number and its hemisphere letter take at least two characters.
    if (text.size() < 2)
        return std::nullopt;
    // The casts to unsigned char, here and below, are needed because toupper and isalpha are
    // undefined for negative char values, as bytes of UTF-8 text can be.
    const char hemisphere = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    double degrees = 0, unit = 1;
    // Without its last letter, "43,28.0469N" adds 43 and 28.0469/60, about 43.467448.
    const bool read = ForEachToken(std::string_view(text).substr(0, text.size() - 1), ",", [&](const std::string& part) {
        const std::optional<double> number = ParseNumber(part);
        degrees += number.value_or(0) / unit;
        unit *= 60;
        // Stops at a part that is no number or at a fourth part: after three, unit is exactly 60 *
        // 60 * 60, which still passes.
        return number && unit <= 60 * 60 * 60;
    });
    // A unit of 1 means no part was read. The letter test refuses "43,28.5", whose last digit was
    // cut off as if it were the hemisphere.
    if (!read || unit == 1 || !std::isalpha(static_cast<unsigned char>(hemisphere)))
        return std::nullopt;
    return Coordinate{degrees, hemisphere == negativeReference};
}

std::string CoordinateText(const Coordinate& coordinate, const char* positive, const char* negative)
{
    // The callers only mark the letters for the catalogue; they are translated here.
    return FormatDecimal(coordinate.degrees, 6) + "° " + Translate(coordinate.negative ? negative : positive);
}

double Signed(const Coordinate& coordinate) { return coordinate.negative ? -coordinate.degrees : coordinate.degrees; }

// Metres above sea level, negative below it.
std::string AltitudeText(const CTavMetadata& metadata)
{
    // Not FirstPositive, since an altitude of 0 is a valid one.
    const std::optional<double> meters = FirstNumber(metadata, kAltitude);
    if (!meters)
        return {};
    // EXIF gives the altitude without a sign and marks below sea level with a reference of 1;
    // without a reference it counts as above.
    const bool below = FirstNumber(metadata, kBelowSeaLevel).value_or(0) == 1;
    // TRANSLATORS: an altitude in metres.
    return Substitute(Translate("%1 m"), {FormatDecimal(below ? -*meters : *meters, 0)});
}

} // namespace

std::string OpenStreetMapLink(double latitude, double longitude)
{
    // A point for decimals and no grouping, whatever the locale: a decimal comma would break the
    // address.
    const TavNumberSymbols machine{".", ""};
    const std::string lat = FormatDecimal(latitude, 6, machine);
    const std::string lon = FormatDecimal(longitude, 6, machine);
    // mlat and mlon place the marker; the part after "#" centres the map on it at zoom level 15.
    return "https://www.openstreetmap.org/?mlat=" + lat + "&mlon=" + lon + "#map=15/" + lat + "/" + lon;
}

TavSummaryValue CameraSummary(const TavSummarySource& source)
{
    return {MakeAndModel(FirstText(source.metadata, kMake), FirstText(source.metadata, kModel))};
}

TavSummaryValue LensSummary(const TavSummarySource& source)
{
    return {MakeAndModel(FirstText(source.metadata, kLensMake), FirstText(source.metadata, kLensModel))};
}

TavSummaryValue ExposureSummary(const TavSummarySource& source)
{
    const CTavMetadata& metadata = source.metadata;
    std::string text;
    // Each part is looked up by itself, so a missing one shortens the line without hiding the
    // others.
    if (const std::optional<double> time = FirstPositive(metadata, kExposureTime))
        AddPart(text, ExposureTimeText(*time));
    if (const std::optional<double> f = FirstPositive(metadata, kFNumber))
        // TRANSLATORS: an aperture as photographers write it, the f-number after "f/".
        AddPart(text, Substitute(Translate("f/%1"), {FormatShortDecimal(*f, 1)}));
    if (const std::optional<double> iso = FirstPositive(metadata, kIso))
        AddPart(text, Substitute(Translate("ISO %1"), {FormatShortDecimal(*iso, 0)}));
    AddPart(text, FocalLengthText(metadata));
    return {text};
}

TavSummaryValue TakenSummary(const TavSummarySource& source)
{
    const std::vector<std::string> items = ReadComposite(source.metadata, Composite("DateCreated"));
    // The zone comes with the date, from the form the guidelines read it from.
    const std::optional<TavCompositeDate> date = items.empty() ? std::nullopt : ParseCompositeDate(items.front());
    // Left unset until sscanf has read all six fields; a date without a time, or with fewer
    // fields, returns before they are used.
    int year, month, day, hour, minute, second;
    if (!date || date->time.empty() ||
        std::sscanf((date->date + " " + date->time).c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &year, &month, &day, &hour,
                    &minute, &second) != 6)
        return {};
    const CTavDateTime taken(year, month, day, hour, minute, second);
    // sscanf checks for digits and not for ranges, so a month of 13 gets as far as this test.
    if (!taken.IsValidDate())
        return {};
    std::string text = taken.Format(TavDateForm::DateTime);
    if (const std::string zone = ZoneText(date->zone); !zone.empty())
        text += " " + zone;
    return {text};
}

TavSummaryValue DimensionsSummary(const TavSummarySource& source)
{
    double width = source.picture.width, height = source.picture.height;
    // One missing side is enough to take both from the metadata, so a side of the picture is never
    // paired with one from a tag.
    if (width <= 0 || height <= 0) {
        width = FirstPositive(source.metadata, kWidth).value_or(0);
        height = FirstPositive(source.metadata, kHeight).value_or(0);
    }
    if (width <= 0 || height <= 0)
        return {};
    std::string text = FormatShortDecimal(width, 0) + " × " + FormatShortDecimal(height, 0);
    // A megapixel is a million pixels; thumbnails-sized pictures go without.
    const double megapixels = width * height / 1e6;
    // From 10,000 pixels up, the least that two decimals can show. 6000 × 4000 is 24 megapixels,
    // given to one decimal; 800 × 600 is 0.48, given to two.
    if (megapixels >= 0.01)
        text += " (" + Substitute(Translate("%1 MP"), {FormatDecimal(megapixels, megapixels < 1 ? 2 : 1)}) + ")";
    return {text};
}

TavSummaryValue LocationSummary(const TavSummarySource& source)
{
    const CTavMetadata& metadata = source.metadata;
    std::optional<Coordinate> latitude = ExifCoordinate(metadata, "/Exif/Gps/Latitude", "/Exif/Gps/LatitudeRef", 'S');
    std::optional<Coordinate> longitude =
        ExifCoordinate(metadata, "/Exif/Gps/Longitude", "/Exif/Gps/LongitudeRef", 'W');
    // Unless EXIF has both, both are read again from XMP, so that a position never mixes the two
    // forms.
    if (!latitude || !longitude) {
        latitude = XmpCoordinate(metadata, "/Xmp/Exif/GPS Latitude", 'S');
        longitude = XmpCoordinate(metadata, "/Xmp/Exif/GPS Longitude", 'W');
    }
    // Written as negated comparisons so that NaN, which fails every comparison, is refused along
    // with values out of range.
    if (!latitude || !longitude || !(latitude->degrees <= 90) || !(longitude->degrees <= 180))
        return {};
    // TRANSLATORS: the hemispheres, north, south, east and west.
    std::string text = CoordinateText(*latitude, ToTranslate("N"), ToTranslate("S")) + ", " +
                       CoordinateText(*longitude, ToTranslate("E"), ToTranslate("W"));
    // The altitude is shown only along with a position.
    AddPart(text, AltitudeText(metadata));
    // The link has no hemisphere letters, so south and west go in as negative numbers.
    return {text, OpenStreetMapLink(Signed(*latitude), Signed(*longitude))};
}

TavSummaryValue RatingSummary(const TavSummarySource& source)
{
    const std::vector<std::string> items = ReadComposite(source.metadata, Composite("Rating"));
    double rating = 0;
    if (items.empty() || std::from_chars(items[0].data(), items[0].data() + items[0].size(), rating).ec != std::errc())
        return {};
    // A rating may be a real number; stars are whole.
    const long stars = std::lround(rating);
    // A rating of -1 means rejected in XMP, and must be caught before the range test, which would
    // drop it.
    if (stars == -1)
        return {Translate("Rejected")};
    // Zero stands for unrated, so the row stays empty instead of showing five hollow stars.
    if (stars < 1 || stars > 5)
        return {};
    std::string text;
    // Always five characters: a rating of 3.4 rounds to 3 and gives "★★★☆☆".
    for (int star = 1; star <= 5; ++star)
        text += star <= stars ? "★" : "☆";
    return {text};
}

TavSummaryValue CompositeSummary(const CTavMetadata& metadata, const char* composite)
{
    // Throws for a name that is not a composite item; BuildSummary passes the one from its table
    // for rows without a function of their own.
    const TavMwgComposite& item = Composite(composite);
    return {CompositeText(item, ReadComposite(metadata, item))};
}

} // namespace TAVLib
