/*
 * Keeps the tree of families, groups and tags, and answers lookups by path, by numbers and by
 * packed id. The tree is built through a stack of containers: new nodes go under the one on top. A
 * group's rows may be deferred, and are then added when its children are first asked for. Names,
 * labels and texts come from the tree first and from the engine's tables for ids the tree lacks.
 * One process-wide pointer names the current registry, which it does not own.
 */
#include "registry/TagsRegistry.h"

#include "core/TavTextUtil.h"
#include "core/TavTranslate.h"
#include "registry/BuiltinTables.h"
#include "registry/ExivTagInfo.h"
#include "registry/XmpProperties.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <strings.h>

namespace TAVLib {

namespace {

constexpr size_t kMaxPathLength = 259;
constexpr const char* kUndefinedText = "<undefined>";

std::atomic<CTagsRegistryServer*> g_currentRegistry{nullptr};

// A component starting with a digit is a number: "0x..." hexadecimal, else as scanf's %i reads it.
bool ParseNumberComponent(const std::string& component, int32_t& number)
{
    // A row named "0x9001" is thus reached through its number, not its name. Scanning into an
    // unsigned lets values above 0x7fffffff through; they wrap to negative numbers. In the %i form
    // a leading 0 means octal, so "010" is 8.
    if (component.size() > 2 && component[1] == 'x') {
        unsigned value;
        if (std::sscanf(component.c_str(), "%x", &value) != 1)
            return false;
        number = static_cast<int32_t>(value);
        return true;
    }
    return std::sscanf(component.c_str(), "%i", &number) == 1;
}

// Follows one alias step. Resolve calls this just before going down a level, so an alias at the
// very end of a path is returned as the alias itself.
const CTagsRegNode* StepThroughAlias(const CTagsRegNode* node)
{
    const auto* alias = TavCast<CTagsRegNodeAlias>(node);
    return alias ? alias->GetTarget() : node;
}

// The component must not be empty, and the node must be a container for anything but "." and "..";
// Resolve ensures both. ".." at the root gives nullptr, which ends the search as not found.
const CTagsRegNode* Child(const CTagsRegNode* node, const std::string& component)
{
    if (component == ".")
        return node;
    if (component == "..")
        return node->GetParent();
    const auto* container = static_cast<const CTagsRegNodeContainer*>(node);
    if (component[0] >= '0' && component[0] <= '9') {
        int32_t number;
        return ParseNumberComponent(component, number) ? container->FindChild(number) : nullptr;
    }
    return container->FindChild(component);
}

// The last number always comes in t, whatever its level. Three levels 1, 2, 0x829A pack to
// 0x0102829A; for a group, the family comes in g and the group in t, so 1, 2 pack to 0x0102; a
// family alone is its own number.
uint32_t PackId(int32_t f, int32_t g, int32_t t, int levels)
{
    const auto uf = static_cast<uint32_t>(f), ug = static_cast<uint32_t>(g), ut = static_cast<uint32_t>(t);
    if (levels == 1)
        return ut;
    if (levels == 2)
        return (ug & 0xFF) << 8 | (ut & 0xFF);
    return ((uf & 0xFF) << 8 | (ug & 0xFF)) << 16 | (ut & 0xFFFF);
}

bool StartsWithHex(const std::string& text) { return text.size() >= 2 && strncasecmp(text.c_str(), "0x", 2) == 0; }

} // namespace

// The place of the family depends on the kind of id: 0x0102829A and the group id 0x0102 both give
// 1. An id of no known kind gives 0.
int32_t GetFamilyNumber(uint32_t id)
{
    if (IsTagId(id))
        return static_cast<int32_t>(id >> 24);
    if (IsGroupId(id))
        return static_cast<int32_t>((id >> 8) & 0xFF);
    if (IsFamilyId(id))
        return static_cast<int32_t>(id & 0xFF);
    return 0;
}

// Of 0x0102829A this is 2. A family id has no group and gives -1, which no 8-bit group number can
// equal.
int32_t GetGroupNumber(uint32_t id)
{
    if (IsTagId(id))
        return static_cast<int32_t>((id >> 16) & 0xFF);
    if (IsGroupId(id))
        return static_cast<int32_t>(id & 0xFF);
    return -1;
}

int32_t GetTagNumber(uint32_t id) { return IsTagId(id) ? static_cast<int32_t>(id & 0xFFFF) : -1; }

CTagsRegNode::CTagsRegNode(int32_t number, const char* name, const char* description)
    : m_number(number), m_name(name), m_description(description)
{
}

TagsNameKey::Type TagsNameKey::Of(const CTagsRegNode* node) { return node->GetName(); }

// Bytes are taken as unsigned, so names beyond ASCII hash alike whether char is signed or not.
// "AB" gives 65 * 33 + 66 = 2211.
size_t TagsNameKey::Hash(Type name)
{
    size_t h = 0;
    for (unsigned char c : name)
        h = h * 33 + c;
    return h;
}

TagsNumberKey::Type TagsNumberKey::Of(const CTagsRegNode* node) { return node->GetNumber(); }

// The cast makes negative numbers wrap instead of overflowing. The multiplier is odd, so numbers
// that differ in their low bits keep different slots under the index's power-of-two mask.
size_t TagsNumberKey::Hash(Type number) { return static_cast<uint32_t>(number) * 0x9E3779B1u; }

template <class Key>
void CTagsChildIndex<Key>::Insert(const CTagsRegNode* node)
{
    // At most half full, so that probes stay short and always end at an empty slot.
    if (2 * (m_count + 1) > m_slots.size())
        Grow();
    // Grow makes 16 slots and then doubles, so the size is a power of two and the mask works as a
    // modulo. The ninth node in 16 slots is the one that makes it 32.
    const size_t mask = m_slots.size() - 1;
    const typename Key::Type key = Key::Of(node);
    for (size_t i = Key::Hash(key) & mask;; i = (i + 1) & mask) {
        if (!m_slots[i]) {
            m_slots[i] = node;
            ++m_count;
            return;
        }
        // A later node with the same key takes the slot, so lookups find the child added last,
        // while the earlier one stays in the container's list.
        if (Key::Of(m_slots[i]) == key) {
            m_slots[i] = node;
            return;
        }
    }
}

template <class Key>
const CTagsRegNode* CTagsChildIndex<Key>::Find(const typename Key::Type& key) const
{
    // An index without slots has no valid mask and nothing to probe.
    if (m_slots.empty())
        return nullptr;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = Key::Hash(key) & mask; m_slots[i]; i = (i + 1) & mask) {
        if (Key::Of(m_slots[i]) == key)
            return m_slots[i];
    }
    return nullptr;
}

