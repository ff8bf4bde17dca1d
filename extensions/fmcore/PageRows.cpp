#include "extensions/fmcore/PageRows.h"

#include <cstdint>

namespace {

// One code point from UTF-8 at text[at], advancing at; a byte that starts no valid sequence is
// taken alone, as its own value above the code points.
char32_t Decode(std::string_view text, size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t i = 1; i < length; ++i) {
        const auto next = at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
        if ((next >> 6) != 2)
            return 0x110000 + static_cast<unsigned char>(text[at++]);
        code = code << 6 | (next & 0x3F);
    }
    if (length == 0)
        return 0x110000 + static_cast<unsigned char>(text[at++]);
    at += length;
    return code;
}

void Encode(char32_t code, std::string& out)
{
    if (code >= 0x110000) {
        out += static_cast<char>(code - 0x110000);
    } else if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool Within(char32_t code, char32_t first, char32_t last) { return code >= first && code <= last; }

// Latin Extended-A pairs its capitals and small letters, capital first, in runs.
bool IsPairedCapital(char32_t code)
{
    if (Within(code, 0x0100, 0x012F) || Within(code, 0x0132, 0x0137) || Within(code, 0x014A, 0x0177))
        return code % 2 == 0;
    return (Within(code, 0x0139, 0x0148) || Within(code, 0x0179, 0x017E)) && code % 2 == 1;
}

char32_t FoldLetter(char32_t code)
{
    if (Within(code, 'A', 'Z') || (Within(code, 0x00C0, 0x00DE) && code != 0x00D7) ||
        (Within(code, 0x0391, 0x03A9) && code != 0x03A2) || Within(code, 0x0410, 0x042F))
        return code + 0x20;
    if (IsPairedCapital(code))
        return code + 1;
    if (Within(code, 0x0400, 0x040F))
        return code + 0x50;
    switch (code) {
    case 0x0178: return 0x00FF;
    case 0x03C2: return 0x03C3; // final sigma
    case 0x1E9E: return 0x00DF; // capital sharp s
    default: return code;
    }
}

bool Holds(const std::string& field, const std::string& folded) { return FoldCase(field).find(folded) != std::string::npos; }

bool RowHolds(const PageRow& row, const std::string& folded)
{
    return Holds(row.label, folded) || Holds(row.name, folded) || Holds(row.value, folded);
}

// The rows found, those that hold them and those they hold; parents always come before their items.
std::vector<bool> KeptRows(const PageGroup& group, const std::string& folded)
{
    const size_t count = group.rows.size();
    std::vector<bool> found(count), kept(count);
    for (size_t i = 0; i < count; ++i) {
        const int parent = group.rows[i].parent;
        found[i] = RowHolds(group.rows[i], folded);
        kept[i] = found[i] || (parent >= 0 && kept[static_cast<size_t>(parent)]);
    }
    // Backwards, so that a kept item's mark reaches each row above it.
    for (size_t i = count; i-- > 0;)
        if (const int parent = group.rows[i].parent; kept[i] && parent >= 0)
            kept[static_cast<size_t>(parent)] = true;
    return kept;
}

PageGroup KeptPart(const PageGroup& group, const std::vector<bool>& kept)
{
    PageGroup part{group.title, {}};
    std::vector<int> newIndex(group.rows.size(), -1);
    for (size_t i = 0; i < group.rows.size(); ++i) {
        if (!kept[i])
            continue;
        newIndex[i] = static_cast<int>(part.rows.size());
        PageRow& row = part.rows.emplace_back(group.rows[i]);
        row.parent = row.parent < 0 ? -1 : newIndex[static_cast<size_t>(row.parent)];
    }
    return part;
}

} // namespace

std::string FoldCase(std::string_view text)
{
    std::string folded;
    folded.reserve(text.size());
    for (size_t at = 0; at < text.size();)
        Encode(FoldLetter(Decode(text, at)), folded);
    return folded;
}

PageFamily FilteredFamily(const PageFamily& family, std::string_view filter)
{
    if (filter.empty())
        return family;
    const std::string folded = FoldCase(filter);
    PageFamily filtered{family.title, {}};
    for (const PageGroup& group : family.groups) {
        if (Holds(group.title, folded)) {
            filtered.groups.push_back(group);
            continue;
        }
        PageGroup part = KeptPart(group, KeptRows(group, folded));
        if (!part.rows.empty())
            filtered.groups.push_back(std::move(part));
    }
    return filtered;
}

std::string OneLineValue(std::string_view value)
{
    std::string line(value);
    for (char& c : line)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    return line;
}

std::string NameAndValueText(const PageRow& row) { return OneLineValue(row.label) + '\t' + OneLineValue(row.value); }

std::string AllRowsText(const PageFamily& family)
{
    std::string text;
    for (const PageGroup& group : family.groups) {
        if (!group.title.empty())
            text += group.title + '\n';
        for (const PageRow& row : group.rows)
            text += std::string(2 * static_cast<size_t>(row.depth), ' ') + NameAndValueText(row) + '\n';
    }
    return text;
}

std::string RowTooltip(const PageGroup& group, size_t row)
{
    const PageRow& shown = group.rows[row];
    std::string tip = FullPath(group, row);
    if (!tip.empty() && !tip.ends_with('/' + shown.name) && tip != shown.name)
        tip += '\n' + shown.name;
    if (!shown.value.empty())
        tip += (tip.empty() ? "" : "\n\n") + shown.value;
    return tip;
}

bool ElidesInTheMiddle(std::string_view value)
{
    const bool windowsPath = value.size() > 2 && value[1] == ':' && value[2] == '\\';
    return value.starts_with('/') || value.starts_with("~/") || windowsPath || value.find("://") != std::string_view::npos;
}

std::vector<int> TreeParents(const PageGroup& group)
{
    std::vector<int> parents;
    parents.reserve(group.rows.size());
    for (const PageRow& row : group.rows) {
        int parent = row.parent;
        if (row.depth > DeepestTreeLevel)
            parent = parents[static_cast<size_t>(parent)];
        parents.push_back(parent);
    }
    return parents;
}
