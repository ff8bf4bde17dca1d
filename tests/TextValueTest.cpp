/*
 * Exercises Exif comments, XMP texts and XMP arrays purely in memory, without an image. Data
 * enters through SetData or SetText, and is read back as text or as raw bytes. The comment's
 * eight-byte character code gets the most attention: a table covers how it is read, and separate
 * tests cover which code is chosen for writing. Many checks preset a value or buffer first, so
 * that a refused call can be seen to have changed nothing.
 */
#include "core/TavVarPlain.h"
#include "core/TavVarText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TAVLib;
using namespace std::literals;

namespace {

std::string Text(const CTavVar& value)
{
    // The preset text shows up in a failure if GetText leaves its output alone. A limit of 0 means
    // the whole text.
    std::string out = "<untouched>";
    value.GetText(out, 0);
    return out;
}

std::string RawForm(const CTavVar& value)
{
    // Sizing the buffer by GetSize tests that size together with GetData, and a byte left
    // unwritten would remain a question mark.
    std::string raw(static_cast<size_t>(value.GetSize()), '?');
    EXPECT_TRUE(value.GetData(raw.data(), value.GetSize(), TavLittleEndian));
    return raw;
}

struct CommentCase {
    const char* name;
    // A view with its own length, since the data contains zero bytes at which a plain C string
    // would end.
    std::string_view raw;
    // Passed separately from the length of raw, so that a case can state fewer bytes than it
    // supplies.
    int32_t count;
    bool loads;
    std::string_view text;
};

// The first eight bytes are the character code and the rest is text. In the surrogate pair case
// the little-endian units D83D and DE00 combine to U+1F600, which is F0 9F 98 80 in UTF-8; a half
// without its partner becomes U+FFFD, or EF BF BD. One literal is split before its A because the
// compiler would otherwise read that letter as part of the hex escape.
const CommentCase kCommentCases[] = {
    {"AsciiCutAtZero", "ASCII\0\0\0Hello\0\0"sv, 15, true, "Hello"},
    {"AsciiChecksOnlyTheName", "ASCIIxyzHi"sv, 10, true, "Hi"},
    {"AsciiEmpty", "ASCII\0\0\0"sv, 8, true, ""},
    {"UnicodeUpperCase", "UNICODE\0H\0i\0"sv, 12, true, "Hi"},
    {"UnicodeMixedCase", "Unicode\0H\0i\0"sv, 12, true, "Hi"},
    {"UnicodeOddLastByteIgnored", "UNICODE\0H\0i\0!"sv, 13, true, "Hi"},
    {"UnicodeCutAtZeroUnit", "UNICODE\0A\0\0\0B\0"sv, 14, true, "A"},
    {"UnicodeTwoAndThreeByteForms", "UNICODE\0\xE9\0\xAC\x20"sv, 12, true, "\xC3\xA9\xE2\x82\xAC"},
    {"UnicodeSurrogatePairCombined", "UNICODE\0\x3D\xD8\x00\xDE"sv, 12, true, "\xF0\x9F\x98\x80"},
    {"UnicodeLoneHighSurrogateReplaced", "UNICODE\0\x3D\xD8" "A\0"sv, 12, true, "\xEF\xBF\xBD" "A"},
    {"UnicodeLoneLowSurrogateReplaced", "UNICODE\0\x00\xDEZ\0"sv, 12, true, "\xEF\xBF\xBDZ"},
    {"UnicodeHighSurrogateAtEndReplaced", "UNICODE\0\x3D\xD8"sv, 10, true, "\xEF\xBF\xBD"},
    {"JisNotDecoded", "JIS\0\0\0\0\0\x1B\x24"sv, 10, true, "Unsupported JIS string"},
    {"UndefinedPrefixReadAsText", "\0\0\0\0\0\0\0\0Hi\0"sv, 11, true, "Hi"},
    {"UndefinedAllZeroIsEmpty", "\0\0\0\0\0\0\0\0\0\0\0\0"sv, 12, true, ""},
    {"UnicodeWithoutZeroByteRefused", "UNICODEXH\0"sv, 10, false, ""},
    {"SevenBytesRefused", "ASCII\0\0"sv, 7, false, ""},
    {"CountBelowPrefixRefused", "ASCII\0\0\0"sv, 7, false, ""},
};

class ExifCommentLoad : public testing::TestWithParam<CommentCase> {};

} // namespace