template <class Key>
void CTagsChildIndex<Key>::Grow()
{
    // The vector starts as the larger empty table and becomes the old one through the swap. Nodes
    // must be inserted anew because their slots depend on the mask. Insert counts them again,
    // hence the reset, and cannot call Grow here since the new table has room.
    std::vector<const CTagsRegNode*> old(std::max<size_t>(16, 2 * m_slots.size()), nullptr);
    old.swap(m_slots);
    m_count = 0;
    for (const CTagsRegNode* node : old) {
        if (node)
            Insert(node);
    }
}

// The list of children keeps the node alive; both indexes and the parent link hold bare pointers.
void CTagsRegNodeContainer::AddChild(const CTagsRegNodePtr& child)
{
    child->m_parent = this;
    m_children.push_back(child);
    m_byName.Insert(child.Get());
    m_byNumber.Insert(child.Get());
}

void CTagsRegNodeContainer::FillDeferredRows() const
{
    // The acquire pairs with the release store at the end, so a thread that sees Filled also sees
    // the rows. The list of fillers is read without the lock, so deferring must be finished before
    // other threads look into the container.
    if (m_deferred.empty() || m_fillState.load(std::memory_order_acquire) == Filled)
        return;
    // Recursive: a filler may look into other containers that have rows to fill.
    static std::recursive_mutex fillMutex;
    // One mutex serves all containers, because fillers also push and pop on the registry's shared
    // container stack.
    std::lock_guard lock(fillMutex);
    // Filling: a filler of this container is looking into it, and sees the rows added so far.
    if (m_fillState.load(std::memory_order_relaxed) != Unfilled)
        return;
    // Another thread that meets this state is not let through by the first check and waits at the
    // mutex until the rows are in.
    m_fillState.store(Filling, std::memory_order_relaxed);
    auto& self = const_cast<CTagsRegNodeContainer&>(*this);
    // Fillers run in the order they were deferred, so a later one can look up what an earlier one
    // added and supply just the missing rows. The push makes this container the target of the
    // filler's Add calls.
    for (const DeferredRows& rows : m_deferred) {
        rows.registry->PushContainer(&self);
        rows.filler(*rows.registry, self, rows.source);
        rows.registry->PopContainer();
    }
    m_fillState.store(Filled, std::memory_order_release);
}

