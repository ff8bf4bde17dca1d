#include "image/SummaryValues.h"
#include "image/TavSummary.h"

#include "core/TavTranslate.h"

namespace TAVLib {

namespace {

struct TavSummaryRow {
    // A fixed English identifier ("Camera"), the same in every language.
    const char* key;
    // Marked for the catalogue; Translate it where it is shown.
    const char* label;
    // An empty text when the photo has no value for the row; nullptr for a composite's row.
    TavSummaryValue (*value)(const TavSummarySource& source);
    // The composite item (see MwgComposites) whose text the row shows, as the guidelines read it.
    const char* composite = nullptr;
};

constexpr TavSummaryRow kSummaryRows[] = {
    {"Camera", ToTranslate("Camera"), CameraSummary},
    {"Lens", ToTranslate("Lens"), LensSummary},
    {"Exposure", ToTranslate("Exposure"), ExposureSummary},
    {"Taken", ToTranslate("Taken"), TakenSummary},
    {"Dimensions", ToTranslate("Dimensions"), DimensionsSummary},
    {"Location", ToTranslate("Location"), LocationSummary},
    {"Title", ToTranslate("Title"), nullptr, "Title"},
    {"Description", ToTranslate("Description"), nullptr, "Description"},
    {"Keywords", ToTranslate("Keywords"), nullptr, "Keywords"},
    {"Creator", ToTranslate("Creator"), nullptr, "Creator"},
    {"Copyright", ToTranslate("Copyright"), nullptr, "Copyright"},
    {"Rating", ToTranslate("Rating"), RatingSummary},
};

} // namespace

std::vector<TavSummaryItem> BuildSummary(const CTavMetadata& metadata, TavSize picture)
{
    const TavSummarySource source{metadata, picture};
    std::vector<TavSummaryItem> items;
    for (const TavSummaryRow& row : kSummaryRows) {
        TavSummaryValue value = row.value ? row.value(source) : CompositeSummary(metadata, row.composite);
        if (!value.text.empty())
            items.push_back({row.key, Translate(row.label), std::move(value.text), std::move(value.link)});
    }
    return items;
}

} // namespace TAVLib
