/*
 * Holds the toolkit-independent work on a family's rows: searching them, turning them into text
 * and placing them in a tree. FilteredFamily folds the filter once, marks matching rows with
 * KeptRows and copies them with KeptPart, which renumbers the parent indices to fit the shorter
 * list. The tree code leans on rows being in tree order, each parent before its items. Everything
 * here returns new values and leaves its input as it was.
 */
#include "extensions/fmcore/PageRows.h"

#include "core/TavTextUtil.h"

namespace {

// The code point of a well-formed UTF-8 sequence.
char32_t CodePoint(std::string_view sequence)
{
    const auto lead = static_cast<unsigned char>(sequence[0]);
    // The lead byte of a longer sequence keeps its low bits: five for two bytes, four for three,
    // three for four. C3 A9 gives 3 from the lead, then 3 << 6 | 0x29, which is 0xE9.
    char32_t code = sequence.size() == 1 ? lead : lead & (0x7F >> sequence.size());
    for (size_t i = 1; i < sequence.size(); ++i)
        code = code << 6 | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    return code;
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
    // The two exceptions are the multiplication sign, which is no letter, and an unassigned place
    // in the Greek capitals.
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
    std::vector<bool> kept(count);
    // Going forwards, a parent's mark is final before its items ask for it, so a match passes down
    // through all levels.
    for (size_t i = 0; i < count; ++i) {
        const int parent = group.rows[i].parent;
        kept[i] = RowHolds(group.rows[i], folded) || (parent >= 0 && kept[static_cast<size_t>(parent)]);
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
        // Parents come first and are kept whenever an item of theirs is, so the parent's new index
        // is known here. If rows 0 and 2 stay and 2 hangs under 0, row 2 becomes row 1 with parent
        // 0.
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
    // No folded letter takes more bytes than its capital, so the text never outgrows this.
    folded.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        // A byte that starts no well-formed sequence stays as it is.
        const size_t length = TAVLib::Utf8SequenceLength(text.substr(at));
        if (length == 0) {
            folded += text[at++];
            continue;
        }
        TAVLib::AppendUtf8(folded, FoldLetter(CodePoint(text.substr(at, length))));
        at += length;
    }
    return folded;
}

PageFamily FilteredFamily(const PageFamily& family, std::string_view filter)
{
    // Without a filter even groups that have no rows stay.
    if (filter.empty())
        return family;
    const std::string folded = FoldCase(filter);
    PageFamily filtered{family.title, {}};
    for (const PageGroup& group : family.groups) {
        // Checked before the rows, as a match in the title spares the group from being thinned
        // out.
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
    // A row without any path, as on the summary, gets neither path nor name, only its value.
    if (!tip.empty() && !tip.ends_with('/' + shown.name) && tip != shown.name)
        tip += '\n' + shown.name;
    if (!shown.value.empty())
        tip += (tip.empty() ? "" : "\n\n") + shown.value;
    return tip;
}

bool ElidesInTheMiddle(std::string_view value)
{
    // A drive letter, a colon and a backslash, as in "C:\photo.jpg"; the size is checked before
    // the characters are read.
    const bool windowsPath = value.size() > 2 && value[1] == ':' && value[2] == '\\';
    return value.starts_with('/') || value.starts_with("~/") || windowsPath || value.find("://") != std::string_view::npos;
}

std::vector<int> TreeParents(const PageGroup& group)
{
    std::vector<int> parents;
    parents.reserve(group.rows.size());
    for (const PageRow& row : group.rows) {
        int parent = row.parent;
        // A row at depth 33 takes over the tree parent of its own parent at depth 32, and so hangs
        // beside it. One at depth 34 finds that same entry through its parent, so everything
        // deeper collects on level 32.
        if (row.depth > DeepestTreeLevel)
            parent = parents[static_cast<size_t>(parent)];
        parents.push_back(parent);
    }
    return parents;
}
