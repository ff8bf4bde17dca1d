/*
 * Prints image metadata as an indented listing, tab-separated lines or JSON. RunShow parses the
 * options, builds the tag registry once and runs ShowImage on each file, which bundles image,
 * registry and options into a ShownImage for the chosen printer. The printers receive tags one at
 * a time through a callback, while summary and composite rows are collected first. Composites are
 * printed after the tags, and only when asked for.
 */
#include "cli/Batch.h"
#include "cli/Commands.h"
#include "cli/ImageSession.h"
#include "cli/TextOutput.h"
#include "core/TavTextUtil.h"
#include "core/TavTranslate.h"
#include "image/EntryTitle.h"
#include "image/ShownTags.h"
#include "image/TavComposites.h"
#include "image/TavSummary.h"

#include "registry/TagsRegistry.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace TAVLib;

namespace Tagrove {

namespace {

enum class ShowFormat { People, Tsv, Json };

// The summary alone: it is no family of the registry.
constexpr int32_t kSummaryOnly = -1;
constexpr const char* kSummaryTitle = "Summary";

// Composite items show under a family and group of their own, which the registry does not hold.
constexpr const char* kCompositeFamilyTitle = "Mwg";
constexpr const char* kCompositeGroupTitle = "Composite";

struct ShowOptions {
    ShowFormat format = ShowFormat::People;
    // A registry family, kSummaryOnly, or everything.
    std::optional<int32_t> family;
    bool composites = false;
    BatchOptions batch;

    // No family means everything, so both tests hold. "--family Summary" stores -1 and only the
    // summary shows; "--family Exif" stores a registry family and only tags show.
    bool ShowsSummary() const { return !family || *family == kSummaryOnly; }
    bool ShowsTags() const { return !family || *family != kSummaryOnly; }
};

// One image as the formats print it.
struct ShownImage {
    // These are references, so a ShownImage must not outlive what it was built from; ShowImage
    // makes one on its stack per file.
    const CTavImage& image;
    const CTagsRegistryServer& registry;
    const ShowOptions& options;

