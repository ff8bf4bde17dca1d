/*
 * Lists the known tags at or below a path, one tab-separated line each, without opening an image.
 * RunTags sends composite paths to the composite table and others to the registry, where
 * PrintBelow walks down from the node found. The registry does not hold the composites, so a
 * listing from "/" leaves them out. It returns 0 after a listing, 1 for an unknown path and 2 for
 * wrong usage.
 */
#include "cli/Commands.h"

#include "core/TavTranslate.h"
#include "registry/MwgComposites.h"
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
    // A code without a name is printed as its number, so the column is not left blank.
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

// Depth first, in the order of the children. A tag ends the descent, and a node that is neither
// tag nor container prints nothing.
void PrintBelow(const CTagsRegistryServer& registry, const CTagsRegNode& node)
{
    if (const auto* tag = TavCast<CTagsRegNodeTag>(&node)) {
        PrintTag(registry, *tag);
    } else if (const auto* container = TavCast<CTagsRegNodeContainer>(&node)) {
        for (const CTagsRegNodePtr& child : container->GetChildren())
            PrintBelow(registry, *child);
    }
}

const char* KindName(TavMwgKind kind)
{
    switch (kind) {
    case TavMwgKind::List:
        return "list";
    case TavMwgKind::Rating:
        return "rating";
    case TavMwgKind::Date:
        return "date";
    default:
        return "text";
    }
}

// A composite's path, kind, forms (those it has, comma-separated) and description.
void PrintComposite(const TavMwgComposite& composite)
{
    std::string forms;
    for (const char* form : {composite.exifPath, composite.exifSubSecPath, composite.exifOffsetPath, composite.iptcPath,
                             composite.iptcTimePath, composite.xmpPath, composite.xmpCopyPath}) {
        // A null path means the composite lacks that form. The separator is added only once forms
        // has text, so a lone form gets no comma.
        if (form)
            forms += (forms.empty() ? "" : ", ") + std::string(form);
    }
    std::printf("%s%s\t%s\t%s\t%s\n", std::string(kMwgRoot).c_str(), composite.name, KindName(composite.kind),
                forms.c_str(), composite.description);
}

bool IsCompositePath(const std::string& path) { return path == "/Mwg" || path.starts_with(kMwgRoot); }

int PrintComposites(const std::string& path)
{
    // IsCompositePath lets through only "/Mwg" and paths that start with kMwgRoot, so a shorter
    // path can only be "/Mwg", which lists them all.
    if (path.size() < kMwgRoot.size()) {
        for (const TavMwgComposite& composite : MwgComposites())
            PrintComposite(composite);
        return 0;
    }
    const TavMwgComposite* composite = FindMwgComposite(path);
    if (!composite) {
        std::fprintf(stderr, Translate("tagrove: no composite item at '%s'\n"), path.c_str());
        return 1;
    }
    PrintComposite(*composite);
    return 0;
}

} // namespace

int RunTags(Arguments args)
{
    if (args.size() > 1) {
        std::fputs(Translate("usage: tagrove tags [PATH]\n"), stderr);
        return 2;
    }
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    // Without an argument the whole registry is listed.
    const std::string path = args.empty() ? "/" : std::string(args[0]);
    if (IsCompositePath(path))
        return PrintComposites(path);
    const CTagsRegNode* node = registry.FindNode(path);
    if (!node) {
        std::fprintf(stderr, Translate("tagrove: no tag or group at '%s'\n"), path.c_str());
        return 1;
    }
    PrintBelow(registry, *node);
    return 0;
}

} // namespace Tagrove
