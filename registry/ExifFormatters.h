// Display and text formatters of the EXIF tags whose raw values read badly (1/125 sec, f/5.6, 35.00 mm).
#pragma once

#include "registry/TagsRegistry.h"

namespace TAVLib {

extern const TavFormatters kExposureTimeFormat;
extern const TavFormatters kFNumberFormat;
extern const TavFormatters kVersionBytesFormat;
extern const TavFormatters kComponentsFormat;
extern const TavFormatters kApexShutterSpeedFormat;
extern const TavFormatters kApexApertureFormat;
extern const TavFormatters kExposureBiasFormat;
extern const TavFormatters kFocalLengthFormat;
extern const TavFormatters kGpsVersionFormat;
extern const TavFormatters kAltitudeFormat;
extern const TavFormatters kTimeOfDayFormat;

} // namespace TAVLib
