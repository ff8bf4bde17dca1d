#include "cli/Batch.h"
#include "cli/Commands.h"
#include "cli/ImageSession.h"
#include "cli/TextOutput.h"
#include "core/TavTranslate.h"
#include "image/EntryTitle.h"
#include "image/TavComposites.h"

#include "registry/TagsRegistry.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace TAVLib;

namespace Tagrove {

namespace {

enum class ShowFormat { People, Tsv, Json };

struct ShownTag {
    int32_t family;
    uint32_t groupId;
    std::string path;
    std::string title;
    std::string display;
    std::string text;
};

// Composite items show under a family and group of their own, which the registry does not hold.
constexpr int32_t kCompositeFamily = 0;
constexpr const char* kCompositeFamilyTitle = "Mwg";
constexpr const char* kCompositeGroupTitle = "Composite";

struct ShowOptions {
    ShowFormat format = ShowFormat::People;
    std::optional<int32_t> family;
    bool composites = false;
    BatchOptions batch;
};

// The path of a tag the registry holds; else its group's path and the tag's number, or for an XMP
// property outside the tables its own name.
std::string TagPath(const CTagsRegistryServer& registry, const MetadataEntry& entry)
{
    if (const CTagsRegNode* node = registry.FindNodeById(entry.id))
        return CTagsRegistryServer::GetNodePath(node);
    if (std::string xmpPath = GetUnlistedXmpPath(registry, entry); !xmpPath.empty())
        return xmpPath;
    const CTagsRegNode* group = registry.FindNodeById(entry.id >> 16);
    const std::string path = group ? CTagsRegistryServer::GetNodePath(group) : "/" + std::to_string(entry.id >> 16);
    return path + "/0x" + HexDigits(static_cast<uint32_t>(GetTagNumber(entry.id)), 4);
}

std::string ExportText(const CTagsRegistryServer& registry, uint32_t id, const CTavVar* value)
{
    std::string text;
    const CTagsRegNodeTag* tag = registry.FindTagNodeById(id);
    if (value && !(tag ? tag->ValueToText(value, text) : value->GetText(text, 0)))
        text.clear();
    return text;
}

// What the Properties page shows: unknown and internal tags are left out, grouped by family and
// group in order of first appearance; with the export text of each tag when asked.
std::vector<ShownTag> CollectShownTags(const CTavMetadata& metadata, std::optional<int32_t> onlyFamily, bool withText)
{
    const CTagsRegistryServer& registry = *GetTagRegistry();
    // Families in order of first appearance, each with its groups in order of first appearance.
    std::vector<uint32_t> families, groupsSeen;
    for (MetadataPosition pos = metadata.GetFirst(); pos; metadata.GetNext(pos)) {
        const uint32_t id = metadata.GetEntry(pos).id;
        if (!IsTagId(id) || (onlyFamily && GetFamilyNumber(id) != *onlyFamily))
            continue;
        if (std::find(families.begin(), families.end(), id >> 24) == families.end())
            families.push_back(id >> 24);
        if (std::find(groupsSeen.begin(), groupsSeen.end(), id >> 16) == groupsSeen.end())
            groupsSeen.push_back(id >> 16);
    }
    std::vector<uint32_t> groups;
    for (uint32_t family : families)
        std::copy_if(groupsSeen.begin(), groupsSeen.end(), std::back_inserter(groups),
                     [family](uint32_t group) { return group >> 8 == family; });
    std::vector<ShownTag> shown;
    for (uint32_t group : groups) {
        for (MetadataPosition pos = metadata.GetFirst(static_cast<uint16_t>(group)); pos;
             metadata.GetNext(pos, static_cast<uint16_t>(group))) {
            const MetadataEntry& entry = metadata.GetEntry(pos);
            if (!registry.IsKnownTag(entry.id) || (registry.GetTagFlags(entry.id) & TagInternal))
                continue;
            shown.push_back({GetFamilyNumber(entry.id), group, TagPath(registry, entry),
                             GetEntryTitle(registry, entry), registry.GetTagDisplayText(entry.id, entry.value.Get()),
                             withText ? ExportText(registry, entry.id, entry.value.Get()) : std::string()});
        }
    }
    return shown;
}

void AddComposites(const CTavMetadata& metadata, std::vector<ShownTag>& shown)
{
    for (const TavMwgComposite& composite : MwgComposites()) {
        const std::vector<std::string> items = ReadComposite(metadata, composite);
        // An item whose XMP form comes first is unknown while the packet cannot be read, not empty.
        if (ReadsUnreadableXmp(metadata, composite)) {
            shown.push_back({kCompositeFamily, 0, std::string(kMwgRoot) + composite.name, composite.name,
                             Translate("(unknown: the XMP packet could not be read)"), std::string()});
            continue;
        }
        if (items.empty())
            continue;
        const std::string text = CompositeText(composite, items);
        shown.push_back({kCompositeFamily, 0, std::string(kMwgRoot) + composite.name, composite.name, text, text});
    }
}

std::string FamilyTitle(const CTagsRegistryServer& registry, int32_t family)
{
    return family == kCompositeFamily ? kCompositeFamilyTitle : registry.GetTagTitle(static_cast<uint32_t>(family));
}

std::string GroupTitle(const CTagsRegistryServer& registry, uint32_t group)
{
    return group == 0 ? kCompositeGroupTitle : registry.GetTagTitle(group);
}

constexpr const char* kUnreadableXmp = "the XMP packet could not be read: ";

void PrintForPeople(const std::string& file, const std::vector<ShownTag>& tags, const std::string& xmpProblem)
{
    FILE* out = ImageOut();
    const CTagsRegistryServer& registry = *GetTagRegistry();
    size_t width = 0;
    for (const ShownTag& tag : tags)
        width = std::max(width, DisplayWidth(tag.title));
    std::fprintf(out, "%s\n", OneLine(file).c_str());
    std::optional<int32_t> family;
    std::optional<uint32_t> group;
    for (const ShownTag& tag : tags) {
        if (tag.family != family)
            std::fprintf(out, "  %s\n", FamilyTitle(registry, *(family = tag.family)).c_str());
        if (tag.groupId != group)
            std::fprintf(out, "    %s\n", OneLine(GroupTitle(registry, *(group = tag.groupId))).c_str());
        std::fprintf(out, "      %s%s  %s\n", OneLine(tag.title).c_str(),
                    std::string(width - DisplayWidth(tag.title), ' ').c_str(), OneLine(tag.display).c_str());
    }
    // Else the file's XMP would read as if it had none.
    if (!xmpProblem.empty())
        std::fprintf(out, "  Xmp: %s%s\n", kUnreadableXmp, OneLine(xmpProblem).c_str());
}

void PrintTsv(const std::vector<ShownTag>& tags)
{
    FILE* out = ImageOut();
    for (const ShownTag& tag : tags)
        std::fprintf(out, "%s\t%s\t%s\n", OneLine(tag.path).c_str(), OneLine(tag.title).c_str(), OneLine(tag.display).c_str());
}

void PrintJson(const std::string& file, const std::vector<ShownTag>& tags, const std::string& xmpProblem)
{
    FILE* out = ImageOut();
    const CTagsRegistryServer& registry = *GetTagRegistry();
    std::fprintf(out, "\n  {\"file\": %s, ", JsonString(file).c_str());
    if (!xmpProblem.empty())
        std::fprintf(out, "\"xmpProblem\": %s, ", JsonString(xmpProblem).c_str());
    std::fputs("\"tags\": [", out);
    for (size_t i = 0; i < tags.size(); ++i) {
        const ShownTag& tag = tags[i];
        std::fprintf(out, "%s\n    {\"family\": %s, \"group\": %s, \"path\": %s, \"title\": %s, \"display\": %s, \"text\": %s}",
                    i == 0 ? "" : ",", JsonString(FamilyTitle(registry, tag.family)).c_str(),
                    JsonString(GroupTitle(registry, tag.groupId)).c_str(), JsonString(tag.path).c_str(),
                    JsonString(tag.title).c_str(), JsonString(tag.display).c_str(), JsonString(tag.text).c_str());
    }
    std::fprintf(out, "%s]}", tags.empty() ? "" : "\n  ");
}

std::optional<int32_t> FamilyByName(std::string_view name)
{
    constexpr std::pair<std::string_view, int32_t> kFamilies[] = {
        {"File", TagFamilyFile}, {"Exif", TagFamilyExif}, {"Iptc", TagFamilyIptc}, {"Xmp", TagFamilyXmp}};
    for (const auto& [familyName, number] : kFamilies) {
        if (name == familyName)
            return number;
    }
    return std::nullopt;
}

bool ParseShowOptions(Arguments args, ShowOptions& options)
{
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            options.batch.images.insert(options.batch.images.end(), args.begin() + i + 1, args.end());
            break;
        }
        if (const OptionMatch match = TakeBatchOption(args, i, options.batch); match != OptionMatch::None) {
            if (match == OptionMatch::Invalid)
                return false;
        } else if (args[i] == "--tsv") {
            options.format = ShowFormat::Tsv;
        } else if (args[i] == "--json") {
            options.format = ShowFormat::Json;
        } else if (args[i] == "--mwg") {
            options.composites = true;
        } else if (args[i] == "--family" && i + 1 < args.size()) {
            options.family = FamilyByName(args[++i]);
            if (!options.family) {
                std::fprintf(stderr, "tagrove: unknown family '%.*s' (File, Exif, Iptc or Xmp)\n", int(args[i].size()),
                             args[i].data());
                return false;
            }
        } else if (args[i].starts_with("--")) {
            std::fprintf(stderr, "tagrove: unknown option '%.*s'\n", int(args[i].size()), args[i].data());
            return false;
        } else {
            options.batch.images.emplace_back(args[i]);
        }
    }
    return !options.batch.images.empty() || !options.batch.filesFrom.empty();
}

