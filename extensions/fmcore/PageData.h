// The page's content, read from the JSON that "tagrove show --json" prints for one image.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct PageRow {
    std::string name;
    std::string value; // in full; the page shows it on one line
};

struct PageGroup {
    std::string title;
    std::vector<PageRow> rows;
};

struct PageFamily {
    std::string title;
    std::vector<PageGroup> groups;
};

struct PageData {
    std::vector<PageFamily> families; // in the order the tool lists them
};

// False, with error saying why, when json is not the tool's answer for exactly one image.
bool ParseShowJson(std::string_view json, PageData& data, std::string& error);

// The value as one line of the list: line breaks and tabs become spaces.
std::string OneLineValue(std::string_view value);
