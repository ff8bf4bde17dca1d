// What an import did with the records of an exchange file.
#pragma once

#include "core/TavTranslate.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TAVLib {

struct TavSkippedRecord {
    std::string path;
    // In the user's language.
    std::string reason;
};

// A tag that is not repeatable and had several records: the last one was kept.
struct TavReplacedRecords {
    std::string path;
    int32_t earlierRecords = 0;
};

struct TavImportReport {
    // Records whose text differed from the value's and replaced it or added an entry.
    int32_t applied = 0;
    // Records whose text was the value's own export text: the value stays as stored.
    int32_t unchanged = 0;
    // Entries the file no longer lists, marked for removal.
    int32_t removed = 0;
    std::vector<TavSkippedRecord> skipped;
    std::vector<TavReplacedRecords> replaced;
    // What applied records did beside setting the value ("/Mwg/Keywords: the IPTC dataset holds at
    // most 64 bytes, ...").
    std::vector<std::string> warnings;
    // Why the file could not be read as an exchange file, when it could not.
    std::string unreadable;
    // The file begins as an export does (the CSV header line, the XML root "ExifExport"): one
    // without records is the export of an image without metadata, not a file picked by mistake.
    bool exportHeader = false;

    int32_t Records() const { return applied + unchanged + static_cast<int32_t>(skipped.size()); }
    bool ChangesImage() const { return applied > 0 || removed > 0; }
};

inline constexpr const char* kSkipUnknownTag = ToTranslate("no such tag");
inline constexpr const char* kSkipReadOnly = ToTranslate("read-only tag");
// Exported under its own name, but only the listed XMP properties are written.
inline constexpr const char* kSkipUnlistedXmp = ToTranslate("unlisted XMP property, not written back");
inline constexpr const char* kSkipUnparsable = ToTranslate("not a valid value for this tag");
inline constexpr const char* kSkipMalformed = ToTranslate("no valid type or count");
inline constexpr const char* kSkipBadEscape = ToTranslate("a backslash in the escaped value starts neither \\\\ nor \\xHH");
inline constexpr const char* kSkipTooLarge = ToTranslate("value too large to import (over 64 KB)");

// A record skipped for one of the reasons above.
inline TavSkippedRecord SkippedRecord(std::string_view path, const char* reason)
{
    return {std::string(path), Translate(reason)};
}

} // namespace TAVLib
