#include "exchange/OccurrenceImport.h"

#include "exchange/ExchangeFile.h"
#include "registry/TagsRegistry.h"

#include <algorithm>

namespace TAVLib {

CTavOccurrenceImport::CTavOccurrenceImport(CTavMetadata& target, TavImportReport& report, ExportForm exportForm)
    : m_target(target), m_report(report), m_exportForm(exportForm)
{
    for (MetadataPosition p = m_target.GetFirst(); p; m_target.GetNext(p)) {
        MetadataEntry& entry = m_target.GetEntry(p);
        m_entries[entry.id].push_back(&entry);
    }
}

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
    if (m_exportForm)
        m_exportForm(current);
    return current == text;
}

void CTavOccurrenceImport::Apply(const CTagsRegNodeTag& tag, std::string_view text)
{
    const uint32_t id = CTagsRegistryServer::GetNodeTagId(&tag);
    MetadataEntry* entry = TakeNext(tag);
    if (IsExportText(tag, entry, text)) {
        ++m_report.unchanged;
        return;
    }
    // Checked only now: an unchanged record of any size leaves its value alone.
    if (text.size() > kMaxExchangeValueSize) {
        m_report.skipped.push_back({CTagsRegistryServer::GetNodePath(&tag), kSkipTooLarge});
        return;
    }
    CTavVarPtr value = m_target.ParseValue(id, entry ? entry->value.Get() : nullptr, text);
    if (!value) {
        m_report.skipped.push_back({CTagsRegistryServer::GetNodePath(&tag), kSkipUnparsable});
        return;
    }
    ++m_report.applied;
    if (!entry) {
        m_target.AddEntry(id, value);
        return;
    }
    entry->value = std::move(value);
    entry->status = EntryChanged;
}

void CTavOccurrenceImport::Skip(const CTagsRegNodeTag& tag, const char* reason)
{
    // Only a repeatable tag's record stands for an entry of its own.
    if (tag.GetFlags() & TagRepeatable)
        TakeNext(tag);
    m_report.skipped.push_back({CTagsRegistryServer::GetNodePath(&tag), reason});
}

void CTavOccurrenceImport::Finish()
{
    for (const auto& [id, taken] : m_taken) {
        const std::vector<MetadataEntry*>& entries = m_entries[id];
        for (size_t i = taken; i < entries.size(); ++i) {
            // Emptied rather than removed, so that saving erases the datum from the image too.
            MetadataEntry& surplus = *entries[i];
            if (!surplus.value && surplus.status == EntryChanged)
                continue;
            surplus.value.Reset();
            surplus.status = EntryChanged;
            ++m_report.removed;
        }
    }
}

} // namespace TAVLib
