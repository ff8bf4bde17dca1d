// The page's content, read from the JSON that "tagrove show --json" prints for one image.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A tag, or a line of the summary.
struct PageRow {
    std::string label; // for people ("Exposure Time")
    std::string name;  // the raw tag name ("ExposureTime"), or a summary line's fixed key ("Exposure")
    std::string path;  // the tag path; a nested item's is relative to its parent's; empty on the summary
    std::string value; // in full; the lists show it on one line
    std::string link;  // the map's address, on the summary's Location only
    int parent = -1;   // the earlier row of the group that holds this nested XMP item, else -1
    int depth = 0;     // how many rows hold this one
};

// The rows come in tree order: an item right after the row holding it, or after that row's earlier items.
struct PageGroup {
    std::string title; // empty for the summary's one group
    std::vector<PageRow> rows;
};

struct PageFamily {
    std::string title; // the registry's title ("Exif"), or SummaryFamily
    std::vector<PageGroup> groups;
};

inline constexpr std::string_view SummaryFamily = "Summary";

struct PageData {
    std::vector<PageFamily> families; // the summary first where the tool gives one, then in the tool's order
    std::string writeRestriction;     // why no edit of the file can be saved; empty when one can
};

// False, with error saying why, when json is not the tool's answer for exactly one image. Fields a
// tool of an earlier release does not print are left empty (a tag's label is then its name).
bool ParseShowJson(std::string_view json, PageData& data, std::string& error);

// The map's address among the family's rows (the summary's Location), or an empty text.
std::string MapLink(const PageFamily& family);

// The row's tag path from the family on, its parents' paths included.
std::string FullPath(const PageGroup& group, size_t row);
