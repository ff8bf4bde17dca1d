// The page as a flat list of name/value items, for a file manager that takes no widgets of ours
// (Nautilus): the summary first, then each group under a heading item, nested items indented.
#pragma once

#include "extensions/fmcore/PageData.h"

#include <string>
#include <string_view>
#include <vector>

struct FlatItem {
    std::string name;
    std::string value;
};

// Plain for a file manager that shows the texts as they are; Pango where it reads them as Pango
// markup, which makes headings bold and the map a link.
enum class FlatMarkup { Plain, Pango };

// fileName names the image in the line on a file that cannot be saved.
std::vector<FlatItem> FlatItems(const PageData& data, std::string_view fileName, FlatMarkup markup);

// The text with the characters that Pango markup gives a meaning escaped.
std::string EscapedMarkup(std::string_view text);
// A plain text as an item of that markup shows it.
std::string ItemText(std::string_view plain, FlatMarkup markup);
