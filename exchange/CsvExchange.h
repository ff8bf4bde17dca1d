// The CSV exchange file: a header line, then one "path", "value" line per exported entry.
#pragma once

#include "exchange/ImportReport.h"
#include "registry/TagsRegistry.h"

#include <string>
#include <string_view>
#include <vector>

namespace TAVLib {

class CTavMetadata;

// Appends one line per exported entry of the family, in container order. The format has no escapes,
// so a line break inside a value is written as a space (one value never becomes two records), and
// the tag's path is added to flattenedTags when it is given.
void WriteCsvFamily(const CTavMetadata& metadata, std::string& out, TagFamily family,
                    std::vector<std::string>* flattenedTags = nullptr);

// The bytes of the exchange file: the header, then the File, EXIF, IPTC and XMP lines.
// Without a container, the header alone.
std::string BuildCsvExport(const CTavMetadata* metadata, std::vector<std::string>* flattenedTags = nullptr);

// Applies the EXIF, IPTC, XMP and composite lines of an exchange file (lines of unlisted XMP
// properties are reported, not applied) and tells what it did with each record in report. False, with nothing
// changed, for bytes that are not text.
bool ApplyCsvImport(CTavMetadata& metadata, std::string_view fileBytes, TavImportReport* report = nullptr);

} // namespace TAVLib
