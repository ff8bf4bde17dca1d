#include "cli/Commands.h"

#include "registry/TagsRegistry.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace TAVLib;

namespace Tagrove {

namespace {

// Tabs and line breaks would split a row.
std::string OneLine(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

std::string TypeName(int32_t code)
{
    const char* name = GetTypeName(code);
    return name ? name : std::to_string(code);
}

void PrintTag(const CTagsRegistryServer& registry, const CTagsRegNodeTag& tag)
{
    const uint32_t id = CTagsRegistryServer::GetNodeTagId(&tag);
    std::printf("%s\t0x%08x\t%s\t%u\t%d\t%d\t%s\n", OneLine(CTagsRegistryServer::GetNodePath(&tag)).c_str(), id,
                TypeName(tag.GetType()).c_str(), tag.GetFlags(), tag.GetMinCount(), tag.GetMaxCount(),
                OneLine(registry.GetTagDescription(id)).c_str());
}

void PrintBelow(const CTagsRegistryServer& registry, const CTagsRegNode& node)
{
    if (const auto* tag = TavCast<CTagsRegNodeTag>(&node)) {
        PrintTag(registry, *tag);
    } else if (const auto* container = TavCast<CTagsRegNodeContainer>(&node)) {
        for (const CTagsRegNodePtr& child : container->GetChildren())
            PrintBelow(registry, *child);
    }
}

} // namespace

int RunTags(Arguments args)
{
    if (args.size() > 1) {
        std::fputs("usage: tagrove tags [PATH]\n", stderr);
        return 2;
    }
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    const std::string path = args.empty() ? "/" : std::string(args[0]);
    const CTagsRegNode* node = registry.FindNode(path);
    if (!node) {
        std::fprintf(stderr, "tagrove: no tag or group at '%s'\n", path.c_str());
        return 1;
    }
    PrintBelow(registry, *node);
    return 0;
}

} // namespace Tagrove
