/*
 * Keeps a picture's metadata as a linked list of entries, found by walking it from the front,
 * either by exact id or by a family/group filter. Ids may repeat, so lookups take an occurrence
 * index where that matters. Setters mark the entries they touch as changed, and an entry without a
 * value stays in the list as a request to delete that datum on save. Access by tag id also goes
 * through the current tag registry, which decides what kind of value fits and turns text into
 * values and back.
 */
#include "image/TavMetadata.h"

#include "registry/TagsRegistry.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace TAVLib {

namespace {

// Ids below 0x10000 (0 included) have family 0 and match only filter 0.
bool MatchesFilter(uint32_t id, uint16_t filter)
{
    // For id 0x02030001, filter 0x02 matches on the top byte, filter 0x0203 on the top two bytes,
    // and filter 0x0204 does not match.
    if (filter == 0)
        return true;
    if (filter < 0x100)
        return (id >> 24) == filter;
    return (id >> 16) == filter;
}

// An empty handle stays empty, so copying an entry marked for deletion keeps the mark.
CTavVarPtr CloneOf(const CTavVarPtr& value) { return value ? value->Clone() : CTavVarPtr(); }

const CTagsRegNodeTag* FindTag(uint32_t id)
{
    // Without a registry every id counts as unknown: the setters by id then refuse, and GetValue
    // finds nothing.
    const CTagsRegistryServer* registry = GetTagRegistry();
    return registry ? registry->FindTagNodeById(id) : nullptr;
}

// A known tag, and a value of its kind, of the kind of the entry it replaces (a datum the file
// stores with another type keeps that type), or none at all.
bool FitsTag(uint32_t id, const CTavVar* value, const CTavVar* replaced)
{
    const CTagsRegNodeTag* tag = FindTag(id);
    // An entry already emptied for deletion no longer tells its stored type, so a new value for it
    // must be of the tag's own kind.
    return tag && (!value || value->GetType() == tag->GetType() || (replaced && value->GetType() == replaced->GetType()));
}

} // namespace

CTavMetadata::CTavMetadata(const CTavMetadata& other)
    : CTavRefCounted(other), m_iptcDigest(other.m_iptcDigest), m_xmpProblem(other.m_xmpProblem)
{
    Append(other);
}

int32_t CTavMetadata::GetEntryCount(uint16_t filter) const
{
    // Entries marked for deletion are counted too, as they are still in the list.
    if (filter == 0)
        return static_cast<int32_t>(m_entries.size());
    return static_cast<int32_t>(std::count_if(m_entries.begin(), m_entries.end(), [filter](const MetadataEntry& e) {
        return MatchesFilter(e.id, filter);
    }));
}

MetadataPosition CTavMetadata::FirstMatch(Entries::const_iterator from, uint16_t filter) const
{
    auto found = std::find_if(from, m_entries.end(), [filter](const MetadataEntry& e) {
        return MatchesFilter(e.id, filter);
    });
    // The list's end is never wrapped in a position, so a position that tests true can be
    // dereferenced as long as its entry has not been removed.
    return found == m_entries.end() ? MetadataPosition() : MetadataPosition(found);
}

MetadataPosition CTavMetadata::FirstWithId(Entries::const_iterator from, uint32_t id) const
{
    auto found = std::find_if(from, m_entries.end(), [id](const MetadataEntry& e) { return e.id == id; });
    return found == m_entries.end() ? MetadataPosition() : MetadataPosition(found);
}

MetadataPosition CTavMetadata::GetFirst(uint16_t filter) const { return FirstMatch(m_entries.begin(), filter); }

void CTavMetadata::GetNext(MetadataPosition& position, uint16_t filter) const
{
    if (position)
        position = FirstMatch(std::next(*position.m_node), filter);
}

// An empty erase turns the position's constant iterator into a mutable one.
CTavMetadata::Entries::iterator CTavMetadata::Mutable(const MetadataPosition& position)
{
    return m_entries.erase(position.m_node.value(), position.m_node.value());
}

