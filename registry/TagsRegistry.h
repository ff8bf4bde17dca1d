// The tree of known tags, addressed by paths ("/Exif/Image/Model") and packed tag ids.
#pragma once

#include "core/TavVar.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TAVLib {

enum TagFlags : uint32_t {
    TagMandatory = 1,
    TagRepeatable = 2,
    TagReadOnly = 4,
    TagInternal = 8,
};

enum TagFamily : int32_t {
    TagFamilyFile = 1,
    TagFamilyExif = 2,
    TagFamilyIptc = 3,
    TagFamilyXmp = 4,
};

// Tag id shapes: family; family << 8 | group; family << 24 | group << 16 | tag.
constexpr bool IsTagId(uint32_t id) { return id > 0xFFFF; }
constexpr bool IsGroupId(uint32_t id) { return id < 0x10000 && (id & 0xFF00) != 0; }
constexpr bool IsFamilyId(uint32_t id) { return id < 0x100; }
int32_t GetFamilyNumber(uint32_t id);
int32_t GetGroupNumber(uint32_t id);
int32_t GetTagNumber(uint32_t id);
constexpr uint32_t MakeTagId(uint32_t family, uint32_t group, uint32_t tag)
{
    return (family & 0xFF) << 24 | (group & 0xFF) << 16 | (tag & 0xFFFF);
}

struct TavEnumPair {
    int32_t value;
    const char* text;
};

// Formatter hooks; each returns false when it declines the value or text.
using TavToTextHook = bool (*)(const CTavVar& value, std::string& text);
using TavFromTextHook = bool (*)(CTavVar& value, std::string_view text);
struct TavFormatters {
    TavToTextHook toText = nullptr;
    TavFromTextHook fromText = nullptr;
    TavToTextHook display = nullptr;
};

inline constexpr TavFormatters kNoFormatters{};

class CTagsRegNodeContainer;
class CTagsRegistryServer;

// Adds deferred rows to container, which is current in registry while it runs (see
// CTagsRegistryServer::DeferRows).
using TavRowFiller = void (*)(CTagsRegistryServer& registry, CTagsRegNodeContainer& container, const void* source);

class CTagsRegNode : public CTavRefCounted {
    TAV_DECLARE_CLASS(CTagsRegNode, CTavRefCounted)
public:
    // name and description must outlive the registry; they are not copied.
    CTagsRegNode(int32_t number, const char* name, const char* description);

    int32_t GetNumber() const { return m_number; }
    const char* GetName() const { return m_name; }
    const char* GetDescription() const { return m_description ? m_description : ""; }
    // The parent is not counted: a tree is freed from its root down.
    const CTagsRegNodeContainer* GetParent() const { return m_parent; }

private:
    friend class CTagsRegNodeContainer;
    int32_t m_number;
    const char* m_name;
    const char* m_description;
    const CTagsRegNodeContainer* m_parent = nullptr;
};

using CTagsRegNodePtr = CTavPtr<CTagsRegNode>;

// A container's children by one key, open addressing over node pointers: adding a child seldom
// allocates, and a later child with the same key takes the earlier one's place.
template <class Key>
class CTagsChildIndex {
public:
    void Insert(const CTagsRegNode* node);
    const CTagsRegNode* Find(const typename Key::Type& key) const;

private:
    void Grow();

    std::vector<const CTagsRegNode*> m_slots;
    size_t m_count = 0;
};

// Names hash as h = h * 33 + character.
struct TagsNameKey {
    using Type = std::string_view;
    static Type Of(const CTagsRegNode* node);
    static size_t Hash(Type name);
};

struct TagsNumberKey {
    using Type = int32_t;
    static Type Of(const CTagsRegNode* node);
    static size_t Hash(Type number);
};

class CTagsRegNodeContainer final : public CTagsRegNode {
    TAV_DECLARE_CLASS(CTagsRegNodeContainer, CTagsRegNode)
public:
    using CTagsRegNode::CTagsRegNode;