const CTagsRegNode* CTagsRegNodeContainer::FindChild(std::string_view name) const
{
    FillDeferredRows();
    return m_byName.Find(name);
}

const CTagsRegNode* CTagsRegNodeContainer::FindChild(int32_t number) const
{
    FillDeferredRows();
    return m_byNumber.Find(number);
}

// Lists the children in the order they were added, including those hidden from lookups by a later
// child with the same name or number. Adding a child may move the list and invalidate the span.
std::span<const CTagsRegNodePtr> CTagsRegNodeContainer::GetChildren() const
{
    FillDeferredRows();
    return m_children;
}

CTagsRegNodeTag::CTagsRegNodeTag(int32_t number, const char* name, int32_t type, uint32_t flags, int32_t minCount,
                                 int32_t maxCount, const char* description)
    : CTagsRegNode(number, name, description), m_type(type), m_flags(flags), m_minCount(minCount), m_maxCount(maxCount)
{
}

// The id is worked out from the node's ancestors, so the node must already hang in the tree. When
// the text does not parse, out already holds a new value; callers must go by the result.
bool CTagsRegNodeTag::CreateValueFromText(CTavVarPtr& out, std::string_view text) const
{
    out = CreateValueForTag(CTagsRegistryServer::GetNodeTagId(this));
    if (!out)
        return false;
    if (m_formatters->fromText)
        return m_formatters->fromText(*out, text);
    return out->SetText(text, 0);
}

bool CTagsRegNodeTag::ValueToText(const CTavVar* value, std::string& out) const { return WriteText(value, out, false); }

bool CTagsRegNodeTag::ValueToExchangeText(const CTavVar* value, std::string& out) const
{
    return WriteText(value, out, true);
}

bool CTagsRegNodeTag::WriteText(const CTavVar* value, std::string& out, bool forExchange) const
{
    if (!value)
        return false;
    // A toText formatter serves plain and exchange text alike; the two differ only for values it
    // does not handle. The type check keeps it from a value stored with another type than the
    // table's.
    if (m_formatters->toText && value->GetType() == m_type)
        return m_formatters->toText(*value, out);
    return forExchange ? value->GetExchangeText(out) : value->GetText(out, 0);
}

bool CTagsRegNodeTag::ValueToDisplayText(const CTavVar* value, std::string& out) const
{
    if (!value)
        return false;
    // Formatters read the table's kind; a datum stored with another type shows its own text.
    if (m_formatters->display && value->GetType() == m_type)
        return m_formatters->display(*value, out);
    return value->GetDisplayText(out);
}

// Searched from the back, so of two pairs with the same value the one added last gives the text.
const char* CTagsRegNodeEnum::GetEnumText(int32_t value) const
{
    for (auto it = m_pairs.rbegin(); it != m_pairs.rend(); ++it) {
        if (it->value == value)
            return it->text;
    }
    return nullptr;
}

