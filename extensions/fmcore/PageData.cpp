/*
 * Turns the tool's JSON answer into families of groups of rows, ready to be shown from top to
 * bottom. ParseShowJson checks the outer shape, then ReadTags sorts the flat list of tags into
 * groups and PutInTreeOrder lays out each group so that nested items follow the row holding them.
 * ReadSummary puts its family in front at the end. Rows refer to their parents by index within the
 * group, and FullPath climbs those indices to build a whole path.
 */
#include "extensions/fmcore/PageData.h"

#include "extensions/fmcore/JsonValue.h"

#include <charconv>
#include <optional>

namespace {

// Null for a missing member and for one of another kind, but not for an empty string. The pointer
// leads into object and is valid only as long as that value is.
const std::string* StringMember(const JsonValue& object, std::string_view name)
{
    const JsonValue* member = object.Member(name);
    return member && member->kind == JsonValue::Kind::String ? &member->text : nullptr;
}

std::string StringOr(const JsonValue& object, std::string_view name, const std::string& fallback)
{
    const std::string* member = StringMember(object, name);
    return member ? *member : fallback;
}

// The image's tags before they are put in tree order: rows[i] is tags[i] of the JSON.
struct Tags {
    // Indexed by the tag's place in the JSON, as children is; the order for display is worked out
    // later.
    std::vector<PageRow> rows;
    std::vector<std::vector<size_t>> children; // the nested items of each tag
    std::vector<std::vector<size_t>> tops;     // each group's own tags, the groups of PageData in order
};

// Families and groups in order of first appearance; the tool lists a group's tags together.
size_t GroupOf(PageData& data, Tags& tags, const std::string& family, const std::string& group)
{
    // Only the last family and its last group are compared, so a title that returns after another
    // one opens a new entry.
    if (data.families.empty() || data.families.back().title != family)
        data.families.push_back({family, {}});
    std::vector<PageGroup>& groups = data.families.back().groups;
    if (groups.empty() || groups.back().title != group) {
        // Each new group gets its entry in tops at the same moment, which keeps the two in step
        // across families. With two groups in the first family, the first group of the second
        // family has index 2.
        groups.push_back({group, {}});
        tags.tops.emplace_back();
    }
    return tags.tops.size() - 1;
}

// The parent's index when it names an earlier tag.
std::optional<size_t> ParentIndex(const JsonValue& parent, size_t index)
{
    size_t value = 0;
    const char* end = parent.text.data() + parent.text.size();
    const auto [at, failure] = std::from_chars(parent.text.data(), end, value);
    // The whole text has to be a plain unsigned integer, so "1.5" and "-1" are refused. For tag 3
    // a parent of 2 passes and 3 does not; pointing only backwards rules out cycles and means the
    // parent's entries already exist.
    if (parent.kind != JsonValue::Kind::Number || failure != std::errc() || at != end || value >= index)
        return std::nullopt;
    return value;
}

// Depth first from each group's own tags, without recursion: nesting has no bound.
void PutInTreeOrder(Tags& tags, const std::vector<PageGroup*>& groups)
{
    // The stack is filled in reverse so that the first item is popped first. With tops 0 and 3,
    // and tag 0 holding 1 and 2, it pops 0, pushes 2 and then 1, and the rows come out as 0, 1, 2,
    // 3.
    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<PageRow>& rows = groups[g]->rows;
        std::vector<std::pair<size_t, int>> pending; // tag, its parent's row
        for (auto top = tags.tops[g].rbegin(); top != tags.tops[g].rend(); ++top)
            pending.emplace_back(*top, -1);
        while (!pending.empty()) {
            const auto [tag, parent] = pending.back();
            pending.pop_back();
            // Each tag is in exactly one list, either a group's tops or one parent's children, so
            // its row is moved out only once.
            PageRow& row = rows.emplace_back(std::move(tags.rows[tag]));
            row.parent = parent;
            // The parent's row was placed before its children were pushed, so its depth is already
            // final.
            row.depth = parent < 0 ? 0 : rows[static_cast<size_t>(parent)].depth + 1;
            const int at = static_cast<int>(rows.size() - 1);
            for (auto child = tags.children[tag].rbegin(); child != tags.children[tag].rend(); ++child)
                pending.emplace_back(*child, at);
        }
    }
}