    void AddChild(const CTagsRegNodePtr& child);
    // A later child with the same name or number shadows the earlier one.
    const CTagsRegNode* FindChild(std::string_view name) const;
    const CTagsRegNode* FindChild(int32_t number) const;
    std::span<const CTagsRegNodePtr> GetChildren() const;

private:
    friend class CTagsRegistryServer;
    struct DeferredRows {
        CTagsRegistryServer* registry;
        TavRowFiller filler;
        const void* source;
    };
    enum FillState : uint8_t { Unfilled, Filling, Filled };
    void FillDeferredRows() const;

    std::vector<DeferredRows> m_deferred;
    mutable std::atomic<uint8_t> m_fillState{Unfilled};
    std::vector<CTagsRegNodePtr> m_children;
    CTagsChildIndex<TagsNameKey> m_byName;
    CTagsChildIndex<TagsNumberKey> m_byNumber;
};

class CTagsRegNodeAlias final : public CTagsRegNode {
    TAV_DECLARE_CLASS(CTagsRegNodeAlias, CTagsRegNode)
public:
    // The target lives in the same tree, so it is not counted either.
    CTagsRegNodeAlias(int32_t number, const char* name, const CTagsRegNode* target, const char* description)
        : CTagsRegNode(number, name, description), m_target(target)
    {
    }
    const CTagsRegNode* GetTarget() const { return m_target; }

private:
    const CTagsRegNode* m_target;
};

class CTagsRegNodeTag : public CTagsRegNode {
    TAV_DECLARE_CLASS(CTagsRegNodeTag, CTagsRegNode)
public:
    CTagsRegNodeTag(int32_t number, const char* name, int32_t type, uint32_t flags, int32_t minCount,
                    int32_t maxCount, const char* description);

    int32_t GetType() const { return m_type; }
    uint32_t GetFlags() const { return m_flags; }
    int32_t GetMinCount() const { return m_minCount; }
    int32_t GetMaxCount() const { return m_maxCount; }
    const TavFormatters& GetFormatters() const { return *m_formatters; }
    // formatters must outlive the registry; they are not copied.
    void SetFormatters(const TavFormatters& formatters) { m_formatters = &formatters; }
    // Our own label for people, untranslated, where the engine has none; nullptr otherwise.
    const char* GetLabel() const { return m_label; }
    // label must outlive the registry; it is not copied.
    void SetLabel(const char* label) { m_label = label; }

    virtual bool CreateValueFromText(CTavVarPtr& out, std::string_view text) const;
    virtual bool ValueToText(const CTavVar* value, std::string& out) const;
    // The text an exchange file holds, which reads the same on every machine.
    bool ValueToExchangeText(const CTavVar* value, std::string& out) const;
    virtual bool ValueToDisplayText(const CTavVar* value, std::string& out) const;

private:
    bool WriteText(const CTavVar* value, std::string& out, bool forExchange) const;

    int32_t m_type;
    uint32_t m_flags;
    int32_t m_minCount;
    int32_t m_maxCount;
    const TavFormatters* m_formatters = &kNoFormatters;
    const char* m_label = nullptr;
};

class CTagsRegNodeEnum final : public CTagsRegNodeTag {
    TAV_DECLARE_CLASS(CTagsRegNodeEnum, CTagsRegNodeTag)
public:
    using CTagsRegNodeTag::CTagsRegNodeTag;

    void AddEnumValue(int32_t value, const char* text) { m_pairs.push_back({value, text}); }
    void AddEnumValues(std::span<const TavEnumPair> pairs) { m_pairs.insert(m_pairs.end(), pairs.begin(), pairs.end()); }
    // The text of the last pair with this value, or nullptr.
    const char* GetEnumText(int32_t value) const;
    // The code a value stands for; false for a value without integer elements.
    bool GetEnumCode(const CTavVar& value, int32_t& code) const;
    // The pairs in insertion order.
    std::span<const TavEnumPair> GetEnumPairs() const { return m_pairs; }