// Codes wider than a byte, for a value of several elements, combine the leading elements as
// bytes, most significant first, as many as the widest code has: YCbCrSubSampling "2 1" is 513,
// a Pentax drive mode 1 0 0 0 is 0x01000000. Other values use their first element.
bool CTagsRegNodeEnum::GetEnumCode(const CTavVar& value, int32_t& code) const
{
    if (!value.GetAt(code, 0))
        return false;
    // Negative codes count as 0 and do not widen the result. For a widest code of 513 (0x0201), a
    // shift by 8 leaves 2 and a shift by 16 leaves 0, so the width is 2, and elements 2 and 1
    // combine to 2 << 8 | 1 = 513.
    uint32_t widest = 0;
    for (const TavEnumPair& pair : m_pairs)
        widest = std::max(widest, static_cast<uint32_t>(std::max(pair.value, 0)));
    int32_t width = 1;
    while (width < 4 && (widest >> (8 * width)) != 0)
        ++width;
    // Here and in the loop below, returning early leaves code at the first element, read at the
    // top. That covers values with too few elements and elements that do not fit a byte.
    if (width == 1 || value.GetCount() < width)
        return true;
    uint32_t combined = 0;
    for (int32_t i = 0; i < width; ++i) {
        int32_t element = 0;
        if (!value.GetAt(element, i) || element < 0 || element > 0xFF)
            return true;
        combined = combined << 8 | static_cast<uint32_t>(element);
    }
    code = static_cast<int32_t>(combined);
    return true;
}

bool CTagsRegNodeEnum::ValueToDisplayText(const CTavVar* value, std::string& out) const
{
    int32_t number;
    // A value without a number, and a null one, go to the plain tag's display; null then fails
    // there.
    if (!value || !GetEnumCode(*value, number))
        return CTagsRegNodeTag::ValueToDisplayText(value, out);
    const char* text = GetEnumText(number);
    // A code missing from the pairs fails instead of showing its number, and GetTagDisplayText
    // then shows "<undefined>".
    if (!text)
        return false;
    out = text;
    return true;
}

// The root goes to the bottom of the stack, and PopContainer leaves the last entry in place, so
// there is always a current container.
CTagsRegistryServer::CTagsRegistryServer() : m_root(MakeTav<CTagsRegNodeContainer>(-1, "dbroot", nullptr))
{
    m_stack.push_back(m_root.Get());
}

CTagsRegistryServer::~CTagsRegistryServer()
{
    // Clears the global pointer only if it still names this registry; one made current later
    // stays. The exchange writes to its expected value, so it needs a variable and cannot take
    // this directly.
    CTagsRegistryServer* self = this;
    g_currentRegistry.compare_exchange_strong(self, nullptr);
}

void CTagsRegistryServer::SetCurrentContainer(CTagsRegNodeContainer* node) { m_stack.back() = node; }

void CTagsRegistryServer::PushContainer(CTagsRegNodeContainer* node) { m_stack.push_back(node); }

// Returns the container that was current, even when it is the last one and therefore stays.
CTagsRegNodeContainer* CTagsRegistryServer::PopContainer()
{
    CTagsRegNodeContainer* top = m_stack.back();
    if (m_stack.size() > 1)
        m_stack.pop_back();
    return top;
}

// The returned pointer stays valid after the local one is gone because the parent's list holds the
// node.
template <class Node, class... Args>
Node* CTagsRegistryServer::AddNode(Args&&... args)
{
    CTavPtr<Node> node = MakeTav<Node>(std::forward<Args>(args)...);
    CurrentContainer()->AddChild(node);
    return node.Get();
}

CTagsRegNodeContainer* CTagsRegistryServer::AddContainer(int32_t number, const char* name, const char* description)
{
    return AddNode<CTagsRegNodeContainer>(number, name, description);
}

CTagsRegNodeTag* CTagsRegistryServer::AddTag(int32_t number, const char* name, int32_t type, uint32_t flags,
                                             int32_t minCount, int32_t maxCount, const char* description)
{
    return AddNode<CTagsRegNodeTag>(number, name, type, flags, minCount, maxCount, description);
}

