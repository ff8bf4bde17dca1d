// Applies the records of an imported file to a container, occurrence by occurrence.
#pragma once

#include "image/TavMetadata.h"

#include <cstdint>
#include <map>
#include <string_view>

namespace TAVLib {

// The k-th record of a tag sets the k-th entry with its id, further records append entries,
// so a list of repeated datasets (keywords) comes back whole and in order.
class CTavOccurrenceImport {
public:
    explicit CTavOccurrenceImport(CTavMetadata& target) : m_target(target) {}

    // Sets the tag's next entry from text; false, and the entry left alone, when the tag cannot take the text.
    bool Apply(uint32_t id, std::string_view text);
    // Passes over the tag's next entry, leaving it alone: the record was unusable.
    void Skip(uint32_t id);
    // The file lists every entry of each tag it names: entries beyond its records are marked for deletion.
    void Finish();

private:
    int32_t TakeIndex(uint32_t id) { return m_taken[id]++; }

    CTavMetadata& m_target;
    // Records taken so far, per tag id.
    std::map<uint32_t, int32_t> m_taken;
};

} // namespace TAVLib
