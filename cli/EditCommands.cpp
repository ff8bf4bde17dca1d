#include "cli/Batch.h"
#include "cli/Commands.h"
#include "cli/ImageSession.h"

#include "core/TavTextUtil.h"
#include "core/TavTranslate.h"
#include "core/TavVarDate.h"
#include "image/TavComposites.h"
#include "registry/TagsRegistry.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace TAVLib;

namespace Tagrove {

namespace {

// PATH=TEXT replaces a tag; PATH+=TEXT adds one more occurrence of a repeatable dataset.
struct Assignment {
    std::string path;
    std::string text;
    bool append;
};

struct Addition {
    uint32_t id;
    CTavVarPtr value;
};

// A composite item is written after the merge: its IPTC form may be repeated datasets, which
// the merge would fold onto the first one.
struct CompositeEdit {
    const TavMwgComposite* composite;
    std::string text;
    bool append;
};

struct Edits {
    std::vector<Addition> additions;
    std::vector<CompositeEdit> composites;
};

void ReportInvalidValue(const std::string& file, const Assignment& a)
{
    ReportError(file, Substitute(Translate("%1: '%2' is not a valid value for this tag"), {a.path, a.text}));
}

int ClearUsage()
{
    std::fputs(Translate("usage: tagrove clear [BATCH OPTIONS] IMAGE...\n"), stderr);
    return 2;
}

bool ParseAssignments(Arguments args, std::vector<Assignment>& assignments)
{
    for (std::string_view arg : args) {
        const size_t equals = arg.find('=');
        const bool append = equals != std::string_view::npos && equals > 0 && arg[equals - 1] == '+';
        const size_t pathEnd = append ? equals - 1 : equals;
        if (equals == std::string_view::npos || pathEnd == 0) {
            std::fprintf(stderr, Translate("tagrove: '%.*s' is not PATH=TEXT or PATH+=TEXT\n"), int(arg.size()), arg.data());
            return false;
        }
        assignments.push_back({std::string(arg.substr(0, pathEnd)), std::string(arg.substr(equals + 1)), append});
    }
    return !assignments.empty();
}

bool Add(const CTagsRegNodeTag& tag, const std::string& file, const Assignment& a, std::vector<Addition>& additions)
{
    if (!(tag.GetFlags() & TagRepeatable)) {
        ReportError(file, Substitute(Translate("%1: only repeatable IPTC datasets take +="), {a.path}));
        return false;
    }
    if (const std::string problem = TagTextProblem(tag, a.text); !problem.empty()) {
        ReportError(file, a.path + ": " + problem);
        return false;
    }
    CTavVarPtr value;
    if (!tag.CreateValueFromText(value, a.text)) {
        ReportInvalidValue(file, a);
        return false;
    }
    additions.push_back({CTagsRegistryServer::GetNodeTagId(&tag), value});
    return true;
}

// Why a parsed value has nothing to act on in the image, or nullptr: a date shift moves the
// stored date, and a time typed without its zone takes the stored one.
const char* MissingBase(const CTavVar& value, const CTavVar* held)
{
    if (IsClass(&value, CTavVarExifDateTime::ClassInfo) &&
        static_cast<const CTavVarExifDateTime&>(value).GetMode() != '=' && !IsClass(held, CTavVarExifDateTime::ClassInfo))
        return Translate("the image holds no date to shift");
    if (IsClass(&value, CTavVarIptcTime::ClassInfo) && !value.IsValid() && !IsClass(held, CTavVarIptcTime::ClassInfo))
        return Translate("the image stores no time zone for this time, and a typed time has none");
    return nullptr;
}

bool CheckComposite(const TavMwgComposite& composite, const std::string& file, const Assignment& a, Edits& edits)
{
    std::string error;
    if (a.append && composite.kind != TavMwgKind::List) {
        ReportError(file, Substitute(Translate("%1: only lists take +="), {a.path}));
        return false;
    }
    if (!CheckCompositeItems(composite, a.append ? std::vector<std::string>{a.text} : CompositeItems(composite, a.text),
                             &error)) {
        ReportError(file, a.path + ": " + error);
        return false;
    }
    edits.composites.push_back({&composite, a.text, a.append});
    return true;
}

// The warnings (an IPTC copy cut at its dataset's bound) go to stderr; the edit is made.
void WriteCompositeEdit(CTavMetadata& metadata, const std::string& file, const CompositeEdit& edit)
{
    std::vector<std::string> items;
    if (edit.append) {
        items = ReadComposite(metadata, *edit.composite);
        items.push_back(edit.text);
    } else {
        items = CompositeItems(*edit.composite, edit.text);
    }
    std::vector<std::string> warnings;
    WriteComposite(metadata, *edit.composite, items, nullptr, &warnings);
    for (const std::string& warning : warnings)
        std::fprintf(ImageErr(), "tagrove: %s: %.*s%s\n", file.c_str(), int(kMwgRoot.size()), kMwgRoot.data(),
                     warning.c_str());
}

// Applies one PATH=TEXT to the working copy (an empty text marks the tag for removal), or keeps
// a PATH+=TEXT or a composite for writing after the merge.
bool Apply(const CTagsRegistryServer& registry, CTavMetadata& working, const std::string& file, const Assignment& a,
           Edits& edits)
{
    if (const TavMwgComposite* composite = FindMwgComposite(a.path))
        return CheckComposite(*composite, file, a, edits);
    std::vector<Addition>& additions = edits.additions;
    const CTagsRegNodeTag* tag = registry.FindTagNode(a.path);
    if (!tag) {
        ReportError(file, Substitute(Translate("%1: no such tag"), {a.path}));
        return false;
    }
    if (tag->GetFlags() & (TagReadOnly | TagInternal)) {
        ReportError(file, Substitute(Translate("%1: this tag cannot be written"), {a.path}));
        return false;
    }
    if (a.append)
        return Add(*tag, file, a, additions);
    if (const std::string problem = TagTextProblem(*tag, a.text); !problem.empty()) {
        ReportError(file, a.path + ": " + problem);
        return false;
    }
    const uint32_t id = CTagsRegistryServer::GetNodeTagId(tag);
    const CTavVarPtr held = working.GetValue(id);
    const bool applied = a.text.empty() ? working.SetValue(id, {}) : working.SetValueFromText(id, a.text);
    if (!applied) {
        ReportInvalidValue(file, a);
        return false;
    }
    const CTavVarPtr value = working.GetValue(id);
    if (const char* reason = value ? MissingBase(*value, held.Get()) : nullptr) {
        ReportError(file, a.path + ": " + reason);
        return false;
    }
    return true;
}

// Applies the assignments to one image and writes it back; one bad pair leaves the image untouched.
ImageResult SetTags(const CTagsRegistryServer& registry, const std::string& file,
                    const std::vector<Assignment>& assignments, bool dryRun)
{
    CTavFileLock editLock;
    const CTavImagePtr image = OpenLoadedImage(file, &editLock);
    if (!image)
        return ImageResult::Failed;
    // Edits go to a working copy first, so that one bad pair leaves the image untouched.
    CTavMetadata working(*image->GetMetadata());
    working.SetAllStatus(EntryAsRead);
    Edits edits;
    bool allApplied = true;
    for (const Assignment& assignment : assignments)
        allApplied = Apply(registry, working, file, assignment, edits) && allApplied;
    if (!allApplied) {
        ReportError(file, Translate("nothing was written"));
        return ImageResult::Failed;
    }
    image->GetMetadata()->MergeChanged(working);
    for (const Addition& addition : edits.additions)
        image->GetMetadata()->AddEntry(addition.id, addition.value);
    for (const CompositeEdit& edit : edits.composites)
        WriteCompositeEdit(*image->GetMetadata(), file, edit);
    return WriteImageBack(*image, dryRun) ? ImageResult::Done : ImageResult::Failed;
}

// "set IMAGE PATH=TEXT..." or "set PATH=TEXT... -- IMAGE...": the second form exactly when "--"
// follows the assignments (so no image name is ever read as one) or the images come from a list.
bool SplitSetArguments(Arguments args, BatchOptions& batch, Arguments& pairs)
{
    const auto dashes = std::find(args.begin(), args.end(), "--");
    if (args.empty() || dashes == args.begin()) {
        args = SkipEndOfOptions(args);
    } else if (dashes != args.end()) {
        pairs = args.first(size_t(dashes - args.begin()));
        batch.images.insert(batch.images.end(), dashes + 1, args.end());
        return true;
    } else if (!batch.filesFrom.empty()) {
        pairs = args;
        return true;
    }
    if (args.empty())
        return false;
    batch.images.emplace_back(args[0]);
    pairs = args.subspan(1);
    return true;
}

} // namespace

int RunSet(Arguments args)
{
    BatchOptions batch;
    batch.replacesImages = true;
    Arguments pairs;
    std::vector<Assignment> assignments;
    if (!TakeLeadingBatchOptions(args, batch) || !SplitSetArguments(args, batch, pairs) ||
        !ParseAssignments(pairs, assignments) || (batch.images.empty() && batch.filesFrom.empty())) {
        std::fputs(Translate("usage: tagrove set [BATCH OPTIONS] IMAGE PATH=TEXT|PATH+=TEXT...\n"
                             "       tagrove set [BATCH OPTIONS] PATH=TEXT|PATH+=TEXT... -- IMAGE...\n"),
                   stderr);
        return 2;
    }
    return RunOnImages(batch, [&](const std::string& file) { return SetTags(*GetTagRegistry(), file, assignments, batch.dryRun); });
}

int RunClear(Arguments args)
{
    BatchOptions batch;
    batch.replacesImages = true;
    if (!TakeLeadingBatchOptions(args, batch)) {
        return ClearUsage();
    }
    args = SkipEndOfOptions(args);
    batch.images.assign(args.begin(), args.end());
    if (batch.images.empty() && batch.filesFrom.empty()) {
        return ClearUsage();
    }
    return RunOnImages(batch, [&](const std::string& file) {
        CTavFileLock editLock;
        const CTavImagePtr image = OpenLoadedImage(file, &editLock);
        if (!image)
            return ImageResult::Failed;
        image->ClearMetadata();
        image->SetMetadata({});
        return WriteImageBack(*image, batch.dryRun) ? ImageResult::Done : ImageResult::Failed;
    });
}

} // namespace Tagrove