CTagsRegNodeEnum* CTagsRegistryServer::AddEnumTag(int32_t number, const char* name, int32_t type, uint32_t flags,
                                                  int32_t minCount, int32_t maxCount, const char* description)
{
    return AddNode<CTagsRegNodeEnum>(number, name, type, flags, minCount, maxCount, description);
}

// Call this before the container is first looked into: once it is filled, further fillers do not
// run. The registry's address is stored, so the registry must not move.
void CTagsRegistryServer::DeferRows(CTagsRegNodeContainer& container, TavRowFiller filler, const void* source)
{
    container.m_deferred.push_back({this, filler, source});
}

CTagsRegNodeAlias* CTagsRegistryServer::AddAlias(int32_t number, const char* name, const CTagsRegNode* target,
                                                 const char* description)
{
    return AddNode<CTagsRegNodeAlias>(number, name, target, description);
}

// Walks the path one component at a time and, if asked, collects the number of each node met,
// starting node included: "/File/Main/FileSize" gives -1 for the root, the family's number, 1 and
// 5. Empty paths and those over the length limit find nothing.
const CTagsRegNode* CTagsRegistryServer::Resolve(std::string_view path, std::vector<int32_t>* numbers) const
{
    if (path.empty() || path.size() > kMaxPathLength)
        return nullptr;
    // Without a leading slash the walk starts at the container on top of the stack, so the result
    // depends on that state.
    const CTagsRegNode* node = path.front() == '/' ? m_root.Get() : CurrentContainer();
    size_t pos = 0;
    while (node) {
        if (numbers)
            numbers->push_back(node->GetNumber());
        // Repeated and trailing slashes are skipped; when nothing else is left, the current node
        // is the answer, so "/" gives the root.
        pos = path.find_first_not_of('/', pos);
        if (pos == std::string_view::npos)
            return node;
        const size_t end = std::min(path.find('/', pos), path.size());
        const std::string component(path.substr(pos, end - pos));
        pos = end;
        node = StepThroughAlias(node);
        // Below a tag there is nothing to look up, so the node stays and the remaining components
        // are passed over.
        if (IsKindOf(node, CTagsRegNodeContainer::ClassInfo))
            node = Child(node, component);
    }
    return nullptr;
}

const CTagsRegNode* CTagsRegistryServer::FindNode(std::string_view path) const { return Resolve(path, nullptr); }

const CTagsRegNodeTag* CTagsRegistryServer::FindTagNode(std::string_view path) const
{
    return TavCast<CTagsRegNodeTag>(FindNode(path));
}

uint32_t CTagsRegistryServer::GetTagId(std::string_view path) const
{
    std::vector<int32_t> numbers;
    if (!Resolve(path, &numbers))
        return 0;
    const size_t n = numbers.size();
    // For an absolute path the count includes the root: two numbers mean a family, three a group,
    // more a tag. "/File/Main/FileSize" has four, and the last three are packed, giving the
    // family's number in the top byte and 0x010005 below it.
    const int levels = n <= 2 ? 1 : (n == 3 ? 2 : 3);
    return PackId(levels == 3 ? numbers[n - 3] : 0, levels >= 2 ? numbers[n - 2] : 0, numbers[n - 1], levels);
}

// Tells the level from the ancestors: a family has just the root above it, a group a family and
// the root. A family or group numbered 0 counts as absent, so numbers have to start at 1.
uint32_t CTagsRegistryServer::GetNodeTagId(const CTagsRegNode* node)
{
    const CTagsRegNode* parent = node->GetParent();
    const CTagsRegNode* grandparent = parent ? parent->GetParent() : nullptr;
    const int32_t g = grandparent ? parent->GetNumber() : 0;
    const int32_t f = grandparent && grandparent->GetParent() ? grandparent->GetNumber() : 0;
    const int levels = g == 0 ? 1 : (f == 0 ? 2 : 3);
    return PackId(f, g, node->GetNumber(), levels);
}

