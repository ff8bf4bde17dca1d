/*
 * Holds the fixed table of composite items and finds a row by its path under /Mwg. Each row ties
 * one name to the registry paths of its EXIF, IPTC and XMP forms. The paths are plain texts that
 * nothing here checks against the registry, so a tag renamed there must be renamed here too. The
 * rows are static, and the pointers and spans handed out stay valid for the life of the process.
 */
#include "registry/MwgComposites.h"

#include <algorithm>
#include <string>

namespace TAVLib {

namespace {

using enum TavMwgKind;

// The name is also the lookup key, so it must be unique: the search stops at the first match.
// Keywords has no EXIF form, and Rating has just the XMP one. A date is split over several paths:
// of "2024:05:01 10:20:30.25+02:00", EXIF has separate tags for the date with its time, for the
// fraction 25 and for the zone +02:00, while IPTC has one dataset for the date and one for the
// time.
constexpr TavMwgComposite kComposites[] = {
    {.name = "Description", .kind = Text, .exifPath = "/Exif/Image/Description", .iptcPath = "/Iptc/Application/Caption",
     .xmpPath = "/Xmp/Dublin Core Schema/Description", .description = "Caption of the photo"},
    {.name = "Creator", .kind = List, .exifPath = "/Exif/Image/Artist", .iptcPath = "/Iptc/Application/Byline",
     .xmpPath = "/Xmp/Dublin Core Schema/Creator", .description = "Names of the photo's creators"},
    {.name = "Copyright", .kind = Text, .exifPath = "/Exif/Image/Copyright", .iptcPath = "/Iptc/Application/Copyright",
     .xmpPath = "/Xmp/Dublin Core Schema/Rights", .description = "Copyright notice"},
    {.name = "Keywords", .kind = List, .exifPath = nullptr, .iptcPath = "/Iptc/Application/Keywords",
     .xmpPath = "/Xmp/Dublin Core Schema/Subject", .description = "Keywords, in order"},
    {.name = "Title", .kind = Text, .exifPath = nullptr, .iptcPath = "/Iptc/Application/ObjectName",
     .xmpPath = "/Xmp/Dublin Core Schema/Title", .description = "Short name of the photo"},
    {.name = "City", .kind = Text, .exifPath = nullptr, .iptcPath = "/Iptc/Application/City",
     .xmpPath = "/Xmp/Adobe Photoshop/City", .description = "City shown"},
    {.name = "State", .kind = Text, .exifPath = nullptr, .iptcPath = "/Iptc/Application/ProvinceState",
     .xmpPath = "/Xmp/Adobe Photoshop/State", .description = "State or province shown"},
    {.name = "Country", .kind = Text, .exifPath = nullptr, .iptcPath = "/Iptc/Application/CountryName",
     .xmpPath = "/Xmp/Adobe Photoshop/Country", .description = "Country shown"},
    {.name = "Sublocation", .kind = Text, .exifPath = nullptr, .iptcPath = "/Iptc/Application/SubLocation",
     .xmpPath = "/Xmp/Iptc/Location", .description = "Place within the city shown"},
    {.name = "Rating", .kind = Rating, .exifPath = nullptr, .iptcPath = nullptr, .xmpPath = "/Xmp/Xmp/Rating",
     .description = "Rating from 0 to 5 stars, -1 for rejected"},
    {.name = "DateCreated", .kind = Date, .exifPath = "/Exif/Photo/DateTimeOriginal",
     .iptcPath = "/Iptc/Application/DateCreated", .xmpPath = "/Xmp/Adobe Photoshop/Date Created",
     .exifSubSecPath = "/Exif/Photo/SubSecTimeOriginal", .exifOffsetPath = "/Exif/Photo/OffsetTimeOriginal",
     .iptcTimePath = "/Iptc/Application/TimeCreated", .xmpCopyPath = "/Xmp/Exif/Date and Time Original",
     .description = "When the photo was taken"},
    {.name = "CreateDate", .kind = Date, .exifPath = "/Exif/Photo/DateTimeDigitized",
     .iptcPath = "/Iptc/Application/DigitizationDate", .xmpPath = "/Xmp/Xmp/Create Date",
     .exifSubSecPath = "/Exif/Photo/SubSecTimeDigitized", .exifOffsetPath = "/Exif/Photo/OffsetTimeDigitized",
     .iptcTimePath = "/Iptc/Application/DigitizationTime", .xmpCopyPath = "/Xmp/Exif/Date and Time Digitized",
     .description = "When the photo was digitized"},
};

} // namespace

std::span<const TavMwgComposite> MwgComposites() { return kComposites; }

// Matches the whole rest of the path, case included: "/Mwg/City" leaves "City" and finds its row,
// while "/Mwg/city", "/Mwg/City/" and "/Mwg/" give nullptr. Registry paths are looser, as Resolve
// skips extra slashes.
const TavMwgComposite* FindMwgComposite(std::string_view path)
{
    if (!path.starts_with(kMwgRoot))
        return nullptr;
    path.remove_prefix(kMwgRoot.size());
    const auto* found = std::ranges::find_if(kComposites, [path](const TavMwgComposite& c) { return path == c.name; });
    return found != std::end(kComposites) ? found : nullptr;
}

} // namespace TAVLib