    // Needs an image that was loaded, since the metadata pointer is dereferenced directly.
    const CTavMetadata& Metadata() const { return *image.GetMetadata(); }
    std::vector<TavSummaryItem> Summary() const
    {
        return options.ShowsSummary() ? BuildSummary(Metadata(), image.GetPictureSize()) : std::vector<TavSummaryItem>();
    }
    // Each call walks the metadata afresh, so a printer may call it more than once. When only the
    // summary is wanted, onTag is never called.
    void ForEachTag(const std::function<void(const TavShownTag&)>& onTag) const
    {
        if (options.ShowsTags())
            ForEachShownTag(Metadata(), registry, options.family, [](uint32_t) {}, onTag);
    }
};

struct CompositeRow {
    // Refers to an element of MwgComposites(), which has to stay in place as long as the rows.
    const TavMwgComposite& composite;
    std::string shown;
    // Empty when the item is unknown.
    std::string text;
};

// Composites without a value get no row. One that cannot be determined still gets a row, with a
// notice in shown and an empty text, so that only the JSON "text" field tells a notice from a
// value.
std::vector<CompositeRow> CompositeRows(const CTavMetadata& metadata)
{
    std::vector<CompositeRow> rows;
    for (const TavMwgComposite& composite : MwgComposites()) {
        // An item whose XMP form comes first is unknown while the packet cannot be read, not empty.
        if (ReadsUnreadableXmp(metadata, composite)) {
            rows.push_back({composite, Translate("(unknown: the XMP packet could not be read)"), {}});
            continue;
        }
        if (const std::vector<std::string> items = ReadComposite(metadata, composite); !items.empty()) {
            const std::string text = CompositeText(composite, items);
            rows.push_back({composite, text, text});
        }
    }
    return rows;
}

std::string DisplayText(const CTagsRegistryServer& registry, const MetadataEntry& entry)
{
    return registry.GetTagDisplayText(entry.id, entry.value.Get());
}

std::string ExportText(const CTagsRegistryServer& registry, const MetadataEntry& entry)
{
    std::string text;
    const CTagsRegNodeTag* tag = registry.FindTagNodeById(entry.id);
    const CTavVar* value = entry.value.Get();
    // A tag the registry knows converts its own value; for an unknown id the value converts
    // itself. The text is cleared when conversion fails, so a partial result is not printed, and a
    // null value also gives an empty string.
    if (value && !(tag ? tag->ValueToExchangeText(value, text) : value->GetExchangeText(text)))
        text.clear();
    return text;
}

std::string UnreadableXmp(const std::string& problem)
{
    return Substitute(Translate("the XMP packet could not be read: %1"), {problem});
}

std::string ReadOnlyNotice(const CTavImage& image, const std::string& restriction)
{
    const std::string name = std::filesystem::path(image.GetPath()).filename().string();
    return Substitute(Translate("The metadata of %1 can be read but not edited: %2"), {name, restriction});
}

// Rows inside XMP structures are indented by their depth, up to a few levels: a deep structure
// must not make every line longer.
constexpr size_t kMaxIndentLevels = 4;

// Two spaces per level: depth 3 gives 6 spaces, while depth 9 is capped at 4 levels and gives 8.
// The width pass and the print pass both use this function, which keeps their measurements equal.
std::string IndentedLabel(const CTagsRegistryServer& registry, const TavShownTag& tag)
{
    return std::string(2 * std::min(tag.depth, kMaxIndentLevels), ' ') + tag.Label(registry);
}

void PrintAligned(FILE* out, const std::string& label, size_t width, const std::string& value)
{
    // With width 10, a label of 4 columns gets 6 spaces. The min guards the unsigned subtraction:
    // a label of 12 columns gets none, where 10 - 12 would wrap to a huge count. This can happen,
    // as the "Map" label is not measured beforehand.
    const std::string padding(width - std::min(width, DisplayWidth(label)), ' ');
    std::fprintf(out, "      %s%s  %s\n", OneLine(label).c_str(), padding.c_str(), OneLine(value).c_str());
}

// Walks the tags twice, once to find the widest label and once to print. Summary, tags and
// composites share that one width, so their values form a single column.
void PrintForPeople(const ShownImage& shown)
{
    FILE* out = ImageOut();
    const CTagsRegistryServer& registry = shown.registry;
    const std::vector<TavSummaryItem> summary = shown.Summary();
    const std::vector<CompositeRow> composites =
        shown.options.composites ? CompositeRows(shown.Metadata()) : std::vector<CompositeRow>();
    // The labels are measured first, so that the values line up without holding the rows.
    size_t width = 0;
    for (const TavSummaryItem& item : summary)
        width = std::max(width, DisplayWidth(item.label));
    shown.ForEachTag(
        [&](const TavShownTag& tag) { width = std::max(width, DisplayWidth(IndentedLabel(registry, tag))); });
    for (const CompositeRow& row : composites)
        width = std::max(width, DisplayWidth(row.composite.name));

    std::fprintf(out, "%s\n", OneLine(shown.image.GetPath()).c_str());
    if (!summary.empty())
        std::fprintf(out, "  %s\n", Translate("Summary"));
    for (const TavSummaryItem& item : summary) {
        PrintAligned(out, item.label, width, item.value);
        if (!item.link.empty())
            PrintAligned(out, Translate("Map"), width, item.link);
    }
    // The last headings printed. Both start empty, which compares unequal to any number, so the
    // first tag prints its family and its group.
    std::optional<uint32_t> family, group;
    // The family is the group id without its low 8 bits. Groups 0x0201, 0x0201, 0x0202 print the
    // heading of family 2 once and two group headings. A heading is printed on each change, so a
    // group whose tags did not arrive together would show its heading again.
    shown.ForEachTag([&](const TavShownTag& tag) {
        if (tag.group >> 8 != family)
            std::fprintf(out, "  %s\n", registry.GetTagTitle(*(family = tag.group >> 8)).c_str());
        if (tag.group != group)
            std::fprintf(out, "    %s\n", OneLine(registry.GetTagTitle(*(group = tag.group))).c_str());
        PrintAligned(out, IndentedLabel(registry, tag), width, DisplayText(registry, *tag.entry));
    });
    if (!composites.empty())
        std::fprintf(out, "  %s\n    %s\n", kCompositeFamilyTitle, kCompositeGroupTitle);
    for (const CompositeRow& row : composites)
        PrintAligned(out, row.composite.name, width, row.shown);
    // Else the file's XMP would read as if it had none.
    if (const std::string problem = shown.image.GetXmpProblem(); !problem.empty())
        std::fprintf(out, "  Xmp: %s\n", OneLine(UnreadableXmp(problem)).c_str());
    if (const std::string restriction = shown.image.GetWriteRestriction(); !restriction.empty())
        std::fprintf(out, "  %s\n", OneLine(ReadOnlyNotice(shown.image, restriction)).c_str());
}

// Each column goes through OneLine, so a tab or line break inside a value cannot add a column or a
// row.
void PrintTsvLine(FILE* out, const std::string& path, const std::string& title, const std::string& value)
{
    std::fprintf(out, "%s\t%s\t%s\n", OneLine(path).c_str(), OneLine(title).c_str(), OneLine(value).c_str());
}

// Scripts read tag paths and names here, so the summary comes only when asked for.
void PrintTsv(const ShownImage& shown)
{
    FILE* out = ImageOut();
    // Compares the option itself and not ShowsSummary(), which is also true when no family was
    // given.
    if (shown.options.family == kSummaryOnly) {
        for (const TavSummaryItem& item : shown.Summary())
            PrintTsvLine(out, std::string("/") + kSummaryTitle + "/" + item.key, item.key, item.value);
    }
    shown.ForEachTag([&](const TavShownTag& tag) {
        PrintTsvLine(out, tag.path, GetEntryTitle(shown.registry, *tag.entry), DisplayText(shown.registry, *tag.entry));
    });
    if (shown.options.composites) {
        for (const CompositeRow& row : CompositeRows(shown.Metadata()))
            PrintTsvLine(out, std::string(kMwgRoot) + row.composite.name, row.composite.name, row.shown);
    }
    // Sent to stderr, so that the output holds nothing but three-column rows.
    if (const std::string problem = shown.image.GetXmpProblem(); !problem.empty())
        std::fprintf(ImageErr(), "tagrove: %s: %s\n", OneLine(shown.image.GetPath()).c_str(),
                     OneLine(UnreadableXmp(problem)).c_str());
}

// Ends with a comma and a space because the "tags" array follows. An empty summary gives "[], " on
// one line.
void PrintJsonSummary(FILE* out, const std::vector<TavSummaryItem>& summary)
{
    std::fputs("\"summary\": [", out);
    for (size_t i = 0; i < summary.size(); ++i) {
        const TavSummaryItem& item = summary[i];
        std::fprintf(out, "%s\n    {\"key\": %s, \"label\": %s, \"value\": %s", i == 0 ? "" : ",",
                     JsonString(item.key).c_str(), JsonString(item.label).c_str(), JsonString(item.value).c_str());
        if (!item.link.empty())
            std::fprintf(out, ", \"link\": %s", JsonString(item.link).c_str());
        std::fputs("}", out);
    }
    std::fprintf(out, "%s], ", summary.empty() ? "" : "\n  ");
}

// Writes one row, preceded by a comma unless it is the first; the caller keeps track of that.
// Without a parent the key is left out, not written as null.
void PrintJsonTag(FILE* out, bool first, const std::string& family, const std::string& group,
                  std::optional<size_t> parent, std::string_view path, const std::string& name,
                  const std::string& title, const std::string& display, const std::string& text)
{
    std::fprintf(out, "%s\n    {\"family\": %s, \"group\": %s, ", first ? "" : ",", JsonString(family).c_str(),
                 JsonString(group).c_str());
    if (parent)
        std::fprintf(out, "\"parent\": %zu, ", *parent);
    std::fprintf(out, "\"path\": %s, \"name\": %s, \"title\": %s, \"display\": %s, \"text\": %s}",
                 JsonString(path).c_str(), JsonString(name).c_str(), JsonString(title).c_str(),
                 JsonString(display).c_str(), JsonString(text).c_str());
}

// Each row is printed as it is made; a row inside an XMP structure names its parent row instead
// of repeating its path, so the output grows with the file, not with the depth of its structures.
void PrintJson(const ShownImage& shown)
{
    FILE* out = ImageOut();
    const CTagsRegistryServer& registry = shown.registry;
    std::fprintf(out, "\n  {\"file\": %s, ", JsonString(shown.image.GetPath()).c_str());
    if (const std::string problem = shown.image.GetXmpProblem(); !problem.empty())
        std::fprintf(out, "\"xmpProblem\": %s, ", JsonString(problem).c_str());
    if (const std::string restriction = shown.image.GetWriteRestriction(); !restriction.empty())
        std::fprintf(out, "\"writeRestriction\": %s, ", JsonString(restriction).c_str());
    if (shown.options.ShowsSummary())
        PrintJsonSummary(out, shown.Summary());
    std::fputs("\"tags\": [", out);
    // Shared by the tags and the composites below: an image with no tags but one composite must
    // not start its array with a comma.
    bool first = true;
    shown.ForEachTag([&](const TavShownTag& tag) {
        const MetadataEntry& entry = *tag.entry;
        // The relative path goes with the parent number: a reader rebuilds the full path by
        // following the parents.
        PrintJsonTag(out, first, registry.GetTagTitle(tag.group >> 8), registry.GetTagTitle(tag.group), tag.parent,
                     tag.RelativePath(), tag.name, tag.Label(registry), DisplayText(registry, entry),
                     ExportText(registry, entry));
        first = false;
    });
    // Added after the tags, so composite rows do not shift the row numbers that "parent" refers
    // to.
    if (shown.options.composites) {
        for (const CompositeRow& row : CompositeRows(shown.Metadata())) {
            const std::string name = row.composite.name;
            PrintJsonTag(out, first, kCompositeFamilyTitle, kCompositeGroupTitle, std::nullopt,
                         std::string(kMwgRoot) + name, name, name, row.shown, row.text);
            first = false;
        }
    }
    // Closes the array and the object without a comma or line break; what stands between images
    // comes from the batch.
    std::fprintf(out, "%s]}", first ? "" : "\n  ");
}

// The match is exact, so "exif" is not found. An empty result means an unknown name, since Summary
// has a number of its own.
std::optional<int32_t> FamilyByName(std::string_view name)
{
    constexpr std::pair<std::string_view, int32_t> kFamilies[] = {{kSummaryTitle, kSummaryOnly},
                                                                  {"File", TagFamilyFile},
                                                                  {"Exif", TagFamilyExif},
                                                                  {"Iptc", TagFamilyIptc},
                                                                  {"Xmp", TagFamilyXmp}};
    for (const auto& [familyName, number] : kFamilies) {
        if (name == familyName)
            return number;
    }
    return std::nullopt;
}

// Options and file names may be mixed in any order, and a later format or family replaces an
// earlier one. False means a bad option or no source of images.
bool ParseShowOptions(Arguments args, ShowOptions& options)
{
    for (size_t i = 0; i < args.size(); ++i) {
        // What follows is taken as names, so a file called "--json" can still be shown.
        if (args[i] == "--") {
            options.batch.images.insert(options.batch.images.end(), args.begin() + i + 1, args.end());
            break;
        }
        // Batch options are tried first; None passes the argument on to the options of this
        // command.
        if (const OptionMatch match = TakeBatchOption(args, i, options.batch); match != OptionMatch::None) {
            if (match == OptionMatch::Invalid)
                return false;
        } else if (args[i] == "--tsv") {
            options.format = ShowFormat::Tsv;
        } else if (args[i] == "--json") {
            options.format = ShowFormat::Json;
        } else if (args[i] == "--mwg") {
            // As the last argument "--family" has no value and falls through to the unknown option
            // message. Otherwise ++i consumes the name, so that it is not taken for an image, and
            // the error below prints that name.
            options.composites = true;
        } else if (args[i] == "--family" && i + 1 < args.size()) {
            options.family = FamilyByName(args[++i]);
            if (!options.family) {
                std::fprintf(stderr, Translate("tagrove: unknown family '%.*s' (Summary, File, Exif, Iptc or Xmp)\n"),
                             int(args[i].size()), args[i].data());
                return false;
            }
        } else if (args[i].starts_with("--")) {
            std::fprintf(stderr, Translate("tagrove: unknown option '%.*s'\n"), int(args[i].size()), args[i].data());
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
    const ShownImage shown{*image, *GetTagRegistry(), options};
    switch (options.format) {
    case ShowFormat::Tsv:
        PrintTsv(shown);
        break;
    case ShowFormat::Json:
        PrintJson(shown);
        break;
    case ShowFormat::People:
        PrintForPeople(shown);
        break;
    }
    return ImageResult::Done;
}

} // namespace

int RunShow(Arguments args)
{
    ShowOptions options;
    if (!ParseShowOptions(args, options)) {
        std::fputs(Translate("usage: tagrove show [--tsv|--json] [--family Summary|File|Exif|Iptc|Xmp] [--mwg] "
                             "[BATCH OPTIONS] IMAGE...\n"),
                   stderr);
        return 2;
    }
    // Done before "[" is printed, so a failure here leaves no open array on the output.
    if (!GatherImages(options.batch))
        return 1;
    // Lives until the batch has ended. ShowImage reaches the registry through GetTagRegistry(),
    // not through this variable, so it has to be built before the first image.
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    // PrintJson starts each object with a line break but writes no comma, so the commas between
    // images have to come from the batch separator.
    if (options.format == ShowFormat::Json) {
        options.batch.separator = ",";
        std::printf("[");
    }
    const int status = RunBatch(options.batch, [&](const std::string& file) { return ShowImage(file, options); });
    // Printed whatever the status, so the array is closed even when images failed.
    if (options.format == ShowFormat::Json)
        std::printf("\n]\n");
    return status;
}

} // namespace Tagrove