std::string CTagsRegistryServer::GetNodePath(const CTagsRegNode* node)
{
    std::string path = std::string("/") + node->GetName();
    // Stops before the root, the one node without a parent, since the leading slash already stands
    // for it.
    for (const CTagsRegNode* up = node->GetParent(); up && up->GetParent(); up = up->GetParent())
        path = std::string("/") + up->GetName() + path;
    return path;
}

const CTagsRegNode* CTagsRegistryServer::FindNodeByNumbers(std::initializer_list<int32_t> numbers) const
{
    const CTagsRegNode* node = m_root.Get();
    for (int32_t number : numbers) {
        node = StepThroughAlias(node);
        const auto* container = TavCast<CTagsRegNodeContainer>(node);
        // A node that cannot have children ends the walk and is returned, even if numbers remain.
        if (!container)
            return node;
        node = container->FindChild(number);
        if (!node)
            return nullptr;
    }
    return node;
}

const CTagsRegNode* CTagsRegistryServer::FindNodeById(uint32_t id) const
{
    if (IsTagId(id))
        return FindNodeByNumbers({GetFamilyNumber(id), GetGroupNumber(id), GetTagNumber(id)});
    if (IsGroupId(id))
        return FindNodeByNumbers({GetFamilyNumber(id), GetGroupNumber(id)});
    return FindNodeByNumbers({GetFamilyNumber(id)});
}

const CTagsRegNodeTag* CTagsRegistryServer::FindTagNodeById(uint32_t id) const
{
    return IsTagId(id) ? TavCast<CTagsRegNodeTag>(FindNodeById(id)) : nullptr;
}

bool CTagsRegistryServer::IsKnownTag(uint32_t id) const
{
    // A node in the tree settles it, even one whose name starts with "0x"; the test at the end
    // applies to the engine's texts.
    if (FindNodeById(id))
        return true;
    std::string candidate;
    switch (GetFamilyNumber(id)) {
    case TagFamilyExif:
        candidate = ExivExifTitle(GetGroupNumber(id), GetTagNumber(id));
        break;
    case TagFamilyIptc:
        candidate = ExivIptcName(GetGroupNumber(id), GetTagNumber(id));
        break;
    case TagFamilyXmp:
        // Any text that is not empty will do here: it makes each id of the XMP family count as
        // known.
        candidate = "xmp unknown tag";
        break;
    default:
        break;
    }
    // The engine names a dataset it does not know by its hexadecimal number, so such a name means
    // unknown.
    return !candidate.empty() && !StartsWithHex(candidate);
}

// The tree's name comes first, then the engine's text, then a text made from the id: 0x0102829A
// becomes "Unknown tag [0102829a]".
std::string CTagsRegistryServer::GetTagName(uint32_t id) const
{
    if (const CTagsRegNode* node = FindNodeById(id))
        return node->GetName();
    std::string name;
    if (GetFamilyNumber(id) == TagFamilyExif)
        name = ExivExifTitle(GetGroupNumber(id), GetTagNumber(id));
    else if (GetFamilyNumber(id) == TagFamilyIptc)
        name = ExivIptcName(GetGroupNumber(id), GetTagNumber(id));
    return name.empty() ? FormatText("Unknown tag [%08x]", id) : name;
}

// Equals GetTagName for nodes in the tree and for EXIF. It differs for IPTC ids the tree lacks,
// which get the engine's title instead of its name, and for such XMP ids, which get a fixed text.
std::string CTagsRegistryServer::GetTagTitle(uint32_t id) const
{
    if (const CTagsRegNode* node = FindNodeById(id))
        return node->GetName();
    std::string title;
    if (GetFamilyNumber(id) == TagFamilyExif)
        title = ExivExifTitle(GetGroupNumber(id), GetTagNumber(id));
    else if (GetFamilyNumber(id) == TagFamilyIptc)
        title = ExivIptcTitle(GetGroupNumber(id), GetTagNumber(id));
    else if (GetFamilyNumber(id) == TagFamilyXmp)
        title = "XMP_UNKOWN_TAG";
    return title.empty() ? FormatText("Unknown tag [%08x]", id) : title;
}