ImageResult ShowImage(const std::string& file, const ShowOptions& options)
{
    const CTavImagePtr image = OpenLoadedImage(file);
    if (!image)
        return ImageResult::Failed;
    // The full export text only goes into JSON; it can be long (maker-note blobs).
    std::vector<ShownTag> tags =
        CollectShownTags(*image->GetMetadata(), options.family, options.format == ShowFormat::Json);
    if (options.composites)
        AddComposites(*image->GetMetadata(), tags);
    const std::string xmpProblem = image->GetXmpProblem();
    if (options.format == ShowFormat::Tsv) {
        PrintTsv(tags);
        if (!xmpProblem.empty())
            std::fprintf(stderr, "tagrove: %s: %s%s\n", OneLine(file).c_str(), kUnreadableXmp, OneLine(xmpProblem).c_str());
    } else if (options.format == ShowFormat::Json) {
        PrintJson(image->GetPath(), tags, xmpProblem);
    } else {
        PrintForPeople(image->GetPath(), tags, xmpProblem);
    }
    return ImageResult::Done;
}

} // namespace

int RunShow(Arguments args)
{
    ShowOptions options;
    if (!ParseShowOptions(args, options)) {
        std::fputs("usage: tagrove show [--tsv|--json] [--family File|Exif|Iptc|Xmp] [--mwg] [BATCH OPTIONS] IMAGE...\n",
                   stderr);
        return 2;
    }
    if (!GatherImages(options.batch))
        return 1;
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    if (options.format == ShowFormat::Json) {
        options.batch.separator = ",";
        std::printf("[");
    }
    const int status = RunBatch(options.batch, [&](const std::string& file) { return ShowImage(file, options); });
    if (options.format == ShowFormat::Json)
        std::printf("\n]\n");
    return status;
}

} // namespace Tagrove
