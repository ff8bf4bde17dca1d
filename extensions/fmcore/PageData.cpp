/*
 * Turns the tool's JSON answer into families, groups and rows. The whole document is parsed first,
 * then its shape is checked, and only then are the tags added one by one in document order.
 */
#include "extensions/fmcore/PageData.h"

#include "extensions/fmcore/JsonValue.h"

namespace {

// Points into the parsed document, so the result lasts no longer than that.
const std::string* StringMember(const JsonValue& object, std::string_view name)
{
    const JsonValue* member = object.Member(name);
    return member && member->kind == JsonValue::Kind::String ? &member->text : nullptr;
}

// Families and groups in order of first appearance; the tool lists a group's tags together.
void AddTag(PageData& data, const std::string& family, const std::string& group, PageRow row)
{
    // Only the last family is compared: A, A, B gives two families, but A, B, A gives three.
    if (data.families.empty() || data.families.back().title != family)
        data.families.push_back({family, {}});
    std::vector<PageGroup>& groups = data.families.back().groups;
    if (groups.empty() || groups.back().title != group)
        groups.push_back({group, {}});
    groups.back().rows.push_back(std::move(row));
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
    const JsonValue* tags = document->items.front().Member("tags");
    if (!tags || tags->kind != JsonValue::Kind::Array) {
        error = "the answer has no list of tags";
        return false;
    }
    // Cleared only after the shape checks. A bad tag further on returns false with the earlier
    // tags already in data.
    data = {};
    for (const JsonValue& tag : tags->items) {
        const std::string* family = StringMember(tag, "family");
        const std::string* group = StringMember(tag, "group");
        const std::string* title = StringMember(tag, "title");
        const std::string* display = StringMember(tag, "display");
        if (!family || !group || !title || !display) {
            error = "a tag lacks its family, group, title or display text";
            return false;
        }
        AddTag(data, *family, *group, {*title, *display});
    }
    return true;
}

// Each character is replaced by one space, so the length stays the same and CR LF becomes two
// spaces.
std::string OneLineValue(std::string_view value)
{
    std::string line(value);
    for (char& c : line)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    return line;
}