// Tries the row's own label, translated at each call, then the engine's label, and at last the
// untranslated GetTagName.
std::string CTagsRegistryServer::GetTagLabel(uint32_t id) const
{
    const CTagsRegNodeTag* tag = FindTagNodeById(id);
    if (tag && tag->GetLabel())
        return Translate(tag->GetLabel());
    const int32_t group = GetGroupNumber(id);
    std::string label;
    switch (GetFamilyNumber(id)) {
    case TagFamilyExif:
        label = ExivExifLabel(group, GetTagNumber(id));
        break;
    case TagFamilyIptc:
        label = ExivIptcLabel(group, GetTagNumber(id));
        break;
    case TagFamilyXmp:
        // A number without a property name leaves the label empty, which leads to the fallback
        // below.
        if (const char* property = XmpPropertyName(group, static_cast<uint16_t>(GetTagNumber(id))))
            label = ExivXmpLabel(XmpNamespacePrefix(group), property);
        break;
    default:
        break;
    }
    return label.empty() ? GetTagName(id) : label;
}

std::string CTagsRegistryServer::GetTagDescription(uint32_t id) const
{
    const CTagsRegNode* node = FindNodeById(id);
    // An empty description in the tree counts as none, so the engine's text is used instead.
    if (node && *node->GetDescription())
        return node->GetDescription();
    if (GetFamilyNumber(id) == TagFamilyExif)
        return ExivExifDescription(GetGroupNumber(id), GetTagNumber(id));
    if (GetFamilyNumber(id) == TagFamilyIptc)
        return ExivIptcDescription(GetGroupNumber(id), GetTagNumber(id));
    return {};
}

// Ids of groups and families give 0, as do tags the tree lacks; GetTagFlags does the same.
int32_t CTagsRegistryServer::GetTagType(uint32_t id) const
{
    const CTagsRegNodeTag* tag = FindTagNodeById(id);
    return tag ? tag->GetType() : 0;
}

uint16_t CTagsRegistryServer::GetTagFlags(uint32_t id) const
{
    const CTagsRegNodeTag* tag = FindTagNodeById(id);
    return tag ? static_cast<uint16_t>(tag->GetFlags()) : 0;
}

// Null, and a tag that cannot show its value, give "<undefined>". The engine's printer is asked
// just for EXIF tags the tree lacks. Where no text came out, as for IPTC or XMP ids without a
// node, the value's plain text is used.
std::string CTagsRegistryServer::GetTagDisplayText(uint32_t id, const CTavVar* value) const
{
    if (!value)
        return kUndefinedText;
    std::string text;
    if (const CTagsRegNodeTag* tag = FindTagNodeById(id)) {
        if (!tag->ValueToDisplayText(value, text))
            return kUndefinedText;
    } else if (GetFamilyNumber(id) == TagFamilyExif) {
        text = ExivPrintExif(GetGroupNumber(id), GetTagNumber(id), *value);
    }
    if (text.empty())
        value->GetText(text, 0);
    return text;
}

void BuildTagRegistry(CTagsRegistryServer& registry)
{
    // Comes first so that code run while the tables are added already gets this registry from
    // GetTagRegistry.
    MakeCurrentTagRegistry(registry);
    AddFileTags(registry);
    AddExifTags(registry);
    AddIptcTags(registry);
    AddXmpTags(registry);
    // Leaves the root current, so relative paths start there once the registry is built.
    registry.SetCurrentContainer(registry.GetRoot());
}

// The caller keeps ownership, and a registry that was current before is not destroyed.
// GetTagRegistry gives nullptr until this is first called, and again once the current registry is
// destroyed.
void MakeCurrentTagRegistry(CTagsRegistryServer& registry) { g_currentRegistry = &registry; }

CTagsRegistryServer* GetTagRegistry() { return g_currentRegistry; }

} // namespace TAVLib