bool ReadTags(const JsonValue& list, PageData& data, std::string& error)
{
    Tags tags;
    std::vector<size_t> groupOf;
    for (size_t i = 0; i < list.items.size(); ++i) {
        const JsonValue& tag = list.items[i];
        const std::string* display = StringMember(tag, "display");
        const std::string* path = StringMember(tag, "path");
        // The name falls back to the title and then to the path. A "name" that is present but
        // empty does not fall back, and the tag is refused below.
        const std::string name = StringOr(tag, "name", StringOr(tag, "title", path ? *path : std::string()));
        if (!display || name.empty()) {
            error = "a tag lacks its name or display text";
            return false;
        }
        tags.rows.push_back({StringOr(tag, "title", name), name, path ? *path : std::string(), *display, {}, -1, 0});
        tags.children.emplace_back();
        // A nested tag takes the group of its parent; a family or group of its own is not looked
        // at.
        if (const JsonValue* member = tag.Member("parent")) {
            const std::optional<size_t> parent = ParentIndex(*member, i);
            if (!parent) {
                error = "a tag's parent is not an earlier tag";
                return false;
            }
            tags.children[*parent].push_back(i);
            groupOf.push_back(groupOf[*parent]);
            continue;
        }
        const std::string* family = StringMember(tag, "family");
        const std::string* group = StringMember(tag, "group");
        if (!family || !group) {
            error = "a tag lacks its family or group";
            return false;
        }
        groupOf.push_back(GroupOf(data, tags, *family, *group));
        tags.tops[groupOf.back()].push_back(i);
    }
    // The pointers are taken only now, when no more families or groups are added, because a
    // growing vector would move them. Walking the families in order gives the same numbering as
    // tops.
    std::vector<PageGroup*> groups;
    for (PageFamily& family : data.families)
        for (PageGroup& group : family.groups)
            groups.push_back(&group);
    PutInTreeOrder(tags, groups);
    return true;
}

bool ReadSummary(const JsonValue& list, PageData& data, std::string& error)
{
    PageGroup lines;
    for (const JsonValue& line : list.items) {
        const std::string* key = StringMember(line, "key");
        const std::string* value = StringMember(line, "value");
        if (!key || !value) {
            error = "a summary line lacks its key or value";
            return false;
        }
        lines.rows.push_back({StringOr(line, "label", *key), *key, {}, *value, StringOr(line, "link", {}), -1, 0});
    }
    // An empty summary adds no family, so the pages get no empty tab for it.
    if (!lines.rows.empty())
        data.families.insert(data.families.begin(), {std::string(SummaryFamily), {std::move(lines)}});
    return true;
}

} // namespace

bool ParseShowJson(std::string_view json, PageData& data, std::string& error)
{
    const std::optional<JsonValue> document = ParseJson(json, error);
    if (!document)
        return false;
    if (document->kind != JsonValue::Kind::Array || document->items.size() != 1) {
        error = "the answer is not a list of one image";
        return false;
    }
    const JsonValue& image = document->items.front();
    const JsonValue* tags = image.Member("tags");
    if (!tags || tags->kind != JsonValue::Kind::Array) {
        error = "the answer has no list of tags";
        return false;
    }
    const JsonValue* summary = image.Member("summary");
    if (summary && summary->kind != JsonValue::Kind::Array) {
        error = "the answer's summary is not a list";
        return false;
    }
    // Up to here a failure leaves the caller's data untouched; from here on it can leave it half
    // filled.
    data = {};
    data.writeRestriction = StringOr(image, "writeRestriction", {});
    // The tags first: they find their groups by position among the families.
    return ReadTags(*tags, data, error) && (!summary || ReadSummary(*summary, data, error));
}

std::string MapLink(const PageFamily& family)
{
    // The first row with a link decides; later ones are not looked at.
    for (const PageGroup& group : family.groups)
        for (const PageRow& row : group.rows)
            if (!row.link.empty())
                return row.link;
    return {};
}

std::string FullPath(const PageGroup& group, size_t row)
{
    // Collected from the row up to its outermost parent, then joined in reverse. Paths "A" and "B"
    // give "A/B"; a "/C" nested below them starts afresh and gives "/C".
    std::vector<const std::string*> parts;
    for (int at = static_cast<int>(row); at >= 0; at = group.rows[static_cast<size_t>(at)].parent)
        parts.push_back(&group.rows[static_cast<size_t>(at)].path);
    std::string path;
    // A row's own path is whole when it starts with "/".
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        path = (*part)->starts_with('/') ? **part : path + (path.empty() ? "" : "/") + **part;
    return path;
}