TEST_P(ExifCommentLoad, ReadsPrefixAndText)
{
    const CommentCase& c = GetParam();
    CTavVarExifComment comment;
    // A refused load must leave this earlier text in place, which the last check relies on.
    comment.SetText("previous", 0);
    const bool loaded = comment.SetData(c.raw.data(), static_cast<int32_t>(c.raw.size()), c.count, TavLittleEndian);
    EXPECT_EQ(loaded, c.loads);
    EXPECT_EQ(Text(comment), c.loads ? std::string(c.text) : "previous");
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ExifCommentLoad, testing::ValuesIn(kCommentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExifComment, CountsPrefixAndWritesAsciiPrefix)
{
    constexpr auto raw = "ASCII\0\0\0Hello\0\0"sv;
    CTavVarExifComment comment;
    ASSERT_TRUE(comment.SetData(raw.data(), 15, 15, TavLittleEndian));
    // The text is cut at its first zero, so the two trailing zeros are not counted or written
    // back: 8 + 5 = 13.
    EXPECT_EQ(comment.GetCount(), 13);
    EXPECT_EQ(comment.GetSize(), 13);
    EXPECT_EQ(RawForm(comment), "ASCII\0\0\0Hello"sv);
}

TEST(ExifComment, NonAsciiTextIsWrittenAsUnicodeInTheRequestedByteOrder)
{
    constexpr auto raw = "UNICODE\0\xE9\0t\0\xE9\0"sv;
    CTavVarExifComment comment;
    ASSERT_TRUE(comment.SetData(raw.data(), 14, 14, TavLittleEndian));
    EXPECT_EQ(Text(comment), "\xC3\xA9t\xC3\xA9");
    // Three characters of two bytes each after the prefix: 8 + 6 = 14.
    EXPECT_EQ(comment.GetCount(), 14);
    EXPECT_EQ(RawForm(comment), raw);

    std::string bigEndian(14, '\0');
    ASSERT_TRUE(comment.GetData(bigEndian.data(), 14, TavBigEndian));
    // Only the text units change their byte order; the prefix is a plain byte sequence and stays
    // as it is.
    EXPECT_EQ(bigEndian, "UNICODE\0\0\xE9\0t\0\xE9"sv);
    CTavVarExifComment reread;
    ASSERT_TRUE(reread.SetData(bigEndian.data(), 14, 14, TavBigEndian));
    EXPECT_EQ(Text(reread), Text(comment));
}

TEST(ExifComment, CharactersBeyondTheBasicPlaneBecomeSurrogatePairs)
{
    CTavVarExifComment comment;
    ASSERT_TRUE(comment.SetText("\xF0\x9F\x98\x80", 0));
    // One character of four UTF-8 bytes turns into two UTF-16 units, again four bytes.
    EXPECT_EQ(RawForm(comment), "UNICODE\0\x3D\xD8\x00\xDE"sv);
}

TEST(ExifComment, BytesThatAreNoUtf8StayUnderTheAsciiCode)
{
    // A lone E9 at the end is not valid UTF-8 and so has no UTF-16 form. The bytes are kept as
    // loaded, and the count is 8 + 4.
    constexpr auto raw = "ASCII\0\0\0caf\xE9"sv;
    CTavVarExifComment comment;
    ASSERT_TRUE(comment.SetData(raw.data(), 12, 12, TavLittleEndian));
    EXPECT_EQ(comment.GetCount(), 12);
    EXPECT_EQ(RawForm(comment), raw);
}

TEST(ExifComment, RefusesShortOrMissingBuffers)
{
    CTavVarExifComment comment;
    comment.SetText("abc", 0);
    // The comment needs 8 + 3 = 11 bytes. One byte too few is refused before anything is written,
    // not filled in part.
    std::string buffer(10, '?');
    EXPECT_FALSE(comment.GetData(buffer.data(), 10, TavLittleEndian));
    EXPECT_FALSE(comment.GetData(nullptr, 11, TavLittleEndian));
    EXPECT_EQ(buffer, std::string(10, '?'));

    const auto raw = "ASCII\0\0\0xyz"sv;
    EXPECT_FALSE(comment.SetData(nullptr, 11, 11, TavLittleEndian));
    EXPECT_FALSE(comment.SetData(raw.data(), 10, 11, TavLittleEndian));
    EXPECT_EQ(Text(comment), "abc");
}

TEST(ExifComment, EmptyCommentIsValidAndHoldsThePrefix)
{
    CTavVarExifComment comment;
    EXPECT_TRUE(comment.IsValid());
    EXPECT_EQ(comment.GetCount(), 8);
    EXPECT_EQ(RawForm(comment), "ASCII\0\0\0"sv);
}

TEST(ExifComment, TextOperationsTakeAtMostMaxItemsCharacters)
{
    CTavVarExifComment comment;
    EXPECT_TRUE(comment.SetText("Holiday", 3));
    EXPECT_EQ(Text(comment), "Hol");
    comment.SetText("Holiday", 0);
    std::string out;
    EXPECT_TRUE(comment.GetText(out, 4));
    EXPECT_EQ(out, "Holi");
    EXPECT_TRUE(comment.GetText(out, 50));
    EXPECT_EQ(out, "Holiday");
}

TEST(ExifComment, ComparesTextsOnlyWithComments)
{
    CTavVarExifComment a, b;
    a.SetText("apple", 0);
    b.SetText("banana", 0);
    EXPECT_LT(a.Compare(b), 0);
    EXPECT_GT(b.Compare(a), 0);
    // A comparison with another class gives 0, so 0 means equal only between two comments.
    EXPECT_EQ(a.Compare(CTavVarAscii("zzz", 0)), 0);
    EXPECT_FALSE(a.SetAt(1, 0));
}

TEST(ExifComment, CopyToKeepsTheTargetObject)
{
    CTavVarExifComment source;
    source.SetText("copied", 0);
    CTavVarPtr target = MakeTav<CTavVarExifComment>();
    CTavVar* before = target.Get();
    source.CopyTo(target);
    // A target of the same class is filled in place, so other holders of that object see the new
    // text. The Ascii target below cannot hold a comment, and its pointer ends up at a comment
    // object instead.
    EXPECT_EQ(target.Get(), before);
    EXPECT_EQ(Text(*target), "copied");

    CTavVarPtr other = MakeTav<CTavVarAscii>();
    source.CopyTo(other);
    ASSERT_TRUE(IsClass(other.Get(), CTavVarExifComment::ClassInfo));
    EXPECT_EQ(Text(*other), "copied");
}

TEST(XmpText, IsNeverValidAndHasNoRawSize)
{
    CTavVarXmpText text(3, 'x');
    EXPECT_EQ(Text(text), "xxx");
    EXPECT_FALSE(text.IsValid());
    EXPECT_EQ(text.GetSize(), 0);
    char sentinel = '?';
    // A request for zero bytes succeeds without touching the buffer, but a null pointer is refused
    // even then.
    EXPECT_TRUE(text.GetData(&sentinel, 0, TavLittleEndian));
    EXPECT_EQ(sentinel, '?');
    EXPECT_FALSE(text.GetData(nullptr, 0, TavLittleEndian));
}

TEST(XmpText, TakesCountBytesCutAtZero)
{
    CTavVarXmpText text;
    EXPECT_TRUE(text.SetData("Sunset\0x", 8, 8, TavLittleEndian));
    EXPECT_EQ(Text(text), "Sunset");
    // The count decides how much is taken: 3 of the 6 bytes. A count larger than the supplied size
    // is refused.
    EXPECT_TRUE(text.SetData("Sunset", 6, 3, TavLittleEndian));
    EXPECT_EQ(Text(text), "Sun");
    EXPECT_FALSE(text.SetData("Sunset", 6, 7, TavLittleEndian));
    EXPECT_FALSE(text.SetData(nullptr, 6, 6, TavLittleEndian));
    EXPECT_EQ(Text(text), "Sun");
}

TEST(XmpText, ElementAccessStaysInsideTheText)
{
    CTavVarXmpText text;
    text.SetText("a\xE9", 0);
    int32_t element = 0;
    ASSERT_TRUE(text.GetAt(element, 1));
    // Elements are read as signed bytes: 0xE9 is 233, and 233 - 256 = -23.
    EXPECT_EQ(element, -23);
    EXPECT_TRUE(text.SetAt('b', 0));
    EXPECT_EQ(Text(text), "b\xE9");
    EXPECT_FALSE(text.GetAt(element, 2));
    EXPECT_FALSE(text.SetAt('c', 2));
    EXPECT_FALSE(text.GetAt(element, -1));
}

TEST(XmpArray, NewItemsGoInFrontOfExistingOnes)
{
    CTavVarXmpArray array;
    const std::vector<std::string> first{"c"};
    const std::vector<std::string> second{"a", "b"};
    // The data is an array of string objects, and the size counts 8 for each item whatever its
    // text length: 8 for one, 16 for two, 24 for all three.
    ASSERT_TRUE(array.SetData(first.data(), 8, 1, TavLittleEndian));
    ASSERT_TRUE(array.SetData(second.data(), 16, 2, TavLittleEndian));
    // The later batch goes in front as a block and keeps its own order.
    EXPECT_EQ(Text(array), "a; b; c");
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array.GetSize(), 24);
}