// The position must name an entry; an empty one makes value() throw std::bad_optional_access.
MetadataEntry& CTavMetadata::GetEntry(const MetadataPosition& position) { return *Mutable(position); }

const MetadataEntry& CTavMetadata::GetEntry(const MetadataPosition& position) const
{
    return *position.m_node.value();
}

MetadataPosition CTavMetadata::FindEntry(uint32_t id, const MetadataPosition& after) const
{
    return FirstWithId(after ? std::next(*after.m_node) : m_entries.begin(), id);
}

MetadataPosition CTavMetadata::FindOccurrence(uint32_t id, int32_t index) const
{
    if (index < 0)
        return {};
    // Walks from the front for each call: index 2 finds the first entry with the id, then steps on
    // twice. Running out of entries ends the loop with an empty position.
    MetadataPosition position = FindEntry(id);
    for (; position && index > 0; --index)
        position = FindEntry(id, position);
    return position;
}

MetadataEntry& CTavMetadata::AddEntry(uint32_t id, const CTavVarPtr& value)
{
    // The XMP name is left empty. The returned reference survives later insertions because list
    // nodes do not move.
    m_entries.push_back({EntryChanged, id, value, {}});
    return m_entries.back();
}

MetadataEntry& CTavMetadata::AddEntry(uint32_t id, const CTavVar& value) { return AddEntry(id, value.Clone()); }

MetadataEntry& CTavMetadata::AppendCopy(const MetadataEntry& entry)
{
    // Only the id and value are taken over; the copy counts as changed whatever the status of its
    // source, and has no XMP name.
    return AddEntry(entry.id, CloneOf(entry.value));
}

MetadataEntry& CTavMetadata::SetEntry(const MetadataEntry& entry)
{
    const MetadataPosition first = FindEntry(entry.id);
    if (!first)
        return AppendCopy(entry);
    // Read everything from entry now: it may be one of the duplicates removed below.
    const uint32_t id = entry.id;
    CTavVarPtr value = CloneOf(entry.value);
    MetadataEntry& target = GetEntry(first);
    target.value = std::move(value);
    target.status = EntryChanged;
    // Starts behind the entry just written, so that one keeps its place in the order and only
    // later duplicates go.
    RemoveId(id, first);
    return target;
}

void CTavMetadata::RemoveAt(const MetadataPosition& position)
{
    if (position)
        m_entries.erase(*position.m_node);
}

