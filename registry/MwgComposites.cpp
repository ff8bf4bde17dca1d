/*
 * Holds a constant table that links each composite item to its EXIF, IPTC and XMP paths, and finds
 * an entry by its path under /Mwg/. Nothing is read or written here: callers get the paths and the
 * kind, and act on them.
 */
#include "registry/MwgComposites.h"

#include <algorithm>
#include <string>

namespace TAVLib {

namespace {

using enum TavMwgKind;

// Paths are positional: EXIF, IPTC, IPTC time, EXIF fraction, XMP, with nullptr for a form that
// does not exist. The IPTC tags of List items are those flagged repeatable in IptcTable.cpp.
constexpr TavMwgComposite kComposites[] = {
    {"Description", "/Exif/Image/Description", "/Iptc/Application/Caption", nullptr, nullptr,
     "/Xmp/Dublin Core Schema/Description", Text, "Caption of the photo"},
    {"Creator", "/Exif/Image/Artist", "/Iptc/Application/Byline", nullptr, nullptr, "/Xmp/Dublin Core Schema/Creator", List,
     "Names of the photo's creators"},
    {"Copyright", "/Exif/Image/Copyright", "/Iptc/Application/Copyright", nullptr, nullptr, "/Xmp/Dublin Core Schema/Rights",
     Text, "Copyright notice"},
    {"Keywords", nullptr, "/Iptc/Application/Keywords", nullptr, nullptr, "/Xmp/Dublin Core Schema/Subject", List,
     "Keywords, in order"},
    {"Title", nullptr, "/Iptc/Application/ObjectName", nullptr, nullptr, "/Xmp/Dublin Core Schema/Title", Text,
     "Short name of the photo"},
    {"City", nullptr, "/Iptc/Application/City", nullptr, nullptr, "/Xmp/Adobe Photoshop/City", Text, "City shown"},
    {"State", nullptr, "/Iptc/Application/ProvinceState", nullptr, nullptr, "/Xmp/Adobe Photoshop/State", Text,
     "State or province shown"},
    {"Country", nullptr, "/Iptc/Application/CountryName", nullptr, nullptr, "/Xmp/Adobe Photoshop/Country", Text,
     "Country shown"},
    {"Sublocation", nullptr, "/Iptc/Application/SubLocation", nullptr, nullptr, "/Xmp/Iptc/Location", Text,
     "Place within the city shown"},
    {"Rating", nullptr, nullptr, nullptr, nullptr, "/Xmp/Xmp/Rating", Rating, "Rating from 0 to 5 stars"},
    {"DateCreated", "/Exif/Photo/DateTimeOriginal", "/Iptc/Application/DateCreated", "/Iptc/Application/TimeCreated",
     "/Exif/Photo/SubSecTimeOriginal",
     "/Xmp/Adobe Photoshop/Date Created", Date, "When the photo was taken"},
};

} // namespace

std::span<const TavMwgComposite> MwgComposites() { return kComposites; }

const TavMwgComposite* FindMwgComposite(std::string_view path)
{
    if (!path.starts_with(kMwgRoot))
        return nullptr;
    // Changes only the local view. "/Mwg/City" leaves "City", which must then match a name
    // exactly, including case; "/Mwg/" leaves nothing and finds no entry.
    path.remove_prefix(kMwgRoot.size());
    const auto* found = std::ranges::find_if(kComposites, [path](const TavMwgComposite& c) { return path == c.name; });
    return found != std::end(kComposites) ? found : nullptr;
}

} // namespace TAVLib
