// What every page does with its rows, whatever its toolkit: filtering, the texts it copies, tooltips,
// how a value is cut to fit, and where a nested item hangs in a tree.
#pragma once

#include "extensions/fmcore/PageData.h"

#include <string>
#include <string_view>
#include <vector>

// The family with only the rows whose label, name or value holds filter, ignoring case. A row found
// keeps the rows that hold it and the ones it holds; a group whose title holds filter keeps all its
// rows. Groups left without rows go; the family stays, empty if need be.
PageFamily FilteredFamily(const PageFamily& family, std::string_view filter);

// The text with the letters of the Latin, Greek and Cyrillic alphabets in lower case, for comparing
// without regard to case in any locale.
std::string FoldCase(std::string_view text);

// The value as one line of a list: line breaks and tabs become spaces.
std::string OneLineValue(std::string_view value);

// "Copy Name and Value": the label, a tab and the value on one line.
std::string NameAndValueText(const PageRow& row);
// "Copy All": each group's title on a line of its own, then a NameAndValueText line per row, a
// nested item indented by two spaces for each row that holds it.
std::string AllRowsText(const PageFamily& family);

// The row's tag path and, where the path does not end in it, its raw name, then its value in full.
std::string RowTooltip(const PageGroup& group, size_t row);

// True for a value that reads as a file path or an address, whose end matters as much as its start.
bool ElidesInTheMiddle(std::string_view value);

// Where each row hangs in a tree: its parent, or for an item nested deeper than a tree view can take
// (its toolkit recurses through the levels), the ancestor on the deepest level shown.
std::vector<int> TreeParents(const PageGroup& group);
inline constexpr int DeepestTreeLevel = 32;