TEST(XmpArray, RefusesMissingItemsOrShortText)
{
    CTavVarXmpArray array;
    const std::vector<std::string> items{"a", "b"};
    EXPECT_FALSE(array.SetData(nullptr, 16, 2, TavLittleEndian));
    // Two items need 16, so 15 is refused and neither item is added.
    EXPECT_FALSE(array.SetData(items.data(), 15, 2, TavLittleEndian));
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(Text(array), "");
}

TEST(XmpArray, TextIsSplitIntoItemsAtItsSeparatorAndThereIsNoRawOutput)
{
    CTavVarXmpArray array;
    const std::vector<std::string> items{"x", "y"};
    array.SetData(items.data(), 16, 2, TavLittleEndian);
    EXPECT_TRUE(array.SetText("p; q,r;s", 0));
    // Only a semicolon followed by a space separates items, so the comma and the bare semicolon
    // stay in the text. The earlier items are replaced, not extended.
    EXPECT_EQ(array.GetItems(), (std::vector<std::string>{"p", "q,r;s"}));
    EXPECT_TRUE(array.SetText("", 0));
    EXPECT_TRUE(array.GetItems().empty());
    EXPECT_FALSE(array.IsValid());
    char buffer[32];
    EXPECT_FALSE(array.GetData(buffer, sizeof buffer, TavLittleEndian));
    CTavVarXmpArray other;
    other.SetItems({"p"});
    EXPECT_EQ(array.Compare(array), 0);
    EXPECT_NE(array.Compare(other), 0);
}

