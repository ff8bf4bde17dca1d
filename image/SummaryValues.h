// The values of the summary's rows, each read from the EXIF form of its tags first, then the XMP form.
#pragma once

#include "image/TavSummary.h"

namespace TAVLib {

// "Canon EOS 40D": the make once, even where the model repeats it.
TavSummaryValue CameraSummary(const TavSummarySource& source);
TavSummaryValue LensSummary(const TavSummarySource& source);
// "1/160 s · f/7.1 · ISO 200 · 35 mm (52 mm in 35 mm film)", the parts the photo has.
TavSummaryValue ExposureSummary(const TavSummarySource& source);
// The composite date in the locale's form, with its time zone where one is stored.
TavSummaryValue TakenSummary(const TavSummarySource& source);
// "6000 × 4000 (24.0 MP)".
TavSummaryValue DimensionsSummary(const TavSummarySource& source);
// "43.467448° N, 11.885126° E · 254 m", linked to the place on a map.
TavSummaryValue LocationSummary(const TavSummarySource& source);
// Stars out of five, or that the photo was rejected.
TavSummaryValue RatingSummary(const TavSummarySource& source);
// The text of a composite item (see MwgComposites) as the guidelines read it.
TavSummaryValue CompositeSummary(const CTavMetadata& metadata, const char* composite);

} // namespace TAVLib
