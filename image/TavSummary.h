// What a photographer reads first about a photo, built from its metadata: the camera, the
// exposure, when and where it was taken, what it shows and who made it. One table for every
// frontend; rows without a value are left out.
#pragma once

#include "image/TavMetadata.h"
#include "image/TavThumbnail.h"

#include <string>
#include <vector>

namespace TAVLib {

struct TavSummaryValue {
    std::string text;
    // Where a person may look the value up (a map for the location); empty for most rows.
    std::string link = {};
};

struct TavSummarySource {
    const CTavMetadata& metadata;
    // The picture's own size where the file gives it, else zeros.
    TavSize picture;
};

struct TavSummaryItem {
    const char* key;
    std::string label;
    std::string value;
    std::string link = {};
};

// The rows with a value, in table order, labelled in the user's language. Reads through the
// current tag registry.
std::vector<TavSummaryItem> BuildSummary(const CTavMetadata& metadata, TavSize picture = {0, 0});

// The place on OpenStreetMap ("https://www.openstreetmap.org/?mlat=...&mlon=...#map=15/.../..."),
// signed decimal degrees with a point whatever the locale.
std::string OpenStreetMapLink(double latitude, double longitude);

} // namespace TAVLib