TEST(XmpArray, CloneCopiesAllItems)
{
    CTavVarXmpArray array;
    const std::vector<std::string> items{"one", "two"};
    array.SetData(items.data(), 16, 2, TavLittleEndian);
    CTavVarPtr clone = array.Clone();
    ASSERT_TRUE(IsClass(clone.Get(), CTavVarXmpArray::ClassInfo));
    EXPECT_EQ(Text(*clone), "one; two");
}

TEST(TextKinds, CarryTheirClassNamesAndTypeCodes)
{
    const struct {
        CTavVarPtr value;
        const char* name;
        // Exif stores comments under the Undefined type, so a comment reports that code and has
        // none of its own.
        uint16_t type;
    } cases[] = {
        {MakeTav<CTavVarExifComment>(), "TAVLib::CTavVarExifComment", TavTypeUndefined},
        {MakeTav<CTavVarXmpText>(), "TAVLib::CTavVarXmpText", TavTypeXmpText},
        {MakeTav<CTavVarXmpArray>(), "TAVLib::CTavVarXmpArray", TavTypeXmpArray},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.value->GetClassInfo()->name, c.name);
        EXPECT_EQ(c.value->GetType(), c.type);
        EXPECT_TRUE(IsKindOf(c.value.Get(), CTavVar::ClassInfo));
    }
}
