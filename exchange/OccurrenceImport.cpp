#include "exchange/OccurrenceImport.h"

namespace TAVLib {

bool CTavOccurrenceImport::Apply(uint32_t id, std::string_view text)
{
    return m_target.SetValueFromTextAt(id, TakeIndex(id), text);
}

void CTavOccurrenceImport::Skip(uint32_t id) { TakeIndex(id); }

void CTavOccurrenceImport::Finish()
{
    for (const auto& [id, taken] : m_taken) {
        for (MetadataPosition p = m_target.FindOccurrence(id, taken); p; p = m_target.FindEntry(id, p)) {
            // Emptied rather than removed, so that saving erases the datum from the image too.
            MetadataEntry& surplus = m_target.GetEntry(p);
            surplus.value.Reset();
            surplus.status = EntryChanged;
        }
    }
}

} // namespace TAVLib
