// What an import did with the records of an exchange file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TAVLib {

struct TavSkippedRecord {
    std::string path;
    std::string reason;
};

struct TavImportReport {
    // Records whose text differed from the value's and replaced it or added an entry.
    int32_t applied = 0;
    // Records whose text was the value's own export text: the value stays as stored.
    int32_t unchanged = 0;
    // Entries the file no longer lists, marked for removal.
    int32_t removed = 0;
    std::vector<TavSkippedRecord> skipped;

    int32_t Records() const { return applied + unchanged + static_cast<int32_t>(skipped.size()); }
    bool ChangesImage() const { return applied > 0 || removed > 0; }
};

inline constexpr const char* kSkipUnknownTag = "no such tag";
inline constexpr const char* kSkipReadOnly = "read-only tag";
inline constexpr const char* kSkipUnparsable = "not a valid value for this tag";
inline constexpr const char* kSkipMalformed = "no valid type or count";

} // namespace TAVLib
