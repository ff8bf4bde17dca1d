/*
 * Flattens the page's families, groups and rows into one list of name/value items, keeping their
 * order. FlatItems puts a write restriction first, then a heading for each group followed by its
 * rows. The chosen markup decides how headings and map links look, and for Pango the data's texts
 * are escaped before any tags are put around them.
 */
#include "extensions/fmcore/FlatItems.h"

#include "extensions/fmcore/PageRows.h"
#include "extensions/fmcore/PageTexts.h"

#include <algorithm>

namespace {

using TAVLib::Translate;

std::string Heading(const PageFamily& family, const PageGroup& group, FlatMarkup markup)
{
    const std::string title = family.title == SummaryFamily ? FamilyTabTitle(family.title)
                                                            : family.title + " \u00B7 " + group.title;
    if (markup == FlatMarkup::Pango)
        return "<big><b>" + EscapedMarkup(title) + "</b></big>";
    // Heavy rules, as the item's own styles are all there is.
    return "\u2501\u2501 " + title + " \u2501\u2501";
}

// A nested item under the row holding it: an arrow, and an em space more for each level above.
std::string IndentedLabel(const PageRow& row)
{
    // Depth 1 gets the arrow alone and depth 2 one em space before it; from DeepestTreeLevel on
    // the indent stops growing.
    if (row.depth == 0)
        return row.label;
    std::string indent;
    for (int level = 1; level < std::min(row.depth, DeepestTreeLevel); ++level)
        indent += "\u2003";
    return indent + "\u21B3 " + row.label;
}

void AddRow(std::vector<FlatItem>& items, const PageRow& row, FlatMarkup markup)
{
    const std::string name = IndentedLabel(row);
    if (markup == FlatMarkup::Plain) {
        items.push_back({name, row.value});
        // Not a link here: the address is there to be read.
        if (!row.link.empty())
            items.push_back({Translate("Map"), row.link});
        return;
    }
    // Value, address and link text are escaped one by one, and the tags added afterwards, or the
    // tags would be escaped as well. Quotes in the address would otherwise end the href early.
    std::string value = EscapedMarkup(row.value);
    if (!row.link.empty())
        value += " \u00B7 <a href=\"" + EscapedMarkup(row.link) + "\">" + EscapedMarkup(Translate("Show on map")) + "</a>";
    items.push_back({EscapedMarkup(name), value});
}

} // namespace

std::vector<FlatItem> FlatItems(const PageData& data, std::string_view fileName, FlatMarkup markup)
{
    std::vector<FlatItem> items;
    if (!data.writeRestriction.empty())
        items.push_back({"", ItemText(ReadOnlyText(fileName, data.writeRestriction), markup)});
    for (const PageFamily& family : data.families)
        for (const PageGroup& group : family.groups) {
            items.push_back({"", Heading(family, group, markup)});
            for (const PageRow& row : group.rows)
                AddRow(items, row, markup);
        }
    return items;
}

// Takes plain text and must run once on it: a second pass would turn "&amp;" into "&amp;amp;". The
// bytes of UTF-8 sequences pass unchanged, and the cast to unsigned char is what keeps them from
// counting as control characters where char is signed.
std::string EscapedMarkup(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default:
            // Control characters are no text Pango takes, even escaped.
            escaped += static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' ? ' ' : c;
        }
    }
    return escaped;
}

std::string ItemText(std::string_view plain, FlatMarkup markup)
{
    return markup == FlatMarkup::Pango ? EscapedMarkup(plain) : std::string(plain);
}
