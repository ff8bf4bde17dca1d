// Applies the records of an imported file to a container, occurrence by occurrence.
#pragma once

#include "exchange/ImportReport.h"
#include "image/TavMetadata.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace TAVLib {

class CTagsRegNodeTag;

// The k-th record of a repeatable tag sets the k-th entry with its id, further records append
// entries, so a list of repeated datasets (keywords) comes back whole and in order. The records of an
// XMP array add up to its items. Any other tag keeps one entry, set by its last record; the report
// names the tags whose earlier records were replaced. A record whose text is the entry's own export
// text leaves the entry alone: the text forms round some values.
class CTavOccurrenceImport {
public:
    // The form an export writes a value's text in (CSV writes line breaks as spaces): a record is
    // compared with the value in that form.
    using ExportForm = void (*)(std::string& text);

    CTavOccurrenceImport(CTavMetadata& target, TavImportReport& report, ExportForm exportForm = nullptr);

    // Sets the tag's next entry from text; the entry is left alone when the tag cannot take
    // the text or the text is beyond kMaxExchangeValueSize, and the record reported as skipped.
    void Apply(const CTagsRegNodeTag& tag, std::string_view text);
    // Passes over the tag's next entry, leaving it alone: the record was unusable.
    void Skip(const CTagsRegNodeTag& tag, const char* reason);
    // The file lists every entry of each tag it names: entries beyond its records are marked for deletion.
    void Finish();

private:
    MetadataEntry* TakeNext(const CTagsRegNodeTag& tag);
    void NoteReplaced(const CTagsRegNodeTag& tag);
    bool IsExportText(const CTagsRegNodeTag& tag, const MetadataEntry* entry, std::string_view text) const;
    // Whether a record that changes the value cannot be applied; it is then reported as skipped.
    bool Refuses(const CTagsRegNodeTag& tag, std::string_view text);
    void ApplyArrays();
    void Store(uint32_t id, MetadataEntry* entry, CTavVarPtr value);

    CTavMetadata& m_target;
    TavImportReport& m_report;
    ExportForm m_exportForm;
    // Each id's entries in order (the container's list keeps their addresses), indexed once so that
    // a file of many records imports in linear time.
    std::unordered_map<uint32_t, std::vector<MetadataEntry*>> m_entries;
    // Records taken so far, per tag id.
    std::unordered_map<uint32_t, size_t> m_taken;
    // The records of each XMP array, applied together at the end, in the order the arrays came.
    struct ArrayRecords {
        const CTagsRegNodeTag* tag;
        std::vector<std::string> texts;
    };
    std::vector<ArrayRecords> m_arrays;
    std::unordered_map<uint32_t, size_t> m_arrayIndex;
};

} // namespace TAVLib
