#include "exchange/OccurrenceImport.h"

#include "exchange/ExchangeFile.h"
#include "registry/TagsRegistry.h"

namespace TAVLib {

CTavOccurrenceImport::CTavOccurrenceImport(CTavMetadata& target, TavImportReport& report, ExportForm exportForm)
    : m_target(target), m_report(report), m_exportForm(exportForm)
{
    for (MetadataPosition p = m_target.GetFirst(); p; m_target.GetNext(p))
        m_entries[m_target.GetEntry(p).id].push_back(p);
}

MetadataPosition CTavOccurrenceImport::TakeNext(uint32_t id)
{
    const size_t index = m_taken[id]++;
    const std::vector<MetadataPosition>& entries = m_entries[id];
    return index < entries.size() ? entries[index] : MetadataPosition();
}

bool CTavOccurrenceImport::IsExportText(const CTagsRegNodeTag& tag, const MetadataEntry* entry,
                                        std::string_view text) const
{
    std::string current;
    if (!entry || !entry->value || !tag.ValueToText(entry->value.Get(), current))
        return false;
    if (m_exportForm)
        m_exportForm(current);
    return current == text;
}

void CTavOccurrenceImport::Apply(const CTagsRegNodeTag& tag, std::string_view text)
{
    const uint32_t id = CTagsRegistryServer::GetNodeTagId(&tag);
    const MetadataPosition position = TakeNext(id);
    MetadataEntry* entry = position ? &m_target.GetEntry(position) : nullptr;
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
    TakeNext(CTagsRegistryServer::GetNodeTagId(&tag));
    m_report.skipped.push_back({CTagsRegistryServer::GetNodePath(&tag), reason});
}

void CTavOccurrenceImport::Finish()
{
    for (const auto& [id, taken] : m_taken) {
        const std::vector<MetadataPosition>& entries = m_entries[id];
        for (size_t i = taken; i < entries.size(); ++i) {
            // Emptied rather than removed, so that saving erases the datum from the image too.
            MetadataEntry& surplus = m_target.GetEntry(entries[i]);
            if (!surplus.value && surplus.status == EntryChanged)
                continue;
            surplus.value.Reset();
            surplus.status = EntryChanged;
            ++m_report.removed;
        }
    }
}

} // namespace TAVLib
