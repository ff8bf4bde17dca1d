// The metadata of one image: an ordered list of (tag id, value) entries, in file order.
#pragma once

#include "core/TavVar.h"
#include "image/XmpName.h"

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>

namespace TAVLib {

// Entry status: as read from the file, or changed/added since (and so to be written back).
inline constexpr uint32_t EntryAsRead = 0;
inline constexpr uint32_t EntryChanged = 1;

struct MetadataEntry {
    uint32_t status = EntryAsRead;
    // 0 for an XMP property of an unknown namespace.
    uint32_t id = 0;
    // Empty with status EntryChanged: the datum is to be deleted on save.
    CTavVarPtr value;
    // Filled only when loading XMP.
    CTavXmpName xmpName;
};

// Whether Photoshop's digest of the IPTC block, stored beside it, still matches the block.
enum class TavIptcDigest : uint8_t {
    None,    // no IPTC, no digest stored with it, or a format that keeps none
    Current, // it matches: the XMP was written together with this IPTC
    Stale,   // it does not: a program that knows no XMP changed the IPTC since
};

// A stable handle to one entry of one container; a default position names no entry.
// It stays valid across insertions and across removals of other entries.
class MetadataPosition {
public:
    MetadataPosition() = default;
    explicit operator bool() const { return m_node.has_value(); }
    friend bool operator==(const MetadataPosition&, const MetadataPosition&) = default;

private:
    friend class CTavMetadata;
    using Node = std::list<MetadataEntry>::const_iterator;
    explicit MetadataPosition(Node node) : m_node(node) {}
    std::optional<Node> m_node;
};

class CTavMetadata : public CTavRefCounted {
    TAV_DECLARE_CLASS(CTavMetadata, CTavRefCounted)
public:
    CTavMetadata() = default;
    // Every copied entry is marked changed and holds a clone of the value; what loading found out
    // about the file (below) comes along.
    CTavMetadata(const CTavMetadata& other);
    CTavMetadata& operator=(const CTavMetadata&) = delete;

    // Family filter: 0 all entries; below 0x100 a family; else family << 8 | group.
    int32_t GetEntryCount(uint16_t filter = 0) const;
    MetadataPosition GetFirst(uint16_t filter = 0) const;
    // Moves position to the next matching entry, or to none at the end.
    void GetNext(MetadataPosition& position, uint16_t filter = 0) const;
    MetadataEntry& GetEntry(const MetadataPosition& position);
    const MetadataEntry& GetEntry(const MetadataPosition& position) const;
    // The first entry with exactly this id, searching after `after` when it names an entry.
    MetadataPosition FindEntry(uint32_t id, const MetadataPosition& after = {}) const;
    // The index-th entry with this id (0 is the first), or none.
    MetadataPosition FindOccurrence(uint32_t id, int32_t index) const;

    // Shares the value with the caller.
    MetadataEntry& AddEntry(uint32_t id, const CTavVarPtr& value);
    // Stores a clone.
    MetadataEntry& AddEntry(uint32_t id, const CTavVar& value);
    MetadataEntry& AppendCopy(const MetadataEntry& entry);
    // Overwrites the first entry with the id in place and drops its later duplicates.
    MetadataEntry& SetEntry(const MetadataEntry& entry);
    void RemoveAt(const MetadataPosition& position);
    void RemoveId(uint32_t id, const MetadataPosition& after = {});
    virtual void RemoveAll();
    void Append(const CTavMetadata& other);
    void Assign(const CTavMetadata& other);
    // Copies the changed entries of other, a copy of this container, onto the entries with the same ids:
    // the n-th entry with an id onto the n-th here, appending where this container has fewer.
    void MergeChanged(const CTavMetadata& other);
    void SetAllStatus(uint32_t status);

    // What loading found out about the file's IPTC and XMP besides their values.
    TavIptcDigest GetIptcDigest() const { return m_iptcDigest; }
    void SetIptcDigest(TavIptcDigest digest) { m_iptcDigest = digest; }
    // Why the file's XMP packet could not be read, or an empty text.
    const std::string& GetXmpProblem() const { return m_xmpProblem; }
    void SetXmpProblem(std::string problem) { m_xmpProblem = std::move(problem); }

    // By tag id, for tags the current registry knows.
    CTavVarPtr GetValue(uint32_t id) const;
    // Refuses a value whose kind does not match the tag; an empty value marks the tag for deletion.
    bool SetValue(uint32_t id, const CTavVarPtr& value);
    bool SetValueFromText(uint32_t id, std::string_view text);
    bool GetValueText(uint32_t id, std::string& text) const;
    // Sets the index-th entry with the id, leaving the other entries with it alone;
    // appends one entry when there are no more than index of them.
    bool SetValueAt(uint32_t id, int32_t index, const CTavVarPtr& value);
    bool SetValueFromTextAt(uint32_t id, int32_t index, std::string_view text);
    // Text parsed as the tag's kind, or as the kind of the value it replaces when the file
    // stores that one with another type; empty when the text does not parse.
    CTavVarPtr ParseValue(uint32_t id, const CTavVar* replaced, std::string_view text) const;

private:
    using Entries = std::list<MetadataEntry>;

    Entries::iterator Mutable(const MetadataPosition& position);
    CTavVarPtr ValueAt(uint32_t id, int32_t index) const;
    MetadataPosition FirstMatch(Entries::const_iterator from, uint16_t filter) const;
    MetadataPosition FirstWithId(Entries::const_iterator from, uint32_t id) const;

    Entries m_entries;
    TavIptcDigest m_iptcDigest = TavIptcDigest::None;
    std::string m_xmpProblem;
};

using CTavMetadataPtr = CTavPtr<CTavMetadata>;

} // namespace TAVLib