// Takes the entries out entirely, which leaves no deletion mark behind for a save to find, unlike
// setting an empty value.
void CTavMetadata::RemoveId(uint32_t id, const MetadataPosition& after)
{
    auto it = after ? std::next(Mutable(after)) : m_entries.begin();
    while (it != m_entries.end()) {
        if (it->id == id)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

void CTavMetadata::RemoveAll() { m_entries.clear(); }

void CTavMetadata::Append(const CTavMetadata& other)
{
    // Counted up front so that appending a container to itself copies each entry once.
    auto source = other.m_entries.begin();
    for (size_t n = other.m_entries.size(); n > 0; --n, ++source)
        AppendCopy(*source);
}

void CTavMetadata::Assign(const CTavMetadata& other)
{
    // Clearing first would lose everything when other is this container.
    if (&other == this)
        return;
    RemoveAll();
    Append(other);
    m_iptcDigest = other.m_iptcDigest;
    m_xmpProblem = other.m_xmpProblem;
}

void CTavMetadata::MergeChanged(const CTavMetadata& other)
{
    // Repeated datasets (IPTC keywords) match by occurrence, so a list edited in a copy lands item by item.
    std::unordered_map<uint32_t, int32_t> occurrences;
    for (const MetadataEntry& source : other.m_entries) {
        // Counted before unchanged entries are skipped, or the numbering would slip: with keywords
        // A as read and B changed, B must get occurrence 1 and land on the second entry here, not
        // overwrite A.
        const int32_t occurrence = occurrences[source.id]++;
        if (source.status == EntryAsRead)
            continue;
        const MetadataPosition position = FindOccurrence(source.id, occurrence);
        MetadataEntry& target =
            position ? GetEntry(position) : m_entries.emplace_back(MetadataEntry{EntryAsRead, source.id, {}, {}});
        // In place for the same kind, so a kind with its own CopyTo (a date shift) acts on the stored value.
        if (source.value)
            source.value->CopyTo(target.value);
        else
            target.value.Reset();
        // Set for emptied values as well, so a deletion made in the copy carries over as a
        // deletion here.
        target.status = EntryChanged;
    }
}

void CTavMetadata::SetAllStatus(uint32_t status)
{
    for (MetadataEntry& entry : m_entries)
        entry.status = status;
}

// Returns the stored handle itself, not a clone. The result is empty alike for an unknown tag, a
// missing entry and one marked for deletion.
CTavVarPtr CTavMetadata::GetValue(uint32_t id) const
{
    const MetadataPosition position = FindTag(id) ? FindEntry(id) : MetadataPosition();
    return position ? GetEntry(position).value : CTavVarPtr();
}

CTavVarPtr CTavMetadata::ValueAt(uint32_t id, int32_t index) const
{
    const MetadataPosition position = FindOccurrence(id, index);
    return position ? GetEntry(position).value : CTavVarPtr();
}

CTavVarPtr CTavMetadata::ParseValue(uint32_t id, const CTavVar* replaced, std::string_view text) const
{
    const CTagsRegNodeTag* tag = FindTag(id);
    if (!tag)
        return {};
    CTavVarPtr value;
    // Text for a datum stored with another type is parsed by a fresh value of that type instead of
    // by the tag, so that editing it as text does not change its type.
    if (replaced && replaced->GetType() != tag->GetType()) {
        value = CreateValueForType(replaced->GetType());
        return value && value->SetText(text, 0) ? value : CTavVarPtr();
    }
    return tag->CreateValueFromText(value, text) ? value : CTavVarPtr();
}

bool CTavMetadata::SetValue(uint32_t id, const CTavVarPtr& value)
{
    if (!FitsTag(id, value.Get(), ValueAt(id, 0).Get()))
        return false;
    // The status given here has no effect, as SetEntry marks the result changed. An empty value
    // for an id without an entry still adds one, and duplicates of the id are dropped.
    SetEntry({EntryAsRead, id, value, {}});
    return true;
}

bool CTavMetadata::SetValueFromText(uint32_t id, std::string_view text)
{
    const CTavVarPtr value = ParseValue(id, ValueAt(id, 0).Get(), text);
    // A failed parse must stop here: passed on, the empty value would be taken as a request to
    // delete the tag.
    return value && SetValue(id, value);
}

bool CTavMetadata::GetValueText(uint32_t id, std::string& text) const
{
    const CTagsRegNodeTag* tag = FindTag(id);
    const CTavVarPtr value = GetValue(id);
    return tag && value && tag->ValueToText(value.Get(), text);
}

bool CTavMetadata::SetValueAt(uint32_t id, int32_t index, const CTavVarPtr& value)
{
    if (index < 0 || !FitsTag(id, value.Get(), ValueAt(id, index).Get()))
        return false;
    const MetadataPosition position = FindOccurrence(id, index);
    // An index past the end does not leave gaps: with two entries, index 5 adds a third, which is
    // then found at index 2.
    if (!position) {
        AddEntry(id, CloneOf(value));
        return true;
    }
    MetadataEntry& entry = GetEntry(position);
    entry.value = CloneOf(value);
    entry.status = EntryChanged;
    return true;
}

bool CTavMetadata::SetValueFromTextAt(uint32_t id, int32_t index, std::string_view text)
{
    const CTavVarPtr value = ParseValue(id, ValueAt(id, index).Get(), text);
    return value && SetValueAt(id, index, value);
}

} // namespace TAVLib
