/*
 * Matches the records of an exchange file to the metadata entries of the same tag by order of
 * occurrence. Apply pairs a record with the next entry through TakeNext, leaves the value alone if
 * its export text is the same, and otherwise parses and stores the new one. Records of XMP arrays
 * are only collected until Finish, which writes them and then empties the entries that no record
 * claimed. m_entries and m_taken, both keyed by tag id, carry this state, so Finish has to come
 * after the last record.
 */
#include "exchange/OccurrenceImport.h"

#include "core/TavTextUtil.h"
#include "core/TavVarText.h"
#include "exchange/ExchangeFile.h"
#include "image/TavComposites.h"
#include "registry/TagsRegistry.h"

#include <algorithm>

namespace TAVLib {

// The index keeps pointers to entries for the whole import, so they must stay valid while Store
// adds entries to the target.
CTavOccurrenceImport::CTavOccurrenceImport(CTavMetadata& target, TavImportReport& report, ExportForm exportForm)
    : m_target(target), m_report(report), m_exportForm(exportForm)
{
    for (MetadataPosition p = m_target.GetFirst(); p; m_target.GetNext(p)) {
        MetadataEntry& entry = m_target.GetEntry(p);
        m_entries[entry.id].push_back(&entry);
    }
}

// Returns the entry a record stands for, or null when the record needs a new one. With two entries
// of a repeatable tag, the third record gets null and the count becomes 3. The count advances
// before the text is judged, so a record refused later still protects its entry from Finish.
MetadataEntry* CTavOccurrenceImport::TakeNext(const CTagsRegNodeTag& tag)
{
    const uint32_t id = CTagsRegistryServer::GetNodeTagId(&tag);
    size_t& taken = m_taken[id];
    const std::vector<MetadataEntry*>& entries = m_entries[id];
    // A tag the formats hold once keeps one entry: each further record replaces it.
    if (taken > 0 && !(tag.GetFlags() & TagRepeatable)) {
        NoteReplaced(tag);
        return entries.empty() ? nullptr : entries.front();
    }
    const size_t index = taken++;
    return index < entries.size() ? entries[index] : nullptr;
}

// Keeps one report item per path: three records of a single-entry tag give earlierRecords 2.
void CTavOccurrenceImport::NoteReplaced(const CTagsRegNodeTag& tag)
{
    std::string path = CTagsRegistryServer::GetNodePath(&tag);
    auto& replaced = m_report.replaced;
    auto found = std::find_if(replaced.begin(), replaced.end(), [&](const auto& r) { return r.path == path; });
    if (found == replaced.end())
        found = replaced.insert(found, {std::move(path), 0});
    ++found->earlierRecords;
}

bool CTavOccurrenceImport::IsExportText(const CTagsRegNodeTag& tag, const MetadataEntry* entry,
                                        std::string_view text) const
{
    std::string current;
    if (!entry || !entry->value || !tag.ValueToExchangeText(entry->value.Get(), current))
        return false;
    // The stored text gets the same lossy form as the file's. In CSV a stored line break is
    // exported as a space, so the record compares equal and the line break survives.
    if (m_exportForm)
        m_exportForm(current);
    return current == text;
}

bool CTavOccurrenceImport::Refuses(const CTagsRegNodeTag& tag, std::string_view text)
{
    std::string reason;
    // Exactly 65536 bytes still pass. Longer texts are refused before TagTextProblem has to
    // examine them.
    if (text.size() > kMaxExchangeValueSize)
        reason = Translate(kSkipTooLarge);
    else
        reason = TagTextProblem(tag, text);
    if (reason.empty())
        return false;
    m_report.skipped.push_back({CTagsRegistryServer::GetNodePath(&tag), std::move(reason)});
    return true;
}

void CTavOccurrenceImport::Store(uint32_t id, MetadataEntry* entry, CTavVarPtr value)
{
    if (!entry) {
        // Indexed like the entries found, so that a later record of the tag finds this one.
        m_entries[id].push_back(&m_target.AddEntry(id, std::move(value)));
        return;
    }
    entry->value = std::move(value);
    entry->status = EntryChanged;
}

void CTavOccurrenceImport::Apply(const CTagsRegNodeTag& tag, std::string_view text)
{
    const uint32_t id = CTagsRegistryServer::GetNodeTagId(&tag);
    if (tag.GetType() == TavTypeXmpArray) {
        // On a tag's first record the index is the size before push_back, which is where the new
        // element lands.
        const auto [found, added] = m_arrayIndex.try_emplace(id, m_arrays.size());
        if (added)
            m_arrays.push_back({&tag, {}});
        m_arrays[found->second].texts.emplace_back(text);
        return;
    }
    MetadataEntry* entry = TakeNext(tag);
    if (IsExportText(tag, entry, text)) {
        ++m_report.unchanged;
        return;
    }
    // Checked only now: an unchanged record of any size leaves its value alone.
    if (Refuses(tag, text))
        return;
    CTavVarPtr value = m_target.ParseValue(id, entry ? entry->value.Get() : nullptr, text);
    if (!value) {
        m_report.skipped.push_back(SkippedRecord(CTagsRegistryServer::GetNodePath(&tag), kSkipUnparsable));
        return;
    }
    ++m_report.applied;
    Store(id, entry, std::move(value));
}

// For a tag that is not repeatable m_taken stays untouched, so this record alone neither makes
// Finish empty entries nor makes a later record count as a replacement.
void CTavOccurrenceImport::Skip(const CTagsRegNodeTag& tag, const char* reason)
{
    // Only a repeatable tag's record stands for an entry of its own.
    if (tag.GetFlags() & TagRepeatable)
        TakeNext(tag);
    m_report.skipped.push_back(SkippedRecord(CTagsRegistryServer::GetNodePath(&tag), reason));
}

// Each array's records in one go: the items of every record, in order, make the new array.
void CTavOccurrenceImport::ApplyArrays()
{
    for (const ArrayRecords& array : m_arrays) {
        const uint32_t id = CTagsRegistryServer::GetNodeTagId(array.tag);
        // Set even if every record is refused below: the first entry is then kept, and Finish
        // empties any further ones.
        m_taken[id] = 1;
        const std::vector<MetadataEntry*>& entries = m_entries[id];
        MetadataEntry* entry = entries.empty() ? nullptr : entries.front();
        if (array.texts.size() == 1 && IsExportText(*array.tag, entry, array.texts.front())) {
            ++m_report.unchanged;
            continue;
        }
        std::vector<std::string> items;
        int32_t records = 0;
        for (const std::string& text : array.texts) {
            // A refused record loses only its own items. It is already in skipped, so it is left
            // out of the records count.
            if (Refuses(*array.tag, text))
                continue;
            std::vector<std::string> recordItems = SplitListItems(text);
            items.insert(items.end(), std::make_move_iterator(recordItems.begin()),
                         std::make_move_iterator(recordItems.end()));
            ++records;
        }
        const auto* held = entry ? TavCast<CTavVarXmpArray>(entry->value.Get()) : nullptr;
        // Records "a" and "b" against a held array of a, b change nothing and count as two
        // unchanged.
        if (records == 0 || (held && held->GetItems() == items)) {
            m_report.unchanged += records;
            continue;
        }
        m_report.applied += records;
        const auto value = MakeTav<CTavVarXmpArray>();
        value->SetItems(std::move(items));
        Store(id, entry, value);
    }
}

void CTavOccurrenceImport::Finish()
{
    // Must run before the loop, which relies on the m_taken counts set there.
    ApplyArrays();
    // Only tags with a count are visited, so a tag the file never mentions keeps its entries. With
    // three entries and one record, the second and third are emptied.
    for (const auto& [id, taken] : m_taken) {
        const std::vector<MetadataEntry*>& entries = m_entries[id];
        for (size_t i = taken; i < entries.size(); ++i) {
            // Emptied rather than removed, so that saving erases the datum from the image too.
            MetadataEntry& surplus = *entries[i];
            // Already emptied and marked, so it is not counted as removed again.
            if (!surplus.value && surplus.status == EntryChanged)
                continue;
            surplus.value.Reset();
            surplus.status = EntryChanged;
            ++m_report.removed;
        }
    }
}

} // namespace TAVLib
