/*
 * Checks how a page's families, groups and rows are flattened into a single list of name and value
 * pairs, once as plain text and once as Pango markup. Both tests feed the same read-only image
 * through FlatItems and compare the complete list, so order, headings, indentation and escaping
 * are all fixed at once. Headings and the read-only notice are items with an empty name.
 */
#include "extensions/fmcore/FlatItems.h"

#include <gtest/gtest.h>

namespace {

// Reduces the items to standard pairs, which the test library can compare and print without help
// from FlatItem.
std::vector<std::pair<std::string, std::string>> Pairs(const std::vector<FlatItem>& items)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const FlatItem& item : items)
        pairs.emplace_back(item.name, item.value);
    return pairs;
}

// A read-only image with a summary that has a map, and an XMP history of one event.
PageData ReadOnlyImage()
{
    PageData data;
    data.writeRestriction = "the engine cannot write CR3 files";
    data.families.push_back({"Summary", {{"", {{"Camera", "Camera", "", "Canon EOS 40D", "", -1, 0},
                                               {"Location", "Location", "", "43.467448\u00B0 N, 11.885126\u00B0 E",
                                                "https://example.org/?mlat=43&mlon=11", -1, 0}}}}});
    // The last two numbers of a row are its parent's index within the group and its depth: "[1]"
    // hangs on row 0 at depth 1, Action on row 1 at depth 2.
    data.families.push_back({"Xmp", {{"Media Management", {{"History", "xmpMM:History", "/Xmp/Media Management/History", "", "", -1, 0},
                                                           {"[1]", "[1]", "[1]", "", "", 0, 1},
                                                           {"Action", "stEvt:action", "stEvt:action", "<saved & kept>", "", 1, 2}}}}});
    return data;
}

TEST(FlatItems, PlainItemsPutTheSummaryFirstUnderRuledHeadingsWithNestedItemsIndented)
{
    // Plain text cannot carry a link, so the address becomes a Map item of its own. Depth 1 gives
    // an arrow, depth 2 an em space before the arrow.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"", "The metadata of photo.cr3 can be read but not edited: the engine cannot write CR3 files"},
        {"", "\u2501\u2501 Summary \u2501\u2501"},
        {"Camera", "Canon EOS 40D"},
        {"Location", "43.467448\u00B0 N, 11.885126\u00B0 E"},
        {"Map", "https://example.org/?mlat=43&mlon=11"},
        {"", "\u2501\u2501 Xmp \u00B7 Media Management \u2501\u2501"},
        {"History", ""},
        {"\u21B3 [1]", ""},
        {"\u2003\u21B3 Action", "<saved & kept>"},
    };
    EXPECT_EQ(Pairs(FlatItems(ReadOnlyImage(), "photo.cr3", FlatMarkup::Plain)), expected);
}

TEST(FlatItems, MarkupItemsEscapeEveryTextAndMakeHeadingsBoldAndTheMapALink)
{
    // Here the address joins the Location value as a link, its "&" written as "&amp;", and there
    // is no Map item.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"", "The metadata of photo.cr3 can be read but not edited: the engine cannot write CR3 files"},
        {"", "<big><b>Summary</b></big>"},
        {"Camera", "Canon EOS 40D"},
        {"Location", "43.467448\u00B0 N, 11.885126\u00B0 E \u00B7 <a href=\"https://example.org/?mlat=43&amp;mlon=11\">Show on map</a>"},
        {"", "<big><b>Xmp \u00B7 Media Management</b></big>"},
        {"History", ""},
        {"\u21B3 [1]", ""},
        {"\u2003\u21B3 Action", "&lt;saved &amp; kept&gt;"},
    };
    EXPECT_EQ(Pairs(FlatItems(ReadOnlyImage(), "photo.cr3", FlatMarkup::Pango)), expected);
    // The control character, which markup cannot hold, becomes a space, while the line break after
    // it survives.
    EXPECT_EQ(EscapedMarkup("\"it's\"\x01\n<b>"), "&quot;it&apos;s&quot; \n&lt;b&gt;");
}

} // namespace
