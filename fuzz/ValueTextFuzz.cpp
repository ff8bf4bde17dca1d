// Parses any text as a value of a tag chosen by the first two bytes (every tag of the registry,
// so every kind and formatter), prints it and parses the printed text again.
#include "FuzzSupport.h"

#include "registry/TagsRegistry.h"

#include <string>
#include <string_view>
#include <vector>

using namespace TAVLib;

namespace {

void CollectTags(const CTagsRegNode& node, std::vector<const CTagsRegNodeTag*>& tags)
{
    if (const auto* tag = dynamic_cast<const CTagsRegNodeTag*>(&node))
        tags.push_back(tag);
    if (const auto* container = dynamic_cast<const CTagsRegNodeContainer*>(&node)) {
        for (const CTagsRegNodePtr& child : container->GetChildren())
            CollectTags(*child, tags);
    }
}

const std::vector<const CTagsRegNodeTag*>& AllTags()
{
    static const std::vector<const CTagsRegNodeTag*> tags = [] {
        std::vector<const CTagsRegNodeTag*> found;
        CollectTags(*GetTagRegistry()->GetRoot(), found);
        return found;
    }();
    return tags;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    TagroveFuzz::UseBuiltRegistry();
    const std::vector<const CTagsRegNodeTag*>& tags = AllTags();
    const CTagsRegNodeTag& tag = *tags[(data[0] << 8 | data[1]) % tags.size()];
    CTavVarPtr value;
    if (!tag.CreateValueFromText(value, {reinterpret_cast<const char*>(data + 2), size - 2}))
        return 0;
    std::string text;
    if (tag.ValueToText(value.Get(), text))
        tag.CreateValueFromText(value, text);
    return 0;
}