    bool ValueToDisplayText(const CTavVar* value, std::string& out) const override;

private:
    std::vector<TavEnumPair> m_pairs;
};

class CTagsRegistryServer {
public:
    CTagsRegistryServer();
    ~CTagsRegistryServer();
    CTagsRegistryServer(const CTagsRegistryServer&) = delete;
    CTagsRegistryServer& operator=(const CTagsRegistryServer&) = delete;

    // Building.
    void SetCurrentContainer(CTagsRegNodeContainer* node);
    CTagsRegNodeContainer* AddContainer(int32_t number, const char* name, const char* description);
    void PushContainer(CTagsRegNodeContainer* node);
    CTagsRegNodeContainer* PopContainer();
    CTagsRegNodeTag* AddTag(int32_t number, const char* name, int32_t type, uint32_t flags, int32_t minCount,
                            int32_t maxCount, const char* description);
    CTagsRegNodeEnum* AddEnumTag(int32_t number, const char* name, int32_t type, uint32_t flags, int32_t minCount,
                                 int32_t maxCount, const char* description);
    CTagsRegNodeAlias* AddAlias(int32_t number, const char* name, const CTagsRegNode* target, const char* description);
    // Most processes reach a few of the thousands of rows: a filler adds rows to its container
    // (current while it runs) when the container is first looked into, once, after the fillers
    // deferred before it. Fills run one at a time, so users sharing the registry only read it.
    // source is the filler's own data and must outlive the registry.
    void DeferRows(CTagsRegNodeContainer& container, TavRowFiller filler, const void* source);

    // Lookups; every returned node lives as long as the registry.
    CTagsRegNodeContainer* GetRoot() const { return m_root.Get(); }
    const CTagsRegNode* FindNode(std::string_view path) const;
    const CTagsRegNodeTag* FindTagNode(std::string_view path) const;
    uint32_t GetTagId(std::string_view path) const;
    static uint32_t GetNodeTagId(const CTagsRegNode* node);
    static std::string GetNodePath(const CTagsRegNode* node);
    const CTagsRegNode* FindNodeByNumbers(std::initializer_list<int32_t> numbers) const;
    const CTagsRegNode* FindNodeById(uint32_t id) const;
    const CTagsRegNodeTag* FindTagNodeById(uint32_t id) const;

    // Lookups by tag id, falling back on the engine's tables for tags outside the registry.
    bool IsKnownTag(uint32_t id) const;
    std::string GetTagName(uint32_t id) const;
    std::string GetTagTitle(uint32_t id) const;
    // What people read for the tag ("Exposure Time"), in the user's language where the engine or
    // our catalogue has it: the engine's label, else ours, else the tag's name.
    std::string GetTagLabel(uint32_t id) const;
    std::string GetTagDescription(uint32_t id) const;
    int32_t GetTagType(uint32_t id) const;
    uint16_t GetTagFlags(uint32_t id) const;
    std::string GetTagDisplayText(uint32_t id, const CTavVar* value) const;

private:
    const CTagsRegNode* Resolve(std::string_view path, std::vector<int32_t>* numbers) const;
    CTagsRegNodeContainer* CurrentContainer() const { return m_stack.back(); }
    template <class Node, class... Args>
    Node* AddNode(Args&&... args);

    CTavPtr<CTagsRegNodeContainer> m_root;
    std::vector<CTagsRegNodeContainer*> m_stack;
};

// Fills the built-in tables into registry and makes it the current registry.
void BuildTagRegistry(CTagsRegistryServer& registry);
// Makes registry the one every library operation reaches (BuildTagRegistry does this too).
void MakeCurrentTagRegistry(CTagsRegistryServer& registry);
// The current registry, or nullptr when none is alive.
CTagsRegistryServer* GetTagRegistry();

} // namespace TAVLib
